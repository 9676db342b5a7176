#pragma once
// Lookup and subtable classes for the tests of the lookup lists, their streams and the feature set. The
// real lookup classes register themselves with the feature set by kind; these stand in for them while a
// test holds a TTestLookupRegistration.
//
// TStreamTestSubTable has content of each kind a real subtable has: a value of its own, a glyph class
// and a nested lookup referenced by id (resolved after all lookups are read), and an extra project
// block (written by SaveInternalData when the value is at least 1000).

#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qm::layout_test {

// Check hooks that keep the text of every failed check.
class TRecordingCheckHooks : public TClassHooks {
public:
    bool CheckCondition(const TClassInfo&, bool condition, std::u16string_view text) const override {
        if (!condition) {
            FailedChecks.emplace_back(text);
        }
        return condition;
    }
    bool CheckConditionFmt(const TClassInfo&, bool condition, std::u16string_view format,
                           TVarRecs args) const override {
        if (!condition) {
            FailedChecks.push_back(Format(format, args));
        }
        return condition;
    }
    mutable std::vector<std::u16string> FailedChecks;
};

// A glyph class of the set made through the API: a font class of the glyphs by index.
inline TGlyphClass* AddFontGlyphClass(TOpenTypeFeatureSet& aSet, const std::u16string& aName,
                                      std::initializer_list<int32_t> aGlyphs) {
    auto glyphClass = std::make_unique<TGlyphClass>(&aSet, TGlyphClassSource::gcsFont);
    glyphClass->SetName(aName);
    for (int32_t id : aGlyphs) {
        glyphClass->AddGlyphByID(id);
    }
    TGlyphClass* result = glyphClass.get();
    aSet.GlyphClasses()->Add(std::move(glyphClass));
    return result;
}

class TStreamTestSubTable : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TStreamTestSubTable, TAbstractFeatureSetLookupSub)
public:
    TStreamTestSubTable(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
        : TAbstractFeatureSetLookupSub(aFeatureSet, aParent) {}
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TStreamTestSubTable>(aFeatureSet, aParent);
    }

    int32_t fValue = 0;
    TGlyphClass* fClass = nullptr;
    int32_t fNestedId = -1;
    TAbstractFeatureSetLookup* fNested = nullptr;
    // When set, MarkGlyphFlags notes the parent lookup here.
    std::vector<TAbstractFeatureSetLookup*>* fMarkLog = nullptr;

    bool Empty() const override { return fValue == 0 && fClass == nullptr && fNested == nullptr; }
    int32_t ItemCount() const override { return fValue; }
    int32_t GetMaxContext() const override { return fValue; }
    int32_t MarkGlyphFlags() override {
        if (fMarkLog != nullptr) {
            fMarkLog->push_back(Parent());
        }
        return fValue;
    }
    void BreakClass(TGlyphClass* aClass) override { (void)aClass; }
    void RemoveClass(TGlyphClass* aClass) override {
        if (fClass == aClass) {
            fClass = nullptr;
        }
    }
    void BuildExplorer(TOTLFExplorerGroup*, TGlyphContainer*, TGlyphClass*) override {}
    void ReferenceClasses(bool aIncludeSingle) override {
        (void)aIncludeSingle;
        if (fClass != nullptr) {
            fClass->Reference();
        }
    }
    void ReferenceLookups(bool aIncludeRev) override {
        (void)aIncludeRev;
        if (fNested != nullptr) {
            fNested->Reference();
        }
    }
    void ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) override {
        if (fNested == aOld) {
            fNested = aNew;
        }
    }
    void ResolveLookupReferences(TLookupList* aLookupList) override {
        (void)aLookupList;
        TFeatureSetLookupList* lookups = FeatureSet()->Lookups();
        fNested = lookups->ValidIndex(fNestedId) ? lookups->Items(fNestedId) : nullptr;
    }
    void SaveInternalData(TStream& aStream) override {
        TAbstractFeatureSetLookupSub::SaveInternalData(aStream);
        if (fValue >= 1000) {
            const std::array<uint8_t, 6> extra{1, 2, 3, 4, 5, 6};
            aStream.WriteBuffer(extra.data(), static_cast<int64_t>(extra.size()));
        }
    }
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override {
        TAbstractFeatureSetLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
        fValue = StreamReadInteger(aStream);
        int32_t classId = StreamReadInteger(aStream);
        TGlyphClassList* classes = FeatureSet()->GlyphClasses();
        fClass = classes->ValidIndex(classId) ? classes->Items(classId) : nullptr;
        fNestedId = StreamReadInteger(aStream);
    }
    void SaveToProjectStreamQM14(TStream& aStream) override {
        TAbstractFeatureSetLookupSub::SaveToProjectStreamQM14(aStream);
        StreamWriteInteger(aStream, fValue);
        StreamWriteInteger(aStream, fClass != nullptr ? fClass->Id234() : -1);
        StreamWriteInteger(aStream, fNested != nullptr ? fNested->Id234() : -1);
    }
};

