#pragma once
// The glyph-name grammar, the one definition of how a glyph name is cut up and put back together wherever
// one name is derived from another (release names, automatic naming, case and composite handling): a base,
// optionally of ligature components joined by "_", an optional script part after "-", and optional
// suffixes after ".". Beside it: the ligature definition text ("fi = f + i"), the locl suffix
// ("loclTRK_AZE"), the language-to-script map of locl glyphs and the per-script glyph count of a font.
//
// Lists are split as the runtime splits delimited text without strict delimiters: blanks separate entries
// too and are dropped, a trailing separator gives an empty last entry; quotes are ordinary characters.

#include "rtl/lists.h"
#include "rtl/string_list.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TFontContainer;

// A parsed glyph name; the caller creates and frees it around one use.
class TComplexGlyphName {
public:
    // Trims the name (characters at or below the blank); a name starting with "_" parses to nothing.
    explicit TComplexGlyphName(std::u16string_view aGlyphName);

    const std::u16string& Name() const { return fName; }
    const std::u16string& Script() const { return fScript; }
    void SetScript(const std::u16string& aValue) { fScript = aValue; }
    TStringList& Ligatures() { return fLigatures; }
    const TStringList& Ligatures() const { return fLigatures; }
    TStringList& SuffixList() { return fSuffixes; }
    const TStringList& SuffixList() const { return fSuffixes; }
    // The suffixes joined by ".".
    std::u16string Suffixes() const;
    // The components joined by "_"; writing splits the value at "_".
    std::u16string Base() const;
    void SetBase(std::u16string_view aValue);

    std::u16string GlyphName() const;
    std::u16string GlyphNameWithoutSuffix() const;
    std::u16string GlyphNameWithoutLastSuffix() const;
    // Component aIndex with the script part, without or with the suffixes; an index outside the
    // components raises the list's index error.
    std::u16string LigatureWithoutSuffix(int32_t aIndex) const;
    std::u16string LigatureWithSuffix(int32_t aIndex) const;
    // aBase, "-" and aScript when there is one, "." and aSuffix when there is one.
    static std::u16string ToGlyphName(std::u16string_view aBase, std::u16string_view aScript,
                                      std::u16string_view aSuffix);

    bool GlyphIsBasicScript() const { return fScript.empty(); }
    bool ContainsSuffix(std::u16string_view aSuffix) const;
    std::u16string LastSuffix() const;
    // The first occurrence of aSuffix is the last suffix.
    bool LastSuffixEquals(std::u16string_view aSuffix) const;
    // Deletes the first occurrence.
    bool RemoveSuffix(std::u16string_view aSuffix);
    void RemoveLastSuffix();
    // Deletes aSuffix and every suffix after it.
    bool TrimSuffixes(std::u16string_view aSuffix);
    // A suffix is exactly one of c2sc, smcp, c2pc, pcap, pc, sc.
    bool HasCapSuffix() const;
    void ReverseLigatures();
    // With exactly one component longer than aPart that ends with it: cuts aPart off.
    bool BaseRemoveTail(std::u16string_view aPart);
    // Joins aName's components (and the suffixes this name lacks); false, changing nothing, when both
    // names have different scripts.
    bool AddGlyph(std::u16string_view aName);
    // Every component rewritten as the default names of its code points; false, changing nothing, when
    // a component stands for no code point or a code point has no default name.
    bool ExpandLigatures();
    // The first component, a lower-case letter, becomes its upper-case counterpart.
    bool ToUpperCase();

private:
    std::u16string fName;
    std::u16string fScript;
    TStringList fLigatures;
    TStringList fSuffixes;
};

// A glyph name cut once: Base before the first "-" of the part before the first ".", Script after that
// "-", Suffix everything after the first "." (dots included). No trimming.
struct TGlyphNameBaseSuffix {
    std::u16string Name;
    std::u16string Base;
    std::u16string Script;
    std::u16string Suffix;

    void FromGlyphName(std::u16string_view aGlyphName);
    static std::u16string ToGlyphName(std::u16string_view aBase, std::u16string_view aScript,
                                      std::u16string_view aSuffix);
    std::u16string GlyphName() const;
    std::u16string GlyphNameWithoutSuffix() const;
    // GlyphName, ".", aSuffix (also when Suffix is empty).
    std::u16string GlyphNameWithAdditionalSuffix(std::u16string_view aSuffix) const;
    std::u16string ExtendBase(std::u16string_view aExtension) const;
    // The suffixes hold aSuffix, ignoring case.
    bool HasSuffix(std::u16string_view aSuffix) const;
    // One of c2sc, smcp, c2pc, pcap, pc, sc, ignoring case.
    bool HasCapSuffix() const;
    bool BaseEndsWithComb() const;
};

// A glyph name cut at its first ".".
struct TGlyphNameAndSuffix {
    std::u16string Name;
    std::u16string Suffix;

    void FromGlyphName(std::u16string_view aGlyphName);
};

// "name = component + component ...": without "=" the whole trimmed text names a glyph without
// components.
class TLigatureDefinition {
public:
    explicit TLigatureDefinition(std::u16string_view aDefinition);
    const std::u16string& GlyphName() const { return fGlyphName; }
    const TStringList& Components() const { return fComponents; }

private:
    std::u16string fGlyphName;
    TStringList fComponents;
};

// The language tags of a "locl" suffix ("loclTRK_AZE" gives TRK and AZE), without padding blanks.
class TLoclSuffix {
public:
    explicit TLoclSuffix(std::u16string_view aSuffix);
    const TStringList& Languages() const { return fLanguages; }

private:
    TStringList fLanguages;
};

// The value that stands for no script.
inline constexpr uint32_t kNoScriptFromLanguage = 4;
// The script of an OpenType language-system tag (first character in the lowest byte): latn for the
// Latin-script languages, grek, arab, hebr, cyrl for ELL, ARA, IWR, SRB and BGR; kNoScriptFromLanguage
// for any other.
uint32_t ScriptTagFromLanguageTag(uint32_t aLanguageTag);

class TOpenTypeScript {
public:
    explicit TOpenTypeScript(uint32_t aScript) : fOpenTypeScriptEnum(aScript) {}
    int32_t GlyphCount() const { return fGlyphCount; }
    uint32_t OpenTypeScriptEnum() const { return fOpenTypeScriptEnum; }

    int32_t fGlyphCount = 0;
    uint32_t fOpenTypeScriptEnum;
};

// One entry per script among the font's glyphs with its glyph count, sorted by the script's name
// (ignoring case).
class TOpenTypeScripts : public TObjectList<TOpenTypeScript> {
public:
    explicit TOpenTypeScripts(TFontContainer* aFontContainer);
};

} // namespace qm
