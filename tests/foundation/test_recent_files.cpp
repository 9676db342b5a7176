/*
 * Exercises a most-recently-used file list and the pair of lists, fonts and projects, that is
 * saved as one stream. Entries go in through Force, which puts the newest first, and are compared
 * through a helper that flattens a list to text, so one check covers names, font indexes and
 * order. Saved bytes are compared literally, which pins the stored layout, and streams built by
 * hand drive the loader into its failures. Saving and loading both work from the stream's current
 * position, so a test rewinds before it reads back.
 */
#include "foundation/recent_files.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Renders each entry as name#index in list order, so an entry forced as "/a.ttc" with index 1
// reads "/a.ttc#1".
std::vector<std::u16string> Names(const TRecentFileList& list) {
    std::vector<std::u16string> names;
    for (const TRecentFile* entry : list) {
        names.push_back(entry->FileName + u"#" + IntToStr(entry->FontIndex));
    }
    return names;
}

std::vector<uint8_t> Saved(const TRecentFileList& list) {
    TMemoryStream stream;
    list.SaveToStream(stream);
    return stream.ToBytes();
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

} // namespace

// With a maximum of 26, the 27th Force pushes out the oldest entry: /f/27.ttf stands at index 0,
// /f/2.ttf at 25, and /f/1.ttf is no longer found.
TEST(RecentFileList, ForcingMoreThanMaxKeepsTheNewest) {
    TRecentFiles recents;
    EXPECT_EQ(recents.Fonts().Max(), 26);
    EXPECT_EQ(recents.Projects().Max(), 10);
    for (int i = 1; i <= 27; ++i) {
        recents.Fonts().Force(u"/f/" + IntToStr(i) + u".ttf", 0);
    }
    ASSERT_EQ(recents.Fonts().Count(), 26);
    EXPECT_EQ(recents.Fonts()[0]->FileName, u"/f/27.ttf");
    EXPECT_EQ(recents.Fonts()[25]->FileName, u"/f/2.ttf");
    EXPECT_EQ(recents.Fonts().IndexOfFile(u"/f/1.ttf", 0), -1);

    // Lowering the maximum trims at once, from the old end.
    recents.Fonts().SetMax(3);
    EXPECT_EQ(Names(recents.Fonts()),
              (std::vector<std::u16string>{u"/f/27.ttf#0", u"/f/26.ttf#0", u"/f/25.ttf#0"}));
    // A maximum of 0 means no limit: the 3 entries left plus 40 new ones give 43.
    recents.Fonts().SetMax(0);
    for (int i = 0; i < 40; ++i) {
        recents.Fonts().Force(u"/g/" + IntToStr(i), 0);
    }
    EXPECT_EQ(recents.Fonts().Count(), 43);
}

TEST(RecentFileList, MatchingIsByExactNameAndFontIndex) {
    TRecentFileList list(26);
    list.Force(u"/a.ttc", 0);
    list.Force(u"/b.ttf", 0);
    // Forcing an entry that is already there moves it to the front instead of adding a duplicate,
    // and returns the entry now at index 0.
    TRecentFile* top = list.Force(u"/a.ttc", 0);
    EXPECT_EQ(top, list[0]);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"/a.ttc#0", u"/b.ttf#0"}));

    // A different font index or a different letter case makes a separate entry, so both calls add
    // one.
    list.Force(u"/a.ttc", 1);
    list.Force(u"/A.ttc", 0);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"/A.ttc#0", u"/a.ttc#1", u"/a.ttc#0", u"/b.ttf#0"}));

    list.Remove(u"/a.ttc", 1);
    // Removing something that does not match in both name and index is silently ignored; /b.ttf
    // survives because its index is 0, not 3.
    list.Remove(u"/missing", 0);
    list.Remove(u"/b.ttf", 3);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"/A.ttc#0", u"/a.ttc#0", u"/b.ttf#0"}));
}

