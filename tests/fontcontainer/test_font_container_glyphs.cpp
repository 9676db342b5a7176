// Glyphs entering the font (inserted, made for a code point, moved), found by name (with the fast
// lookup period), by code point and by free text, the dependants of a glyph, and a new font.
#include "font_data_suite.h"
#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/font_tables.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_dict_by_name.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/table_list_items.h"
#include "fontdata/streams/font_streams.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// A font whose glyphs are named as given, at one master of 2048 units per em; the update that made
// them is over. The tests work inside one more bracket.
struct TNamedGlyphs {
    // The master is added before the glyphs, and the em is fixed at 2048 so that the advance
    // widths expected by the tests can be worked out from it. The last call leaves one update
    // bracket open.
    explicit TNamedGlyphs(std::initializer_list<const char16_t*> aNames) {
        font.FontMasters()->AddDefault();
        font.GlobalMetrics()->fUnitsPerEm = 2048;
        font.BeginUpdate();
        for (const char16_t* name : aNames) {
            font.AddGlyph()->SetName(name);
        }
        font.EndUpdate(false);
        font.BeginUpdate();
    }
    // Closes the bracket left open by the constructor. The check lets a test close it earlier
    // without an unbalanced EndUpdate here.
    ~TNamedGlyphs() {
        if (font.IsUpdating()) {
            font.EndUpdate(false);
        }
    }
    TFontContainer font;
};

TEST(FontContainerGlyphs, TheFastLookupIsASnapshotWhereTheLowestIndexWins) {
    // "dup" stands at indexes 3 and 7, and the last glyph has an empty name. These two are the
    // edge cases for the lookups below.
    TNamedGlyphs f({u"x", u"A", u"y", u"dup", u"z", u"w", u"v", u"dup", u""});
    TFontContainer& font = f.font;
    // The same questions are asked twice, first with the linear search and then inside a fast
    // period. Apart from the skipping of a current glyph, the answers must agree.
    for (bool fast : {false, true}) {
        if (fast) {
            font.BeginFastGlyphNameSearch();
            font.BeginFastGlyphNameSearch(); // periods nest
            // Two begins and one end leave one period open, so the lookups that follow still use
            // the snapshot.
            font.EndFastGlyphNameSearch();
        }
        TGlyphContainer* glyph = nullptr;
        // Blanks and tabs around the name are trimmed before the comparison. Case counts, however:
        // "a" does not find "A".
        ASSERT_TRUE(font.GlyphByName(u"  dup\t", glyph)) << fast;
        EXPECT_EQ(glyph, font.Items(3)) << fast;
        EXPECT_EQ(font.GlyphIndexByName(u" A "), 1) << fast;
        EXPECT_EQ(font.GlyphIndexByName(u"a"), -1) << fast;
        EXPECT_EQ(font.GlyphIndexByName(u" "), -1) << fast; // an empty name finds nothing
        // Passing over the current glyph is for the linear search only.
        ASSERT_TRUE(font.GlyphByNameEx(u"dup", font.Items(3), glyph)) << fast;
        // The linear search skips glyph 3 and goes on to the second "dup" at 7. The snapshot keeps
        // one glyph per name, the lowest, so it has no second one to offer and answers 3 again.
        EXPECT_EQ(glyph, font.Items(fast ? 3 : 7)) << fast;
    }
    // Nine glyphs give eight entries because "dup" is stored once. The empty name has an entry
    // too, although looking up an empty name finds nothing.
    EXPECT_EQ(font.GlyphNameSearcher2()->size(), 8u);
    // Renamed during the period: the snapshot still answers with the old names.
    font.Items(0)->SetName(u"renamed");
    EXPECT_EQ(font.GlyphIndexByName(u"renamed"), -1);
    EXPECT_EQ(font.GlyphIndexByName(u"x"), 0);
    // This closes the last open period and empties the snapshot, so lookups read the current names
    // again and the rename becomes visible.
    font.EndFastGlyphNameSearch();
    EXPECT_TRUE(font.GlyphNameSearcher2()->empty());
    EXPECT_EQ(font.GlyphIndexByName(u"renamed"), 0);
    font.EndFastGlyphNameSearch(); // one end too many changes nothing
    EXPECT_EQ(font.fFastGlyphNameSearchCount, 0u);

    // The call must give back the period it opens. A count left at 1 would keep later lookups on
    // an old snapshot.
    font.InitOTTypeCalc(false); // runs in a period of its own
    EXPECT_EQ(font.fFastGlyphNameSearchCount, 0u);
    EXPECT_TRUE(font.GlyphNameSearcher2()->empty());
}

