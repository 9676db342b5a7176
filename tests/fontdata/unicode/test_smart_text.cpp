// Smart text: the slash notation both ways, caret and selection actions, the clipboard, the length
// limit, and replacing an item by the glyphs it was shaped into.

#include "fontdata/unicode/smart_text.h"

#include "fontcontainer/glyph_container.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/script_segment.h"
#include "platform/clipboard.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// One word per item: the character itself (U+XXXX when not printable ASCII), /name for a glyph,
// NL, PH and E for line breaks, placeholders and cleared items.
std::string Describe(const TSmartText& text) {
    std::string result;
    for (const TSmartChar* item : text) {
        if (!result.empty()) {
            result += ' ';
        }
        switch (item->fCharType) {
        case TCharType::ctChar:
            // The blank is left out of the printable range on purpose. It prints as U+0020, so it
            // cannot be mistaken for the blank that separates two words of the result.
            if (item->fCodePoint > 0x20 && item->fCodePoint < 0x7F) {
                result += static_cast<char>(item->fCodePoint);
            } else {
                char buffer[16];
                // Four digits are a minimum, so 0x1F600 prints as U+1F600. Even a code of -1 would
                // need ten characters and the terminator, which fits the buffer.
                std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(item->fCodePoint));
                result += buffer;
            }
            break;
        case TCharType::ctGlyph:
            result += "/" + Utf16ToUtf8(item->fGlyphName);
            break;
        case TCharType::ctNewline:
            result += "NL";
            break;
        case TCharType::ctPlaceholder:
            result += "PH";
            break;
        case TCharType::ctEmpty:
            result += "E";
            break;
        }
    }
    return result;
}

// Returns the text it was given so that the call can be nested in Describe. The text is added at
// the caret, so on a text that already has items the result depends on where the caret stands.
TSmartText& Parsed(TSmartText& text, std::u16string_view source) {
    text.AddText(source);
    return text;
}

