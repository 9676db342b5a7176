#include "fontio/sfnt_write_back.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/kern_table.h"
#include "fontcontainer/table_stream.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/script_tags.h"
#include "fontio/feature_splitter.h"
#include "fontio/kern_conversion.h"
#include "fontio/sfnt_importer.h"
#include "layout/binary/feature_set_writer.h"
#include "layout/binary/gdef_writer.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/layout_table_records.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/virtual_feature_set.h"
#include "rtl/streams.h"
#include "sfnt/cff/cff_font.h"
#include "sfnt/cff/cff_table.h"
#include "sfnt/cff/true_type_to_cff_converter.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/font_table_list.h"
#include "sfnt/metrics_tables.h"
#include "sfnt/os2_table.h"
#include "sfnt/raw_table_holders.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <algorithm>
#include <span>

namespace qm {

namespace {

// Whether the GSUB or GPOS table read lists a DFLT script; a table cut short lists none.
bool ListsDefaultScript(const TTableOTBase* aTable) {
    if (aTable == nullptr || aTable->Data().Size() == 0) {
        return false;
    }
    TMemoryStream& data = aTable->Data();
    const TBoundedReader table(std::span<const uint8_t>(data.Memory(), static_cast<size_t>(data.Size())));
    TLayoutTableHeader header;
    TLayoutListHead list;
    if (!table.TryReadRecord(0, kLayoutTableHeaderLayout, header).empty() ||
        !table.TryReadRecord(header.scriptListOffset, kScriptListHeadLayout, list).empty()) {
        return false;
    }
    for (int64_t i = 0; i < list.count; ++i) {
        TLayoutTagRecord record;
        const int64_t at =
            header.scriptListOffset + kScriptListHeadLayout.Size + i * kScriptRecordLayout.Size;
        if (!table.TryReadRecord(at, kScriptRecordLayout, record).empty()) {
            return false;
        }
        if (TagSortKey(record.tag) == ScriptTag("DFLT")) {
            return true;
        }
    }
    return false;
}

// A DFLT script the table read listed comes back, with a default language system of no features, when
// the split left it out for having none in this table: without it HarfBuzz shapes text of no script of
// the font (a mark alone, say) by another script's features.
void KeepDefaultScript(TOpenTypeFeatureSet& aSplit, const TTableOTBase* aRead) {
    if (!ListsDefaultScript(aRead) || aSplit.Scripts()->FindByEnum(ScriptTag("DFLT")) != nullptr) {
        return;
    }
    aSplit.Scripts()->ForceByEnum(ScriptTag("DFLT"))->ForceLanguage(DefaultLanguageTag);
    aSplit.Scripts()->SortByName();
}

bool IsLayoutTag(const TTag& aTag) {
    return SameTag(aTag, TTableGSUB::kTableTag) || SameTag(aTag, TTableGPOS::kTableTag) ||
           SameTag(aTag, TTableGDEF::kTableTag);
}

// An outline table of another format than the one the import read the outlines from (glyf and loca
// go together): a font of glyf and CFF outlines both is written with those the document holds only.
bool IsOtherOutlineTable(const TTag& aTag, const TTag& aOutlines) {
    const bool glyfOutlines = SameTag(aOutlines, TTableGlyf::kTableTag);
    if (SameTag(aTag, TTableGlyf::kTableTag) || SameTag(aTag, TTableLoca::kTableTag)) {
        return aOutlines.Count() > 0 && !glyfOutlines;
    }
    if (SameTag(aTag, TTableCFF::kTableTag) || SameTag(aTag, TTableCFF2::kTableTag)) {
        return aOutlines.Count() > 0 && !SameTag(aTag, aOutlines);
    }
    return false;
}

template <class TList> bool ListHoldsTag(const TList* aList, const TTag& aTag) {
    if (aList == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < aList->Count(); ++i) {
        if (SameTag(aList->Items(i)->TableTag(), aTag)) {
            return true;
        }
    }
    return false;
}

template <class TList> void AddCopies(const TList* aList, TFontTables& aTables) {
    if (aList == nullptr) {
        return;
    }
    for (int32_t i = 0; i < aList->Count(); ++i) {
        TTableStream* source = aList->Items(i);
        if (aTables.TableByName(source->TableTag()) != nullptr) {
            continue; // a table the import kept as an object is written by its class
        }
        auto copy = std::make_unique<TTableUnknown>(source->TableTag());
        source->Stream().SetPosition(0);
        copy->Stream().CopyFrom(source->Stream(), source->Stream().Size());
        aTables.Add(std::move(copy));
    }
}

// The longest glyph context a written GSUB or GPOS table's lookups look at (OS/2 usMaxContext), read
// from the table's bytes so that it describes exactly what was written: 1 for single positioning and
// single, multiple and alternate substitution, 2 for pair positioning, the component count of
// ligatures, the input (plus lookahead for chained and reverse rules) of contextual rules; extension
// subtables count as what they wrap, and the attachment lookups (cursive and mark) not at all. An
// offset that leads outside the table adds nothing.
class TMaxContextReader {
public:
    TMaxContextReader(const TMemoryStream& aTable, bool aGPOS)
        : fTable(std::span<const uint8_t>(static_cast<const uint8_t*>(aTable.Memory()),
                                          static_cast<size_t>(const_cast<TMemoryStream&>(aTable).Size()))),
          fGPOS(aGPOS) {}

