// The selection lists of a glyph layer: duplicate-free appending and the sort by index.

#include "outline/layer_selection.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qm;

// A pair counts as a duplicate only when both numbers match, so (2, 5) and (2, 1) stay side by
// side. Of the seven additions the second (0, 3) and the second (2, 5) are dropped. The list does
// not check ranges: negative indexes are stored like others.
TEST(LayerSelection, PointSelectionKeepsEachPairOnceAndSorts) {
    TPointSelection s;
    const std::vector<TPointSelectionItem> added{{2, 5}, {0, 3}, {2, 1}, {0, 3}, {-1, 7}, {2, 5}, {0, -4}};
    for (const auto& item : added) {
        s.AddSelection(item.ElementIndex, item.PointIndex);
    }
    EXPECT_EQ(s.Vector(), (std::vector<TPointSelectionItem>{{2, 5}, {0, 3}, {2, 1}, {-1, 7}, {0, -4}}));
    // Sorts by element first and by point within an element, both as signed numbers, so (-1, 7)
    // precedes (0, -4).
    s.SortByIndex();
    EXPECT_EQ(s.Vector(), (std::vector<TPointSelectionItem>{{-1, 7}, {0, -4}, {0, 3}, {2, 1}, {2, 5}}));
}

// A repeated index leaves the list unchanged, so the order is that of first appearance.
TEST(LayerSelection, ContourSelectionKeepsEachIndexOnce) {
    TContourSelection s;
    for (int32_t i : {3, 1, 3, 0, 1}) {
        s.AddSelection(i);
    }
    EXPECT_EQ(s.Vector(), (std::vector<int32_t>{3, 1, 0}));
}

// ---------------------------------------------------------------------------------------------------
// The four lists: editing, order, streams, Assign and the item notification.

#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <cstdio>
#include <string>

namespace QM_UNITY_ID {
namespace {

// Turns spaced hex text into bytes. The digits are paired after the spaces are removed, so the
// grouping in the literals is free; a single digit left over at the end is dropped.
std::vector<uint8_t> SelectionBytesFromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : hex) {
        if (c != ' ') {
            digits += c;
        }
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Brings a spaced literal into the form SelectionHexOf produces. The letters are not converted, so
// expected literals have to be written in upper case.
std::string SelectionHexDigits(const std::string& spaced) {
    std::string digits;
    for (char c : spaced) {
        if (c != ' ') {
            digits += c;
        }
    }
    return digits;
}

std::string SelectionHexOf(const TMemoryStream& stream) {
    std::string hex;
    // Two digits and the terminating zero.
    char buf[3];
    for (uint8_t b : stream.ToBytes()) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        hex += buf;
    }
    return hex;
}

template <class L> std::string SavedSelectionHex(const L& list) {
    TMemoryStream stream;
    list.SaveToStream(stream);
    return SelectionHexOf(stream);
}

template <class L> void LoadSelectionHex(L& list, const std::string& hex) {
    TBytesStream stream(SelectionBytesFromHex(hex));
    list.LoadFromStream(stream);
    // Checks that the list consumed exactly its own record, since a stream can carry further data
    // behind it.
    EXPECT_EQ(stream.Position(), stream.Size()) << hex;
}

} // namespace

// All three lists hold the keys 7, 8, 9, 3 when 3 is put first. Elements and points take the
// present key out and insert it at the front, whereas the contour list leaves a present key where
// it is.
TEST(LayerSelection, AddFirstMovesAnElementOrPointButAContourKeepsItsPlace) {
    TElementSelection elements;
    TContourSelection contours;
    TPointSelection points;
    for (int32_t i : {7, 8, 9, 3}) {
        elements.AddSelection(i);
        contours.AddSelection(i);
        points.AddSelection(i, 1);
    }
    elements.AddFirstSelection(3);
    contours.AddFirstSelection(3);
    points.AddFirstSelection(3, 1);
    EXPECT_EQ(elements.Vector(), (std::vector<int32_t>{3, 7, 8, 9}));
    EXPECT_EQ(contours.Vector(), (std::vector<int32_t>{7, 8, 9, 3}));
    EXPECT_EQ(points.Vector(), (std::vector<TPointSelectionItem>{{3, 1}, {7, 1}, {8, 1}, {9, 1}}));
    // An absent key goes to the front in all three.
    elements.AddFirstSelection(5);
    contours.AddFirstSelection(5);
    points.AddFirstSelection(5, 0);
    EXPECT_EQ(elements.Items(0), 5);
    EXPECT_EQ(contours.Items(0), 5);
    EXPECT_EQ(points.Items(0), (TPointSelectionItem{5, 0}));
    EXPECT_EQ(contours.Count(), 5);
}

