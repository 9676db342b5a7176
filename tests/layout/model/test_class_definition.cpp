// ClassDef tables: the classes and their editing, the format choice with exact bytes, the limits of
// 16-bit counts and class values, and reading well-formed, truncated and hostile tables.

#include "fontcontainer/glyph_container.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/class_definition.h"
#include "layout/model/glyph_class.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include "layout/layout_test_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using Bytes = std::vector<uint8_t>;
using Ids = std::vector<uint16_t>;
// Class value -> ids, in the order added.
using Classes = std::map<int32_t, Ids>;

using qm::layout_test::Words;

// The map hands out its classes by ascending value, whatever order a test lists them in: {{2,
// {4}}, {1, {4}}} adds class 1 first. Ids keep their listed order, so unsorted and repeated ids
// reach the table as written.
void Fill(TOTClassDef& def, const Classes& classes) {
    for (const auto& [value, ids] : classes) {
        // Makes the class even when its id list is empty, so that an entry such as {3, {}} exists
        // in the table without any glyph.
        def.ForceClass(value);
        for (uint16_t id : ids) {
            def.AddSingle(value, id);
        }
    }
}

// The index in the result is the class value, and empty classes keep their place: {{}, {5}} means
// an empty class 0 and glyph 5 in class 1.
std::vector<Ids> ClassesOf(const TOTClassDef& def) {
    std::vector<Ids> out;
    for (int32_t v = 0; v < def.ClassCount(); ++v) {
        out.push_back(def.GetClass(v).Vector());
    }
    return out;
}

// Takes the table by non-const reference because saving sorts the ids inside each class, which
// WritingSortsEveryClass relies on.
Bytes Saved(TOTClassDef& def) {
    TMemoryStream s;
    def.SaveToStream(s);
    return s.ToBytes();
}

Ids EveryOther(uint32_t first, uint32_t last) {
    Ids ids;
    // The counter is 32 bits wide so that the loop can end at last = 65535: it steps to 65537 and
    // stops, where a uint16_t would wrap to 1 and run forever.
    for (uint32_t id = first; id <= last; id += 2) {
        ids.push_back(static_cast<uint16_t>(id));
    }
    return ids;
}

TEST(ClassDefinition, StartsWithAnEmptyClassZero) {
    TOTClassDef def;
    EXPECT_EQ(def.ClassCount(), 1);
    EXPECT_EQ(def.GetClass(0).Count(), 0);
    EXPECT_THROW(def.GetClass(1), EArgumentOutOfRangeException);
    EXPECT_THROW(def.GetClass(-1), EArgumentOutOfRangeException);
    // Naming class 3 while only class 0 exists also makes classes 1 and 2, hence the count of 4.
    def.AddSingle(3, 9);
    EXPECT_EQ(def.ClassCount(), 4);
    // Clear goes back to the starting state of one empty class 0, while ClearFull drops class 0 as
    // well and leaves a count of 0.
    def.Clear();
    EXPECT_EQ(ClassesOf(def), (std::vector<Ids>{{}}));
    def.ClearFull();
    EXPECT_EQ(def.ClassCount(), 0);
}

TEST(ClassDefinition, EditingOperations) {
    TOTClassDef def;
    EXPECT_THROW(def.ForceClass(-1), EArgumentOutOfRangeException);
    def.AddSingle(2, 65536 + 5); // the low 16 bits
    // Class 2 already holds 5 from the line before, yet the glyph is listed again: the class ends
    // as {5, 5}.
    def.ForceValue(2, 5);
    def.AddRange(1, 7, 9);
    def.AddRange(4, 9, 4); // adds nothing, but the class exists
    def.AddSingle(0, 5);
    EXPECT_EQ(ClassesOf(def), (std::vector<Ids>{{5}, {7, 8, 9}, {5, 5}, {}, {}}));
    // The lowest class that lists the glyph, class 0 included, compared as 16-bit ids.
    EXPECT_EQ(def.ClassOf(5), 0);
    EXPECT_EQ(def.ClassOf(65536 + 8), 1);
    EXPECT_EQ(def.ClassOf(6), -1);

    // Old and new class are the same, so the ids and their order must stay. Removing 8 and
    // appending it again would give {7, 9, 8}.
    def.MoveToClass(8, 1, 1);
    EXPECT_EQ(def.GetClass(1).Vector(), (Ids{7, 8, 9}));
    // Only one of the two 5s in class 2 moves. Class 6 lies past the current count of 5, so
    // classes 5 and 6 are made on the way.
    def.MoveToClass(5, 2, 6);
    EXPECT_EQ(ClassesOf(def), (std::vector<Ids>{{5}, {7, 8, 9}, {5}, {}, {}, {}, {5}}));
    EXPECT_THROW(def.MoveToClass(5, 9, 1), EArgumentOutOfRangeException);
    // A glyph that the old class does not hold: the error comes after the new class was made.
    EXPECT_THROW(def.MoveToClass(40, 1, 8), EArgumentOutOfRangeException);
    EXPECT_EQ(def.ClassCount(), 9);

    TOTClassDef copy;
    copy.Assign(def);
    EXPECT_EQ(ClassesOf(copy), ClassesOf(def));
    // A change to the source after Assign must not show in the copy, which proves that the id
    // lists are not shared.
    def.AddSingle(1, 100);
    EXPECT_NE(ClassesOf(copy), ClassesOf(def));
}

