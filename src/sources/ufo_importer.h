#pragma once
// The UFO importer: reads a UFO 2 or 3 package into a font container as its default master. Its
// property-list readers are in ufo_plist.h, the glyph files in ufo_glif.h, groups, kerning and lib keys in
// ufo_groups_kerning.cpp.

#include "fontdata/kinds/bezier_curves.h"
#include "foundation/progress_results.h"
#include "sources/ufo_fontinfo.h"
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
class TOutlineElements;
class TUFOGlyphAnchors;
class TUFOGlyphOutlines;
class TVariationMetrics;

// The property lists of a package, each read by ReadPlistFile.
enum class TUFOPlistKind : uint8_t {
    upkMetaInfo,
    upkFontInfo,
    upkLib,
    upkLayerContents,
    upkContents,
    upkBackgroundContents,
    upkGroups,
    upkKerning
};

// The file kinds by extension (from the last period on, letter case ignored).
bool IsGlyphsFileName(std::u16string_view aFileName);
bool IsPlistFileName(std::u16string_view aFileName);
bool IsDesignspaceFileName(std::u16string_view aFileName);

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

    // ---- the import (ufo_import_frame.cpp)

    // The whole package into the font's default master, in one update bracket of the font. With
    // aAutoNameGlyphs the glyphs are named automatically afterwards; aDesignSpace leaves the glyphs
    // excluded from export to the designspace reader. Stops quietly when fOnCheckAbort answers true.
    void Import(bool aAutoNameGlyphs, bool aDesignSpace);
    // One glyph file's contours appended to aElements (its components can only name the glyph itself).
    void ProcessSingleGlyph(TOutlineElements& aElements, int32_t aGlyphIndex,
                            const std::u16string& aFileName);
    // The font's glyphs in the public.glyphOrder of the lib-style property list fFolder names.
    void ReorderGlyphsFromFile();

    // ---- fontinfo (ufo_fontinfo.cpp)

    void ProcessFontInfoKey(const TXmlNode& key, const TXmlNode& value);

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
    // The layer read as the glyphs of the master: empty for the default layer. A named layer must be
    // listed in layercontents.plist.
    std::u16string fLayerName;
    // The fontinfo keys met, kfi_unknown for the keys outside the table.
    TKeyFontInfos fProcessedKeys;
    // The subfamily styleMapStyleName gave ("Regular", "Italic", "Bold", "Bold Italic"), else empty.
    std::u16string fStyleMapStyle;
    // styleMapStyleName as the file gives it ("bold italic"), when it is one of the four.
    std::u16string fStyleMapStyleKey;
    // styleMapFamilyName, when given.
    std::u16string fStyleMapFamily;
    // The warnings and errors of compiling features.fea, each "file(line,column): message"; a compile
    // that failed outright adds its error.
    std::vector<std::u16string> fFeatureMessages;

private:
    bool CheckAborted();
    std::u16string PackagePath(const std::u16string& aName) const;
    void ReadPlistFile(TUFOPlistKind aKind);
    void ProcessMetaInfoKey(const TXmlNode& key, const TXmlNode& value);
    void ReadLayerContents(const TXmlNode& aArray);
    void ProcessContentsEntry(const TXmlNode& key, const TXmlNode& value);
    void AddMapping(const std::u16string& aGlyphName, const std::u16string& aFileName);
    void ImportSteps();
    // False when aborted.
    bool ImportGlyphs();
    void CompileFeatures();
    void ImportBackground();
    void ApplyFontInfoFallbacks();
};

} // namespace qm
