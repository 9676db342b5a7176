#pragma once
// TOpenTypeExporter: writes one font container as an sfnt font (TrueType or CFF outlines) into a stream.
//
// The exporter never changes the font it is given: each font written starts from a private working
// copy, which is prepared and turned into table objects (BuildFontTables, the one step that the export
// table building supplies). SaveToStream then lays the tables out:
//   offset table (12 bytes: sfntVersion, numTables, searchRange, entrySelector, rangeShift), then one
//   16-byte table record (tag, checksum, offset, length) per table in tag order, then the table data in
//   the preferred order of the table order lists, each table padded with zero bytes to a multiple of
//   four. Offsets count from the font's first byte, so a font written at any stream position is whole
//   in itself. A table's checksum is the sum of its big-endian 32-bit words over its padded length; the
//   head table is written with checkSumAdjustment 0, and afterwards checkSumAdjustment =
//   0xB1B0AFBA - (sum of all words of the font) is written at offset 8 of its data.
// A table that would start or end more than 4 GiB - 1 after the font's start cannot be addressed by a
// table record and raises FontException before anything of it is written.
//
// Preparing the working copy (sfnt_export_prepare.cpp). Every file starts from PrepareCopy: a full copy
// of the source with a .notdef glyph forced at index 0 (setting FontExportForceNotdef). One of
// PrepareVariableFont, PrepareSingleInstance, PrepareMaster and PrepareInstance then fixes the location
// (fMasterDst) and PrepareFont reshapes the copy into the font that is written: the location becomes the
// default master (a static export applies the feature variation that holds there, drops every other
// and every "rvrn" feature, and keeps that master alone), components are flattened or made fit for
// glyf, colour glyphs are prepared, the glyphs the export excludes are removed until no further glyph
// goes (a glyph whose component refers to one that goes keeps its shape: the component is decomposed
// first), open contours, components and overlaps are processed as the options say, and names, ranges,
// metrics and the modified date are recalculated. The source font is never touched.
//
// Building the tables (sfnt_export_tables.cpp), BuildFontTables: the base tables, outlines and
// glyph-indexed tables (glyf records written one after the other, odd records padded while the padded
// total stays below 0x20000 so that short loca offsets remain possible; hmtx and vmtx from the layers'
// metrics; post names; COLR and SVG), the character map (with format 12 subtables also for a Basic
// Multilingual Plane repertoire too large for format 4) and the gasp, head, hhea, maxp, OS/2, post,
// vhea and meta tables, then the hinting tables, the name table, GSUB, GPOS and GDEF from the split
// layout model and the variation tables; a desktop export with layout tables gets an empty DSIG, and
// OS/2 usMaxContext comes from the layout written. The style name decides fsSelection's italic, bold and
// regular bits; USE_TYPO_METRICS and OBLIQUE stay as the font has them. Unused colour tables are dropped
// and the font's unknown tables follow as they are.
// What the source kept of the font file it was imported from (TFontContainer::AsReadTables) is used
// while the working copy has the glyphs read, in their order: CFF outlines keep the DICT values of the
// CFF table read (a CID-keyed font its ROS, Font DICTs, FDSelect and CIDs, and its VORG); the tables of
// other programs that index the glyphs come along as read, cvar beside the cvt of a variable export, a
// kern table kept beside the GPOS kerning is written again, and OS/2 keeps the version, usDefaultChar
// and optical sizes read. A layout table the font read had is written even empty, with the DFLT script it
// listed. CFF outlines are CID-keyed (Adobe-Identity-0) when the font read was CID-keyed but its glyphs
// changed, or when the glyph names would overflow the String INDEX; a post table whose glyph names need
// more stored names than version 2.0 can index is written as version 3.0, with a warning.
//
// An abort request (Abort, from any thread) ends the export at its next check with ETTFExportAborted;
// the stream keeps what was written until then. Progress goes to fOnProgress, on the exporting thread.

#include "fontdata/kinds/view_callbacks.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/base_object.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qm {