TEST(SmartText, ReadsSlashNotation) {
    struct Case {
        const char16_t* Text;
        const char* Items;
    };
    // A slash starts a glyph name, which runs to a blank, slash, backslash, line break or a
    // character such as U+00E9. One blank or backslash after a name is consumed as the separator,
    // so "/a  b" keeps just its second blank. A doubled slash is the slash character, so "///x" is
    // a slash followed by glyph x. A question mark makes a placeholder directly after the slash,
    // but inside a name it belongs to the name. CR LF counts as one line break, and a surrogate
    // pair as one item.
    const std::vector<Case> cases = {
        {u"a/b c", "a /b c"},
        {u"/name\nx", "/name NL x"},
        {u"/\u00E9", "/ U+00E9"},
        {u"/a\u00E9", "/a U+00E9"},
        {u"//", "/"},
        {u"///x", "/ /x"},
        {u"/?a", "PH a"},
        {u"/a?", "/a?"},
        {u"a/", "a /"},
        {u"/a/b", "/a /b"},
        {u"/a\\b", "/a b"},
        {u"/a  b", "/a U+0020 b"},
        {u"/ x", "/ x"},
        {u"a\tb\r\nc", "a b NL c"},
        {u"/a\r\nb", "/a NL b"},
        {u"\U0001F600", "U+1F600"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        TSmartText text;
        EXPECT_EQ(Describe(Parsed(text, c.Text)), c.Items) << Utf16ToUtf8(c.Text);
        // Adding text leaves the caret behind the last item added.
        EXPECT_EQ(text.Current(), text.Count());
    }
}

TEST(SmartText, WritesSlashNotation) {
    TSmartText text;
    text.AddChar(u'/', true);
    text.AddGlyph(u"slash", true);
    text.AddNewline();
    // The slash character is written doubled, the glyph brings its own slash, and a line break
    // becomes CR LF.
    EXPECT_EQ(text.Text(), u"///slash\r\n");

    TSmartText more;
    more.AddGlyph(u"a", true);
    more.AddChar(u'b', true);
    more.AddPlaceholder();
    more.AddChar(0x1F600, true);
    // The blank after /a keeps b from being read as part of the name. No blank is needed before
    // the placeholder because its slash already ends what comes before.
    EXPECT_EQ(more.Text(), u"/a b/?\U0001F600");
    // The two positions may come in either order. Range 2 to 0 covers items 0 and 1.
    EXPECT_EQ(more.GetTextRange(2, 0), u"/a b");
    EXPECT_EQ(more.GetTextRange(1, 1), u"");
    // Positions outside the text are limited to it.
    EXPECT_EQ(more.GetTextRange(-5, 1), u"/a");
    EXPECT_EQ(more.GetTextRange(3, 99), u"\U0001F600");
}

TEST(SmartText, WrittenTextReadsBackAsTheSameItems) {
    const std::vector<const char16_t*> sources = {
        u"/a b/c d",         u"/a\\b", u"/a  x",   u"/a//b",  u"/a/?c", u"/a\n/b", u"//b/x//",
        u"/f_i\u00E9/x/y z", u"/a~",   u"/a.sc 1", u"x\ny\n",
    };
    for (const char16_t* source : sources) {
        TSmartText text;
        Parsed(text, source);
        TSmartText readBack;
        Parsed(readBack, text.Text());
        // Items are compared instead of strings, because the written form may differ from the
        // source: "/a\\b" is written with a blank as separator, and a line feed as CR LF.
        EXPECT_EQ(Describe(readBack), Describe(text)) << Utf16ToUtf8(source);
    }
    // A cleared item between a glyph and a character writes nothing, and the blank still separates.
    TSmartText cleared;
    cleared.AddGlyph(u"a", true);
    cleared.AddChar(u'x', true);
    cleared.AddChar(u'b', true);
    cleared.SetCurrent(1);
    // Clearing leaves an empty item in place at position 1, so the glyph and b are not neighbours
    // in the list. The writer has to look past the empty item to see that a blank is needed.
    cleared.ClearCurrentChar();
    EXPECT_EQ(cleared.Text(), u"/a b");
}

TEST(SmartText, AddsItemsAtTheCaretAndFiresChanges) {
    TSmartText text;
    int changes = 0;
    text.fOnChange = [&changes](TSmartText*) { ++changes; };

    // Code 0 together with a name gives a glyph item, whose code point is -1. The last argument
    // moves the caret behind the new item; with false, as further down, the caret stays in front
    // of it.
    TSmartChar* glyph = text.AddCharacter(0, u"zero", true);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->fCharType, TCharType::ctGlyph);
    EXPECT_EQ(glyph->fCodePoint, -1);
    EXPECT_EQ(changes, 2);

    // Unlike AddCharacter, this call treats 0 as a real character, and only the -1 below selects
    // the name. The caret stood at the end, so the first call adds an item; the second replaces
    // that same item, as the caret has not moved.
    text.SetCurrentCharEx(0, u"nul");
    EXPECT_EQ(text.Items(1)->fCharType, TCharType::ctChar);
    EXPECT_EQ(text.Items(1)->fCodePoint, 0);
    EXPECT_EQ(text.Current(), 1);

    text.SetCurrentCharEx(-1, u"name");
    EXPECT_EQ(Describe(text), "/zero /name");

    text.SetCurrent(0);
    text.AddChar(u'a', false);
    EXPECT_EQ(Describe(text), "a /zero /name");
    EXPECT_EQ(text.Current(), 0);
    EXPECT_EQ(text.CurrentChar(), text.Items(0));

    changes = 0;
    // Positions are limited to the text, so 99 becomes 3 and the -3 below becomes 0. These setters
    // do not fire fOnChange, in contrast to ChangeCurrent.
    text.SetCurrent(99);
    text.SetCurrentChar(text.Items(2));
    text.SetSelEnd(-3);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(text.SelStart(), 2);
    EXPECT_EQ(text.SelEnd(), 0);
    // The start may lie behind the end. From 2 to 0 the selection holds items 0 and 1; the item at
    // the higher position is not part of it.
    EXPECT_EQ(text.SelCount(), 2);
    EXPECT_TRUE(text.Items(0)->fInSelection);
    EXPECT_TRUE(text.Items(1)->fInSelection);
    EXPECT_FALSE(text.Items(2)->fInSelection);

    // Typing over a selection replaces it.
    text.AddChar(u'b', true);
    EXPECT_EQ(Describe(text), "b /name");
    EXPECT_EQ(text.Current(), 1);
    EXPECT_FALSE(text.HasSelection());

    text.SetCurrent(0);
    text.SetSelCount(5);
    // The count is limited at both ends: 5 from position 0 stops at the two items there are, and
    // -1 gives an empty selection.
    EXPECT_EQ(text.SelEnd(), 2);
    text.SetSelCount(-1);
    EXPECT_EQ(text.SelEnd(), 0);
}

