/*
 * Drives a glyph class list through its public calls, using a small in-memory font and feature
 * set, and compares the outcome with hand-worked names, positions and bytes. TClassListFixture
 * owns the font, the set and thereby the list, while TStreamBytes builds the byte sequences that
 * the stream tests feed in or expect back. Glyphs and classes are addressed by index, so the order
 * in which a test adds them is part of its setup. Many tests run the same steps with and without
 * the fast glyph-id mode, because both must give the same answers. The last test replaces the
 * hand-made glyphs with those of a font read by a Python script.
 */
#include "layout/model/glyph_class_list.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/state_flags.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/glyph_id_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Gives EXPECT_EQ narrow strings to compare, so that a failed name check prints as plain text.
std::string Utf8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

// Little-endian project-stream bytes, built by hand as the record tables give them.
class TStreamBytes {
public:
    // Appends the low byte first. The cast to unsigned makes the shift well defined for negative
    // values too: 258 becomes 02 01 00 00 and -1 becomes FF FF FF FF.
    TStreamBytes& Int32(int32_t value) {
        for (int i = 0; i < 4; ++i) {
            fBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
        }
        return *this;
    }
    TStreamBytes& Byte(uint8_t value) {
        fBytes.push_back(value);
        return *this;
    }
    // The length prefix counts UTF-16 code units, not bytes, and each unit then takes two bytes,
    // low byte first. So u"ab" gives 02 00 00 00 61 00 62 00, and an empty string is just its four
    // zero length bytes.
    TStreamBytes& Text(const std::u16string& text) {
        Int32(static_cast<int32_t>(text.size()));
        for (char16_t c : text) {
            fBytes.push_back(static_cast<uint8_t>(c));
            fBytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }
    // A class record: name, empty comment, source, member glyph indexes.
    TStreamBytes& ClassRecord(const std::u16string& name, TGlyphClassSource source,
                              std::initializer_list<int32_t> glyphIndexes) {
        // The empty comment still takes up its four length bytes. A record for u"x" with the one
        // member 1 is therefore 6 + 4 + 1 + 4 + 4 = 19 bytes: name, comment, source, member count,
        // member.
        Text(name)
            .Text(u"")
            .Byte(static_cast<uint8_t>(source))
            .Int32(static_cast<int32_t>(glyphIndexes.size()));
        for (int32_t index : glyphIndexes) {
            Int32(index);
        }
        return *this;
    }
    // Writes the nested classes of one class as a count and then list positions. In a project
    // stream one such block per class follows after the last class record, so a class without
    // nested classes still needs Ids({}), four zero bytes.
    TStreamBytes& Ids(std::initializer_list<int32_t> ids) {
        Int32(static_cast<int32_t>(ids.size()));
        for (int32_t id : ids) {
            Int32(id);
        }
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return fBytes; }

private:
    std::vector<uint8_t> fBytes;
};

// A font of named glyphs with code points, its feature set and the set's class list.
class TClassListFixture {
public:
    // The set keeps working on the font it is given here, so the font has to exist first and
    // outlive the set. The destructor drops the set explicitly before any member is destroyed.
    TClassListFixture() { fSet = std::make_unique<TOpenTypeFeatureSet>(&fFont); }
    ~TClassListFixture() { fSet.reset(); }

    TGlyphClassList& List() const { return *fSet->GlyphClasses(); }
    TFontContainer& Font() { return fFont; }
    TOpenTypeFeatureSet& Set() const { return *fSet; }

    // The new glyph's index is the number of glyphs added before it; tests use these indexes as
    // literal numbers. Code points are stored in the order given, which need not be ascending.
    TGlyphContainer* AddGlyph(const std::u16string& name, std::initializer_list<int32_t> codePoints = {}) {
        TGlyphContainer* glyph = fFont.AddGlyph();
        glyph->fName = name;
        for (int32_t codePoint : codePoints) {
            glyph->fCodepoints.Add(codePoint);
        }
        return glyph;
    }
    TGlyphContainer* Glyph(int32_t index) { return fFont.Items(index); }

    // A class of the source with the members, appended to the list.
    TGlyphClass* AddClass(const std::u16string& name, std::initializer_list<int32_t> glyphIndexes,
                          TGlyphClassSource source = TGlyphClassSource::gcsFont) {
        std::unique_ptr<TGlyphClass> glyphClass = NewClass(name, glyphIndexes, source);
        // The raw pointer has to be taken before the move, since the unique_ptr is null
        // afterwards. The list then owns the class, so the returned pointer lasts only as long as
        // the class stays in the list.
        TGlyphClass* result = glyphClass.get();
        List().Add(std::move(glyphClass));
        return result;
    }
    // The same, not in any list.
    std::unique_ptr<TGlyphClass> NewClass(const std::u16string& name,
                                          std::initializer_list<int32_t> glyphIndexes,
                                          TGlyphClassSource source = TGlyphClassSource::gcsFont) {
        // In spite of its name, AddGlyphClass leaves the list unchanged: it makes a class tied to
        // this list and hands ownership to the caller. The class is counted and found only after
        // Add.
        std::unique_ptr<TGlyphClass> glyphClass = List().AddGlyphClass(source, name);
        for (int32_t index : glyphIndexes) {
            // Members are kept in the given order and repeated indexes are kept as well, so {2, 2}
            // makes a class with two members. Tests on counting and on deletion depend on that.
            glyphClass->AddGlyphByID(index);
        }
        return glyphClass;
    }

    // Serves as a snapshot of the list: it covers names, comments, sources, members and nested
    // class ids in one comparison. Tests take it before and after an operation that must change
    // nothing.
    std::vector<uint8_t> ProjectBytes() {
        TMemoryStream stream;
        List().SaveToProjectStream(stream);
        return stream.ToBytes();
    }
    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (const TGlyphClass* glyphClass : List()) {
            names.push_back(glyphClass->Name());
        }
        return names;
    }

private:
    // Must stay declared before fSet: members are constructed in this order and destroyed in
    // reverse, and the set is built from the address of this font.
    TFontContainer fFont;
    std::unique_ptr<TOpenTypeFeatureSet> fSet;
};

// Five glyphs: .notdef, a (U+0061), b (U+0062), B (U+0042), one (U+0031).
void AddFiveGlyphs(TClassListFixture& f) {
    // Adding in this order fixes the indexes used below: .notdef is 0, a is 1, b is 2, B is 3 and
    // one is 4, which makes 5 the first invalid id. Glyph 0 has no code point and glyph 4 has a
    // digit, so neither can supply a letter for a generated name.
    f.AddGlyph(u".notdef");
    f.AddGlyph(u"a", {0x61});
    f.AddGlyph(u"b", {0x62});
    f.AddGlyph(u"B", {0x42});
    f.AddGlyph(u"one", {0x31});
}

// GoogleTest builds a new object for each test, so a test starts with the five glyphs and a list
// without classes of its own. Inheriting from the fixture lets test bodies call List() and
// AddClass() directly.
class GlyphClassList : public ::testing::Test, public TClassListFixture {
protected:
    void SetUp() override { AddFiveGlyphs(*this); }
};

// ---------------------------------------------------------------------------------------------------
// class0, items and counts

TEST_F(GlyphClassList, Class0IsPositionMinusOneAndIsFoundByItsTwoNamesOnly) {
    // class0 lives outside the counted items: it answers to position -1 while Count() is still 0.
    // The exact-name look-ups return it, but the case-insensitive one does not, even when the case
    // matches.
    TGlyphClass* class0 = List().GetItem(-1);
    ASSERT_NE(class0, nullptr);
    EXPECT_EQ(class0, List().Class0());
    EXPECT_EQ(class0->Name(), u"class0");
    EXPECT_EQ(class0->Id234(), -1);
    EXPECT_EQ(class0->Source(), TGlyphClassSource::gcsSystem);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(List().GetClassByName(u"class0"), class0);
    EXPECT_EQ(List().GetClassByFullName(u"@class0"), class0);
    EXPECT_EQ(List().GetClassByNameCI(u"CLASS0"), nullptr);
    EXPECT_EQ(List().GetClassByNameCI(u"class0"), nullptr);
    // A class of the list's class0's number maps to class0.
    EXPECT_EQ(List().GetClass(class0), class0);

    AddClass(u"A", {1});
    // With one class in the list the valid positions are -1 and 0, so 1 and -2 are the nearest
    // values on either side that must raise.
    EXPECT_THROW(List().GetItem(1), EArgumentOutOfRangeException);
    EXPECT_THROW(List().GetItem(-2), EArgumentOutOfRangeException);
}