    int32_t MaxContext() const {
        int64_t lookupList = 0;
        int32_t result = 0;
        if (!Offset16(0, 8, lookupList)) {
            return 0;
        }
        const int32_t lookupCount = U16OrZero(lookupList);
        for (int32_t i = 0; i < lookupCount; ++i) {
            int64_t lookup = 0;
            if (!Offset16(lookupList, 2 + 2 * int64_t(i), lookup) || !Inside(lookup, 6)) {
                continue;
            }
            const int32_t type = U16OrZero(lookup);
            const int32_t subTableCount = U16OrZero(lookup + 4);
            for (int32_t k = 0; k < subTableCount; ++k) {
                int64_t subTable = 0;
                if (Offset16(lookup, 6 + 2 * int64_t(k), subTable)) {
                    result = std::max(result, OfSubTable(type, subTable));
                }
            }
        }
        return result;
    }

private:
    bool Inside(int64_t aAt, int64_t aLength) const { return fTable.Fits(aAt, aLength); }
    // The uint16 at aAt, or 0 where the table does not hold one.
    int32_t U16OrZero(int64_t aAt) const {
        uint16_t value = 0;
        fTable.TryRead(aAt, value);
        return value;
    }
    // The non-NULL 16-bit offset at aBase + aField, counted from aBase.
    bool Offset16(int64_t aBase, int64_t aField, int64_t& aTarget) const {
        if (!Inside(aBase + aField, 2)) {
            return false;
        }
        const int32_t offset = U16OrZero(aBase + aField);
        aTarget = aBase + offset;
        return offset != 0 && Inside(aTarget, 2);
    }

    int32_t OfSubTable(int32_t aType, int64_t aAt) const {
        const int32_t format = U16OrZero(aAt);
        if (fGPOS ? aType == 1 : (aType >= 1 && aType <= 3)) {
            return 1;
        }
        if (fGPOS && aType == 2) {
            return 2;
        }
        if (!fGPOS && aType == 4) {
            return Ligatures(aAt);
        }
        if (aType == (fGPOS ? 7 : 5)) {
            return Contextual(aAt, format, false);
        }
        if (aType == (fGPOS ? 8 : 6)) {
            return Contextual(aAt, format, true);
        }
        if (aType == (fGPOS ? 9 : 7)) {
            if (format != 1 || !Inside(aAt, 8)) {
                return 0;
            }
            const int64_t offset = int64_t(U16OrZero(aAt + 4)) << 16 | U16OrZero(aAt + 6);
            const int32_t wrapped = U16OrZero(aAt + 2);
            // An extension never wraps another extension.
            return offset != 0 && wrapped != aType && Inside(aAt + offset, 2)
                       ? OfSubTable(wrapped, aAt + offset)
                       : 0;
        }
        if (!fGPOS && aType == 8 && format == 1) {
            // The substitute count and the lookahead count.
            const int64_t lookaheadAt = aAt + 4 + 2 * int64_t(U16OrZero(aAt + 4)) + 2;
            const int32_t lookahead = U16OrZero(lookaheadAt);
            return U16OrZero(lookaheadAt + 2 + 2 * int64_t(lookahead)) + lookahead;
        }
        return 0;
    }