TEST(SmartText, CaretActions) {
    struct Case {
        TCursorAction Action;
        bool Selection;
        // Start is the fixed end of the selection and end is the one that moves. Without Selection
        // both land on the same position.
        int32_t StartBefore, EndBefore;
        int32_t StartAfter, EndAfter;
        bool Result;
    };
    // Items: 0 a, 1 E, 2 b, 3 NL, 4 c, 5 d, 6 NL, 7 e (count 8).
    using A = TCursorAction;
    // The Char actions stop at characters and pass over cleared items and line breaks, so
    // caLeftChar goes from 4 to 2; from position 8, where no item stands, both go to 0. caLeft and
    // caRight move by one position whatever is there, starting from the moving end: 1..3 becomes
    // 4. caUp and caDown go to the ends of the text like caHome and caEnd. caEOL stops in front of
    // the line break, and on one it stays. caSelectNone puts the caret at 0.
    const std::vector<Case> cases = {
        {A::caLeftChar, false, 8, 8, 0, 0, true},   {A::caLeftChar, false, 2, 2, 0, 0, true},
        {A::caLeftChar, false, 4, 4, 2, 2, true},   {A::caLeftChar, false, 0, 0, 0, 0, false},
        {A::caRightChar, false, 0, 0, 2, 2, true},  {A::caRightChar, false, 7, 7, 7, 7, false},
        {A::caRightChar, false, 8, 8, 0, 0, true},  {A::caRightChar, true, 0, 0, 0, 2, true},
        {A::caLeft, false, 0, 0, 0, 0, false},      {A::caLeft, true, 5, 5, 5, 4, true},
        {A::caRight, false, 8, 8, 8, 8, false},     {A::caRight, false, 1, 3, 4, 4, true},
        {A::caHome, false, 5, 5, 0, 0, true},       {A::caUp, true, 5, 5, 5, 0, true},
        {A::caEnd, false, 5, 5, 8, 8, true},        {A::caDown, false, 8, 8, 8, 8, false},
        {A::caBOL, false, 6, 6, 4, 4, true},        {A::caBOL, false, 4, 4, 4, 4, false},
        {A::caBOL, false, 2, 2, 0, 0, true},        {A::caEOL, false, 4, 4, 6, 6, true},
        {A::caEOL, false, 3, 3, 3, 3, false},       {A::caEOL, true, 7, 7, 7, 8, true},
        {A::caSelectAll, false, 3, 3, 0, 8, true},  {A::caSelectAll, false, 0, 8, 0, 8, false},
        {A::caSelectNone, false, 2, 5, 0, 0, true}, {A::caSelectNone, false, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(c.Action) << " from " << c.StartBefore << ".." << c.EndBefore);
        TSmartText text;
        Parsed(text, u"a?b\ncd\ne");
        // The question mark is cleared in place, not deleted, so the count stays 8 and the
        // positions in the table hold.
        text.Items(1)->Clear();
        text.SetSelStart(c.StartBefore);
        text.SetSelEnd(c.EndBefore);
        int changes = 0;
        // Installed after the setup so that only the action itself is counted.
        text.fOnChange = [&changes](TSmartText*) { ++changes; };
        EXPECT_EQ(text.ChangeCurrent(c.Action, c.Selection), c.Result);
        EXPECT_EQ(text.SelStart(), c.StartAfter);
        EXPECT_EQ(text.SelEnd(), c.EndAfter);
        // The result and the notification go together: one change is fired when something moved,
        // none when the caret was already there.
        EXPECT_EQ(changes, c.Result ? 1 : 0);
    }
}