// Toggling adds an absent key and removes a present one: 4, 2 and 4 again leave just 2. Adding the
// present 2 and removing the absent 9 then change nothing.
TEST(LayerSelection, RemoveToggleExistsAndFindFirst) {
    TElementSelection e;
    e.ToggleSelection(4);
    e.ToggleSelection(2);
    e.ToggleSelection(4);
    e.AddSelection(2);
    e.RemoveSelection(9);
    EXPECT_EQ(e.Vector(), (std::vector<int32_t>{2}));
    EXPECT_TRUE(e.SelectionExists(2));
    EXPECT_FALSE(e.SelectionExists(4));

    TContourSelection c;
    c.AddSelection(1);
    c.ToggleSelection(1);
    c.ToggleSelection(6);
    EXPECT_TRUE(c.ContourSelectionExists(6));
    c.RemoveSelection(6);
    EXPECT_TRUE(c.IsEmpty());

    TPointSelection p;
    p.AddSelection(1, 2);
    p.ToggleSelection(1, 3);
    p.ToggleSelection(1, 2);
    EXPECT_FALSE(p.PointSelectionExists(1, 2));
    EXPECT_TRUE(p.PointSelectionExists(1, 3));
    p.RemoveSelection(1, 3);
    EXPECT_TRUE(p.IsEmpty());

    // An anchor item is identified by all three of its values. The repeated (3, true, 0) is
    // dropped, but (3, false, 0) is a separate item, which gives the count of 2.
    TAnchorSelection a;
    a.AddSelection(3, true, 0);
    a.AddSelection(3, true, 0);
    a.ToggleSelection(3, false, 0);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_TRUE(a.AnchorSelectionExists(3, false, 0));
    EXPECT_FALSE(a.AnchorSelectionExists(3, true, 1));
    a.RemoveSelection(3, true, 0);
    a.ToggleSelection(3, false, 0);
    EXPECT_TRUE(a.IsEmpty());

    // FindFirst: the position in this list of the first item the other one also holds.
    TElementSelection other;
    EXPECT_EQ(TElementSelection().FindFirst(other), -1);
    e.AddSelection(5);
    e.AddSelection(7);
    other.AddSelection(7);
    other.AddSelection(5);
    // The order of the searched list decides. It holds 2, 5, 7 and the other one 7, 5, so the
    // answer is the position of 5, although 7 comes first in the other list.
    EXPECT_EQ(e.FindFirst(other), 1);
    other.Clear();
    other.AddSelection(8);
    EXPECT_EQ(e.FindFirst(other), -1);
    TAnchorSelection a2, b2;
    a2.AddSelection(1, false, 0);
    a2.AddSelection(1, true, 0);
    b2.AddSelection(1, true, 0);
    EXPECT_EQ(a2.FindFirst(b2), 1);
}

