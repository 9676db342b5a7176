#pragma once
// The layout explorer tree: where a glyph or a glyph class is used in the layout. A root with a search
// string fills itself (Update) with a group of the glyph classes holding the glyph and a group of the
// lookups, each lookup with its subtables and, under them, one node per item or rule that uses the
// glyph or class. Groups that found nothing are removed; when nothing is found the root shows one
// information node.
//
// Nodes point to layout objects without owning them. The root remembers the feature set's deletion
// count when it is filled: once anything was deleted since, its nodes could point to freed objects, so
// it clears itself before it hands out a node.

#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TContextRule;
class TFontContainer;
class TGPOSPair;
class TGPOSSingle;
class TGPOSValueLayers;
class TGlyphClass;
class TGlyphClassReferenceList;
class TGlyphContainer;
class TGSUBSimpleItem;
class TOpenTypeFeatureSet;

class TOTLFExplorerBase : public TObjectEx {
    QM_CLASS(TOTLFExplorerBase, TObjectEx)
public:
    explicit TOTLFExplorerBase(TOTLFExplorerBase* aParent) : fParent(aParent) {}
    ~TOTLFExplorerBase() override;
    // Abstract here.
    virtual std::u16string DisplayName() const;
    virtual bool IsEmpty() const { return false; }
    virtual void RemoveUnused() {}
    // -1: no icon.
    virtual int32_t GetIcon() const { return -1; }

    TOTLFExplorerBase* fParent = nullptr;
};

class TOTLFExplorerBases : public TObjectList<TOTLFExplorerBase> {
public:
    TOTLFExplorerBases() : TObjectList<TOTLFExplorerBase>(true) {}
};

class TOTLFExplorerInfo : public TOTLFExplorerBase {
    QM_CLASS(TOTLFExplorerInfo, TOTLFExplorerBase)
public:
    TOTLFExplorerInfo(TOTLFExplorerBase* aParent, std::u16string aInfo)
        : TOTLFExplorerBase(aParent), fInfo(std::move(aInfo)) {}
    std::u16string DisplayName() const override { return u"Info: " + fInfo; }
    std::u16string fInfo;
};

class TOTLFExplorerClass : public TOTLFExplorerBase {
    QM_CLASS(TOTLFExplorerClass, TOTLFExplorerBase)
public:
    TOTLFExplorerClass(TOTLFExplorerBase* aParent, TGlyphClass* aGlyphClass)
        : TOTLFExplorerBase(aParent), fGlyphClass(aGlyphClass) {}
    std::u16string DisplayName() const override;
    TGlyphClass* fGlyphClass = nullptr;
};

class TOTLFExplorerAction : public TOTLFExplorerBase {
    QM_CLASS(TOTLFExplorerAction, TOTLFExplorerBase)
public:
    using TOTLFExplorerBase::TOTLFExplorerBase;
};

class TOTLFExplorerGSUBSimple : public TOTLFExplorerAction {
    QM_CLASS(TOTLFExplorerGSUBSimple, TOTLFExplorerAction)
public:
    TOTLFExplorerGSUBSimple(TOTLFExplorerBase* aParent, TGSUBSimpleItem* aItem)
        : TOTLFExplorerAction(aParent), fGSUBSimple(aItem) {}
    std::u16string DisplayName() const override;
    TGSUBSimpleItem* fGSUBSimple = nullptr;
};

class TOTLFExplorerGPOSPair : public TOTLFExplorerAction {
    QM_CLASS(TOTLFExplorerGPOSPair, TOTLFExplorerAction)
public:
    TOTLFExplorerGPOSPair(TOTLFExplorerBase* aParent, TGPOSPair* aItem)
        : TOTLFExplorerAction(aParent), fGPOSPair(aItem) {}
    std::u16string DisplayName() const override;
    TGPOSPair* fGPOSPair = nullptr;
};

class TOTLFExplorerGPOSSingle : public TOTLFExplorerAction {
    QM_CLASS(TOTLFExplorerGPOSSingle, TOTLFExplorerAction)
public:
    TOTLFExplorerGPOSSingle(TOTLFExplorerBase* aParent, TGPOSSingle* aItem)
        : TOTLFExplorerAction(aParent), fGPOSSingle(aItem) {}
    std::u16string DisplayName() const override;
    TGPOSSingle* fGPOSSingle = nullptr;
};

class TOTLFExplorerContextRule : public TOTLFExplorerAction {
    QM_CLASS(TOTLFExplorerContextRule, TOTLFExplorerAction)
public:
    TOTLFExplorerContextRule(TOTLFExplorerBase* aParent, TContextRule* aRule)
        : TOTLFExplorerAction(aParent), fContextRule(aRule) {}
    std::u16string DisplayName() const override;
    TContextRule* fContextRule = nullptr;
};