TEST(SmartText, BackAndDelete) {
    TSmartText text;
    Parsed(text, u"abc");
    text.SetCurrent(0);
    EXPECT_FALSE(text.ChangeCurrent(TCursorAction::caBack, false));
    EXPECT_TRUE(text.ChangeCurrent(TCursorAction::caDelete, false));
    EXPECT_EQ(Describe(text), "b c");
    text.SetCurrent(2);
    EXPECT_FALSE(text.ChangeCurrent(TCursorAction::caDelete, false));
    EXPECT_TRUE(text.ChangeCurrent(TCursorAction::caBack, false));
    EXPECT_EQ(Describe(text), "b");
    EXPECT_EQ(text.Current(), 1);
    // The caret is at 1 behind b, so the text becomes b x y z.
    Parsed(text, u"xyz");
    text.SetSelStart(3);
    text.SetSelEnd(1);
    // With a selection caBack removes it instead of the item before the caret. Here 3..1 covers x
    // and y, and the caret goes to the lower end.
    EXPECT_TRUE(text.ChangeCurrent(TCursorAction::caBack, false));
    EXPECT_EQ(Describe(text), "b z");
    EXPECT_EQ(text.Current(), 1);
    // Deleting through the list itself keeps the caret inside the text.
    text.SetCurrent(2);
    // The caret was at 2, behind the last item. With one item left it has to drop to 1.
    text.Delete(1);
    EXPECT_EQ(text.Current(), 1);
    EXPECT_THROW(text.Delete(5), EArgumentOutOfRangeException);
}

// Restores the headless clipboard whatever a test installed.
class SmartTextClipboard : public ::testing::Test {
protected:
    // Starts with an empty clipboard, on which the first paste in the test depends: it must report
    // that nothing was done.
    void SetUp() override { SetClipboardText(u""); }
    void TearDown() override {
        // The hooks have to go before the text is reset. They capture a string local to the test
        // body, which no longer exists here, and SetClipboardText would otherwise still write to
        // it.
        SetClipboardHooks({});
        SetClipboardText(u"");
    }
};

