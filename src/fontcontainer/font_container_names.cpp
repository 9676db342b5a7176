// Glyph names of the whole font: generated, repaired, made unique, stored, and the automatic renaming.
#include "document/project_naming.h"
#include "fontcontainer/character_list.h"
#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_dict_by_name.h"
#include "fontcontainer/glyph_name_data.h"
#include "fontcontainer/glyph_name_generation.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "fontdata/unicode/unicode_names.h"
#include "foundation/garbage_collector.h"
#include "layout/model/feature_set.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "rtl/format.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <memory>
#include <vector>

namespace qm {

// Appends at least four digits and more only as needed: 0x41 gives "0041" and 0x1F600 gives
// "1F600". A negative value is read as unsigned, so -1 gives "FFFFFFFF".
void AppendCodePointHex(std::u16string& aText, int32_t aCodePoint) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    const uint32_t value = static_cast<uint32_t>(aCodePoint);
    int32_t digits = 4;
    // The limit of eight digits also keeps the shift below 32, the width of the value; a larger
    // shift would be undefined.
    while (digits < 8 && (value >> (4 * digits)) != 0) {
        ++digits;
    }
    for (int32_t shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        aText += kDigits[(value >> shift) & 0xF];
    }
}

std::u16string CodePointHex(int32_t aCodePoint) {
    std::u16string text;
    AppendCodePointHex(text, aCodePoint);
    return text;
}

// Shortens the base and never the suffix, since the suffix is what tells the names apart: a base
// of full length joined with ".12" loses its last three characters. When the suffix alone reaches
// the limit, nothing is cut and the result may be longer than the limit.
std::u16string JoinWithinGlyphNameLength(std::u16string_view aBase, std::u16string_view aSuffix) {
    if (aBase.size() + aSuffix.size() > kMaxGlyphNameLength && aSuffix.size() < kMaxGlyphNameLength) {
        aBase = aBase.substr(0, kMaxGlyphNameLength - aSuffix.size());
    }
    return std::u16string(aBase) + std::u16string(aSuffix);
}

// fNames holds every name given out, each with the last number tried for it. "a", "a", "a.1" come
// back as "a", "a.1", "a.1.1": the second result is recorded as a name of its own, so the third
// request clashes with it.
std::u16string TUniqueNameList::ForceUniqueName(const std::u16string& aName) {
    const auto [entry, added] = fNames.emplace(aName, 0);
    if (added) {
        return aName;
    }
    // Continuing from the stored number saves trying the earlier ones again when many glyphs share
    // a name.
    int32_t number = entry->second;
    std::u16string base = aName;
    std::u16string candidate;
    do {
        ++number;
        const std::u16string suffix = u"." + IntToStr(number);
        // Later tries start from the cut name.
        if (base.size() + suffix.size() >= kMaxGlyphNameLength + 1) {
            base.resize(kMaxGlyphNameLength - suffix.size());
        }
        candidate = base + suffix;
    } while (fNames.count(candidate) > 0);
    // Stored before the next emplace, which could invalidate entry if the map rehashes.
    entry->second = number;
    fNames.emplace(candidate, 0);
    return candidate;
}

namespace {

bool UsableGlyphName(const std::u16string& aName) {
    return !aName.empty() && aName.size() <= kMaxGlyphNameLength;
}

// "%s.%d" of aName with the first number from 1 whose result aTaken does not hold, within the longest
// glyph name.
std::u16string FirstFreeNumbering(std::u16string_view aName, const TGlyphNameSet& aTaken) {
    // Ends because the set is finite and every number gives another suffix. The result is not
    // added to aTaken; the caller must do that before asking for the next name.
    for (int32_t number = 1;; ++number) {
        std::u16string candidate = JoinWithinGlyphNameLength(aName, u"." + IntToStr(number));
        if (!aTaken.Contains(candidate)) {
            return candidate;
        }
    }
}

// Glyph aIndex's parts that naming reads, a glyph lying apart in memory from the next: with aObject the
// glyph's own fields, else the text and code points they point to (fetched some glyphs later, once the
// fields are in).
void PrefetchGlyphNaming(const TFontContainer& aFont, int32_t aIndex, bool aObject) {
    // Callers ask for glyphs ahead of their loop, so near the end the index runs past the last
    // glyph.
    if (aIndex >= aFont.Count()) {
        return;
    }
    const TGlyphContainer* glyph = aFont.Items(aIndex);
    if (aObject) {
        __builtin_prefetch(&glyph->fName);
        __builtin_prefetch(&glyph->Codepoints());
        return;
    }
    // Finding the address of the text already reads the glyph's fields, which is why this is the
    // second stage.
    __builtin_prefetch(glyph->fName.data());
    // An empty code point list has no first element to take the address of.
    if (glyph->MapCount() > 0) {
        __builtin_prefetch(&*glyph->Codepoints().begin());
    }
}

} // namespace