// One side of a mark or cursive attachment item.
class TOTLFExplorerGPOSXXX : public TOTLFExplorerAction {
    QM_CLASS(TOTLFExplorerGPOSXXX, TOTLFExplorerAction)
public:
    using TOTLFExplorerAction::TOTLFExplorerAction;
    std::u16string DisplayName() const override;
    TGlyphClass* fGlyphClassFirst = nullptr;
    TGlyphContainer* fGlyphFirst = nullptr;
    TGlyphClass* fGlyphClassSecond = nullptr;
    TGlyphContainer* fGlyphSecond = nullptr;
};

class TOTLFExplorerGroup : public TOTLFExplorerBase {
    QM_CLASS(TOTLFExplorerGroup, TOTLFExplorerBase)
public:
    TOTLFExplorerGroup(TFontContainer* aFontContainer, TOpenTypeFeatureSet* aFeatureSet,
                       TOTLFExplorerBase* aParent);
    ~TOTLFExplorerGroup() override;
    // Every child is empty (True without children).
    bool IsEmpty() const override;
    // Last child first: an empty child is freed, any other tidies itself.
    void RemoveUnused() override;
    void Clear() { fItems.Clear(); }
    // Appends a node; the group owns it.
    template <class T, class... A> T* AddNode(A&&... aArgs) {
        auto node = std::make_unique<T>(this, std::forward<A>(aArgs)...);
        T* result = node.get();
        fItems.Add(std::move(node));
        return result;
    }
    // The children, after the root cleared a tree older than the last deletion.
    const TOTLFExplorerBases& Items();
    int32_t Count() { return Items().Count(); }
    TOTLFExplorerBase* Child(int32_t aIndex) { return Items().Items(aIndex); }

    TOTLFExplorerBases fItems;
    TFontContainer* fFontContainer = nullptr;
    TOpenTypeFeatureSet* fFeatureSet = nullptr;
};

class TOTLFExplorerClasses : public TOTLFExplorerGroup {
    QM_CLASS(TOTLFExplorerClasses, TOTLFExplorerGroup)
public:
    TOTLFExplorerClasses(TOTLFExplorerBase* aParent, TFontContainer* aFontContainer,
                         TOpenTypeFeatureSet* aFeatureSet)
        : TOTLFExplorerGroup(aFontContainer, aFeatureSet, aParent) {}
    std::u16string DisplayName() const override { return u"Glyph Classes"; }
    void Find(TGlyphContainer* aGlyph);
};

class TOTLFExplorerLookupSub : public TOTLFExplorerGroup {
    QM_CLASS(TOTLFExplorerLookupSub, TOTLFExplorerGroup)
public:
    TOTLFExplorerLookupSub(TOTLFExplorerBase* aParent, TFontContainer* aFontContainer,
                           TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookupSub* aLookupSub)
        : TOTLFExplorerGroup(aFontContainer, aFeatureSet, aParent), fLookupSub(aLookupSub) {}
    std::u16string DisplayName() const override;
    int32_t GetIcon() const override { return -1; }
    void Find(TGlyphContainer* aGlyph, TGlyphClass* aGlyphClass);
    TAbstractFeatureSetLookupSub* fLookupSub = nullptr;
};

class TOTLFExplorerLookup : public TOTLFExplorerGroup {
    QM_CLASS(TOTLFExplorerLookup, TOTLFExplorerGroup)
public:
    TOTLFExplorerLookup(TOTLFExplorerBase* aParent, TFontContainer* aFontContainer,
                        TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aLookup)
        : TOTLFExplorerGroup(aFontContainer, aFeatureSet, aParent), fLookup(aLookup) {}
    std::u16string DisplayName() const override;
    int32_t GetIcon() const override;
    void Find(TGlyphContainer* aGlyph, TGlyphClass* aGlyphClass);
    TAbstractFeatureSetLookup* fLookup = nullptr;
};

class TOTLFExplorerLookups : public TOTLFExplorerGroup {
    QM_CLASS(TOTLFExplorerLookups, TOTLFExplorerGroup)
public:
    TOTLFExplorerLookups(TOTLFExplorerBase* aParent, TFontContainer* aFontContainer,
                         TOpenTypeFeatureSet* aFeatureSet)
        : TOTLFExplorerGroup(aFontContainer, aFeatureSet, aParent) {}
    std::u16string DisplayName() const override { return u"Lookups"; }
    void Find(TGlyphContainer* aGlyph, TGlyphClass* aGlyphClass);
};

class TOTLFExplorerRoot : public TOTLFExplorerGroup {
    QM_CLASS(TOTLFExplorerRoot, TOTLFExplorerGroup)
public:
    TOTLFExplorerRoot(TFontContainer* aFontContainer, TOpenTypeFeatureSet* aFeatureSet)
        : TOTLFExplorerGroup(aFontContainer, aFeatureSet, nullptr) {}
    std::u16string DisplayName() const override { return u"Root"; }
    const std::u16string& SearchString() const { return fSearchString; }
    // Trimmed of blanks and control characters at both ends.
    void SetSearchString(const std::u16string& aValue);
    void Update();
    void AddInfo(const std::u16string& aText);
    // The tree was filled before the feature set's last deletion.
    bool Stale() const;

    std::u16string fSearchString;
    int64_t fDeletionCount = 0;
};

} // namespace qm
