// Mark-to-base, mark-to-mark, mark-to-ligature and cursive attachment: reading the font subtables into
// classes, pairs and glyph anchors, hostile tables, writing them back (NULL offsets where a base has no
// anchor), and the application to a glyph run.

#include "layout/gpos_test_font.h"

#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_table_records.h"
#include "layout/model/lookup_subtable_records.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

// Marks acute, grave (class 0, grave's anchor in format 2) and dotbelow (class 1) on the bases a and b;
// b has no anchor of class 1, b's class 0 anchor is format 3.
const std::vector<uint32_t> kMarkBaseWords = {
    1, 12,  22,  2,  30,  64,                               // header
    1, 3,   7,   8,  9,                                     // mark coverage
    1, 2,   1,   2,                                         // base coverage
    3, 0,   14,  0,  20,  1,      28,                       // MarkArray
    1, 250, 500, 2,  260, 510,    3,  1,   240, 0xFFEC,     // mark anchors
    2, 10,  16,  22, 0,                                     // BaseArray
    1, 500, 700, 1,  500, 0xFFF6, 3,  520, 720, 0,      0}; // base anchors
// Where kMarkBaseWords has its mark coverage, MarkArray and BaseArray, in bytes.
constexpr size_t kMarkBaseMarkCoverageAt = 12;
// 30 is the 12-byte header plus 10 bytes of mark coverage and 8 of base coverage. These positions
// are counted by hand from the words above, so adding or removing a word there means changing them
// too.
constexpr size_t kMarkBaseMarkArrayAt = 30;
// 64 follows the MarkArray's 14 bytes (a count and three records of 4) and 20 bytes of mark
// anchors, 6 + 8 + 6, the format 2 anchor being one word longer.
constexpr size_t kMarkBaseBaseArrayAt = 64;
// The word of kMarkBaseWords at a byte offset.
constexpr size_t WordIndex(size_t aByteOffset) {
    // Two bytes per word: byte 30 is word 15, the markCount of 3. An odd offset would round down
    // to the word that contains it.
    return aByteOffset / 2;
}

// Acute on the ligature f with three components; the middle one has no anchor.
const std::vector<uint32_t> kMarkLigatureWords = {1, 12,  18,  1, 24, 36, 1, 1, 7,  1, 1,   6,   1, 0,   6,
                                                  1, 100, 500, 1, 4,  3,  8, 0, 14, 1, 200, 600, 1, 800, 600};

// a has an exit anchor only, b an entry and an exit anchor.
const std::vector<uint32_t> kCursiveWords = {1, 14, 2,    0,   22, 28, 34, 1, 2,   1,
                                             2, 1,  1000, 100, 1,  0,  0,  1, 900, 50};

// Turns a word table into the big-endian bytes of a font table. Negative coordinates are given in
// two's complement, so 0xFFEC comes out as the bytes FF EC and is read as -20.
std::vector<uint8_t> WordBytes(const std::vector<uint32_t>& aWords) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : aWords) {
        // The words are held in 32 bits, but every offset in the tables counts two bytes per word,
        // so the value is narrowed to 16 bits before it is appended.
        AppendBigEndian(bytes, static_cast<uint16_t>(word));
    }
    return bytes;
}

// The big-endian word at a byte offset, not at a word index: offsets from the table layouts go in
// as they are, while indices into the word tables need WordIndex.
uint16_t WordAt(const std::vector<uint8_t>& aBytes, size_t aOffset) {
    return TBoundedReader(aBytes).Read<uint16_t>(static_cast<int64_t>(aOffset), u"word");
}