TEST(FontContainerGlyphs, LookupsRenumberFirst) {
    TNamedGlyphs f({u"a", u"b", u"c"});
    TFontContainer& font = f.font;
    font.AddCharacter(0x63, 2);
    // The order becomes c, a, b. Moving just marks the stored indexes as dirty; the next lookup
    // renumbers before it answers, which is why c is found at 0 and the flag is down afterwards.
    font.MoveGlyph(2, 0);
    EXPECT_TRUE(font.fDirtyGlyphIndexes);
    EXPECT_EQ(font.GlyphIndexByCodepoint(0x63), 0);
    EXPECT_FALSE(font.fDirtyGlyphIndexes);
    // Back to a, b, c. This time the lookup by name has to do the renumbering.
    font.MoveGlyph(0, 2);
    EXPECT_EQ(font.GlyphIndexByName(u"a"), 0);
    EXPECT_EQ(font.GlyphIndexByCodepoint(0x64), -1);
    // Starts out non-null to show that a failed lookup overwrites the variable with nullptr and
    // does not leave the old glyph in it.
    TGlyphContainer* glyph = font.Items(0);
    EXPECT_FALSE(font.GlyphByCodepoint(0x64, glyph));
    EXPECT_EQ(glyph, nullptr);
    // Moving outside the list raises before anything moves.
    EXPECT_THROW(font.MoveGlyph(0, 3), EArgumentOutOfRangeException);
    // With three glyphs the valid positions are 0 to 2, for the source as well as the target. The
    // first glyph is still "a" after both failures.
    EXPECT_THROW(font.MoveGlyph(-1, 0), EArgumentOutOfRangeException);
    EXPECT_EQ(font.Items(0)->fName, u"a");
}

TEST(FontContainerGlyphs, InsertGlyphExNamesByIndexAndGivesSixTenthsOfAnEm) {
    TNamedGlyphs f({u"a", u"b", u"c", u"d", u"e", u"f", u"g"});
    TFontContainer& font = f.font;
    // The new glyph takes index 5 and its name from it. The glyphs a to e keep 0 to 4, while f and
    // g move up to 6 and 7.
    TGlyphContainer* glyph = font.InsertGlyphEx(5);
    EXPECT_EQ(glyph->fName, u"_5");
    EXPECT_EQ(glyph->DefaultMetrics()->IntValueAW(), 1229); // 2048 x 0.6 = 1228.8
    EXPECT_EQ(font.Items(5), glyph);
    EXPECT_TRUE(font.fHaveGlyphIndexesChanged);
    EXPECT_EQ(font.GlyphIndexByName(u"_5"), 5);
    EXPECT_EQ(font.GlyphIndexByName(u"g"), 7);
    EXPECT_EQ(font.Items(4)->Layers()->Count(), 1);

    // Reset by hand, since the insertion in the middle has set it and the effect of the next
    // insertion would not be visible.
    font.fHaveGlyphIndexesChanged = false;
    TGlyphContainer* last = font.InsertGlyph(font.Count());
    EXPECT_EQ(last->GlyphIndex(), 8);
    EXPECT_FALSE(font.fHaveGlyphIndexesChanged); // appending changes no index
    // The font has nine glyphs by now. Position 9 would still append, 10 is past that, and neither
    // failed call adds a glyph.
    EXPECT_THROW(font.InsertGlyph(10), EArgumentOutOfRangeException);
    EXPECT_THROW(font.InsertGlyph(-1), EArgumentOutOfRangeException);
    EXPECT_EQ(font.Count(), 9);
}

