#include "fontio/sfnt_importer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/kern_table.h"
#include "fontcontainer/table_stream.h"
#include "fontdata/names/name_table.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/table_list_items.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/charmap_name_colour_import.h"
#include "fontio/feature_array.h"
#include "fontio/gdef_reader.h"
#include "fontio/kern_conversion.h"
#include "fontio/variation_import.h"
#include "foundation/exception_handler.h"
#include "foundation/garbage_collector.h"
#include "foundation/performance_manager.h"
#include "foundation/stream_helpers.h"
#include "layout/binary/feature_set_reader.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "outline/anchor_classes.h"
#include "rtl/bounded_streams.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/cff/cff_table.h"
#include "sfnt/cmap/cmap_table.h"
#include "sfnt/colour_tables.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/font_table_list.h"
#include "sfnt/gasp_table.h"
#include "sfnt/meta_table.h"
#include "sfnt/metrics_tables.h"
#include "sfnt/os2_table.h"
#include "sfnt/post_table.h"
#include "sfnt/raw_table_holders.h"
#include "sfnt/svg_table.h"
#include "sfnt/volt_source_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <vector>

namespace qm {

namespace {

// The first byte a table may start at: the offset table and at least the records of five tables.
constexpr uint32_t kFirstValidTableOffset = 96;
// Directory reading takes the first 20 percent of the progress, the outlines the rest.
constexpr int32_t kDirectoryProgressShare = 20;
// The global metrics' flag of a last-resort font (the cmap has a format 13 subtable).
constexpr int32_t kLastResortFlagBit = 14;
// The model's lookup type of GPOS pair adjustment.
constexpr uint8_t kGPOSPairAdjustment = 2;

// Tables of other programs (signatures, VOLT's and FontForge's private tables, ...): an edited font could
// not keep them true, so their data are not kept.
constexpr std::array<std::string_view, 13> kDroppedTableTags = {"JSTF",    "DSIG", "PfEd", "BDF ", "FFTM",
                                                                "TSIB",    "TSID", "TSIJ", "TSIP", "TSIS",
                                                                "TSI\xA9", "Sile", "Silt"};

// Tables of other programs that index the glyphs or the cvt (device metrics, VTT's sources, Graphite,
// TeX, cvar): the container does not hold them, but the importer keeps their bytes for a font written
// back as it was read. VORG is held by the importer alone as well (TTableVORG), with the CFF it serves.
constexpr std::array<std::string_view, 17> kAsReadTableTags = {"cvar", "hdmx", "LTSH", "VDMX", "PCLT", "TeX ",
                                                               "TSI0", "TSI1", "TSI2", "TSI3", "TSI4", "TSI5",
                                                               "Silf", "Glat", "Gloc", "Feat", "Sill"};

template <size_t N> bool ListsTag(const std::array<std::string_view, N>& aTags, std::string_view aTag) {
    return std::find(aTags.begin(), aTags.end(), aTag) != aTags.end();
}

bool IsDroppedTableTag(std::string_view aTag) {
    return ListsTag(kDroppedTableTags, aTag);
}

bool IsAsReadTableTag(std::string_view aTag) {
    return ListsTag(kAsReadTableTags, aTag);
}

// The bitmap tables of a font without outlines, listed for the message that refuses it; empty when the
// directory lists outlines or no bitmaps.
std::u16string BitmapOnlyTables(const TTableDirectory& aDirectory) {
    std::u16string bitmaps;
    for (const TTableRecord& record : aDirectory.Records) {
        const std::string_view tag = record.tableTag.Bytes();
        if (tag == "glyf" || tag == "CFF " || tag == "CFF2") {
            return {};
        }
        if (tag == "CBDT" || tag == "CBLC" || tag == "sbix" || tag == "EBDT" || tag == "EBLC") {
            bitmaps += (bitmaps.empty() ? u"" : u", ") + TagToString(record.tableTag);
        }
    }
    return bitmaps;
}

// Raises for font data whose first four bytes are the signature of a file that holds sfnt fonts without
// being one: a web font or a collection read where a single font's table directory is expected.
void RefuseWrappedFont(uint32_t aSignature) {
    struct TWrapper {
        uint32_t Signature;
        std::u16string_view What;
        std::u16string_view Remedy;
    };
    static constexpr TWrapper kWrappers[] = {
        {0x774F4646, u"a WOFF web font ('wOFF')", u"decompress it to a TrueType or OpenType font"},
        {0x774F4632, u"a WOFF2 web font ('wOF2')", u"decompress it to a TrueType or OpenType font"},
        {0x74746366, u"a font collection ('ttcf')", u"open one of its fonts"},
    };
    for (const TWrapper& wrapper : kWrappers) {
        if (wrapper.Signature == aSignature) {
            RaiseFontExceptionFmt(u"The font data are %s, not a single TrueType or OpenType font; %s first.",
                                  {std::u16string(wrapper.What), std::u16string(wrapper.Remedy)});
        }
    }
}

// A collection ('ttcf') at the stream's position opens at its first member: the stream is moved to that
// member's table directory (the members' table offsets count from the collection's first byte, as the
// importer's count from the stream's). Anything else is left where it is.
void MoveToFirstCollectionMember(TStream& aStream) {
    if (!IsCollectionAt(aStream)) {
        return;
    }
    TCollectionDirectory collection;
    const std::u16string_view cut = ReadCollectionDirectory(aStream, collection);
    if (!cut.empty()) {
        RaiseFontExceptionFmt(u"The font collection header ends in its %s field.", {std::u16string(cut)});
    }
    if (collection.Header.numFonts == 0) {
        RaiseFontException(u"The font collection holds no font (numFonts is 0).");
    }
    if (collection.TableDirectoryOffsets.empty()) {
        RaiseFontExceptionFmt(u"The font collection's offsets of %d fonts run past the end of the font data.",
                              {static_cast<int64_t>(collection.Header.numFonts)});
    }
    const uint32_t directoryAt = collection.TableDirectoryOffsets.front();
    if (directoryAt >= aStream.Size()) {
        RaiseFontExceptionFmt(u"The font collection's tableDirectoryOffsets[0] (%d) lies past the end of "
                              u"the font data.",
                              {static_cast<int64_t>(directoryAt)});
    }
    if (collection.Header.numFonts > 1) {
        TWarningCollector::AddFmt(u"The file is a font collection of %d fonts; its first font is opened.",
                                  {static_cast<int64_t>(collection.Header.numFonts)});
    }
    aStream.SetPosition(directoryAt);
}

// The tables other tables take their counts from, read in the first pass.
bool IsFirstPassTag(std::string_view aTag) {
    return aTag == TTableHead::kTableTag.Bytes() || aTag == TTableHhea::kTableTag.Bytes() ||
           aTag == TTableMaxp::kTableTag.Bytes() || aTag == TTableVhea::kTableTag.Bytes();
}

struct THooks {
    std::mutex Lock;
    TImportExceptionHook OnException;
    TVOLTSourceCompileHook CompileVOLTSource;
};

THooks& Hooks() {
    static THooks hooks;
    return hooks;
}

// A variation table's bytes from their first byte, as the variation importer reads them.
TStream& TableData(TStreamTable& aTable) {
    aTable.MemoryStream().SetPosition(0);
    return aTable.MemoryStream();
}

// Hands a variation table, when the font has one, to the variation importer's reader of it.
void LoadVariationTable(TStreamTable* aTable, TVarImporter& aImporter,
                        void (TVarImporter::*aLoad)(TStream&)) {
    if (aTable != nullptr) {
        (aImporter.*aLoad)(TableData(*aTable));
    }
}

// The table of class T in the list (found by the class's tag), or null.
template <class T> T* TableOfClass(const TFontTables& aTables) {
    return dynamic_cast<T*>(aTables.TableByName(T::kTableTag));
}

// The table of class T, one every font has: raises "The font is not valid, as the %s table is missing."
// when the list lacks it. The directory step asks it first, so later steps take such a table as there.
template <class T> T& RequiredTableOfClass(const TFontTables& aTables) {
    T* table = TableOfClass<T>(aTables);
    if (table == nullptr) {
        const std::string_view tag = T::kTableTag.Bytes();
        RaiseFontExceptionFmt(u"The font is not valid, as the %s table is missing.",
                              {std::u16string(tag.begin(), tag.end())});
    }
    return *table;
}

// A tag the importer reads with its own table class, and how to make that class's table.
struct TTableClassOfTag {
    std::string_view Tag;
    TFontTableClass Create;
};
template <class T> TTableClassOfTag TableClassOfTag() {
    return {T::kTableTag.Bytes(), FontTableClassOf<T>()};
}

} // namespace

TOpenTypeImporter::TOpenTypeImporter(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer), fFontTables(std::make_unique<TFontTables>()) {}

TOpenTypeImporter::~TOpenTypeImporter() = default;

void TOpenTypeImporter::SetImportExceptionHook(TImportExceptionHook aHook) {
    std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().OnException = std::move(aHook);
}

void TOpenTypeImporter::SetVOLTSourceCompileHook(TVOLTSourceCompileHook aHook) {
    std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().CompileVOLTSource = std::move(aHook);
}

bool TOpenTypeImporter::HasVOLTSourceCompileHook() {
    std::lock_guard<std::mutex> guard(Hooks().Lock);
    return static_cast<bool>(Hooks().CompileVOLTSource);
}

// ---- table look-up

TFontTable* TOpenTypeImporter::FontTableByTag(const TTag& aTag) const {
    return fFontTables->TableByName(aTag);
}
// Each accessor names its table by its class's tag.
#define QM_IMPORTER_TABLE(Name)                                                                              \
    TTable##Name* TOpenTypeImporter::FontTable##Name() const {                                               \
        return TableOfClass<TTable##Name>(*fFontTables);                                                     \
    }
