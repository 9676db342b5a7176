/*
 * Breaks a glyph of a font into the glyphs it can be built from, such as a base letter and its
 * marks, preferring one ready glyph for a run of marks over separate ones. ComposeByGlyph must run
 * first: it picks the recipe and stores the name suffix and the small-cap flag, which
 * ComposeByComposite then uses to turn the recipe into components. ComposeByLigatureName needs no
 * recipe and takes the parts from the glyph's own name. Both composing methods leave their result
 * in fComposition and fIsValid, and the components count only while fIsValid is true.
 */
#include "autobuild/composites/glyph_composer.h"

#include "autobuild/composites/common_composites.h"
#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/records/glyph_metrics.h"
#include "fontdata/unicode/unicode_names.h"
#include "outline/glyph_layer.h"
#include "outline/outline_base.h"
#include "outline/outline_metrics.h"

#include <cmath>

namespace qm {

namespace {

// Gives null while the global Unicode table is not set, so callers must test the result. Without
// the table no code point counts as a mark or an uppercase letter.
const TUnicodeMapping* ComposerUnicodeInfo(int32_t aCodePoint) {
    return GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->GetUnicodeCodePointInfo(aCodePoint) : nullptr;
}

// Titlecase letters, letters without case and marks all give false, as does a missing entry.
bool IsCasedLetterEntry(const TUnicodeMapping* aInfo) {
    return aInfo != nullptr && (aInfo->GeneralCategory == TGeneralCategory::gcUppercaseLetter ||
                                aInfo->GeneralCategory == TGeneralCategory::gcLowercaseLetter);
}

bool IsUppercaseCodePoint(int32_t aCodePoint) {
    const TUnicodeMapping* info = ComposerUnicodeInfo(aCodePoint);
    return info != nullptr && info->GeneralCategory == TGeneralCategory::gcUppercaseLetter;
}

// Stacked marks that are letters of their own (U+1DC4-U+1DC9, U+1DCB-U+1DCC): a glyph for them never
// stands for the run of the two marks it looks like.
bool IsUnstackableMarkCodePoint(int32_t aCodePoint) {
    return (aCodePoint >= 0x1DC4 && aCodePoint <= 0x1DC9) || (aCodePoint >= 0x1DCB && aCodePoint <= 0x1DCC);
}

TGlyphContainer* ComposerGlyphNamed(TFontContainer* aFont, const std::u16string& aName) {
    TGlyphContainer* glyph = nullptr;
    return aFont->GlyphByName(aName, glyph) ? glyph : nullptr;
}

TGlyphContainer* ComposerGlyphOfCodePoint(TFontContainer* aFont, int32_t aCodePoint) {
    TGlyphContainer* glyph = nullptr;
    // Negative values stand for "no code point" in this code and are turned away before the font
    // is asked.
    return aCodePoint >= 0 && aFont->GlyphByCodepoint(aCodePoint, glyph) ? glyph : nullptr;
}

std::u16string NameWithAdditionalSuffix(const std::u16string& aName, const std::u16string& aSuffix) {
    TGlyphNameBaseSuffix name;
    name.FromGlyphName(aName);
    return name.GlyphNameWithAdditionalSuffix(aSuffix);
}

// The whole suffix text must match exactly, in lower case. A suffix made of several parts does not
// count even if one part is listed.
bool IsCapitalSuffix(const std::u16string& aSuffix) {
    return aSuffix == u"c2sc" || aSuffix == u"smcp" || aSuffix == u"c2pc" || aSuffix == u"pcap";
}

} // namespace

bool IsNonspacingMarkCodePoint(int32_t aCodePoint) {
    const TUnicodeMapping* info = ComposerUnicodeInfo(aCodePoint);
    return info != nullptr && info->GeneralCategory == TGeneralCategory::gcNonspacingMark;
}

// ---- TGlyphComponent

void TGlyphComponent::BasedOn(TCommonCompositeMember& aCommonCompositeMember, bool aToLowerCase) {
    // The master code point is the member's first one, even when the member lists several.
    MasterCodePoint = aCommonCompositeMember.FirstCodePoint();
    if (aToLowerCase) {
        const TUnicodeMapping* info = ComposerUnicodeInfo(MasterCodePoint);
        // Without Unicode data the component keeps its master code point but gets no code points
        // or names, so FindGlyph will find nothing for it.
        if (info == nullptr) {
            return;
        }
        // A mapping of 0 means there is no lowercase form, and the code point stays. For example
        // U+0045 becomes U+0065, while a code point without a mapping is added unchanged.
        if (info->LowercaseMapping > 0) {
            MasterCodePoint = info->LowercaseMapping;
        }
        CodePoints.Add(MasterCodePoint);
        return;
    }
    // The lowercase path above leaves the names out, as they would still name the member's
    // original letter.
    GlyphNames.AddStrings(aCommonCompositeMember.GlyphNames());
    for (int32_t i = 0; i < aCommonCompositeMember.GlyphMappingCount(); ++i) {
        CodePoints.Add(aCommonCompositeMember.GetGlyphMappings(i));
    }
}

// One shared code point or one shared name is enough. Names are compared exactly, with case, since
// "A" and "a" are different glyphs. If either side has nothing to compare, there is no match.
bool TGlyphComponent::Matches(const TCommonCompositeMember& aCommonCompositeMember) const {
    for (int32_t i = 0; i < aCommonCompositeMember.GlyphMappingCount(); ++i) {
        if (CodePoints.Contains(aCommonCompositeMember.GetGlyphMappings(i))) {
            return true;
        }
    }
    const TStringList& names = aCommonCompositeMember.GlyphNames();
    for (int32_t i = 0; i < names.Count(); ++i) {
        for (int32_t k = 0; k < GlyphNames.Count(); ++k) {
            if (GlyphNames.Strings(k) == names.Strings(i)) {
                return true;
            }
        }
    }
    return false;
}

// ---- TComposition

TGlyphComponent* TComposition::GetFirstNonMarkBefore(int32_t aIndex) const {
    // aIndex itself is not examined, and an index past the end is cut to the count. With base,
    // mark, mark and aIndex 2 the search looks at 1, then finds the base at 0.
    for (int32_t i = std::min(aIndex, Count()) - 1; i >= 0; --i) {
        const TGlyphComponent* component = Items(i);
        // A component known only by glyph name cannot be classed as mark or base, so the search
        // ends instead of stepping over it to a wrong base.
        if (component->CodePoints.Count() == 0) {
            return nullptr;
        }
        if (!IsNonspacingMarkCodePoint(component->FirstCodePoint())) {
            return Items(i);
        }
    }
    return nullptr;
}

// Looks for one glyph that stands for all components from aIndex to the end. Recipes are tried
// first, then glyph names built from the mark names. The result stays invalid if neither gives a
// glyph the font has.
TCompositeInfo TComposition::FindComposite(int32_t aIndex, bool aBaseAsSmallCap) const {
    TCompositeInfo result;
    // A run needs at least two components; a single one is left to TGlyphComposer::FindGlyph.
    if (aIndex < 0 || aIndex >= Count() - 1) {
        return result;
    }
    const int32_t runLength = Count() - aIndex;
    const TCommonCompositesInstance2& recipes = TAnchorComposites::Instance();
    for (int32_t r = 0; r < recipes.Count(); ++r) {
        TCommonComposite* recipe = recipes.Get(r);
        // The recipe must cover the run exactly. With 3 components and aIndex 1, only recipes of 2
        // members are considered.
        if (recipe->Count() != runLength) {
            continue;
        }
        bool fits = true;
        for (int32_t k = 0; k < runLength && fits; ++k) {
            fits = Items(aIndex + k)->Matches(*recipe->Get(k));
        }
        if (!fits) {
            continue;
        }
        TGlyphContainer* glyph = ComposerGlyphOfCodePoint(fFontContainer, recipe->CodePoint());
        if (glyph == nullptr && !recipe->GlyphName().empty()) {
            glyph = ComposerGlyphNamed(fFontContainer, recipe->GlyphName());
        }
        // A fitting recipe whose glyph is not in the font does not end the search; a later recipe
        // may fit as well.
        if (glyph != nullptr) {
            // The run counts as a mark if the recipe starts with one. A recipe that starts with a
            // base letter gives a base glyph.
            result.Done(glyph, IsNonspacingMarkCodePoint(recipe->Get(0)->FirstCodePoint()));
            return result;
        }
    }

    const TGlyphComponent* before = GetFirstNonMarkBefore(aIndex);
    // Case forms are wanted over a capital or in a small-cap glyph, where marks made for lowercase
    // letters would not suit the height.
    const bool caseWanted =
        (before != nullptr && IsUppercaseCodePoint(before->FirstCodePoint())) || aBaseAsSmallCap;
    std::u16string stacked; // the mark names without "comb", then "comb" once
    std::u16string joined;  // the glyph names joined by "_"
    bool stackedUsable = true;
    bool allMarks = true;
    for (int32_t i = aIndex; i < Count(); ++i) {
        const int32_t codePoint = Items(i)->FirstCodePoint();
        const std::u16string name =
            codePoint >= 0 ? GlyphNameForCodePointDef(codePoint, u"") : std::u16string();
        // One component without a name makes both built names impossible, so the whole search by
        // name ends here.
        if (name.empty()) {
            return result;
        }
        if (i > aIndex) {
            joined += u"_";
        }
        joined += name;
        // For "dieresiscomb" and "acutecomb" the stacked name becomes "dieresisacutecomb" and the
        // joined one "dieresiscomb_acutecomb". A single name without the ending rules out the
        // stacked form but not the joined one.
        if (name.size() >= 5 && name.ends_with(u"comb")) {
            stacked += name.substr(0, name.size() - 4);
        } else {
            stackedUsable = false;
        }
        if (!IsNonspacingMarkCodePoint(codePoint)) {
            allMarks = false;
        }
    }
    stacked += u"comb";
    std::vector<std::u16string> candidates;
    // The order is the preference: case forms before plain ones, and within each the stacked name
    // before the joined one.
    if (caseWanted) {
        if (stackedUsable) {
            candidates.push_back(stacked + u".case");
        }
        candidates.push_back(joined + u".case");
    }
    if (stackedUsable) {
        candidates.push_back(stacked);
    }
    candidates.push_back(joined);
    for (const std::u16string& candidate : candidates) {
        TGlyphContainer* glyph = ComposerGlyphNamed(fFontContainer, candidate);
        // A glyph turned away here does not stop the search; the next candidate is still tried.
        if (glyph != nullptr && !IsUnstackableMarkCodePoint(glyph->PreferredCodePoint())) {
            result.Done(glyph, allMarks);
            return result;
        }
    }
    return result;
}

// ---- TGlyphComposer

TGlyphComposer::TGlyphComposer(TFontContainer* aFontContainer, int32_t aNarrowWidth)
    : fFontContainer(aFontContainer), fComposition(std::make_unique<TComposition>(aFontContainer)),
      fNarrowWidth(aNarrowWidth) {}

TGlyphComposer::~TGlyphComposer() = default;

// Chooses the recipe and prepares the state, but composes nothing yet. The results of an earlier
// glyph are cleared first, so one composer can be used for many glyphs in turn.
void TGlyphComposer::ComposeByGlyph(int32_t aIndex) {
    fIsValid = false;
    fComposition->Clear();
    fCommonComposite = nullptr;
    TGlyphContainer* glyph = fFontContainer->Items(aIndex);
    const TComplexGlyphName name(glyph->Name());
    fGlyphNameBase = name.GlyphNameWithoutSuffix();
    fGlyphNameSuffix = name.Suffixes();
    fBaseAsSmallCap = name.HasCapSuffix();

    int32_t c = GlobalGlyphNames != nullptr ? GlobalGlyphNames->GetUnicodeValue(fGlyphNameBase) : -1;
    if (fBaseAsSmallCap) {
        // These two names are sent to the plain letters i and j, so "idotaccent.smcp" goes to
        // U+0069 and then, by the mapping below, to U+0049.
        if (fGlyphNameBase == u"idotaccent") {
            c = 0x0069;
        } else if (fGlyphNameBase == u"jdotaccent") {
            c = 0x006A;
        }
        const TUnicodeMapping* info = ComposerUnicodeInfo(c);
        // A small-cap glyph is built like its capital: "eacute.smcp" goes from U+00E9 to U+00C9,
        // whose recipe is then looked up. ComposeByComposite later turns the recipe's first member
        // back to lowercase.
        if (info != nullptr && info->UppercaseMapping > 0) {
            c = info->UppercaseMapping;
        }
    }
    // The unsuffixed glyph in the font has the first say on the master code point, then the code
    // point derived from the name, and last the glyph's own.
    if (TGlyphContainer* baseGlyph = ComposerGlyphNamed(fFontContainer, fGlyphNameBase)) {
        fMasterCodepoint = baseGlyph->FirstCodePoint();
    } else {
        fMasterCodepoint = c >= 1 ? c : glyph->FirstCodePoint();
    }

    const TCommonCompositesInstance2& recipes = TAnchorComposites::Instance();
    // Lookups go from specific to general: the glyph's own code point, its full name, then the
    // code point and name of its base. A recipe for the suffixed glyph itself thus beats the one
    // of the plain glyph.
    fCommonComposite = recipes.GetByGlyphCodePoint(glyph->FirstCodePoint());
    if (fCommonComposite != nullptr) {
        return;
    }
    fCommonComposite = recipes.GetByGlyphName(glyph->Name());
    if (fCommonComposite != nullptr) {
        // A glyph known only by name may have no code point so far; the recipe's first member then
        // supplies it.
        if (fMasterCodepoint < 1 && fCommonComposite->Count() > 0) {
            fMasterCodepoint = fCommonComposite->Get(0)->FirstCodePoint();
        }
        return;
    }
    fCommonComposite = recipes.GetByGlyphCodePoint(c);
    // Recipes reached through the base must have at least two members. A shorter one is passed
    // over and the search goes on by base name; there a short one ends as no recipe.
    if (fCommonComposite != nullptr && fCommonComposite->Count() >= 2) {
        return;
    }
    fCommonComposite = recipes.GetByGlyphName(fGlyphNameBase);
    if (fCommonComposite != nullptr && fCommonComposite->Count() < 2) {
        fCommonComposite = nullptr;
    }
}

// All code points are tried before any name, each list in its order, and the first glyph present
// wins. The mark flag comes from the glyph itself here, not from the Unicode category as in
// FindComposite.
TCompositeInfo TGlyphComposer::FindGlyph(const TGlyphComponent& aGlyphComponent) const {
    TCompositeInfo result;
    for (int32_t i = 0; i < aGlyphComponent.CodePoints.Count(); ++i) {
        if (TGlyphContainer* glyph =
                ComposerGlyphOfCodePoint(fFontContainer, aGlyphComponent.CodePoints.Items(i))) {
            result.Done(glyph, glyph->IsMark());
            return result;
        }
    }
    for (int32_t i = 0; i < aGlyphComponent.GlyphNames.Count(); ++i) {
        if (TGlyphContainer* glyph =
                ComposerGlyphNamed(fFontContainer, aGlyphComponent.GlyphNames.Strings(i))) {
            result.Done(glyph, glyph->IsMark());
            return result;
        }
    }
    return result;
}

bool TGlyphComposer::IsMark() const {
    for (const TGlyphComponent* component : *fComposition) {
        if (!component->IsMark) {
            return false;
        }
    }
    // An empty composition also gives true, as nothing in it is a base.
    return true;
}

bool TGlyphComposer::IsNarrowBase(int32_t aCodePoint) const {
    TGlyphContainer* glyph = ComposerGlyphOfCodePoint(fFontContainer, aCodePoint);
    if (glyph == nullptr || glyph->DefaultMetrics() == nullptr) {
        return false;
    }
    const double width = glyph->DefaultMetrics()->ValueAW();
    // A width of 0 or less never counts as narrow, and the limit itself is excluded: with a limit
    // of 300, 299 is narrow and 300 is not.
    return width > 0 && width < fNarrowWidth;
}

TGlyphContainer* TGlyphComposer::Variant(const std::u16string& aName, const std::u16string& aSuffix) const {
    return ComposerGlyphNamed(fFontContainer, NameWithAdditionalSuffix(aName, aSuffix));
}

// Tells whether the glyph placed at aSplit should be swapped for its "case" form. Small caps and
// capital bases always want it; other bases only for marks placed above, and only if the letter is
// tall.
bool TGlyphComposer::WantsCaseForm(const TComposition& aWork, int32_t aSplit, int32_t aCombiningClass) const {
    if (fBaseAsSmallCap) {
        return true;
    }
    const TGlyphComponent* base = aWork.GetFirstNonMarkBefore(aSplit);
    if (base == nullptr) {
        return false;
    }
    const TUnicodeMapping* info = ComposerUnicodeInfo(base->FirstCodePoint());
    if (info == nullptr) {
        return false;
    }
    if (info->GeneralCategory == TGeneralCategory::gcUppercaseLetter) {
        return true;
    }
    // In Unicode's combining classes these are marks attached above right, above, and above right.
    // Marks below do not depend on the height of the letter.
    if (aCombiningClass != 216 && aCombiningClass != 230 && aCombiningClass != 232) {
        return false;
    }
    TGlyphContainer* baseGlyph = ComposerGlyphOfCodePoint(fFontContainer, base->FirstCodePoint());
    if (baseGlyph == nullptr || baseGlyph->MainOutline() == nullptr ||
        baseGlyph->DefaultMaster() == nullptr) {
        return false;
    }
    // The ink box's Bottom serves as the letter's upper edge here.
    const double top = baseGlyph->MainOutline()->BoundingBoxInk().Bottom;
    const TGlyphMetrics metrics = fFontContainer->GetMetricsByGlyphNameEx(baseGlyph->DefaultMaster());
    // With a cap height of 700 and an x-height of 500, a top of 720 is nearer to the capitals (20
    // against 220) and gives true; 510 gives false (190 against 10). A tie gives false.
    return std::abs(metrics.CapHeight() - top) < std::abs(metrics.xHeight() - top);
}

void TGlyphComposer::ComposeByComposite() {
    // Without a recipe the earlier state stays, which is invalid after ComposeByGlyph.
    if (fCommonComposite == nullptr) {
        return;
    }
    fIsValid = true;
    fComposition->Clear();
    TComposition work(fFontContainer);
    for (int32_t i = 0; i < fCommonComposite->Count(); ++i) {
        auto component = std::make_unique<TGlyphComponent>();
        // Only the first member, the base, is lowered for small caps: "eacute.smcp" uses the
        // recipe of U+00C9, and its E becomes e so that "e.smcp" can be found below.
        component->BasedOn(*fCommonComposite->Get(i), i == 0 && fBaseAsSmallCap);
        work.Add(std::move(component));
    }
    // Starting at 1 keeps the full run out of the first search, as that run would be the very
    // glyph being composed. The search takes the longest run at the end of the list first and
    // shortens it from the left.
    int32_t start = 1;
    while (work.Count() > 0) {
        // The class belongs to the first component of the run. It stays -1 when start is past the
        // end, which matches none of the classes WantsCaseForm tests.
        int32_t ccc = -1;
        if (start < work.Count()) {
            if (const TUnicodeMapping* info = ComposerUnicodeInfo(work.Items(start)->MasterCodePoint)) {
                ccc = info->CanonicalCombiningClass;
            }
        }
        int32_t split = start;
        TCompositeInfo info = work.FindComposite(start, fBaseAsSmallCap);
        TGlyphContainer* g = info.Valid ? info.Glyph : nullptr;
        if (g != nullptr && !fGlyphNameSuffix.empty()) {
            // A ready run is preferred with the glyph's own suffix, but the plain one is kept if
            // the font has no such variant.
            if (TGlyphContainer* variant = Variant(g->Name(), fGlyphNameSuffix)) {
                g = variant;
            }
        }
        if (g == nullptr) {
            ++start;
            if (start < work.Count()) {
                continue;
            }
            // No run from any start: the last component alone.
            split = work.Count() - 1;
            // From here on the remaining front may be taken as one glyph. If A, circumflex, acute
            // has no glyph for the two marks, the acute is split off alone and the next search
            // tries A with circumflex as a single glyph.
            start = 0;
            info = FindGlyph(*work.Items(split));
            g = info.Valid ? info.Glyph : nullptr;
            // Without a suffix, or with "dotless", the glyph needs no variant of its own, and a
            // narrow mark is tried over a narrow base instead.
            if (g != nullptr && (fGlyphNameSuffix.empty() || fGlyphNameSuffix == u"dotless")) {
                const TGlyphComponent* base = work.GetFirstNonMarkBefore(split);
                if (base != nullptr && IsNarrowBase(base->FirstCodePoint())) {
                    if (TGlyphContainer* narrow = Variant(g->Name(), u"narrow")) {
                        g = narrow;
                    }
                }
            } else if (g != nullptr) {
                std::u16string name = g->Name();
                // Small caps of the dotless letters are searched under the plain letter, for
                // example "i.smcp" instead of "idotless.smcp".
                if (fBaseAsSmallCap && name == u"idotless") {
                    name = u"i";
                } else if (fBaseAsSmallCap && name == u"jdotless") {
                    name = u"j";
                }
                if (TGlyphContainer* variant = Variant(name, fGlyphNameSuffix)) {
                    g = variant;
                } else {
                    // Marks may share one "cap" form across the capital suffixes, so
                    // "acutecomb.cap" can stand in when "acutecomb.smcp" is missing.
                    if (IsCapitalSuffix(fGlyphNameSuffix)) {
                        if (TGlyphContainer* cap = Variant(name, u"cap")) {
                            g = cap;
                        }
                    }
                    // A letter without the glyph's own form would be a full-size letter in a smaller one.
                    if (IsCasedLetterEntry(ComposerUnicodeInfo(g->FirstCodePoint()))) {
                        g = nullptr;
                    }
                }
            }
            if (g == nullptr) {
                // One component without a usable glyph spoils the whole result. Those already
                // inserted stay in fComposition, so callers must check fIsValid before using it.
                fIsValid = false;
                return;
            }
        }
        // The flag comes from the lookup result, so swapping in a suffixed, narrow or case form
        // does not change it.
        const bool isMark = info.IsMark;
        if (WantsCaseForm(work, split, ccc)) {
            if (TGlyphContainer* caseForm = Variant(g->Name(), u"case")) {
                g = caseForm;
            }
        }
        auto component = std::make_unique<TGlyphComponent>();
        // A run of several marks keeps the code point of its first one. This must be read before
        // DeleteRange removes the component.
        component->MasterCodePoint = work.Items(split)->MasterCodePoint;
        component->Glyph = g;
        component->IsMark = isMark;
        work.DeleteRange(split, work.Count() - split);
        // The list is used up from its end, so inserting at the front restores the reading order,
        // base first. The composition takes over ownership through release.
        fComposition->Insert(0, component.release());
    }
}

void TGlyphComposer::ComposeByLigatureName(int32_t aIndex) {
    fIsValid = false;
    fComposition->Clear();
    TComplexGlyphName name(fFontContainer->Items(aIndex)->Name());
    // A name that does not expand into at least two parts is no ligature name, and the result
    // stays invalid and empty.
    if (!name.ExpandLigatures() || name.Ligatures().Count() < 2) {
        return;
    }
    fIsValid = true;
    for (int32_t i = 0; i < name.Ligatures().Count(); ++i) {
        TGlyphContainer* glyph = nullptr;
        if (!fFontContainer->GlyphFromDefinition(name.LigatureWithoutSuffix(i), glyph) || glyph == nullptr) {
            fIsValid = false;
            // The loop goes on after a failure, so the composition still collects the parts that
            // were found although the result is already invalid.
            continue;
        }
        const bool isMark = glyph->IsMark();
        if (!isMark) {
            // Only names made entirely of marks give a valid result, such as
            // "dieresiscomb_acutecomb" if the font has both as marks. A letter in the name is
            // still added but makes the result invalid.
            fIsValid = false;
        }
        auto component = std::make_unique<TGlyphComponent>();
        component->MasterCodePoint = glyph->PreferredCodePoint();
        component->Glyph = glyph;
        component->IsMark = isMark;
        fComposition->Add(std::move(component));
    }
}

} // namespace qm
