#pragma once
// The base of every object of a font's OpenType layout model (glyph classes, lookups and their
// subtables, features, scripts, languages, feature variations, feature parameters, context rules).
//
// TObjectExData is a named object with one attached object (UserData: the layout compilers attach the
// source token an object came from, so that errors can point back to the source).
// TAbstractFeatureSetObject adds the comment, the owning feature set, the number the owning list gave the
// object (Id234, stored instead of a pointer wherever a reference is streamed), the reference count the
// feature set recomputes in one pass, a small state set, and the fixed set of virtual operations through
// which the lists and the feature set drive the whole model: display texts, clearing, three kinds of
// assignment, and the project, undo and font streams.
//
// The three assignments:
// - Assign / AssignContent: a deep copy from an object of the same class (each class says how it copies
//   its references).
// - AssignByRef / AssignContentByRef: a copy from an object of the same class and the same feature set,
//   sharing the referenced objects.
// - AssignQM14: a copy from the matching object of another feature set whose lists have been numbered;
//   references are translated through Id234 into this object's own feature set.

#include "foundation/base_object.h"
#include "rtl/sets.h"

#include <cstdint>
#include <string>

namespace qm {

class TOpenTypeFeatureFontStream;
class TOpenTypeFeatureSet;
class TStream;
class TTableOptimizer;

class TObjectExData : public TObjectEx {
    QM_CLASS(TObjectExData, TObjectEx)
public:
    TObjectExData() = default;
    TObjectExData(const TObjectExData&) = delete;
    TObjectExData& operator=(const TObjectExData&) = delete;
    ~TObjectExData() override;

    const std::u16string& Name() const { return fName; }
    void SetName(std::u16string aValue) { fName = std::move(aValue); }
    // The attached object. This class never frees it (TAbstractFeatureSetObject does); whoever attaches
    // one must not replace one already attached.
    TObjectEx* UserData() const { return fUserData; }
    void SetUserData(TObjectEx* aValue) { fUserData = aValue; }

    // The name as a PostScript name: characters outside ASCII become "?", then only "!" .. "~" stay,
    // without the ten delimiters % ( ) / < > [ ] { }.
    void ForceValidName();

protected:
    std::u16string fName;
    TObjectEx* fUserData = nullptr;
};

enum class TOTFeatureSetState : uint8_t { fssMarkedForDeletion };
using TOpenTypeFeatureSetStates = TSet<TOTFeatureSetState>;

class TAbstractFeatureSetObject : public TObjectExData {
    QM_CLASS(TAbstractFeatureSetObject, TObjectExData, .LogTagName = u"DBG:FeatureSet")
public:
    // An empty object of aFeatureSet; the creator adds it to its owning list.
    explicit TAbstractFeatureSetObject(TOpenTypeFeatureSet* aFeatureSet);
    // Frees UserData. It neither leaves its lists nor touches the objects it refers to: the feature set
    // removes every reference to an object before its owning list destroys it.
    ~TAbstractFeatureSetObject() override;

    const std::u16string& Comment() const { return fComment; }
    void SetComment(std::u16string aValue) { fComment = std::move(aValue); }
    int32_t Id234() const { return fId234; }
    void SetId234(int32_t aValue) { fId234 = aValue; }
    TOpenTypeFeatureSetStates State() const { return fState; }
    void SetState(TOpenTypeFeatureSetStates aValue) { fState = aValue; }
    int32_t RefCount() const { return fRefCount; }
    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }

    // "Cannot assign "nil" to "%s"" for no source; otherwise AssignContent.
    void Assign(TAbstractFeatureSetObject* aObject);
    // Refuses a missing source, a source of another class (one derived from the receiver's is fine) and
    // a source of another feature set; otherwise AssignContentByRef. The receiver is unchanged on refusal.
    void AssignByRef(TAbstractFeatureSetObject* aObject);

    // The name shown in lists; the base gives Name.
    virtual std::u16string DisplayName() const;
    // The longer text of the layout views; the base gives DisplayName.
    virtual std::u16string DisplayNameEx() const;
    virtual bool Empty() const;
    // Name and Comment; called only by Assign.
    virtual void AssignContent(TAbstractFeatureSetObject* aSource);
    // Name and Comment; called only by AssignByRef.
    virtual void AssignContentByRef(TAbstractFeatureSetObject* aSource);
    // Clear, then Name and Comment as int32 length + UTF-16 code units each. aVersion is the project
    // version of the enclosing feature set; overrides pass it on.
    virtual void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion);
    virtual void SaveToProjectStreamQM14(TStream& aStream);
    virtual void SaveToUndoStream(TStream& aStream);
    // Empties the content; Name, Comment and Id234 stay.
    virtual void Clear();
    // Clear, then Name and Comment.
    virtual void AssignQM14(TAbstractFeatureSetObject* aSource);
    virtual void LoadFromUndoStream(TStream& aStream);
    virtual void ClearReferences();
    virtual void Reference();
    virtual void LoadFromFontStream(TOpenTypeFeatureFontStream& aStream);
    virtual void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer);

protected:
    std::u16string fComment;
    int32_t fId234 = 0;
    TOpenTypeFeatureSetStates fState;
    int32_t fRefCount = 0;
    TOpenTypeFeatureSet* fFeatureSet;
};

} // namespace qm