TEST(ClassDefinition, AddFromGlyphClassAppendsTheMembersAsAClass) {
    // Declared before glyphClass, which is given raw pointers to these glyphs, so the glyphs are
    // destroyed after it.
    std::vector<std::unique_ptr<TGlyphContainer>> glyphs;
    for (int32_t index : {12, 3, 40}) {
        glyphs.push_back(std::make_unique<TGlyphContainer>(u"g" + std::u16string(1, u'a' + index % 26)));
        glyphs.back()->SetGlyphIndex(index);
    }
    TGlyphClass glyphClass(nullptr, TGlyphClassSource::gcsUser);
    for (auto& glyph : glyphs) {
        glyphClass.AddUniqueByGlyph(glyph.get());
    }
    TOTClassDef def;
    // Takes class 1, so the two appended classes get the next values, 2 and 3. The same glyph
    // class added twice gives two classes and is not merged, and its members stay in their own
    // order, 12, 3, 40.
    def.AddSingle(1, 5);
    def.AddFromGlyphClass(&glyphClass);
    def.AddFromGlyphClass(&glyphClass);
    EXPECT_EQ(ClassesOf(def), (std::vector<Ids>{{}, {5}, {12, 3, 40}, {12, 3, 40}}));

    TOTClassDef other;
    // The argument's type is checked at run time: another kind of object and null both throw, and
    // neither leaves a new class behind.
    EXPECT_THROW(def.AddFromGlyphClass(&other), EInvalidCast);
    EXPECT_THROW(def.AddFromGlyphClass(nullptr), EInvalidCast);
    EXPECT_EQ(def.ClassCount(), 4);
}

TEST(ClassDefinition, WritesTheSmallerFormWithExactBytes) {
    struct Case {
        const char* name;
        Classes classes;
        Bytes bytes;
    };
    // Format 1 takes 6 + 2 * span bytes and format 2 takes 4 + 6 * runs. Glyphs 5 to 8 in two runs
    // cost 14 against 16, so format 1 is written; glyphs 1 and 2 in one run cost 10 either way,
    // and format 2 wins the tie. Format 2 cannot hold a glyph twice, so those cases come out as
    // format 1 whatever the sizes.
    const std::vector<Case> cases = {
        {"format 1 is smaller", {{1, {5, 6, 7}}, {2, {8}}}, Words({1, 5, 4, 1, 1, 1, 2})},
        {"a wide span: format 2", {{1, {10, 500}}}, Words({2, 2, 10, 10, 1, 500, 500, 1})},
        {"one run: format 2", {{1, {3, 4, 5}}}, Words({2, 1, 3, 5, 1})},
        {"a tie gives format 2", {{1, {1, 2}}}, Words({2, 1, 1, 2, 1})},
        {"only class 0", {}, Words({2, 0})},
        {"class 0 is not written", {{0, {1, 2, 3}}, {1, {9}}}, Words({1, 9, 1, 1})},
        {"empty classes are not written", {{1, {}}, {2, {4, 5, 6}}, {3, {}}}, Words({2, 1, 4, 6, 2})},
        {"a glyph in two classes: format 1, the lower class wins", {{2, {4}}, {1, {4}}}, Words({1, 4, 1, 1})},
        {"three classes of one glyph: the lowest wins",
         {{3, {4, 5}}, {1, {5}}, {2, {5, 4}}},
         Words({1, 4, 2, 2, 1})},
        {"a glyph twice in one class: format 1", {{1, {4, 4}}}, Words({1, 4, 1, 1})},
        {"gaps of class 0 inside format 1", {{1, {2}}, {2, {4}}}, Words({1, 2, 3, 1, 0, 2})},
        {"glyph 65535", {{1, {65535}}}, Words({1, 65535, 1, 1})},
        {"a class value high in the range", {{65535, {9}}}, Words({1, 9, 1, 65535})},
        {"glyphs 0 and 65535: too wide for format 1",
         {{1, {0, 65535}}},
         Words({2, 2, 0, 0, 1, 65535, 65535, 1})},
    };
    for (const Case& c : cases) {
        TOTClassDef def;
        Fill(def, c.classes);
        EXPECT_EQ(Saved(def), c.bytes) << c.name;
    }
}

