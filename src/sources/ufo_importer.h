#pragma once
// The UFO importer: reads a UFO 2 or 3 package into a font container as its default master. Its
// property-list readers are in ufo_plist.h, the glyph files in ufo_glif.h, groups, kerning and lib keys in
// ufo_groups_kerning.cpp.

#include "fontdata/kinds/bezier_curves.h"
#include "foundation/progress_results.h"
#include "sources/ufo_plist.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TFontContainer;
class TFontMaster;
class TGlobalMetrics;
class TGlyphClass;
class TGPOSPairLookup;
class TGPOSPairLookupSub;
class TMetricsExtended;
class TUFOGlyphAnchors;
class TUFOGlyphOutlines;
class TVariationMetrics;

// One entry of a layer's contents.plist.
struct TUFOGlyphMapping {
    std::u16string GlyphName;
    std::u16string FileName;
};
using TUFOGlyphMappingList = std::vector<TUFOGlyphMapping>;

class TUFOImporter : public TBaseXML {
    QM_CLASS(TUFOImporter, TBaseXML, .LogTagName = u"UFOImporter",
             .Exception = &ExceptionClassOf<EUFOException>)
public:
    TUFOImporter(TFontContainer* aFontContainer, std::u16string aFolder);
    ~TUFOImporter() override;

    // A new reader of that class processes each item of the array element.
    template <class TReader> void ReadDictArray(const TXmlNode& element) {
        if (!element.NameIs("array")) {
            RaiseAt(element, u"Expecting an array: %s - %s", {element.NodeName(), element.Text()});
        }
        for (TXmlNode item = element.FirstChild(); item; item = item.NextSibling()) {
            TReader reader(this);
            reader.Process(item);
        }
    }

    // The curve kind of curve-less contours: set by the caller, or decided by the first glyph with curves.
    TBezierCurve PreferredBezierCurve() const;
    void SetPreferredBezierCurve(TBezierCurve aValue);

    // ---- glyph files (ufo_glif.cpp)

    // Reads the glyph file at aPath into outline aOutlineIndex.
    void ReadGlifFile(int32_t aOutlineIndex, const std::u16string& aPath);
    // Lays the outlines read into their glyphs, a glyph after the glyphs its components use.
    void ProcessOutlines();
    // Applies the anchors of the glyph files' anchor elements.
    void ApplyGlyphAnchors();

    // ---- groups, kerning and lib keys (ufo_groups_kerning.cpp)

    void ProcessGroupsEntry(const TXmlNode& key, const TXmlNode& value);
    void ProcessKerningEntry(const TXmlNode& key, const TXmlNode& value);
    void ProcessLibKey(const TXmlNode& key, const TXmlNode& value);
    void ForceKerningLookup();
    void StripPublicPrefixes();

    TFontContainer* fFontContainer;
    TFontMaster* fMaster = nullptr;
    TGlobalMetrics* fGlobalMetrics;
    TVariationMetrics* fMetrics = nullptr;
    TMetricsExtended* fMetricsEx = nullptr;
    TUFOGlyphMappingList fGlyphMapping;
    std::unique_ptr<TUFOGlyphOutlines> fGlyphOutlines;
    std::unique_ptr<TUFOGlyphAnchors> fGlyphAnchors;
    bool fFullImport = false;
    bool fAutoNameGlyphs = false;
    bool fDesignSpace = false;
    std::u16string fFolder;
    std::u16string fCreator;
    int32_t fUFOVersion = 0;
    int32_t fVersionMajor = 0;
    int32_t fVersionMinor = 0;
    int32_t fAscender = 0;
    int32_t fDescender = 0;
    int32_t fVheaCaretSlopeRise = 0;
    int32_t fVheaCaretSlopeRun = 0;
    std::u16string fDirNameGlyphs = u"glyphs";
    std::u16string fDirNameMasks;
    TGPOSPairLookup* fKerning = nullptr;
    TGPOSPairLookupSub* fKerningSub1 = nullptr;
    TGPOSPairLookupSub* fKerningSub2 = nullptr;
    TGlyphClass* fKerningClassLeft = nullptr;
    bool fFontWasCFF = false;
    TOnCheckAbortEx fOnCheckAbort;
};

} // namespace qm
