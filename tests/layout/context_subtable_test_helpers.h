#pragma once
// What the tests of the plain and chained context subtables share: subtable classes whose warnings are
// kept, reading a subtable from bytes as the table reader does, and writing one alone.

#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_test_font.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class_list.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::layout_test {

// Hooks that keep the text of every warning logged.
class TRecordingWarningHooks : public TClassHooks {
public:
    void LogWarning(const TClassInfo&, std::u16string_view text) const override {
        Warnings.emplace_back(text);
    }
    void LogWarningFmt(const TClassInfo&, std::u16string_view format, TVarRecs args) const override {
        Warnings.push_back(Format(format, args));
    }
    mutable std::vector<std::u16string> Warnings;
};

inline TRecordingWarningHooks& ContextWarnings() {
    static TRecordingWarningHooks hooks;
    return hooks;
}

class TWarningChainedSub : public TGSUBChainedContextLookupSub {
    QM_CLASS(TWarningChainedSub, TGSUBChainedContextLookupSub, .Hooks = &ContextWarnings())
public:
    using TGSUBChainedContextLookupSub::TGSUBChainedContextLookupSub;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TWarningChainedSub>(aFeatureSet, aParent);
    }
};

class TWarningChainedLookup : public TGSUBChainedContextLookup {
    QM_CLASS(TWarningChainedLookup, TGSUBChainedContextLookup)
public:
    using TGSUBChainedContextLookup::TGSUBChainedContextLookup;
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet) {
        return std::make_unique<TWarningChainedLookup>(aFeatureSet);
    }
    TFeatureSetLookupSubClass GetSubTableClass() const override { return &TWarningChainedSub::Create; }
};

class TWarningContextSub : public TGSUBContextLookupSub {
    QM_CLASS(TWarningContextSub, TGSUBContextLookupSub, .Hooks = &ContextWarnings())
public:
    using TGSUBContextLookupSub::TGSUBContextLookupSub;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TWarningContextSub>(aFeatureSet, aParent);
    }
};

class TWarningContextLookup : public TGSUBContextLookup {
    QM_CLASS(TWarningContextLookup, TGSUBContextLookup)
public:
    using TGSUBContextLookup::TGSUBContextLookup;
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet) {
        return std::make_unique<TWarningContextLookup>(aFeatureSet);
    }
    TFeatureSetLookupSubClass GetSubTableClass() const override { return &TWarningContextSub::Create; }
};

// A new subtable of aLookup read from the bytes (bracketed as the table reader brackets it) and bound;
// the subtable is removed again when reading raises.
inline TAbstractContextBaseLookupSub* ReadContextSubTable(TOpenTypeFeatureSet& aSet,
                                                          TAbstractFeatureSetLookup* aLookup,
                                                          const std::vector<uint8_t>& aBytes) {
    TOpenTypeFeatureFontStream stream(aBytes);
    aSet.GlyphClasses()->BeginFastGlyphId();
    TAbstractFeatureSetLookupSub* sub = aLookup->AddSubTable();
    try {
        sub->LoadFromFontStream(stream);
    } catch (...) {
        aLookup->SubTables().Delete(aLookup->SubTables().Count() - 1);
        aSet.GlyphClasses()->EndFastGlyphId();
        throw;
    }
    aSet.GlyphClasses()->EndFastGlyphId();
    aLookup->ResolveLookupReferences(nullptr);
    return static_cast<TAbstractContextBaseLookupSub*>(sub);
}

// The subtable written alone: its own stream (at 0) and optimizer, laid out.
inline std::vector<uint8_t> WriteSubTableAlone(TAbstractFeatureSetLookupSub* aSub) {
    TMemoryStream bytes;
    TTableOptimizer optimizer(&bytes, 0);
    aSub->SaveToFontStream(bytes, &optimizer);
    optimizer.ProcessAll(bytes, 0);
    return bytes.ToBytes();
}

} // namespace qm::layout_test
