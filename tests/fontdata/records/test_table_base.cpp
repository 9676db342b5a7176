// The font-table base, the raw-byte table, the font summary items and the warning collector.

#include "fontdata/records/general_font_info.h"
#include "fontdata/records/table_base.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The source stream ends with this function, so the table must hold its own copy of the bytes for
// the tests that use it afterwards.
std::unique_ptr<TStreamTable> TableWithBytes(const TTag& tag, const std::vector<uint8_t>& bytes) {
    auto table = std::make_unique<TStreamTable>(tag);
    TBytesStream source(bytes);
    table->LoadFromStream(source);
    return table;
}

// A table that writes its one value as a byte, to see Assign go through the stream form.
class TByteTable : public TFontTable {
public:
    using TFontTable::TFontTable;
    // Starts at 0, so a target that was not loaded can be told from one that received the source's
    // value.
    uint8_t Value = 0;
    // Reads one byte from the current position and leaves the rest of the stream alone, which lets
    // this table load from a longer raw table.
    void LoadFromStream(TStream& aStream) override { aStream.ReadBuffer(&Value, 1); }
    void SaveToStream(TStream& aStream) override { aStream.WriteBuffer(&Value, 1); }
};

} // namespace

TEST(TableBase, TagKeepsAtMostFourCharactersUnpadded) {
    TFontTable shortTag(Tag("cv"));
    EXPECT_EQ(shortTag.TableTag().Length, 2);
    EXPECT_EQ(shortTag.TableTag(), Tag("cv"));
    TTag longTag;
    // A length above four is cut to four by the constructor, so a TTag with a wrong count still
    // gives a usable table tag. A shorter tag keeps its length, "cv" with 2, and gets no blanks
    // added.
    longTag.Length = 9;
    longTag.Chars[0] = 'h';
    longTag.Chars[1] = 'e';
    longTag.Chars[2] = 'a';
    longTag.Chars[3] = 'd';
    TFontTable head(longTag);
    EXPECT_EQ(head.TableTag(), Tag("head"));
    EXPECT_EQ(head.TableTag().Length, 4);
}

// IsEmpty has an answer in the base class. Equals and Assign raise just as loading and saving do,
// because they work through the stream form, which a derived class has to supply.
TEST(TableBase, BaseOperationsAreAbstract) {
    TFontTable a(Tag("test"));
    TFontTable b(Tag("test"));
    TMemoryStream s;
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_THROW(a.LoadFromStream(s), EAbstractError);
    EXPECT_THROW(a.SaveToStream(s), EAbstractError);
    EXPECT_THROW(a.Equals(&b), EAbstractError);
    EXPECT_THROW(a.Assign(b), EAbstractError);
}

TEST(TableBase, FactoryCreatesTheTableClass) {
    // The factory stands in for a class reference: it is a value that can be stored and called
    // with a tag to make a table of that class.
    TFontTableClass factory = FontTableClassOf<TStreamTable>();
    std::unique_ptr<TFontTable> table = factory(Tag("gvar"));
    ASSERT_NE(dynamic_cast<TStreamTable*>(table.get()), nullptr);
    EXPECT_EQ(table->TableTag(), Tag("gvar"));
    EXPECT_EQ(table->ClassName(), u"TStreamTable");
}

TEST(TableBase, EqualsComparesStreamFormsNotTags) {
    auto glyf = TableWithBytes(Tag("glyf"), {1, 2, 3});
    auto stat = TableWithBytes(Tag("STAT"), {1, 2, 3});
    // The extra byte is a zero, so a comparison that ran just over the shorter length, or treated
    // missing bytes as zero, would call the two equal. Both directions are tested for the same
    // reason.
    auto longer = TableWithBytes(Tag("STAT"), {1, 2, 3, 0});
    auto other = TableWithBytes(Tag("glyf"), {1, 2, 4});
    // Two tables without bytes count as equal although their tags differ, as the tag is not part
    // of the stream form.
    TStreamTable empty1(Tag("avar"));
    TStreamTable empty2(Tag("fvar"));
    EXPECT_TRUE(glyf->Equals(stat.get()));
    EXPECT_FALSE(glyf->Equals(longer.get()));
    EXPECT_FALSE(longer->Equals(glyf.get()));
    EXPECT_FALSE(glyf->Equals(other.get()));
    EXPECT_TRUE(empty1.Equals(&empty2));

    // Any other object: only itself.
    TObjectEx plain;
    EXPECT_FALSE(glyf->Equals(&plain));
    EXPECT_FALSE(glyf->Equals(nullptr));
    // For the same object the answer must be true.
    EXPECT_TRUE(glyf->Equals(glyf.get()));
}

