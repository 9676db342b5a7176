#pragma once
// TUFOExporter: writes one master (or one location) of a font as a UFO 3 package: property lists, a
// GLIF 2 file per glyph and the layout as "features.fea". The caller's font is only read while it is
// copied into the exporter's own working font, which is then reduced to the one master written.
//
// The package is built in a new folder beside the target and renamed into place when complete, so
// an abort or a failure leaves a package already at the target as it was.

#include "rtl/string_list.h"
#include "sources/source_exporter.h"
#include "sources/ufo_plist.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TBaseLayer;
class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TMetricsInstance;
class TUFOFontInfoList;

class TUFOExporter : public TBaseExporter {
    QM_CLASS(TUFOExporter, TBaseExporter, .LogTagName = u"UFOExporter",
             .Exception = &ExceptionClassOf<EUFOException>)
public:
    TUFOExporter();
    ~TUFOExporter() override;

    // Writes aLayer of aFontContainer (null: its default master) as the package aFolder. A master is
    // found in the copy by its name (EUFOException when the copy has none); any other layer is written
    // at its location. Returns False when the export was aborted (nothing changed at aFolder); failures
    // to write raise EUFOException naming the file.
    bool ExportToFolder(TFontContainer& aFontContainer, TBaseLayer* aLayer, const std::u16string& aFolder,
                        bool aDesignSpace);

    // The working copy, owned.
    std::unique_ptr<TFontContainer> fFontContainer;
    std::u16string fFolder;
    bool fDesignSpace = false;
    // The copy's master that is written.
    TFontMaster* fLayer = nullptr;
    // When False, glyphs without a layer of the written master are left out.
    bool fIncludeAll = true;
    // One entry per glyph: the file's base name (without ".glif"), the glyph as object; in the order of
    // the glyph names.
    TStringList fGlyphFilenames;
    std::unique_ptr<TMetricsInstance> fMetricsInstance;

    // The text of a UFO package file: lines joined by CR LF, no break after the last one.
    static std::string FileText(const TStringList& aLines);
    // The frame every property list shares around aBody (the root element's lines).
    static void AddPlistFrame(TStringList& aLines, const TStringList& aBody);

private:
    void PrepareCopy(TFontContainer& aSource, TBaseLayer* aLayer);
    void PrepareGlyphFileNames();
    void ExportMetaInfo();
    void ExportFontInfo();
    void ExportContents();
    bool ExportGlyphs();
    void ExportGlyph(TGlyphContainer& aGlyph, const std::u16string& aBaseName);
    void ExportLib();
    void ExportLayerContents();
    void ExportFeatures();
    void ExportGroupsAndKerning();
    // Writes the list as a property list file of the package.
    void SaveDict(TUFOFontInfoList& aList, const std::u16string& aFileName);
    void SaveLines(const TStringList& aLines, const std::u16string& aRelativePath);
    // Writes a file of the glyphs folder (aFileName has no folder part).
    void SaveGlyphFile(const TStringList& aLines, const std::u16string& aFileName);

    // A glyph file of the package being replaced that holds exactly aBytes, linked into the new
    // package's glyphs folder under the same name; false when there is none or it cannot be linked.
    bool LinkUnchangedGlyphFile(const std::string& aFileName, const std::string& aBytes);
    // The written glyph files reach the disk, and the new package's folders list every file.
    void SyncWorkFolder(const std::string& aWork);

    // The folder the package is built in, beside fFolder.
    std::u16string fWorkFolder;
    // The package being replaced (a native path), empty when there is none: its glyph files that come
    // out the same are linked into the new package rather than written again.
    std::string fPreviousPackage;
    // The glyphs folders of the new package and of the one being replaced, open while the glyph files
    // are written (-1 otherwise).
    int fWorkGlyphsFd = -1;
    int fPreviousGlyphsFd = -1;
    // The glyph files written anew (names in the glyphs folder), which must reach the disk before the
    // package is renamed into place.
    std::vector<std::string> fWrittenGlyphFiles;
    // The bytes of an old glyph file being compared.
    std::string fCompareBuffer;
};

} // namespace qm
