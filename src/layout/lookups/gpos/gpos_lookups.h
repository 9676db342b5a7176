#pragma once
// The GPOS lookup classes and their subtable classes, as the feature set creates them by kind and the
// table reader by OpenType lookup type. They carry their kind and subtable class. The context subtables
// hold the rules of the context lookup base; the others are shells without items yet, so the operations
// every concrete subtable supplies (BreakClass, RemoveClass, BuildExplorer) find nothing to change.
//
//   lookup class                 kind  GPOS type  subtable class
//   TGPOSSingleLookup             1     1         TGPOSSingleLookupSub
//   TGPOSPairLookup               2     2         TGPOSPairLookupSub
//   TGPOSCursiveLookup            7     3         TGPOSCursiveLookupSub
//   TGPOSMarkToXXXLookup          3     4         TGPOSMarkToXXXLookupSub (mark to base)
//   TGPOSMarkToLigatureLookup     6     5         TGPOSMarkToLigatureLookupSub
//   TGPOSMarkToMarkLookup         4     6         TGPOSMarkToXXXLookupSub
//   TGPOSContextLookup            5     7         TGPOSContextLookupSub (reports the chained kind)
//   TGPOSChainedContextLookup     5     8         TGPOSChainedContextLookupSub
//   TGPOSUnknownLookup            0     other     TGPOSUnknownLookupSub
// (TGPOSExtensionLookup, type 9, is in layout/model/extension_lookup.h.)

#include "layout/model/chained_context_lookups.h"
#include "layout/model/context_lookups.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"

#include <cstdint>
#include <memory>

namespace qm {

// Bases of every positioning lookup and subtable. IsGPOS answers by class.
class TAbstractGPOSLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TAbstractGPOSLookup, TAbstractFeatureSetLookup)
public:
    explicit TAbstractGPOSLookup(TOpenTypeFeatureSet* aFeatureSet);
    bool IsGPOS() const override;
};

class TAbstractGPOSLookupSub : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TAbstractGPOSLookupSub, TAbstractFeatureSetLookupSub)
public:
    TAbstractGPOSLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
};

// Single adjustment.
class TGPOSSingleLookupSub : public TAbstractGPOSLookupSub {
    QM_CLASS(TGPOSSingleLookupSub, TAbstractGPOSLookupSub)
public:
    TGPOSSingleLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;
};

class TGPOSSingleLookup : public TAbstractGPOSLookup {
    QM_CLASS(TGPOSSingleLookup, TAbstractGPOSLookup)
public:
    explicit TGPOSSingleLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// Pair adjustment.
class TGPOSPairLookupSub : public TAbstractGPOSLookupSub {
    QM_CLASS(TGPOSPairLookupSub, TAbstractGPOSLookupSub)
public:
    TGPOSPairLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;
};

class TGPOSPairLookup : public TAbstractGPOSLookup {
    QM_CLASS(TGPOSPairLookup, TAbstractGPOSLookup)
public:
    explicit TGPOSPairLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// The base of the mark and cursive attachment subtables: it shows them in the layout explorer.
class TGPOSXXXLookupSub : public TAbstractGPOSLookupSub {
    QM_CLASS(TGPOSXXXLookupSub, TAbstractGPOSLookupSub)
public:
    TGPOSXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;
};

// Cursive attachment.
class TGPOSCursiveLookupSub : public TGPOSXXXLookupSub {
    QM_CLASS(TGPOSCursiveLookupSub, TGPOSXXXLookupSub)
public:
    TGPOSCursiveLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
};

class TGPOSCursiveLookup : public TAbstractGPOSLookup {
    QM_CLASS(TGPOSCursiveLookup, TAbstractGPOSLookup)
public:
    explicit TGPOSCursiveLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// Mark to base, and through the mark type also mark to mark and mark to ligature.
class TGPOSMarkToXXXLookupSub : public TGPOSXXXLookupSub {
    QM_CLASS(TGPOSMarkToXXXLookupSub, TGPOSXXXLookupSub)
public:
    TGPOSMarkToXXXLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
};

class TGPOSMarkToLigatureLookupSub : public TGPOSMarkToXXXLookupSub {
    QM_CLASS(TGPOSMarkToLigatureLookupSub, TGPOSMarkToXXXLookupSub)
public:
    TGPOSMarkToLigatureLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
};

enum class TMarkType : uint8_t { mtMarkToBase, mtMarkToMark, mtMarkToLigature };

// The mark-to-base lookup; its kind follows the mark type (3, 4 or 6).
class TGPOSMarkToXXXLookup : public TAbstractGPOSLookup {
    QM_CLASS(TGPOSMarkToXXXLookup, TAbstractGPOSLookup)
public:
    explicit TGPOSMarkToXXXLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    TMarkType MarkType() const { return fMarkType; }
    void SetMarkType(TMarkType aValue) { fMarkType = aValue; }
    // 3 for mark to base, 4 for mark to mark, 6 for mark to ligature.
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;

protected:
    TMarkType fMarkType = TMarkType::mtMarkToBase;
};

class TGPOSMarkToMarkLookup : public TGPOSMarkToXXXLookup {
    QM_CLASS(TGPOSMarkToMarkLookup, TGPOSMarkToXXXLookup)
public:
    explicit TGPOSMarkToMarkLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
};

class TGPOSMarkToLigatureLookup : public TGPOSMarkToXXXLookup {
    QM_CLASS(TGPOSMarkToLigatureLookup, TGPOSMarkToXXXLookup)
public:
    explicit TGPOSMarkToLigatureLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// Context and chained context positioning; both report the chained kind 5. The
// rules, matching and the binary reading they share are the context lookup base's.
class TGPOSContextLookupSub : public TAbstractContextLookupSub {
    QM_CLASS(TGPOSContextLookupSub, TAbstractContextLookupSub)
public:
    TGPOSContextLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
};

class TGPOSContextLookup : public TAbstractContextLookup {
    QM_CLASS(TGPOSContextLookup, TAbstractContextLookup)
public:
    explicit TGPOSContextLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

class TGPOSChainedContextLookupSub : public TAbstractChainedContextLookupSub {
    QM_CLASS(TGPOSChainedContextLookupSub, TAbstractChainedContextLookupSub)
public:
    TGPOSChainedContextLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
};

class TGPOSChainedContextLookup : public TAbstractChainedContextLookup {
    QM_CLASS(TGPOSChainedContextLookup, TAbstractChainedContextLookup)
public:
    explicit TGPOSChainedContextLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

// A GPOS lookup of a type the model does not know: kind 0; the table reader reads no subtables for it.
class TGPOSUnknownLookupSub : public TAbstractGPOSLookupSub {
    QM_CLASS(TGPOSUnknownLookupSub, TAbstractGPOSLookupSub)
public:
    TGPOSUnknownLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
    // It holds nothing; a whole-set pass over it must not fail.
    void BreakClass(TGlyphClass* aClass) override;
    void RemoveClass(TGlyphClass* aClass) override;
    void BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup, TGlyphContainer* aGlyph,
                       TGlyphClass* aGlyphClass) override;
};

class TGPOSUnknownLookup : public TAbstractGPOSLookup {
    QM_CLASS(TGPOSUnknownLookup, TAbstractGPOSLookup)
public:
    explicit TGPOSUnknownLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);
    uint8_t GetLookupType() const override;
    TFeatureSetLookupSubClass GetSubTableClass() const override;
};

} // namespace qm