// A lookup of any kind whose subtables are TStreamTestSubTable.
class TStreamTestLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TStreamTestLookup, TAbstractFeatureSetLookup)
public:
    TStreamTestLookup(TOpenTypeFeatureSet* aFeatureSet, uint8_t aKind)
        : TAbstractFeatureSetLookup(aFeatureSet), fKind(aKind) {}

    uint8_t GetLookupType() const override { return fKind; }
    TFeatureSetLookupSubClass GetSubTableClass() const override { return &TStreamTestSubTable::Create; }
    // The context lookups drop their nested references to a lookup being deleted.
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup) override {
        for (TAbstractFeatureSetLookupSub* sub : SubTables()) {
            auto* own = static_cast<TStreamTestSubTable*>(sub);
            if (own->fNested == aLookup) {
                own->fNested = nullptr;
            }
        }
    }

    TStreamTestSubTable* Sub(int32_t aIndex) {
        return static_cast<TStreamTestSubTable*>(SubTables().Items(aIndex));
    }

private:
    uint8_t fKind;
};

template <uint8_t Kind>
std::unique_ptr<TAbstractFeatureSetLookup> CreateStreamTestLookup(TOpenTypeFeatureSet* aSet) {
    return std::make_unique<TStreamTestLookup>(aSet, Kind);
}

// Registers the test lookup class for the kinds 2 (PairAdjustment), 11 (SingleSubstitution), 15
// (ChainingContext) and 5 (ChainedContextPositioning) while it lives, and puts back what was registered
// before.
class TTestLookupRegistration {
public:
    TTestLookupRegistration() {
        Register(2, &CreateStreamTestLookup<2>);
        Register(5, &CreateStreamTestLookup<5>);
        Register(11, &CreateStreamTestLookup<11>);
        Register(15, &CreateStreamTestLookup<15>);
    }
    ~TTestLookupRegistration() {
        for (auto it = fPrevious.rbegin(); it != fPrevious.rend(); ++it) {
            TOpenTypeFeatureSet::RegisterLookupClass(it->first, it->second);
        }
    }
    TTestLookupRegistration(const TTestLookupRegistration&) = delete;
    TTestLookupRegistration& operator=(const TTestLookupRegistration&) = delete;

private:
    void Register(int32_t aKind, TFeatureSetLookupClass aClass) {
        fPrevious.emplace_back(aKind, TOpenTypeFeatureSet::RegisterLookupClass(aKind, aClass));
    }
    std::vector<std::pair<int32_t, TFeatureSetLookupClass>> fPrevious;
};

inline TStreamTestLookup* AsTestLookup(TAbstractFeatureSetLookup* aLookup) {
    return static_cast<TStreamTestLookup*>(aLookup);
}

inline std::vector<uint8_t> StreamBytes(TMemoryStream& aStream) {
    return aStream.ToBytes();
}

// Little-endian project-stream bytes, built field by field.
class TProjectBytes {
public:
    TProjectBytes& Int(int32_t aValue) {
        for (int i = 0; i < 4; ++i) {
            fBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(aValue) >> (8 * i)));
        }
        return *this;
    }
    TProjectBytes& Word(uint16_t aValue) {
        fBytes.push_back(static_cast<uint8_t>(aValue));
        fBytes.push_back(static_cast<uint8_t>(aValue >> 8));
        return *this;
    }
    // int32 length, then the UTF-16 code units.
    TProjectBytes& Text(std::u16string_view aText) {
        Int(static_cast<int32_t>(aText.size()));
        for (char16_t c : aText) {
            Word(static_cast<uint16_t>(c));
        }
        return *this;
    }
    TProjectBytes& Raw(std::initializer_list<uint8_t> aBytes) {
        fBytes.insert(fBytes.end(), aBytes.begin(), aBytes.end());
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return fBytes; }

private:
    std::vector<uint8_t> fBytes;
};

} // namespace qm::layout_test
