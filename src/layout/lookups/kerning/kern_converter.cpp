#include "layout/lookups/kerning/kern_converter.h"

#include "foundation/performance_manager.h"
#include "layout/lookups/gpos/gpos_item_support.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"

#include "fontcontainer/glyph_container.h"

#include <unordered_set>

namespace qm {

namespace {

constexpr char16_t kConvertSingleLookupTimer[] = u"KernConverter.ConvertSingleLookup";
// A row of fewer items is left as it is: a class would not make the subtable smaller.
constexpr int32_t kMinMergedRowEntries = 4;
constexpr char16_t kSingleClassPrefix[] = u"SingleClass";

class TConverterTimerScope {
public:
    explicit TConverterTimerScope(std::u16string_view aName) : fName(aName) {
        TPerformanceManager::StartTimer(fName);
    }
    TConverterTimerScope(const TConverterTimerScope&) = delete;
    TConverterTimerScope& operator=(const TConverterTimerScope&) = delete;
    ~TConverterTimerScope() { TPerformanceManager::PauseTimer(fName); }

private:
    std::u16string_view fName;
};

} // namespace

TAbstractKernConverter::TAbstractKernConverter(TOpenTypeFeatureSet* aFeatureSet)
    : fFontContainer(aFeatureSet->FontContainer()), fFeatureSet(aFeatureSet) {}

TAbstractKernConverter::~TAbstractKernConverter() = default;

void TAbstractKernConverter::Convert() {
    ConvertLookups();
    AfterConvertLookups();
}

void TAbstractKernConverter::ConvertLookups() {
    for (TAbstractFeatureSetLookup* lookup : *fFeatureSet->Lookups()) {
        if (auto* single = dynamic_cast<TGPOSSingleLookup*>(lookup); single != nullptr) {
            ConvertSingleLookup(single);
        } else if (auto* pair = dynamic_cast<TGPOSPairLookup*>(lookup); pair != nullptr) {
            ConvertPairLookup(pair);
        } else {
            continue;
        }
        lookup->SortItems();
    }
}

void TAbstractKernConverter::AfterConvertLookups() {}

void TAbstractKernConverter::ConvertPairLookupSub(TGPOSPairLookupSub* aLookupSub) {
    (void)aLookupSub;
}

void TAbstractKernConverter::ConvertSingleLookupSub(TGPOSSingleLookupSub* aLookupSub) {
    (void)aLookupSub;
}

void TAbstractKernConverter::ConvertPairLookup(TGPOSPairLookup* aLookup) {
    for (TAbstractFeatureSetLookupSub* subTable : aLookup->SubTables()) {
        ConvertPairLookupSub(CheckedCast<TGPOSPairLookupSub>(subTable));
    }
}

void TAbstractKernConverter::ConvertSingleLookup(TGPOSSingleLookup* aLookup) {
    for (TAbstractFeatureSetLookupSub* subTable : aLookup->SubTables()) {
        ConvertSingleLookupSub(CheckedCast<TGPOSSingleLookupSub>(subTable));
    }
}

TSingleAdjArrayEntry::~TSingleAdjArrayEntry() = default;

TSingeAdjArrayRow::TSingeAdjArrayRow(const TGPOSValueLayers& aLayers)
    : fLayers(std::make_unique<TGPOSValueLayers>(aLayers.fFeatureSet)) {
    fLayers->Assign(aLayers);
    const TGPOSValueLayerMasterPrimary* defaultLayer = aLayers.DefaultMaster();
    fValue =
        std::make_unique<TOTGPOSValue>(defaultLayer != nullptr ? *defaultLayer->Value() : TOTGPOSValue());
}

TSingeAdjArrayRow::~TSingeAdjArrayRow() = default;

bool TSingeAdjArray::FindByValue(const TGPOSValueLayers& aValue, TSingeAdjArrayRow*& aRow) const {
    for (TSingeAdjArrayRow* row : *this) {
        if (SameLayerValues(*row->fLayers, aValue)) {
            aRow = row;
            return true;
        }
    }
    aRow = nullptr;
    return false;
}

TAdvancedSingleToClassKernConverter::TAdvancedSingleToClassKernConverter(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractKernConverter(aFeatureSet), fArray(std::make_unique<TSingeAdjArray>()) {}

TAdvancedSingleToClassKernConverter::~TAdvancedSingleToClassKernConverter() = default;

void TAdvancedSingleToClassKernConverter::ConvertSingleLookupSub(TGPOSSingleLookupSub* aLookupSub) {
    const TConverterTimerScope timer(kConvertSingleLookupTimer);
    fLookup = aLookupSub;
    GroupByValue();
}

void TAdvancedSingleToClassKernConverter::GroupByValue() {
    fArray->Clear();
    TGPOSSingleList& items = fLookup->Items();
    for (TGPOSSingle* item : items) {
        TSingeAdjArrayRow* row = nullptr;
        if (!fArray->FindByValue(*item->fLayers, row)) {
            auto created = std::make_unique<TSingeAdjArrayRow>(*item->fLayers);
            row = created.get();
            fArray->Add(std::move(created));
        }
        row->fEntries.Add(std::make_unique<TSingleAdjArrayEntry>(item));
    }
    // The merged items go behind the items that stay, in row order.
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    std::unordered_set<const TGPOSSingle*> merged;
    std::vector<std::unique_ptr<TGPOSSingle>> created;
    for (TSingeAdjArrayRow* row : *fArray) {
        if (row->fEntries.Count() < kMinMergedRowEntries) {
            continue;
        }
        std::unique_ptr<TGlyphClass> glyphClass = classes.AddGlyphClass(TGlyphClassSource::gcsAuto, u"");
        for (const TSingleAdjArrayEntry* entry : row->fEntries) {
            TGlyphContainer* glyph = nullptr;
            if (entry->fEntry->fGlyphClass != nullptr &&
                entry->fEntry->fGlyphClass->TryGetPrimaryGlyph(glyph)) {
                glyphClass->AddGlyphByID(glyph->GlyphIndex());
            }
            merged.insert(entry->fEntry);
        }
        TGlyphClass* found = nullptr;
        if (classes.ForceByClass(std::move(glyphClass), found)) {
            classes.CreateUniqueAutoClassName(found, kSingleClassPrefix);
        }
        auto item = std::make_unique<TGPOSSingle>(fFeatureSet, found);
        item->fLayers->Assign(*row->fLayers);
        created.push_back(std::move(item));
    }
    fArray->Clear();
    for (int32_t i = items.Count() - 1; i >= 0; --i) {
        if (merged.count(items.Items(i)) != 0) {
            items.Delete(i);
        }
    }
    for (std::unique_ptr<TGPOSSingle>& item : created) {
        items.Add(std::move(item));
    }
}

} // namespace qm