QM_IMPORTER_TABLE(Head)
QM_IMPORTER_TABLE(Hhea)
QM_IMPORTER_TABLE(Maxp)
QM_IMPORTER_TABLE(Vhea)
QM_IMPORTER_TABLE(Hmtx)
QM_IMPORTER_TABLE(Vmtx)
QM_IMPORTER_TABLE(Loca)
QM_IMPORTER_TABLE(Glyf)
QM_IMPORTER_TABLE(Cmap)
QM_IMPORTER_TABLE(Post)
QM_IMPORTER_TABLE(Name)
QM_IMPORTER_TABLE(OS_2)
QM_IMPORTER_TABLE(Gasp)
QM_IMPORTER_TABLE(Meta)
QM_IMPORTER_TABLE(CFF)
QM_IMPORTER_TABLE(CFF2)
QM_IMPORTER_TABLE(GDEF)
QM_IMPORTER_TABLE(GSUB)
QM_IMPORTER_TABLE(GPOS)
QM_IMPORTER_TABLE(TSIV)
QM_IMPORTER_TABLE(Fvar)
QM_IMPORTER_TABLE(Avar)
QM_IMPORTER_TABLE(Gvar)
QM_IMPORTER_TABLE(STAT)
QM_IMPORTER_TABLE(MVAR)
QM_IMPORTER_TABLE(HVAR)
QM_IMPORTER_TABLE(VVAR)
QM_IMPORTER_TABLE(Kern)
QM_IMPORTER_TABLE(COLR)
QM_IMPORTER_TABLE(CPAL)
QM_IMPORTER_TABLE(SVG)
#undef QM_IMPORTER_TABLE