    int32_t Ligatures(int64_t aAt) const {
        int32_t result = 0;
        const int32_t setCount = U16OrZero(aAt + 4);
        for (int32_t i = 0; i < setCount; ++i) {
            int64_t set = 0;
            if (!Offset16(aAt, 6 + 2 * int64_t(i), set)) {
                continue;
            }
            const int32_t count = U16OrZero(set);
            for (int32_t k = 0; k < count; ++k) {
                int64_t ligature = 0;
                if (Offset16(set, 2 + 2 * int64_t(k), ligature)) {
                    result = std::max(result, U16OrZero(ligature + 2));
                }
            }
        }
        return result;
    }

    // A rule's length: glyphCount for a plain rule, inputGlyphCount + lookaheadGlyphCount for a chained
    // one.
    int32_t RuleLength(int64_t aAt, bool aChained) const {
        if (!aChained) {
            return U16OrZero(aAt);
        }
        const int64_t inputAt = aAt + 2 + 2 * int64_t(U16OrZero(aAt));
        const int32_t input = U16OrZero(inputAt);
        // A rule lists its input from the second glyph on.
        return input + U16OrZero(inputAt + 2 + 2 * int64_t(std::max(input - 1, 0)));
    }

    int32_t Contextual(int64_t aAt, int32_t aFormat, bool aChained) const {
        if (aFormat == 3) {
            if (!aChained) {
                return U16OrZero(aAt + 2);
            }
            // format, backtrackGlyphCount and its coverages, inputGlyphCount and one coverage per input
            // glyph, lookaheadGlyphCount.
            const int64_t inputAt = aAt + 4 + 2 * int64_t(U16OrZero(aAt + 2));
            const int32_t input = U16OrZero(inputAt);
            return input + U16OrZero(inputAt + 2 + 2 * int64_t(input));
        }
        if (aFormat != 1 && aFormat != 2) {
            return 0;
        }
        // The set count follows the coverage and, for format 2, one class definition or three.
        const int64_t countAt = aAt + 4 + (aFormat == 2 ? (aChained ? 6 : 2) : 0);
        int32_t result = 0;
        const int32_t setCount = U16OrZero(countAt);
        for (int32_t i = 0; i < setCount; ++i) {
            int64_t set = 0;
            if (!Offset16(aAt, countAt - aAt + 2 + 2 * int64_t(i), set)) {
                continue;
            }
            const int32_t ruleCount = U16OrZero(set);
            for (int32_t k = 0; k < ruleCount; ++k) {
                int64_t rule = 0;
                if (Offset16(set, 2 + 2 * int64_t(k), rule)) {
                    result = std::max(result, RuleLength(rule, aChained));
                }
            }
        }
        return result;
    }

