// The orders of the whole glyph list: the keys of the recommended order, the six sorts with their
// special glyphs and tie-breaks, the explicit reordering, the index change they report, and the sort
// by key of a reference glyph list.
#include "font_data_suite.h"
#include "support/glyph_names_font.h"
#include "support/python_oracle.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/view_states.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/unicode/script_tags.h"
#include "fontdata/unicode/unicode_names.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Fills a font with glyphs in a known order, sorts the whole list and compares the names that come
// back. The position in an AddAll list is the glyph index, and many expectations rest on it,
// because indexes break ties and enter the sort keys. The recommended sort leaves its key in
// fSortName, where the tests read it after the sort, while Key asks for the key without sorting.
// The last test sorts a real font and compares two of the orders with those of an independent
// script. The font is a member of the fixture, so each test starts with a new one holding one
// master and no glyphs.
class GlyphSorting : public testing::FontDataSuite {
protected:
    GlyphSorting() { fFont.FontMasters()->AddDefault(); }

    // A glyph named aName at the end, mapped to aCodepoint unless that is negative.
    TGlyphContainer* Add(const char16_t* aName, int32_t aCodepoint = -1) {
        // The name and the code point are written straight into the glyph's fields, so the change
        // is enclosed in an update bracket.
        fFont.BeginUpdate();
        TGlyphContainer* glyph = fFont.AddGlyph();
        glyph->fName = aName;
        // Zero is a real code point, so only a negative number stands for an unmapped glyph.
        if (aCodepoint >= 0) {
            glyph->fCodepoints.Add(aCodepoint);
        }
        fFont.EndUpdate(false);
        return glyph;
    }
    // Glyphs are appended one by one, so the first pair becomes index 0 when the font is still
    // empty.
    void AddAll(std::initializer_list<std::pair<const char16_t*, int32_t>> aGlyphs) {
        for (const auto& [name, cp] : aGlyphs) {
            Add(name, cp);
        }
    }
    // A name that is not found is recorded as a failure and gives an empty key, so the remaining
    // cases still run. EXPECT is needed here, as a fatal ASSERT can only be used in functions that
    // return nothing.
    std::u16string Key(const char16_t* aName) {
        TGlyphContainer* glyph = nullptr;
        EXPECT_TRUE(fFont.GlyphByName(aName, glyph)) << Utf16ToUtf8(aName);
        return glyph != nullptr ? fFont.GlyphSortKey(glyph) : std::u16string();
    }
    // The names in glyph order, each glyph's index checked against its place.
    std::vector<std::u16string> Names() {
        // Checking the index on every read means that a sort which moves glyphs without
        // renumbering them fails in whichever test calls this.
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < fFont.Count(); ++i) {
            EXPECT_EQ(fFont.Items(i)->GlyphIndex(), i);
            names.push_back(fFont.Items(i)->Name());
        }
        return names;
    }

    TFontContainer fFont;
};

using TNames = std::vector<std::u16string>;

