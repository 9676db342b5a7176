/*
 * Takes glyph names apart into base, script and suffixes, edits the parts and joins them again. A
 * name reads as base, then "-" and script, then "." and suffixes, and a ligature base is a list of
 * components joined by "_". TComplexGlyphName keeps components and suffixes as lists that can be
 * edited, while the smaller types split a name once into plain strings. Names built afterwards
 * come from the parts, so an edit shows in the next joined name. The rest parses ligature
 * definitions and localisation suffixes, maps language tags to scripts and counts a font's glyphs
 * per script.
 */
#include "fontcontainer/complex_glyph_names.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "fontdata/unicode/script_tags.h"
#include "fontdata/unicode/unicode_names.h"
#include "foundation/integer_list.h"
#include "rtl/strings.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace qm {

namespace {

// The runtime's delimited-text split without strict delimiters, quotes taken as they stand.
void SplitNameList(TStringList& aList, std::u16string_view aText, char16_t aDelimiter) {
    // The delimiter and quote settings come first because the split in the last call works by
    // them.
    aList.SetDelimiter(aDelimiter);
    aList.SetStrictDelimiter(false);
    aList.SetQuoteChar(u'\0');
    aList.SetDelimitedText(aText);
}

void PrepareNameList(TStringList& aList, char16_t aDelimiter) {
    // Glyph names differ by case alone ("a" and "A"), so lookups in these lists must not ignore
    // it.
    aList.SetCaseSensitive(true);
    aList.SetDelimiter(aDelimiter);
}

// Joins the first aCount entries, which lets a caller drop the tail. Zero gives an empty string,
// and aCount must not exceed the list's size.
std::u16string JoinNameList(const TStringList& aList, std::u16string_view aSeparator, int32_t aCount) {
    std::u16string result;
    for (int32_t i = 0; i < aCount; ++i) {
        if (i > 0) {
            result += aSeparator;
        }
        result += aList[i];
    }
    return result;
}

std::u16string JoinNameList(const TStringList& aList, std::u16string_view aSeparator) {
    return JoinNameList(aList, aSeparator, aList.Count());
}

constexpr std::array<std::u16string_view, 6> kCapSuffixes = {u"c2sc", u"smcp", u"c2pc",
                                                             u"pcap", u"pc",   u"sc"};

// Packs a tag into four bytes, first character lowest, padded with blanks: "ELL" gives 0x45, 0x4C,
// 0x4C, 0x20, so 0x204C4C45. A tag to be compared must be packed in the same order.
uint32_t LanguageTagValue(std::u16string_view aTag) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        const char16_t c = i < aTag.size() ? aTag[i] : u' ';
        value |= static_cast<uint32_t>(c & 0xFF) << (8 * i);
    }
    return value;
}

// The Latin-script language tags, in table order ("FRI" twice, as the table has it).
constexpr std::array<std::u16string_view, 125> kLatinLanguageTags = {
    u"AFR", u"AFK",  u"SQI", u"ARG", u"AST",  u"AYM", u"EUQ", u"BEL", u"BBR", u"BIS", u"BOS", u"BRE", u"CAT",
    u"CEB", u"CHA",  u"CHR", u"COR", u"COS",  u"HRV", u"CRE", u"CSY", u"DAN", u"NLD", u"FLE", u"ENG", u"NTO",
    u"ETI", u"FOS",  u"FJI", u"FIN", u"FRA",  u"FAN", u"FUL", u"GAE", u"DEU", u"FRI", u"KIK", u"GUA", u"HAI",
    u"HAU", u"HAW",  u"HMO", u"HMN", u"HUN",  u"ISL", u"IDO", u"IBO", u"ILO", u"IND", u"INA", u"IRI", u"IRT",
    u"ITA", u"JAV",  u"KSI", u"RUA", u"KON0", u"KOK", u"KUR", u"LAT", u"LVI", u"LAZ", u"LIN", u"LTH", u"LTZ",
    u"MRI", u"MLG",  u"MLY", u"MTS", u"MNX",  u"MAH", u"MOL", u"NAH", u"NAU", u"NAV", u"NDB", u"FRI", u"NOR",
    u"NSM", u"OCI",  u"ORO", u"PAU", u"PLK",  u"PTG", u"QUZ", u"ROM", u"RMS", u"SMO", u"STQ", u"SCO", u"SRB",
    u"CPP", u"SNA0", u"SKY", u"SLV", u"SML",  u"NSO", u"SOT", u"ESP", u"SWK", u"SVE", u"SWZ", u"TGL", u"THT",
    u"TAT", u"TET",  u"TPI", u"TGN", u"TSG",  u"TNA", u"TRK", u"TKM", u"TUA", u"UZB", u"VEN", u"VIT", u"VOL",
    u"VRO", u"WLN",  u"WEL", u"WLF", u"XHS",  u"YBA", u"ZZA", u"ZUL"};

} // namespace

