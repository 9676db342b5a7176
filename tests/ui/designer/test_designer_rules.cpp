// The designer window's toolkit-free rules: one page refresh per outermost bracket and none inside a
// lookup change, the editor page of every lookup kind, the caption, the zoom box's reading and texts,
// the export language by extension, the help topics and the splitters' limits.

#include "ui/designer/designer_rules.h"

#include "rtl/exceptions.h"
#include "rtl/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using TKind = TDesignerBracketGuard::TKind;

// The refreshes a bracket sequence caused, "T" or "F" for the changed flag each.
struct TRefreshLog {
    // The callback captures this, so a log has to stay where it was created. Each test block uses
    // its own local one.
    TRefreshLog() {
        Brackets.fOnRefresh = [this](bool aHasChanged) { Log += aHasChanged ? "T" : "F"; };
    }
    TDesignerBrackets Brackets;
    std::string Log;
};

// Each scenario has its own log, so a letter in it can come only from the brackets of that block.
TEST(DesignerBrackets, OnlyTheOutermostBracketRefreshesAndNeverInsideALookupChange) {
    TRefreshLog nested;
    {
        TDesignerBracketGuard outer(nested.Brackets, TKind::bkUpdate, false);
        { TDesignerBracketGuard inner(nested.Brackets, TKind::bkUpdate, true); }
        // The inner bracket has closed with its flag set, but the outer one is still open, so
        // nothing may refresh yet.
        EXPECT_EQ(nested.Log, "");
        EXPECT_TRUE(nested.Brackets.IsUpdating());
    }
    // The single refresh carries the outer bracket's own flag. The inner true is not passed
    // outwards.
    EXPECT_EQ(nested.Log, "F");
    EXPECT_FALSE(nested.Brackets.IsUpdating());

    TRefreshLog change;
    {
        // Here the outer bracket is the lookup change: the update closing inside it stays silent,
        // and the end of the lookup change refreshes once, reported as changed.
        TDesignerBracketGuard lookup(change.Brackets, TKind::bkLookupChange);
        { TDesignerBracketGuard update(change.Brackets, TKind::bkUpdate, false); }
        EXPECT_EQ(change.Log, "");
        EXPECT_TRUE(change.Brackets.IsLookupChanging());
    }
    EXPECT_EQ(change.Log, "T");
    EXPECT_FALSE(change.Brackets.IsLookupChanging());

    // A lookup change inside an update leaves the refresh to the update's end.
    TRefreshLog inside;
    {
        TDesignerBracketGuard update(inside.Brackets, TKind::bkUpdate, false);
        { TDesignerBracketGuard lookup(inside.Brackets, TKind::bkLookupChange); }
        EXPECT_EQ(inside.Log, "");
    }
    // The flag is the update's false, so the lookup change inside it left no trace in the refresh.
    EXPECT_EQ(inside.Log, "F");

    TRefreshLog feature;
    {
        // The feature bracket only raises its own state and causes no refresh when it closes.
        TDesignerBracketGuard guard(feature.Brackets, TKind::bkUpdateFeature);
        EXPECT_TRUE(feature.Brackets.IsUpdatingFeature());
    }
    EXPECT_FALSE(feature.Brackets.IsUpdatingFeature());
    EXPECT_EQ(feature.Log, "");
}

// Checks the guards during stack unwinding, where a second exception leaving a destructor would
// end the program.
TEST(DesignerBrackets, AnErrorClosesEveryBracketAndAFailingRefreshDoesNotHideIt) {
    TDesignerBrackets brackets;
    brackets.fOnRefresh = [](bool) { throw Exception(u"refresh failed"); };
    try {
        // Unwinding closes the update first and the lookup change after it, so the failing refresh
        // is tried while "command failed" is in flight. Its own error must be swallowed for the
        // handler to see the first one.
        TDesignerBracketGuard lookup(brackets, TKind::bkLookupChange);
        TDesignerBracketGuard update(brackets, TKind::bkUpdate);
        throw Exception(u"command failed");
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"command failed");
    }
    // The counters must come back to zero although the refresh threw. A count left over would
    // block every later refresh.
    EXPECT_EQ(brackets.UpdateCount(), 0);
    EXPECT_EQ(brackets.LookupChangeCount(), 0);
    EXPECT_FALSE(brackets.IsUpdating());
    EXPECT_FALSE(brackets.IsLookupChanging());

    // Without an error in flight the refresh's own error reaches the caller.
    EXPECT_THROW({ TDesignerBracketGuard update(brackets, TKind::bkUpdate); }, Exception);
    // The count is already down when the error leaves, so the failed bracket does not stay open.
    EXPECT_EQ(brackets.UpdateCount(), 0);
    EXPECT_FALSE(brackets.IsUpdating());
}