TEST(LayerSelection, PointInsertedRestrictOnePerElementAndFromPoints) {
    TPointSelection p;
    for (const TPointSelectionItem& item : std::vector<TPointSelectionItem>{{2, 3}, {2, 4}, {2, 9}, {1, 4}}) {
        p.AddSelection(item.ElementIndex, item.PointIndex);
    }
    // Keeps the selection on the same points after an insertion: in element 2 the indexes from 4
    // upwards move by one, so 4 becomes 5 and 9 becomes 10. Index 3 lies before the insertion and
    // (1, 4) belongs to another element, so both stay.
    p.PointInserted(2, 4);
    EXPECT_EQ(p.Vector(), (std::vector<TPointSelectionItem>{{2, 3}, {2, 5}, {2, 10}, {1, 4}}));

    TElementSelection e;
    e.AddSelection(9);
    // Replaces the previous content, here the 9, with each element of the points once, in order of
    // first appearance: 2, then 1.
    e.FromPoints(p);
    EXPECT_EQ(e.Vector(), (std::vector<int32_t>{2, 1}));

    TPointSelection r;
    for (const TPointSelectionItem& item : std::vector<TPointSelectionItem>{{2, 5}, {1, 7}, {2, 1}, {1, 3}}) {
        r.AddSelection(item.ElementIndex, item.PointIndex);
    }
    // Keeps the lowest point index of each element, not the first one added, and leaves the list
    // ordered by element: of (2, 5) and (2, 1) the latter remains.
    r.RestrictOnePerElement();
    EXPECT_EQ(r.Vector(), (std::vector<TPointSelectionItem>{{1, 3}, {2, 1}}));
    TPointSelection one;
    one.AddSelection(4, 9);
    one.AddSelection(4, 9);
    one.RestrictOnePerElement();
    EXPECT_EQ(one.Vector(), (std::vector<TPointSelectionItem>{{4, 9}}));
}

TEST(LayerSelection, AnchorSortAndEquality) {
    TAnchorSelection a;
    a.AddSelection(2, true, 0);
    a.AddSelection(1, true, 1);
    a.AddSelection(2, false, 3);
    a.AddSelection(1, true, 0);
    a.AddSelection(1, false, 5);
    TAnchorSelection b;
    b.AddSelection(1, false, 5);
    b.AddSelection(2, false, 3);
    b.AddSelection(1, true, 0);
    b.AddSelection(2, true, 0);
    b.AddSelection(1, true, 1);
    // The comparison ignores the order of adding by sorting both lists, so it changes its argument
    // as well as the list it is called on.
    EXPECT_TRUE(a.EqualAnchorSelection(b));
    // Ordered by the first number, then false before true, then by the last number.
    const std::vector<TAnchorSelectionItem> sorted{
        {1, false, 5}, {1, true, 0}, {1, true, 1}, {2, false, 3}, {2, true, 0}};
    EXPECT_EQ(a.Vector(), sorted); // both are left sorted
    EXPECT_EQ(b.Vector(), sorted);
    // First the counts differ, four items against five; after the next addition the counts agree
    // again, but (2, true, 1) stands against (2, true, 0).
    b.RemoveSelection(2, true, 0);
    EXPECT_FALSE(a.EqualAnchorSelection(b));
    b.AddSelection(2, true, 1);
    EXPECT_FALSE(a.EqualAnchorSelection(b));

    TElementSelection e;
    for (int32_t i : {4, -1, 9, 0}) {
        e.AddSelection(i);
    }
    e.SortByIndex();
    EXPECT_EQ(e.Vector(), (std::vector<int32_t>{-1, 0, 4, 9}));
    TContourSelection c;
    for (int32_t i : {4, 2, 3}) {
        c.AddSelection(i);
    }
    c.SortByIndex();
    EXPECT_EQ(c.Vector(), (std::vector<int32_t>{2, 3, 4}));
}