// A mapped glyph is named after its preferred code point, whatever its index. Only an unmapped
// glyph with a default master can get one of the special names of the first three positions. An
// empty result means that there is no basic name.
std::u16string TFontContainer::GenerateGlyphNameBasic(int32_t aIndex) {
    TGlyphContainer* glyph = Items(aIndex);
    const int32_t cp = glyph->PreferredCodePoint();
    TGlyphLayerMaster* layer = glyph->DefaultMaster();
    if (layer != nullptr && cp < 0) {
        if (aIndex == 0) {
            return u".notdef";
        }
        TOutlineBase* outline = layer->Outline();
        // Glyphs 1 and 2 get their special names only when they draw nothing, and the width tells
        // them apart: zero for .null, positive for nonmarkingreturn.
        if (outline != nullptr && !outline->HasOutlines() && layer->Metrics() != nullptr) {
            const int32_t width = layer->Metrics()->IntValueAW();
            if (aIndex == 1 && width == 0) {
                return u".null";
            }
            if (aIndex == 2 && width > 0) {
                return u"nonmarkingreturn";
            }
        }
    }
    if (cp >= 0) {
        return DefaultGlyphNameForCodePoint(cp);
    }
    return {};
}

// The fallback for unmapped glyphs, with a name made from the elements of the outline. Mapped
// glyphs return empty here, as GenerateGlyphNameBasic covers them.
std::u16string TFontContainer::GenerateGlyphNameBasicCo(int32_t aIndex) {
    TGlyphContainer* glyph = Items(aIndex);
    TGlyphLayerMaster* layer = glyph->DefaultMaster();
    if (glyph->IsMapped() || layer == nullptr || layer->Outline() == nullptr) {
        return {};
    }
    return layer->Outline()->Elements().GenerateGlyphName();
}

// Works in two passes so that names already usable, or given by a code point or position, are
// claimed first. The fallback names of the second pass then have to give way by taking a number.
void TFontContainer::ForceBasicUniqueGlyphNames() {
    TUniqueNameList names;
    for (int32_t i = 0; i < Count(); ++i) {
        TGlyphContainer* glyph = Items(i);
        glyph->SetName(Trim(glyph->Name()));
        std::u16string name = glyph->Name();
        // A name over the length limit is treated like a missing one and replaced, not cut.
        if (!UsableGlyphName(name)) {
            name = GenerateGlyphNameBasic(i);
        }
        if (UsableGlyphName(name)) {
            glyph->SetName(names.ForceUniqueName(name));
        }
    }
    for (int32_t i = 0; i < Count(); ++i) {
        TGlyphContainer* glyph = Items(i);
        if (UsableGlyphName(glyph->Name())) {
            continue;
        }
        std::u16string name = GenerateGlyphNameBasicCo(i);
        if (!UsableGlyphName(name)) {
            name = glyph->ReleaseName();
        }
        if (!UsableGlyphName(name)) {
            // The last resort always works, as it needs nothing but the index: glyph 12 becomes
            // "glyph12".
            name = Format(u"%s%d", {u"glyph", i});
        }
        glyph->SetName(names.ForceUniqueName(name));
    }
}

// Returns a free name and leaves setting it to the caller. An empty request starts from the index,
// so glyph 7 asks for "Glyph.007".
std::u16string TFontContainer::ForceUniqueGlyphName(TGlyphContainer* aGlyph, const std::u16string& aName) {
    const std::u16string name = aName.empty() ? Format(u"Glyph.%.3d", {aGlyph->GlyphIndex()}) : aName;
    TGlyphContainer* found = nullptr;
    if (!GlyphByNameEx(name, aGlyph, found)) {
        return name;
    }
    std::u16string base;
    int32_t number = 0;
    // An existing number is continued instead of getting a second one behind it: with base "a" and
    // number 2, the first try is "a.003".
    if (!SplitNumberSuffix(name, base, number)) {
        base = name;
        number = 0;
    }
    std::u16string candidate;
    do {
        ++number;
        candidate = JoinWithinGlyphNameLength(base, Format(u".%.3d", {number}));
    } while (GlyphByName(candidate, found));
    return candidate;
}