TEST_F(GlyphClassList, GetCountCountsGlyphsAndNonAutoCountSkipsSingleClasses) {
    // The repeated member counts twice, so GetCount is 3 + 1 + 0 = 4. NonAutoCount leaves out the
    // one gcsSingle class and keeps the empty one, giving 2.
    AddClass(u"AB", {1, 2, 1});
    AddClass(u"_a", {1}, TGlyphClassSource::gcsSingle);
    AddClass(u"Empty", {}, TGlyphClassSource::gcsUser);
    EXPECT_EQ(List().Count(), 3);
    EXPECT_EQ(List().GetCount(), 4);
    EXPECT_EQ(List().NonAutoCount(), 2);
}

TEST_F(GlyphClassList, GetClassMapsAClassOfAnotherSetByPosition) {
    TClassListFixture other;
    AddFiveGlyphs(other);
    TGlyphClass* otherFirst = other.AddClass(u"X", {1});
    TGlyphClass* otherSecond = other.AddClass(u"Y", {2});
    // Numbers the other list's classes 0 and 1. GetClass carries that number over to this list, so
    // X maps to P and Y to Q although their names and members differ.
    other.List().RebuildIds();
    TGlyphClass* first = AddClass(u"P", {3});
    TGlyphClass* second = AddClass(u"Q", {4});
    EXPECT_EQ(List().GetClass(otherFirst), first);
    EXPECT_EQ(List().GetClass(otherSecond), second);
    EXPECT_EQ(List().GetClass(nullptr), nullptr);
}

TEST(GlyphClassListWithoutFont, OperationsThatNeedGlyphsRaise) {
    // Without a feature set there is no font to take glyphs from. class0 is still there, but calls
    // that have to resolve a glyph raise, and they do so before adding anything, as the final
    // count of 0 confirms.
    TGlyphClassList list(nullptr, true);
    EXPECT_EQ(list.GetItem(-1)->Name(), u"class0");
    EXPECT_THROW(list.ForceByGlyphId(0), Exception);
    EXPECT_THROW(list.BeginFastGlyphId(), Exception);
    TGlyphClass* found = nullptr;
    EXPECT_THROW(list.ForceByGlyphName(u"a", found), Exception);
    EXPECT_EQ(list.Count(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Look-ups

TEST_F(GlyphClassList, LookUpsTakeTheFirstHitOfTheirKind) {
    // The list order matters here: a group holding glyph 1 comes before two single-glyph classes
    // for the same glyph. FindByGlyph and its variants must pass over the group and stop at the
    // first gcsSingle class, whereas FindClassByGlyph accepts any source and returns the group.
    TGlyphClass* groupA = AddClass(u"grpA", {1});
    TGlyphClass* singleA = AddClass(u"_a", {1}, TGlyphClassSource::gcsSingle);
    TGlyphClass* secondSingleA = AddClass(u"_a2", {1}, TGlyphClassSource::gcsSingle);
    TGlyphClass* group = AddClass(u"Group", {2, 3});
    TGlyphClass* singleNamedGroup = AddClass(u"Single", {3}, TGlyphClassSource::gcsSingle);
    (void)secondSingleA;

    TGlyphClass* found = nullptr;
    EXPECT_TRUE(List().FindByGlyph(Glyph(1), found));
    EXPECT_EQ(found, singleA);
    EXPECT_TRUE(List().FindByGlyphId(1, found));
    EXPECT_EQ(found, singleA);
    EXPECT_TRUE(List().FindByGlyphName(u"a", found));
    EXPECT_EQ(found, singleA);
    EXPECT_TRUE(List().FindByGlyphId(3, found));
    EXPECT_EQ(found, singleNamedGroup);
    // Glyph 2 is a member of Group but has no gcsSingle class, so the single-class look-ups report
    // nothing for it.
    EXPECT_FALSE(List().FindByGlyph(Glyph(2), found));
    EXPECT_FALSE(List().FindByGlyphId(2, found));
    EXPECT_FALSE(List().FindByGlyphId(-1, found));
    EXPECT_FALSE(List().FindByGlyphName(u"A", found));
    EXPECT_FALSE(List().FindByGlyph(nullptr, found));

    // Any source for a member; the first class holding it.
    EXPECT_EQ(List().FindClassByGlyph(Glyph(1)), groupA);
    EXPECT_EQ(List().FindClassByGlyph(Glyph(3)), group);
    EXPECT_EQ(List().FindClassByGlyph(Glyph(0)), nullptr);

    // Names skip single-glyph classes.
    EXPECT_EQ(List().GetClassByName(u"Group"), group);
    EXPECT_EQ(List().GetClassByName(u"group"), nullptr);
    EXPECT_EQ(List().GetClassByName(u"Single"), nullptr);
    EXPECT_EQ(List().GetClassByName(u"_a"), nullptr);
    EXPECT_EQ(List().GetClassByFullName(u"@Group"), group);
    EXPECT_EQ(List().GetClassByFullName(u"Group"), nullptr);
    EXPECT_EQ(List().GetClassByFullName(u"@Single"), nullptr);
    EXPECT_EQ(List().GetClassByNameCI(u"gROUP"), group);
    EXPECT_EQ(List().GetClassByNameCI(u"GRPa"), groupA);
    EXPECT_EQ(List().GetClassByNameCI(u"single"), nullptr);

    // Content: same glyphs in the same order, never a single-glyph class.
    std::unique_ptr<TGlyphClass> same = NewClass(u"", {2, 3});
    std::unique_ptr<TGlyphClass> reversed = NewClass(u"", {3, 2});
    // Has the same content as the class named Single. The search by content ignores gcsSingle
    // classes, so this probe must not match.
    std::unique_ptr<TGlyphClass> justB = NewClass(u"", {3});
    EXPECT_TRUE(List().FindByClass(same.get(), found));
    EXPECT_EQ(found, group);
    EXPECT_FALSE(List().FindByClass(reversed.get(), found));
    EXPECT_FALSE(List().FindByClass(justB.get(), found));
}

// ---------------------------------------------------------------------------------------------------
// Find-or-create

TEST_F(GlyphClassList, ForceByGlyphMakesOneSingleClassNamedAfterTheTrimmedGlyphName) {
    // The space and the tab around the name must not end up in the class name: the result is an
    // underscore plus the trimmed text, u"_b". The second call has to find the class made by the
    // first instead of appending another.
    Glyph(2)->fName = u" b\t";
    TGlyphClass* first = List().ForceByGlyph(Glyph(2));
    TGlyphClass* second = List().ForceByGlyph(Glyph(2));
    EXPECT_EQ(first, second);
    EXPECT_EQ(List().Count(), 1);
    EXPECT_TRUE(first->IsSingleClass());
    EXPECT_EQ(first->GlyphCount(), 1);
    EXPECT_EQ(first->Name(), u"_b");
    // A group of that name already there: the single-glyph class takes a number.
    AddClass(u"_a", {1, 2});
    // The group u"_a" has members {1, 2}, so it is no match for glyph 1, yet it occupies the name.
    // The new class therefore gets the first number, u"_a1".
    EXPECT_EQ(List().ForceByGlyph(Glyph(1))->Name(), u"_a1");
}

TEST_F(GlyphClassList, ForceByGlyphIdMapsRejectedIdsToGlyph0InBothModes) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "walk");
        List().Clear();
        if (fast) {
            List().BeginFastGlyphId();
        }
        // Covers one below the range, one past the last of the five glyphs, a far larger id and
        // the lowest int. Each falls back to glyph 0, and since they share one class the count
        // stays 1.
        for (int32_t id : {-1, 5, 1000, INT32_MIN}) {
            TGlyphClass* glyphClass = List().ForceByGlyphId(id);
            EXPECT_EQ(glyphClass->PrimaryGlyphIndex(), 0) << id;
            EXPECT_EQ(glyphClass->Name(), u"_.notdef");
        }
        EXPECT_EQ(List().ForceByGlyphId(0), List().ForceByGlyphId(-1));
        EXPECT_EQ(List().Count(), 1);
        if (fast) {
            List().EndFastGlyphId();
        }
    }
}