class TAbstractTTFExportOptions;
class TAppSettings;
class TBaseLayer;
class TGlyphContainer;
class TVarInstance;
class TBaseLayerInstance;
class TFontContainer;
class TFontMaster;
class TFontTable;
class TFontTables;
class TOpenTypeFeatureTagRecList;
class TStream;
class TTableOS_2;
class TTableUnknown;
class TVarInstances;
class TVarInstance;
class TVFVariableFonts;
class TWOFFExporter;
struct TCalculatedProperties;

QM_DECLARE_EXCEPTION(ETTFExportAborted, Exception)

class TOpenTypeExporter : public TObjectEx {
    QM_CLASS(TOpenTypeExporter, TObjectEx, .LogTagName = u"TOpenTypeExporter")
public:
    // The options are kept, not owned; the source font is only read.
    TOpenTypeExporter(TFontContainer* aFontContainer, TAbstractTTFExportOptions* aOptions,
                      TBaseLayer* aLayer);
    TOpenTypeExporter(const TOpenTypeExporter&) = delete;
    TOpenTypeExporter& operator=(const TOpenTypeExporter&) = delete;
    ~TOpenTypeExporter() override;

    // Writes one sfnt font of the working copy at the stream's position and leaves the stream after it.
    void SaveToStream(TStream& aStream);

    // The entry points (font_export.cpp): what is exported follows the options' ExportVar, where it goes
    // the call. One file holds one font: a variable source exports its first variable-font definition (or
    // its whole design space), a static one the source layer's location. A folder gets a file per
    // definition, master, named instance or generated instance. Every file is written whole through a
    // temporary file beside it that replaces it; a failed or aborted export leaves the old file.
    void ExportToFile(const std::u16string& aFileName);
    void ExportToFolder(const std::u16string& aFolder);
    // One sfnt font from the stream's position, never hinted or compressed; only evVariable and
    // evSingleInstance, else Exception "This ExportVar is not supported!".
    void ExportToStream(TStream& aStream);
    // The autohinter was asked for and did not succeed (the file was written without its hinting).
    bool DidHintingFail() const;
    uint32_t HintExitCode() const { return fHintExitCode; }
    const std::u16string& HintMessage() const { return fHintMessage; }
    // Saving in a format no writer exists for: Exception "Saving in this format is not supported.", and
    // nothing is written.
    void SaveToFileSH(const std::u16string& aFileName);
    void SaveToStreamSH(TStream& aStream);

    // ---- preparing the working copy; each raises ETTFExportAborted once Abort was called and
    // FontException for a font that cannot be written (no glyphs, more than 65,535 glyphs).

    // The working copy becomes a full copy of the source; a .notdef glyph is forced when the setting
    // FontExportForceNotdef is on. FontException "Can't save font files with zero glyphs." for a font
    // without glyphs.
    void PrepareCopy();
    // One variable-font definition of the copy (its index), or the whole design space for -1.
    void PrepareVariableFont(int32_t aIndex);
    // The source layer's location (a master or an interpolated layer; the default master without one).
    void PrepareSingleInstance();
    // The copy's master of aSourceMaster's name.
    void PrepareMaster(const TFontMaster* aSourceMaster);
    // The location of a named instance (of the source or the copy); the copy gets a named instance
    // there with all of aInstance's properties when it has none.
    void PrepareInstance(const TVarInstance* aInstance);
    // The glyph's export options hold eoAll, or the option the export writes (ExportOption).
    bool IsGlyphIncluded(const TGlyphContainer* aGlyph) const;
    // The master of the copy that is written; null before a location is fixed.
    TFontMaster* MasterDst() const { return fMasterDst; }
    // The application settings the preparation reads (not owned); the defaults when none are given.
    void SetAppSettings(const TAppSettings* aAppSettings) { fAppSettings = aAppSettings; }
    // Makes the export stop at its next check; safe from any thread, never undone.
    void Abort();
    bool Aborted() const { return fAborted.load(); }

