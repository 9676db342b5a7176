// Combined property values: the state machine of Add, the tolerant and exact comparisons, names, tags,
// PANOSE, pairs and the axis locations of masters and instances.

#include "fontdata/kinds/color_tags.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/combined_property.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// States of a combined field: none before the first Add, single after it, same once an equal value
// follows, multiple once a different one does. Multiple is final until Init.
constexpr TCombinedProperty cpNone = TCombinedProperty::cpNone;
constexpr TCombinedProperty cpSingle = TCombinedProperty::cpSingle;
constexpr TCombinedProperty cpSame = TCombinedProperty::cpSame;
constexpr TCombinedProperty cpMultiple = TCombinedProperty::cpMultiple;

} // namespace

TEST(CombinedProperty, BasicRuleStepByStep) {
    TCombinedInteger i;
    i.Init();
    // The steps run on one object, so their order matters. The 6 makes the field mixed and resets
    // its value to 0; adding 5 or 0 afterwards does not bring back a common value.
    struct Step {
        int32_t add;
        TCombinedProperty state;
        int32_t value;
    } steps[] = {
        {5, cpSingle, 5}, {5, cpSame, 5}, {6, cpMultiple, 0}, {5, cpMultiple, 0}, {0, cpMultiple, 0}};
    for (const Step& s : steps) {
        i.Add(s.add);
        EXPECT_EQ(i.fCombined, s.state) << s.add;
        EXPECT_EQ(i.fValue, s.value) << s.add;
    }
    EXPECT_FALSE(i.Equals(0)); // a mixed field equals no value, not even its reset one

    TCombinedString s;
    // No Init call comes first: a default-constructed field already accepts its first Add.
    s.Add(u"x");
    s.Add(u"X"); // case-sensitive
    EXPECT_EQ(s.fCombined, cpMultiple);
    EXPECT_EQ(s.fValue, u"");

    TCombinedBoolean b;
    b.Add(true);
    EXPECT_TRUE(b.Equals(true));
    b.Add(false);
    EXPECT_EQ(b.fCombined, cpMultiple);
    EXPECT_FALSE(b.fValue);

    TCombinedFixed f;
    // The minor half comes first in TFixedRec, so this is 1 + 0x8000/65536 = 1.5.
    f.Add(TFixedRec{0x8000, 1});
    f.Add(TFixedRec{0x8000, 1});
    EXPECT_TRUE(f.Equals(TFixedRec{0x8000, 1}));
    EXPECT_FALSE(f.Equals(TFixedRec{0x8001, 1}));
    f.Add(TFixedRec{0x8001, 1}); // the minor half alone differs
    EXPECT_EQ(f.fCombined, cpMultiple);
    EXPECT_EQ(f.fValue, TFixedRec{});

    // Init is the way out of the mixed state. The value is 0 again, yet Equals(0) stays false
    // because the state is compared before the number can count.
    i.Init();
    EXPECT_EQ(i.fCombined, cpNone);
    EXPECT_FALSE(i.Equals(0)); // nothing added yet
}

// Add and Equals use different rules. 1.00000001 is 1e-8 away from 1.0, close enough for Equals,
// but Add compares exactly and turns the field mixed. A true Equals therefore does not promise
// that adding the same number keeps the field common.
TEST(CombinedProperty, DoubleAddsExactlyButEqualsWithinTolerance) {
    TCombinedDouble d;
    d.Add(1.0);
    EXPECT_TRUE(d.Equals(1.00000001));
    EXPECT_FALSE(d.Equals(1.000001));
    d.Add(1.00000001);
    EXPECT_EQ(d.fCombined, cpMultiple);
    EXPECT_EQ(d.fValue, 0.0);
}