TEST(FontContainerGlyphs, GlyphFromDefinitionByNameOrByCodePoint) {
    TNamedGlyphs f({u"notA", u"uni0042", u"other"});
    TFontContainer& font = f.font;
    font.AddCharacter(0x41, 0);
    font.AddCharacter(0x43, 2);
    // One glyph may carry several code points. 0xD7FF is the last one before the surrogates and
    // equals the decimal 55295 used below.
    font.AddCharacter(0xD7FF, 2);
    struct Case {
        std::u16string Text;
        int32_t Expected;
    };
    // A glyph name is tried as well as a code point: "uni0042" finds glyph 1 although nothing maps
    // 0x42. The form "uni" takes exactly four hex digits and "u" four to six, so "uni00041", "u41"
    // and "u0000041" fail. "$" introduces hex, and bare digits are decimal, 65 being 0x41. The
    // prefix is case-sensitive, and surrogates and negative numbers are refused.
    const Case cases[] = {
        {u"uni0041", 0}, {u"u0041", 0},     {u"$41", 0},       {u"65", 0},      {u" \t65 ", 0},
        {u"u00041", 0},  {u"u000041", 0},   {u"uni0042", 1},   {u"uni0043", 2}, {u"notA", 0},
        {u"u41", -1},    {u"uniD800", -1},  {u"uni00041", -1}, {u"-65", -1},    {u"", -1},
        {u"55295", 2},   {u"u0000041", -1}, {u"Uni0043", -1},
    };
    for (const Case& c : cases) {
        // Preset to a real glyph, so a failed lookup passes only if it clears the variable.
        TGlyphContainer* glyph = font.Items(1);
        EXPECT_EQ(font.GlyphFromDefinition(c.Text, glyph), c.Expected >= 0) << Utf16ToUtf8(c.Text);
        EXPECT_EQ(glyph, c.Expected >= 0 ? font.Items(c.Expected) : nullptr) << Utf16ToUtf8(c.Text);
    }
}

TEST(FontContainerGlyphs, HasDependancyAsksEveryLayer) {
    TNamedGlyphs f({u"base", u"composite", u"alone"});
    TFontContainer& font = f.font;
    TFontMaster* bold = font.FontMasters()->AddMaster();
    // Only the bold layer of the composite uses the base.
    TOutlineBase* boldOutline = font.Items(1)->Layers()->AddMaster(bold)->Outline();
    // The component goes into the bold layer alone. A check limited to the default layer would
    // miss it and report the base glyph as unused.
    boldOutline->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(font.Items(0));
    EXPECT_TRUE(font.HasDependancy(0));
    EXPECT_FALSE(font.HasDependancy(1));
    EXPECT_FALSE(font.HasDependancy(2));
    // An index outside the list is answered with false and does not raise.
    EXPECT_FALSE(font.HasDependancy(7));
}

// ---- with the program's Unicode and glyph-name data

class FontContainerCharacters : public testing::FontDataSuite {};

TEST_F(FontContainerCharacters, AddCharacterExNamesClassesAndWidensByTheUnicodeData) {
    TNamedGlyphs f({u".notdef"});
    TFontContainer& font = f.font;
    struct Case {
        int32_t CodePoint;
        std::u16string Name;
        TGlyphOpenTypeType Type;
        int32_t Advance;
    };
    // The combining accent becomes a mark of width 0, and the letter a base glyph of 0.6 em,
    // 1228.8 rounded to 1229. The unassigned code point falls back to a name made of "u" and its
    // hex digits, with neither class nor width.
    const Case cases[] = {
        {0x0301, u"acutecomb", TGlyphOpenTypeType::gotMark, 0},
        {0x0041, u"A", TGlyphOpenTypeType::gotBase, 1229},
        {0x0378, u"u0378", TGlyphOpenTypeType::gotAuto, 0}, // unassigned: neither
    };
    for (const Case& c : cases) {
        TGlyphContainer* glyph = font.AddCharacterEx(c.CodePoint);
        // The glyph is appended and mapped in the same call, so its code point leads to the last
        // index.
        EXPECT_EQ(glyph, font.Items(font.Count() - 1));
        EXPECT_EQ(glyph->fName, c.Name) << std::hex << c.CodePoint;
        EXPECT_EQ(glyph->OTType(), c.Type) << std::hex << c.CodePoint;
        EXPECT_EQ(glyph->DefaultMetrics()->IntValueAW(), c.Advance) << std::hex << c.CodePoint;
        EXPECT_EQ(font.GlyphIndexByCodepoint(c.CodePoint), font.Count() - 1);
    }

    TNamedGlyphs symbol({u".notdef"});
    // In a symbol font the private-use code point is kept as it is: the name comes from its hex
    // digits, the type stays automatic and the width 0. The index is 1 because .notdef holds 0.
    symbol.font.fIsSymbol = true;
    TGlyphContainer* glyph = symbol.font.AddCharacterEx(0xF041);
    EXPECT_EQ(glyph->fName, u"uf041");
    EXPECT_EQ(glyph->OTType(), TGlyphOpenTypeType::gotAuto);
    EXPECT_EQ(glyph->DefaultMetrics()->IntValueAW(), 0);
    EXPECT_EQ(symbol.font.GlyphIndexByCodepoint(0xF041), 1);
}