TEST_F(SmartTextClipboard, CutCopyAndPasteGoThroughTheClipboard) {
    TSmartText text;
    Parsed(text, u"a/x b/?");
    EXPECT_FALSE(text.ChangeCurrent(TCursorAction::caCopy, false));
    EXPECT_FALSE(text.ChangeCurrent(TCursorAction::caPaste, false));

    // The items are a, /x, b and a placeholder, so 1..3 takes the glyph and b, and the copied text
    // needs the separating blank.
    text.SetSelStart(1);
    text.SetSelEnd(3);
    EXPECT_TRUE(text.ChangeCurrent(TCursorAction::caCopy, false));
    EXPECT_EQ(GetClipboardText(), u"/x b");
    EXPECT_TRUE(text.ChangeCurrent(TCursorAction::caCut, false));
    EXPECT_EQ(Describe(text), "a PH");
    EXPECT_EQ(text.Current(), 1);
    EXPECT_TRUE(text.ChangeCurrent(TCursorAction::caEnd, false));
    EXPECT_TRUE(text.ChangeCurrent(TCursorAction::caPaste, false));
    EXPECT_EQ(Describe(text), "a PH /x b");
    EXPECT_EQ(text.Current(), 4);

    // The editor's clipboard, once installed, is the one used.
    std::u16string system = u"//\n";
    TClipboardHooks hooks;
    hooks.GetText = [&system] { return system; };
    hooks.SetText = [&system](std::u16string_view t) { system.assign(t); };
    SetClipboardHooks(hooks);
    text.SetSelStart(0);
    text.SetSelEnd(1);
    EXPECT_TRUE(text.ChangeCurrent(TCursorAction::caPaste, false));
    // Pasting replaces the selected a. The slash notation is read on the way in, so the three
    // characters from the clipboard become two items.
    EXPECT_EQ(Describe(text), "/ NL PH /x b");
    EXPECT_TRUE(text.ChangeCurrent(TCursorAction::caSelectAll, false));
    EXPECT_TRUE(text.ChangeCurrent(TCursorAction::caCopy, false));
    EXPECT_EQ(system, u"//\r\n/?/x b");
}

TEST(SmartText, HoldsAtMost1024Items) {
    TSmartText text;
    for (int i = 0; i < TSmartText::MaxItems; ++i) {
        ASSERT_NE(text.AddChar(u'a', true), nullptr);
    }
    // A full text refuses new items with a null pointer instead of throwing, so callers have to
    // check the result. AddText drops what does not fit without a sign.
    EXPECT_EQ(text.AddChar(u'b', true), nullptr);
    EXPECT_EQ(text.AddNewline(), nullptr);
    text.AddText(u"xyz");
    EXPECT_EQ(text.Count(), TSmartText::MaxItems);
    // The selection goes first, so typing over it still works.
    text.SetSelStart(0);
    text.SetSelEnd(2);
    ASSERT_NE(text.AddChar(u'b', true), nullptr);
    // Two items go and one comes, which leaves 1024 - 2 + 1 = 1023.
    EXPECT_EQ(text.Count(), TSmartText::MaxItems - 1);
    EXPECT_EQ(text.Items(0)->fCodePoint, u'b');
}

TEST(GlyphContainer, PreferredCodePoint) {
    struct Case {
        std::vector<int32_t> CodePoints;
        int32_t Expected;
    };
    // An ordinary character wins over private use and control codes, and among ordinary ones the
    // smallest wins. Without one the larger code is taken, as 9 over 5 or 0xF8FF over 0xE000,
    // except that 0 and 13 win over a larger control code. 0xF900 lies just past the private use
    // area and counts as ordinary.
    const std::vector<Case> cases = {
        {{}, -1},
        {{0x41}, 0x41},
        {{0xE001, 0x42, 0x41}, 0x41},
        {{0xE000, 0xF8FF}, 0xF8FF},
        {{0xF900, 0xE000}, 0xF900},
        {{9, 5}, 9},
        {{0, 5}, 0},
        {{10, 20, 0xE000}, 0xE000},
        {{13, 20}, 13},
        {{20, 0x20}, 0x20},
    };
    for (const Case& c : cases) {
        TGlyphContainer glyph(u"g");
        for (int32_t cp : c.CodePoints) {
            glyph.fCodepoints.Add(cp);
        }
        EXPECT_EQ(glyph.PreferredCodePoint(), c.Expected);
        // The codes are added in any order, but the list is ascending by the time the preferred
        // one has been asked for.
        EXPECT_TRUE(std::is_sorted(glyph.fCodepoints.begin(), glyph.fCodepoints.end()));
    }
}

