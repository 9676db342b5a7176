/*
 * Provides the base behaviour of feature set objects: name and comment, a reference count, owned
 * user data, and the checks in front of assignment. Assign and AssignByRef validate the source and
 * then call the virtual AssignContent or AssignContentByRef, which derived classes extend. The
 * stream methods follow the same pattern, with a derived class calling the base first and then
 * handling its own fields.
 */
#include "layout/model/feature_set_object.h"

#include "fontdata/records/font_vocabulary.h"
#include "fontdata/streams/font_streams.h"

namespace qm {

TObjectExData::~TObjectExData() = default;

void TObjectExData::ForceValidName() {
    fName = SanitizePostScriptName(fName);
}

TAbstractFeatureSetObject::TAbstractFeatureSetObject(TOpenTypeFeatureSet* aFeatureSet)
    : fFeatureSet(aFeatureSet) {}

TAbstractFeatureSetObject::~TAbstractFeatureSetObject() {
    // The object owns its user data, so whoever attaches it must not delete it as well.
    delete fUserData;
    fUserData = nullptr;
}

void TAbstractFeatureSetObject::Assign(TAbstractFeatureSetObject* aObject) {
    if (aObject == nullptr) {
        RaiseError(u"Cannot assign \"nil\" to \"%s\"", {ClassName()});
    }
    AssignContent(aObject);
}

void TAbstractFeatureSetObject::AssignByRef(TAbstractFeatureSetObject* aObject) {
    if (aObject == nullptr) {
        RaiseError(u"Cannot assign \"nil\" to \"%s\"", {ClassName()});
    }
    if (!aObject->ClassType().InheritsFrom(ClassType())) {
        RaiseError(u"Cannot assign \"%s\" to \"%s\"", {aObject->ClassName(), ClassName()});
    }
    // Copying by reference may share pointers to objects of the feature set, which would be
    // foreign in another one.
    if (aObject->FeatureSet() != FeatureSet()) {
        RaiseError(
            u"Cannot assign \"%s\" by reference to \"%s\" because they are not part of the same featureset!",
            {aObject->ClassName(), ClassName()});
    }
    AssignContentByRef(aObject);
}

std::u16string TAbstractFeatureSetObject::DisplayName() const {
    return fName;
}

std::u16string TAbstractFeatureSetObject::DisplayNameEx() const {
    return DisplayName();
}

bool TAbstractFeatureSetObject::Empty() const {
    return false;
}

void TAbstractFeatureSetObject::AssignContent(TAbstractFeatureSetObject* aSource) {
    fName = aSource->fName;
    fComment = aSource->fComment;
}

void TAbstractFeatureSetObject::AssignContentByRef(TAbstractFeatureSetObject* aSource) {
    fName = aSource->fName;
    fComment = aSource->fComment;
}

void TAbstractFeatureSetObject::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    (void)aVersion;
    // This is a virtual call: it resets the derived fields too, before the derived reader fills
    // them. The base version does nothing, so an empty stored name leaves the previous one.
    Clear();
    // A length of 0 or less reads nothing and leaves the field as it is.
    std::u16string name = StreamReadUnicodeString(aStream);
    if (!name.empty()) {
        fName = std::move(name);
    }
    std::u16string comment = StreamReadUnicodeString(aStream);
    if (!comment.empty()) {
        fComment = std::move(comment);
    }
}

void TAbstractFeatureSetObject::SaveToProjectStreamQM14(TStream& aStream) {
    StreamWriteUnicodeString(aStream, fName);
    StreamWriteUnicodeString(aStream, fComment);
}

void TAbstractFeatureSetObject::SaveToUndoStream(TStream& aStream) {
    (void)aStream;
}

void TAbstractFeatureSetObject::Clear() {}

void TAbstractFeatureSetObject::AssignQM14(TAbstractFeatureSetObject* aSource) {
    if (aSource == nullptr) {
        RaiseError(u"Cannot assign \"nil\" to \"%s\"", {ClassName()});
    }
    // Clear empties derived content as well, and just name and comment are copied afterwards.
    Clear();
    fName = aSource->fName;
    fComment = aSource->fComment;
}

void TAbstractFeatureSetObject::LoadFromUndoStream(TStream& aStream) {
    (void)aStream;
}

// Starts a new count. Reference adds one per call and nothing here subtracts, so a recount has to
// begin with this call.
void TAbstractFeatureSetObject::ClearReferences() {
    fRefCount = 0;
}

void TAbstractFeatureSetObject::Reference() {
    ++fRefCount;
}

void TAbstractFeatureSetObject::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    (void)aStream;
}

void TAbstractFeatureSetObject::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    (void)aStream;
    (void)aOptimizer;
}

} // namespace qm