TEST_F(GlyphSorting, SortKeysOfCharactersNamesAndSpecialGlyphs) {
    // The order matters for glyphs that sort by index: zzz is at 12, hence 00000C in its key, and
    // _part at 27, hence 00001B.
    AddAll({{u".notdef", -1},     {u"A", 0x41},           {u"a", 0x61},
            {u"aacute", 0xE1},    {u"b", 0x62},           {u"A.sc", 0x41},
            {u"blank", 0x20},     {u"f", 0x66},           {u"i", 0x69},
            {u"f_i", -1},         {u"f_i.ss01", -1},      {u"a.sc", -1},
            {u"zzz", -1},         {u"acutecomb", 0x301},  {u"one", 0x31},
            {u"twosup", 0xB2},    {u"onehalf", 0xBD},     {u"onethird", 0x2153},
            {u"uni2460", 0x2460}, {u"uni3248", 0x3248},   {u"uni0378", 0x378},
            {u"Acyr", 0x410},     {u"alef", 0x5D0},       {u"exclam", 0x21},
            {u"hmod", 0x2B0},     {u"asciicircum", 0x5E}, {u"uni1EA5", 0x1EA5},
            {u"_part", -1},       {u"idotaccent.sc", -1}, {u"nonmarkingreturn", 0x0D},
            {u"f_zzz", -1}});
    TGlyphContainer* acute = nullptr;
    ASSERT_TRUE(fFont.GlyphByName(u"acutecomb", acute));
    // The mark type is set by hand on a mapped and on an unmapped glyph. The first sorts by its
    // code point in band 25, the second by its index in band 26.
    acute->fOTType = TGlyphOpenTypeType::gotMark;
    TGlyphContainer* part = nullptr;
    ASSERT_TRUE(fFont.GlyphByName(u"_part", part));
    part->fOTType = TGlyphOpenTypeType::gotMark;

    struct TCase {
        const char16_t* Name;
        std::u16string Key;
    };
    // The tag of the common script is taken from the library instead of being spelled out, so the
    // expectation follows its notation.
    const std::u16string common = u"70-" + TOpenTypeScriptTag(ScriptCodeCommon).ToString();
    // A key starts with a two-digit band, so plain string comparison separates the groups. A
    // ligature joins the keys of its parts with "-2-", and a suffix such as ss01 goes to both
    // parts. A part without a known letter is dropped, which leaves f_zzz with the key of f.
    // Numbers use fixed-width hexadecimal, so text order is number order: one half has 0007D0
    // (2000) and comes before one third with 000BB9 (3001). Cases with equal keys, such as A.sc
    // and a.sc, are told apart later by a suffix.
    const TCase cases[] = {
        {u".notdef", u"10-1"},
        {u"A", u"20-latn-10--0-A"},
        {u"a", u"20-latn-11--0-a"},
        {u"aacute", u"20-latn-11--0-a-aacute"},
        {u"b", u"20-latn-11--0-b"},
        {u"A.sc", u"20-latn-10-sc-1-A"},
        // The space whatever its name.
        {u"blank", u"10-4--0"},
        {u"f_i", u"20-latn-11--0-f-2-20-latn-11--0-i"},
        {u"f_i.ss01", u"20-latn-11-ss01-2-f-2-20-latn-11-ss01-2-i"},
        // A small capital sorts with the capital of its letter.
        {u"a.sc", u"20-latn-10-sc-1-A"},
        {u"idotaccent.sc", u"20-latn-10-sc-1-I"},
        {u"zzz", u"90-00000C"},
        {u"f_zzz", u"20-latn-11--0-f"},
        {u"acutecomb", u"25-mark--0-000301"},
        {u"_part", u"26-mark-00001B"},
        {u"one", u"30--0-1-num-10-000031"},
        {u"twosup", u"31--0-1-num-20-000002"},
        {u"onehalf", u"35--0-1-num-30-0007D0"},
        {u"onethird", u"35--0-1-num-30-000BB9"},
        {u"uni2460", u"38--0-1-num-40-000001"},
        {u"uni3248", u"38--0-1-num-54-00000A"},
        // Unassigned: neither a script nor character data.
        {u"uni0378", u"60-dunno-85"},
        {u"Acyr", u"40-cyrl-10--0-\u0410"},
        {u"alef", u"44-hebr-13--0-\u05D0"},
        // Punctuation of the common script: other punctuation is category 17, 17 + 30.
        {u"exclam", common + u"-47--0-2-cp-000021"},
        {u"hmod", u"28-mod--0-0002B0"},
        {u"asciicircum", u"29-mod--0-00005E"},
        // Two decompositions deep: U+1EA5 to U+00E2 to a.
        {u"uni1EA5", u"20-latn-11--0-a-" + DefaultGlyphNameForCodePoint(0x1EA5)},
        {u"nonmarkingreturn", u"10-3"},
    };
    for (const TCase& c : cases) {
        // Both sides are converted to UTF-8 so that a failure prints readable text.
        EXPECT_EQ(Utf16ToUtf8(Key(c.Name)), Utf16ToUtf8(c.Key)) << Utf16ToUtf8(c.Name);
    }
    // The expected key of U+1EA5 is built with this same function. An empty result would cut the
    // name from both sides unnoticed.
    EXPECT_FALSE(DefaultGlyphNameForCodePoint(0x1EA5).empty());
    // The suffix is the name, a hyphen, the glyph index and an underscore. Names can repeat but
    // indexes do not, so it makes every full key different.
    EXPECT_EQ(TFontContainer::GlyphSortSuffix(fFont.Items(3)), u"aacute-3_");
    EXPECT_EQ(TFontContainer::SpecialGlyphSortKey(fFont.Items(0)), u"10-1");
    // Both glyphs are unmapped, so their special keys come from the names alone. CR gets the same
    // 10-3 as nonmarkingreturn above.
    TGlyphContainer* null = Add(u"NULL");
    TGlyphContainer* cr = Add(u"CR");
    EXPECT_EQ(TFontContainer::SpecialGlyphSortKey(null), u"10-2");
    EXPECT_EQ(TFontContainer::SpecialGlyphSortKey(cr), u"10-3");
    // An ordinary glyph such as A has no special key and gives an empty string.
    EXPECT_EQ(TFontContainer::SpecialGlyphSortKey(fFont.Items(1)), u"");
}