// ---- TComplexGlyphName

TComplexGlyphName::TComplexGlyphName(std::u16string_view aGlyphName) : fName(Trim(aGlyphName)) {
    PrepareNameList(fLigatures, u'_');
    PrepareNameList(fSuffixes, u'.');
    // A name with a leading underscore is not split: only fName is set, and base, script and
    // suffixes stay empty.
    if (!fName.empty() && fName[0] == u'_') {
        return;
    }
    std::u16string_view rest = fName;
    // The suffixes are cut off first, so a dash inside them is not taken for the script mark.
    // "f_i-arab.liga.alt" gives the suffixes "liga" and "alt", then the script "arab", then the
    // components "f" and "i". For ".notdef" the base is empty and "notdef" is a suffix, which
    // joins to ".notdef" again.
    const size_t dot = rest.find(u'.');
    if (dot != std::u16string_view::npos) {
        SplitNameList(fSuffixes, rest.substr(dot + 1), u'.');
        rest = rest.substr(0, dot);
    }
    const size_t dash = rest.find(u'-');
    if (dash != std::u16string_view::npos) {
        // Only the first dash separates; a further one stays part of the script.
        fScript = std::u16string(rest.substr(dash + 1));
        rest = rest.substr(0, dash);
    }
    SplitNameList(fLigatures, rest, u'_');
}

std::u16string TComplexGlyphName::Suffixes() const {
    return JoinNameList(fSuffixes, u".");
}

std::u16string TComplexGlyphName::Base() const {
    return JoinNameList(fLigatures, u"_");
}

void TComplexGlyphName::SetBase(std::u16string_view aValue) {
    // Replaces the whole component list, while script and suffixes stay.
    SplitNameList(fLigatures, aValue, u'_');
}

std::u16string TComplexGlyphName::ToGlyphName(std::u16string_view aBase, std::u16string_view aScript,
                                              std::u16string_view aSuffix) {
    std::u16string result(aBase);
    // An empty part also drops its separator, so a plain base comes back unchanged.
    if (!aScript.empty()) {
        result += u'-';
        result += aScript;
    }
    if (!aSuffix.empty()) {
        result += u'.';
        result += aSuffix;
    }
    return result;
}

std::u16string TComplexGlyphName::GlyphName() const {
    // Built from the current parts, not from fName, which keeps the trimmed name given at
    // construction.
    return ToGlyphName(Base(), fScript, Suffixes());
}

std::u16string TComplexGlyphName::GlyphNameWithoutSuffix() const {
    return ToGlyphName(Base(), fScript, u"");
}

std::u16string TComplexGlyphName::GlyphNameWithoutLastSuffix() const {
    // The lower bound of 0 covers a name without suffixes, where the count less one would be -1.
    // "a.sc.alt" gives "a.sc".
    return ToGlyphName(Base(), fScript, JoinNameList(fSuffixes, u".", std::max(0, fSuffixes.Count() - 1)));
}

std::u16string TComplexGlyphName::LigatureWithoutSuffix(int32_t aIndex) const {
    // The script belongs to the whole ligature, so it is put on the single component too:
    // component 0 of "lam_alef-ar" is "lam-ar". The index must lie within the list.
    return ToGlyphName(fLigatures[aIndex], fScript, u"");
}

std::u16string TComplexGlyphName::LigatureWithSuffix(int32_t aIndex) const {
    return ToGlyphName(fLigatures[aIndex], fScript, Suffixes());
}

bool TComplexGlyphName::ContainsSuffix(std::u16string_view aSuffix) const {
    return fSuffixes.IndexOf(aSuffix) >= 0;
}

std::u16string TComplexGlyphName::LastSuffix() const {
    return fSuffixes.Count() > 0 ? fSuffixes[fSuffixes.Count() - 1] : std::u16string();
}

bool TComplexGlyphName::LastSuffixEquals(std::u16string_view aSuffix) const {
    return fSuffixes.Count() > 0 && fSuffixes.IndexOf(aSuffix) == fSuffixes.Count() - 1;
}