    // The table objects of the last font written; null for a tag it did not have.
    TFontTable* FontTableByTag(const TTag& aTag) const;
    TFontTable* FontTableAvar() const;
    TFontTable* FontTableCFF() const;
    TFontTable* FontTableCOLR() const;
    TFontTable* FontTableCPAL() const;
    TFontTable* FontTableCvt() const;
    TFontTable* FontTableFpgm() const;
    TFontTable* FontTableFvar() const;
    TFontTable* FontTableGasp() const;
    TFontTable* FontTableGDEF() const;
    TFontTable* FontTableGlyf() const;
    TFontTable* FontTableGPOS() const;
    TFontTable* FontTableGSUB() const;
    TFontTable* FontTableGvar() const;
    TFontTable* FontTableHead() const;
    TFontTable* FontTableHhea() const;
    TFontTable* FontTableHmtx() const;
    TFontTable* FontTableHVAR() const;
    TFontTable* FontTableKern() const;
    TFontTable* FontTableLoca() const;
    TFontTable* FontTableMaxp() const;
    TFontTable* FontTableMeta() const;
    TFontTable* FontTableMVAR() const;
    TFontTable* FontTableName() const;
    TFontTable* FontTableOS_2() const;
    TFontTable* FontTablePost() const;
    TFontTable* FontTablePrep() const;
    TFontTable* FontTableSTAT() const;
    TFontTable* FontTableSVG() const;
    TFontTable* FontTableVhea() const;
    TFontTable* FontTableVmtx() const;
    TFontTable* FontTableCmap() const;

    TFontContainer* FontContainer() const { return fFontContainer.get(); }
    TOpenTypeFeatureTagRecList& FeatureTags() const { return *fFeatureTags; }
    TFontTables& FontTables() const { return *fFontTables; }
    // The sfnt version written: 0x00010000, or "OTTO" for CFF outlines.
    uint32_t Version() const { return fVersion; }
    void SetVersion(uint32_t aValue) { fVersion = aValue; }
    // Where the next table's data goes; the end of the font once it is written.
    int64_t NextTableOffset() const { return fNextTableOffset; }
    int64_t StreamStartPos() const { return fStreamStartPos; }
    // The folder whose order files give the data order; the program's data folder unless set.
    void SetTableOrderFolder(const std::u16string& aFolder) { fTableOrderFolder = aFolder; }

    // Files of a folder export and the one being written (from 0): progress runs once from 0 to 100.
    int32_t fNumberOfExports = 0;
    int32_t fCurrentExport = 0;

    TOnExtendedProgress fOnProgress;

    static constexpr uint32_t kVersionTrueType = 0x00010000;
    static constexpr uint32_t kVersionCFF = 0x4F54544F; // "OTTO"
    static constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;

protected:
    // Building the tables of the prepared working copy into FontTables() (10% to 66%): PrepareForSave
    // inside an update bracket of the copy, BuildTables, RemoveUnusedColorTables, CopyUnknownTables. A
    // subclass that fills FontTables() itself overrides it.
    virtual void BuildFontTables();
    // The variation tables of the working copy (47% to 65%): for a static export the copy loses its
    // variation data first; a copy with axes gets STAT, a variable export of a variable copy also avar
    // (when an axis has a value map), fvar, gvar and MVAR (when the masters' metrics vary). The axis,
    // style and instance names get their IDs in the name table when there is one.
    void BuildVariationTables();

    // The options of the export; the plain defaults when the exporter was given none.
    const TAbstractTTFExportOptions& Options() const;
    const TAppSettings& AppSettings() const;
    bool OutlinesAreCFF() const;

    // Steps of the preparation.
    void PrepareFont();
    void ForceNotdef();
    void RemoveExcludedGlyphs();
    void PrepareColorGlyphs();
    void ProcessOpenContours();
    void RemoveOverlaps();