bool TOpenTypeImporter::IsAsReadTable(const TTag& aTag) {
    return IsAsReadTableTag(aTag.Bytes());
}

bool TOpenTypeImporter::GlyphsAsRead() const {
    if (static_cast<size_t>(fFontContainer->Count()) != fGlyphsRead.size()) {
        return false;
    }
    for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
        if (fFontContainer->Items(i) != fGlyphsRead[static_cast<size_t>(i)]) {
            return false;
        }
    }
    return true;
}

bool TOpenTypeImporter::HasPostscriptNames() const {
    const TTablePost* post = FontTablePost();
    return post != nullptr && post->NumberOfEntries() != 0;
}

// ---- events

bool TOpenTypeImporter::CheckAbort() {
    bool abort = false;
    if (fOnCheckAbort) {
        fOnCheckAbort(this, abort);
    }
    return abort;
}

void TOpenTypeImporter::DoProgress(int32_t aPercentage, bool aForce) {
    if (fOnProgress) {
        fOnProgress(this, fProgressActivity, aPercentage, aForce);
    }
}

// ---- entry points

void TOpenTypeImporter::ImportFromFile(const std::u16string& aFilename) {
    TExceptionHandler::StoreInfo(u"FileOpen.Font", aFilename);
    TMemoryStream stream;
    stream.LoadFromFile(aFilename);
    stream.SetPosition(0);
    ImportFromStream(stream, TImportContext::Normal);
}

void TOpenTypeImporter::ImportFromStream(TStream& aStream, TImportContext aContext) {
    try {
        if (aStream.Position() == aStream.Size()) {
            RaiseFontException(u"Stream is empty!");
        }
        DoImport(aStream, aContext);
    } catch (const std::exception& e) {
        TImportExceptionHook hook;
        {
            std::lock_guard<std::mutex> guard(Hooks().Lock);
            hook = Hooks().OnException;
        }
        if (hook) {
            hook(e);
        }
        throw;
    }
}