TEST_F(GlyphClassList, ForceByGlyphNameFindsCreatesOrReportsAMissingGlyph) {
    TGlyphClass* glyphClass = nullptr;
    // Creation by glyph name uses the name unchanged, whereas ForceByGlyph and ForceByGlyphId put
    // an underscore in front. The second call finds the class by its glyph and adds nothing.
    ASSERT_TRUE(List().ForceByGlyphName(u"b", glyphClass));
    EXPECT_TRUE(glyphClass->IsSingleClass());
    // Named exactly like the glyph, with no underscore.
    EXPECT_EQ(glyphClass->Name(), u"b");
    EXPECT_EQ(glyphClass->PrimaryGlyphIndex(), 2);
    TGlyphClass* again = nullptr;
    EXPECT_TRUE(List().ForceByGlyphName(u"b", again));
    EXPECT_EQ(again, glyphClass);
    // On failure the out parameter is set to null, so the pointer left from the previous call does
    // not survive, and no class is appended.
    EXPECT_FALSE(List().ForceByGlyphName(u"nosuchglyph", again));
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(List().Count(), 1);
}

TEST_F(GlyphClassList, ForceFullByNameTakesAGroupByFullNameElseAGlyph) {
    // The group shares its name with glyph 1. The leading @ selects the group; without it the text
    // is taken as a glyph name and yields a single-glyph class. An unknown name with @ fails and
    // creates nothing to return.
    TGlyphClass* group = AddClass(u"a", {1, 2});
    TGlyphClass* glyphClass = nullptr;
    ASSERT_TRUE(List().ForceFullByName(u"@a", glyphClass));
    EXPECT_EQ(glyphClass, group);
    ASSERT_TRUE(List().ForceFullByName(u"a", glyphClass));
    EXPECT_TRUE(glyphClass->IsSingleClass());
    EXPECT_EQ(glyphClass->PrimaryGlyphIndex(), 1);
    EXPECT_FALSE(List().ForceFullByName(u"@missing", glyphClass));
}

TEST_F(GlyphClassList, ForceByNameFindsAGroupOrAppendsAnEmptyFontClass) {
    TGlyphClass* group = AddClass(u"Caps", {3});
    AddClass(u"Lone", {1}, TGlyphClassSource::gcsSingle);
    EXPECT_EQ(List().ForceByName(u"Caps"), group);
    EXPECT_EQ(List().ForceByName(u"class0"), List().Class0());
    // A gcsSingle class is already called Lone, but name look-ups skip that kind. So a second
    // class with the same name is appended, empty and with source gcsFont, which brings the count
    // to 3.
    TGlyphClass* created = List().ForceByName(u"Lone");
    EXPECT_NE(created, group);
    EXPECT_EQ(created->Source(), TGlyphClassSource::gcsFont);
    EXPECT_EQ(created->Name(), u"Lone");
    EXPECT_TRUE(created->Empty());
    EXPECT_EQ(List().Count(), 3);
}

TEST_F(GlyphClassList, ForceByClassKeepsOneGroupPerContent) {
    TGlyphClass* fontClass = AddClass(u"F", {1, 2});
    AddClass(u"_b", {2}, TGlyphClassSource::gcsSingle);

    TGlyphClass* found = nullptr;
    // The list takes over the class passed in and returns false when a group with equal content
    // exists. The copy is then not kept, and found refers to the older class, so a caller must go
    // on with found and not with its own pointer.
    EXPECT_FALSE(List().ForceByClass(NewClass(u"copy", {1, 2}), found));
    EXPECT_EQ(found, fontClass);
    EXPECT_EQ(List().Count(), 2);

    // Equal only to a single-glyph class: appended.
    std::unique_ptr<TGlyphClass> onlyB = NewClass(u"B", {2});
    TGlyphClass* onlyBRaw = onlyB.get();
    // A true result means the very object passed in was appended. onlyB is null after the move,
    // which is why its address was saved beforehand.
    EXPECT_TRUE(List().ForceByClass(std::move(onlyB), found));
    EXPECT_EQ(found, onlyBRaw);
    EXPECT_EQ(List().Count(), 3);
    EXPECT_EQ(List().Items(2), onlyBRaw);

    // From ids: invalid ids give glyph 0, then the same content test.
    TGlyphIdList ids;
    ids.Add(1);
    ids.Add(2);
    EXPECT_FALSE(List().ForceByGlyphIds(ids, found));
    EXPECT_EQ(found, fontClass);
    TGlyphIdList withInvalid;
    withInvalid.Add(4);
    // The font has no glyph 999, so the member becomes glyph 0 in the same position. The ids {4,
    // 999} thus make the class {4, 0}, which matches no existing group and is appended.
    withInvalid.Add(999);
    EXPECT_TRUE(List().ForceByGlyphIds(withInvalid, found));
    EXPECT_EQ(found->Source(), TGlyphClassSource::gcsFont);
    ASSERT_EQ(found->GlyphCount(), 2);
    EXPECT_EQ(found->Glyphs().Items(0), Glyph(4));
    EXPECT_EQ(found->Glyphs().Items(1), Glyph(0));
}

// ---------------------------------------------------------------------------------------------------
// Names

TEST_F(GlyphClassList, GeneratedNamesFollowPrefixSuffixAndNumber) {
    struct TCase {
        const char* what;
        std::vector<int32_t> members;
        std::function<void(TGlyphClassList&, TGlyphClass*)> name;
        std::u16string firstName;
        std::u16string secondName;
    };
    // The suffix comes from the first member alone: {4, 1} starts with a digit and gets none,
    // although its second member is a letter. With a letter the first name carries no number, as
    // in CG__a, and a clash adds one, CG__a1. Without a letter the number is part of the first
    // name already, so the pair is CG_1 and CG_2.
    const std::vector<TCase> cases = {
        {"context, letter a",
         {1, 2},
         [](TGlyphClassList& l, TGlyphClass* c) { l.CreateUniqueContextClassName(c); },
         u"CG__a",
         u"CG__a1"},
        {"context, capital B",
         {3, 1},
         [](TGlyphClassList& l, TGlyphClass* c) { l.CreateUniqueContextClassName(c); },
         u"CG__B",
         u"CG__B1"},
        {"context, digit first",
         {4, 1},
         [](TGlyphClassList& l, TGlyphClass* c) { l.CreateUniqueContextClassName(c); },
         u"CG_1",
         u"CG_2"},
        {"context, no code point",
         {0, 1},
         [](TGlyphClassList& l, TGlyphClass* c) { l.CreateUniqueContextClassName(c); },
         u"CG_1",
         u"CG_2"},
        {"context, one member",
         {2},
         [](TGlyphClassList& l, TGlyphClass* c) { l.CreateUniqueContextClassName(c); },
         u"CG__b",
         u"CG__b1"},
        {"auto, empty",
         {},
         [](TGlyphClassList& l, TGlyphClass* c) { l.CreateUniqueAutoClassName(c, u"Kern_First"); },
         u"Kern_First1",
         u"Kern_First2"},
        {"auto, letter",
         {1, 3},
         [](TGlyphClassList& l, TGlyphClass* c) { l.CreateUniqueAutoClassName(c, u"PairClass"); },
         u"PairClass_a",
         u"PairClass_a1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        List().Clear();
        for (const std::u16string& expected : {c.firstName, c.secondName}) {
            // The class is named before it joins the list and added at the end of the pass.
            // Without that Add the second pass would find the name free and repeat the first name.
            std::unique_ptr<TGlyphClass> glyphClass = List().AddGlyphClass(TGlyphClassSource::gcsAuto, u"");
            for (int32_t member : c.members) {
                glyphClass->AddGlyphByID(member);
            }
            c.name(List(), glyphClass.get());
            EXPECT_EQ(Utf8(glyphClass->Name()), Utf8(expected));
            List().Add(std::move(glyphClass));
        }
    }
}

// In the fast glyph-id mode, whose group list a removal reorders, of two equal classes the earlier in
// the list is still the one found.
TEST_F(GlyphClassList, FindByClassTakesTheEarliestEqualClassInBothModes) {
    AddClass(u"Z", {3});
    TGlyphClass* earlier = AddClass(u"X", {1, 2});
    AddClass(u"Y", {1, 2});
    std::unique_ptr<TGlyphClass> probe = NewClass(u"probe", {1, 2});
    TGlyphClass* found = nullptr;
    ASSERT_TRUE(List().FindByClass(probe.get(), found));
    EXPECT_EQ(found, earlier);
    List().BeginFastGlyphId();
    // Removes Z, so the two equal classes move to positions 0 and 1. If the group index filled the
    // gap with its last entry it would read Y, X, and taking its first hit would return the wrong
    // class. The result has to go by list position.
    List().Delete(0);
    ASSERT_TRUE(List().FindByClass(probe.get(), found));
    EXPECT_EQ(found, earlier);
    List().EndFastGlyphId();
}

// The first free number is taken, whatever gaps the names leave, and only names that read back as that
// number count; one-glyph classes do not; alike with and without the fast glyph-id mode.
TEST_F(GlyphClassList, GeneratedNumbersTakeTheFirstFreeOne) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "plain");
        List().Clear();
        // Kern1 and Kern3 occupy 1 and 3. The others occupy nothing: 02 would be written back as
        // 2, and 2x and +4 are not plain numbers. The single-glyph class Kern2 does not count
        // either, so the free numbers in order are 2, 4 and 5.
        for (const char16_t* name : {u"Kern1", u"Kern3", u"Kern02", u"Kern2x", u"Kern+4"}) {
            AddClass(name, {1, 2});
        }
        AddClass(u"Kern2", {2}, TGlyphClassSource::gcsSingle);
        if (fast) {
            List().BeginFastGlyphId();
        }
        std::vector<std::string> names;
        for (int32_t i = 0; i < 3; ++i) {
            std::unique_ptr<TGlyphClass> glyphClass = List().AddGlyphClass(TGlyphClassSource::gcsAuto, u"");
            List().CreateUniqueAutoClassName(glyphClass.get(), u"Kern");
            names.push_back(Utf8(glyphClass->Name()));
            List().Add(std::move(glyphClass));
        }
        if (fast) {
            List().EndFastGlyphId();
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Kern2", "Kern4", "Kern5"}));
    }
}