// Cleans every name first and resolves duplicates afterwards, because two different names can
// become equal by cleaning. A name with nothing left becomes "Glyph." and the index.
void TFontContainer::ForceValidNames() {
    for (int32_t i = 0; i < Count(); ++i) {
        TGlyphContainer* glyph = Items(i);
        std::u16string name = SanitizePostScriptName(glyph->fName);
        glyph->fName = name.empty() ? Format(u"Glyph.%.3d", {i}) : std::move(name);
    }
    TGlyphNameSet taken;
    taken.Reserve(static_cast<size_t>(Count()));
    // Mapped glyphs choose first. If unmapped glyph 3 and mapped glyph 9 are both "A", glyph 9
    // keeps "A" and glyph 3 becomes "A.1", although it comes earlier in the font.
    for (const bool mapped : {true, false}) {
        for (TGlyphContainer* glyph : *this) {
            if (glyph->IsMapped() != mapped) {
                continue;
            }
            if (taken.Contains(glyph->fName)) {
                glyph->fName = FirstFreeNumbering(glyph->fName, taken);
            }
            bool added = false;
            taken.Add(glyph->fName, added);
        }
    }
    if (fFeatureSet != nullptr) {
        fFeatureSet->ForceValidNames();
    }
}

// Gives all glyphs export names in three steps: collect the candidates, make them unique, write
// them back. aAsCFF additionally replaces characters that are not allowed in a PostScript name.
void TFontContainer::ForceValidPostScriptNames(bool aAsCFF) {
    // The candidates first, one after another in one buffer: none depends on another.
    std::u16string candidates;
    // Twelve characters a name is only an estimate; the buffer grows when the names are longer.
    candidates.reserve(static_cast<size_t>(Count()) * 12);
    std::vector<size_t> ends;
    ends.reserve(static_cast<size_t>(Count()));
    {
        // The names change only once every candidate is made.
        TFastGlyphNameSearchScope fastNames(*this);
        int32_t counter = 1;
        bool notdefKept = false;
        std::u16string candidate;
        for (int32_t i = 0; i < Count(); ++i) {
            // Sixteen glyphs ahead the fields are fetched, eight ahead the text they point to, by
            // which time the fields should have arrived.
            PrefetchGlyphNaming(*this, i + 16, true);
            PrefetchGlyphNaming(*this, i + 8, false);
            TGlyphContainer* glyph = Items(i);
            // Only the first .notdef is kept as it is; a later glyph of that name takes the
            // ordinary path.
            if (!notdefKept && glyph->fName == u".notdef") {
                candidate = u".notdef";
                notdefKept = true;
            } else if (fIsSymbol) {
                candidate = MakeValidGlyphName(glyph->fName);
            } else {
                glyph->ReleaseName(candidate);
            }
            if (aAsCFF && !IsPostScriptSafeName(candidate)) {
                candidate = SanitizePostScriptName(candidate);
            }
            // Nameless glyphs are counted on their own, not by index: the first becomes "_1", the
            // second "_2".
            if (candidate.empty()) {
                candidate = Format(u"_%d", {counter});
                ++counter;
            }
            candidates += candidate;
            ends.push_back(candidates.size());
        }
    }
    // Then made unique in glyph order. Every final name is new to the set when added, so glyph i's name
    // is the set's name number i.
    if (fExportNames == nullptr) {
        fExportNames = std::make_unique<TGlyphNameSet>();
    }
    TGlyphNameSet& taken = *fExportNames;
    taken.Clear();
    // Taken only now that the buffer is complete, since appending could move the text and leave
    // the view dangling.
    const std::u16string_view text = candidates;
    auto candidateOf = [&text, &ends](size_t aIndex) {
        // A candidate runs from the end of the one before it to its own end. With ".notdef" and
        // "A", ends holds 7 and 8, so candidate 1 is the single character at 7.
        const size_t start = aIndex == 0 ? 0 : ends[aIndex - 1];
        return text.substr(start, ends[aIndex] - start);
    };
    taken.AddInOrder(ends.size(), candidateOf, [&taken, &candidateOf](size_t aIndex, int32_t, bool aAdded) {
        // The set refuses a duplicate, so a numbered name is added in its place. That keeps
        // exactly one entry for each glyph: ".notdef", "A", "A" become ".notdef", "A", "A.1".
        if (!aAdded) {
            bool added = false;
            taken.Add(FirstFreeNumbering(candidateOf(aIndex), taken), added);
        }
    });
    for (int32_t i = 0; i < Count(); ++i) {
        PrefetchGlyphNaming(*this, i + 16, true);
        PrefetchGlyphNaming(*this, i + 8, false);
        // assign keeps the glyph's room when the new name fits in it.
        Items(i)->fName.assign(taken.Name(i));
    }
    // Cleared only after the last name has been copied into its glyph.
    taken.Clear();
}