bool TComplexGlyphName::RemoveSuffix(std::u16string_view aSuffix) {
    // Only the first match is removed, so a repeated suffix keeps its later copy.
    const int32_t index = fSuffixes.IndexOf(aSuffix);
    if (index < 0) {
        return false;
    }
    fSuffixes.Delete(index);
    return true;
}

void TComplexGlyphName::RemoveLastSuffix() {
    if (fSuffixes.Count() > 0) {
        fSuffixes.Delete(fSuffixes.Count() - 1);
    }
}

bool TComplexGlyphName::TrimSuffixes(std::u16string_view aSuffix) {
    const int32_t index = fSuffixes.IndexOf(aSuffix);
    if (index < 0) {
        return false;
    }
    // Removes the suffix found and those after it: trimming "a.sc.alt.ss01" at "alt" leaves
    // "a.sc".
    while (fSuffixes.Count() > index) {
        fSuffixes.Delete(fSuffixes.Count() - 1);
    }
    return true;
}

bool TComplexGlyphName::HasCapSuffix() const {
    for (int32_t i = 0; i < fSuffixes.Count(); ++i) {
        // A suffix must equal a table entry in full and in case, so "sc" counts and "SC" does not.
        if (std::find(kCapSuffixes.begin(), kCapSuffixes.end(), fSuffixes[i]) != kCapSuffixes.end()) {
            return true;
        }
    }
    return false;
}

void TComplexGlyphName::ReverseLigatures() {
    // The indexes walk towards each other and stop when they meet, so the middle one of an odd
    // number stays in place.
    for (int32_t i = 0, j = fLigatures.Count() - 1; i < j; ++i, --j) {
        fLigatures.Exchange(i, j);
    }
}

bool TComplexGlyphName::BaseRemoveTail(std::u16string_view aPart) {
    if (fLigatures.Count() != 1) {
        return false;
    }
    const std::u16string& component = fLigatures[0];
    // The component must be longer than the tail, which keeps the base from becoming empty and the
    // subtraction from wrapping. Removing "comb" turns "acutecomb" into "acute" but fails on
    // "comb" itself.
    if (component.size() <= aPart.size() ||
        component.compare(component.size() - aPart.size(), aPart.size(), aPart) != 0) {
        return false;
    }
    fLigatures.SetStrings(0, component.substr(0, component.size() - aPart.size()));
    return true;
}

bool TComplexGlyphName::AddGlyph(std::u16string_view aName) {
    const TComplexGlyphName other(aName);
    // Two different non-empty scripts cannot be joined, and that is settled before anything
    // changes. Otherwise the script that is set is used: "lam" and "alef-ar.fina" join to
    // "lam_alef-ar.fina".
    if (fScript != other.fScript) {
        if (!fScript.empty() && !other.fScript.empty()) {
            return false;
        }
        if (fScript.empty()) {
            fScript = other.fScript;
        }
    }
    for (int32_t i = 0; i < other.fSuffixes.Count(); ++i) {
        if (!ContainsSuffix(other.fSuffixes[i])) {
            fSuffixes.Add(other.fSuffixes[i]);
        }
    }
    fLigatures.AddStrings(other.fLigatures);
    return true;
}

bool TComplexGlyphName::ExpandLigatures() {
    // The new names are gathered first, so a component without code points, or a code point
    // without a default name, returns false with the name unchanged.
    std::vector<std::u16string> names;
    TIntegerList codepoints;
    for (int32_t i = 0; i < fLigatures.Count(); ++i) {
        if (!GlyphNameToCodePoints(LigatureWithoutSuffix(i), codepoints)) {
            return false;
        }
        for (int32_t cp : codepoints) {
            std::u16string name = DefaultGlyphNameForCodePoint(cp);
            if (name.empty()) {
                return false;
            }
            names.push_back(std::move(name));
        }
    }
    fLigatures.Clear();
    // The old script has done its work in the lookups above. The default names bring their own,
    // and the first non-empty one is kept; their suffixes go behind the existing ones.
    fScript.clear();
    for (const std::u16string& name : names) {
        TGlyphNameBaseSuffix part;
        part.FromGlyphName(name);
        fLigatures.Add(part.Base);
        if (fScript.empty()) {
            fScript = part.Script;
        }
        if (!part.Suffix.empty()) {
            fSuffixes.Add(part.Suffix);
        }
    }
    return true;
}

