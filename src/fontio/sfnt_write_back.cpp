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
        // VOLT's project source was compiled into the feature set on import, and its table class writes
        // nothing: written, it would be an empty table record.
        if (IsLayoutTag(tag) || SameTag(tag, Tag("TSIV")) ||
            (kernBecameLookup && SameTag(tag, TTableKern::kTableTag)) ||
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
    const auto readBytes = [](const TTableOTBase* aTable) {
        return aTable != nullptr ? &aTable->Data() : nullptr;
    };
    KeepDefaultScript(*splitter.GSUBSet(), readBytes(fImporter.FontTableGSUB()));
    KeepDefaultScript(*splitter.GPOSSet(), readBytes(fImporter.FontTableGPOS()));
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
        gsub->SetMaxContext(WrittenLayoutMaxContext(gsub->Data(), false));
        maxContext = std::max(maxContext, gsub->MaxContext());
    }
    if (auto* gpos = dynamic_cast<TTableGPOS*>(FontTables().TableByName(TTableGPOS::kTableTag))) {
        gpos->SetMaxContext(WrittenLayoutMaxContext(gpos->Data(), true));
        maxContext = std::max(maxContext, gpos->MaxContext());
    }
    if (auto* os2 = dynamic_cast<TTableOS_2*>(FontTables().TableByName(TTableOS_2::kTableTag))) {
        os2->usMaxContext = static_cast<uint16_t>(std::min(maxContext, 0xFFFF));
    }
}

} // namespace qm