// Describes a name by its parts: how many there are, their common letter case, and the name with
// the case swapped. When "f_i.alt" is cut into "f_i" and "alt" and the font has all four letters,
// the result is two members, lower case, and "F_I.alt".
TGlyphNameExtendedInfo TFontContainer::GetGlyphNameInfo(const std::u16string& aName) {
    TGlyphNameExtendedInfo info;
    info.GlyphName = aName;
    TGlyphNameAndSuffix cut;
    cut.FromGlyphName(aName);
    std::vector<std::u16string> components;
    // There is always at least one component: a name without an underscore is one, and an empty
    // name gives one empty component.
    for (size_t start = 0;;) {
        const size_t end = cut.Name.find(u'_', start);
        components.push_back(
            cut.Name.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) {
            break;
        }
        start = end + 1;
    }
    for (std::u16string& component : components) {
        TGlyphContainer* glyph = nullptr;
        // A component that is not a glyph of the font stays in the swapped name unchanged and has
        // no say in the case.
        if (!GlyphByName(component, glyph) || GlobalUnicodeNames == nullptr) {
            continue;
        }
        const TUnicodeMapping* mapping = GlobalUnicodeNames->GetUnicodeCodePointInfo(glyph->FirstCodePoint());
        if (mapping == nullptr) {
            continue;
        }
        int32_t otherCase = -1;
        if (mapping->GeneralCategory == TGeneralCategory::gcUppercaseLetter) {
            // The first letter sets the case and a letter of the opposite case turns it into
            // mixed. Once mixed, it stays mixed.
            info.GNCase = info.GNCase == TGNCase::gncUndefined ? TGNCase::gncUpper
                          : info.GNCase == TGNCase::gncLower   ? TGNCase::gncMixed
                                                               : info.GNCase;
            otherCase = mapping->LowercaseMapping;
        } else if (mapping->GeneralCategory == TGeneralCategory::gcLowercaseLetter) {
            info.GNCase = info.GNCase == TGNCase::gncUndefined ? TGNCase::gncLower
                          : info.GNCase == TGNCase::gncUpper   ? TGNCase::gncMixed
                                                               : info.GNCase;
            otherCase = mapping->UppercaseMapping;
        } else {
            continue;
        }
        TGlyphContainer* other = nullptr;
        // The component is swapped only when the font has a glyph for the other case, so the
        // swapped name may still contain unchanged parts.
        if (otherCase >= 0 && GlyphByCodepoint(otherCase, other)) {
            component = other->Name();
        }
    }
    info.Members = static_cast<int32_t>(components.size());
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0) {
            info.GNOtherCase += u'_';
        }
        info.GNOtherCase += components[i];
    }
    if (!cut.Suffix.empty()) {
        info.GNOtherCase += u"." + cut.Suffix;
    }
    return info;
}

void TFontContainer::ClearGlyphNames() {
    for (TGlyphContainer* glyph : *this) {
        glyph->SetName(u"");
    }
}

// Writes one line for each mapped character, such as "0041;A". Control codes below 32, private use
// code points and entries without a glyph are left out.
void TFontContainer::StoreCodepointGlyphNamePairs(const std::u16string& aFilename) {
    TStringList lines;
    for (int32_t i = 0; i < fCharacters->Count(); ++i) {
        TCharacterContainer* character = fCharacters->Items(i);
        const int64_t cp = character->Codepoint();
        TGlyphContainer* glyph = character->Glyph();
        if (glyph == nullptr || cp < 32 || IsPrivateUseCodePoint(static_cast<int32_t>(cp))) {
            continue;
        }
        const std::u16string& name = glyph->Name();
        // A name like "uni0041" only repeats the code point, so the pair would carry no
        // information.
        if (!name.empty() && name != Format(u"uni%.4x", {cp})) {
            lines.Add(Format(u"%.4x;%s", {cp, name}));
        }
    }
    lines.SaveToFile(aFilename, TEncoding::UTF8());
}

// ---- automatic naming