// "A" is a name of the glyph lists standing for U+0041; "65" is none.
TEST_F(FontContainerCharacters, GlyphFromDefinitionReadsListNames) {
    // No glyph here is called "A" or "eacute", so a hit can come only from translating the name to
    // a code point and looking that up in the font.
    TNamedGlyphs f({u"notA", u"other"});
    f.font.AddCharacter(0x41, 0);
    f.font.AddCharacter(0xE9, 1);
    TGlyphContainer* glyph = nullptr;
    EXPECT_TRUE(f.font.GlyphFromDefinition(u"A", glyph));
    EXPECT_EQ(glyph, f.font.Items(0));
    EXPECT_TRUE(f.font.GlyphFromDefinition(u"eacute", glyph));
    EXPECT_EQ(glyph, f.font.Items(1));
    // The name is known to the lists, but no glyph of this font carries its code point U+00C1, so
    // the lookup fails.
    EXPECT_FALSE(f.font.GlyphFromDefinition(u"Aacute", glyph));
    EXPECT_TRUE(f.font.GlyphFromDefinition(u"65", glyph));
}

// A definition line makes a glyph named and mapped by the glyph lists, with its components as members.
TEST_F(FontContainerCharacters, GlyphsByDefinition) {
    TNamedGlyphs f({u".notdef", u"A", u"acutecomb"});
    TFontContainer& font = f.font;
    font.AddCharacter(0x41, 1);
    font.Items(1)->Layers()->DefaultMaster()->Outline()->Elements().AddPath(
        std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF));

    // The part before "=" names the new glyph, and the parts joined by "+" are looked up as its
    // components. The last argument chooses between inserting a glyph at the index (true) and
    // changing the one already there (false).
    font.DoAddGlyphByDefinition(u"Aacute=A+acutecomb+nosuchglyph", 3, true);
    TGlyphContainer* composite = font.Items(3);
    EXPECT_EQ(composite->fName, u"Aacute");
    EXPECT_EQ(font.GlyphIndexByCodepoint(0xC1), 3);
    EXPECT_TRUE(composite->AutoAttach());
    EXPECT_EQ(composite->MainOutline()->NumberOfComponentsElements(), 2); // the unknown one is skipped

    // A plain base glyph is 0.8 em wide; a code point the font maps already is not mapped again.
    font.DoAddGlyphByDefinition(u"B", 4, true);
    EXPECT_EQ(font.GlyphIndexByCodepoint(0x42), 4);
    // 2048 x 0.8 = 1638.4, rounded to 1638.
    EXPECT_EQ(font.Items(4)->DefaultMetrics()->IntValueAW(), 1638);
    font.DoAddGlyphByDefinition(u"A", 5, true);
    // Glyph 5 was made from the name "A" as well, yet U+0041 still leads to glyph 1: a code point
    // belongs to the glyph that had it first.
    EXPECT_EQ(font.GlyphIndexByCodepoint(0x41), 1);
    // An existing glyph loses its outline and takes the members; outside the list nothing changes.
    font.DoAddGlyphByDefinition(u"x=acutecomb", 4, false);
    // Glyph 4 was the "B" made above. It now consists of the single component from the definition.
    EXPECT_EQ(font.Items(4)->MainOutline()->NumberOfComponentsElements(), 1);
    // Taken before the two failing calls, to show that the inserting mode raises before it adds a
    // glyph.
    const int32_t count = font.Count();
    EXPECT_THROW(font.DoAddGlyphByDefinition(u"y", 99, false), EArgumentOutOfRangeException);
    EXPECT_THROW(font.DoAddGlyphByDefinition(u"y", 99, true), EArgumentOutOfRangeException);
    EXPECT_EQ(font.Count(), count);

    TStringList text;
    // Names may be separated by commas, blanks or line breaks, and definitions with "=" may stand
    // among them. The third argument of the check selects whether missing or existing glyphs are
    // counted.
    text.SetText(u"A, Aacute zzz\nAacute=A+acutecomb");
    EXPECT_EQ(font.CheckGlyphDefinitions(text, true, true, false), 1);  // zzz is missing
    EXPECT_EQ(font.CheckGlyphDefinitions(text, true, false, false), 2); // A and Aacute are there

    // Clearing the glyph's own code points also removes them from the font-wide lookup. The
    // mapping of the composite is not affected.
    font.Items(1)->ClearCodePoints();
    EXPECT_EQ(font.GlyphIndexByCodepoint(0x41), -1);
    EXPECT_EQ(font.GlyphIndexByCodepoint(0xC1), 3);
}

