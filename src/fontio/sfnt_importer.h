#pragma once
// TOpenTypeImporter: reads one sfnt font (TrueType or OpenType, static or variable; glyf/loca, CFF or
// CFF2 outlines) from a stream into a font container that the caller created and owns.
//
// The table directory is read at the stream's position; table offsets count from the stream's first
// byte, so a member of a collection held whole in the stream is read with the stream at its directory. The
// records are walked twice: head, hhea, maxp and vhea first, so that the tables whose counts live in them
// find them whatever the directory order. Each tag is read by its own table class; tables that only belong to
// other programs are dropped (DSIG, JSTF, VORG, ...) or, where they index the glyphs or the cvt (hdmx, cvar,
// the VTT and Graphite tables, ...), kept as raw bytes in the importer's own table list for a font written
// back as read (IsAsReadTable); tags the system does not interpret are kept as raw bytes for writing back.
//
// The outlines come from glyf and loca when the font has both, else from CFF or CFF2, whatever the sfnt
// version says; OutlinesTag names the table they came from. A WOFF, WOFF2 or collection header where a
// table directory should be, and a font of bitmap tables without outlines, are refused by name.
//
// The import runs its steps in a fixed order inside one update bracket of the container; before the
// longer steps the abort query is asked, and an abort skips the rest and returns normally. Problems the
// import repairs or skips go to TWarningCollector (cleared when an import starts); what it cannot read
// raises FontException (or the reader's own class). Every exception is first handed to the error-report
// hook, then raised again. The table list stays filled after the import, so the properties below answer
// for the font just read.

#include "fontdata/kinds/view_callbacks.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "foundation/progress_results.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TFontContainer;
class TFontTable;
class TFontTables;
class TGlyphContainer;
class TOpenTypeFeatureSet;
class TStream;
class TTableCFF;
class TTableCFF2;
class TTableCmap;
class TTableAvar;
class TTableCOLR;
class TTableCPAL;
class TTableFvar;
class TTableGasp;
class TTableGDEF;
class TTableGlyf;
class TTableGPOS;
class TTableGSUB;
class TTableGvar;
class TTableHVAR;
class TTableHead;
class TTableHhea;
class TTableHmtx;
class TTableKern;
class TTableLoca;
class TTableMaxp;
class TTableMeta;
class TTableMVAR;
class TTableName;
class TTableOS_2;
class TTablePost;
class TTableSTAT;
class TTableSVG;
class TTableTSIV;
class TTableVhea;
class TTableVmtx;
class TTableVVAR;

// When the imported glyphs get automatic names.
enum class TFixGlyphNames : uint8_t { fgnNever = 0, fgnAlways = 1, fgnAuto = 2 };

// Why a font is imported: opened as a font file, stored inside an older project file (which carries its
// own variation data and names), or read to be packed as WOFF (outlines, names and tables only).
enum class TImportContext : uint8_t { Normal = 0, FromProject = 1, ForWoffExport = 2 };

// Sees every exception of an import before it is raised again to the caller (the crash reporter's
// entry in the editor; tests watch it).
using TImportExceptionHook = std::function<void(const std::exception& aException)>;

// The VOLT parser options the importer compiles a TSIV source with (member n is bit n).
enum class TVOLTParserOption : uint8_t { vpoUseGlyphIds = 0, vpoCopyGlyphNames = 1, vpoCaseSensitive = 2 };

// Compiles VOLT source text over the font's feature set into a new feature set; null when the compile
// failed or gave no script. Installed by the VOLT compiler; while none is installed a TSIV table is
// ignored, as a failed compile is.
using TVOLTSourceCompileHook = std::function<std::unique_ptr<TOpenTypeFeatureSet>(
    TOpenTypeFeatureSet& aFeatureSet, const std::u16string& aSource, uint32_t aOptions)>;