namespace {

// Hands the run's helpers to the deferred-freeing collector when the run ends, also on failure.
struct TAutoNamingHelpers {
    std::unique_ptr<TNewNames> NewNames = std::make_unique<TNewNames>();
    std::unique_ptr<TGlyphNameList> NameList = std::make_unique<TGlyphNameList>(true);
    ~TAutoNamingHelpers() {
        // The name list goes first, because its entries were given a pointer to the new names.
        TGarbageCollector::Collect(std::move(NameList));
        TGarbageCollector::Collect(std::move(NewNames));
    }
};

// Sweeps until one changes nothing.
template <class F> void SweepUntilStable(TGlyphNameList& aList, const F& aNameFrom) {
    // A name found for one glyph can make another one derivable, also one earlier in the list,
    // hence the repeated sweeps. They end only if aNameFrom eventually returns false for every
    // entry.
    bool changed = true;
    while (changed) {
        changed = false;
        for (TGlyphNameData* data : aList) {
            // The call stands before the "or" so that it runs for every entry, even after one has
            // already changed.
            changed = aNameFrom(*data) || changed;
        }
    }
}

// Passes on the names found since the last call. Moving each entry to its done status makes sure
// that it is handed over only once. The result tells AutoNameGlyphs whether another round is
// worthwhile.
bool AssignFoundNames(TGlyphNameList& aList, TNewNames& aNewNames) {
    bool assigned = false;
    for (TGlyphNameData* data : aList) {
        if (data->ReboundStatus == TReboundStatus::rsFound) {
            data->ReboundStatus = TReboundStatus::rsDone;
        } else if (data->ReboundStatus == TReboundStatus::rsReboundFound) {
            data->ReboundStatus = TReboundStatus::rsReboundDone;
        } else {
            continue;
        }
        aNewNames.SetNewNameSmart(data->Glyph()->GlyphIndex(), data->FoundName());
        assigned = true;
    }
    return assigned;
}

} // namespace

// Renames the whole font from what is certain to what is derived: first names from code points and
// special positions, then names derived through substitutions and ligatures from glyphs already
// named, and finally the old names for whatever is left.
void TFontContainer::AutoNameGlyphs() {
    UpdateIndexes();
    TAutoNamingHelpers helpers;
    TNewNames& newNames = *helpers.NewNames;
    TGlyphNameList& list = *helpers.NameList;
    for (TGlyphContainer* glyph : *this) {
        // Must come before ClearGlyphNames, since the old names are needed again for glyphs that
        // nothing else can name.
        newNames.AddFromGlyph(glyph);
    }
    ClearGlyphNames();
    for (int32_t i = 0; i < Count(); ++i) {
        const std::u16string basic = GenerateGlyphNameBasic(i);
        if (!basic.empty()) {
            newNames.SetNewNameSmart(i, basic);
        }
    }
    // Runs only after all basic names have been collected. The loops after it go by which glyphs
    // are still without a name.
    newNames.ProcessSmartOnes();
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->Name().empty()) {
            newNames.SetNewAsOriginal(i);
        }
    }
    std::vector<TGlyphNameData*> unnamed;
    for (int32_t i = 0; i < Count(); ++i) {
        TGlyphContainer* glyph = Items(i);
        if (!glyph->Name().empty()) {
            continue;
        }
        // The list keeps the entry, while unnamed holds plain pointers for the single call to the
        // feature set.
        unnamed.push_back(list.Items(list.Add(std::make_unique<TGlyphNameData>(glyph, &newNames))));
    }
    // All glyphs in one walk of the lookups: asked glyph by glyph, each would walk every lookup again.
    if (fFeatureSet != nullptr) {
        fFeatureSet->GetSuggestedGlyphNameInfos(unnamed);
    }
    bool assigned = true;
    while (assigned) {
        // Substitutions are used up before ligatures are tried. Each name that a ligature yields
        // leads back to the substitutions, as it may open new ones. The loop ends when neither
        // finds anything.
        SweepUntilStable(list, [](TGlyphNameData& data) { return data.NameFromSubstitute(); });
        assigned = AssignFoundNames(list, newNames);
        if (!assigned) {
            SweepUntilStable(list, [](TGlyphNameData& data) { return data.NameFromLigature(); });
            assigned = AssignFoundNames(list, newNames);
        }
    }
    for (TGlyphNameData* data : list) {
        TGlyphContainer* glyph = data->Glyph();
        if (glyph->Name().empty()) {
            // Nothing could be derived for this glyph, so it returns to its original name and is
            // marked as rebound.
            data->ReboundStatus = TReboundStatus::rsRebound;
            newNames.SetNewName(glyph->GlyphIndex(), newNames.Items(glyph->GlyphIndex())->OriginalName());
        }
    }
}

} // namespace qm

namespace qm {

void TFontContainer::LoadFontNamesFromStream(TStream& aStream) {
    // The default instance must exist before the reading, because it is dereferenced below as a
    // target.
    ForceDefaultInstance();
    TFontNaming naming;
    naming.LoadFromStream(aStream, *fGlobalMetrics, *GetDefaultVarInstance());
    // Comes after the reading, when the names are in the global metrics and the default instance;
    // naming itself is only a temporary helper.
    FixFontNames();
}

} // namespace qm