bool TOpenTypeImporter::IsValidTrueType(const std::u16string& Filename) {
    constexpr int64_t kMagicNumberAt = TTableHead::TFields::Layout.OffsetOf(u"magicNumber");
    try {
        TFileStream file(Filename, TFileMode::fmOpenRead);
        const int64_t fileSize = file.Size();
        TTableDirectory directory;
        qm::ReadTableDirectory(file, directory);
        bool headConfirmed = false;
        for (const TTableRecord& record : directory.Records) {
            // 64-bit sum: a hostile record must not wrap round to a small end.
            if (static_cast<int64_t>(record.offset) + record.length > fileSize) {
                return false;
            }
            if (record.tableTag.Bytes() == "head") {
                if (static_cast<int64_t>(record.offset) + kMagicNumberAt + 4 > fileSize) {
                    return false;
                }
                file.SetPosition(static_cast<int64_t>(record.offset) + kMagicNumberAt);
                if (StreamReadULongBigEndian(file) != TTableHead::kMagicNumber) {
                    return false;
                }
                headConfirmed = true;
                break;
            }
        }
        return headConfirmed;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- the table directory

std::unique_ptr<TFontTable> TOpenTypeImporter::NewFontTable(const TTag& aTag, uint32_t aLength) {
    const std::string_view tag = aTag.Bytes();
    if (IsDroppedTableTag(tag)) {
        return nullptr;
    }
    if (IsAsReadTableTag(tag)) {
        return std::make_unique<TTableUnknown>(aTag);
    }
    if (tag == TTableCmap::kTableTag.Bytes()) {
        auto table = std::make_unique<TTableCmap>(aTag);
        if (const TTableMaxp* maxp = FontTableMaxp()) {
            table->InitializeNumGlyphs(maxp->NumGlyphs());
        }
        return table;
    }
    if (tag == "cvt " || tag == "fpgm" || tag == "prep") {
        return std::make_unique<TTableHinting>(aTag);
    }
    if (tag == TTableHmtx::kTableTag.Bytes()) {
        // Without hhea the metrics count is unknown; the import then fails for the missing hhea.
        if (FontTableHhea() == nullptr) {
            return nullptr;
        }
        auto table = std::make_unique<TTableHmtx>(aTag);
        if (const TTableHhea* hhea = FontTableHhea()) {
            table->SetNumberOfHMetrics(hhea->NumberOfHMetrics);
        }
        if (const TTableMaxp* maxp = FontTableMaxp()) {
            table->InitializeNumGlyphs(maxp->NumGlyphs());
        }
        return table;
    }
    if (tag == TTableVmtx::kTableTag.Bytes()) {
        // Without vhea the count of long records is unknown: the font still opens, without vertical
        // metrics, rather than failing over a table it can do without.
        const TTableVhea* vhea = FontTableVhea();
        if (vhea == nullptr) {
            TWarningCollector::Add(u"The vmtx table is ignored, as the vhea table is missing.");
            return nullptr;
        }
        auto table = std::make_unique<TTableVmtx>(aTag);
        table->SetNumOfLongVerMetrics(vhea->NumOfLongVerMetrics);
        if (const TTableMaxp* maxp = FontTableMaxp()) {
            table->InitializeNumGlyphs(maxp->NumGlyphs());
        }
        return table;
    }
    if (tag == TTableLoca::kTableTag.Bytes()) {
        auto table = std::make_unique<TTableLoca>(aTag);
        if (const TTableHead* head = FontTableHead()) {
            table->indexToLocFormat = head->IndexToLocFormat;
        }
        // A table too short for even one offset holds no glyph (not minus one).
        const uint32_t offsetSize = table->indexToLocFormat == 0 ? 2 : 4;
        const uint32_t offsets = aLength / offsetSize;
        table->NumGlyphs = static_cast<uint16_t>(offsets > 0 ? offsets - 1 : 0);
        if (const TTableMaxp* maxp = FontTableMaxp()) {
            if (table->NumGlyphs != maxp->NumGlyphs()) {
                TWarningCollector::AddFmt(
                    u"numglyphs loca (%d) and maxp (%d) are different.",
                    {static_cast<int32_t>(table->NumGlyphs), static_cast<int32_t>(maxp->NumGlyphs())});
            }
        }
        return table;
    }
    if (tag == TTableCFF::kTableTag.Bytes()) {
        auto table = std::make_unique<TTableCFF>(aTag);
        if (const TTableHead* head = FontTableHead()) {
            table->fUnitsPerEm = head->UnitsPerEm();
        }
        return table;
    }
    static const TTableClassOfTag kTableClasses[] = {
        TableClassOfTag<TTableGasp>(), TableClassOfTag<TTableGlyf>(), TableClassOfTag<TTableHead>(),
        TableClassOfTag<TTableHhea>(), TableClassOfTag<TTableMaxp>(), TableClassOfTag<TTableMeta>(),
        TableClassOfTag<TTableName>(), TableClassOfTag<TTablePost>(), TableClassOfTag<TTableOS_2>(),
        TableClassOfTag<TTableCFF2>(), TableClassOfTag<TTableFvar>(), TableClassOfTag<TTableAvar>(),
        TableClassOfTag<TTableGvar>(), TableClassOfTag<TTableHVAR>(), TableClassOfTag<TTableMVAR>(),
        TableClassOfTag<TTableSTAT>(), TableClassOfTag<TTableVVAR>(), TableClassOfTag<TTableGDEF>(),
        TableClassOfTag<TTableGPOS>(), TableClassOfTag<TTableGSUB>(), TableClassOfTag<TTableVhea>(),
        TableClassOfTag<TTableTSIV>(), TableClassOfTag<TTableKern>(), TableClassOfTag<TTableCOLR>(),
        TableClassOfTag<TTableCPAL>(), TableClassOfTag<TTableSVG>(),  TableClassOfTag<TTableVORG>(),
    };
    for (const TTableClassOfTag& entry : kTableClasses) {
        if (entry.Tag == tag) {
            return entry.Create(aTag);
        }
    }
    if (fOptionAllowUnknownTables) {
        return std::make_unique<TTableUnknown>(aTag);
    }
    return nullptr;
}

void TOpenTypeImporter::ReadTableRecord(TStream& aStream, const TTag& aTag, uint32_t aOffset,
                                        uint32_t aLength) {
    const int64_t streamSize = aStream.Size();
    if (aOffset < kFirstValidTableOffset || aOffset > streamSize) {
        TWarningCollector::AddFmt(u"Invalid table offset: %d", {static_cast<int64_t>(aOffset)});
        return;
    }
    // In 64 bits: offset + length must not wrap round past 32 bits.
    int64_t length = aLength;
    if (static_cast<int64_t>(aOffset) + length > streamSize) {
        length = streamSize - aOffset;
    }
    std::unique_ptr<TFontTable> table = NewFontTable(aTag, static_cast<uint32_t>(length));
    if (!table) {
        return;
    }
    if (fFontTables->TableByName(aTag) != nullptr) {
        TWarningCollector::AddFmt(u"Duplicate font table: %s", {TagToString(aTag)});
        return;
    }
    TFontTable* added = table.get();
    fFontTables->Add(std::move(table));
    TPerformanceTimerScope timer(u"NewFontTable.LoadFromStream %s", {added->ClassName()});
    TSubStream window(aStream, static_cast<int32_t>(aOffset), static_cast<int32_t>(length));
    added->LoadFromStream(window);
    if (IsAsReadTableTag(aTag.Bytes()) || SameTag(aTag, TTableCFF::kTableTag) || SameTag(aTag, Tag("VORG")) ||
        SameTag(aTag, TTableGSUB::kTableTag) || SameTag(aTag, TTableGPOS::kTableTag) ||
        SameTag(aTag, TTableGDEF::kTableTag) || SameTag(aTag, TTableKern::kTableTag) ||
        SameTag(aTag, TTableOS_2::kTableTag)) {
        // The document keeps the bytes too, for an export that writes the font as it was read: the
        // tables of other programs, the CFF DICT values, which layout tables there were and their scripts,
        // a kern table that stays beside the GPOS kerning, and the OS/2 fields a document does not hold.
        auto kept = std::make_unique<TTableUnknown>(aTag);
        TSubStream bytes(aStream, static_cast<int32_t>(aOffset), static_cast<int32_t>(length));
        kept->Stream().CopyFrom(bytes, length);
        fFontContainer->AsReadTables()->Add(std::move(kept));
    }
}

void TOpenTypeImporter::ReadTableDirectory(TStream& aStream) {
    MoveToFirstCollectionMember(aStream);
    const int64_t left = aStream.Size() - aStream.Position();
    TTableDirectory directory;
    const std::u16string_view cut = qm::ReadTableDirectory(aStream, directory);
    // A stream that ends inside sfntVersion, or one byte into numTables, fails as the stream's own reads
    // of them do; one that ends right after sfntVersion has no tables.
    if (cut == u"sfntVersion") {
        RaiseDetailedReadError(u"uint32", 4, left);
    }
    fVersion = directory.OffsetTable.sfntVersion;
    RefuseWrappedFont(fVersion);
    if (cut == u"numTables" && left > 4) {
        RaiseDetailedReadError(u"uint16", 2, 1);
    }
    const uint16_t numTables = directory.OffsetTable.numTables;
    fLoadedTables = 0;
    if (numTables < 1) {
        return;
    }
    if (!directory.Complete()) {
        RaiseFontExceptionFmt(u"The table directory of %d tables runs past the end of the font data.",
                              {static_cast<int32_t>(numTables)});
    }
    const std::u16string bitmaps = BitmapOnlyTables(directory);
    if (!bitmaps.empty()) {
        RaiseFontExceptionFmt(u"The font holds bitmaps only (%s table) and no outlines (glyf, CFF or CFF2 "
                              u"table); a font of bitmaps only cannot be opened.",
                              {bitmaps});
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const TTableRecord& record : directory.Records) {
            if (IsFirstPassTag(record.tableTag.Bytes()) != (pass == 0)) {
                continue;
            }
            // checksums are not verified
            ReadTableRecord(aStream, record.tableTag, record.offset, record.length);
            ++fLoadedTables;
            DoProgress(TOpenTypeImporter::RoundEven(static_cast<double>(fLoadedTables) / numTables *
                                                    kDirectoryProgressShare));
        }
    }
    fFontTables->RemoveEmptyTables();
}

// ---- the import sequence

void TOpenTypeImporter::DoImport(TStream& aStream, TImportContext aContext) {
    // After the last step, an abort or an exception: the variation importer goes to the garbage
    // collector and the container's update bracket is closed.
    struct TImportEnd {
        TOpenTypeImporter& Importer;
        std::unique_ptr<TVarImporter> VarImporter;
        TVarImporter& CreateVarImporter(TFontContainer* aFontContainer) {
            VarImporter = std::make_unique<TVarImporter>(aFontContainer);
            return *VarImporter;
        }
        void CollectVarImporter() {
            if (VarImporter != nullptr) {
                TGarbageCollector::Collect(std::move(VarImporter));
            }
        }
        // A listener that raises while the bracket closes reaches the caller, unless the import is
        // already ending by an exception, which then goes on.
        ~TImportEnd() noexcept(false) {
            CollectVarImporter();
            if (std::uncaught_exceptions() > UncaughtAtStart) {
                try {
                    Importer.fFontContainer->EndUpdate(true);
                } catch (...) {
                }
            } else {
                Importer.fFontContainer->EndUpdate(true);
            }
        }
        int UncaughtAtStart = std::uncaught_exceptions();
    };
    // What the steps share.
    struct TImportRun {
        TStream& Stream;
        TImportContext Context;
        TImportEnd& End;
    };
    // One step of the import. Run answers false to end the import there, without an error. The abort
    // query is asked before every step but the first, and an abort ends the import; a step whose RunsWhen
    // answers false is passed over, and so is the query before it.
    struct TImportStep {
        std::u16string_view Name;
        bool (*Run)(TOpenTypeImporter& aImporter, TImportRun& aRun);
        bool (*RunsWhen)(const TOpenTypeImporter& aImporter) = nullptr;
    };
    static constexpr TImportStep kSteps[] = {
        {u"table directory",
         [](TOpenTypeImporter& self, TImportRun& run) {
             self.ReadTableDirectory(run.Stream);
             RequiredTableOfClass<TTableHead>(*self.fFontTables);
             const TTableMaxp& maxp = RequiredTableOfClass<TTableMaxp>(*self.fFontTables);
             RequiredTableOfClass<TTableHhea>(*self.fFontTables);
             RequiredTableOfClass<TTableHmtx>(*self.fFontTables);
             const TTablePost* post = self.FontTablePost();
             if (post != nullptr && post->NumberOfEntries() != 0 &&
                 post->NumberOfEntries() != maxp.NumGlyphs()) {
                 TWarningCollector::AddFmt(
                     u"Post numberOfGlyphs (%d) does not equal Maxp numGlyphs (%d).",
                     {static_cast<int32_t>(post->NumberOfEntries()), static_cast<int32_t>(maxp.NumGlyphs())});
             }
             return true;
         }},
        {u"glyphs, character map, global metrics, instances and outlines",
         [](TOpenTypeImporter& self, TImportRun& run) {
             self.fFontContainer->SetGlyphCount(
                 RequiredTableOfClass<TTableMaxp>(*self.fFontTables).NumGlyphs());
             self.ImportCharacterMap();
             self.ImportGlobalMetrics();
             if (run.Context == TImportContext::FromProject) {
                 // The project carries its own variation data.
                 for (const TTag& tag : {Tag("avar"), Tag("cvar"), Tag("fvar"), Tag("gvar"), Tag("HVAR"),
                                         Tag("MVAR"), Tag("STAT"), Tag("VVAR")}) {
                     self.fFontTables->DeleteTableByName(tag);
                 }
             }
             self.HandOverRawTables();
             if (const TTableGasp* gasp = self.FontTableGasp()) {
                 for (int32_t i = 0; i < gasp->Count(); ++i) {
                     self.fFontContainer->GaspRanges()->AddGaspRange(gasp->Get(i)->RangeMaxPPEM,
                                                                     gasp->Get(i)->RangeGaspBehavior);
                 }
             }
             TVarImporter& varImporter = run.End.CreateVarImporter(self.fFontContainer);
             LoadVariationTable(self.FontTableFvar(), varImporter, &TVarImporter::LoadFromStreamFvar);
             self.fFontContainer->ForceDefaultInstance();
             self.ImportInstanceAttributes();
             self.ImportMasterMetrics();
             self.RetrieveOutlines();
             return true;
         }},
        {u"glyph metrics",
         [](TOpenTypeImporter& self, TImportRun&) {
             self.ImportGlyphMetrics();
             return true;
         }},
        {u"gvar",
         [](TOpenTypeImporter& self, TImportRun& run) {
             LoadVariationTable(self.FontTableGvar(), *run.End.VarImporter,
                                &TVarImporter::LoadFromStreamGvar);
             return true;
         }},
        {u"avar",
         [](TOpenTypeImporter& self, TImportRun& run) {
             LoadVariationTable(self.FontTableAvar(), *run.End.VarImporter,
                                &TVarImporter::LoadFromStreamAvar);
             return true;
         }},
        {u"STAT",
         [](TOpenTypeImporter& self, TImportRun& run) {
             LoadVariationTable(self.FontTableSTAT(), *run.End.VarImporter,
                                &TVarImporter::LoadFromStreamSTAT);
             return true;
         }},
        {u"MVAR",
         [](TOpenTypeImporter& self, TImportRun& run) {
             LoadVariationTable(self.FontTableMVAR(), *run.End.VarImporter,
                                &TVarImporter::LoadFromStreamMVAR);
             return true;
         }},
        {u"masters and italic angles",
         [](TOpenTypeImporter& self, TImportRun& run) {
             run.End.VarImporter->InstantiateMasters();
             self.ImportItalicAngles();
             return true;
         }},
        {u"HVAR and VVAR of CFF2 outlines",
         [](TOpenTypeImporter& self, TImportRun& run) {
             if (self.FontTableCFF2() != nullptr) {
                 LoadVariationTable(self.FontTableHVAR(), *run.End.VarImporter,
                                    &TVarImporter::LoadFromStreamHVAR);
                 LoadVariationTable(self.FontTableVVAR(), *run.End.VarImporter,
                                    &TVarImporter::LoadFromStreamVVAR);
             }
             return true;
         }},
        {u"colour data and layout features",
         [](TOpenTypeImporter& self, TImportRun& run) {
             run.End.CollectVarImporter();
             if (run.Context == TImportContext::ForWoffExport) {
                 return false;
             }
             self.ImportColorData();
             self.fFontContainer->UpdateIndexes();
             self.ImportOpenTypeFeatures();
             return true;
         }},
        {u"automatic glyph names",
         [](TOpenTypeImporter& self, TImportRun& run) {
             const bool autoNames =
                 self.fFixGlyphNames == TFixGlyphNames::fgnAlways ||
                 (self.fFixGlyphNames == TFixGlyphNames::fgnAuto && run.Context == TImportContext::Normal &&
                  !self.fFontWasCFF && !self.HasPostscriptNames());
             if (autoNames) {
                 self.fFontContainer->AutoNameGlyphs();
             }
             return true;
         }},
        {u"metrics expressions",
         [](TOpenTypeImporter& self, TImportRun&) {
             TPerformanceTimerScope timer(u"TOpenTypeImporter fFontContainer.SetUseMetricsExpressions");
             self.fFontContainer->SetUseMetricsExpressions();
             return true;
         }},
        {u"names, VOLT source and legacy kerning",
         [](TOpenTypeImporter& self, TImportRun& run) {
             if (run.Context == TImportContext::Normal) {
                 TPerformanceTimerScope timer(u"TOpenTypeImporter More1");
                 self.ImportNames();
                 self.ImportVOLTSource();
                 self.ImportLegacyKerning();
             }
             return true;
         }},
        {u"legacy glyph metrics",
         [](TOpenTypeImporter& self, TImportRun&) {
             TPerformanceTimerScope timer(u"TOpenTypeImporter More2");
             self.ImportLegacyGlyphMetrics();
             return true;
         },
         [](const TOpenTypeImporter& self) { return self.fAllowNonZeroOffset; }},
        {u"font masters",
         [](TOpenTypeImporter& self, TImportRun&) {
             TPerformanceTimerScope timer(u"TOpenTypeImporter fFontContainer.ProcessFontMasters");
             self.fFontContainer->ProcessFontMasters();
             return true;
         }},
    };

    SetProgressActivity(u"Loading Font...");
    DoProgress(1);
    fFontContainer->BeginUpdate();
    TImportEnd importEnd{*this, nullptr, std::uncaught_exceptions()};
    TWarningCollector::Clear();
    fFontContainer->ClearAll();
    TImportRun run{aStream, aContext, importEnd};
    fGlyphsRead.clear();
    fOutlinesTag = TTag();
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        const TImportStep& step = kSteps[i];
        if (step.RunsWhen != nullptr && !step.RunsWhen(*this)) {
            continue;
        }
        if (i > 0 && CheckAbort()) {
            return;
        }
        if (!step.Run(*this, run)) {
            return;
        }
    }
    fGlyphsRead.reserve(static_cast<size_t>(fFontContainer->Count()));
    for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
        fGlyphsRead.push_back(fFontContainer->Items(i));
    }
    fFontContainer->RecordGlyphsAsRead();
}