TEST_F(GlyphSorting, RecommendedOrderPutsSpecialGlyphsLettersNumbersAndTheRestInBands) {
    AddAll({{u"b", 0x62},
            {u"zzz", -1},
            {u"space", 0x20},
            {u"a.sc", -1},
            {u"aacute", 0xE1},
            {u"A", 0x41},
            {u".notdef", -1},
            {u"onehalf", 0xBD},
            {u"a", 0x61},
            {u"onethird", 0x2153},
            {u"one", 0x31},
            {u"acutecomb", 0x301},
            {u"Acyr", 0x410},
            {u"yyy", -1}});
    // Index 11 is acutecomb. As a mark it falls into band 25, between the Latin letters in band 20
    // and the digits in band 30.
    fFont.Items(11)->fOTType = TGlyphOpenTypeType::gotMark;
    fFont.SortGlyphs(TGlyphSortBy::gsbRecommended);
    // Glyphs without a known letter go last in order of their index, not their name: zzz was at 1
    // and yyy at 13. A comes before a.sc because at the first difference in their keys the hyphen
    // is lower than the "s" of "sc".
    EXPECT_EQ(Names(), (TNames{u".notdef", u"space", u"A", u"a.sc", u"a", u"aacute", u"b", u"acutecomb",
                               u"one", u"onehalf", u"onethird", u"Acyr", u"zzz", u"yyy"}));
    // Sorting again changes nothing: the keys do not depend on the order.
    fFont.SortGlyphs(TGlyphSortBy::gsbRecommended);
    // After the first sort zzz is at 12 and yyy at 13, so their index-based keys still rise in the
    // same order.
    EXPECT_EQ(Names()[12], u"zzz");
    // The stored key is the key of the glyph, then "-1-" and the suffix. The 4 is the place that a
    // received in the first sort.
    EXPECT_EQ(fFont.Items(4)->fSortName, u"20-latn-11--0-a-1-a-4_");
}