// A text "x f y" whose f was shaped into the glyphs f.alt (no character) and dotaccent (U+02D9).
class SmartTextForce : public ::testing::Test {
protected:
    void SetUp() override {
        fText.AddText(u"xfy");
        fX.fCodepoints.Add(u'x');
        fY.fCodepoints.Add(u'y');
        fDot.fCodepoints.Add(0x2D9);
        fPx = fSegment.AddGlyph(&fX, fText.Items(0));
        // Two positionings come from the same item, which is how one character shaped into several
        // glyphs looks. The item's fDestination can name just one of them, here the second.
        fPf1 = fSegment.AddGlyph(&fFAlt, fText.Items(1));
        fPf2 = fSegment.AddGlyph(&fDot, fText.Items(1));
        fPy = fSegment.AddGlyph(&fY, fText.Items(2));
        fText.Items(0)->fDestination = fPx;
        fText.Items(1)->fDestination = fPf2;
        fText.Items(2)->fDestination = fPy;
    }

    TSmartText fText;
    // The glyphs are declared before the segment and so outlive it; the positionings in the
    // segment are made from their addresses.
    TGlyphContainer fX{u"x"}, fY{u"y"}, fFAlt{u"f.alt"}, fDot{u"dotaccent"};
    TScriptSegment fSegment;
    TGlyphPositioning* fPx = nullptr;
    TGlyphPositioning* fPf1 = nullptr;
    TGlyphPositioning* fPf2 = nullptr;
    TGlyphPositioning* fPy = nullptr;
};

TEST_F(SmartTextForce, ReplacesTheItemByItsGlyphs) {
    int changes = 0;
    fText.fOnChange = [&changes](TSmartText*) { ++changes; };
    fText.ForceCharacter(fPf2);
    // A glyph with a code point goes in as that character and one without goes in by name. Both
    // glyphs of f are inserted, whichever of the two was passed.
    EXPECT_EQ(Describe(fText), "x /f.alt U+02D9 y");
    // The caret goes to the item made from the positioning that was passed, the second of the two
    // glyphs.
    EXPECT_EQ(fText.Current(), 2);
    EXPECT_GT(changes, 0);

    TSmartText other;
    other.AddText(u"xfy");
    // The positioning leads to its item through fSmartChar. Pointing it at another text makes
    // ForceCharacter work on that text, where x is replaced by an equal item.
    fPx->fSmartChar = other.Items(0);
    other.ForceCharacter(fPx);
    EXPECT_EQ(Describe(other), "x f y");
    EXPECT_EQ(other.Current(), 0);
}

TEST_F(SmartTextForce, ItemsThatPointedAtThePositioningGoToo) {
    // Now y claims a glyph that was made from f. Replacing f therefore takes y out as well, and no
    // new item is made for it.
    fText.Items(2)->fDestination = fPf1;
    fText.ForceCharacter(fPf1);
    EXPECT_EQ(Describe(fText), "x /f.alt U+02D9");
    EXPECT_EQ(fText.Current(), 1);
}

TEST_F(SmartTextForce, LeavesTheTextAloneWhenNothingFitsOrNothingMatches) {
    EXPECT_THROW(fText.ForceCharacter(nullptr), EArgumentException);

    TSmartText stranger;
    stranger.AddText(u"q");
    TScriptSegment segment;
    TGlyphPositioning* foreign = segment.AddGlyph(&fX, stranger.Items(0));
    // The positioning belongs to an item of another text, so no item here matches and nothing is
    // replaced.
    fText.ForceCharacter(foreign);
    EXPECT_EQ(Describe(fText), "x f y");

    // Two glyphs for one item in a full text: the item stays rather than being lost.
    while (fText.Count() < TSmartText::MaxItems) {
        fText.AddChar(u'z', true);
    }
    // Replacing one item by two would need 1024 - 1 + 2 = 1025 places, so the replacement must not
    // begin by removing f.
    fText.ForceCharacter(fPf1);
    EXPECT_EQ(fText.Count(), TSmartText::MaxItems);
    EXPECT_EQ(fText.Items(1)->fCodePoint, u'f');
}

} // namespace

} // namespace QM_UNITY_ID