TEST(ClassDefinition, WritingSortsEveryClass) {
    TOTClassDef def;
    Fill(def, {{1, {7, 6, 5}}, {2, {30, 20}}});
    // Sorted, 7 6 5 becomes the single run 5 to 7. The three records take 22 bytes, against 58 for
    // format 1 over the span 5 to 30.
    EXPECT_EQ(Saved(def), Words({2, 3, 5, 7, 1, 20, 20, 2, 30, 30, 2}));
    // The sort is done on the table itself and not on a copy, so it can still be seen after
    // saving.
    EXPECT_EQ(ClassesOf(def), (std::vector<Ids>{{}, {5, 6, 7}, {20, 30}}));
}

TEST(ClassDefinition, EachFormatCanBeWrittenOrRefused) {
    TOTClassDef def;
    Fill(def, {{1, {3, 4, 5}}});
    TMemoryStream one;
    // SaveToStream would pick format 2 here, 10 bytes against 12; the direct call writes format 1
    // regardless of size.
    EXPECT_TRUE(def.WriteFormat1(one));
    EXPECT_EQ(one.ToBytes(), Words({1, 3, 3, 1, 1, 1}));

    TOTClassDef empty;
    TMemoryStream none;
    EXPECT_FALSE(empty.WriteFormat1(none));
    EXPECT_EQ(none.Size(), 0);
    // Uses the stream that format 1 has just refused, so the exact bytes below also show that the
    // refusal left nothing in it.
    EXPECT_TRUE(empty.WriteFormat2(none));
    EXPECT_EQ(none.ToBytes(), Words({2, 0}));

    TOTClassDef overlapping;
    // Glyph 5 would need the ranges 4 to 5 and 5 to 5, which overlap, so format 2 returns false
    // before it writes anything.
    Fill(overlapping, {{1, {4, 5}}, {2, {5}}});
    TMemoryStream refused;
    EXPECT_FALSE(overlapping.WriteFormat2(refused));
    EXPECT_EQ(refused.Size(), 0);
}

TEST(ClassDefinition, CountsSpansAndValuesBeyondSixteenBitsAreNeverTruncated) {
    struct Case {
        const char* name;
        Classes classes;
    };
    const std::vector<Case> cases = {
        // 65,536 runs of one glyph each, and a span of 65,536 ids.
        {"every glyph, alternating classes", {{1, EveryOther(0, 65534)}, {2, EveryOther(1, 65535)}}},
        // Overlapping runs, and a span of 65,536 ids.
        {"overlap over the widest span", {{1, {0, 65535}}, {2, {0}}}},
        // A class value that no 16-bit field holds.
        {"class 65536", {{65536, {9}}}},
    };
    for (const Case& c : cases) {
        TOTClassDef def;
        Fill(def, c.classes);
        TMemoryStream s;
        // In these cases neither format can hold the table. SaveToStream reports that with an
        // exception, the two writers with false, and the stream must stay empty each time, so the
        // decision comes before the first byte.
        EXPECT_THROW(def.SaveToStream(s), Exception) << c.name;
        EXPECT_EQ(s.Size(), 0) << c.name;
        EXPECT_FALSE(def.WriteFormat1(s)) << c.name;
        EXPECT_FALSE(def.WriteFormat2(s)) << c.name;
        EXPECT_EQ(s.Size(), 0) << c.name;
    }
    // A class value above 65535 that lists nothing is not written, and the rest is.
    TOTClassDef def;
    Fill(def, {{1, {9}}, {70000, {}}});
    EXPECT_EQ(Saved(def), Words({1, 9, 1, 1}));
    // Alternating classes just short of every glyph: a span of 65,534 ids in format 1.
    TOTClassDef wide;
    Fill(wide, {{1, EveryOther(0, 65532)}, {2, EveryOther(1, 65533)}});
    const Bytes bytes = Saved(wide);
    // The 6 bytes are format, first glyph and count, followed by one 16-bit value per glyph:
    // 131,074 bytes. Format 2 would need 65,534 records of 6 bytes each.
    ASSERT_EQ(bytes.size(), 6u + 2 * 65534);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), Words({1, 0, 65534, 1, 2}));
}