TEST_F(GlyphSorting, RecommendedOrderKeepsUnmappedColourLayersBehindTheirGlyph) {
    // Positions used below: layerB 0, heart 1, layerA 2, heart_heart 4, layerC 5 and mapped 6.
    AddAll({{u"layerB", -1},
            {u"heart", 0x2665},
            {u"layerA", -1},
            {u"A", 0x41},
            {u"heart_heart", -1},
            {u"layerC", -1},
            {u"mapped", 0x42},
            {u"zzz", -1}});
    fFont.BeginUpdate();
    // The palette is set up before the layers that are to be coloured from it.
    fFont.InitPalette();
    // The first number is the coloured glyph and the second the glyph that serves as its layer.
    fFont.AddColorLayer(1, 0, 0);
    fFont.AddColorLayer(1, 2, 0);
    // Heart is also a layer of itself. It has to keep its own place and not be put behind itself.
    fFont.AddColorLayer(1, 1, 0);
    // A ligature's layers follow the glyph its first component names, a mapped layer keeps its place.
    fFont.AddColorLayer(4, 5, 0);
    // This layer is mapped to U+0042, so it sorts as the letter B, right after A, and not behind
    // the ligature.
    fFont.AddColorLayer(4, 6, 0);
    fFont.EndUpdate(false);
    fFont.SortGlyphs(TGlyphSortBy::gsbRecommended);
    // The ligature's own key starts with that of its first component's glyph, "-2-" going before the
    // layers' "-3-".
    EXPECT_EQ(Names(),
              (TNames{u"A", u"mapped", u"heart", u"heart_heart", u"layerA", u"layerB", u"layerC", u"zzz"}));
    // Index 4 is now layerA. The layers of one glyph follow by name, so layerA precedes layerB
    // although it was added to the glyph later.
    const std::u16string& key = fFont.Items(4)->fSortName;
    // A shorter key would make the subtraction below wrap around and substr throw, so the test
    // stops here first.
    ASSERT_GT(key.size(), 12u);
    // The last 12 characters are the "-3-" of a layer and the suffix with index 2, where layerA
    // stood before the sort.
    EXPECT_EQ(key.substr(key.size() - 12), u"-3-layerA-2_");
    // What remains in front is the key of heart itself. Layers therefore stay next to their glyph:
    // "-1-" for the glyph, "-2-" for ligatures that begin with it and "-3-" for its layers.
    EXPECT_EQ(key.substr(0, key.size() - 12) + u"-1-heart-1_", fFont.Items(2)->fSortName);
}

TEST_F(GlyphSorting, SortsByCodePointNameTypeAndCharacterKeepSpecialGlyphsFirst) {
    // Each case lists the glyphs in their starting order, so the position in Glyphs is the index
    // before the sort.
    struct TCase {
        const char* Title;
        std::vector<std::pair<const char16_t*, int32_t>> Glyphs;
        TGlyphSortBy SortBy;
        TNames Expected;
    };
    // In the repeated-name case x is mapped to code point 0 and uni000D to 13, so both count as
    // special glyphs whatever their names. B is at index 0 but is mapped, so it does not count as
    // .notdef and sorts as a plain name.
    const TCase cases[] = {
        {"by name",
         {{u".notdef", -1}, {u"b", 0x62}, {u"A", 0x41}, {u"space", 0x20}, {u"a", 0x61}},
         TGlyphSortBy::gsbName,
         {u".notdef", u"space", u"A", u"a", u"b"}},
        // An unnamed glyph after the named ones; equal names by index.
        {"by name, unnamed and repeated",
         {{u"B", 0x42}, {u"", 0x43}, {u"A", 0x44}, {u"A", 0x45}, {u"uni000D", 0x0D}, {u"x", 0}},
         TGlyphSortBy::gsbName,
         {u"x", u"uni000D", u"A", u"A", u"B", u""}},
        {"by code point",
         {{u"B", 0x42}, {u"A", 0x41}, {u"x", -1}},
         TGlyphSortBy::gsbCodepoint,
         {u"A", u"B", u"x"}},
        // An unmapped glyph at index 0 counts as .notdef whatever its name.
        {"by code point, glyph 0 unmapped",
         {{u"zero", -1}, {u"y", -1}, {u"B", 0x42}, {u"nonmarkingreturn", -1}, {u"SPACE", 0x20}, {u"A", 0x41}},
         TGlyphSortBy::gsbCodepoint,
         {u"zero", u"nonmarkingreturn", u"SPACE", u"A", u"B", u"y"}},
        {"by name, glyph 0 unmapped",
         {{u"zzz", -1}, {u"b", 0x62}, {u"a", 0x61}},
         TGlyphSortBy::gsbName,
         {u"zzz", u"a", u"b"}},
        // Characters with ASCII letters compared as small letters ('_' before 'A'), a surrogate pair
        // before U+E000, the unmapped glyphs last by index.
        {"alphanumeric",
         {{u"x1", -1},
          {u"under", 0x5F},
          {u"b", 0x62},
          {u"C", 0x43},
          {u"pua", 0xE000},
          {u"smile", 0x1F600},
          {u"x2", -1},
          {u"A", 0x41},
          {u"tilde", 0x7E}},
         TGlyphSortBy::gsbAlphanumeric,
         {u"x1", u"under", u"A", u"b", u"C", u"tilde", u"smile", u"pua", u"x2"}},
    };
    for (const TCase& c : cases) {
        // The cases need different glyphs at index 0, so each one gets a font of its own and the
        // fixture's font stays out of it.
        TFontContainer font;
        font.FontMasters()->AddDefault();
        font.BeginUpdate();
        for (const auto& [name, cp] : c.Glyphs) {
            TGlyphContainer* glyph = font.AddGlyph();
            glyph->fName = name;
            // One case maps a glyph to code point 0, so the test has to let zero through.
            if (cp >= 0) {
                font.AddCharacter(cp, glyph->GlyphIndex());
            }
        }
        font.EndUpdate(false);
        font.SortGlyphs(c.SortBy);
        TNames names;
        for (int32_t i = 0; i < font.Count(); ++i) {
            // The title tells which case failed, as all of them share this loop.
            EXPECT_EQ(font.Items(i)->GlyphIndex(), i) << c.Title;
            names.push_back(font.Items(i)->Name());
        }
        EXPECT_EQ(names, c.Expected) << c.Title;
    }
}