TEST(RecentFileList, StreamFormMatchesTheStoredLayout) {
    TRecentFileList list(26);
    EXPECT_EQ(Saved(list), std::vector<uint8_t>(8, 0));

    // The layout is an eight-byte little-endian count, then per entry a length prefix, the UTF-8
    // name and a four-byte font index. Here the count is 1 and the name takes 8 bytes.
    list.Force(u"C:\\a.ttf", 0);
    EXPECT_EQ(Saved(list),
              Bytes({1, 0, 0, 0, 0, 0, 0, 0, 8, 'C', ':', '\\', 'a', '.', 't', 't', 'f', 0, 0, 0, 0}));

    // A name of 200 UTF-8 bytes needs two length groups; the font index is signed.
    TRecentFileList other(0);
    other.Force(std::u16string(100, u'\u00E9'), -2);
    const std::vector<uint8_t> bytes = Saved(other);
    ASSERT_EQ(bytes.size(), 8u + 2u + 200u + 4u);
    // The length is stored in groups of seven bits, lowest first, with the top bit set while more
    // follow: 200 is 0x48 plus 1 * 128, so the bytes are 0xC8 and 0x01.
    EXPECT_EQ(bytes[8], 0xC8);
    EXPECT_EQ(bytes[9], 0x01);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(RecentFileList, RecentFilesRoundTripProjectsFirst) {
    TRecentFiles recents;
    recents.Projects().Force(u"/p/one.qmp", 0);
    recents.Fonts().Force(u"/f/\u65E5\u672C.otf", 3);
    recents.Fonts().Force(u"/f/\U0001F600.ttf", 0);
    TMemoryStream stream;
    recents.SaveToStream(stream);
    // The projects list comes first: its count is 1.
    ASSERT_GE(stream.Size(), 8);
    // The fonts list holds two entries, so a 2 here would mean that the lists had been written in
    // the other order.
    EXPECT_EQ(stream.Memory()[0], 1);

    TRecentFiles loaded;
    loaded.Fonts().Force(u"/already.ttf", 0);
    stream.SetPosition(0);
    loaded.LoadFromStream(stream);
    EXPECT_EQ(Names(loaded.Projects()), (std::vector<std::u16string>{u"/p/one.qmp#0"}));
    // Loaded entries follow those already present, in stream order.
    EXPECT_EQ(Names(loaded.Fonts()), (std::vector<std::u16string>{u"/already.ttf#0", u"/f/\U0001F600.ttf#0",
                                                                  u"/f/\u65E5\u672C.otf#3"}));
    // Loading must stop exactly at the end of its own data, with nothing left over.
    EXPECT_EQ(stream.Position(), stream.Size());

    loaded.Clear();
    EXPECT_EQ(loaded.Fonts().Count() + loaded.Projects().Count(), 0);
}

// The source saves /x4 down to /x0, newest first. Trimming drops entries from the end, so a target
// limited to 3 keeps the newest three.
TEST(RecentFileList, LoadingTrimsToMax) {
    TRecentFileList source(0);
    for (int i = 0; i < 5; ++i) {
        source.Force(u"/x" + IntToStr(i), i);
    }
    TBytesStream stream(Saved(source));
    TRecentFileList target(3);
    target.LoadFromStream(stream);
    EXPECT_EQ(Names(target), (std::vector<std::u16string>{u"/x4#4", u"/x3#3", u"/x2#2"}));
}

// An entry counts only once its name and font index have both been read, so a failure in the
// second entry leaves one. The oversized count leaves none although a whole entry follows it, so
// it has to be refused before any entry is read. The length bytes 0xFF 0xFF 0x03 decode to 65535,
// and four 0x80 bytes followed by 0x08 decode to 8 * 2^28, which is 2^31.
TEST(RecentFileList, DamagedStreamsRaiseAndKeepWhatWasRead) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t entriesLeft;
    };
    const std::vector<uint8_t> one = {1, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 7, 0, 0, 0};
    const std::vector<uint8_t> twoThenCut = {2, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 7, 0, 0, 0, 1, 'b', 9, 0};
    const std::vector<Case> cases = {
        {"empty", {}, 0},
        {"count cut short", {1, 0, 0}, 0},
        {"count the data cannot hold",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 'a', 0, 0, 0, 0},
         0},
        {"second name beyond the data",
         Bytes({2, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 7, 0, 0, 0, 5, 'b', 'c', 'd', 0}), 1},
        {"name length beyond the data", Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x03, 0, 0, 0}), 0},
        {"name length of six groups",
         Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0, 0, 0}), 0},
        {"name length above 2^31", Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x08, 0, 0, 0, 0}),
         0},
        {"font index cut short", twoThenCut, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBytesStream stream(c.bytes);
        TRecentFileList list(0);
        EXPECT_THROW(list.LoadFromStream(stream), EReadError);
        EXPECT_EQ(list.Count(), c.entriesLeft);
    }
    TBytesStream good(one);
    TRecentFileList list(0);
    list.LoadFromStream(good);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"a#7"}));

    // A negative count reads no entries.
    TBytesStream negative(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Eight 0xFF bytes are a count of -1; the entry loaded just before stays in the list.
    list.LoadFromStream(negative);
    EXPECT_EQ(list.Count(), 1);
}

} // namespace QM_UNITY_ID
