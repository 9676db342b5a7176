#include "fontio/sfnt_write_back.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/table_stream.h"
#include "fontio/feature_splitter.h"
#include "fontio/sfnt_importer.h"
#include "layout/binary/feature_set_writer.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/virtual_feature_set.h"
#include "rtl/streams.h"
#include "sfnt/font_table_list.h"
#include "sfnt/raw_table_holders.h"

namespace qm {

namespace {

// The name the kern-table conversion gives its lookup.
constexpr char16_t kKernLookupName[] = u"KerningFromKernTable";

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
    AddRawTables();
    WriteLayoutTables();
    FontTables().RemoveEmptyTables();
}

void TImportedFontExporter::TakeImportedTables() {
    const bool kernBecameLookup = fImported.FeatureSet()->Lookups()->FindByName(kKernLookupName) != nullptr;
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