TEST_F(GlyphSorting, SortByGlyphTypeThenName) {
    // Square and another receive a contour below, composite receives a component, and empty is
    // left without an outline.
    AddAll({{u".notdef", -1}, {u"square", 0x41}, {u"empty", 0x42}, {u"composite", 0x43}, {u"another", 0x44}});
    fFont.BeginUpdate();
    for (int32_t i : {1, 4}) {
        TContour& contour =
            fFont.Items(i)->MainOutline()->Elements().AddPath(TBezierCurve::bcQuadraticTTF)->Contour();
        contour.AddNewPoint(0, 0, true);
        contour.AddNewPoint(0, 100, true);
        contour.AddNewPoint(100, 0, true);
        // The points were added directly to the contour, so the outline is told of the change
        // before its type is asked for.
        fFont.Items(i)->MainOutline()->Changed();
    }
    // The component points to square, which makes the glyph a composite without contours of its
    // own.
    fFont.Items(3)->MainOutline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(
        fFont.Items(1));
    fFont.EndUpdate(false);
    fFont.SortGlyphs(TGlyphSortBy::gsbGlyphType);
    // The groups run from empty over contours to composites. Inside a group the name decides, so
    // another at index 4 comes before square at index 1. The .notdef glyph has no outline either
    // but stays in front as a special glyph.
    EXPECT_EQ(Names(), (TNames{u".notdef", u"empty", u"another", u"square", u"composite"}));
}