void TOpenTypeImporter::ImportCharacterMap() {
    fLastResort = ImportCharactersFromCmap(*fFontContainer, FontTableCmap());
}

void TOpenTypeImporter::ImportNames() {
    ImportNamesFromNameTable(*fFontContainer, FontTableName());
    fFontContainer->FixFontNames();
}

void TOpenTypeImporter::ImportColorData() {
    ImportPalettesFromCPAL(*fFontContainer, FontTableCPAL());
    ImportColorLayersFromCOLR(*fFontContainer, FontTableCOLR());
    ImportSVGDocumentsFromSVG(*fFontContainer, FontTableSVG(), [this] { return CheckAbort(); });
}

void TOpenTypeImporter::ImportLegacyKerning() {
    TTableKern* kern = FontTableKern();
    if (kern == nullptr) {
        return;
    }
    fLegacyKern = true;
    TOpenTypeFeatureSet* featureSet = fFontContainer->FeatureSet();
    if (HasGPOSKerning(featureSet)) {
        // The font's own GPOS kerning wins over the legacy table: no lookup is made from it, only the
        // warnings and the glyph classes the conversion would leave behind.
        TKerningConverter::ForcePairClassesOnly(featureSet, kern);
        return;
    }
    AttachKernFeature(TKerningConverter::KernToGPOS(featureSet, kern));
}