TEST(LayerSelectionStreams, FixturesOfTheFourLists) {
    TElementSelection e;
    e.AddSelection(3);
    e.AddSelection(-2);
    // A count followed by the indexes, each as a 32-bit number with the low byte first; -2 becomes
    // FE FF FF FF. The element and anchor lists have no mode byte in front, unlike the contour and
    // point lists.
    EXPECT_EQ(SavedSelectionHex(e), SelectionHexDigits("02000000 03000000 FEFFFFFF"));

    TContourSelection c;
    // The mode bytes of the two kinds of list are numbered differently: 1 means rotate and skew
    // for contours but resize for points, where rotate and skew is 2. A byte must not be carried
    // over from one list to the other.
    c.fContourSelectionMode = TContourSelectionMode::csmRotateAndSkew;
    c.AddSelection(258);
    EXPECT_EQ(SavedSelectionHex(c), SelectionHexDigits("01 01000000 02010000"));

    TPointSelection p;
    p.fPointSelectionMode = TPointSelectionMode::psmResize;
    p.AddSelection(1, 200);
    EXPECT_EQ(SavedSelectionHex(p), SelectionHexDigits("01 01000000 01000000 C8000000"));

    TAnchorSelection a;
    a.AddSelection(5, true, 1);
    a.AddSelection(5, false, 0);
    EXPECT_EQ(SavedSelectionHex(a), SelectionHexDigits("02000000 05000000 01 01000000 05000000 00 00000000"));

    // Loading appends what it reads, duplicates included, after clearing; a mark byte other than 0 is True.
    TPointSelection loaded;
    loaded.AddSelection(9, 9);
    // Reading does not go through the duplicate check of AddSelection, so a stored list comes back
    // exactly as written, while the earlier (9, 9) is gone.
    LoadSelectionHex(loaded, "02 02000000 01000000 05000000 01000000 05000000");
    EXPECT_EQ(loaded.fPointSelectionMode, TPointSelectionMode::psmRotateAndSkew);
    EXPECT_EQ(loaded.Vector(), (std::vector<TPointSelectionItem>{{1, 5}, {1, 5}}));

    TAnchorSelection anchors;
    // The mark byte 2A is read as true and the last field is signed, so FFFFFFFF gives -1.
    LoadSelectionHex(anchors, "01000000 07000000 2A FFFFFFFF");
    EXPECT_EQ(anchors.Vector(), (std::vector<TAnchorSelectionItem>{{7, true, -1}}));

    TContourSelection contours;
    LoadSelectionHex(contours, "00 03000000 04000000 04000000 01000000");
    EXPECT_EQ(contours.fContourSelectionMode, TContourSelectionMode::csmResize);
    EXPECT_EQ(contours.Vector(), (std::vector<int32_t>{4, 4, 1}));

    TElementSelection elements;
    LoadSelectionHex(elements, "00000000");
    EXPECT_TRUE(elements.IsEmpty());
}

TEST(LayerSelectionStreams, BadStreamsNameTheFieldAndLeaveTheListAsItWas) {
    // Each record breaks off or turns invalid at a later field than the ones checked before it. In
    // the last one the count of 2 needs 16 bytes of items and 12 follow, so the count itself is
    // reported.
    const struct {
        const char* hex;
        const char* field;
    } points[] = {
        {"", "selection mode"},
        {"03 00000000", "mode 3"},
        {"00 0100", "selection count"},
        {"00 FFFFFF7F", "count 2147483647"},
        {"00 FFFFFFFF", "negative count"},
        {"00 02000000 01000000 02000000 01000000", "count 2"},
    };
    for (const auto& c : points) {
        // Starts from a known item and mode, so that the checks after the failed load can show
        // that neither was replaced.
        TPointSelection p;
        p.fPointSelectionMode = TPointSelectionMode::psmResize;
        p.AddSelection(4, 2);
        TBytesStream stream(SelectionBytesFromHex(c.hex));
        try {
            p.LoadFromStream(stream);
            ADD_FAILURE() << "accepted " << c.hex;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << c.hex << ": " << e.what();
        }
        EXPECT_EQ(p.Vector(), (std::vector<TPointSelectionItem>{{4, 2}})) << c.hex;
        EXPECT_EQ(p.fPointSelectionMode, TPointSelectionMode::psmResize) << c.hex;
    }
    TAnchorSelection a;
    // One anchor item takes 9 bytes, four, one and four, and 8 follow the count.
    TBytesStream shortAnchors(SelectionBytesFromHex("01000000 07000000 01 000000"));
    EXPECT_THROW(a.LoadFromStream(shortAnchors), Exception);
    TContourSelection c;
    // Mode 2 is valid for points but beyond the two modes of the contour list.
    TBytesStream badMode(SelectionBytesFromHex("02 00000000"));
    EXPECT_THROW(c.LoadFromStream(badMode), FontException);
    TElementSelection e;
    // The count is 1073741824. At four bytes per index that makes 4294967296 bytes, which would
    // wrap to 0 in 32-bit arithmetic and so pass a careless length check.
    TBytesStream hostile(SelectionBytesFromHex("00000040"));
    EXPECT_THROW(e.LoadFromStream(hostile), FontException);
}

