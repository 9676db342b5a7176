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
class TBaseLayer;
class TBaseLayerInstance;
class TFontContainer;
class TFontMaster;
class TFontTable;
class TFontTables;
class TOpenTypeFeatureTagRecList;
class TStream;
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
    // Preparing the working copy and building its tables into FontTables() (10% to 66%). Here the
    // tables are left as they are, so a caller that filled FontTables() after the table list was cleared
    // gets exactly those written.
    virtual void BuildFontTables();
    // The variation tables of the working copy (47% to 65%): for a static export the copy loses its
    // variation data first; a copy with axes gets STAT, a variable export of a variable copy also avar
    // (when an axis has a value map), fvar, gvar and MVAR (when the masters' metrics vary). The axis,
    // style and instance names get their IDs in the name table when there is one.
    void BuildVariationTables();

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

    // Preparing the working copy for one file: one variable-font definition (-1: the whole design
    // space), the source layer's location, one master of the source, one named instance.
    void PrepareVariableFont(int32_t aIndex);
    void PrepareSingleInstance();
    void PrepareMaster(TFontMaster* aSourceMaster);
    void PrepareInstance(TVarInstance* aInstance);

    TFontContainer* fFontContainerOrg;
    TAbstractTTFExportOptions* fOptions;
    TFontMaster* fMasterDst = nullptr;
    uint32_t fHintExitCode = 0;
    std::u16string fHintMessage;

private:
    void WriteOffsetTable();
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
};

} // namespace qm
