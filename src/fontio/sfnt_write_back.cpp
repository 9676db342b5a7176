#include "fontio/sfnt_write_back.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/table_stream.h"
#include "fontdata/font_properties.h"
#include "fontio/feature_splitter.h"
#include "fontio/kern_conversion.h"
#include "fontio/sfnt_importer.h"
#include "layout/binary/feature_set_writer.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/virtual_feature_set.h"
#include "rtl/streams.h"
#include "sfnt/cff/cff_table.h"
#include "sfnt/cff/true_type_to_cff_converter.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/font_table_list.h"
#include "sfnt/raw_table_holders.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

namespace qm {

namespace {

bool IsLayoutTag(const TTag& aTag) {
    return SameTag(aTag, Tag("GSUB")) || SameTag(aTag, Tag("GPOS")) || SameTag(aTag, Tag("GDEF"));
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
    WriteLayoutTables();
    FontTables().RemoveEmptyTables();
}

void TImportedFontExporter::TakeImportedTables() {
    const bool kernBecameLookup =
        fImported.FeatureSet()->Lookups()->FindByName(TKerningConverter::kKernTableLookupName) != nullptr;
    TFontTables& source = fImporter.FontTables();
    for (int32_t i = source.Count() - 1; i >= 0; --i) {
        const TTag tag = source.Get(i)->TableTag();
        if (IsLayoutTag(tag) || (kernBecameLookup && SameTag(tag, Tag("kern"))) ||
            ListHoldsTag(fImported.HintingTables(), tag) || ListHoldsTag(fImported.UnknownTables(), tag)) {
            continue;
        }
        FontTables().Add(source.Extract(i));
    }
}

void TImportedFontExporter::RebuildCFFTables() {
    // A CFF table object is written from the font set a conversion filled, so the imported outlines
    // are converted again; maxp goes with it, since CFF outlines carry the short version 0.5.
    TFontMaster* master = fImported.FontMasters()->DefaultMaster();
    if (master == nullptr || FontTables().TableByName(Tag("CFF ")) == nullptr) {
        return;
    }
    const TCalculatedProperties properties = fImported.CalcCalculatedProperties(master);
    auto cff = std::make_unique<TTableCFF>(Tag("CFF "));
    TTrueTypeToCFFConverter(&fImported, master, properties, cff.get()).Convert();
    FontTables().DeleteTableByName(Tag("CFF "));
    FontTables().Add(std::move(cff));
    if (auto* maxp = dynamic_cast<TTableMaxp*>(FontTables().TableByName(Tag("maxp")))) {
        maxp->ExportData(*fImported.GlobalMetrics(), properties, fImported.Count(), true, false);
    }
}

void TImportedFontExporter::AddRawTables() {
    AddCopies(fImported.HintingTables(), FontTables());
    AddCopies(fImported.UnknownTables(), FontTables());
}

void TImportedFontExporter::WriteLayoutTables() {
    TOpenTypeFeatureSet* set = fImported.FeatureSet();
    set->PrepareBeforeSplit();
    TOpenTypeFeatureSplitter splitter(set);
    splitter.Split();
    bool written = false;
    if (splitter.GSUBSet()->Scripts()->Count() > 0) {
        auto table = std::make_unique<TTableGSUB>(Tag("GSUB"));
        TOpenTypeFeatureSetWriter(splitter.GSUBSet(), TLayoutTableKind::ltkGSUB).SaveToStream(table->Data());
        FontTables().Add(std::move(table));
        written = true;
    }
    if (splitter.GPOSSet()->Scripts()->Count() > 0) {
        auto table = std::make_unique<TTableGPOS>(Tag("GPOS"));
        TOpenTypeFeatureSetWriter(splitter.GPOSSet(), TLayoutTableKind::ltkGPOS).SaveToStream(table->Data());
        FontTables().Add(std::move(table));
        written = true;
    }
    if (written) {
        auto table = std::make_unique<TTableGDEF>(Tag("GDEF"));
        set->SaveToFontGDEFStream(table->Data());
        FontTables().Add(std::move(table));
    }
}

} // namespace qm