TEST_F(GlyphClassList, MarkAttachmentNamesCountOnPerPrefix) {
    struct TCase {
        bool markToBase;
        bool base;
        std::u16string prefix;
        // A pointer to member lets one loop check four separate counters. Each must stand at 2
        // after two names, which also shows that naming with one prefix does not advance the
        // numbers of another.
        int32_t TGlyphClassList::*counter;
    };
    const TCase cases[] = {{true, true, u"M2B_B_", &TGlyphClassList::fM2BBCounter},
                           {true, false, u"M2B_M_", &TGlyphClassList::fM2BMCounter},
                           {false, true, u"M2M_B_", &TGlyphClassList::fM2MBCounter},
                           {false, false, u"M2M_M_", &TGlyphClassList::fM2MMCounter}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(Utf8(c.prefix));
        for (int32_t n = 1; n <= 2; ++n) {
            // Two members without letter code points: no suffix, so the counter numbers the name.
            std::unique_ptr<TGlyphClass> glyphClass = NewClass(u"", {0, 4}, TGlyphClassSource::gcsAuto);
            List().CreateUniqueM2XClassName(glyphClass.get(), c.markToBase, c.base);
            EXPECT_EQ(Utf8(glyphClass->Name()), Utf8(c.prefix + IntToStr(n)));
            List().Add(std::move(glyphClass));
        }
        EXPECT_EQ(List().*c.counter, 2);
    }
    // A counter is only a start: a number already taken is passed over.
    AddClass(u"M2B_B_3", {1, 2});
    std::unique_ptr<TGlyphClass> next = NewClass(u"", {0, 4});
    List().CreateUniqueM2XClassName(next.get(), true, true);
    EXPECT_EQ(next->Name(), u"M2B_B_4");
    EXPECT_EQ(List().fM2BBCounter, 4);
}

TEST(GlyphClassListFigures, TenGlyphsWithTheDigitsZeroToEightAreFigures) {
    TClassListFixture f;
    for (int32_t digit = 0; digit < 10; ++digit) {
        // Glyph indexes 0 to 9 match the digits they stand for, and the letter x added afterwards
        // gets index 10. The member lists below can therefore be read as digits.
        f.AddGlyph(u"d" + IntToStr(digit), {0x30 + digit});
    }
    f.AddGlyph(u"x", {0x78});
    std::unique_ptr<TGlyphClass> figures =
        f.NewClass(u"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}, TGlyphClassSource::gcsAuto);
    // The tenth member is not looked at.
    f.List().CreateUniqueAutoClassName(figures.get(), u"KernClass");
    // The first nine members are the digits 0 to 8 and the tenth is x, yet the class counts as
    // figures and the given prefix is ignored.
    EXPECT_EQ(figures->Name(), u"FIGS1");
    f.List().Add(std::move(figures));

    std::unique_ptr<TGlyphClass> nine =
        f.NewClass(u"", {0, 1, 2, 3, 4, 5, 6, 7, 8}, TGlyphClassSource::gcsAuto);
    f.List().CreateUniqueAutoClassName(nine.get(), u"KernClass");
    // Nine members are too few to count as figures, even with the right digits. The prefix
    // applies, and as the first member is a digit and not a letter, the name ends in a number.
    EXPECT_EQ(nine->Name(), u"KernClass1");

    std::unique_ptr<TGlyphClass> outOfOrder =
        f.NewClass(u"", {1, 0, 2, 3, 4, 5, 6, 7, 8, 9}, TGlyphClassSource::gcsAuto);
    f.List().CreateUniqueAutoClassName(outOfOrder.get(), u"KernClass");
    // Has ten members, but 1 comes before 0, so the order test fails. The number is 1 again
    // because the nine-digit class was named but not added to the list.
    EXPECT_EQ(outOfOrder->Name(), u"KernClass1");

    std::unique_ptr<TGlyphClass> again =
        f.NewClass(u"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, TGlyphClassSource::gcsAuto);
    f.List().CreateUniqueAutoClassName(again.get(), u"KernClass");
    // FIGS1 was added to the list above, so the next figures class has to take number 2.
    EXPECT_EQ(again->Name(), u"FIGS2");
}

TEST_F(GlyphClassList, EveryGeneratedNameIsROInAReadOnlyFont) {
    // Puts a class named RO in the list beforehand. The checks below then show that the fixed name
    // is given without any test for uniqueness.
    AddClass(u"RO", {1, 2});
    Font().fIsReadOnly = true;
    std::unique_ptr<TGlyphClass> glyphClass = NewClass(u"x", {1, 2});
    List().CreateUniqueContextClassName(glyphClass.get());
    EXPECT_EQ(glyphClass->Name(), u"RO");
    // Resets the name so that the next call has to set it again; otherwise the RO left from the
    // previous call would let the check pass on its own.
    glyphClass->SetName(u"x");
    List().CreateUniqueAutoClassName(glyphClass.get(), u"class");
    EXPECT_EQ(glyphClass->Name(), u"RO");
    glyphClass->SetName(u"x");
    List().CreateUniqueM2XClassName(glyphClass.get(), true, true);
    EXPECT_EQ(glyphClass->Name(), u"RO");
    // Naming in a read-only font leaves the counter alone, so no numbers are used up.
    EXPECT_EQ(List().fM2BBCounter, 0);
    EXPECT_EQ(List().ForceByGlyph(Glyph(3))->Name(), u"RO");
    EXPECT_EQ(List().ForceByGlyphId(4)->Name(), u"RO");
}

TEST_F(GlyphClassList, ForceUniqueCIRenamesLaterCaseClashesOfGroups) {
    AddClass(u"Alpha", {1});
    AddClass(u"alpha", {2});
    AddClass(u"ALPHA", {3});
    AddClass(u"beta", {1, 2});
    AddClass(u"BETA", {1}, TGlyphClassSource::gcsSingle);
    AddClass(u"Beta", {2, 3});
    // The first spelling in list order keeps its name and later ones get an underscore and a
    // number that starts at 1 for each clashing name: alpha_1, ALPHA_2, and Beta_1 for the second
    // family. BETA is a single-glyph class and keeps its name despite the clash.
    List().ForceUniqueCI();
    EXPECT_EQ(Names(),
              (std::vector<std::u16string>{u"Alpha", u"alpha_1", u"ALPHA_2", u"beta", u"BETA", u"Beta_1"}));

    // A single-glyph class counts as the first of a pair, never as the one renamed.
    List().Clear();
    AddClass(u"_a", {1}, TGlyphClassSource::gcsSingle);
    AddClass(u"_A", {1, 2});
    List().ForceUniqueCI();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"_a", u"_A_1"}));
}

TEST_F(GlyphClassList, ForceValidNamesCleansEveryClassName) {
    AddClass(u"two words", {1});
    AddClass(u"[x]", {2}, TGlyphClassSource::gcsSingle);
    // Drops the space and the brackets instead of replacing them. Unlike ForceUniqueCI, it changes
    // single-glyph classes as well.
    List().ForceValidNames();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"twowords", u"x"}));
}

// ---------------------------------------------------------------------------------------------------
// Fast glyph-id mode