// The word tables name glyphs by index: 1 and 2 are a and b, 6 is f, and 7, 8 and 9 are acute,
// grave and dotbelow. The order in which glyphs are added to the font is therefore part of the
// test data.
class GPOSMarkAttachment : public GPOSTestFont {
protected:
    GPOSMarkAttachment() {
        // Grave has to come before dotbelow: the mark coverage lists them as 8 and 9, right after
        // acute at 7. Swapping the two calls would give each the other's class and anchor.
        F.Add(u"grave", 0x300, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"dotbelow", 0x323, 0, TGlyphOpenTypeType::gotMark);
    }
    // Takes a table as words; the byte overload below does the reading and is called directly
    // where a table is cut short or comes from our own writer.
    template <class TSub> TSub* Read(int32_t aKind, const std::vector<uint32_t>& aWords) {
        return Read<TSub>(aKind, WordBytes(aWords));
    }
    // Reads a subtable into the current lookup, or into a new one when the kind changes. Repeated
    // reads of one kind in a test thus share fLookup, and flags set on it hold for all of those
    // subtables.
    template <class TSub> TSub* Read(int32_t aKind, const std::vector<uint8_t>& aBytes) {
        if (fLookup == nullptr || fLookup->GetLookupType() != aKind) {
            fLookup = Set()->AddLookup(aKind);
        }
        // The cast is unchecked, so aKind and TSub must agree: 3 goes with
        // TGPOSMarkToXXXLookupSub, 6 with TGPOSMarkToLigatureLookupSub and 7 with
        // TGPOSCursiveLookupSub. The subtable joins the lookup before its bytes are read, and
        // nothing here takes it out again when the load throws.
        auto* sub = static_cast<TSub*>(fLookup->AddSubTable());
        TOpenTypeFeatureFontStream stream(aBytes);
        sub->LoadFromFontStream(stream);
        return sub;
    }
    // "x,y" of the default master's anchor, "-" when there is none.
    std::string Anchor(const std::u16string& aGlyph, TAnchorClass* aClass, bool aMark,
                       int32_t aComponent = 0) {
        // aMark picks the side of the attachment: true for a mark's own anchor or a cursive entry,
        // false for a base anchor or a cursive exit. aComponent counts from 0, so a ligature of
        // three components has 0 to 2.
        const TOTGPOSAnchor* anchor =
            Set()->Anchors()->FindAnchor(F.G(aGlyph), aClass, aMark, aComponent, F.Default);
        if (!IsAnchorValid(anchor)) {
            return "-";
        }
        return std::to_string(anchor->fXCoord) + "," + std::to_string(anchor->fYCoord);
    }
    // One text per class, in list order, with the glyph names of a class joined by a plus sign, as
    // in "acute+grave". Comparing the whole vector checks both the grouping and the order of the
    // classes.
    static std::vector<std::string> ClassTexts(const TGlyphClassReferenceList& aList) {
        std::vector<std::string> texts;
        for (const TGlyphClass* glyphClass : aList) {
            texts.push_back(ClassText(glyphClass));
        }
        return texts;
    }

    // Null until the first Read of a test, so SetFlags or AddSubTable may be called on it after a
    // Read and not before.
    TAbstractFeatureSetLookup* fLookup = nullptr;
};

// Marks of one mark class become one glyph class, and each mark class gets its own anchor class
// and pair, in class order: pair 0 belongs to acute and grave, pair 1 to dotbelow. The bases a and
// b share one glyph class although b lacks an anchor for the second mark class.
TEST_F(GPOSMarkAttachment, ReadsMarkToBaseIntoClassesPairsAndAnchors) {
    auto* sub = Read<TGPOSMarkToXXXLookupSub>(3, kMarkBaseWords);
    EXPECT_EQ(ClassTexts(sub->Marks()), (std::vector<std::string>{"acute+grave", "dotbelow"}));
    EXPECT_EQ(ClassTexts(sub->Bases()), (std::vector<std::string>{"a+b"}));
    // The first six characters are compared, as the prefix tells mark classes from base classes;
    // the rest of the name is left open.
    EXPECT_EQ(sub->Marks().Items(0)->Name().substr(0, 6), u"M2B_M_");
    EXPECT_EQ(sub->Bases().Items(0)->Name().substr(0, 6), u"M2B_B_");
    ASSERT_EQ(sub->Pairs().Count(), 2);
    TAnchorClass* top = sub->Pairs().Items(0)->AnchorClass();
    TAnchorClass* bottom = sub->Pairs().Items(1)->AnchorClass();
    EXPECT_NE(top, bottom);
    EXPECT_EQ(Anchor(u"acute", top, true), "250,500");
    EXPECT_EQ(Anchor(u"grave", top, true), "260,510"); // format 2: the point index is dropped
    // The y coordinate is stored as 0xFFEC, which is -20 as a signed word; read as unsigned it
    // would give 65516.
    EXPECT_EQ(Anchor(u"dotbelow", bottom, true), "240,-20");
    EXPECT_EQ(Anchor(u"a", top, false), "500,700");
    EXPECT_EQ(Anchor(u"a", bottom, false), "500,-10");
    EXPECT_EQ(Anchor(u"b", top, false), "520,720");
    EXPECT_EQ(Anchor(u"b", bottom, false), "-");
    EXPECT_EQ(sub->ItemCount(), 6);

    // The same subtable again: new anchor classes, the same glyph classes.
    const int32_t anchorClasses = Set()->AnchorClasses()->Count();
    // Two more anchor classes are expected because the table has two mark classes. Sharing them
    // between subtables would let one subtable's anchors overwrite the other's on the same glyph,
    // whereas glyph classes hold just members and can be reused.
    auto* again = Read<TGPOSMarkToXXXLookupSub>(3, kMarkBaseWords);
    EXPECT_EQ(Set()->AnchorClasses()->Count(), anchorClasses + 2);
    EXPECT_EQ(again->Marks().Items(0), sub->Marks().Items(0));
    EXPECT_NE(again->Pairs().Items(0)->AnchorClass(), top);
}

