/*
 * Tests the queue of files waiting to be opened and the text forms its entries take. An entry is a
 * file name with an optional member number after "?", and a list of entries can be joined to one
 * text and split again. The queue is driven by hand here: Append fills it, Idle switches the timer
 * on, and Timer does one run with callbacks for confirming and opening.
 */
#include "shell/open_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

TEST(OpenQueue, EntriesNameAFileAndOptionallyAMember) {
    struct Case {
        const char16_t* entry;
        const char16_t* name;
        int32_t index;
    };
    // The name ends at the first "?". What follows must be a number as a whole, otherwise the
    // index is -1: "/f/a?b?1" leaves "b?1", which is none. An empty name with a number is still an
    // entry.
    for (const Case& c : {Case{u"/f/a.ttc?2", u"/f/a.ttc", 2}, Case{u"/f/a.ttc?x", u"/f/a.ttc", -1},
                          Case{u"/f/a.ttc", u"/f/a.ttc", -1}, Case{u"/f/a.ttc?", u"/f/a.ttc", -1},
                          Case{u"/f/a?b?1", u"/f/a", -1}, Case{u"?3", u"", 3}}) {
        const std::optional<TOpenQueueEntry> e = ParseOpenQueueEntry(c.entry);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->FileName, c.name);
        EXPECT_EQ(e->FontIndex, c.index);
    }
    EXPECT_FALSE(ParseOpenQueueEntry(u"").has_value());
    EXPECT_EQ(FormatOpenQueueEntry(u"a.ttc", 1), u"a.ttc?1");
    // Only a negative index drops the suffix; member 0 keeps its "?0", as the round trip below
    // needs.
    EXPECT_EQ(FormatOpenQueueEntry(u"a.ttf", -1), u"a.ttf");
    EXPECT_EQ(*ParseOpenQueueEntry(FormatOpenQueueEntry(u"/x y/a.ttc", 0)),
              (TOpenQueueEntry{u"/x y/a.ttc", 0}));
}

TEST(OpenQueue, FontsFromLastTimeSurviveTheirTextForm) {
    const std::vector<std::u16string> entries = {u"/home/me/My Fonts/a b.ttf", u"/f/c.ttc?1",
                                                 u"/f/say \"hi\".otf", u"/f/semi;colon.ttf", u"/f/plain.qmp"};
    const std::u16string text = JoinFilesFromLastTime(entries);
    // Entries with a blank, a quote or a semicolon are put in quotes, and a quote inside is
    // doubled. The others stay bare.
    EXPECT_EQ(text,
              u"\"/home/me/My Fonts/a b.ttf\";/f/c.ttc?1;\"/f/say \"\"hi\"\".otf\";\"/f/semi;colon.ttf\";"
              u"/f/plain.qmp");
    EXPECT_EQ(SplitFilesFromLastTime(text), entries);
    EXPECT_EQ(JoinFilesFromLastTime({}), u"");
    EXPECT_TRUE(SplitFilesFromLastTime(u"").empty());
    // Blanks before an entry are skipped; an unquoted entry ends at a blank.
    EXPECT_EQ(SplitFilesFromLastTime(u"  /a.ttf;\t/b.ttf"),
              (std::vector<std::u16string>{u"/a.ttf", u"/b.ttf"}));
    // A blank separates like a semicolon here, which is why joining has to quote names that
    // contain one.
    EXPECT_EQ(SplitFilesFromLastTime(u"/a b.ttf"), (std::vector<std::u16string>{u"/a", u"b.ttf"}));
}

TEST(OpenQueue, TimerWaitsOutACommandThenOpensFontsAndCountsTheRest) {
    TOpenQueue queue;
    // With nothing queued, Idle leaves the timer off.
    queue.Idle();
    EXPECT_FALSE(queue.TimerEnabled());
    queue.Append(u"/f/a.ttf");
    queue.Append(u"");
    queue.Append(u"/f/picture.png");
    queue.Append(u"/f/b.ttc?1");
    queue.Idle();
    EXPECT_TRUE(queue.TimerEnabled());

    std::vector<TOpenQueueEntry> opened;
    auto open = [&](const TOpenQueueEntry& e) {
        opened.push_back(e);
        if (e.FileName == u"/f/a.ttf") {
            queue.Append(u"/f/late.otf"); // queued while the run goes on
            // Idle is called from inside the run, as can happen while a font is opening; it must
            // not start a second run.
            queue.Idle();
            EXPECT_FALSE(queue.TimerEnabled()); // the run in progress takes it
        }
    };
    // The first argument says a command is still running: nothing is opened, and the timer stays
    // on to try again.
    TOpenQueue::TRunResult r = queue.Timer(true, nullptr, open);
    EXPECT_TRUE(r.Deferred);
    EXPECT_TRUE(queue.TimerEnabled());
    EXPECT_TRUE(opened.empty());

    // If confirmation is asked for, only a count of 4 is agreed to; any other would drop the queue
    // and open nothing.
    r = queue.Timer(
        false, [](int32_t n) { return n == 4; }, open);
    EXPECT_FALSE(r.Deferred);
    EXPECT_EQ(r.Total, 4);
    // Neither the empty entry nor the picture is opened, yet only one file counts as unidentified.
    EXPECT_EQ(r.Unidentified, 1);
    EXPECT_FALSE(queue.TimerEnabled());
    EXPECT_FALSE(queue.Opening());
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(opened,
              (std::vector<TOpenQueueEntry>{{u"/f/a.ttf", -1}, {u"/f/b.ttc", 1}, {u"/f/late.otf", -1}}));
    // The wording follows the total, not the number of failures: one unidentified file out of 4
    // still gives the plural text.
    EXPECT_EQ(
        UnidentifiedFilesMessage(r.Total, r.Unidentified),
        u"Several files could not be identified as a font file. To import an image, drag and drop it onto a "
        u"cell in the font overview panel or in a glyph panel.");
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the message.
    EXPECT_EQ(UnidentifiedFilesMessage(1, 1).rfind(
                  u"The file could not be identified as a font file. To import", 0),
              0u);
    EXPECT_EQ(UnidentifiedFilesMessage(3, 0), u"");
}

TEST(OpenQueue, ARefusedConfirmationDropsTheQueue) {
    TOpenQueue queue;
    for (int i = 0; i < 12; ++i) {
        queue.Append(u"/f/a" + std::u16string(1, char16_t(u'a' + i)) + u".ttf");
    }
    int32_t asked = 0;
    const TOpenQueue::TRunResult r = queue.Timer(
        false,
        [&](int32_t n) {
            asked = n;
            return false;
        },
        [](const TOpenQueueEntry&) { FAIL(); });
    EXPECT_EQ(asked, 12);
    EXPECT_FALSE(r.Confirmed);
    // A refusal empties the queue, so the same twelve files are not asked about again.
    EXPECT_TRUE(queue.Empty());
}

TEST(OpenQueue, TemplateFontsAreNumberedFromOne) {
    EXPECT_EQ(TemplateFontFileName(1), u"Font1.ttf");
    EXPECT_EQ(TemplateFontFileName(2), u"Font2.ttf");
}

} // namespace
} // namespace QM_UNITY_ID
