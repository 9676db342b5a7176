#pragma once
// The kern converters turn flat positioning data (one item per glyph or glyph pair) into class data:
// items with the same value become one item of an automatic glyph class. TAbstractKernConverter walks
// a feature set's positioning lookups; TAdvancedSingleToClassKernConverter merges single adjustments.
//
// Items are grouped by their whole value layer set, every master included, and a merged item takes
// copies of all those layers: grouping by the default master alone would give glyphs whose other
// masters differ one value.

#include "foundation/base_object.h"
#include "rtl/exceptions.h"
#include "rtl/lists.h"

#include <memory>

namespace qm {

class TFontContainer;
class TGPOSPairLookup;
class TGPOSPairLookupSub;
class TGPOSSingle;
class TGPOSSingleLookup;
class TGPOSSingleLookupSub;
class TGPOSValueLayers;
class TOTGPOSValue;
class TOpenTypeFeatureSet;

QM_DECLARE_EXCEPTION(EKernConverterException, Exception)

class TAbstractKernConverter : public TObjectEx {
    QM_CLASS(TAbstractKernConverter, TObjectEx, .LogTagName = u"KernConverter",
             .Exception = &ExceptionClassOf<EKernConverterException>)
public:
    explicit TAbstractKernConverter(TOpenTypeFeatureSet* aFeatureSet);
    ~TAbstractKernConverter() override;

    // ConvertLookups, then the hook.
    void Convert();
    // Every GPOS single and pair adjustment lookup of the feature set in list order, each sorted
    // afterwards; other lookups are left alone.
    virtual void ConvertLookups();
    // Run after ConvertLookups; empty.
    virtual void AfterConvertLookups();
    // Nothing here.
    virtual void ConvertPairLookupSub(TGPOSPairLookupSub* aLookupSub);
    virtual void ConvertSingleLookupSub(TGPOSSingleLookupSub* aLookupSub);
    // Every subtable of the lookup in order.
    virtual void ConvertPairLookup(TGPOSPairLookup* aLookup);
    virtual void ConvertSingleLookup(TGPOSSingleLookup* aLookup);

protected:
    TFontContainer* fFontContainer;
    TOpenTypeFeatureSet* fFeatureSet;
};

// One item of a row (not owned).
class TSingleAdjArrayEntry : public TObjectEx {
    QM_CLASS(TSingleAdjArrayEntry, TObjectEx)
public:
    explicit TSingleAdjArrayEntry(TGPOSSingle* aEntry) : fEntry(aEntry) {}
    ~TSingleAdjArrayEntry() override;
    TGPOSSingle* fEntry;
};

class TSingleAdjArrayEntries : public TObjectList<TSingleAdjArrayEntry> {};

// The items of one value: fValue is the default master's value, fLayers a copy of the whole set.
class TSingeAdjArrayRow : public TObjectEx {
    QM_CLASS(TSingeAdjArrayRow, TObjectEx)
public:
    explicit TSingeAdjArrayRow(const TGPOSValueLayers& aLayers);
    ~TSingeAdjArrayRow() override;
    std::unique_ptr<TOTGPOSValue> fValue;
    std::unique_ptr<TGPOSValueLayers> fLayers;
    TSingleAdjArrayEntries fEntries;
};

class TSingeAdjArray : public TObjectList<TSingeAdjArrayRow> {
public:
    // The first row whose layers hold the same values in every master.
    bool FindByValue(const TGPOSValueLayers& aValue, TSingeAdjArrayRow*& aRow) const;
};

class TAdvancedSingleToClassKernConverter : public TAbstractKernConverter {
    QM_CLASS(TAdvancedSingleToClassKernConverter, TAbstractKernConverter)
public:
    explicit TAdvancedSingleToClassKernConverter(TOpenTypeFeatureSet* aFeatureSet);
    ~TAdvancedSingleToClassKernConverter() override;

    // Items of one value, four or more, become one item of a class of their glyphs ("SingleClass"),
    // appended to the subtable; a class of the same glyphs that exists is used.
    void ConvertSingleLookupSub(TGPOSSingleLookupSub* aLookupSub) override;

private:
    void GroupByValue();

    TGPOSSingleLookupSub* fLookup = nullptr;
    std::unique_ptr<TSingeAdjArray> fArray;
};

} // namespace qm