TEST_F(GlyphClassList, FastModeNestsAndAnExtraEndDoesNotCountBelowZero) {
    EXPECT_FALSE(List().IsInFastGlyphId());
    // The mode is a nesting count, so after two calls to begin, the first end must leave it on.
    // Inner code can then open its own bracket without switching off that of its caller.
    List().BeginFastGlyphId();
    List().BeginFastGlyphId();
    List().EndFastGlyphId();
    EXPECT_TRUE(List().IsInFastGlyphId());
    List().EndFastGlyphId();
    EXPECT_FALSE(List().IsInFastGlyphId());
    // Unbalanced: the next bracket still turns the mode on.
    List().EndFastGlyphId();
    List().BeginFastGlyphId();
    EXPECT_TRUE(List().IsInFastGlyphId());
    List().EndFastGlyphId();
    EXPECT_FALSE(List().IsInFastGlyphId());
}

TEST_F(GlyphClassList, FastModeStartsFromTheListsSingleClassesLaterOnesWinning) {
    TGlyphClass* earlier = AddClass(u"_a", {1}, TGlyphClassSource::gcsSingle);
    TGlyphClass* later = AddClass(u"_a_again", {1}, TGlyphClassSource::gcsSingle);
    TGlyphClass* group = AddClass(u"grp", {2});
    // The plain walk stops at the first single-glyph class for the glyph. The fast index holds one
    // class per glyph and is filled in list order, so after BeginFastGlyphId the later duplicate
    // answers instead.
    EXPECT_EQ(List().ForceByGlyphId(1), earlier);
    List().BeginFastGlyphId();
    EXPECT_EQ(List().ForceByGlyphId(1), later);
    // The group also holds just glyph 2, but its source is not gcsSingle and it does not enter the
    // index. A new class is made, the fourth in the list, and the following call finds that one
    // again.
    TGlyphClass* forB = List().ForceByGlyphId(2);
    EXPECT_NE(forB, group);
    EXPECT_TRUE(forB->IsSingleClass());
    EXPECT_EQ(List().ForceByGlyphId(2), forB);
    List().EndFastGlyphId();
    EXPECT_EQ(List().Count(), 4);
}

TEST_F(GlyphClassList, FastModeRaisesForAGlyphAddedAfterItBegan) {
    List().BeginFastGlyphId();
    // The index was set up for the five glyphs that existed at the start of the mode. Id 5 is now
    // valid in the font but lies outside the index, so it raises and is not mapped to glyph 0.
    // Once the mode ends, the walk accepts it.
    AddGlyph(u"late");
    EXPECT_THROW(List().ForceByGlyphId(5), EArgumentOutOfRangeException);
    List().EndFastGlyphId();
    EXPECT_EQ(List().ForceByGlyphId(5)->Name(), u"_late");
}

// A class that leaves the list leaves the fast index too: the next ForceByGlyphId makes a class that
// is in the list instead of handing back the freed one.
TEST_F(GlyphClassList, FastModeNeverReturnsAClassThatLeftTheList) {
    struct TCase {
        const char* how;
        std::function<void(TGlyphClassList&, TGlyphClass*)> remove;
    };
    // Lists the ways in which a class can leave the list. Each has to clear the class's entry in
    // the fast index, so a new way of removing classes belongs in this table.
    const std::vector<TCase> cases = {
        {"Delete", [](TGlyphClassList& l, TGlyphClass* c) { l.Delete(l.IndexOf(c)); }},
        {"Remove", [](TGlyphClassList& l, TGlyphClass* c) { l.Remove(c); }},
        {"ExtractItem", [](TGlyphClassList& l, TGlyphClass* c) { l.ExtractItem(l.IndexOf(c)).reset(); }},
        {"SetItem",
         [](TGlyphClassList& l, TGlyphClass* c) {
             // SetItem takes a raw pointer and the list becomes its owner, hence the release().
             // The replacement is a font class without members, so it cannot stand in for glyph 3.
             l.SetItem(l.IndexOf(c), l.AddGlyphClass(TGlyphClassSource::gcsFont, u"other").release());
         }},
        {"RemoveUnreferenced", [](TGlyphClassList& l, TGlyphClass* c) { l.RemoveUnreferenced(c); }},
        {"CleanClasses",
         [](TGlyphClassList& l, TGlyphClass*) { l.CleanClasses({TGlyphClassCleanFlag::gcfSingleOnly}); }},
        {"Clear", [](TGlyphClassList& l, TGlyphClass*) { l.Clear(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.how);
        List().Clear();
        List().BeginFastGlyphId();
        TGlyphClass* before = List().ForceByGlyphId(3);
        c.remove(List(), before);
        // The removed class no longer exists, so before may be used as an address to look up but
        // not dereferenced. A new class could be placed at the same address, which is why the
        // checks ask whether after is in the list and not whether the two pointers differ.
        ASSERT_LT(List().IndexOf(before), 0);
        TGlyphClass* after = List().ForceByGlyphId(3);
        EXPECT_GE(List().IndexOf(after), 0);
        EXPECT_EQ(after->PrimaryGlyphIndex(), 3);
        EXPECT_EQ(after->Name(), u"_B");
        List().EndFastGlyphId();
    }
}

TEST_F(GlyphClassList, FastModeNamesSingleClassesAsTheWalkDoes) {
    // Groups that take the names single-glyph classes would get: one there before the mode, one added
    // during it, one added during it and renamed afterwards.
    const auto run = [this](bool fast) {
        List().Clear();
        AddClass(u"_a", {1, 2});
        AddClass(u"_one", {4}, TGlyphClassSource::gcsSingle);
        if (fast) {
            List().BeginFastGlyphId();
        }
        AddClass(u"_b", {1, 2});
        // The class enters the list without a name and is renamed afterwards. The fast mode has to
        // notice the rename, or the class for glyph 3 would be called _B a second time instead of
        // _B1.
        TGlyphClass* renamed = AddClass(u"", {1, 3});
        renamed->SetName(u"_B");
        for (int32_t id = 0; id < 5; ++id) {
            List().ForceByGlyphId(id);
        }
        if (fast) {
            List().EndFastGlyphId();
        }
        return Names();
    };
    // The first four entries are the classes added by hand, then come those made for ids 0 to 3.
    // The names _a, _b and _B are held by groups, so 1 is appended to each. Id 4 adds nothing
    // because _one already serves it.
    const std::vector<std::u16string> expected = {u"_a",       u"_one", u"_b",  u"_B",
                                                  u"_.notdef", u"_a1",  u"_b1", u"_B1"};
    EXPECT_EQ(run(false), expected);
    EXPECT_EQ(run(true), expected);
}

// ---------------------------------------------------------------------------------------------------
// Copying and merging

TEST_F(GlyphClassList, AssignCopiesNamesSourcesAndMembersByGlyphIndex) {
    TClassListFixture other;
    AddFiveGlyphs(other);
    TGlyphClass* sourceGroup = other.AddClass(u"G", {2, 1});
    sourceGroup->SetComment(u"not copied");
    TGlyphClass* sourceSingle = other.AddClass(u"_B", {3}, TGlyphClassSource::gcsSingle);
    sourceGroup->SubClasses()->Add(sourceSingle);
    AddClass(u"old", {4});

    // Replaces the whole content: the class named old disappears, and members are matched by index
    // to glyphs of this list's own font. Comments and nested classes are not carried over, so the
    // group arrives with an empty comment and no subclasses.
    List().Assign(other.List());
    ASSERT_EQ(List().Count(), 2);
    TGlyphClass* group = List().Items(0);
    EXPECT_EQ(group->Name(), u"G");
    EXPECT_EQ(group->Comment(), u"");
    EXPECT_EQ(group->Source(), TGlyphClassSource::gcsFont);
    ASSERT_EQ(group->GlyphCount(), 2);
    EXPECT_EQ(group->Glyphs().Items(0), Glyph(2));
    EXPECT_EQ(group->Glyphs().Items(1), Glyph(1));
    EXPECT_EQ(group->SubClasses()->Count(), 0);
    EXPECT_EQ(List().Items(1)->Source(), TGlyphClassSource::gcsSingle);
    EXPECT_EQ(List().Items(1)->Id234(), 1);
    EXPECT_EQ(List().Class0()->Name(), u"class0");

    // From itself: nothing changes, nothing is lost.
    const std::vector<uint8_t> before = ProjectBytes();
    // Assigning a list to itself has to be recognised up front. Clearing the target first would
    // empty the source too.
    List().Assign(List());
    EXPECT_EQ(ProjectBytes(), before);
}

TEST_F(GlyphClassList, MergeReplacesGroupsByNameAndAddsSingleClassesAsNew) {
    TClassListFixture other;
    AddFiveGlyphs(other);
    other.AddClass(u"Shared", {3, 4}, TGlyphClassSource::gcsUser);
    other.AddClass(u"_a", {1}, TGlyphClassSource::gcsSingle);
    other.AddClass(u"New", {2});
    TGlyphClass* shared = AddClass(u"Shared", {1});
    TGlyphClass* single = AddClass(u"_a", {1}, TGlyphClassSource::gcsSingle);

    // Shared exists here as a group, so the same object is kept and takes over the source and
    // members of the incoming class; pointers to it remain valid. The single-glyph class _a is
    // appended although an equal one exists, and New is appended as unknown. The order becomes
    // Shared, _a, _a, New, with ids 0 to 3.
    List().Merge(other.List());
    ASSERT_EQ(List().Count(), 4);
    EXPECT_EQ(List().Items(0), shared);
    EXPECT_EQ(shared->Source(), TGlyphClassSource::gcsUser);
    ASSERT_EQ(shared->GlyphCount(), 2);
    EXPECT_EQ(shared->Glyphs().Items(0), Glyph(3));
    EXPECT_EQ(List().Items(1), single);
    EXPECT_EQ(List().Items(2)->Name(), u"_a");
    EXPECT_EQ(List().Items(2)->Source(), TGlyphClassSource::gcsSingle);
    EXPECT_EQ(List().Items(3)->Name(), u"New");
    for (int32_t i = 0; i < List().Count(); ++i) {
        EXPECT_EQ(List().Items(i)->Id234(), i);
    }

    const std::vector<uint8_t> before = ProjectBytes();
    List().Merge(List());
    EXPECT_EQ(ProjectBytes(), before);
}

TEST_F(GlyphClassList, MergeNeverChangesClass0) {
    TClassListFixture other;
    AddFiveGlyphs(other);
    // A look-up by this name would return the built-in class0. Merge must not treat that as the
    // class to overwrite, so the incoming one is appended as an ordinary class with the same name.
    other.AddClass(u"class0", {1, 2}, TGlyphClassSource::gcsUser);
    List().Merge(other.List());
    EXPECT_EQ(List().Class0()->Source(), TGlyphClassSource::gcsSystem);
    EXPECT_TRUE(List().Class0()->Empty());
    ASSERT_EQ(List().Count(), 1);
    EXPECT_EQ(List().Items(0)->Name(), u"class0");
    EXPECT_EQ(List().Items(0)->Source(), TGlyphClassSource::gcsUser);
    EXPECT_EQ(List().Items(0)->GlyphCount(), 2);
}

TEST_F(GlyphClassList, ByReferenceCopiesNeedAListThatDoesNotOwnItsClasses) {
    TGlyphClass* first = AddClass(u"A", {1});
    TGlyphClass* second = AddClass(u"B", {2});
    // Gives the second class one reference while the first has none, which is what
    // AssignReferenced goes by below.
    second->Reference();

    TGlyphClassList shared(&Set(), false);
    // AssignByRef replaces the content, so calling it twice still leaves two entries.
    // AssignReferenced appends instead: it adds the one referenced class, and the list then holds
    // that pointer twice, at positions 1 and 2. Passing the list to itself changes nothing in
    // either case.
    shared.AssignByRef(List());
    ASSERT_EQ(shared.Count(), 2);
    EXPECT_EQ(shared.Items(0), first);
    shared.AssignByRef(List());
    EXPECT_EQ(shared.Count(), 2);
    shared.AssignReferenced(List());
    ASSERT_EQ(shared.Count(), 3);
    EXPECT_EQ(shared.Items(2), second);
    shared.AssignByRef(shared);
    shared.AssignReferenced(shared);
    EXPECT_EQ(shared.Count(), 3);

    // An owning list would free classes another list owns: refused, unchanged.
    TGlyphClassList owning(&Set(), true);
    // Gives the owning list some content, so that the checks after the two exceptions can show it
    // was not cleared before the refusal.
    owning.Add(owning.AddGlyphClass(TGlyphClassSource::gcsFont, u"own"));
    EXPECT_THROW(owning.AssignByRef(List()), Exception);
    EXPECT_THROW(owning.AssignReferenced(List()), Exception);
    ASSERT_EQ(owning.Count(), 1);
    EXPECT_EQ(owning.Items(0)->Name(), u"own");
}

// ---------------------------------------------------------------------------------------------------
// Counting and clean-up

TEST_F(GlyphClassList, ReferenceCountingAndRemoveUnreferenced) {
    TGlyphClass* kept = AddClass(u"kept", {1});
    TGlyphClass* dropped = AddClass(u"dropped", {2});
    List().ClearReferences();
    List().ReferenceClasses();
    // Each call adds one reference to a class, so two calls make 2. RemoveUnreferenced therefore
    // leaves the first class alone, and it removes the second only after its count has been set
    // back to 0.
    List().ReferenceClasses();
    EXPECT_EQ(kept->RefCount(), 2);
    List().RemoveUnreferenced(kept);
    EXPECT_EQ(List().Count(), 2);
    dropped->ClearReferences();
    List().RemoveUnreferenced(dropped);
    ASSERT_EQ(List().Count(), 1);
    EXPECT_EQ(List().Items(0), kept);
}

TEST_F(GlyphClassList, CleanClassesDeleteMarkedFreesWholeClassesAndTrimsOthers) {
    AddClass(u"ab", {1, 2});
    AddClass(u"bOnly", {2, 2});
    AddClass(u"untouched", {3, 4});
    Glyph(2)->DoStateChange({TGlyphContainerState::gsDeletePending}, {});
    // Turns the glyph states into flags on the classes, before anything is removed. In ab one of
    // two members is going, so it is merely flagged as losing glyphs; in bOnly both entries are
    // glyph 2, so the whole class is marked.
    List().CalculateClassDeletionFlags();
    EXPECT_TRUE(List().Items(0)->Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting));
    EXPECT_FALSE(List().Items(0)->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion));
    EXPECT_TRUE(List().Items(1)->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion));
    List().CleanClasses({TGlyphClassCleanFlag::gcfDeleteMarked});
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"ab", u"untouched"}));
    ASSERT_EQ(List().Items(0)->GlyphCount(), 1);
    EXPECT_EQ(List().Items(0)->Glyphs().Items(0), Glyph(1));
    EXPECT_EQ(List().Items(1)->GlyphCount(), 2);
}