TEST(TableBase, StreamTableLoadsWholeStreamAndSavesAtPosition) {
    TBytesStream source(std::vector<uint8_t>{10, 20, 30, 40});
    // Loading starts from the beginning whatever the position of the source, so the first two
    // bytes must appear in the table as well. CopyFrom with a positive count is the call that
    // respects the position.
    source.SetPosition(2);
    TStreamTable table(Tag("MVAR"));
    table.LoadFromStream(source);
    EXPECT_EQ(table.MemoryStream().ToBytes(), (std::vector<uint8_t>{10, 20, 30, 40}));
    EXPECT_EQ(table.MemoryStream().Position(), 0);

    TMemoryStream target;
    uint8_t head[2] = {0xAA, 0xBB};
    target.WriteBuffer(head, 2);
    // Saving writes at the target's current position and keeps what is in front of it, so several
    // tables can be written one after the other into one stream.
    table.SaveToStream(target);
    EXPECT_EQ(target.ToBytes(), (std::vector<uint8_t>{0xAA, 0xBB, 10, 20, 30, 40}));

    table.Clear();
    EXPECT_EQ(table.MemoryStream().Size(), 0);
}

TEST(TableBase, StreamTableCopyFrom) {
    TBytesStream source(std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
    TStreamTable table(Tag("HVAR"));

    source.SetPosition(1);
    // Copies 3 bytes from position 1, {2, 3, 4}, in place of the old content, and leaves the
    // source behind them at 4.
    table.CopyFrom(source, 3);
    EXPECT_EQ(table.MemoryStream().ToBytes(), (std::vector<uint8_t>{2, 3, 4}));
    EXPECT_EQ(source.Position(), 4);

    // 0 or less: the whole stream from its beginning.
    for (int64_t count : {int64_t(0), int64_t(-1), INT64_MIN}) {
        source.SetPosition(5);
        table.CopyFrom(source, count);
        EXPECT_EQ(table.MemoryStream().ToBytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6})) << count;
    }

    // More than the stream holds from its position: an error, the old content kept.
    source.SetPosition(4);
    // From position 4 the source has 2 bytes left and 3 are asked for. With INT64_MAX, adding the
    // count to the position would overflow, so the check has to compare without that sum.
    EXPECT_THROW(table.CopyFrom(source, 3), EReadError);
    EXPECT_THROW(table.CopyFrom(source, INT64_MAX), EReadError);
    // The size is checked before anything is changed, so a caller that catches the error still has
    // the old table and an unmoved source.
    EXPECT_EQ(table.MemoryStream().Size(), 6);
    EXPECT_EQ(source.Position(), 4);

    // Beyond one copy block.
    std::vector<uint8_t> big(0x100000 + 17);
    for (size_t i = 0; i < big.size(); ++i) {
        // The value changes from one byte to the next, so a block copied a few bytes out of place
        // would not compare equal.
        big[i] = static_cast<uint8_t>(i * 7);
    }
    TBytesStream bigSource(big);
    table.CopyFrom(bigSource, static_cast<int64_t>(big.size()));
    EXPECT_EQ(table.MemoryStream().ToBytes(), big);
}

