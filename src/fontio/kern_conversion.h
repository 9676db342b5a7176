#pragma once
// TKerningConverter: between the legacy kern table and GPOS pair kerning.
//
// KernToGPOS adds one pair adjustment lookup "KerningFromKernTable" with one subtable holding every kern
// pair, in table order, as a pair of two single-glyph classes with the kern value as the first glyph's
// x advance at the default master; no feature refers to it yet (the importer attaches it). A pair that
// names a glyph the font does not have is left out, with a warning, rather than moved onto .notdef.
//
// GPOSToKern fills the kern table from the x-advance-only pair kerning of every GPOS pair lookup some
// language system uses, whatever its feature, for glyphs that both carry a code point.

#include "foundation/base_object.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TGPOSPairLookup;
class TOpenTypeFeatureSet;
class TTableKern;

class TKerningConverter : public TObjectEx {
    QM_CLASS(TKerningConverter, TObjectEx, .LogTagName = u"KerningConverter")
public:
    // The name of the lookup KernToGPOS adds (and of the kern feature the importer attaches to it).
    static constexpr char16_t kKernTableLookupName[] = u"KerningFromKernTable";

    TKerningConverter();
    ~TKerningConverter() override;

    // Returns the new lookup, which the feature set owns.
    static TGPOSPairLookup* KernToGPOS(TOpenTypeFeatureSet* aFeatureSet, TTableKern* aKernTable);
    // What of KernToGPOS stays when its lookup is deleted right away: the warnings for pairs that name
    // a glyph the font does not have, and the single-glyph classes of the other pairs' glyphs.
    static void ForcePairClassesOnly(TOpenTypeFeatureSet* aFeatureSet, TTableKern* aKernTable);
    static void GPOSToKern(TOpenTypeFeatureSet* aFeatureSet, TTableKern* aKernTable);
};

} // namespace qm