class TOpenTypeImporter : public TObjectEx {
    QM_CLASS(TOpenTypeImporter, TObjectEx, .LogTagName = u"TOpenTypeImporter")
public:
    // Keeps the container (not owned) and starts with an empty table list.
    explicit TOpenTypeImporter(TFontContainer* aFontContainer);
    TOpenTypeImporter(const TOpenTypeImporter&) = delete;
    TOpenTypeImporter& operator=(const TOpenTypeImporter&) = delete;
    // Frees the table list and every table still in it.
    ~TOpenTypeImporter() override;

    // Records "FileOpen.Font" for error reports, reads the whole file and imports it as Normal.
    void ImportFromFile(const std::u16string& aFilename);
    // Raises FontException "Stream is empty!" when the stream is at its end; otherwise imports the font
    // whose table directory begins at the stream's position. A font collection ('ttcf' header) there
    // opens at its first member, with a warning when it holds more; another member opens with the stream
    // placed at its table directory.
    void ImportFromStream(TStream& aStream, TImportContext aContext = TImportContext::Normal);

    // A quick test of a file without an importer: every table record lies inside the file and the head
    // record's magicNumber is 0x5F0F3CF5. False for no tables and for any error while reading.
    static bool IsValidTrueType(const std::u16string& Filename);

    // The hook that sees every exception of an import before it is raised again; none by default.
    static void SetImportExceptionHook(TImportExceptionHook aHook);
    // The VOLT compiler's entry; none by default.
    static void SetVOLTSourceCompileHook(TVOLTSourceCompileHook aHook);
    static bool HasVOLTSourceCompileHook();

    // To the nearest integer, halves to even (the default floating-point rounding mode).
    static int32_t RoundEven(double aValue) { return static_cast<int32_t>(std::nearbyint(aValue)); }

    // 16.16 sfnt version of the offset table (major in the high word).
    uint32_t Version() const { return fVersion; }
    const TOnExtendedProgress& OnProgress() const { return fOnProgress; }
    void SetOnProgress(TOnExtendedProgress aValue) { fOnProgress = std::move(aValue); }
    const TOnCheckAbortEx& OnCheckAbortEx() const { return fOnCheckAbort; }
    void SetOnCheckAbortEx(TOnCheckAbortEx aValue) { fOnCheckAbort = std::move(aValue); }
    bool OptionAllowUnknownTables() const { return fOptionAllowUnknownTables; }
    void SetOptionAllowUnknownTables(bool aValue) { fOptionAllowUnknownTables = aValue; }
    bool FontWasCFF() const { return fFontWasCFF; }
    // The table the outlines were read from: glyf, CFF or CFF2; empty before they are read.
    const TTag& OutlinesTag() const { return fOutlinesTag; }
    // A table of another program that the import keeps in its own table list only, for a font written
    // back as read: cvar goes with the cvt it varies, the others index the glyphs as the font read has
    // them.
    static bool IsAsReadTable(const TTag& aTag);
    // The container has the glyphs that the last import that ran to its end read, in their order.
    bool GlyphsAsRead() const;
    bool LegacyKern() const { return fLegacyKern; }
    TFixGlyphNames FixGlyphNames() const { return fFixGlyphNames; }
    void SetFixGlyphNames(TFixGlyphNames aValue) { fFixGlyphNames = aValue; }
    bool LastResort() const { return fLastResort; }
    bool AllowNonZeroOffset() const { return fAllowNonZeroOffset; }
    void SetAllowNonZeroOffset(bool aValue) { fAllowNonZeroOffset = aValue; }