TEST(TableBase, AssignGoesThroughTheStreamForm) {
    TByteTable source(Tag("test"));
    source.Value = 42;
    TByteTable target(Tag("copy"));
    // Assign saves the source into a stream and loads the target from it. The contents are taken
    // over while the target keeps its own tag, "copy".
    target.Assign(source);
    EXPECT_EQ(target.Value, 42);
    EXPECT_EQ(target.TableTag(), Tag("copy"));
    EXPECT_TRUE(target.Equals(&source));

    auto raw = TableWithBytes(Tag("glyf"), {9, 8, 7});
    TStreamTable copy(Tag("glyf"));
    copy.Assign(*raw);
    EXPECT_EQ(copy.MemoryStream().ToBytes(), (std::vector<uint8_t>{9, 8, 7}));
    // The classes differ, which the stream form permits: the target reads the 9 and the two bytes
    // it does not take raise no error.
    target.Assign(*raw); // a byte table reads the first byte only
    EXPECT_EQ(target.Value, 9);
}

TEST(TableBase, GeneralFontInfoTrimsSomeNames) {
    TGeneralFontInfoItem item;
    EXPECT_FALSE(item.Selected);
    EXPECT_FALSE(item.IsRegular);
    EXPECT_FALSE(item.IsSymbol);
    EXPECT_EQ(item.Weight, 0);
    EXPECT_EQ(item.FVFontType, TFontDataType::fdtUnknown);

    // Blanks, a tab and a line end surround the name, so trimming has to cover more than the blank
    // character. The first five names set below are trimmed and the last three are kept as given,
    // so code that compares them must allow for outer white space.
    const std::u16string padded = u" \tName\r\n ";
    item.SetFontStyle(padded);
    item.SetFontNameForRegistry(padded);
    item.SetFullFontName(padded);
    item.SetPreferredFontFamilyName(padded);
    item.SetPreferredFontStyle(padded);
    item.SetCopyright(padded);
    item.SetFontFamilyName(padded);
    item.SetFullFontNameKnownByWindows(padded);
    EXPECT_EQ(item.FontStyle(), u"Name");
    EXPECT_EQ(item.FontNameForRegistry(), u"Name");
    EXPECT_EQ(item.FullFontName(), u"Name");
    EXPECT_EQ(item.PreferredFontFamilyName(), u"Name");
    EXPECT_EQ(item.PreferredFontStyle(), u"Name");
    EXPECT_EQ(item.Copyright(), padded);
    EXPECT_EQ(item.FontFamilyName(), padded);
    EXPECT_EQ(item.FullFontNameKnownByWindows(), padded);

    TGeneralFontInfoList list;
    list.Add(std::make_unique<TGeneralFontInfoItem>());
    list.GetGeneralFontInfo(0)->Weight = 700;
    EXPECT_EQ(list.GetGeneralFontInfo(0)->Weight, 700);
    // The list holds one item, so index 1 is the first one out of range and raises instead of
    // returning null.
    EXPECT_THROW(list.GetGeneralFontInfo(1), EArgumentOutOfRangeException);
}

TEST(TableBase, WarningCollectorKeepsLinesAndNeverRaises) {
    // The collected lines are shared by the whole process, so the test clears them first; lines
    // left by earlier tests would upset the count and the indexes below.
    TWarningCollector::Clear();
    TWarningCollector::Add(u"kept");
    TWarningCollector::AddFmt(u"Table %s: %d bad records", {u"kern", 3});
    // Neither of these two formats fits its arguments: the first gets a text for %d and the second
    // gets no arguments. A warning is given while a font is being read, so a mistake in its format
    // must not stop the reading.
    EXPECT_NO_THROW(TWarningCollector::AddFmt(u"%d and %s", {u"text"}));
    EXPECT_NO_THROW(TWarningCollector::AddFmt(u"%s %s %s", {}));
    LogFontWarningFmt(u"Unknown gasp table version (%d)", {7});
    const TStringList lines = TWarningCollector::Warnings();
    // Each of the five calls leaves one line, including the two with bad formats and the one made
    // through LogFontWarningFmt. The check is an ASSERT because the lines are indexed next.
    ASSERT_EQ(lines.Count(), 5);
    EXPECT_EQ(lines[0], u"kept");
    EXPECT_EQ(lines[1], u"Table kern: 3 bad records");
    // A format that does not match its arguments is kept as a line that explains the mismatch.
    EXPECT_TRUE(lines[2].starts_with(u"Format raised an EConvertError exception for %d and %s"))
        << Utf16ToUtf8(lines[2]);
    EXPECT_TRUE(lines[3].starts_with(u"Format raised an EConvertError exception for %s %s %s"))
        << Utf16ToUtf8(lines[3]);
    EXPECT_EQ(lines[4], u"Unknown gasp table version (7)");
    TWarningCollector::Clear();
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 0);
}