    // Steps of the table building.
    void PrepareForSave();
    void BuildTables();
    void RemoveUnusedColorTables();
    void CopyUnknownTables();
    // Tables kept as bytes that name glyphs by index: they hold only while the glyphs keep their indexes.
    static bool IndexesGlyphs(const TTag& aTag);
    static bool HasGlyphIndexingRawTable(const TFontContainer& aFont);
    // The tables the source kept from the font file read (its AsReadTables) that still hold for the
    // font written.
    void CopyAsReadTables();
    // The CFF font set filled by the conversion keeps the DICT values of the CFF table read while the
    // glyphs are those read; it is written CID-keyed when the font read was or the glyph names do not
    // fit the String INDEX.
    void KeepCFFDictValues();
    // The OS/2 fields a document does not hold (version, usDefaultChar, optical sizes) as the font read
    // had them, while the glyphs are those read.
    void KeepOS2AsRead(TTableOS_2& aOS2);
    // The kern table read, while the glyphs are those read and its pairs did not become a lookup.
    void CopyKernTable(TTableUnknown& aRead, bool aGlyphsAsRead);
    // The working copy holds the glyphs of the font file the source was imported from, in its order.
    bool GlyphsAsRead() const;
    TTableUnknown* AsReadTable(const TTag& aTag) const;
    void CreateBaseTables();
    void ConvertOutlines();
    void UpdateStyleFlags();
    void BuildCPAL();
    void BuildGlyphTables();
    void BuildCmap();
    void BuildGasp();
    void ExportMetrics();
    void CopyHintingTables();
    void BuildNameTable();
    void BuildLayoutTables();
    void FinishLayoutTables();
    // The table of that tag and class in FontTables(); null when missing.
    template <class T> T* Table() const;
    // The same for a table the export always has; FontException when it is missing.
    template <class T> T& NeededTable() const;

    void DoProgress(const std::u16string& aText, int32_t aPercentage, bool aForce);
    void DoProgressPercent(int32_t aPercentage);
    void DoProgressRange(int32_t aLow, int32_t aHigh, double aPart);
    // Raises ETTFExportAborted once Abort was called.
    void CheckAbort();

    // Steps of the entry points.
    void InitVariableFonts();
    void NormalizeOptions();
    void ExportInstanceToFolder(const std::u16string& aFolder);
    // Writes the prepared copy to one path: an sfnt file, or for web fonts the WOFF and WOFF2 files
    // beside it (the path's extension replaced).
    void ExportFile(const std::u16string& aPath);
    // Applies ExistingFiles to a path that exists (and may change it); false = do not write it.
    bool CheckExistingFile(std::u16string& aPath);
    // Saves the font's bytes through a temporary file beside aPath that replaces it.
    void SaveToFile(const std::u16string& aPath, const std::string& aFont);
    // The bytes of the prepared copy as one sfnt font, autohinted when asked for; the hinter's
    // temporary files lie beside aTargetPath and are removed again.
    std::string BuildFontFile(const std::u16string& aTargetPath);
    bool AddHinting(const std::u16string& aInputFileName, const std::u16string& aOutputFileName);
    // Whether the hinter is to treat the working copy as a symbol font.
    bool HintAsSymbolFont() const;

    TFontContainer* fFontContainerOrg;
    TAbstractTTFExportOptions* fOptions;
    TFontMaster* fMasterDst = nullptr;
    uint32_t fHintExitCode = 0;
    std::u16string fHintMessage;

private:
    void WriteOffsetTable();
    // Room in a memory stream for the whole font before the tables are written.
    void ReserveOutput();
    void InitTableOffsetOrder();
    void WriteTables();
    void WriteTable(TFontTable& aTable, int32_t aSlot);
    void WriteChecksumAdjustment();

    std::unique_ptr<TFontContainer> fFontContainer;
    std::unique_ptr<TVFVariableFonts> fVariableFonts;
    std::unique_ptr<TCalculatedProperties> fCalculatedProperties;
    std::unique_ptr<TBaseLayerInstance> fLayerInstanceSrc;
    std::atomic<bool> fAborted{false};
    uint32_t fVersion = kVersionTrueType;
    std::unique_ptr<TFontTables> fFontTables;
    std::u16string fLastActivity;
    std::unique_ptr<TOpenTypeFeatureTagRecList> fFeatureTags;
    TStream* fStream = nullptr;
    int64_t fStreamStartPos = 0;
    int64_t fNextTableOffset = 0;
    int64_t fChecksumAdjust = 0;
    uint64_t fTotalChecksum = 0;
    std::unique_ptr<TVarInstances> fVarInstances;
    // The WOFF writer at work for a web export, told of an abort; guarded by fWOFFLock.
    std::mutex fWOFFLock;
    TWOFFExporter* fActiveWOFF = nullptr;
    // The offset table and table records as written, for the whole font's checksum.
    std::vector<uint8_t> fDirectory;
    std::u16string fTableOrderFolder;
    const TAppSettings* fAppSettings = nullptr;
    std::unique_ptr<TAbstractTTFExportOptions> fDefaultOptions;
};

} // namespace qm