TEST(DesignerRules, EveryLookupKindOpensItsEditorPage) {
    // Pairs of lookup kind and page. Kinds 3, 4, 6 and 7 share the mark page, and 5 and 15 share
    // the chained context page. Kinds without an editor, up to the largest value a byte holds,
    // give the page for none.
    const std::vector<std::pair<uint8_t, int32_t>> cases = {
        {0, kEditorPageNone},       {1, kEditorPageSingle},
        {2, kEditorPagePair},       {3, kEditorPageMarkToBase},
        {4, kEditorPageMarkToBase}, {5, kEditorPageChainedContext},
        {6, kEditorPageMarkToBase}, {7, kEditorPageMarkToBase},
        {8, kEditorPageNone},       {11, kEditorPageSimple},
        {12, kEditorPageSimple},    {13, kEditorPageSimple},
        {14, kEditorPageSimple},    {15, kEditorPageChainedContext},
        {16, kEditorPageNone},      {17, kEditorPageRevChainContext},
        {255, kEditorPageNone},
    };
    for (const auto& [kind, page] : cases) {
        // The cast makes a failure print the kind as a number, where a uint8_t would come out as a
        // character.
        EXPECT_EQ(EditorPageOfLookupKind(kind), page) << int(kind);
    }
    // One captions object serves all calls, so each successful call must set every field it is
    // responsible for.
    TMarkPageCaptions captions;
    ASSERT_TRUE(MarkPageCaptionsOfLookupKind(6, captions));
    EXPECT_EQ(captions.GroupFirst, u"Ligature");
    EXPECT_TRUE(captions.ComponentIndexVisible);
    ASSERT_TRUE(MarkPageCaptionsOfLookupKind(4, captions));
    EXPECT_EQ(captions.GroupSecond, u"Second Mark");
    EXPECT_EQ(captions.ItemFirst, u"First");
    // Kind 6 had just set this flag, so false here shows that kind 4 clears it again.
    EXPECT_FALSE(captions.ComponentIndexVisible);
    ASSERT_TRUE(MarkPageCaptionsOfLookupKind(7, captions));
    EXPECT_EQ(captions.ItemSecond, u"Entry");
    // Kind 2 opens the pair page and has no mark captions, which the result reports.
    EXPECT_FALSE(MarkPageCaptionsOfLookupKind(2, captions));

    EXPECT_EQ(DesignerLookupCaption(u"OpenType Designer - Sans", u"kern1", u"PairAdjustment"),
              u"OpenType Designer - Sans : kern1 (PairAdjustment)");
}

TEST(DesignerRules, TheZoomBoxReadsPercentagesAndShowsTheZoom) {
    // The percent sign and surrounding spaces are optional and the decimal separator is a point.
    // "0" and "5000" are read as they stand, because limiting the value is the separate job of
    // ClampZoomFactor.
    const struct {
        std::u16string_view Text;
        bool Read;
        double Zoom;
    } reads[] = {
        {u"250%", true, 2.5}, {u"250", true, 2.5},  {u" 250% ", true, 2.5}, {u"12.5%", true, 0.125},
        {u"0", true, 0},      {u"5000", true, 50},  {u"-5", false, 0},      {u"-5%", false, 0},
        {u"abc", false, 0},   {u"250%%", false, 0}, {u"", false, 0},        {u"1,5", false, 0},
    };
    for (const auto& c : reads) {
        // Starts at a value that no readable text produces, so a call that reports success without
        // storing a zoom is noticed.
        double zoom = -1;
        EXPECT_EQ(ReadZoomFactorText(c.Text, zoom), c.Read) << std::string(c.Text.begin(), c.Text.end());
        // After a refused text the zoom is not looked at, so callers should go by the result
        // alone.
        if (c.Read) {
            EXPECT_DOUBLE_EQ(zoom, c.Zoom);
        }
    }
    // The limits are factors, not percentages: 10 is 1000% and 0.001 is 0.10%.
    EXPECT_DOUBLE_EQ(ClampZoomFactor(50), 10);
    EXPECT_DOUBLE_EQ(ClampZoomFactor(0), 0.001);
    EXPECT_DOUBLE_EQ(ClampZoomFactor(2.5), 2.5);

    // The two texts part at 9.99: shown as "999%", restored as "999.00%". At 10 both go without
    // decimals, and for the smaller values here both carry two.
    const struct {
        double Zoom;
        std::u16string_view Shown;
        std::u16string_view Restored;
    } texts[] = {
        {2.5, u"250.00%", u"250.00%"}, {0.001, u"0.10%", u"0.10%"}, {9.99, u"999%", u"999.00%"},
        {10, u"1000%", u"1000%"},      {1, u"100.00%", u"100.00%"}, {0.125, u"12.50%", u"12.50%"},
    };
    for (const auto& c : texts) {
        EXPECT_EQ(ZoomFactorText(c.Zoom), c.Shown) << c.Zoom;
        EXPECT_EQ(ZoomFactorRestoreText(c.Zoom), c.Restored) << c.Zoom;
    }
}