TEST_F(GlyphSorting, ExplicitReorderMovesChosenGlyphsToTheFrontAndReportsOneIndexChange) {
    AddAll({{u"g0", -1}, {u"g1", -1}, {u"g2", -1}, {u"g3", -1}, {u"g4", -1}, {u"g5", -1}, {u"g6", -1}});
    fFont.InitGlyphReordering();
    // Each glyph starts with its own index plus a large constant. Small numbers given by hand
    // therefore sort before all the others, and the untouched glyphs keep their order.
    EXPECT_EQ(fFont.Items(3)->fGlyphReorderIndex, 3 + 1008197300);
    // Glyph 5 gets place 0 and glyph 2 place 1. The other five follow as 0, 1, 3, 4, 6.
    fFont.Items(5)->fGlyphReorderIndex = 0;
    fFont.Items(2)->fGlyphReorderIndex = 1;

    // Keeps the states of each font change and merely counts every event about glyphs, as a pure
    // change of order should raise none of those.
    struct TLog : IFontContainerEventListener {
        void BeginDispatch(TFontContainerEventManager*) override {}
        void EndDispatch(TFontContainerEventManager*) override {}
        void FontChanged(TFontContainerEventManager*, TFontChangeStates aStates) override {
            States.push_back(aStates);
        }
        void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx*) override { ++Others; }
        void GlyphsChanged(TFontContainerEventManager*, TGlyphListEx*) override { ++Others; }
        void GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx*) override { ++Others; }
        void GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx*) override { ++Others; }
        void GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx*) override { ++Others; }
        void GlyphSyncSelection(TFontContainerEventManager*) override { ++Others; }
        std::vector<TFontChangeStates> States;
        int Others = 0;
    } log;
    // The listener joins after the glyphs have been added, so the log holds nothing but what the
    // sort reports.
    fFont.AddListener(&log);
    fFont.SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
    EXPECT_EQ(Names(), (TNames{u"g5", u"g2", u"g0", u"g1", u"g3", u"g4", u"g6"}));
    // Stops the test when there is no entry, since the next line reads the first one.
    ASSERT_EQ(log.States.size(), 1u);
    EXPECT_EQ(log.States[0], TFontChangeStates{TFontChangeState::fsIndexes});
    EXPECT_EQ(log.Others, 0);

    // Inside an open bracket nothing is told before its end; the indexes made dirty by a move are
    // renumbered before the sort reads them.
    log.States.clear();
    fFont.BeginUpdate();
    // After the first sort g6 is last at index 6, and this call puts it in front.
    fFont.MoveGlyph(6, 0);
    fFont.SortGlyphs(TGlyphSortBy::gsbName);
    EXPECT_TRUE(log.States.empty());
    // Called without the false that the helpers pass, so the change is reported now. The move and
    // the sort together give a single report.
    fFont.EndUpdate();
    EXPECT_EQ(log.States.size(), 1u);
    // g6, moved to index 0 and unmapped, counts as .notdef.
    EXPECT_EQ(Names(), (TNames{u"g6", u"g0", u"g1", u"g2", u"g3", u"g4", u"g5"}));
    // The log is a local object and the font outlives it, so the listener has to be taken out
    // before the test ends.
    fFont.RemoveListener(&log);

    // This font has neither glyphs nor masters. Each of the six sorts has to return without
    // touching a first glyph.
    TFontContainer empty;
    for (TGlyphSortBy sortBy :
         {TGlyphSortBy::gsbRecommended, TGlyphSortBy::gsbCodepoint, TGlyphSortBy::gsbName,
          TGlyphSortBy::gsbGlyphType, TGlyphSortBy::gsbAlphanumeric, TGlyphSortBy::gsbGlyphReorderIndex}) {
        empty.SortGlyphs(sortBy);
    }
    EXPECT_EQ(empty.Count(), 0);
}

TEST_F(GlyphSorting, StaleGlyphIndexesAreRenumberedBeforeTheyBreakTies) {
    // With three equal names and no outlines, nothing but the glyph index is left to decide the
    // order.
    AddAll({{u"x", 0x41}, {u"x", 0x42}, {u"x", 0x43}});
    // Reordered and numbered without the indexes being marked dirty, one of them outside the list.
    fFont.Exchange(0, 1);
    // The list now runs 0x42, 0x41, 0x43 with the stored indexes 1, 0 and 1000.
    fFont.Items(2)->SetGlyphIndex(1000);
    for (TGlyphSortBy sortBy : {TGlyphSortBy::gsbName, TGlyphSortBy::gsbGlyphType}) {
        fFont.SortGlyphs(sortBy);
        ASSERT_EQ(fFont.Count(), 3);
        // Ordering by the stored indexes would bring 0x41 back to the front. Renumbering first
        // makes the current place the tie-break, so the exchanged order stays.
        EXPECT_EQ(fFont.Items(0)->FirstCodePoint(), 0x42);
        EXPECT_EQ(fFont.Items(1)->FirstCodePoint(), 0x41);
        EXPECT_EQ(fFont.Items(2)->FirstCodePoint(), 0x43);
        // The index outside the list has been replaced by the actual place.
        EXPECT_EQ(fFont.Items(2)->GlyphIndex(), 2);
    }
}