TEST(CombinedProperty, RecordEqualsComparesStatesAndValues) {
    TCombinedString a, b;
    a.Add(u"x");
    b.Add(u"x");
    EXPECT_TRUE(a.Equals(b));
    b.Add(u"x"); // cpSame against cpSingle
    EXPECT_FALSE(a.Equals(b));

    TCombinedInteger x, y;
    // Two empty fields are equal as records, although an empty field equals no plain value.
    EXPECT_TRUE(x.Equals(y));
    x.Add(3);
    EXPECT_FALSE(x.Equals(y));
}

// IgnoreUpdate tells whether an edited text would change nothing. A mixed field has an empty
// value, so an empty edit is ignored; on a common field the same empty edit is a real change,
// namely clearing the text. A field without any Add ignores nothing here, not even an empty edit.
TEST(CombinedProperty, IgnoreUpdateOfMixedAndCommonFields) {
    TCombinedString mixed;
    mixed.Add(u"a");
    mixed.Add(u"b");
    TCombinedString common;
    common.Add(u"x");
    TCombinedString untouched;
    struct Case {
        const TCombinedString* field;
        const char16_t* edit;
        bool ignore;
    } cases[] = {{&mixed, u"", true},   {&mixed, u"a", false},  {&common, u"", false},
                 {&common, u"x", true}, {&common, u"y", false}, {&untouched, u"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.field->IgnoreUpdate(c.edit), c.ignore);
    }
}

TEST(CombinedProperty, NameCombinesDefaultsAndLocalisedStrings) {
    // Language 1033 supplies the default name; 1031 and 1036 count as localised. The lists differ
    // in just that respect, so the cases below separate the default text from the localised
    // entries.
    TSingleNameList plain;
    plain.AddName(1033, u"Regular");
    TSingleNameList localised;
    localised.AddName(1033, u"Regular");
    localised.AddName(1036, u"Normal");
    TSingleNameList noDefault;
    noDefault.AddName(1031, u"Regular");

    TCombinedName n;
    n.Add(plain);
    EXPECT_EQ(n.fCombined, cpSingle);
    EXPECT_TRUE(n.fHasDefault);
    EXPECT_EQ(n.fValue, u"Regular");
    n.Add(plain);
    EXPECT_EQ(n.fCombined, cpSame);
    EXPECT_TRUE(n.Equals(u"Regular"));
    EXPECT_TRUE(n.IgnoreUpdate(u"Regular"));

    // A localised string in an earlier list makes the next list mixed, even with equal defaults.
    n.Init();
    n.Add(localised);
    EXPECT_EQ(n.fNonDefaultCount, 1);
    n.Add(plain);
    EXPECT_EQ(n.fCombined, cpMultiple);
    EXPECT_EQ(n.fValue, u"");
    EXPECT_TRUE(n.IgnoreUpdate(u""));
    // The count still holds the one 1036 entry of the first list; turning mixed does not reset it
    // as it resets the value.
    EXPECT_EQ(n.fNonDefaultCount, 1);

    // A localised string only in the later list: the state is cpSame, the count remembers it.
    n.Init();
    n.Add(plain);
    n.Add(localised);
    EXPECT_EQ(n.fCombined, cpSame);
    EXPECT_EQ(n.fNonDefaultCount, 1);

    // Same default text, but one list has no default at all.
    n.Init();
    // The 1031 text is not taken as a substitute default, so the value stays empty and the next
    // list differs from it.
    n.Add(noDefault);
    EXPECT_FALSE(n.fHasDefault);
    EXPECT_EQ(n.fValue, u"");
    n.Add(plain);
    EXPECT_EQ(n.fCombined, cpMultiple);
}

TEST(CombinedProperty, TagCombinesTypeColourAndIndex) {
    TCombinedTag t;
    t.Init();
    EXPECT_EQ(t.fTag, cpNone);
    EXPECT_EQ(t.fTagType, TTagType::ttNone);
    EXPECT_EQ(t.fTagColor, 0xFF000000u);
    EXPECT_EQ(t.fTagIndex, -1);

    // Declared before the tag objects that receive its address, so that it is destroyed after
    // them.
    TTagSettings tags;
    TTagObject first(&tags);
    first.SetTagIndex(1);
    TTagObject custom(&tags);
    custom.SetTagColor(0xFFFFC066u); // the colour of entry 1, but a custom tag
    t.Add(first);
    EXPECT_EQ(t.fTag, cpSingle);
    EXPECT_EQ(t.fTagType, TTagType::ttIndex);
    EXPECT_EQ(t.fTagColor, 0xFFFFC066u);
    EXPECT_EQ(t.fTagIndex, 1);
    t.Add(first);
    EXPECT_EQ(t.fTag, cpSame);
    t.Add(custom);
    // Turning mixed resets the type alone. Colour and index keep what the first tag supplied, so
    // read fTag before trusting them; the custom tag's own index would be -1.
    EXPECT_EQ(t.fTag, cpMultiple);
    EXPECT_EQ(t.fTagType, TTagType::ttNone);
    EXPECT_EQ(t.fTagColor, 0xFFFFC066u);
    EXPECT_EQ(t.fTagIndex, 1);

    // Glyph and layer tags are separate fields: adding to one leaves the other's state and type
    // alone.
    TCombinedGlyphProperties g;
    g.Init();
    g.AddTagGlyph(custom);
    g.AddTagLayer(first);
    EXPECT_EQ(g.fTagGlyph.fTagType, TTagType::ttCustom);
    EXPECT_EQ(g.fTagGlyph.fTagIndex, -1);
    EXPECT_EQ(g.fTagLayer.fTagType, TTagType::ttIndex);
}

TEST(CombinedProperty, OpenTypeTypeSkipsSingle) {
    TCombinedGlyphProperties g;
    g.Init();
    g.AddOTType(TGlyphOpenTypeType::gotMark);
    // The first Add goes straight to cpSame, so code that waits for cpSingle would miss an
    // OpenType type that was added once.
    EXPECT_EQ(g.fCombinedOTType, cpSame);
    EXPECT_EQ(g.fOTType, TGlyphOpenTypeType::gotMark);
    g.AddOTType(TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(g.fCombinedOTType, cpSame);
    g.AddOTType(TGlyphOpenTypeType::gotBase);
    EXPECT_EQ(g.fCombinedOTType, cpMultiple);
    EXPECT_EQ(g.fOTType, TGlyphOpenTypeType::gotUnassigned);
    // Adding the first type again does not restore it; a mixed field stays unassigned until Init.
    g.AddOTType(TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(g.fOTType, TGlyphOpenTypeType::gotUnassigned);
}

TEST(CombinedProperty, PanoseCombinesEveryByte) {
    TPanose p{2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
    TCombinedPanose c;
    c.Init();
    c.Add(p);
    // The outer state is cpSame after a single Add while the ten parts follow the ordinary rule
    // and stand at cpSingle. Test the parts, not the outer state, to learn whether more than one
    // value was added.
    EXPECT_EQ(c.fCombined, cpSame);
    EXPECT_EQ(c.fFamilyType.fCombined, cpSingle);
    EXPECT_EQ(c.fXHeight.fCombined, cpSingle);
    EXPECT_TRUE(c.Equals(p));

    // A snapshot by value: the Add below changes c and leaves the copy as it was, which makes the
    // last comparison false.
    TCombinedPanose copy = c;
    EXPECT_TRUE(c.Equals(copy));

    TPanose q = p;
    // Weight goes from 6 to 8 and the other bytes stay, so that part alone becomes mixed while the
    // serif style keeps its common 11.
    q.Weight = 8;
    c.Add(q);
    EXPECT_EQ(c.fCombined, cpMultiple);
    EXPECT_EQ(c.fWeight.fCombined, cpMultiple);
    EXPECT_EQ(c.fSerifStyle.fCombined, cpSame);
    EXPECT_EQ(c.fSerifStyle.fValue, 11);
    EXPECT_FALSE(c.Equals(p));
    EXPECT_FALSE(c.Equals(copy));
}

TEST(CombinedProperty, PairsCompareBeforeTheirPartsChange) {
    TCombinedPair pair;
    pair.Init();
    pair.Add(8, 1);
    EXPECT_EQ(pair.fCombined, cpSingle);
    EXPECT_TRUE(pair.Equals(8, 1));
    TCombinedPair single = pair;
    // Equals with another pair needs this pair's own state to be cpSame.
    EXPECT_FALSE(pair.Equals(single));
    pair.Add(8, 1);
    EXPECT_EQ(pair.fCombined, cpSame);
    EXPECT_FALSE(pair.Equals(single)); // parts are cpSame here, cpSingle there
    TCombinedPair twice = pair;
    twice.fCombined = cpMultiple; // the other's outer state is not compared
    EXPECT_TRUE(pair.Equals(twice));
    // The outer pair becomes mixed as soon as one half differs, but each half keeps its own state:
    // 8 is still common, 1 against 2 is not.
    pair.Add(8, 2);
    EXPECT_EQ(pair.fCombined, cpMultiple);
    EXPECT_EQ(pair.fMain.fCombined, cpSame);
    EXPECT_EQ(pair.fSub.fCombined, cpMultiple);

    // The one-argument Equals looks at the string part and ignores the integer and the outer
    // state; the two-argument form needs both parts to be common.
    TCombinedPairStringInteger m;
    m.Init();
    m.Add(u"=A", 50);
    m.Add(u"=A", 50);
    EXPECT_EQ(m.fCombined, cpSame);
    EXPECT_TRUE(m.Equals(u"=A"));
    EXPECT_TRUE(m.Equals(u"=A", 50));
    EXPECT_FALSE(m.Equals(u"=A", 51));
    TCombinedPairStringInteger other = m;
    EXPECT_TRUE(m.Equals(other));
    m.Add(u"=A", 60);
    EXPECT_EQ(m.fCombined, cpMultiple);
    EXPECT_TRUE(m.Equals(u"=A")); // the string part alone is still common
    EXPECT_FALSE(m.Equals(u"=A", 50));
    EXPECT_FALSE(m.Equals(other));
}

TEST(CombinedProperty, AxisValuesGrowTheLocation) {
    TCombinedMasterProperties master;
    master.Init(0);
    // Index 3 grows the list to four entries. The skipped axes 0 to 2 exist but hold no value, so
    // readers must check the state before using fValue.
    master.AddAxisValue(3, 400.0);
    ASSERT_EQ(master.fAxesLocation.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(master.fAxesLocation[i].fCombined, cpNone);
    }
    EXPECT_EQ(master.fAxesLocation[3].fCombined, cpSingle);
    EXPECT_EQ(master.fAxesLocation[3].fValue, 400.0);
    master.AddAxisValue(0, 1.0);
    EXPECT_EQ(master.fAxesLocation.size(), 4u);
    // A negative index raises and leaves the size unchanged.
    EXPECT_THROW(master.AddAxisValue(-1, 1.0), EArgumentOutOfRangeException);
    EXPECT_EQ(master.fAxesLocation.size(), 4u);

    // Init sets the size anew, here from four down to two, and empties the other fields with it.
    master.Init(2);
    EXPECT_EQ(master.fAxesLocation.size(), 2u);
    EXPECT_EQ(master.fTypoAscender.fCombined, cpNone);

    TCombinedInstanceProperties instance;
    // A negative axis count gives an empty location instead of raising, unlike a negative index in
    // AddAxisValue.
    instance.Init(-5);
    EXPECT_TRUE(instance.fAxesLocation.empty());
    instance.AddAxisValue(1, 2.0);
    instance.AddAxisValue(1, 3.0);
    ASSERT_EQ(instance.fAxesLocation.size(), 2u);
    EXPECT_EQ(instance.fAxesLocation[1].fCombined, cpMultiple);
    EXPECT_THROW(instance.AddAxisValue(INT32_MIN, 1.0), EArgumentOutOfRangeException);
}

} // namespace QM_UNITY_ID