TEST_F(GlyphClassList, CleanClassesFreesUnreferencedClassesButKeepsNestedAndGdefOnes) {
    // Builds the same seven-part scene for both runs: _a is kept by being nested in grp, attach
    // and _B by lists of the feature set, while unused and _b have nothing to hold them.
    const auto fill = [this] {
        List().Clear();
        TGlyphClass* group = AddClass(u"grp", {1, 2});
        AddClass(u"unused", {3, 4});
        AddClass(u"attach", {3});
        TGlyphClass* nested = AddClass(u"_a", {1}, TGlyphClassSource::gcsSingle);
        AddClass(u"_b", {2}, TGlyphClassSource::gcsSingle);
        TGlyphClass* filterSingle = AddClass(u"_B", {3}, TGlyphClassSource::gcsSingle);
        group->SubClasses()->Add(nested);
        Set().AttachClasses()->Add(List().Items(2));
        Set().FilterClasses()->Add(filterSingle);
    };
    fill();
    // Restricted to single-glyph classes, so just _b goes. The unreferenced groups stay, and the
    // flag for empty classes changes nothing because no class here is empty.
    List().CleanClasses({TGlyphClassCleanFlag::gcfSingleOnly, TGlyphClassCleanFlag::gcfEmpty});
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"grp", u"unused", u"attach", u"_a", u"_B"}));

    // These lists point at classes that fill() is about to free, so they are emptied first. That
    // also keeps the second run from entering the same roles twice.
    Set().AttachClasses()->Clear();
    Set().FilterClasses()->Clear();
    fill();
    // Without flags the groups are checked as well, and grp and unused go. The nested _a stays
    // even though the group that names it is removed in the same call.
    List().CleanClasses({});
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"attach", u"_a", u"_B"}));
    Set().AttachClasses()->Clear();
    Set().FilterClasses()->Clear();
}

// A subtable that refers to the classes it is given, and a lookup whose subtables are of that class.
class TClassUsingSubTable : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TClassUsingSubTable, TAbstractFeatureSetLookupSub)
public:
    using TAbstractFeatureSetLookupSub::TAbstractFeatureSetLookupSub;
    // Counts one reference per entry, so a class listed twice gets two. The entries are plain
    // pointers that this class does not own.
    void ReferenceClasses(bool aIncludeSingle) override {
        (void)aIncludeSingle;
        for (TGlyphClass* glyphClass : fUsed) {
            glyphClass->Reference();
        }
    }
    std::vector<TGlyphClass*> fUsed;
};