TEST_F(GlyphSorting, GlyphListSortByGlyphNameUsesTheRecommendedKeys) {
    AddAll({{u"b", 0x62}, {u"aacute", 0xE1}, {u"other", 0x63}, {u"a", 0x61}, {u"A", 0x41}});
    // This glyph is not put into the list. Its old key shows whether the sort also clears the keys
    // of glyphs that it does not order.
    fFont.Items(2)->fSortName = u"stale";
    TGlyphContainerList list;
    // Index 2 is left out, so the list is a part of the font and not in the wanted order.
    for (int32_t i : {0, 1, 3, 4}) {
        list.Add(fFont.Items(i));
    }
    // The font is passed in because the keys are built from its glyphs. Only the reference list is
    // reordered.
    list.SortByGlyphName(fFont);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(0)->Name(), u"A");
    EXPECT_EQ(list.Items(1)->Name(), u"a");
    EXPECT_EQ(list.Items(2)->Name(), u"aacute");
    EXPECT_EQ(list.Items(3)->Name(), u"b");
    EXPECT_EQ(fFont.Items(2)->fSortName, u"");
    // The key of the letter, "20-latn-11--0-a-aacute", is followed by "-1-" and the suffix
    // "aacute-1_" with the glyph's index in the font.
    EXPECT_EQ(fFont.Items(1)->fSortName, u"20-latn-11--0-a-aacute-1-aacute-1_");
    // The font's own order is left as it was.
    EXPECT_EQ(fFont.Items(0)->Name(), u"b");
}

// fontTools' glyph order and best cmap of a real font, sorted by code point and by name as the special
// glyphs, lowest code points, names and glyph indexes say: one name per line per order.
constexpr char kGlyphOrderOracle[] = R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
order = font.getGlyphOrder()
codes = {}
for cp, name in font.getBestCmap().items():
    codes.setdefault(name, []).append(cp)
def rank(i, name):
    special = {".notdef": 0, ".null": 1, "null": 1, "nonmarkingreturn": 2, "space": 3}
    low = name.lower()
    if low in special:
        return special[low]
    cps = codes.get(name, [])
    if not cps:
        return 0 if i == 0 else -1
    return 1 if 0 in cps else (2 if 13 in cps else -1)
def head(i, name):
    r = rank(i, name)
    return (0, r, i) if r >= 0 else (1,)
byCode = sorted(range(len(order)), key=lambda i: head(i, order[i]) + (
    (0, min(codes[order[i]])) if order[i] in codes else (1, 0), i))
byName = sorted(range(len(order)), key=lambda i: head(i, order[i]) + (order[i].encode("utf-16-be"), i))
print("codepoint " + " ".join(order[i] for i in byCode))
print("name " + " ".join(order[i] for i in byName))
)";

