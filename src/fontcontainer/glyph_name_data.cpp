/*
 * Gives glyphs new names, either directly or derived from the names of the glyphs they are
 * substituted from. TNewNames remembers each glyph's old name, and its entries store new names
 * through one shared unique-name list; a base renamed from its code point can pass its new base on
 * to entries whose old names carried a suffix. TGlyphNameData collects substitution sources for
 * one glyph, tags them with suffixes, sorts them and takes the first that can answer. A source
 * reads the current names of its glyphs, so one that fails now may succeed once those glyphs have
 * been named. FoundName only composes the text; it does not store it or make it unique.
 */
#include "fontcontainer/glyph_name_data.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <array>
#include <string_view>

namespace qm {

namespace {

// The position is the rank, so moving an entry changes which source names a glyph. The declared
// size must match the number of entries: surplus elements would be empty views, which an empty
// suffix would match.
constexpr std::array<std::u16string_view, 24> kPreferredNameSuffixes = {
    u"liga", u"dlig", u"hlig", u"rlig", u"smcp", u"pcap", u"c2sc", u"c2pc",
    u"sups", u"subs", u"tnum", u"onum", u"numr", u"case", u"lnum", u"pnum",
    u"dnom", u"frac", u"salt", u"init", u"fina", u"medi", u"isol", u"locl"};

// Lower is better, and the match is case-sensitive: "smcp" gives 4, an unlisted tag such as "ss01"
// gives 100, and so does an empty suffix. The wide gaps keep unlisted tags behind the listed ones
// and aalt behind everything.
int32_t PreferredSuffixRank(const std::u16string& aSuffix) {
    if (aSuffix == u"aalt") {
        return 10000;
    }
    for (size_t i = 0; i < kPreferredNameSuffixes.size(); ++i) {
        if (aSuffix == kPreferredNameSuffixes[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return 100;
}

// The parts of a name after its first "." hold aPart, ignoring case.
bool FurtherPartsInclude(const std::u16string& aName, std::u16string_view aPart) {
    size_t start = aName.find(u'.');
    while (start != std::u16string::npos) {
        const size_t end = aName.find(u'.', start + 1);
        // For "a.init.alt", start is 1 and end is 6, so the part is the 4 units "init". For the
        // last part end is npos, which takes the rest of the name and then ends the loop.
        const std::u16string_view part = std::u16string_view(aName).substr(
            start + 1, end == std::u16string::npos ? std::u16string::npos : end - start - 1);
        if (SameText(part, aPart)) {
            return true;
        }
        start = end;
    }
    return false;
}

// The zero unit keeps the two fields apart; without it base "ab" with script "c" and base "a" with
// script "bc" would share a key.
std::u16string BaseAndScriptKey(const TGlyphNameBaseSuffix& aName) {
    return aName.Base + u'\0' + aName.Script;
}

} // namespace

// ---- TNewName

TNewName::TNewName(TNewNames* aParent, TGlyphContainer* aGlyph)
    : fParent(aParent), fGlyph(aGlyph), fOriginalName(aGlyph->Name()) {
    // Parsed from the copy taken at construction, so later renaming of the glyph does not change
    // what SetBase matches against.
    fOriginal.FromGlyphName(fOriginalName);
}

TNewName::~TNewName() = default;

const std::u16string& TNewName::NewName() const {
    return fGlyph->Name();
}

void TNewName::SetNewName(const std::u16string& aValue) {
    std::u16string name = aValue;
    if (name.empty()) {
        name = fGlyph->IsMapped() ? GlyphNameForCodePointDef(fGlyph->PreferredCodePoint(), u"")
                                  : Format(u"%s%d", {u"glyph", fGlyph->GlyphIndex()});
    }
    // The stored name is whatever the unique-name list returns and can differ from the one asked
    // for. Code that needs the final name reads it back with NewName, as ProcessSmartOnes does.
    fGlyph->SetName(fParent->UniqueNames().ForceUniqueName(name));
}

// ---- TNewNames

TNewNames::TNewNames() : TObjectList<TNewName>(true) {}

TNewNames::~TNewNames() = default;

// The entry copies the glyph's name here, so this has to run before that name is cleared or
// replaced. The list owns the entry, and the entry keeps a pointer back to the list.
void TNewNames::AddFromGlyph(TGlyphContainer* aGlyph) {
    Add(std::make_unique<TNewName>(this, aGlyph));
}

void TNewNames::SetNewName(int32_t aIndex, const std::u16string& aGlyphName) {
    TNewName* entry = Items(aIndex);
    // The first name given wins; a later call leaves both the name and the Smart flag alone.
    if (entry->Glyph()->Name().empty()) {
        entry->Smart = false;
        entry->SetNewName(aGlyphName);
    }
}

void TNewNames::SetNewNameSmart(int32_t aIndex, const std::u16string& aGlyphName) {
    TNewName* entry = Items(aIndex);
    if (entry->Glyph()->Name().empty()) {
        entry->Smart = true;
        entry->SetNewName(aGlyphName);
    }
}

void TNewNames::SetNewAsOriginal(int32_t aIndex) {
    std::u16string name = Items(aIndex)->OriginalName();
    if (name.empty()) {
        return;
    }
    // An empty answer means there is no replacement, and the old name itself is parsed.
    const std::u16string current = GetNewGlyphNameForLegacy(name);
    if (!current.empty()) {
        name = current;
    }
    TComplexGlyphName parsed(name);
    if (parsed.ExpandLigatures()) {
        SetNewName(aIndex, parsed.GlyphName());
    }
}

void TNewNames::ProcessSmartOnes() {
    for (int32_t i = 0; i < Count(); ++i) {
        TNewName* entry = Items(i);
        if (entry->Smart) {
            // Names handed out by SetBase go through the entry's own SetNewName, which does not
            // touch Smart, so they do not start a further round here.
            SetBase(entry->OriginalName(), entry->NewName());
        }
    }
}

void TNewNames::SetBase(const std::u16string& aOld, const std::u16string& aNew) {
    TGlyphNameBaseSuffix oldName;
    TGlyphNameBaseSuffix newName;
    oldName.FromGlyphName(aOld);
    newName.FromGlyphName(aNew);
    // Only plain base names pass a base on. For example, old "foo" and new "bar" turn an unnamed
    // entry once called "foo.sc" into "bar.sc".
    if (aOld == aNew || !oldName.Suffix.empty() || !newName.Suffix.empty()) {
        return;
    }
    // Built once so that each smart entry costs a lookup instead of a walk over all entries. It
    // stores positions, so entries must not be added, removed or reordered after the first
    // SetBase.
    if (!fSuffixedByBaseMade) {
        fSuffixedByBaseMade = true;
        for (int32_t i = 0; i < Count(); ++i) {
            const TGlyphNameBaseSuffix& original = Items(i)->Original();
            if (!original.Suffix.empty()) {
                fSuffixedByBase[BaseAndScriptKey(original)].push_back(i);
            }
        }
    }
    const auto found = fSuffixedByBase.find(BaseAndScriptKey(oldName));
    if (found == fSuffixedByBase.end()) {
        return;
    }
    for (int32_t index : found->second) {
        TNewName* entry = Items(index);
        if (entry->Glyph()->Name().empty()) {
            entry->SetNewName(
                TGlyphNameBaseSuffix::ToGlyphName(newName.Base, newName.Script, entry->Original().Suffix));
        }
    }
}

std::span<const std::u16string_view> PreferredGlyphNameSuffixes() {
    return kPreferredNameSuffixes;
}

TGNDSubst::TGNDSubst(bool aSingle) : Single(aSingle) {}

TGNDSubst::~TGNDSubst() = default;

TGlyphNameInfo TGNDSubst::NameFromSingle(TNewNames* aNewNames) const {
    (void)aNewNames; // the glyphs carry their current names
    TGlyphNameInfo info;
    if (Glyphs.Count() != 1) {
        return info;
    }
    TGlyphNameBaseSuffix source;
    source.FromGlyphName(Glyphs.Items(0)->Name());
    // This also covers a source glyph that has no name yet; the invalid answer lets a later
    // attempt ask again.
    if (source.Base.empty()) {
        return info;
    }
    info.Valid = true;
    info.Base = TGlyphNameBaseSuffix::ToGlyphName(source.Base, source.Script, u"");
    // The glyph's own suffix outranks the feature tag: "a" with tag smcp yields suffix "smcp",
    // while "a.sc" with the same tag keeps "sc".
    info.Suffix = !source.Suffix.empty() ? source.Suffix : Suffix;
    return info;
}

TGlyphNameInfo TGNDSubst::NameFromLigature(TNewNames* aNewNames) const {
    (void)aNewNames;
    TGlyphNameInfo info;
    const int32_t count = Glyphs.Count();
    if (count < 2) {
        return info;
    }
    enum class TPosition : uint8_t { None, Initial, Medial, Final };
    const std::u16string& firstName = Glyphs.Items(0)->Name();
    const std::u16string& lastName = Glyphs.Items(count - 1)->Name();
    // Only the two end components decide the joining form; those between them are not examined for
    // it.
    const TPosition start = FurtherPartsInclude(firstName, u"init")   ? TPosition::Initial
                            : FurtherPartsInclude(firstName, u"medi") ? TPosition::Medial
                                                                      : TPosition::None;
    const TPosition end = FurtherPartsInclude(lastName, u"fina")   ? TPosition::Final
                          : FurtherPartsInclude(lastName, u"medi") ? TPosition::Medial
                                                                   : TPosition::None;
    std::u16string bases;
    std::u16string script;
    std::u16string suffix;
    for (int32_t i = 0; i < count; ++i) {
        TGlyphNameBaseSuffix part;
        part.FromGlyphName(Glyphs.Items(i)->Name());
        // One component without a base spoils the whole answer, since a partial name would hide a
        // component. The bases and suffix gathered so far are dropped and info stays invalid.
        if (part.Base.empty()) {
            return info;
        }
        if (script.empty()) {
            script = part.Script;
        }
        if (suffix.empty()) {
            suffix = part.Suffix;
        }
        if (i > 0) {
            bases += u'_';
        }
        bases += part.Base;
    }
    info.Valid = true;
    info.Base = TGlyphNameBaseSuffix::ToGlyphName(bases, script, u"");
    // The ligature takes the form its ends imply: open only at the end is init, closed on both
    // sides is isol, closed only at the end is fina. Every other pairing, medial to medial
    // included, uses the first suffix met or the source's tag. So "f" and "i" tagged liga give
    // base "f_i" and suffix "liga".
    if (start == TPosition::Initial && end == TPosition::Medial) {
        info.Suffix = u"init";
    } else if (start == TPosition::Initial && end == TPosition::Final) {
        info.Suffix = u"isol";
    } else if (start == TPosition::Medial && end == TPosition::Final) {
        info.Suffix = u"fina";
    } else {
        info.Suffix = !suffix.empty() ? suffix : Suffix;
    }
    return info;
}

TGlyphNameData::TGlyphNameData(TGlyphContainer* aGlyph, TNewNames* aNewNames)
    : fGlyph(aGlyph), fNewNames(aNewNames), fList(true) {}

TGlyphNameData::~TGlyphNameData() = default;

TGNDSubst* TGlyphNameData::AddFromSingle() {
    // The list owns the new source; the caller gets a borrowed pointer, valid while the source
    // stays in the list.
    return fList.Items(fList.Add(std::make_unique<TGNDSubst>(true)));
}

TGNDSubst* TGlyphNameData::AddFromLigature() {
    return fList.Items(fList.Add(std::make_unique<TGNDSubst>(false)));
}

void TGlyphNameData::SetSuffix(const std::u16string& aSuffix) {
    // fLastSuffixIndex marks the last source already tagged. After two additions a call tags
    // positions 0 and 1; after one more addition the next call tags only position 2.
    for (int32_t i = fLastSuffixIndex + 1; i < fList.Count(); ++i) {
        fList.Items(i)->Suffix = aSuffix;
    }
    fLastSuffixIndex = fList.Count() - 1;
}

// Must come after the last SetSuffix: the tagged mark is a position, and sorting could move a
// source still waiting for its suffix in front of it.
void TGlyphNameData::SortByPreferredPrefix() {
    fList.Sort([](TGNDSubst* const& a, TGNDSubst* const& b) {
        const int32_t rankA = PreferredSuffixRank(a->Suffix);
        const int32_t rankB = PreferredSuffixRank(b->Suffix);
        if (rankA != rankB) {
            return rankA < rankB ? -1 : 1;
        }
        // Only rank 100 is shared by different suffixes, so this orders the unlisted ones and
        // makes the outcome independent of the order in which they were added.
        return a->Suffix < b->Suffix ? -1 : (b->Suffix < a->Suffix ? 1 : 0);
    });
}

bool TGlyphNameData::AllowNameFrom() const {
    // A rebound entry may ask again even though it has a name or a generated base. Finding a name
    // moves the status off rsRebound, which closes that way in.
    return ReboundStatus == TReboundStatus::rsRebound || (fGlyph->Name().empty() && GeneratedBase.empty());
}

bool TGlyphNameData::NameFrom(bool aSingle) {
    if (!AllowNameFrom()) {
        return false;
    }
    // List order is preference order, hence the sort beforehand. aSingle chooses the question, not
    // the sources: Single is not consulted, and the number of glyphs decides whether a source can
    // answer. If none can, nothing changes and the call may be repeated.
    for (TGNDSubst* source : fList) {
        const TGlyphNameInfo info =
            aSingle ? source->NameFromSingle(fNewNames) : source->NameFromLigature(fNewNames);
        if (!info.Valid) {
            continue;
        }
        GeneratedBase = info.Base;
        GeneratedSuffix = info.Suffix;
        ReboundStatus = ReboundStatus == TReboundStatus::rsRebound ? TReboundStatus::rsReboundFound
                                                                   : TReboundStatus::rsFound;
        return true;
    }
    return false;
}

bool TGlyphNameData::NameFromSubstitute() {
    return NameFrom(true);
}

bool TGlyphNameData::NameFromLigature() {
    return NameFrom(false);
}

std::u16string TGlyphNameData::FoundName() const {
    if (GeneratedSuffix.empty()) {
        return GeneratedBase;
    }
    std::u16string base = GeneratedBase;
    // These two features start from capitals, so the glyph is named after the small letter: base
    // "A" with c2sc becomes "a.c2sc". Without a font container the case cannot be looked up and
    // the base stays as it is.
    if ((GeneratedSuffix == u"c2sc" || GeneratedSuffix == u"c2pc") && fGlyph->FontContainer() != nullptr) {
        const TGlyphNameExtendedInfo info = fGlyph->FontContainer()->GetGlyphNameInfo(base);
        if (info.GNCase == TGNCase::gncUndefined || info.GNCase == TGNCase::gncUpper) {
            base = info.GNOtherCase;
        }
    }
    return base + u"." + GeneratedSuffix;
}

} // namespace qm