TEST(TableBase, WarningCollectorCountsWhatItDropsBeyondItsLimit) {
    constexpr int32_t limit = TWarningCollector::kMaxWarningLines;
    ASSERT_EQ(limit, 10000);
    TWarningCollector::Clear();
    for (int32_t i = 0; i < limit; ++i) {
        TWarningCollector::AddFmt(u"warning %d", {i});
    }
    EXPECT_EQ(TWarningCollector::Warnings().Count(), limit);
    // The limit is reached, so the text itself is dropped. The list now shows 10001 lines: the
    // 10000 kept ones and one that counts the losses.
    TWarningCollector::Add(u"first dropped");
    TStringList lines = TWarningCollector::Warnings();
    ASSERT_EQ(lines.Count(), limit + 1);
    EXPECT_EQ(lines[limit - 1], u"warning 9999");
    EXPECT_EQ(lines[limit], u"1 more warnings were dropped");
    // With the one dropped before, 41 more make 42. The closing line is updated and not repeated,
    // so the list stays at limit + 1 lines however many warnings follow.
    for (int i = 0; i < 41; ++i) {
        TWarningCollector::Add(u"dropped");
    }
    lines = TWarningCollector::Warnings();
    ASSERT_EQ(lines.Count(), limit + 1);
    EXPECT_EQ(lines[limit], u"42 more warnings were dropped");

    // A new collection starts with an empty list and a count of its own.
    TWarningCollector::Clear();
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 0);
    TWarningCollector::Add(u"after clear");
    lines = TWarningCollector::Warnings();
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines[0], u"after clear");
    TWarningCollector::Clear();
}

TEST(TableBase, WarningCollectorIsSharedByReaderThreads) {
    // Four threads with 2000 lines each make 8000, which stays below the limit of 10000. No line
    // is dropped for space, so the count can be checked exactly.
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    TWarningCollector::Clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Takes t by value, as the loop changes it while the threads already run.
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                TWarningCollector::AddFmt(u"reader %d warning %d", {t, i});
                // Reads the list now and then while the other threads add to it, so that reading
                // and adding overlap too.
                if (i % 100 == 0) {
                    (void)TWarningCollector::Warnings();
                }
            }
        });
    }
    for (std::thread& th : threads) {
        // The lines may be counted after all threads have ended; an earlier look would find an
        // unfinished list.
        th.join();
    }
    TStringList lines = TWarningCollector::Warnings();
    ASSERT_EQ(lines.Count(), kThreads * kPerThread);
    // The thread number and step make each line unique, and sorting puts equal lines next to each
    // other. Comparing neighbours is then enough to find a line that was stored twice.
    lines.Sort();
    for (int32_t i = 1; i < lines.Count(); ++i) {
        EXPECT_NE(lines[i - 1], lines[i]) << "a line was kept twice";
    }

    // Clearing while others add leaves a list that holds only whole lines of the current collection.
    threads.clear();
    // The vector can be reused because its threads were joined above; destroying a std::thread
    // that is still joinable ends the program.
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Adding t shifts the steps at which the threads clear, so a clear by one thread
                // can meet an add by another.
                if ((i + t) % 3 == 0) {
                    TWarningCollector::Clear();
                }
                TWarningCollector::AddFmt(u"reader %d warning %d", {t, i});
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    lines = TWarningCollector::Warnings();
    // How many lines survive depends on how the threads interleave, so just the upper bound is
    // certain.
    EXPECT_LE(lines.Count(), kThreads * kPerThread);
    for (int32_t i = 0; i < lines.Count(); ++i) {
        // A damaged or half-cleared entry would most likely lose this beginning. The line about
        // dropped warnings cannot appear, since there are at most 8000 adds.
        EXPECT_TRUE(lines[i].starts_with(u"reader ")) << Utf16ToUtf8(lines[i]);
    }
    TWarningCollector::Clear();
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 0);
}

} // namespace QM_UNITY_ID