TEST(DesignerRules, TheExportLanguageFollowsTheExtensionInAnyCase) {
    // Only the last extension of the last path part counts. "/tmp/x.otlfd/file" has none and
    // "a.otlfd.bak" ends in another one, so both fall back to the fea language, as does any
    // unknown extension.
    const struct {
        std::u16string_view File;
        TOpenTypeCompilerType Type;
        const TEncoding* Encoding;
    } cases[] = {
        {u"/tmp/a.OtLfD", TOpenTypeCompilerType::dcOTLFD, TEncoding::UTF8()},
        {u"a.otlfd", TOpenTypeCompilerType::dcOTLFD, TEncoding::UTF8()},
        {u"a.VTP", TOpenTypeCompilerType::dcVOLT, TEncoding::ASCII()},
        {u"a.vtp", TOpenTypeCompilerType::dcVOLT, TEncoding::ASCII()},
        {u"a.fea", TOpenTypeCompilerType::dcFEA, TEncoding::UTF8()},
        {u"a.txt", TOpenTypeCompilerType::dcFEA, TEncoding::UTF8()},
        {u"noextension", TOpenTypeCompilerType::dcFEA, TEncoding::UTF8()},
        {u"/tmp/x.otlfd/file", TOpenTypeCompilerType::dcFEA, TEncoding::UTF8()},
        {u"a.otlfd.bak", TOpenTypeCompilerType::dcFEA, TEncoding::UTF8()},
    };
    for (const auto& c : cases) {
        const TDesignerExportKind kind = DesignerExportKindOfFileName(c.File);
        EXPECT_EQ(kind.CompilerType, c.Type) << std::string(c.File.begin(), c.File.end());
        // Compares pointers, so the function has to return the shared encoding objects and not new
        // ones of the same kind.
        EXPECT_EQ(kind.Encoding, c.Encoding) << std::string(c.File.begin(), c.File.end());
        // Of the three languages only OTLFD gets a byte order mark, although fea is written in
        // UTF-8 too.
        EXPECT_EQ(kind.WriteBOM, c.Type == TOpenTypeCompilerType::dcOTLFD);
    }
    // What ASCII cannot hold is one "?" per character, a surrogate pair included.
    const std::vector<uint8_t> bytes = TEncoding::ASCII()->GetBytes(u"a\u00E9\U0001F600b");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a??b");
    EXPECT_TRUE(TEncoding::ASCII()->GetPreamble().empty());
}

TEST(DesignerRules, HelpTopicsAndSplitterLimits) {
    // Pairs of lookup kind and help topic. The grouping differs from that of the editor pages:
    // kind 7 shares the mark page with 3, 4 and 6 but has a topic of its own. Kinds without a
    // special topic get 335.
    const std::vector<std::pair<uint8_t, int32_t>> topics = {
        {0, 335}, {1, 339},  {2, 340},  {3, 341}, {4, 341},  {6, 341},
        {5, 342}, {15, 342}, {17, 342}, {7, 352}, {11, 335}, {255, 335},
    };
    for (const auto& [kind, topic] : topics) {
        EXPECT_EQ(DesignerHelpTopic(kind, false), topic) << int(kind);
    }
    // With the flag set the kind no longer decides: kind 2 gives 353 here and 340 in the table
    // above.
    EXPECT_EQ(DesignerHelpTopic(2, true), 353);

    // The tree may take a third of the width, in whole pixels: 1127 / 3 is 375. It has no lower
    // limit, so 0 is kept.
    EXPECT_EQ(ClampDesignerTreeWidth(500, 1127), 375);
    EXPECT_EQ(ClampDesignerTreeWidth(100, 1127), 100);
    EXPECT_EQ(ClampDesignerTreeWidth(0, 1127), 0);
    // The preview has a minimum as well, 120 at 96 PPI, which grows with the resolution to 240 at
    // 192. Its upper limit is again a third of the last argument.
    EXPECT_EQ(ClampDesignerPreviewHeight(96, 50, 1127), 120);
    EXPECT_EQ(ClampDesignerPreviewHeight(96, 500, 1127), 375);
    EXPECT_EQ(ClampDesignerPreviewHeight(96, 200, 1127), 200);
    EXPECT_EQ(ClampDesignerPreviewHeight(192, 200, 1127), 240);
    // A window narrower than three minimum heights: the third of its width wins.
    EXPECT_EQ(ClampDesignerPreviewHeight(96, 50, 300), 100);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