TEST_F(GlyphSorting, RealFontOrdersAgreeWithFontToolsAndTheRecommendedOrderKeepsItsBands) {
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::unique_ptr<TFontContainer> font = testing::BuildNamingFont(testing::RunPythonFile(
        std::filesystem::path(QM_TEST_DATA) / ".." / "support" / "glyph_names_oracle.py", {"dump", path}));
    // Makes sure that the dump of the real font was read. With a few glyphs or none, the
    // comparisons would say little.
    ASSERT_GT(font->Count(), 5000);
    const std::vector<std::string> expected =
        testing::OracleOutputLines(testing::RunPythonScript(kGlyphOrderOracle, {path}));
    // The script prints one line for each order. Both must be there before they are read by
    // position.
    ASSERT_EQ(expected.size(), 2u);
    // Writes the current order as the script does: the title, then the names with single spaces
    // between them. It also checks that each index matches its place.
    auto order = [&](const char* aTitle) {
        std::string line = aTitle;
        for (int32_t i = 0; i < font->Count(); ++i) {
            EXPECT_EQ(font->Items(i)->GlyphIndex(), i);
            line += " " + Utf16ToUtf8(font->Items(i)->Name());
        }
        return line;
    };
    font->SortGlyphs(TGlyphSortBy::gsbCodepoint);
    EXPECT_EQ(order("codepoint"), expected[0]);
    // This sort starts from the order by code point, not from the order in the font file.
    font->SortGlyphs(TGlyphSortBy::gsbName);
    EXPECT_EQ(order("name"), expected[1]);

    font->SortGlyphs(TGlyphSortBy::gsbRecommended);
    EXPECT_EQ(font->Items(0)->Name(), u".notdef");
    // Every key is unique and the list ascends by them; every precomposed Latin letter follows its
    // base letter, and the capitals, small letters and digits keep their own order.
    auto place = [&](int32_t aCodepoint) {
        // A code point that the font does not map gives -1, which the loop below uses to skip it.
        TGlyphContainer* glyph = nullptr;
        return font->GlyphByCodepoint(aCodepoint, glyph) ? glyph->GlyphIndex() : -1;
    };
    for (int32_t i = 1; i < font->Count(); ++i) {
        // Strictly less than zero covers two things at once: the keys ascend, and no two
        // neighbours are equal. In an ascending list that makes every key unique.
        ASSERT_LT(CompareStr(font->Items(i - 1)->fSortName, font->Items(i)->fSortName), 0) << i;
    }
    int32_t accented = 0;
    // The range runs from the accented letters of Latin-1 to the end of Latin Extended-B.
    for (int32_t cp = 0xC0; cp <= 0x24F; ++cp) {
        const TUnicodeMapping* mapping = GlobalUnicodeNames->GetUnicodeCodePointInfo(cp);
        // Characters are skipped when they have no canonical decomposition, or when they or their
        // base letter are not in the font. U+00E1, for example, decomposes to U+0061 first and is
        // compared with that.
        if (mapping == nullptr || mapping->DecompositionType != TDecompositionType::dtCanonical ||
            place(cp) < 0 || place(mapping->DecompositionMapping1) < 0) {
            continue;
        }
        EXPECT_GT(place(cp), place(mapping->DecompositionMapping1)) << cp;
        ++accented;
    }
    // Without a minimum count the loop would also succeed if every character had been skipped.
    EXPECT_GT(accented, 150);
    // Stops before Z because each step compares with the next letter. Adding 0x20 gives the small
    // letter, so one loop covers both cases.
    for (int32_t cp = 0x41; cp < 0x5A; ++cp) {
        EXPECT_LT(place(cp), place(cp + 1));
        EXPECT_LT(place(cp + 0x20), place(cp + 0x21));
    }
    // All capitals go before the small letters, so Z comes before a, and letters go before digits,
    // so z comes before 0.
    EXPECT_LT(place(0x5A), place(0x61));
    EXPECT_LT(place(0x7A), place(0x30));
    for (int32_t cp = 0x30; cp < 0x39; ++cp) {
        EXPECT_LT(place(cp), place(cp + 1));
    }
    // The digits are in band 30 and the fractions in band 35, so 9 comes before one half.
    EXPECT_LT(place(0x39), place(0xBD));
    EXPECT_LT(place(0xBD), place(0x410));
    // The scripts do not follow the code points here: the Cyrillic U+0410 comes before the Greek
    // U+0391.
    EXPECT_LT(place(0x410), place(0x391));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