class TClassUsingLookup : public TAbstractFeatureSetLookup {
    QM_CLASS(TClassUsingLookup, TAbstractFeatureSetLookup)
public:
    using TAbstractFeatureSetLookup::TAbstractFeatureSetLookup;
    uint8_t GetLookupType() const override { return 11; }
    // Returns a factory instead of an object. AddSubTable uses it to create the subtable, which is
    // why the cast to TClassUsingSubTable in the test succeeds.
    TFeatureSetLookupSubClass GetSubTableClass() const override {
        return [](TOpenTypeFeatureSet* aFeatureSet,
                  TAbstractFeatureSetLookup* aParent) -> std::unique_ptr<TAbstractFeatureSetLookupSub> {
            return std::make_unique<TClassUsingSubTable>(aFeatureSet, aParent);
        };
    }
};

TEST_F(GlyphClassList, CleanClassesKeepsWhatLookupsReferToAndRecountsFromZero) {
    TAbstractFeatureSetLookup* lookup = Set().AddLookup([](TOpenTypeFeatureSet* aFeatureSet) {
        return std::unique_ptr<TAbstractFeatureSetLookup>(std::make_unique<TClassUsingLookup>(aFeatureSet));
    });
    auto* subTable = dynamic_cast<TClassUsingSubTable*>(lookup->AddSubTable());
    ASSERT_NE(subTable, nullptr);
    TGlyphClass* usedGroup = AddClass(u"used", {1, 2});
    AddClass(u"unused", {3, 4});
    TGlyphClass* usedSingle = AddClass(u"_a", {1}, TGlyphClassSource::gcsSingle);
    AddClass(u"_b", {2}, TGlyphClassSource::gcsSingle);
    // The single-glyph class is entered twice on purpose, to make its final count differ from that
    // of a class used once.
    subTable->fUsed = {usedGroup, usedSingle, usedSingle};
    // Stale counts from before do not keep a class.
    for (TGlyphClass* glyphClass : List()) {
        glyphClass->Reference();
    }

    List().CleanClasses({TGlyphClassCleanFlag::gcfSingleOnly});
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"used", u"unused", u"_a"}));
    // Shows that counting restarts at zero: the stale reference plus the two from the subtable
    // would have made 3.
    EXPECT_EQ(usedSingle->RefCount(), 2);
    List().CleanClasses({});
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"used", u"_a"}));
    // Drops the plain pointers so that the subtable does not refer to classes after they are
    // freed.
    subTable->fUsed.clear();
}

// ---------------------------------------------------------------------------------------------------
// Project stream

// Two classes, the first naming the second as nested.
TStreamBytes TwoClassProject() {
    TStreamBytes bytes;
    // The count of 2 is followed by both records and then one id block per class. The first block
    // names position 1, a class that comes later in the stream, which works because ids follow the
    // records. In bytes that is 4 + 27 + 21 + 8 + 4 = 64.
    bytes.Int32(2)
        .ClassRecord(u"grp", TGlyphClassSource::gcsFont, {1, 2})
        .ClassRecord(u"_B", TGlyphClassSource::gcsSingle, {3})
        .Ids({1})
        .Ids({});
    return bytes;
}

TEST_F(GlyphClassList, ProjectStreamHasTheClassesThenTheirNestedClasses) {
    TGlyphClass* group = AddClass(u"grp", {1, 2});
    TGlyphClass* single = AddClass(u"_B", {3}, TGlyphClassSource::gcsSingle);
    group->SubClasses()->Add(single);
    // Nested classes are written as numbers, so the ids have to match the list positions before
    // the list is saved.
    List().RebuildIds();
    EXPECT_EQ(ProjectBytes(), TwoClassProject().Bytes());

    TClassListFixture other;
    AddFiveGlyphs(other);
    TBytesStream stream(TwoClassProject().Bytes());
    other.List().LoadFromProjectStream(stream, 12);
    // Checks that loading consumed exactly the bytes of the list, since data that follows in the
    // same stream would otherwise be read from the wrong place.
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(other.List().Count(), 2);
    EXPECT_EQ(other.List().Items(0)->SubClasses()->Items(0), other.List().Items(1));
    EXPECT_EQ(other.List().Items(1)->Source(), TGlyphClassSource::gcsSingle);
    other.List().RebuildIds();
    EXPECT_EQ(other.ProjectBytes(), TwoClassProject().Bytes());

    TMemoryStream empty;
    TClassListFixture none;
    none.List().SaveToProjectStream(empty);
    EXPECT_EQ(empty.ToBytes(), std::vector<uint8_t>(4, 0));
}

TEST_F(GlyphClassList, ProjectStreamsBeforeVersion5MarkOneGlyphClassesAsSingle) {
    struct TCase {
        TGlyphClassSource source;
        int32_t memberCount;
        int32_t version;
        TGlyphClassSource expected;
    };
    using S = TGlyphClassSource;
    // The source becomes gcsSingle when three things hold: the version is below 5, there is
    // exactly one member, and the source is neither gcsUser nor gcsFont. The rows vary one
    // condition at a time; versions 4 and 5 mark the two sides of the limit, and zero or two
    // members leave the source as stored.
    const TCase cases[] = {
        {S::gcsAuto, 1, 4, S::gcsSingle},      {S::gcsAuto, 1, 5, S::gcsAuto},
        {S::gcsAuto, 2, 4, S::gcsAuto},        {S::gcsUser, 1, 4, S::gcsUser},
        {S::gcsFont, 1, 4, S::gcsFont},        {S::gcsGDEF, 1, 2, S::gcsSingle},
        {S::gcsUndefined, 1, 3, S::gcsSingle}, {S::gcsSystem, 1, 4, S::gcsSingle},
        {S::gcsAuto, 0, 4, S::gcsAuto},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "source " << int(c.source) << ", members " << c.memberCount
                                          << ", version " << c.version);
        TStreamBytes bytes;
        bytes.Int32(1).Text(u"k").Text(u"").Byte(static_cast<uint8_t>(c.source)).Int32(c.memberCount);
        for (int32_t i = 0; i < c.memberCount; ++i) {
            bytes.Int32(1 + i);
        }
        bytes.Ids({});
        TBytesStream stream(bytes.Bytes());
        List().LoadFromProjectStream(stream, c.version);
        ASSERT_EQ(List().Count(), 1);
        EXPECT_EQ(List().Items(0)->Source(), c.expected);
    }
}

TEST_F(GlyphClassList, TruncatedOrHostileProjectStreamsRaiseAndLeaveOnlyWholeClasses) {
    const std::vector<uint8_t> whole = TwoClassProject().Bytes();
    // Cuts the 64-byte stream at lengths 0 to 63, so the end falls inside each kind of field at
    // some point. Whatever is left in the list after the exception must be complete classes, with
    // no null entries.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        TBytesStream stream(
            std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)));
        EXPECT_THROW(List().LoadFromProjectStream(stream, 12), Exception);
        for (const TGlyphClass* glyphClass : List()) {
            EXPECT_NE(glyphClass, nullptr);
        }
    }

    TStreamBytes hostile;
    // Claims 2147483647 classes but supplies one. The count has to be checked against the stream
    // before it is used, and the error has to name ClassCount. A count of 0 afterwards also shows
    // that nothing remains from the truncated loads.
    hostile.Int32(0x7fffffff).ClassRecord(u"x", TGlyphClassSource::gcsFont, {1});
    TBytesStream stream(hostile.Bytes());
    try {
        List().LoadFromProjectStream(stream, 12);
        ADD_FAILURE() << "a class count beyond the stream was read";
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.what()).find("ClassCount"), std::string::npos) << e.what();
    }
    EXPECT_EQ(List().Count(), 0);

    // A nested class id outside the list.
    TStreamBytes badNested;
    // The list has a single class at position 0, so the nested id 1 is the first one past its end.
    badNested.Int32(1).ClassRecord(u"x", TGlyphClassSource::gcsFont, {1}).Ids({1});
    TBytesStream nestedStream(badNested.Bytes());
    EXPECT_THROW(List().LoadFromProjectStream(nestedStream, 12), EArgumentOutOfRangeException);
}

// ---------------------------------------------------------------------------------------------------
// Undo stream