// ---- a new font

class TInsertedNames : public IFontContainerEventListener {
public:
    // Bracket calls are expected around an event, so they do not count towards Other.
    void BeginDispatch(TFontContainerEventManager*) override {}
    void EndDispatch(TFontContainerEventManager*) override {}
    void FontChanged(TFontContainerEventManager*, TFontChangeStates) override { ++Other; }
    void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        for (const TGlyphContainer* glyph : *aGlyphs) {
            // The names are copied while the event runs, so they show what the glyphs were called
            // when listeners heard of them, not what they are called later.
            Inserted.push_back(Utf16ToUtf8(glyph->fName));
        }
    }
    void GlyphsChanged(TFontContainerEventManager*, TGlyphListEx*) override { ++Other; }
    void GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx*) override { ++Other; }
    void GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx*) override { ++Other; }
    void GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx*) override { ++Other; }
    void GlyphSyncSelection(TFontContainerEventManager*) override { ++Other; }
    std::vector<std::string> Inserted;
    // Counts events other than insertions. A value of 0 means that insertion was the only thing
    // reported.
    int Other = 0;
};

TEST(FontContainerInit, ANewUnicodeAndANewSymbolFont) {
    for (bool symbol : {false, true}) {
        SCOPED_TRACE(symbol ? "symbol" : "unicode");
        TFontContainer font;
        // Whatever the container held before goes.
        font.FontMasters()->AddDefault();
        font.AddGlyph()->SetName(u"old");
        TInsertedNames events;
        // Registered after the old glyph was made, so its insertion is not recorded and the events
        // seen belong to Init.
        font.AddListener(&events);
        // The creation time is taken from the clock inside Init, so it cannot be compared with a
        // fixed value. It is bracketed by two readings converted in the same way.
        const int64_t before = DateTimeToLongDateTime(LocalTimeToUniversal(Now()));
        font.Init(symbol, 4);
        const int64_t after = DateTimeToLongDateTime(LocalTimeToUniversal(Now()));

        EXPECT_EQ(events.Inserted, std::vector<std::string>({".notdef", "space"}));
        // The old glyph disappears without a deletion event: listeners hear about the two new
        // glyphs and nothing else.
        EXPECT_EQ(events.Other, 0);
        EXPECT_FALSE(font.IsUpdating());
        EXPECT_EQ(font.IsSymbol(), symbol);
        ASSERT_EQ(font.Count(), 2);
        EXPECT_EQ(font.Items(0)->fName, u".notdef");
        EXPECT_EQ(font.Items(1)->fName, u"space");
        EXPECT_EQ(font.Items(0)->MainOutline()->Elements().Count(), 2);
        EXPECT_EQ(font.Items(0)->DefaultMetrics()->IntValueLSB(), 180);
        EXPECT_EQ(font.Items(1)->DefaultMetrics()->IntValueAW(), 550);
        EXPECT_EQ(font.Items(1)->DefaultMetrics()->IntValueLSB(), 0);
        // A symbol font maps the space once, at 0xF000 + 0x20. A Unicode font maps the same glyph
        // twice, as space and as no-break space.
        const std::vector<int32_t> mapped =
            symbol ? std::vector<int32_t>{0xF020} : std::vector<int32_t>{0x20, 0xA0};
        EXPECT_EQ(font.Items(1)->fCodepoints.Vector(), mapped);
        // The font-wide character list has one entry per mapping, not per glyph: two for the
        // Unicode font, one for the symbol font. The .notdef glyph adds none.
        EXPECT_EQ(font.Characters()->Count(), static_cast<int32_t>(mapped.size()));
        EXPECT_EQ(font.Items(0)->MapCount(), 0);

        const TGlobalMetrics& metrics = *font.GlobalMetrics();
        EXPECT_EQ(metrics.fUnitsPerEm, 2048);
        EXPECT_EQ(metrics.fFontRevision.AsFixed(), 0x00010000);
        EXPECT_GE(metrics.fCreated, before);
        EXPECT_LE(metrics.fCreated, after);
        EXPECT_EQ(metrics.fModified, metrics.fCreated);
        // The second argument of Init arrives here unchanged.
        EXPECT_EQ(metrics.fFontEmbedding, 4);
        EXPECT_EQ(metrics.fVendID, Tag("Zt  "));
        EXPECT_EQ(metrics.fCodePageRange1, symbol ? 0x80000000u : 0u);
        EXPECT_EQ(metrics.FontName().DefaultName(), u"New Font");
        EXPECT_EQ(font.DisplayName(), u"New Font");

        ASSERT_EQ(font.FontMasters()->Count(), 1);
        TFontMaster* master = font.FontMasters()->DefaultMaster();
        // The current layer must point to the new default master, since the one added before Init
        // belonged to the old contents.
        EXPECT_EQ(font.LayerInstance()->Layer(), master);
        EXPECT_EQ(master->Metrics()->f_gsp0, 0xFFFF);
        ASSERT_EQ(font.GaspRanges()->Count(), 1);
        // One range that reaches up to 0xFFFF leaves no size without a setting.
        EXPECT_EQ(font.GaspRanges()->Items(0)->RangeMaxPPEM, 0xFFFF);
        EXPECT_EQ(font.GaspRanges()->Items(0)->RangeGaspBehavior, 10);

        ASSERT_EQ(font.VarInstances()->Count(), 1);
        TVarInstance* instance = font.GetDefaultVarInstance();
        // The default instance is found in the list itself and is not a separate object, so a
        // change through either pointer affects both.
        EXPECT_EQ(instance, font.VarInstances()->Items(0));
        EXPECT_EQ(instance->fStyleName.DefaultName(), u"Regular");
        EXPECT_TRUE(instance->fInclude);
        EXPECT_TRUE(instance->fSelected);
        EXPECT_EQ(instance->SubfamilyNameID, 17);
        EXPECT_EQ(instance->PostScriptNameID, 6);
        const TPanose panose =
            symbol ? TPanose{5, 0, 1, 0, 1, 0, 0, 0, 0, 0} : TPanose{2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(instance->fPanose, panose);
        font.RemoveListener(&events);
    }
}

TEST(FontContainerInit, ForceDefaultInstanceKeepsWhatExistsAndIncludesOnlyStaticInstances) {
    TFontContainer font;
    font.ForceDefaultInstance();
    // The second call finds a master and an instance in place and adds nothing, so both counts
    // stay at 1.
    font.ForceDefaultInstance();
    EXPECT_EQ(font.FontMasters()->Count(), 1);
    ASSERT_EQ(font.VarInstances()->Count(), 1);
    EXPECT_TRUE(font.VarInstances()->Items(0)->fInclude);

    TFontContainer variable;
    // A single axis is enough to make the font variable. Its default differs from both ends of the
    // range, so the coordinate checked below cannot be mistaken for the minimum or maximum.
    TVariationAxis* axis = variable.VariationAxes()->AddVariationAxis();
    axis->InitByTag(Tag("wght"));
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    variable.VariationAxes()->RebuildIds();
    variable.ForceDefaultInstance();
    ASSERT_EQ(variable.VarInstances()->Count(), 1);
    TVarInstance* instance = variable.VarInstances()->Items(0);
    // With an axis present the new instance is selected but not included, unlike in the font
    // without axes above.
    EXPECT_FALSE(instance->fInclude);
    EXPECT_TRUE(instance->fSelected);
    // The instance gets one coordinate for the one axis, set to the axis default of 400.
    ASSERT_EQ(instance->fCoordinates.Count(), 1);
    EXPECT_FLOAT_EQ(instance->fCoordinates.Items(0), 400);
    EXPECT_EQ(variable.GetDefaultVarInstance(), instance);
    // The font had no master before the call, so the default master and the current layer were set
    // up along with the instance.
    EXPECT_EQ(variable.LayerInstance()->Layer(), variable.FontMasters()->DefaultMaster());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
