#include "outline/layer_selection.h"

#include "fontdata/font_streams.h"
#include "foundation/enum_ordinals.h"
#include "rtl/streams.h"

namespace qm {

namespace {

int CompareSelectionIndexes(int32_t a, int32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A count read from a selection stream, checked against the bytes that follow before anything is
// allocated for it.
int32_t ReadSelectionCount(TStream& aStream, int64_t aItemSize, const char16_t* aListName) {
    const int32_t count = static_cast<int32_t>(fds_detail::ReadLE<4>(aStream, u"selection count"));
    if (count < 0) {
        RaiseFontExceptionFmt(u"Failed to read %s: negative count %d", {aListName, count});
    }
    const int64_t remaining = aStream.Remaining();
    if (static_cast<int64_t>(count) * aItemSize > remaining) {
        RaiseFontExceptionFmt(u"Failed to read %s: count %d needs %d bytes, %d left",
                              {aListName, count, static_cast<int64_t>(count) * aItemSize, remaining});
    }
    return count;
}

int32_t ReadSelectionInteger(TStream& aStream, const char16_t* aField) {
    return static_cast<int32_t>(static_cast<uint32_t>(fds_detail::ReadLE<4>(aStream, aField)));
}

template <class E> E ReadSelectionMode(TStream& aStream, const char16_t* aListName) {
    const auto ordinal = static_cast<int32_t>(fds_detail::ReadLE<1>(aStream, u"selection mode"));
    E mode{};
    if (!TryOrdinalToEnum(ordinal, mode)) {
        RaiseFontExceptionFmt(u"Failed to read %s: mode %d is unknown", {aListName, ordinal});
    }
    return mode;
}

// Assign of every list: the source saved into a memory stream and loaded back, so that a list assigned
// to itself keeps its items.
template <class L> void AssignSelectionThroughStream(L& aTarget, const L& aSource) {
    TMemoryStream stream;
    aSource.SaveToStream(stream);
    stream.SetPosition(0);
    aTarget.LoadFromStream(stream);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TElementSelection

void TElementSelection::SortByIndex() {
    Sort(CompareSelectionIndexes);
}

void TElementSelection::FromPoints(const TPointSelection& aPointSelection) {
    Clear();
    for (const TPointSelectionItem& item : aPointSelection) {
        AddSelection(item.ElementIndex);
    }
}

void TElementSelection::Assign(const TElementSelection& aSource) {
    AssignSelectionThroughStream(*this, aSource);
}

void TElementSelection::SaveToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (int32_t index : *this) {
        StreamWriteInteger(aStream, index);
    }
}

void TElementSelection::LoadFromStream(TStream& aStream) {
    const int32_t count = ReadSelectionCount(aStream, 4, u"element selection");
    std::vector<int32_t> items(static_cast<size_t>(count));
    for (int32_t& index : items) {
        index = ReadSelectionInteger(aStream, u"element index");
    }
    ReplaceItems(items);
}

// ---------------------------------------------------------------------------------------------------
// TContourSelection

void TContourSelection::AddFirstSelection(int32_t aContourIndex) {
    if (!Contains(aContourIndex)) {
        Insert(0, aContourIndex);
    }
}

void TContourSelection::SortByIndex() {
    Sort(CompareSelectionIndexes);
}

void TContourSelection::Assign(const TContourSelection& aSource) {
    AssignSelectionThroughStream(*this, aSource);
}

void TContourSelection::SaveToStream(TStream& aStream) const {
    fds_detail::WriteLE<1>(aStream, static_cast<uint8_t>(fContourSelectionMode));
    StreamWriteInteger(aStream, Count());
    for (int32_t index : *this) {
        StreamWriteInteger(aStream, index);
    }
}

void TContourSelection::LoadFromStream(TStream& aStream) {
    const auto mode = ReadSelectionMode<TContourSelectionMode>(aStream, u"contour selection");
    const int32_t count = ReadSelectionCount(aStream, 4, u"contour selection");
    std::vector<int32_t> items(static_cast<size_t>(count));
    for (int32_t& index : items) {
        index = ReadSelectionInteger(aStream, u"contour index");
    }
    fContourSelectionMode = mode;
    ReplaceItems(items);
}

// ---------------------------------------------------------------------------------------------------
// TPointSelection

void TPointSelection::AddSelection(int32_t aElementIndex, int32_t aPointIndex) {
    AddKey({aElementIndex, aPointIndex});
}

void TPointSelection::AddFirstSelection(int32_t aElementIndex, int32_t aPointIndex) {
    MoveKeyToFront({aElementIndex, aPointIndex});
}

void TPointSelection::RemoveSelection(int32_t aElementIndex, int32_t aPointIndex) {
    RemoveKey({aElementIndex, aPointIndex});
}

void TPointSelection::ToggleSelection(int32_t aElementIndex, int32_t aPointIndex) {
    ToggleKey({aElementIndex, aPointIndex});
}

bool TPointSelection::PointSelectionExists(int32_t aElementIndex, int32_t aPointIndex) const {
    return Contains({aElementIndex, aPointIndex});
}

void TPointSelection::SortByIndex() {
    Sort([](const TPointSelectionItem& a, const TPointSelectionItem& b) {
        if (a.ElementIndex != b.ElementIndex) {
            return CompareSelectionIndexes(a.ElementIndex, b.ElementIndex);
        }
        return CompareSelectionIndexes(a.PointIndex, b.PointIndex);
    });
}

void TPointSelection::PointInserted(int32_t aElementIndex, int32_t aPointIndex) {
    for (TPointSelectionItem& item : *this) {
        if (item.ElementIndex == aElementIndex && item.PointIndex >= aPointIndex) {
            ++item.PointIndex;
        }
    }
}

void TPointSelection::RestrictOnePerElement() {
    if (Count() < 2) {
        return;
    }
    SortByIndex();
    for (int32_t i = Count() - 1; i >= 1; --i) {
        if (Items(i).ElementIndex == Items(i - 1).ElementIndex) {
            Delete(i);
        }
    }
}

void TPointSelection::Assign(const TPointSelection& aSource) {
    AssignSelectionThroughStream(*this, aSource);
}

void TPointSelection::SaveToStream(TStream& aStream) const {
    fds_detail::WriteLE<1>(aStream, static_cast<uint8_t>(fPointSelectionMode));
    StreamWriteInteger(aStream, Count());
    for (const TPointSelectionItem& item : *this) {
        StreamWriteInteger(aStream, item.ElementIndex);
        StreamWriteInteger(aStream, item.PointIndex);
    }
}

void TPointSelection::LoadFromStream(TStream& aStream) {
    const auto mode = ReadSelectionMode<TPointSelectionMode>(aStream, u"point selection");
    const int32_t count = ReadSelectionCount(aStream, 8, u"point selection");
    std::vector<TPointSelectionItem> items(static_cast<size_t>(count));
    for (TPointSelectionItem& item : items) {
        item.ElementIndex = ReadSelectionInteger(aStream, u"element index");
        item.PointIndex = ReadSelectionInteger(aStream, u"point index");
    }
    fPointSelectionMode = mode;
    ReplaceItems(items);
}

// ---------------------------------------------------------------------------------------------------
// TAnchorSelection

void TAnchorSelection::AddSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) {
    AddKey({aAnchorClassIndex, aMark, aComponentIndex});
}

void TAnchorSelection::RemoveSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) {
    RemoveKey({aAnchorClassIndex, aMark, aComponentIndex});
}

void TAnchorSelection::ToggleSelection(int32_t aAnchorClassIndex, bool aMark, int32_t aComponentIndex) {
    ToggleKey({aAnchorClassIndex, aMark, aComponentIndex});
}

bool TAnchorSelection::AnchorSelectionExists(int32_t aAnchorClassIndex, bool aMark,
                                             int32_t aComponentIndex) const {
    return Contains({aAnchorClassIndex, aMark, aComponentIndex});
}

void TAnchorSelection::SortByIndex() {
    Sort([](const TAnchorSelectionItem& a, const TAnchorSelectionItem& b) {
        if (a.AnchorClassIndex != b.AnchorClassIndex) {
            return CompareSelectionIndexes(a.AnchorClassIndex, b.AnchorClassIndex);
        }
        if (a.Mark != b.Mark) {
            return a.Mark ? 1 : -1;
        }
        return CompareSelectionIndexes(a.ComponentIndex, b.ComponentIndex);
    });
}

bool TAnchorSelection::EqualAnchorSelection(TAnchorSelection& aAnchorSelection) {
    if (Count() != aAnchorSelection.Count()) {
        return false;
    }
    SortByIndex();
    aAnchorSelection.SortByIndex();
    return Vector() == aAnchorSelection.Vector();
}

void TAnchorSelection::Assign(const TAnchorSelection& aSource) {
    AssignSelectionThroughStream(*this, aSource);
}

void TAnchorSelection::SaveToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (const TAnchorSelectionItem& item : *this) {
        StreamWriteInteger(aStream, item.AnchorClassIndex);
        fds_detail::WriteLE<1>(aStream, item.Mark ? 1 : 0);
        StreamWriteInteger(aStream, item.ComponentIndex);
    }
}

void TAnchorSelection::LoadFromStream(TStream& aStream) {
    const int32_t count = ReadSelectionCount(aStream, 9, u"anchor selection");
    std::vector<TAnchorSelectionItem> items(static_cast<size_t>(count));
    for (TAnchorSelectionItem& item : items) {
        item.AnchorClassIndex = ReadSelectionInteger(aStream, u"anchor class index");
        item.Mark = fds_detail::ReadLE<1>(aStream, u"mark") != 0;
        item.ComponentIndex = ReadSelectionInteger(aStream, u"component index");
    }
    ReplaceItems(items);
}

} // namespace qm
