#pragma once
// Automatic glyph naming (TFontContainer::AutoNameGlyphs) and its helpers, which live for one run.
//
// TNewNames holds one entry per glyph with its old name; every new name goes through the run's unique-
// name list. TGlyphNameData holds the naming sources of one glyph still unnamed. The layout model adds
// the sources: for every lookup that produces the glyph, one source per single substitution (the
// replaced glyph) or per ligature (its components), and after each such lookup the tag of the feature
// that uses it as the suffix of the sources that lookup added. The sources are then ordered by their
// suffix, the preferred feature first. A source lends a name only once its own glyphs have names, so
// names spread along chains of substitutions one level per sweep.

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/glyph_container_list.h"
#include "fontcontainer/glyph_name_generation.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

class TGlyphContainer;
class TNewNames;

// What a source answers when asked for a name.
struct TGlyphNameInfo {
    bool Valid = false;
    std::u16string Base;
    std::u16string Suffix;
};

enum class TReboundStatus : uint8_t { rsIdle, rsFound, rsDone, rsRebound, rsReboundFound, rsReboundDone };

// The entry of one glyph in a renaming run.
class TNewName : public TObjectEx {
    QM_CLASS(TNewName, TObjectEx)
public:
    TNewName(TNewNames* aParent, TGlyphContainer* aGlyph);
    ~TNewName() override;

    TGlyphContainer* Glyph() const { return fGlyph; }
    const std::u16string& OriginalName() const { return fOriginalName; }
    const TGlyphNameBaseSuffix& Original() const { return fOriginal; }
    // The glyph's current name.
    const std::u16string& NewName() const;
    // The name made unique in the run's list and stored through the glyph's name setter; an empty one
    // becomes "glyph<index>" for an unmapped glyph, else the name of its preferred code point.
    void SetNewName(const std::u16string& aValue);

    // The name came from the glyph's code point.
    bool Smart = false;

private:
    TNewNames* fParent;
    TGlyphContainer* fGlyph;
    std::u16string fOriginalName;
    TGlyphNameBaseSuffix fOriginal;
};

// One entry per glyph, in glyph order.
class TNewNames : public TObjectList<TNewName> {
public:
    TNewNames();
    ~TNewNames() override;

    TUniqueNameList& UniqueNames() { return fUniqueNames; }
    void AddFromGlyph(TGlyphContainer* aGlyph);
    // Assign a name to entry aIndex only when its glyph has none yet.
    void SetNewName(int32_t aIndex, const std::u16string& aGlyphName);
    void SetNewNameSmart(int32_t aIndex, const std::u16string& aGlyphName);
    // The old name (or the current one a legacy name stands for), when its components expand to code
    // point names.
    void SetNewAsOriginal(int32_t aIndex);
    // SetBase from the old to the new name of every entry named from its code point.
    void ProcessSmartOnes();
    // Two different names without suffixes: every unnamed entry whose old name is aOld's base and script
    // with a suffix gets aNew's base and script with its suffix.
    void SetBase(const std::u16string& aOld, const std::u16string& aNew);

private:
    TUniqueNameList fUniqueNames;
    // The entries with a suffixed old name by that name's base and script, in entry order; made on the
    // first SetBase (the old names never change).
    std::unordered_map<std::u16string, std::vector<int32_t>> fSuffixedByBase;
    bool fSuffixedByBaseMade = false;
};

// The feature tags a glyph name's suffix is preferably taken from, the most preferred first: liga, dlig,
// hlig, rlig, smcp, pcap, c2sc, c2pc, sups, subs, tnum, onum, numr, case, lnum, pnum, dnom, frac, salt,
// init, fina, medi, isol, locl.
std::span<const std::u16string_view> PreferredGlyphNameSuffixes();

// One naming source.
class TGNDSubst : public TObjectEx {
    QM_CLASS(TGNDSubst, TObjectEx)
public:
    explicit TGNDSubst(bool aSingle);
    ~TGNDSubst() override;

    // The glyph a single substitution replaces, or the ligature's components in order (not owned).
    TGlyphContainerList Glyphs;
    // A single-substitution source; false for a ligature source.
    bool Single;
    // The feature tag given to the source.
    std::u16string Suffix;

    // The replaced glyph's base (and script), with its own suffix or else the source's; valid only for
    // exactly one glyph with a name.
    TGlyphNameInfo NameFromSingle(TNewNames* aNewNames) const;
    // The components' bases joined by "_" (with the first script met); the suffix from the position
    // forms at the ends (init, isol, fina), else the first suffix met, else the source's. Valid only for
    // at least two glyphs that all have a base.
    TGlyphNameInfo NameFromLigature(TNewNames* aNewNames) const;
};

class TGlyphNameData : public TObjectEx {
    QM_CLASS(TGlyphNameData, TObjectEx)
public:
    explicit TGlyphNameData(TGlyphContainer* aGlyph, TNewNames* aNewNames = nullptr);
    ~TGlyphNameData() override;

    // The glyph to be named (not owned).
    TGlyphContainer* Glyph() const { return fGlyph; }
    int32_t Count() const { return fList.Count(); }
    TGNDSubst* Sources(int32_t aIndex) const { return fList.Items(aIndex); }

    // A new empty source, appended, for the caller to fill in.
    TGNDSubst* AddFromSingle();
    TGNDSubst* AddFromLigature();
    // Every source added since the last call gets aSuffix.
    void SetSuffix(const std::u16string& aSuffix);
    // By the rank of the suffix: the PreferredGlyphNameSuffixes first (0 to 23), any other suffix 100,
    // aalt last (10000); equal ranks by ordinal comparison of the suffixes.
    void SortByPreferredPrefix();

    // The entry was given its old name back, or its glyph has no name and no name was found yet.
    bool AllowNameFrom() const;
    // When allowed: the first valid answer of the sources sets the generated name and moves the status
    // to found; true then.
    bool NameFromSubstitute();
    bool NameFromLigature();
    // The name of a found glyph: the generated base, "." and the generated suffix when there is one; a
    // c2sc or c2pc glyph takes the other case of a base that is not lower case.
    std::u16string FoundName() const;

    std::u16string GeneratedBase;
    std::u16string GeneratedSuffix;
    TReboundStatus ReboundStatus = TReboundStatus::rsIdle;

private:
    bool NameFrom(bool aSingle);

    TGlyphContainer* fGlyph;
    TNewNames* fNewNames;
    TObjectList<TGNDSubst> fList;
    int32_t fLastSuffixIndex = -1;
};

using TGlyphNameList = TObjectList<TGlyphNameData>;

} // namespace qm