// Some language system's kern feature has a GPOS pair adjustment lookup.
bool TOpenTypeImporter::HasGPOSKerning(TOpenTypeFeatureSet* aFeatureSet) {
    TOpenTypeFeatureArray gposKerning(aFeatureSet);
    gposKerning.RemoveGSUB();
    gposKerning.RemoveAllFeaturesExcept(TOpenTypeFeatureTagRec(FeatureTag("kern")));
    gposKerning.RemoveAllGPOSLookupsExcept(kGPOSPairAdjustment);
    return gposKerning.Count() > 0;
}

// aConverted is the lookup just made from the kern table of a font without GPOS kerning of its own. It is
// taken as given rather than found by its name: a lookup of the font's own GPOS may carry the same name.
void TOpenTypeImporter::AttachKernFeature(TAbstractFeatureSetLookup* aConverted) {
    TOpenTypeFeatureSet* featureSet = fFontContainer->FeatureSet();
    const TOpenTypeFeatureTagRec kernTag(FeatureTag("kern"));
    TAbstractFeatureSetLookup* converted = aConverted;
    if (converted == nullptr) {
        return;
    }
    TOpenTypeFeatureScript* latn = featureSet->Scripts()->FindByEnum(FeatureTag("latn"));
    if (latn == nullptr) {
        latn = featureSet->AddScript(TOpenTypeScriptTag(FeatureTag("latn")));
    }
    TOpenTypeFeatureLanguage* language = latn->ForceLanguage(DefaultLanguageTag);
    TOpenTypeFeature* feature = featureSet->AddFeature(kernTag);
    feature->SetName(TKerningConverter::kKernTableLookupName);
    feature->Lookups()->Add(converted);
    language->Features()->Add(feature);
}