TEST(ClassDefinition, ReadsBothFormsAndToleratesTruncatedBodies) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<Ids> classes;
    };
    // Format 1 gives consecutive glyphs from the start id one value each: start 5 with 0, 2, 0
    // puts 5 and 7 in class 0 and 6 in class 2, with class 1 made empty between them. From 65534,
    // the third glyph is 65536, which wraps to 0.
    const std::vector<Case> cases = {
        {"format 1", Words({1, 5, 4, 1, 1, 1, 2}), {{}, {5, 6, 7}, {8}}},
        {"format 1 lists class 0 explicitly", Words({1, 5, 3, 0, 2, 0}), {{5, 7}, {}, {6}}},
        {"format 1 wraps at 16 bits", Words({1, 65534, 3, 1, 1, 1}), {{}, {65534, 65535, 0}}},
        {"format 1 of no glyphs", Words({1, 5, 0}), {{}}},
        {"format 2 in stored order", Words({2, 2, 20, 21, 1, 3, 4, 2}), {{}, {20, 21}, {3, 4}}},
        {"a record whose end lies below its start still makes its class",
         Words({2, 1, 9, 4, 3}),
         {{}, {}, {}, {}}},
        {"and the next record is read", Words({2, 2, 9, 4, 3, 1, 1, 1}), {{}, {1}, {}, {}}},
        {"format 2 of every glyph", Words({2, 1, 0, 65535, 1}), {{}, {}}},
        {"format 1 body cut short adds nothing", Words({1, 5, 4, 1, 1, 1}), {{}}},
        {"format 1 head cut short adds nothing", Words({1, 5}), {{}}},
        {"format 2 body cut short adds nothing", Words({2, 2, 20, 21, 1, 3, 4}), {{}}},
        {"an unknown format leaves class 0", Words({3, 1, 1, 1}), {{}}},
        {"no format leaves class 0", Bytes{}, {{}}},
    };
    for (const Case& c : cases) {
        TOTClassDef def;
        // Content from before the load. No expected result holds 77, so each case also checks that
        // loading clears the table first, even when the body is cut short.
        def.AddSingle(2, 77);
        TOpenTypeFeatureFontStream s(c.bytes);
        def.LoadFromStream(s);
        // For this case only the count and the last item are checked; its classes entry in the
        // list is not compared.
        if (std::string(c.name) == "format 2 of every glyph") {
            ASSERT_EQ(def.ClassCount(), 2);
            EXPECT_EQ(def.GetClass(1).Count(), 65536);
            EXPECT_EQ(def.GetClass(1).Items(65535), 65535);
            continue;
        }
        EXPECT_EQ(ClassesOf(def), c.classes) << c.name;
    }
}

TEST(ClassDefinition, RejectsTablesListingMoreGlyphsThanAFontHas) {
    TOTClassDef def;
    // The first record lists all 65,536 possible ids, and the single glyph of the second makes one
    // too many.
    TOpenTypeFeatureFontStream s(Words({2, 2, 0, 65535, 1, 100, 100, 2}));
    try {
        def.LoadFromStream(s);
        ADD_FAILURE() << "no exception";
    } catch (const EOTLFTableReaderException& e) {
        EXPECT_NE(std::string(e.what()).find("ClassRangeRecord"), std::string::npos) << e.what();
    }
    // The ids of the first record are gone too: a refused table leaves just the empty class 0.
    EXPECT_EQ(ClassesOf(def), (std::vector<Ids>{{}}));
}

TEST(ClassDefinition, RoundTrips) {
    const std::vector<Classes> cases = {
        {},
        {{1, {5, 6, 7}}, {2, {8}}},
        {{1, {10, 500}}, {3, {11, 12, 13, 14}}},
        {{2, {65535, 0}}},
        {{1, EveryOther(0, 400)}, {2, EveryOther(1, 401)}},
    };
    for (const Classes& classes : cases) {
        TOTClassDef def;
        Fill(def, classes);
        TMemoryStream s;
        def.SaveToStream(s);
        // Saving leaves the position at the end, so the stream must be rewound before it is read.
        s.SetPosition(0);
        TOTClassDef read;
        read.LoadFromStream(s);
        EXPECT_EQ(s.Position(), s.Size());
        // The glyphs of each class come back ascending; class 0 holds the gaps of format 1 only.
        for (int32_t v = 1; v < def.ClassCount(); ++v) {
            // Saving has already sorted these ids, so they can be compared directly with the
            // ascending ids that were read.
            Ids ids = def.GetClass(v).Vector();
            // Empty classes are not written, so the table read back may have fewer classes. A
            // missing one counts as empty here, because GetClass would throw for it.
            const Ids got = v < read.ClassCount() ? read.GetClass(v).Vector() : Ids{};
            EXPECT_EQ(got, ids) << "class " << v;
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