// Each case spoils one word of a good table or shortens its bytes. The read must throw, and the
// count of anchor classes must be the same before and after, so a table rejected halfway leaves
// none behind.
TEST_F(GPOSMarkAttachment, HostileTablesRaiseBeforeCreatingAnythingAndForeignGlyphsAreSkipped) {
    struct Case {
        const char* name;
        size_t word;
        uint32_t value;
        size_t truncateTo;
    };
    // The MarkRecords start at byte 32, after the 2-byte count. The third one, dotbelow's, is at
    // 40, so the second case changes word 20 from class 1 to 5 where markClassCount is 2.
    constexpr size_t markRecords = kMarkBaseMarkArrayAt + kMarkArrayHeadLayout.Size;
    // The base anchor offsets start at byte 66, two per base. That of b for class 0 is at 70, word
    // 35; changed from 22 to 200 it points to byte 264 of a 96-byte table.
    constexpr size_t baseRecords = kMarkBaseBaseArrayAt + kBaseArrayHeadLayout.Size;
    // A truncateTo of 0 keeps the full length. The case that cuts the BaseArray writes 1 over a
    // posFormat that is 1 already, so the shortening to 68 bytes is its one change: one base
    // anchor offset is left of the four that baseCount calls for.
    const Case cases[] = {
        {"markCount differs from the coverage",
         WordIndex(kMarkBaseMarkArrayAt + kMarkArrayHeadLayout.OffsetOf(u"markCount")), 2, 0},
        {"markClass not below markClassCount",
         WordIndex(markRecords + 2 * kMarkRecordLayout.Size + kMarkRecordLayout.OffsetOf(u"markClass")), 5,
         0},
        // base b's anchor of class 0
        {"base anchor offset outside the table", WordIndex(baseRecords + 2 * 2), 200, 0},
        {"mark array offset outside the table",
         WordIndex(kMarkBasePosFormat1Layout.OffsetOf(u"markArrayOffset")), 4000, 0},
        {"BaseArray cut short", 0, 1, baseRecords + 2},
        {"posFormat 2", WordIndex(kMarkBasePosFormat1Layout.OffsetOf(u"posFormat")), 2, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words = kMarkBaseWords;
        words[c.word] = c.value;
        std::vector<uint8_t> bytes = WordBytes(words);
        if (c.truncateTo != 0) {
            bytes.resize(c.truncateTo);
        }
        // Taken anew for every case, so that a class left behind by one case is reported under
        // that case's name and not under the following ones too.
        const int32_t anchorClasses = Set()->AnchorClasses()->Count();
        EXPECT_THROW(Read<TGPOSMarkToXXXLookupSub>(3, bytes), Exception) << c.name;
        EXPECT_EQ(Set()->AnchorClasses()->Count(), anchorClasses) << c.name;
    }
    std::vector<uint32_t> words = kMarkBaseWords;
    // dotbelow's coverage entry names a glyph the font lacks
    words[WordIndex(kMarkBaseMarkCoverageAt + kCoverageFormat1HeadLayout.Size + 2 * 2)] = 500;
    // Unlike the damaged tables, an unknown glyph index does not make the read fail. Coverage 7,
    // 8, 500 is still in ascending order; the mark at 500 is dropped, and as it was the sole
    // member of class 1, one mark class remains.
    auto* sub = Read<TGPOSMarkToXXXLookupSub>(3, words);
    EXPECT_EQ(ClassTexts(sub->Marks()), (std::vector<std::string>{"acute+grave"}));
}

TEST_F(GPOSMarkAttachment, WritesNullBaseAnchorsAndLeavesMarksWithoutAnchorOut) {
    auto* sub = Read<TGPOSMarkToXXXLookupSub>(3, kMarkBaseWords);
    TAnchorClass* top = sub->Pairs().Items(0)->AnchorClass();
    // Grave stays in its glyph class and loses just its anchor, so the writer has to notice the
    // missing anchor by itself.
    Set()->Anchors()->DeleteAnchor(F.G(u"grave"), top, true, 0, F.Default);
    const std::vector<uint8_t> bytes = WriteSubTableAlone(sub);
    // Still two classes: acute alone keeps the first one in use after grave has dropped out.
    EXPECT_EQ(WordAt(bytes, kMarkBasePosFormat1Layout.OffsetOf(u"markClassCount")), 2);
    // The BaseArray follows the header.
    constexpr size_t baseArray = kMarkBasePosFormat1Layout.Size;
    // Our writer puts the BaseArray at byte 12, where the table that was read has its mark
    // coverage. The two layouts differ, so the offsets below are derived from the written bytes
    // and not from the constants of kMarkBaseWords.
    EXPECT_EQ(WordAt(bytes, kMarkBasePosFormat1Layout.OffsetOf(u"baseArrayOffset")), baseArray);
    EXPECT_EQ(WordAt(bytes, baseArray + kBaseArrayHeadLayout.OffsetOf(u"baseCount")), 2);
    // The anchor offsets of a, then of b, per mark class.
    constexpr size_t baseRecords = baseArray + kBaseArrayHeadLayout.Size;
    EXPECT_NE(WordAt(bytes, baseRecords), 0);
    EXPECT_NE(WordAt(bytes, baseRecords + 2), 0);
    EXPECT_NE(WordAt(bytes, baseRecords + 4), 0);
    EXPECT_EQ(WordAt(bytes, baseRecords + 6), 0); // b has no anchor of class 1: NULL, never (0, 0)
    // Read back: acute and dotbelow only, with the same anchors in new anchor classes.
    auto* back = Read<TGPOSMarkToXXXLookupSub>(3, bytes);
    // Grave is missing here because it was left out of the written mark coverage. A record without
    // an anchor, or with one at (0, 0), would have brought it back into the first class.
    EXPECT_EQ(ClassTexts(back->Marks()), (std::vector<std::string>{"acute", "dotbelow"}));
    TAnchorClass* top2 = back->Pairs().Items(0)->AnchorClass();
    TAnchorClass* bottom2 = back->Pairs().Items(1)->AnchorClass();
    EXPECT_EQ(Anchor(u"acute", top2, true), "250,500");
    EXPECT_EQ(Anchor(u"a", bottom2, false), "500,-10");
    EXPECT_EQ(Anchor(u"b", top2, false), "520,720");
    EXPECT_EQ(Anchor(u"b", bottom2, false), "-");
}

TEST_F(GPOSMarkAttachment, AttachesMarksToBasesAndMarksToMarksOfTheSameComponent) {
    auto* sub = Read<TGPOSMarkToXXXLookupSub>(3, kMarkBaseWords);
    TScriptSegment& segment = Shape(u"a\u0301b\u0323");
    // The index names the mark, not the base: the glyph at 0 is a, which is not among the
    // subtable's marks, so nothing is applied.
    EXPECT_FALSE(sub->ApplyToRun(&segment, 0, 0));
    EXPECT_TRUE(sub->ApplyToRun(&segment, 1, 0));
    EXPECT_EQ(segment[1]->PlacementGlyphMarkPos(), segment[0]);
    // The offset is the base anchor minus the mark anchor: 500 - 250 = 250 across and 700 - 500 =
    // 200 up.
    EXPECT_EQ(segment[1]->XPlacementMrk(), 250);
    EXPECT_EQ(segment[1]->YPlacement(), 200);
    // b has no anchor for dotbelow's class: applied, nothing moves.
    EXPECT_TRUE(sub->ApplyToRun(&segment, 3, 0));
    EXPECT_EQ(segment[3]->PlacementGlyphMarkPos(), nullptr);
    fLookup->SetFlags(lfIgnoreMarks);
    // With marks ignored the lookup skips the current glyph itself, so the call that succeeded
    // above now reports that it did not apply.
    EXPECT_FALSE(sub->ApplyToRun(&segment, 1, 0));

    // Mark to mark: grave on acute, both of component 1 of one ligature, or of different components.
    auto* mkmk = static_cast<TGPOSMarkToXXXLookupSub*>(Set()->AddLookup(4)->AddSubTable());
    // This subtable is built by hand. Acute is a mark of the font but plays the base here, so it
    // goes into Bases and its anchor is asked for with aMark false. Grave attaches to it with
    // aMark true.
    TAnchorClass* top = Set()->AnchorClasses()->ForceClass(u"mkmk");
    TGlyphClass* acute = Set()->GlyphClasses()->ForceByGlyph(F.G(u"acute"));
    TGlyphClass* grave = Set()->GlyphClasses()->ForceByGlyph(F.G(u"grave"));
    mkmk->Bases().Add(acute);
    mkmk->Marks().Add(grave);
    mkmk->Pairs().ForceAnchor(grave, top);
    Set()->Anchors()->ForceAnchor(F.G(u"acute"), top, false, 0, F.Default)->fYCoord = 900;
    Set()->Anchors()->ForceAnchor(F.G(u"grave"), top, true, 0, F.Default)->fYCoord = 500;
    struct Case {
        int32_t baseC;
        int32_t markC;
        bool attaches;
    };
    // Both marks belong to ligature 5 in both cases, so the component alone decides. On the same
    // component grave moves up by 900 - 500 = 400; on different ones the lookup does not apply and
    // the placement stays 0.
    for (const Case c : {Case{1, 1, true}, Case{1, 2, false}}) {
        // The text is shaped again for each case, so a placement from the case before cannot pass
        // for a result of this one.
        TScriptSegment& marks = Shape(u"a\u0301\u0300");
        marks[1]->SetLigatureIndex(5);
        marks[1]->SetComponentIndex(c.baseC);
        marks[2]->SetLigatureIndex(5);
        marks[2]->SetComponentIndex(c.markC);
        EXPECT_EQ(mkmk->ApplyToRun(&marks, 2, 0), c.attaches) << c.markC;
        EXPECT_EQ(marks[2]->YPlacement(), c.attaches ? 400 : 0);
    }
}

TEST_F(GPOSMarkAttachment, ProjectUndoAndClassMaintenance) {
    auto* sub = Read<TGPOSMarkToXXXLookupSub>(3, kMarkBaseWords);
    Set()->RebuildIds();
    TMemoryStream project;
    sub->SaveToProjectStreamQM14(project);
    auto* copy = static_cast<TGPOSMarkToXXXLookupSub*>(fLookup->AddSubTable());
    // Saving leaves the stream position at the end of what it wrote, so it has to go back to the
    // start before the copy reads.
    project.SetPosition(0);
    copy->LoadFromProjectStreamQM13(project, 12);
    EXPECT_TRUE(copy->Matches(sub));
    // A subtable does not match itself, although a different subtable with the same content does.
    // Code that looks through a list for an equal one can therefore pass over the one it started
    // from.
    EXPECT_FALSE(sub->Matches(sub));

    TGlyphClass* marks = sub->Marks().Items(0);
    TAnchorClass* top = sub->Pairs().Items(0)->AnchorClass();
    // Acute and grave become classes of their own, in the place of the class they came from and so
    // before dotbelow, and each keeps its link to the same anchor class.
    sub->BreakClass(marks);
    EXPECT_EQ(ClassTexts(sub->Marks()), (std::vector<std::string>{"acute", "grave", "dotbelow"}));
    EXPECT_EQ(sub->Pairs().AnchorClassByGlyph(F.G(u"grave")), top);
    // The reverse step: marks that share an anchor class are put together again, which brings
    // three classes back to two without changing the anchor class of either glyph.
    sub->AutoClass();
    EXPECT_EQ(sub->Marks().Count(), 2);
    EXPECT_EQ(sub->Pairs().AnchorClassByGlyph(F.G(u"grave")), top);
    EXPECT_EQ(sub->Pairs().AnchorClassByGlyph(F.G(u"acute")), top);
    // Marks reached through the removed anchor class leave the subtable together with its pair, so
    // no mark class stays behind without an anchor class.
    sub->RemoveAnchorClass(top);
    EXPECT_EQ(ClassTexts(sub->Marks()), (std::vector<std::string>{"dotbelow"}));
    EXPECT_EQ(sub->Pairs().Count(), 1);
}

TEST_F(GPOSMarkAttachment, MarkToLigatureRaisesComponentCountsAndAttachesByComponent) {
    F.G(u"f")->SetOTType(TGlyphOpenTypeType::gotLigature);
    // Starts below the three components of the table, so the count of 3 after the read shows that
    // reading raised it.
    F.G(u"f")->SetLigaCompCount(2);
    auto* sub = Read<TGPOSMarkToLigatureLookupSub>(6, kMarkLigatureWords);
    EXPECT_EQ(F.G(u"f")->LigaCompCount(), 3);
    TAnchorClass* top = sub->Pairs().Items(0)->AnchorClass();
    // A component without an anchor keeps its place: the anchors are stored at 0 and 2, and the
    // second is not moved down to 1.
    EXPECT_EQ(Anchor(u"f", top, false, 0), "200,600");
    EXPECT_EQ(Anchor(u"f", top, false, 1), "-");
    EXPECT_EQ(Anchor(u"f", top, false, 2), "800,600");
    F.G(u"f")->SetLigaCompCount(4);
    Read<TGPOSMarkToLigatureLookupSub>(6, kMarkLigatureWords);
    EXPECT_EQ(F.G(u"f")->LigaCompCount(), 4); // never lowered
    // Back to three components: the written componentCount of 3 and the last component with its
    // anchor at x 800, both expected below, are stated for this count.
    F.G(u"f")->SetLigaCompCount(3);

    const std::vector<uint8_t> bytes = WriteSubTableAlone(sub);
    // The LigatureArray follows the header; the one ligature's LigatureAttach offset follows its count.
    constexpr size_t ligatureArray = kMarkBasePosFormat1Layout.Size;
    // The LigatureAttach offset counts from the start of the LigatureArray and not of the
    // subtable, hence the addition of ligatureArray.
    const size_t attach = ligatureArray + WordAt(bytes, ligatureArray + kLigatureArrayHeadLayout.Size);
    EXPECT_EQ(WordAt(bytes, ligatureArray + kLigatureArrayHeadLayout.OffsetOf(u"ligatureCount")), 1);
    EXPECT_EQ(WordAt(bytes, attach + kLigatureAttachHeadLayout.OffsetOf(u"componentCount")), 3);
    // There is one mark class, so each component record is a single offset, and three words in a
    // row are the three components.
    const size_t componentRecords = attach + kLigatureAttachHeadLayout.Size;
    EXPECT_NE(WordAt(bytes, componentRecords), 0);
    EXPECT_EQ(WordAt(bytes, componentRecords + 2), 0); // the middle component has no anchor: NULL
    EXPECT_NE(WordAt(bytes, componentRecords + 4), 0);

    struct Case {
        int32_t ligatureIndex;
        int32_t componentIndex;
        int32_t x;
    };
    // The mark's component when it follows this ligature (clamped), else the last component.
    for (const Case c : {Case{2, 0, 100}, Case{2, 5, 700}, Case{0, 0, 700}, Case{2, 1, 0}}) {
        TScriptSegment& segment = Shape(u"f\u0301");
        segment[0]->SetLigatureIndex(2);
        segment[1]->SetLigatureIndex(c.ligatureIndex);
        segment[1]->SetComponentIndex(c.componentIndex);
        // True in the case without an anchor as well: the lookup counts as applied once it has
        // found the mark and its ligature, even if nothing moves.
        EXPECT_TRUE(sub->ApplyToRun(&segment, 1, 0));
        EXPECT_EQ(segment[1]->XPlacementMrk(), c.x) << c.ligatureIndex << "/" << c.componentIndex;
    }
}

TEST_F(GPOSMarkAttachment, CursiveReadsWritesAndJoinsWithTheFlagsAtTheCurrentGlyph) {
    auto* sub = Read<TGPOSCursiveLookupSub>(7, kCursiveWords);
    // For cursive lookups Bases holds the glyphs with an exit anchor and Marks those with an entry
    // anchor, so b stands in both and a in the first alone.
    EXPECT_EQ(ClassTexts(sub->Bases()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ClassTexts(sub->Marks()), (std::vector<std::string>{"b"}));
    // Cursive anchors are all kept under this one anchor class, and the mark side of a glyph is
    // its entry. A glyph can thus have an entry and an exit anchor at the same time.
    TAnchorClass* entryExit = Set()->AnchorClasses()->EntryExitClass();
    EXPECT_EQ(Anchor(u"a", entryExit, false), "1000,100");
    EXPECT_EQ(Anchor(u"a", entryExit, true), "-");
    // An entry anchor at the origin is a real anchor and must stay distinct from a missing one: b
    // reads as "0,0" where a reads as "-".
    EXPECT_EQ(Anchor(u"b", entryExit, true), "0,0");

    const std::vector<uint8_t> bytes = WriteSubTableAlone(sub);
    EXPECT_EQ(WordAt(bytes, kCursivePosFormat1HeadLayout.OffsetOf(u"entryExitCount")), 2);
    // The byte offset of a field in the EntryExitRecord of one glyph. Records follow coverage
    // order, so 0 is a and 1 is b.
    auto recordField = [](size_t aRecord, std::u16string_view aField) {
        return kCursivePosFormat1HeadLayout.Size + aRecord * kEntryExitRecordLayout.Size +
               kEntryExitRecordLayout.OffsetOf(aField);
    };
    EXPECT_EQ(WordAt(bytes, recordField(0, u"entryAnchorOffset")), 0); // a: no entry anchor
    EXPECT_NE(WordAt(bytes, recordField(0, u"exitAnchorOffset")), 0);
    EXPECT_NE(WordAt(bytes, recordField(1, u"entryAnchorOffset")), 0);
    EXPECT_NE(WordAt(bytes, recordField(1, u"exitAnchorOffset")), 0);
    std::vector<uint32_t> words = kCursiveWords;
    // A count of 3 no longer agrees with the two glyphs of the coverage, and a third record would
    // run into the coverage at byte 14, as the records start at 6 and take 4 bytes each.
    words[WordIndex(kCursivePosFormat1HeadLayout.OffsetOf(u"entryExitCount"))] = 3;
    EXPECT_THROW(Read<TGPOSCursiveLookupSub>(7, words), Exception);

    TScriptSegment& segment = Shape(u"a\u0301b");
    // The call is made at the later glyph of a join, the one with the entry anchor. The first
    // glyph has none and nothing before it to join to.
    EXPECT_FALSE(sub->ApplyToRun(&segment, 0, 0));
    // A mark the flags do not skip stands between them, and it has no exit anchor.
    EXPECT_FALSE(sub->ApplyToRun(&segment, 2, 0));
    EXPECT_EQ(segment[2]->ConnectGlyphCursPrev(), nullptr);
    fLookup->SetFlags(lfIgnoreMarks);
    EXPECT_TRUE(sub->ApplyToRun(&segment, 2, 0)); // the mark they skip is passed over
    EXPECT_EQ(segment[2]->ConnectGlyphCursPrev(), segment[0]);
    // The join puts b's entry on a's exit: 1000 - 0 across and 100 - 0 up.
    EXPECT_EQ(segment[2]->XPlacementMrk(), 1000);
    EXPECT_EQ(segment[2]->YPlacement(), 100);
    EXPECT_FALSE(segment[0]->NeedsCursAlignment);
    fLookup->SetFlags(lfIgnoreMarks | 1); // RightToLeft
    // Applied again to the same segment. NeedsCursAlignment was just seen to be false on the first
    // glyph, so the change comes from the RightToLeft flag, and it is set on the earlier glyph of
    // the join, not on the current one.
    EXPECT_TRUE(sub->ApplyToRun(&segment, 2, 0));
    EXPECT_TRUE(segment[0]->NeedsCursAlignment);

    // A mark the lookup flags skip is not joined, though it has an entry anchor.
    sub->Marks().Add(Set()->GlyphClasses()->ForceByGlyph(F.G(u"acute")));
    // Acute needs both its place in Marks and an entry anchor. Otherwise the refusal below could
    // come from the missing anchor and would say nothing about the flags.
    Set()->Anchors()->ForceEntry(F.G(u"acute"), F.Default);
    TScriptSegment& marks = Shape(u"a\u0301");
    fLookup->SetFlags(lfIgnoreMarks);
    EXPECT_FALSE(sub->ApplyToRun(&marks, 1, 0));
    // The counterpart with no flags: the same glyphs do join, through a's exit and acute's new
    // entry.
    fLookup->SetFlags(0);
    EXPECT_TRUE(sub->ApplyToRun(&marks, 1, 0));
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// Every mark-to-base, mark-to-ligature, mark-to-mark and cursive subtable of three real fonts: fontTools
// gives each one's bytes; we read and write it, and fontTools reads what we wrote into the original's
// function: mark -> anchor and class partition, (base, class, component) -> anchor or NULL, entry/exit.
// The first subtable of each type and font, framed as the one lookup of a GPOS, passes ots-sanitize.
constexpr const char* kRealFontMarksScript = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.otBase import CountReference, OTTableReader, OTTableWriter
PATHS = ['/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
         '/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf',
         '/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf']
CLASSES = {3: otTables.CursivePos, 4: otTables.MarkBasePos, 5: otTables.MarkLigPos, 6: otTables.MarkMarkPos}
def anchor(a):
    return 'N' if a is None else '%d,%d' % (a.XCoordinate, a.YCoordinate)
def function(font, t, st):
    gid = font.getGlyphID
    if t == 3:
        recs = {}
        for g, r in zip(st.Coverage.glyphs, st.EntryExitRecord):
            recs.setdefault(gid(g), anchor(r.EntryAnchor) + '/' + anchor(r.ExitAnchor))
        return ';'.join('%d:%s' % (k, recs[k]) for k in sorted(recs))
    if t == 4:
        mcov, bcov, marr, brecs = st.MarkCoverage, st.BaseCoverage, st.MarkArray, st.BaseArray.BaseRecord
    elif t == 6:
        mcov, bcov, marr, brecs = st.Mark1Coverage, st.Mark2Coverage, st.Mark1Array, st.Mark2Array.Mark2Record
    else:
        mcov, bcov, marr, brecs = st.MarkCoverage, st.LigatureCoverage, st.MarkArray, st.LigatureArray.LigatureAttach
    marks = sorted(((gid(g), r) for g, r in zip(mcov.glyphs, marr.MarkRecord) if r.MarkAnchor is not None),
                   key=lambda m: m[0])
    canon, parts = {}, []
    for g, r in marks:
        parts.append('m%d:%d:%s' % (g, canon.setdefault(r.Class, len(canon)), anchor(r.MarkAnchor)))
    order = sorted(canon, key=canon.get)
    for g, rec in sorted(zip(map(gid, bcov.glyphs), brecs), key=lambda b: b[0]):
        if t == 5:
            comps = [[anchor(cr.LigatureAnchor[c]) for c in order] for cr in rec.ComponentRecord]
            while comps and all(a == 'N' for a in comps[-1]):
                comps.pop()
            parts.append('l%d:%s' % (g, '|'.join('/'.join(c) for c in comps)))
        else:
            anchors = rec.BaseAnchor if t == 4 else rec.Mark2Anchor
            parts.append('b%d:%s' % (g, '/'.join(anchor(anchors[c]) for c in order)))
    return ';'.join(parts)
fonts = [TTFont(p) for p in PATHS]
if sys.argv[1] == 'dump':
    for i, font in enumerate(fonts):
        print('font', i, len(font.getGlyphOrder()))
        for lookup in font['GPOS'].table.LookupList.Lookup:
            for st in lookup.SubTable:
                if lookup.LookupType == 9:
                    st = st.ExtSubTable
                if st.LookupType not in CLASSES:
                    continue
                w = OTTableWriter(tableTag='GPOS')
                w['LookupType'] = CountReference({'LookupType': st.LookupType}, 'LookupType')
                st.compile(w, font)
                print('sub', st.LookupType, w.getAllData().hex(), function(font, st.LookupType, st))
else:
    import os, struct, subprocess, tempfile
    from fontTools.ttLib.tables.DefaultTable import DefaultTable
    def u16(*v):
        return b''.join(struct.pack('>H', x) for x in v)
    def sanitized(index, t, ours):
        # Our bytes as the one lookup of a GPOS (feature 'mark' of DFLT) in the original font.
        scripts = u16(1) + b'DFLT' + u16(8, 4, 0, 0, 0xFFFF, 1, 0)
        features = u16(1) + b'mark' + u16(8, 0, 1, 0)
        lookups = u16(1, 4, t, 0, 1, 8) + ours
        head = struct.pack('>IHHH', 0x00010000, 10, 10 + len(scripts), 10 + len(scripts) + len(features))
        font = TTFont(PATHS[index])
        table = DefaultTable('GPOS')
        table.data = head + scripts + features + lookups
        font['GPOS'] = table
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'framed.ttf')
            font.save(path)
            run = subprocess.run(['ots-sanitize', path], capture_output=True, text=True)
            return run.returncode == 0, (run.stdout + run.stderr)[-300:]
    framed = set()
    for line in sys.stdin.read().splitlines():
        words = line.split()
        font, t, expected = fonts[int(words[0])], int(words[1]), words[2]
        st = CLASSES[t]()
        ours = bytes.fromhex(words[3])
        st.decompile(OTTableReader(ours), font)
        got = function(font, t, st)
        verdict = 'same' if got == expected else 'differs %d %s | %s' % (t, expected[:300], got[:300])
        if (words[0], t) not in framed:
            framed.add((words[0], t))
            ok, text = sanitized(int(words[0]), t, ours)
            if not ok:
                verdict += ' ots-sanitize: ' + text
        print(verdict)
)";

TEST(GPOSMarkAttachmentOracle, RealFontSubtablesWrittenBackKeepTheirFunction) {
    const std::vector<std::string> dump =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kRealFontMarksScript, {"dump"}));
    // OpenType lookup type -> our lookup kind.
    const std::map<int32_t, int32_t> kinds = {{3, 7}, {4, 3}, {5, 6}, {6, 4}};
    // Null until the first "font" line, which the script prints before the subtables of that font.
    std::unique_ptr<TFontContainer> font;
    std::string fontIndex;
    std::string checks;
    std::map<int32_t, int32_t> counts;
    for (const std::string& line : dump) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "font") {
            int32_t glyphCount = 0;
            words >> fontIndex >> glyphCount;
            // Replaces the previous font and everything read into it. This is possible because a
            // subtable is written back in the same pass of the loop that reads it, so no pointer
            // to it is needed later.
            font = std::make_unique<TFontContainer>();
            font->FontMasters()->AddDefault();
            // The glyphs carry no outlines or names. They are there so that the indices in the
            // coverage tables exist, since marks with unknown indices are skipped on reading and
            // would be missing from the result.
            for (int32_t i = 0; i < glyphCount; ++i) {
                font->AddGlyph();
            }
            continue;
        }
        int32_t type = 0;
        std::string hex;
        std::string expected;
        words >> type >> hex >> expected;
        // A lookup of its own for every subtable, even where the font has several in one lookup.
        TAbstractFeatureSetLookup* lookup = font->FeatureSet()->AddLookup(kinds.at(type));
        auto* sub = lookup->AddSubTable();
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        TOpenTypeFeatureFontStream stream(bytes);
        sub->LoadFromFontStream(stream);
        // The order font index, type, expected function, our hex is what the script's check branch
        // takes apart by position. The function text is free of spaces, so it stays one word here
        // and there.
        checks += fontIndex + " " + std::to_string(type) + " " + expected + " " +
                  Hex(WriteSubTableAlone(sub)) + "\n";
        ++counts[type];
    }
    // Without these minimums a dump with no subtables would pass, since the comparisons below
    // would have nothing to compare.
    EXPECT_GE(counts[4], 2);
    EXPECT_GE(counts[5], 1);
    EXPECT_GE(counts[6], 1);
    EXPECT_GE(counts[3], 1);
    const std::vector<std::string> verdicts =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kRealFontMarksScript, {"check"}, checks));
    int32_t total = 0;
    for (const auto& [type, count] : counts) {
        total += count;
    }
    // One verdict per subtable written. This has to hold before the loop, which looks just at the
    // verdicts that arrived and would not notice a missing one.
    ASSERT_EQ(static_cast<int32_t>(verdicts.size()), total);
    for (const std::string& verdict : verdicts) {
        // The script adds ots-sanitize's complaint to the verdict of the first subtable of each
        // type and font, so anything other than a bare "same" means a changed function or a
        // rejected font.
        EXPECT_EQ(verdict, "same");
    }
}

} // namespace
} // namespace QM_UNITY_ID