void TOpenTypeImporter::ImportOpenTypeFeatures() {
    TOpenTypeFeatureSet* featureSet = fFontContainer->FeatureSet();
    featureSet->Clear(true);
    TTableGDEF* gdef = FontTableGDEF();
    TTableGSUB* gsub = FontTableGSUB();
    TTableGPOS* gpos = FontTableGPOS();
    if (gdef == nullptr && gsub == nullptr && gpos == nullptr) {
        return;
    }
    if (fFontContainer->Count() == 0) {
        // A glyph id of a layout table that the font lacks stands for glyph 0, which is not there either.
        TWarningCollector::Add(
            u"The font has no glyphs (maxp numGlyphs is 0); its GDEF, GSUB and GPOS tables are ignored.");
        return;
    }
    if (gdef != nullptr && !gdef->IsEmpty()) {
        TPerformanceTimerScope timer(u"TOpenTypeImporter.ImportOpenTypeFeatures GDEF");
        gdef->Data().SetPosition(0);
        TGDEFOpenTypeFeatureSetReader(featureSet).LoadFromStream(gdef->Data());
    }
    if (gsub != nullptr && !gsub->IsEmpty()) {
        TPerformanceTimerScope timer(u"TOpenTypeImporter.ImportOpenTypeFeatures GSUB");
        gsub->Data().SetPosition(0);
        TGSUBOpenTypeFeatureSetReader(featureSet).LoadFromStream(gsub->Data());
    }
    // The component count of each GDEF ligature's LigatureAttach records, 0 for one without any.
    std::vector<int32_t> attachComponents(static_cast<size_t>(fFontContainer->Count()), 0);
    if (gpos != nullptr && !gpos->IsEmpty()) {
        TPerformanceTimerScope timer(u"TOpenTypeImporter.ImportOpenTypeFeatures GPOS");
        gpos->Data().SetPosition(0);
        // The reader raises a glyph's component count to what its records hold; from 0, the count is
        // what they hold.
        std::vector<int32_t> before(attachComponents.size(), 0);
        for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
            TGlyphContainer* glyph = fFontContainer->Items(i);
            if (glyph->OTType() == TGlyphOpenTypeType::gotLigature) {
                before[static_cast<size_t>(i)] = glyph->LigaCompCount();
                glyph->SetLigaCompCount(0);
            }
        }
        TGPOSOpenTypeFeatureSetReader(featureSet).LoadFromStream(gpos->Data());
        for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
            TGlyphContainer* glyph = fFontContainer->Items(i);
            if (glyph->OTType() == TGlyphOpenTypeType::gotLigature) {
                attachComponents[static_cast<size_t>(i)] = glyph->LigaCompCount();
                glyph->SetLigaCompCount(std::max(before[static_cast<size_t>(i)], glyph->LigaCompCount()));
            }
        }
    }
    if (fFontContainer->fIsReadOnly) {
        return;
    }
    featureSet->PrepareAfterLoad();
    featureSet->AnchorClasses()->RebuildIds();
    {
        TFeatureSetUpdateGuard batch(*featureSet);
        featureSet->CreatePrettyNamesEx(true, true);
    }
    featureSet->MarkGlyphFlags(true);
    // A ligature has the components its LigatureAttach records have; without one, those its
    // substitutions give it.
    for (int32_t i = 0; i < fFontContainer->Count(); ++i) {
        TGlyphContainer* glyph = fFontContainer->Items(i);
        if (glyph->OTType() == TGlyphOpenTypeType::gotLigature) {
            const int32_t read = attachComponents[static_cast<size_t>(i)];
            glyph->SetLigaCompCount(read > 0 ? read : glyph->fLigaCompCountCalc);
        }
    }
}