    // The tables read (and still held); null for a tag that was not read.
    TFontTables& FontTables() const { return *fFontTables; }
    TFontTable* FontTableByTag(const TTag& aTag) const;
    TTableHead* FontTableHead() const;
    TTableHhea* FontTableHhea() const;
    TTableMaxp* FontTableMaxp() const;
    TTableVhea* FontTableVhea() const;
    TTableHmtx* FontTableHmtx() const;
    TTableVmtx* FontTableVmtx() const;
    TTableLoca* FontTableLoca() const;
    TTableGlyf* FontTableGlyf() const;
    TTableCmap* FontTableCmap() const;
    TTablePost* FontTablePost() const;
    TTableName* FontTableName() const;
    TTableOS_2* FontTableOS_2() const;
    TTableGasp* FontTableGasp() const;
    TTableMeta* FontTableMeta() const;
    TTableCFF* FontTableCFF() const;
    TTableCFF2* FontTableCFF2() const;
    TTableGDEF* FontTableGDEF() const;
    TTableGSUB* FontTableGSUB() const;
    TTableGPOS* FontTableGPOS() const;
    TTableTSIV* FontTableTSIV() const;
    TTableFvar* FontTableFvar() const;
    TTableAvar* FontTableAvar() const;
    TTableGvar* FontTableGvar() const;
    TTableSTAT* FontTableSTAT() const;
    TTableMVAR* FontTableMVAR() const;
    TTableHVAR* FontTableHVAR() const;
    TTableVVAR* FontTableVVAR() const;
    TTableKern* FontTableKern() const;
    TTableCOLR* FontTableCOLR() const;
    TTableCPAL* FontTableCPAL() const;
    TTableSVG* FontTableSVG() const;
    // A post table was read and lists at least one glyph name.
    bool HasPostscriptNames() const;

protected:
    // The steps of an import, in their order (ImportFromStream runs DoImport).
    void DoImport(TStream& aStream, TImportContext aContext);
    // The table directory at the stream's position, both passes, then the empty tables are removed.
    void ReadTableDirectory(TStream& aStream);
    // One table record of the directory: checked, cut to the stream and loaded.
    void ReadTableRecord(TStream& aStream, const TTag& aTag, uint32_t aOffset, uint32_t aLength);
    // The table object for a tag, told the counts it needs from the tables already read; null for a
    // tag whose data is not kept.
    std::unique_ptr<TFontTable> NewFontTable(const TTag& aTag, uint32_t aLength);

    // Outlines, glyph names and metrics.
    void RetrieveOutlines();
    void RetrieveOutlinesFromGlyfTable();
    void RetrieveOutlinesFromCFFTable();
    void ImportGlyphMetrics();
    void ImportLegacyGlyphMetrics();
    void ImportMasterMetrics();
    void ImportInstanceAttributes();
    void ImportItalicAngles();

    // The layout tables, the VOLT source and the kern table.
    void ImportOpenTypeFeatures();
    void ImportVOLTSource();
    void ImportLegacyKerning();
    void AttachKernFeature(TAbstractFeatureSetLookup* aConverted);
    static bool HasGPOSKerning(TOpenTypeFeatureSet* aFeatureSet);

    // head, OS/2, maxp and meta into the global metrics.
    void ImportGlobalMetrics();
    // Unknown and hinting tables go to the container's lists.
    void HandOverRawTables();

    // The character map, the names and the colour data (their readers live beside the importer).
    void ImportCharacterMap();
    void ImportNames();
    void ImportColorData();

    // True when the abort query says to stop.
    bool CheckAbort();
    void DoProgress(int32_t aPercentage, bool aForce = false);
    void SetProgressActivity(const std::u16string& aActivity) { fProgressActivity = aActivity; }

    TFontContainer* fFontContainer;
    std::unique_ptr<TFontTables> fFontTables;
    uint32_t fVersion = 0;
    std::u16string fProgressActivity;
    TOnExtendedProgress fOnProgress;
    bool fOptionAllowUnknownTables = true;
    bool fFontWasCFF = false;
    TTag fOutlinesTag;
    bool fLegacyKern = false;
    TFixGlyphNames fFixGlyphNames = TFixGlyphNames::fgnAlways;
    bool fLastResort = false;
    bool fAllowNonZeroOffset = false;
    TOnCheckAbortEx fOnCheckAbort;

private:
    // The directory walk's progress: records handled, over both passes.
    int32_t fLoadedTables = 0;
    // The container's glyphs when the last import ran to its end.
    std::vector<const TGlyphContainer*> fGlyphsRead;
};

} // namespace qm