bool TComplexGlyphName::ToUpperCase() {
    if (fLigatures.Count() == 0) {
        return false;
    }
    // Only the first component is looked at, with the script but without the suffixes, since the
    // suffixes would name a variant and not the character.
    const int32_t cp = GlyphNameToCodePoint(LigatureWithoutSuffix(0));
    if (!IsUnicodeScalarValue(cp) || GlobalUnicodeNames == nullptr) {
        return false;
    }
    const TUnicodeMapping* mapping = GlobalUnicodeNames->GetUnicodeCodePointInfo(cp);
    // Only a lowercase letter goes on; a capital, a digit or a character without data returns
    // false and changes nothing.
    if (mapping == nullptr || mapping->GeneralCategory != TGeneralCategory::gcLowercaseLetter) {
        return false;
    }
    const std::u16string upperName = DefaultGlyphNameForCodePoint(mapping->UppercaseMapping);
    if (upperName.empty()) {
        return false;
    }
    // The capital's name is parsed so that only its base replaces the component. The script and
    // suffixes of this name stay.
    const TComplexGlyphName upper(upperName);
    const std::u16string base = upper.Base();
    if (base.empty()) {
        return false;
    }
    fLigatures.SetStrings(0, base);
    if (base == u"I" && fSuffixes.Count() > 0 && fSuffixes[0] == u"dotaccent") {
        fSuffixes.Delete(0);
        SetBase(u"Idotaccent");
    }
    return true;
}

// ---- TGlyphNameBaseSuffix

void TGlyphNameBaseSuffix::FromGlyphName(std::u16string_view aGlyphName) {
    // Each field is set or cleared on both paths, so an object can be reused for another name.
    // Here the suffixes stay one string, the name is not trimmed and a leading underscore gets no
    // special treatment.
    Name = std::u16string(aGlyphName);
    std::u16string_view head = aGlyphName;
    Suffix.clear();
    const size_t dot = head.find(u'.');
    if (dot != std::u16string_view::npos) {
        Suffix = std::u16string(head.substr(dot + 1));
        head = head.substr(0, dot);
    }
    const size_t dash = head.find(u'-');
    if (dash != std::u16string_view::npos) {
        Base = std::u16string(head.substr(0, dash));
        Script = std::u16string(head.substr(dash + 1));
    } else {
        Base = std::u16string(head);
        Script.clear();
    }
}

std::u16string TGlyphNameBaseSuffix::ToGlyphName(std::u16string_view aBase, std::u16string_view aScript,
                                                 std::u16string_view aSuffix) {
    return TComplexGlyphName::ToGlyphName(aBase, aScript, aSuffix);
}

std::u16string TGlyphNameBaseSuffix::GlyphName() const {
    return ToGlyphName(Base, Script, Suffix);
}

std::u16string TGlyphNameBaseSuffix::GlyphNameWithoutSuffix() const {
    return ToGlyphName(Base, Script, u"");
}

std::u16string TGlyphNameBaseSuffix::GlyphNameWithAdditionalSuffix(std::u16string_view aSuffix) const {
    return GlyphName() + u"." + std::u16string(aSuffix);
}

std::u16string TGlyphNameBaseSuffix::ExtendBase(std::u16string_view aExtension) const {
    // The extension goes before script and suffix: extending "a-ar.fina" by "x" gives
    // "ax-ar.fina".
    return ToGlyphName(Base + std::u16string(aExtension), Script, Suffix);
}

bool TGlyphNameBaseSuffix::HasSuffix(std::u16string_view aSuffix) const {
    TStringList parts;
    SplitNameList(parts, Suffix, u'.');
    for (int32_t i = 0; i < parts.Count(); ++i) {
        // Compares whole parts, so "sc" is found in "alt.sc" but not in "smsc". Case is ignored
        // here, unlike in TComplexGlyphName::ContainsSuffix.
        if (SameText(parts[i], aSuffix)) {
            return true;
        }
    }
    return false;
}

bool TGlyphNameBaseSuffix::HasCapSuffix() const {
    return std::any_of(kCapSuffixes.begin(), kCapSuffixes.end(),
                       [&](std::u16string_view suffix) { return HasSuffix(suffix); });
}

bool TGlyphNameBaseSuffix::BaseEndsWithComb() const {
    // Five characters at least, so that something stands before "comb": "acutecomb" passes and
    // "comb" alone does not.
    return Base.size() >= 5 && Base.compare(Base.size() - 4, 4, u"comb") == 0;
}