void TOpenTypeImporter::ImportVOLTSource() {
    TTableTSIV* tsiv = FontTableTSIV();
    if (tsiv == nullptr) {
        return;
    }
    TVOLTSourceCompileHook compile;
    {
        std::lock_guard<std::mutex> guard(Hooks().Lock);
        compile = Hooks().CompileVOLTSource;
    }
    if (!compile) {
        return;
    }
    TOpenTypeFeatureSet* featureSet = fFontContainer->FeatureSet();
    const uint32_t options = 1u << static_cast<uint32_t>(TVOLTParserOption::vpoUseGlyphIds) |
                             1u << static_cast<uint32_t>(TVOLTParserOption::vpoCopyGlyphNames);
    std::unique_ptr<TOpenTypeFeatureSet> compiled = compile(*featureSet, tsiv->Data().Text(), options);
    if (compiled != nullptr && compiled->Scripts()->Count() > 0) {
        featureSet->AssignQM14(compiled.get());
    }
    if (compiled != nullptr) {
        TGarbageCollector::Collect(std::move(compiled));
    }
}

void TOpenTypeImporter::ImportGlobalMetrics() {
    TGlobalMetrics& metrics = *fFontContainer->GlobalMetrics();
    FontTableHead()->GlobalMetricsImport(metrics);
    if (const TTableOS_2* os2 = FontTableOS_2()) {
        os2->GlobalMetricsImport(metrics);
    }
    FontTableMaxp()->GlobalMetricsImport(metrics);
    if (const TTableMeta* meta = FontTableMeta()) {
        meta->GlobalMetricsImport(metrics);
    }
    if (fLastResort) {
        metrics.fFlags |= 1 << kLastResortFlagBit;
    }
}

void TOpenTypeImporter::HandOverRawTables() {
    // From the last table to the first, so the container's lists get them in descending tag order.
    for (int32_t i = fFontTables->Count() - 1; i >= 0; --i) {
        TFontTable* table = fFontTables->Get(i);
        if (IsAsReadTableTag(table->TableTag().Bytes())) {
            continue;
        }
        if (dynamic_cast<TTableUnknown*>(table) != nullptr) {
            std::unique_ptr<TFontTable> owned = fFontTables->Extract(i);
            fFontContainer->UnknownTables()->Add(
                std::unique_ptr<TTableUnknown>(static_cast<TTableUnknown*>(owned.release())));
        } else if (dynamic_cast<TTableHinting*>(table) != nullptr) {
            std::unique_ptr<TFontTable> owned = fFontTables->Extract(i);
            fFontContainer->HintingTables()->Add(
                std::unique_ptr<TTableHinting>(static_cast<TTableHinting*>(owned.release())));
        }
    }
}

} // namespace qm