    TBoundedReader fTable;
    bool fGPOS;
};

} // namespace

TImportedFontExporter::TImportedFontExporter(TOpenTypeImporter& aImporter, TFontContainer& aFontContainer)
    : TOpenTypeExporter(&aFontContainer, nullptr, nullptr), fImporter(aImporter), fImported(aFontContainer) {}

void TImportedFontExporter::BuildFontTables() {
    SetVersion(fImporter.Version() == kVersionCFF ? kVersionCFF : kVersionTrueType);
    TakeImportedTables();
    if (Version() == kVersionCFF) {
        RebuildCFFTables();
    }
    AddRawTables();
    KeepAsReadTables();
    WriteLayoutTables();
    MatchMetricsHeaders();
    FontTables().RemoveEmptyTables();
}

void TImportedFontExporter::MatchMetricsHeaders() {
    // The metrics tables choose their count of full records when written; the headers must give the
    // same count, or a reader takes part of the side bearings for records (or finds bytes left over).
    auto* hmtx = dynamic_cast<TTableHmtx*>(FontTables().TableByName(TTableHmtx::kTableTag));
    auto* hhea = dynamic_cast<TTableHhea*>(FontTables().TableByName(TTableHhea::kTableTag));
    if (hmtx != nullptr && hhea != nullptr) {
        hmtx->UpdateNumberOfHMetrics();
        hhea->NumberOfHMetrics = hmtx->numberOfHMetrics();
    }
    auto* vmtx = dynamic_cast<TTableVmtx*>(FontTables().TableByName(TTableVmtx::kTableTag));
    auto* vhea = dynamic_cast<TTableVhea*>(FontTables().TableByName(TTableVhea::kTableTag));
    if (vmtx != nullptr && vhea != nullptr) {
        vmtx->UpdateNumberOfVMetrics();
        vhea->NumOfLongVerMetrics = vmtx->NumOfLongVerMetrics();
    }
}

void TImportedFontExporter::TakeImportedTables() {
    const bool kernBecameLookup =
        fImported.FeatureSet()->Lookups()->FindByName(TKerningConverter::kKernTableLookupName) != nullptr;
    TFontTables& source = fImporter.FontTables();
    for (int32_t i = source.Count() - 1; i >= 0; --i) {
        const TTag tag = source.Get(i)->TableTag();
        if (IsLayoutTag(tag) || (kernBecameLookup && SameTag(tag, TTableKern::kTableTag)) ||
            ListHoldsTag(fImported.HintingTables(), tag) || ListHoldsTag(fImported.UnknownTables(), tag) ||
            IsOtherOutlineTable(tag, fImporter.OutlinesTag())) {
            continue;
        }
        FontTables().Add(source.Extract(i));
    }
}

void TImportedFontExporter::KeepAsReadTables() {
    // The document cannot yet tell which glyphs changed since the import, so the glyph-indexed tables
    // stay while the glyphs are those read, in their order, and all go otherwise.
    const bool glyphsAsRead = fImporter.GlyphsAsRead();
    const bool cvtKept = FontTables().TableByName(Tag("cvt ")) != nullptr;
    std::u16string dropped;
    for (int32_t i = FontTables().Count() - 1; i >= 0; --i) {
        const TTag tag = FontTables().Get(i)->TableTag();
        if (!TOpenTypeImporter::IsAsReadTable(tag) || (SameTag(tag, Tag("cvar")) ? cvtKept : glyphsAsRead)) {
            continue;
        }
        dropped = TagToString(tag) + (dropped.empty() ? u"" : u", ") + dropped;
        FontTables().Delete(i);
    }
    if (!dropped.empty()) {
        TWarningCollector::AddFmt(
            u"Tables left out, as the font's glyphs or cvt are no longer those read: %s", {dropped});
    }
}

void TImportedFontExporter::RebuildCFFTables() {
    // A CFF table object is written from the font set a conversion filled, so the imported outlines
    // are converted again; maxp goes with it, since CFF outlines carry the short version 0.5. The font
    // set then takes the DICT values the table read (a CID-keyed font stays CID-keyed), so that only the
    // charstrings, now without hints and subroutines, are new.
    TFontMaster* master = fImported.FontMasters()->DefaultMaster();
    const auto* read = dynamic_cast<const TTableCFF*>(FontTables().TableByName(TTableCFF::kTableTag));
    if (master == nullptr || read == nullptr) {
        return;
    }
    const TCalculatedProperties properties = fImported.CalcCalculatedProperties(master);
    auto cff = std::make_unique<TTableCFF>(TTableCFF::kTableTag);
    TTrueTypeToCFFConverter(&fImported, master, properties, cff.get()).Convert();
    if (read->fFirstFont != nullptr) {
        cff->CFFFont().GetItem(0)->KeepDictValuesOf(*read->fFirstFont);
    }
    FontTables().DeleteTableByName(TTableCFF::kTableTag);
    FontTables().Add(std::move(cff));
    if (auto* maxp = dynamic_cast<TTableMaxp*>(FontTables().TableByName(TTableMaxp::kTableTag))) {
        maxp->ExportData(*fImported.GlobalMetrics(), properties, fImported.Count(), true, false);
    }
}

void TImportedFontExporter::AddRawTables() {
    AddCopies(fImported.HintingTables(), FontTables());
    AddCopies(fImported.UnknownTables(), FontTables());
}

void TImportedFontExporter::WriteLayoutTables() {
    // A layout table is written when the font read had it, even empty (HarfBuzz, for one, positions marks
    // by its own fallback when a font has no GPOS at all), or when the feature set now has content for
    // it; a table that neither was read nor would hold anything is not added.
    const auto wasRead = [](const TTableOTBase* aTable) {
        return aTable != nullptr && aTable->Data().Size() > 0;
    };
    TOpenTypeFeatureSet* set = fImported.FeatureSet();
    set->PrepareBeforeSplit();
    TOpenTypeFeatureSplitter splitter(set);
    splitter.Split();
    KeepDefaultScript(*splitter.GSUBSet(), fImporter.FontTableGSUB());
    KeepDefaultScript(*splitter.GPOSSet(), fImporter.FontTableGPOS());
    if (wasRead(fImporter.FontTableGSUB()) || splitter.GSUBSet()->Scripts()->Count() > 0) {
        auto table = std::make_unique<TTableGSUB>(TTableGSUB::kTableTag);
        TOpenTypeFeatureSetWriter(splitter.GSUBSet(), TLayoutTableKind::ltkGSUB).SaveToStream(table->Data());
        FontTables().Add(std::move(table));
    }
    if (wasRead(fImporter.FontTableGPOS()) || splitter.GPOSSet()->Scripts()->Count() > 0) {
        auto table = std::make_unique<TTableGPOS>(TTableGPOS::kTableTag);
        TOpenTypeFeatureSetWriter(splitter.GPOSSet(), TLayoutTableKind::ltkGPOS).SaveToStream(table->Data());
        FontTables().Add(std::move(table));
    }
    // After GSUB and GPOS, which add the filter classes and variation deltas GDEF holds.
    auto gdef = std::make_unique<TTableGDEF>(TTableGDEF::kTableTag);
    TGDEFOpenTypeFeatureSetWriter gdefWriter(set);
    gdefWriter.SaveToStream(gdef->Data());
    if (wasRead(fImporter.FontTableGDEF()) || gdefWriter.WroteContent()) {
        FontTables().Add(std::move(gdef));
    }
    UpdateMaxContext();
}

void TImportedFontExporter::UpdateMaxContext() {
    int32_t maxContext = 0;
    if (auto* gsub = dynamic_cast<TTableGSUB*>(FontTables().TableByName(TTableGSUB::kTableTag))) {
        gsub->SetMaxContext(TMaxContextReader(gsub->Data(), false).MaxContext());
        maxContext = std::max(maxContext, gsub->MaxContext());
    }
    if (auto* gpos = dynamic_cast<TTableGPOS*>(FontTables().TableByName(TTableGPOS::kTableTag))) {
        gpos->SetMaxContext(TMaxContextReader(gpos->Data(), true).MaxContext());
        maxContext = std::max(maxContext, gpos->MaxContext());
    }
    if (auto* os2 = dynamic_cast<TTableOS_2*>(FontTables().TableByName(TTableOS_2::kTableTag))) {
        os2->usMaxContext = static_cast<uint16_t>(std::min(maxContext, 0xFFFF));
    }
}

} // namespace qm