// ---- TGlyphNameAndSuffix

void TGlyphNameAndSuffix::FromGlyphName(std::u16string_view aGlyphName) {
    // The script is not split off: "beh-ar.fina" gives the name "beh-ar" and the suffix "fina".
    const size_t dot = aGlyphName.find(u'.');
    if (dot == std::u16string_view::npos) {
        Name = std::u16string(aGlyphName);
        Suffix.clear();
        return;
    }
    Name = std::u16string(aGlyphName.substr(0, dot));
    Suffix = std::u16string(aGlyphName.substr(dot + 1));
}

// ---- TLigatureDefinition

TLigatureDefinition::TLigatureDefinition(std::u16string_view aDefinition) : fGlyphName(Trim(aDefinition)) {
    PrepareNameList(fComponents, u'+');
    const size_t equals = fGlyphName.find(u'=');
    // Without "=" the whole trimmed text is the glyph name and there are no components.
    if (equals == std::u16string::npos) {
        return;
    }
    // Copied out before fGlyphName is cut at the sign. "f_i = f + i" gives the name "f_i" and the
    // components "f" and "i", with the blanks around them trimmed.
    const std::u16string components = fGlyphName.substr(equals + 1);
    fGlyphName = Trim(std::u16string_view(fGlyphName).substr(0, equals));
    SplitNameList(fComponents, components, u'+');
    for (int32_t i = 0; i < fComponents.Count(); ++i) {
        fComponents.SetStrings(i, Trim(fComponents[i]));
    }
}

// ---- TLoclSuffix

TLoclSuffix::TLoclSuffix(std::u16string_view aSuffix) {
    PrepareNameList(fLanguages, u'_');
    // "loclTRK_AZE" gives "TRK" and "AZE"; a suffix with another beginning leaves the list empty.
    // A text shorter than four characters is simply unequal.
    if (aSuffix.substr(0, 4) == u"locl") {
        SplitNameList(fLanguages, aSuffix.substr(4), u'_');
    }
}

// ---- the script of a language

uint32_t ScriptTagFromLanguageTag(uint32_t aLanguageTag) {
    uint32_t result = kNoScriptFromLanguage;
    for (std::u16string_view tag : kLatinLanguageTags) {
        if (LanguageTagValue(tag) == aLanguageTag) {
            result = ScriptTag("latn");
            break;
        }
    }
    // Runs after the Latin table and overrides it. This matters for "SRB", which the table lists
    // as well: it is set to Latin first and ends as Cyrillic.
    if (aLanguageTag == LanguageTagValue(u"ELL")) {
        result = ScriptTag("grek");
    } else if (aLanguageTag == LanguageTagValue(u"ARA")) {
        result = ScriptTag("arab");
    } else if (aLanguageTag == LanguageTagValue(u"IWR")) {
        result = ScriptTag("hebr");
    } else if (aLanguageTag == LanguageTagValue(u"SRB") || aLanguageTag == LanguageTagValue(u"BGR")) {
        result = ScriptTag("cyrl");
    }
    return result;
}

// ---- TOpenTypeScripts

TOpenTypeScripts::TOpenTypeScripts(TFontContainer* aFontContainer) {
    // The container is dereferenced at once, so it must not be null. The scope lasts until the
    // constructor ends and so covers the script lookups.
    TFastGlyphNameSearchScope fastNames(*aFontContainer);
    std::unordered_map<uint32_t, TOpenTypeScript*> byScript;
    for (TGlyphContainer* glyph : *aFontContainer) {
        const uint32_t script = static_cast<uint32_t>(glyph->GetScriptEnum());
        // A script seen before returns its existing entry, so a list entry is made only at the
        // first glyph of a script. Three glyphs, two of one script and one of another, give two
        // entries with counts 2 and 1.
        auto [it, added] = byScript.emplace(script, nullptr);
        if (added) {
            it->second = Items(Add(std::make_unique<TOpenTypeScript>(script)));
        }
        ++it->second->fGlyphCount;
    }
    // Sorted by script name without regard to case, not by the enum's number, and only after the
    // counting is done.
    Sort([](TOpenTypeScript* const& a, TOpenTypeScript* const& b) {
        return CompareText(ScriptCodeToName(a->fOpenTypeScriptEnum),
                           ScriptCodeToName(b->fOpenTypeScriptEnum));
    });
}

} // namespace qm
