#pragma once
// The naming sources of one glyph that automatic glyph naming gathers before it names the glyph. The
// layout model adds the sources: for every lookup that produces the glyph, one source per single
// substitution (the replaced glyph) or per ligature (its components), and after each such lookup the tag
// of the feature that uses it as the suffix of the sources that lookup added. The sources are then
// ordered by their suffix, the preferred feature first.
//
// Only the gathering side is here: the renaming run that asks the sources for names is not built.

#include "fontcontainer/glyph_container_list.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class TGlyphContainer;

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
};

class TGlyphNameData : public TObjectEx {
    QM_CLASS(TGlyphNameData, TObjectEx)
public:
    explicit TGlyphNameData(TGlyphContainer* aGlyph);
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

private:
    TGlyphContainer* fGlyph;
    TObjectList<TGNDSubst> fList;
    int32_t fLastSuffixIndex = -1;
};

} // namespace qm