TEST(LayerSelection, AssignCopiesItemsAndModeAndKeepsASelfAssignment) {
    TPointSelection source;
    source.fPointSelectionMode = TPointSelectionMode::psmRotateAndSkew;
    source.AddSelection(2, 1);
    source.AddSelection(0, 4);
    TPointSelection target;
    target.AddSelection(7, 7);
    target.Assign(source);
    EXPECT_EQ(target.Vector(), source.Vector());
    EXPECT_EQ(target.fPointSelectionMode, TPointSelectionMode::psmRotateAndSkew);
    // Clearing the target before copying would empty the list when source and target are the same
    // object, so the items have to survive this call.
    target.Assign(target);
    EXPECT_EQ(target.Vector(), source.Vector());

    TContourSelection c;
    c.fContourSelectionMode = TContourSelectionMode::csmRotateAndSkew;
    c.AddSelection(3);
    TContourSelection c2;
    c2.Assign(c);
    EXPECT_EQ(c2.Vector(), (std::vector<int32_t>{3}));
    EXPECT_EQ(c2.fContourSelectionMode, TContourSelectionMode::csmRotateAndSkew);
    c2.Assign(c2);
    EXPECT_EQ(c2.Vector(), (std::vector<int32_t>{3}));

    TElementSelection e;
    e.AddSelection(1);
    e.AddSelection(0);
    e.Assign(e);
    EXPECT_EQ(e.Vector(), (std::vector<int32_t>{1, 0}));
    TAnchorSelection a;
    a.AddSelection(1, true, 2);
    TAnchorSelection a2;
    a2.Assign(a);
    a2.Assign(a2);
    EXPECT_EQ(a2.Vector(), a.Vector());
}

TEST(LayerSelection, ItemNotificationFiresOncePerItem) {
    TPointSelection p;
    int changes = 0;
    p.fOnItemChange = [&changes] { ++changes; };
    p.AddSelection(1, 1);
    p.AddSelection(1, 1); // present: nothing
    p.AddSelection(1, 2);
    p.AddSelection(1, 3);
    EXPECT_EQ(changes, 3);
    // Sorting and shifting indexes raise no notification, although the shift changes the stored
    // items: points 1, 2 and 3 become 2, 3 and 4.
    p.SortByIndex();
    p.PointInserted(1, 0);
    EXPECT_EQ(changes, 3);
    // (1, 4) is present by now, because the insertion above shifted (1, 3) to it. Moving it to the
    // front therefore signals twice, which takes the count from 3 to 5.
    p.AddFirstSelection(1, 4); // removed and inserted
    EXPECT_EQ(changes, 5);
    p.Clear(); // three items
    EXPECT_EQ(changes, 8);

    // A copy keeps its own hook (none), and assigning into a hooked list signals that list.
    p.AddSelection(2, 2);
    // The addition to p just above brought the count to 9. The copy does not take the hook along,
    // so adding to it leaves the count there.
    TPointSelection copy(p);
    copy.AddSelection(3, 3);
    EXPECT_EQ(changes, 9);
    TPointSelection other;
    other.AddSelection(5, 5);
    // The hook belongs to the receiving list and survives the assignment; it reports the removal
    // of (2, 2) and the arrival of (5, 5).
    p = other; // one removed, one added
    EXPECT_EQ(changes, 11);
    EXPECT_EQ(p.Vector(), other.Vector());

    TContourSelection c;
    int contourChanges = 0;
    c.fOnItemChange = [&contourChanges] { ++contourChanges; };
    c.AddSelection(1);
    // A present contour keeps its place, so nothing is signalled here; the two changes come from
    // the addition and from the toggle that removes it.
    c.AddFirstSelection(1);
    c.ToggleSelection(1);
    EXPECT_EQ(contourChanges, 2);
}

} // namespace QM_UNITY_ID