TEST_F(GlyphClassList, UndoRecordRestoresWhatAGlyphDeletionRemoves) {
    AddClass(u"ab", {1, 2});
    AddClass(u"bb", {2, 2}, TGlyphClassSource::gcsUser);
    AddClass(u"untouched", {3});
    const std::vector<uint8_t> before = ProjectBytes();
    Glyph(2)->DoStateChange({TGlyphContainerState::gsDeletePending}, {});
    // Brings ids and deletion flags up to date before the record is written; it is saved while the
    // glyphs and classes that are about to go are still present.
    List().RebuildIds();
    List().CalculateClassDeletionFlags();

    TMemoryStream undo;
    // Puts three foreign bytes in front, to show that saving and loading start at the current
    // stream position and not at the beginning.
    undo.WriteBuffer("pre", 3);
    List().SaveToUndoStream(undo);
    TStreamBytes expected;
    // Two entries follow. Kind 2 restores members: class 0 lost one, glyph 2 from member position
    // 1. Kind 1 restores a whole class: position 1, then the full record of bb with both its
    // members. The third class is unaffected and has no entry.
    expected.Int32(2).Byte(2).Int32(0).Int32(1).Int32(1).Int32(2);
    expected.Byte(1).Int32(1).ClassRecord(u"bb", TGlyphClassSource::gcsUser, {2, 2});
    std::vector<uint8_t> written = undo.ToBytes();
    written.erase(written.begin(), written.begin() + 3);
    EXPECT_EQ(written, expected.Bytes());

    List().CleanClasses({TGlyphClassCleanFlag::gcfDeleteMarked});
    ASSERT_EQ(List().Count(), 2);
    undo.SetPosition(3);
    // After the clean-up the list is ab, untouched. The first entry puts glyph 2 back into ab, the
    // second inserts bb at position 1 and pushes untouched back to 2, which restores the original
    // bytes.
    List().LoadFromUndoStream(undo);
    EXPECT_EQ(undo.Position(), undo.Size());
    EXPECT_EQ(ProjectBytes(), before);
}

TEST_F(GlyphClassList, UndoRecordPositionsAndKinds) {
    AddClass(u"first", {1});
    // Kind 1 at the class count appends; a kind that is neither 1 nor 2 has no payload; count 0 is nothing.
    TStreamBytes bytes;
    bytes.Int32(2)
        .Byte(1)
        .Int32(1)
        .ClassRecord(u"appended", TGlyphClassSource::gcsFont, {2})
        .Byte(9)
        .Int32(0);
    bytes.Int32(0);
    TBytesStream stream(bytes.Bytes());
    List().LoadFromUndoStream(stream);
    // Reads the separate count of 0 that follows the first record, so the second call adds nothing
    // but still consumes its four bytes.
    List().LoadFromUndoStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"first", u"appended"}));

    // The list holds two classes now, so a whole class may be inserted at 0, 1 or 2. The values
    // tried are one below, one above and the largest int, and the message has to quote the number
    // as read.
    for (int32_t position : {-1, 3, INT32_MAX}) {
        SCOPED_TRACE(position);
        TStreamBytes bad;
        bad.Int32(1).Byte(1).Int32(position).ClassRecord(u"x", TGlyphClassSource::gcsFont, {1});
        TBytesStream badStream(bad.Bytes());
        try {
            List().LoadFromUndoStream(badStream);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(Utf8(e.Message()),
                      Utf8(u"Undo/Redo data corrupted: Invalid class index " + IntToStr(position)));
        }
    }
    // Kind 2 needs a class at the position.
    TStreamBytes pending;
    // Position 2 would be valid for inserting a class, but kind 2 changes an existing one, and
    // those are at 0 and 1.
    pending.Int32(1).Byte(2).Int32(2).Int32(0);
    TBytesStream pendingStream(pending.Bytes());
    EXPECT_THROW(List().LoadFromUndoStream(pendingStream), EArgumentOutOfRangeException);

    TStreamBytes hostile;
    // The entry count is far beyond what the few remaining bytes could hold, so loading must fail
    // with a read error. The list still has its two classes after the failed loads.
    hostile.Int32(0x40000000).Byte(9).Int32(0);
    TBytesStream hostileStream(hostile.Bytes());
    EXPECT_THROW(List().LoadFromUndoStream(hostileStream), EReadError);
    EXPECT_EQ(List().Count(), 2);
}

// ---------------------------------------------------------------------------------------------------
// A real font: fontTools gives the glyph order and the cmap, and says what the names must be.

constexpr char kGlyphNamesOracle[] = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
codes = {}
for code, name in font.getBestCmap().items():
    codes.setdefault(name, []).append(code)
for name in font.getGlyphOrder():
    mapped = sorted(codes.get(name, []), reverse=True)
    lowest = min(mapped) if mapped else -1
    letter = 0x41 <= lowest <= 0x5A or 0x61 <= lowest <= 0x7A
    context = "CG__" + chr(lowest) if letter else "CG_1"
    print("%s\t%s\t%s" % (name, ",".join(str(c) for c in mapped), context))
)PY";

TEST(GlyphClassListRealFont, SingleClassAndContextNamesMatchFontTools) {
    // Each output line has three fields separated by tabs: glyph name, code points in descending
    // order, and the context class name to expect. The lines come in glyph order, so the line
    // number is the glyph index. The test needs Python with fontTools and the font at this path.
    const std::vector<std::string> lines = qm::testing::OracleOutputLines(
        qm::testing::RunPythonScript(kGlyphNamesOracle, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}));
    // Guards the loops below: with little or no output they would run over almost nothing and
    // still pass.
    ASSERT_GT(lines.size(), 1000u);
    TClassListFixture f;
    std::vector<std::u16string> contextNames;
    for (const std::string& line : lines) {
        const size_t tab1 = line.find('\t');
        const size_t tab2 = line.find('\t', tab1 + 1);
        // One check covers both separators. If the first tab is missing, tab1 + 1 wraps round to
        // 0, the second search starts at the beginning and finds nothing either.
        ASSERT_NE(tab2, std::string::npos) << line;
        TGlyphContainer* glyph = f.AddGlyph(Utf8ToUtf16(line.substr(0, tab1)));
        // The code points highest first, so that the lowest has to be looked for.
        std::string codes = line.substr(tab1 + 1, tab2 - tab1 - 1);
        for (size_t start = 0; start < codes.size();) {
            // For the last number find returns npos, and the minimum turns that into the end of
            // the text. With "98,66" the passes read 98 from 0 to 2 and 66 from 3 to 5, then start
            // is 6 and the loop ends. An unmapped glyph has an empty field and skips the loop.
            const size_t comma = std::min(codes.find(',', start), codes.size());
            glyph->fCodepoints.Add(std::stoi(codes.substr(start, comma - start)));
            start = comma + 1;
        }
        contextNames.push_back(Utf8ToUtf16(line.substr(tab2 + 1)));
    }
    const int32_t glyphCount = f.Font().Count();

    f.List().BeginFastGlyphId();
    // Goes through the ids backwards so that list position and glyph id differ: position i holds
    // id glyphCount - 1 - i. A mix-up of the two would show in the checks that follow.
    for (int32_t id = glyphCount - 1; id >= 0; --id) {
        f.List().ForceByGlyphId(id);
    }
    f.List().EndFastGlyphId();
    ASSERT_EQ(f.List().Count(), glyphCount);
    for (int32_t i = 0; i < glyphCount; ++i) {
        const TGlyphClass* glyphClass = f.List().Items(i);
        const int32_t id = glyphCount - 1 - i;
        ASSERT_EQ(glyphClass->PrimaryGlyphIndex(), id);
        ASSERT_EQ(Utf8(glyphClass->Name()), "_" + Utf8(f.Glyph(id)->fName));
        TGlyphClass* byName = nullptr;
        // Runs after the fast mode has ended, so these look-ups search the list itself and have to
        // reach the same class that was created through the index.
        ASSERT_TRUE(f.List().FindByGlyphName(f.Glyph(id)->fName, byName));
        ASSERT_EQ(byName, glyphClass);
        // Every id is found again without the index.
        TGlyphClass* walked = nullptr;
        ASSERT_TRUE(f.List().FindByGlyphId(id, walked));
        ASSERT_EQ(walked, glyphClass);
    }

    for (int32_t id = 0; id < glyphCount; ++id) {
        // The pair is named but not added, so no generated name is ever taken. That is why the
        // script can expect a plain CG_1, or a letter without a number, for each glyph. Glyph 0
        // comes second and must not influence the name.
        std::unique_ptr<TGlyphClass> pair = f.List().AddGlyphClass(TGlyphClassSource::gcsAuto, u"");
        pair->AddGlyphByID(id);
        pair->AddGlyphByID(0);
        f.List().CreateUniqueContextClassName(pair.get());
        ASSERT_EQ(Utf8(pair->Name()), Utf8(contextNames[static_cast<size_t>(id)]))
            << Utf8(f.Glyph(id)->fName);
    }
}

} // namespace
} // namespace QM_UNITY_ID
