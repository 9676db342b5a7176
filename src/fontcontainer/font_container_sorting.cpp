// The orders of the whole glyph list: the recommended order by its text keys, and the orders by code
// point, name, glyph type, character and an explicit reorder index.
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/view_states.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontdata/unicode/script_tags.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/shaping/unicode_scripts.h"
#include "outline/glyph_layer.h"
#include "outline/outline_base.h"
#include "rtl/strings.h"

#include <vector>

namespace qm {

namespace {

// Keys compare code unit by code unit, so every number in them is written with six digits.
std::u16string SortHex(int64_t aValue) {
    return IntToHex(static_cast<uint64_t>(aValue), 6);
}

int CompareSortInt(int64_t a, int64_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

const TUnicodeMapping* SortCharacterData(int32_t aCodepoint) {
    return GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->GetUnicodeCodePointInfo(aCodepoint) : nullptr;
}

// The band of a script: the European and the right-to-left scripts the editor is mostly used for come
// first, every other script shares one band.
std::u16string_view ScriptSortBand(uint32_t aScript) {
    switch (aScript) {
    case ScriptTag("latn"):
        return u"20";
    case ScriptTag("cyrl"):
        return u"40";
    case ScriptTag("grek"):
        return u"42";
    case ScriptTag("hebr"):
        return u"44";
    case ScriptTag("arab"):
        return u"46";
    default:
        return u"70";
    }
}

// The script part of a key. A code point that no script range holds (or whose script the table does
// not name) is of unknown script; Common, Inherited and the scripts without an OpenType tag count as
// known and share band 70 with the other scripts, their four tag bytes keeping them apart.
std::u16string ScriptSortPart(int32_t aCodepoint) {
    const uint32_t script =
        GlobalUnicodeScripts != nullptr ? GlobalUnicodeScripts->GetScript(aCodepoint).Signature : 0;
    if (script == ScriptCodeNone) {
        return u"60-dunno";
    }
    std::u16string result(ScriptSortBand(script));
    result += u'-';
    result += TOpenTypeScriptTag(script).ToString();
    return result;
}

std::u16string_view CategorySortCode(TGeneralCategory aCategory, std::u16string& aOther) {
    switch (aCategory) {
    case TGeneralCategory::gcUppercaseLetter:
        return u"10";
    case TGeneralCategory::gcLowercaseLetter:
        return u"11";
    case TGeneralCategory::gcTitlecaseLetter:
        return u"12";
    case TGeneralCategory::gcOtherLetter:
        return u"13";
    case TGeneralCategory::gcModifierLetter:
        return u"15";
    case TGeneralCategory::gcModifierSymbol:
        return u"16";
    case TGeneralCategory::gcDecimalNumber:
        return u"20";
    case TGeneralCategory::gcLetterNumber:
        return u"21";
    case TGeneralCategory::gcOtherNumber:
        return u"22";
    default:
        aOther = IntToStr(static_cast<int32_t>(aCategory) + 30);
        return aOther;
    }
}

// A run of code points that stand for the consecutive numbers First, First + Step, ...
struct TNumberRun {
    int32_t FirstCodepoint;
    int32_t LastCodepoint;
    int32_t FirstNumber;
    int32_t Step;
    std::u16string_view Group;
};

// Enclosed numbers: each style its own group, ordered by value inside it.
constexpr TNumberRun kEnclosedNumberRuns[] = {
    {0x24EA, 0x24EA, 0, 1, u"40"},   {0x2460, 0x2473, 1, 1, u"40"},   {0x3251, 0x325F, 21, 1, u"40"},
    {0x32B1, 0x32BF, 36, 1, u"40"},  {0x24FF, 0x24FF, 0, 1, u"42"},   {0x2776, 0x277F, 1, 1, u"42"},
    {0x24EB, 0x24F4, 11, 1, u"42"},  {0x1F10B, 0x1F10B, 0, 1, u"44"}, {0x2780, 0x2789, 1, 1, u"44"},
    {0x1F10C, 0x1F10C, 0, 1, u"46"}, {0x278A, 0x2793, 1, 1, u"46"},   {0x24F5, 0x24FE, 1, 1, u"48"},
    {0x2474, 0x2487, 1, 1, u"50"},   {0x2488, 0x249B, 1, 1, u"52"},   {0x3248, 0x324F, 10, 10, u"54"},
};

// Vulgar fractions by denominator times 1000 plus their place among those of that denominator.
struct TFractionValue {
    int32_t Codepoint;
    int32_t Value;
};
constexpr TFractionValue kFractionValues[] = {
    {0x215F, 1000}, {0x00BD, 2000}, {0x2189, 3000}, {0x2153, 3001}, {0x2154, 3002},
    {0x00BC, 4001}, {0x00BE, 4003}, {0x2155, 5001}, {0x2156, 5002}, {0x2157, 5003},
    {0x2158, 5004}, {0x2159, 6001}, {0x215A, 6005}, {0x2150, 7001}, {0x215B, 8001},
    {0x215C, 8002}, {0x215D, 8003}, {0x215E, 8004}, {0x2151, 9001}, {0x2152, 10001},
};

// The digit a superscript digit stands for; -1 for any other code point.
int32_t SuperscriptSortDigit(int32_t aCodepoint) {
    switch (aCodepoint) {
    case 0x2070:
        return 0;
    case 0x00B9:
        return 1;
    case 0x00B2:
        return 2;
    case 0x00B3:
        return 3;
    default:
        return aCodepoint >= 0x2074 && aCodepoint <= 0x2079 ? aCodepoint - 0x2070 : -1;
    }
}

// Number forms leave their script: digits, superscripts, subscripts, fractions, enclosed numbers and
// the rest each get a band or a group of their own, ordered by value.
std::u16string NumberSortKey(int32_t aCodepoint, const std::u16string& aQ) {
    if (aCodepoint >= 0x30 && aCodepoint <= 0x39) {
        return u"30-" + aQ + u"-1-num-10-" + SortHex(aCodepoint);
    }
    if (const int32_t digit = SuperscriptSortDigit(aCodepoint); digit >= 0) {
        return u"31-" + aQ + u"-1-num-20-" + SortHex(digit);
    }
    if (aCodepoint >= 0x2080 && aCodepoint <= 0x2089) {
        return u"32-" + aQ + u"-1-num-22-" + SortHex(aCodepoint - 0x2080);
    }
    for (const TFractionValue& fraction : kFractionValues) {
        if (fraction.Codepoint == aCodepoint) {
            return u"35-" + aQ + u"-1-num-30-" + SortHex(fraction.Value);
        }
    }
    std::u16string key = u"38-" + aQ + u"-1-num-";
    for (const TNumberRun& run : kEnclosedNumberRuns) {
        if (aCodepoint >= run.FirstCodepoint && aCodepoint <= run.LastCodepoint) {
            key += run.Group;
            key += u'-';
            key += SortHex(run.FirstNumber + (aCodepoint - run.FirstCodepoint) * run.Step);
            return key;
        }
    }
    return key + u"90-" + SortHex(aCodepoint);
}

bool IsLetterSortCategory(TGeneralCategory aCategory) {
    return aCategory == TGeneralCategory::gcUppercaseLetter ||
           aCategory == TGeneralCategory::gcLowercaseLetter ||
           aCategory == TGeneralCategory::gcTitlecaseLetter || aCategory == TGeneralCategory::gcOtherLetter;
}

bool IsNumberSortCategory(TGeneralCategory aCategory) {
    return aCategory == TGeneralCategory::gcDecimalNumber || aCategory == TGeneralCategory::gcLetterNumber ||
           aCategory == TGeneralCategory::gcOtherNumber;
}

// The first code point of a canonical decomposition when it is above the blank; -1 otherwise.
int32_t CanonicalSortBase(const TUnicodeMapping* aMapping) {
    if (aMapping == nullptr || aMapping->DecompositionType != TDecompositionType::dtCanonical ||
        aMapping->DecompositionMapping1 <= 0x20) {
        return -1;
    }
    return aMapping->DecompositionMapping1;
}

// What the comparisons of one sort read of a glyph, fetched once per glyph rather than once per
// comparison: the rank is made from a lower-cased copy of the name and the glyph type may measure the
// outline.
struct TGlyphSortFacts {
    int32_t Rank = -1;
    int32_t FirstCodePoint = -1;
    TGlyphType GlyphType = TGlyphType::gtEmpty;
    std::u16string Character;
};

// CompareSpecialGlyphs on the ranks fetched before.
bool CompareSpecialRanks(const TGlyphContainer* a, const TGlyphSortFacts& fa, const TGlyphContainer* b,
                         const TGlyphSortFacts& fb, int& aResult) {
    aResult = 0;
    if (a == b) {
        return true;
    }
    if (fa.Rank < 0 && fb.Rank < 0) {
        return false;
    }
    if (fa.Rank < 0) {
        aResult = 1;
    } else if (fb.Rank < 0) {
        aResult = -1;
    } else {
        aResult = CompareSortInt(fa.Rank, fb.Rank);
        if (aResult == 0) {
            aResult = CompareSortInt(a->GlyphIndex(), b->GlyphIndex());
        }
    }
    return true;
}

int CompareCodepointOrder(const TGlyphContainer* a, const TGlyphSortFacts& fa, const TGlyphContainer* b,
                          const TGlyphSortFacts& fb) {
    const bool mappedA = fa.FirstCodePoint >= 0;
    const bool mappedB = fb.FirstCodePoint >= 0;
    if (mappedA != mappedB) {
        return mappedA ? -1 : 1;
    }
    if (mappedA) {
        if (const int result = CompareSortInt(fa.FirstCodePoint, fb.FirstCodePoint); result != 0) {
            return result;
        }
    }
    return CompareSortInt(a->GlyphIndex(), b->GlyphIndex());
}

int CompareAlphanumericOrder(const TGlyphContainer* a, const TGlyphSortFacts& fa, const TGlyphContainer* b,
                             const TGlyphSortFacts& fb) {
    if (IsUnicodeScalarValue(fa.FirstCodePoint)) {
        if (!IsUnicodeScalarValue(fb.FirstCodePoint)) {
            return -1;
        }
        const int result = CompareText(fa.Character, fb.Character);
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    if (fb.FirstCodePoint <= 0) {
        return CompareSortInt(a->GlyphIndex(), b->GlyphIndex());
    }
    return 1;
}

int CompareSortNames(TGlyphContainer* const& a, TGlyphContainer* const& b) {
    const int result = CompareStr(a->fSortName, b->fSortName);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

TGlyphType DefaultMasterGlyphType(const TGlyphContainer* aGlyph) {
    TGlyphLayerMaster* layer = aGlyph->DefaultMaster();
    TOutlineBase* outline = layer != nullptr ? layer->Outline() : nullptr;
    return outline != nullptr ? outline->GlyphType() : TGlyphType::gtEmpty;
}

} // namespace

// ---- keys of the recommended order

std::u16string TFontContainer::SpecialGlyphSortKey(const TGlyphContainer* aGlyph) {
    const std::u16string& name = aGlyph->Name();
    if (name == u".notdef") {
        return u"10-1";
    }
    if (name == u".null" || name == u"null" || name == u"NULL") {
        return u"10-2";
    }
    if (name == u"nonmarkingreturn" || name == u"CR") {
        return u"10-3";
    }
    return {};
}

std::u16string TFontContainer::GlyphSortSuffix(const TGlyphContainer* aGlyph) {
    return aGlyph->Name() + u"-" + IntToStr(aGlyph->GlyphIndex()) + u"_";
}

std::u16string TFontContainer::CodepointSortKey(int32_t aCodepoint, TGlyphContainer* aRefGlyph,
                                                const std::u16string& aSuffixes, bool aLigaturePart) {
    // Plain glyphs come before those with suffixes, which group by suffix.
    const std::u16string q =
        aSuffixes.empty() ? std::u16string(u"-0") : aSuffixes + (aLigaturePart ? u"-2" : u"-1");
    std::u16string key = SpecialGlyphSortKey(aRefGlyph);
    if (aCodepoint == 0x20) {
        key = u"10-4-" + q;
    }
    if (key.empty() && aRefGlyph->OTTypeUsed() == TGlyphOpenTypeType::gotMark) {
        key = u"25-mark-" + q + u"-" + SortHex(aCodepoint);
    }
    if (!key.empty()) {
        return key;
    }
    std::u16string part = ScriptSortPart(aCodepoint);
    const TUnicodeMapping* mapping = SortCharacterData(aCodepoint);
    if (mapping == nullptr) {
        return part + u"-85";
    }
    const TGeneralCategory category = mapping->GeneralCategory;
    std::u16string otherCode;
    part += u'-';
    part += CategorySortCode(category, otherCode);
    part += u'-';
    part += q;
    if (category == TGeneralCategory::gcModifierLetter) {
        return u"28-mod-" + q + u"-" + SortHex(aCodepoint);
    }
    if (category == TGeneralCategory::gcModifierSymbol) {
        return u"29-mod-" + q + u"-" + SortHex(aCodepoint);
    }
    if (IsNumberSortCategory(category)) {
        return NumberSortKey(aCodepoint, q);
    }
    if (!IsLetterSortCategory(category)) {
        return part + u"-2-cp-" + SortHex(aCodepoint);
    }
    if (mapping->DecompositionType == TDecompositionType::dtCanonical) {
        // An accented letter follows its base letter (two decompositions deep: U+1EA5 goes after a).
        if (const int32_t d1 = CanonicalSortBase(mapping); d1 >= 0) {
            const int32_t d2 = CanonicalSortBase(SortCharacterData(d1));
            part += u'-';
            part += static_cast<char16_t>(d2 >= 0 ? d2 : d1);
        }
        part += u'-';
        part += DefaultGlyphNameForCodePoint(aCodepoint);
        return part;
    }
    if (aCodepoint < 0x10000) {
        part += u'-';
        part += static_cast<char16_t>(aCodepoint);
    }
    return part;
}

std::u16string TFontContainer::GlyphSortKey(TGlyphContainer* aGlyph) {
    const TComplexGlyphName parsed(aGlyph->Name());
    const std::u16string suffixes = parsed.Suffixes();
    const int32_t cp = aGlyph->PreferredCodePoint();
    if (cp >= 0) {
        return CodepointSortKey(cp, aGlyph, suffixes, false);
    }
    std::u16string key;
    const int32_t components = parsed.Ligatures().Count();
    const bool multi = components > 1;
    for (int32_t i = 0; i < components; ++i) {
        std::u16string name = parsed.LigatureWithoutSuffix(i);
        if (name == u"idotaccent") {
            name = u"i";
        }
        TGlyphContainer* component = nullptr;
        int32_t c = -1;
        if (GlyphByName(name, component)) {
            c = component->PreferredCodePoint();
        }
        if (c >= 0) {
            // Small capitals sort with the capitals.
            if (parsed.HasCapSuffix()) {
                const TUnicodeMapping* mapping = SortCharacterData(c);
                if (mapping != nullptr && mapping->UppercaseMapping > 0) {
                    c = mapping->UppercaseMapping;
                }
            }
            if (i > 0) {
                key += u"-2-";
            }
            key += CodepointSortKey(c, component, suffixes, multi);
        }
        if (key.empty()) {
            key = u"90-" + SortHex(aGlyph->GlyphIndex());
        }
    }
    if (key.empty()) {
        if (aGlyph->OTTypeUsed() == TGlyphOpenTypeType::gotMark) {
            key = u"26-mark-" + SortHex(aGlyph->GlyphIndex());
        } else {
            key = SpecialGlyphSortKey(aGlyph);
            if (key.empty()) {
                key = u"90-" + SortHex(aGlyph->GlyphIndex());
            }
        }
    }
    return key;
}

void TFontContainer::BuildRecommendedSortNames() {
    UpdateIndexes();
    TFastGlyphNameSearchScope fastNames(*this);
    for (TGlyphContainer* glyph : *this) {
        glyph->fSortName.clear();
    }
    for (TGlyphContainer* glyph : *this) {
        glyph->fSortName = GlyphSortKey(glyph) + u"-1-" + GlyphSortSuffix(glyph);
    }
}

void TFontContainer::BuildColorLayerSortNames() {
    TFastGlyphNameSearchScope fastNames(*this);
    for (TGlyphContainer* base : *this) {
        const TColorGlyphs* layers = base->ColorGlyphs();
        if (layers == nullptr || layers->Count() == 0) {
            continue;
        }
        // The layers of a ligature's colour glyph follow the glyph of its first component.
        TGlyphContainer* ref = base;
        const TComplexGlyphName parsed(base->Name());
        if (parsed.Ligatures().Count() > 0) {
            TGlyphContainer* first = nullptr;
            if (GlyphByName(parsed.LigatureWithoutSuffix(0), first)) {
                ref = first;
            }
        }
        if (ref->ColorGlyphs() == nullptr || ref->ColorGlyphs()->Count() == 0) {
            continue;
        }
        std::u16string refKey;
        for (int32_t i = 0; i < layers->Count(); ++i) {
            TGlyphContainer* layer = layers->Items(i)->Glyph();
            if (layer == nullptr || layer == base || layer->PreferredCodePoint() >= 0) {
                continue;
            }
            if (refKey.empty()) {
                refKey = GlyphSortKey(ref) + u"-3-";
            }
            layer->fSortName = refKey + GlyphSortSuffix(layer);
        }
    }
}

// ---- sorting

void TFontContainer::InitGlyphReordering() {
    UpdateIndexes();
    for (TGlyphContainer* glyph : *this) {
        glyph->fGlyphReorderIndex = glyph->GlyphIndex() + kGlyphReorderIndexBase;
    }
}

void TFontContainer::SortGlyphs(TGlyphSortBy aSortBy) {
    BeginUpdate();
    try {
        UpdateIndexes();
        // The facts below are looked up by glyph index: a list reordered without marking its indexes
        // dirty is renumbered here rather than read out of bounds.
        for (int32_t i = 0; i < Count(); ++i) {
            if (Items(i)->GlyphIndex() != i) {
                UpdateGlyphIndexes();
                break;
            }
        }
        if (aSortBy == TGlyphSortBy::gsbRecommended) {
            // One name snapshot for both passes: the lookups of the second see the glyphs as the first
            // did, before the list was reordered.
            TFastGlyphNameSearchScope fastNames(*this);
            BuildRecommendedSortNames();
            Sort(CompareSortNames);
            BuildColorLayerSortNames();
            Sort(CompareSortNames);
        } else if (aSortBy == TGlyphSortBy::gsbGlyphReorderIndex) {
            Sort([](TGlyphContainer* const& a, TGlyphContainer* const& b) {
                return CompareSortInt(a->fGlyphReorderIndex, b->fGlyphReorderIndex);
            });
        } else {
            // The glyph indexes equal the list positions until the sort ends, so they index the facts.
            std::vector<TGlyphSortFacts> facts(static_cast<size_t>(Count()));
            for (TGlyphContainer* glyph : *this) {
                TGlyphSortFacts& f = facts[static_cast<size_t>(glyph->GlyphIndex())];
                f.Rank = glyph->SpecialGlyphRank();
                f.FirstCodePoint = glyph->FirstCodePoint();
                if (aSortBy == TGlyphSortBy::gsbGlyphType) {
                    f.GlyphType = DefaultMasterGlyphType(glyph);
                } else if (aSortBy == TGlyphSortBy::gsbAlphanumeric &&
                           IsUnicodeScalarValue(f.FirstCodePoint)) {
                    f.Character = CodePointToString(static_cast<char32_t>(f.FirstCodePoint));
                }
            }
            Sort([&facts, aSortBy](TGlyphContainer* const& a, TGlyphContainer* const& b) {
                const TGlyphSortFacts& fa = facts[static_cast<size_t>(a->GlyphIndex())];
                const TGlyphSortFacts& fb = facts[static_cast<size_t>(b->GlyphIndex())];
                int result = 0;
                if (CompareSpecialRanks(a, fa, b, fb, result)) {
                    return result;
                }
                switch (aSortBy) {
                case TGlyphSortBy::gsbCodepoint:
                    return CompareCodepointOrder(a, fa, b, fb);
                case TGlyphSortBy::gsbGlyphType:
                    result = CompareSortInt(static_cast<int>(fa.GlyphType), static_cast<int>(fb.GlyphType));
                    return result != 0 ? result : a->CompareGlyphNames(b);
                case TGlyphSortBy::gsbAlphanumeric:
                    return CompareAlphanumericOrder(a, fa, b, fb);
                default:
                    return a->CompareGlyphNames(b);
                }
            });
        }
        SetDirtyGlyphIndexes();
    } catch (...) {
        SetDirtyGlyphIndexes();
        EndUpdate(true);
        throw;
    }
    EndUpdate(true);
}

} // namespace qm
