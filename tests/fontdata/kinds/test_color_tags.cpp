// The font's tag list (defaults, .glyphs labels, colours added on the fly with their names, the project
// record) and the tag a glyph or layer carries.

#include "fontdata/kinds/color_tags.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Builds a raw record from 32-bit integers with the stream's own writer, so the tests of bad
// records need not spell out the byte order. Colours above 0x7FFFFFFF have to be cast to int32_t
// by the caller.
std::vector<uint8_t> TagBytes(const std::vector<int32_t>& ints) {
    TMemoryStream s;
    for (int32_t v : ints) {
        StreamWriteInteger(s, v);
    }
    return s.ToBytes();
}

} // namespace

TEST(ColorTags, NewSettingsHoldTheFiveDefaults) {
    TTagSettings tags;
    const std::vector<std::pair<uint32_t, std::u16string>> expected = {{0xFFFF6666u, u"Important"},
                                                                       {0xFFFFC066u, u"Incomplete"},
                                                                       {0xFF99FF9Au, u"Completed"},
                                                                       {0xFFCD99FFu, u"Review"},
                                                                       {0xFF99FEFFu, u"Workspace"}};
    ASSERT_EQ(tags.Count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(tags.Entries(i)->fTagColor, expected[i].first);
        EXPECT_EQ(tags.Entries(i)->fTagDescription, expected[i].second);
        // Position and default number are separate: fItemIndex stays at -1 until RebuildIds runs,
        // while DefaultIndex is known from the start.
        EXPECT_EQ(tags.Entries(i)->fItemIndex, -1);
        EXPECT_EQ(tags.Entries(i)->DefaultIndex(), i);
    }
    // An index outside the list gives colour 0 at both ends instead of raising, so callers can ask
    // without checking ValidIndex first.
    EXPECT_EQ(tags.TagColor(5), 0u);
    EXPECT_EQ(tags.TagColor(-1), 0u);
    EXPECT_FALSE(tags.ValidIndex(5));
    tags.RebuildIds();
    EXPECT_EQ(tags.Entries(3)->fItemIndex, 3);
}

// ForceColor returns the index of an entry with exactly this colour, or else appends one. The new
// entry is named after a colour close to it, or "Tag" with its own index when none is close.
TEST(ColorTags, ForceColorReusesOrNamesANewTag) {
    struct Case {
        uint32_t color;
        int32_t index;
        const char16_t* description; // null: no entry added
    } cases[] = {
        {0xFFFF6666u, 0, nullptr},      {0xFFFE9999u, 5, u"Red"}, // distance 1 from the first colour name
        {0x00FE9999u, 5, u"Red"},                                 // alpha plays no part in the name
        {0xFFFF99B2u, 5, u"Rose"},      // within 32 of "Red" and of "Rose": the later name wins
        {0xFF000000u, 5, u"Tag 5"},     // far from every name
        {0xFF404040u, 5, u"Dark Gray"}, // exactly the last name
    };
    // Fresh settings for each case make an added tag land at index 5, behind the five defaults,
    // and keep one case from reusing the tag of another.
    for (const Case& c : cases) {
        TTagSettings tags;
        EXPECT_EQ(tags.ForceColor(c.color), c.index) << std::hex << c.color;
        if (c.description) {
            ASSERT_EQ(tags.Count(), 6);
            // The entry keeps the requested colour, alpha included, and not that of the name it
            // was given: 0x00FE9999 is stored as it is under "Red".
            EXPECT_EQ(tags.Entries(5)->fTagColor, c.color);
            EXPECT_EQ(tags.Entries(5)->fTagDescription, c.description);
            // A DefaultIndex of -1 tells an added tag from the built-in ones.
            EXPECT_EQ(tags.Entries(5)->DefaultIndex(), -1);
        } else {
            EXPECT_EQ(tags.Count(), 5);
        }
    }
    TTagSettings tags;
    EXPECT_EQ(tags.ForceColor(0xFF000000u), 5);
    // The second request finds the tag the first one added. 0xFF010101 is one step away in each
    // channel and still gets its own entry, since closeness matters for the name and not for
    // reuse.
    EXPECT_EQ(tags.ForceColor(0xFF000000u), 5);
    EXPECT_EQ(tags.ForceColor(0xFF010101u), 6);
    EXPECT_EQ(tags.Entries(6)->fTagDescription, u"Tag 6");
}

TEST(ColorTags, GlyphsLabelsAndTheirLookup) {
    TTagSettings tags;
    tags.InitGlyphs();
    // The twelve labels replace the five defaults; appending would give 17.
    ASSERT_EQ(tags.Count(), 12);
    EXPECT_EQ(tags.Entries(0)->fTagDescription, u"Red");
    EXPECT_EQ(tags.Entries(11)->fTagColor, 0xFF666666u);
    for (int32_t i = 0; i < 12; ++i) {
        // The start value 99 is no valid result, so a lookup that returns without writing the
        // index is noticed. On failure the index becomes -1.
        int32_t index = 99;
        EXPECT_TRUE(FindGlyphsColorIndex(tags.Entries(i)->fTagColor, index));
        EXPECT_EQ(index, i);
    }
    int32_t index = 99;
    EXPECT_FALSE(FindGlyphsColorIndex(0x00E1683Fu, index)); // exact colour only, alpha included
    EXPECT_EQ(index, -1);
}

TEST(ColorTags, AssignFiresOnceResetAndLoadNever) {
    TTagSettings source;
    source.InitGlyphs();
    TTagSettings tags;
    int fired = 0;
    TTagSettings* firedWith = nullptr;
    tags.fOnChange = [&](TTagSettings* s) {
        ++fired;
        firedWith = s;
    };
    tags.Assign(source);
    // One notification for the whole list, although twelve entries were copied.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedWith, &tags);
    ASSERT_EQ(tags.Count(), 12);
    EXPECT_EQ(tags.Entries(7)->fTagDescription, u"Blue");
    // The entries are copies with their own identity, so later edits of the source do not reach
    // this list.
    EXPECT_NE(tags.Entries(7), source.Entries(7));

    TMemoryStream s;
    source.SaveToStream(s);
    // Writing leaves the position at the end; without the rewind the load would find no bytes and
    // raise.
    s.SetPosition(0);
    tags.Reset();
    tags.LoadFromStream(s);
    tags.InitGlyphs();
    // The handler is still attached here, so an unchanged count means that Reset, LoadFromStream
    // and InitGlyphs all stay silent. Code that must react to them has to do so itself.
    EXPECT_EQ(fired, 1);
}

TEST(ColorTags, SettingsRecordRoundTripsInItsByteForm) {
    TTagSettings tags;
    // Black matches no default and adds a sixth tag, so the record carries an added entry beside
    // the built-in ones and its count is 6.
    tags.ForceColor(0xFF000000u);
    TMemoryStream s;
    tags.SaveToStream(s);
    // version, count, then the first entry: colour and a counted description "Important".
    std::vector<uint8_t> bytes = s.ToBytes();
    ASSERT_GE(bytes.size(), 16u);
    // Integers are little-endian: version 1, count 6, the colour 0xFFFF6666 as 66 66 FF FF, and
    // the length 9 of the first description.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
              (std::vector<uint8_t>{1, 0, 0, 0, 6, 0, 0, 0, 0x66, 0x66, 0xFF, 0xFF, 9, 0, 0, 0}));
    s.SetPosition(0);
    TTagSettings loaded;
    // Twelve entries beforehand show that loading replaces the list and does not add to it.
    loaded.InitGlyphs();
    loaded.LoadFromStream(s);
    ASSERT_EQ(loaded.Count(), 6);
    // The loader must consume exactly what was written, or whatever follows the record in a larger
    // stream would be read from the wrong place.
    EXPECT_EQ(s.Position(), s.Size());
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(loaded.Entries(i)->fTagColor, tags.Entries(i)->fTagColor);
        EXPECT_EQ(loaded.Entries(i)->fTagDescription, tags.Entries(i)->fTagDescription);
    }
}

TEST(ColorTags, SettingsLoaderRefusesBadRecords) {
    // Another version: no tags at all, not the defaults, and nothing more is read.
    {
        TBytesStream s(TagBytes({2, 1, 0, 0}));
        TTagSettings tags;
        tags.LoadFromStream(s);
        // The constructor supplied five tags, so 0 shows that the list is emptied. Position 4 is
        // just behind the version; the count after it stays unread.
        EXPECT_EQ(tags.Count(), 0);
        EXPECT_EQ(s.Position(), 4);
    }
    // A negative count reads nothing.
    {
        TBytesStream s(TagBytes({1, -3}));
        TTagSettings tags;
        tags.LoadFromStream(s);
        EXPECT_EQ(tags.Count(), 0);
    }
    // A count far beyond the bytes left, a record cut inside an entry, an empty stream.
    for (const std::vector<uint8_t>& bytes :
         {TagBytes({1, 0x7FFFFFFF, 0, 0}), TagBytes({1, 1, int32_t(0xFFFF6666u), 7}),
          std::vector<uint8_t>{}}) {
        TBytesStream s(bytes);
        TTagSettings tags;
        // The first record promises 0x7FFFFFFF entries with 8 bytes left, the second ends after
        // the description length 7, and the third lacks even a version.
        EXPECT_THROW(tags.LoadFromStream(s), EReadError);
    }
}

TEST(ColorTags, TagObjectColourIndexAndAvailability) {
    TTagSettings tags;
    // For a custom tag the data is the colour itself; for an index tag it is a position in the
    // settings. TagIndex hands that position back unchecked, as 5 or, for 0x80000000, as
    // INT32_MIN, so look at Available before using it.
    struct Case {
        const char* name;
        TTagSettings* settings;
        TTagType type;
        uint32_t data;
        uint32_t color;
        int32_t index;
        bool available;
    } cases[] = {
        {"none", &tags, TTagType::ttNone, 3, 0, -1, false},
        {"custom", &tags, TTagType::ttCustom, 0xFF123456u, 0xFF123456u, -1, true},
        {"custom transparent black", &tags, TTagType::ttCustom, 0, 0, -1, false},
        {"index", &tags, TTagType::ttIndex, 2, 0xFF99FF9Au, 2, true},
        {"index beyond the list", &tags, TTagType::ttIndex, 5, 0, 5, false},
        {"index beyond 32 bits signed", &tags, TTagType::ttIndex, 0x80000000u, 0, INT32_MIN, false},
        {"index without settings", nullptr, TTagType::ttIndex, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        TTagObject tag(c.settings);
        tag.SetTagType(c.type);
        tag.SetTagData(c.data);
        EXPECT_EQ(tag.TagColor(), c.color) << c.name;
        EXPECT_EQ(tag.TagIndex(), c.index) << c.name;
        EXPECT_EQ(tag.Available(), c.available) << c.name;
    }

    TTagObject tag(&tags);
    tag.SetTagIndex(1);
    // A negative index clears the tag by its type alone, so TagData still holds the 1 set before.
    tag.SetTagIndex(-1);
    EXPECT_EQ(tag.TagType(), TTagType::ttNone);
    EXPECT_EQ(tag.TagData(), 1u); // the data stays
    EXPECT_EQ(tag.TagColor(), 0u);
    EXPECT_FALSE(tag.Available());
}

TEST(ColorTags, TagObjectFiresOnEveryChangeOnly) {
    TTagSettings tags;
    TTagObject tag(&tags);
    int fired = 0;
    tag.fOnChange = [&](TObjectEx* sender) {
        EXPECT_EQ(sender, &tag);
        ++fired;
    };
    tag.SetTagColor(0xFF00FF00u); // type and data change
    // One call, two notifications: the type goes from none to custom and the data from 0 to the
    // colour. A listener has to cope with being called twice.
    EXPECT_EQ(fired, 2);
    tag.SetTagColor(0xFF00FF00u);
    EXPECT_EQ(fired, 2);
    tag.SetTagIndex(0); // type and data change
    EXPECT_EQ(fired, 4);

    TTagObject same(&tags);
    same.SetTagIndex(0);
    tag.Assign(same);
    // Nothing differs, so Assign is silent.
    EXPECT_EQ(fired, 4);
    TTagObject other(&tags);
    other.SetTagColor(0xFF0000FFu);
    tag.Assign(other); // both type and data differ: one notification
    EXPECT_EQ(fired, 5);
    EXPECT_EQ(tag.TagColor(), 0xFF0000FFu);
}

// Two tags without a type are equal whatever their data, and two index tags are equal when the
// indexes match. Custom tags differ even with identical colours, and index 0 differs from a custom
// tag of the same colour 0xFFFF6666.
TEST(ColorTags, EqualsExOnlyForNoneOrTheSameIndex) {
    TTagSettings tags;
    auto make = [&](TTagType type, uint32_t data) {
        auto t = std::make_unique<TTagObject>(&tags);
        t->SetTagType(type);
        t->SetTagData(data);
        return t;
    };
    struct Case {
        TTagType typeA;
        uint32_t dataA;
        TTagType typeB;
        uint32_t dataB;
        bool equal;
    } cases[] = {
        {TTagType::ttNone, 0, TTagType::ttNone, 7, true},
        {TTagType::ttIndex, 2, TTagType::ttIndex, 2, true},
        {TTagType::ttIndex, 2, TTagType::ttIndex, 3, false},
        {TTagType::ttCustom, 0xFF112233u, TTagType::ttCustom, 0xFF112233u, false},
        {TTagType::ttIndex, 0, TTagType::ttCustom, 0xFFFF6666u, false},
        {TTagType::ttNone, 0, TTagType::ttIndex, 0, false},
    };
    for (const Case& c : cases) {
        auto a = make(c.typeA, c.dataA);
        auto b = make(c.typeB, c.dataB);
        EXPECT_EQ(a->EqualsEx(*b), c.equal);
        // The comparison is run both ways, since it has to be symmetric.
        EXPECT_EQ(b->EqualsEx(*a), c.equal);
    }
}

TEST(ColorTags, TagObjectRecord) {
    TTagSettings tags;
    TTagObject tag(&tags);
    tag.SetTagIndex(3);
    TMemoryStream s;
    tag.SaveToStream(s);
    // A 16-bit type followed by 32-bit data, both little-endian: ttIndex is 2 and the index 3, six
    // bytes in all.
    EXPECT_EQ(s.ToBytes(), (std::vector<uint8_t>{2, 0, 3, 0, 0, 0}));

    s.SetPosition(0);
    TTagObject loaded(&tags);
    int fired = 0;
    loaded.fOnChange = [&](TObjectEx*) { ++fired; };
    loaded.LoadFromStream(s);
    // Loading notifies here, once for the type and once for the data, unlike the loader of the
    // settings.
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(loaded.EqualsEx(tag));

    // A type the format does not have loads as no tag, keeping the data.
    TBytesStream unknown(std::vector<uint8_t>{7, 0, 0x44, 0x33, 0x22, 0xFF});
    TTagObject t(&tags);
    // Starting from a custom tag shows that the unknown type 7 really resets the type. The bytes
    // 44 33 22 FF read as 0xFF223344.
    t.SetTagColor(0xFF000001u);
    t.LoadFromStream(unknown);
    EXPECT_EQ(t.TagType(), TTagType::ttNone);
    EXPECT_EQ(t.TagData(), 0xFF223344u);

    // A record cut short changes nothing.
    TBytesStream cut(std::vector<uint8_t>{1, 0, 0x44});
    // The type 1 is complete but the data has one byte of four. Since the type stays ttNone, both
    // fields must be read before either is stored.
    EXPECT_THROW(t.LoadFromStream(cut), EReadError);
    EXPECT_EQ(t.TagType(), TTagType::ttNone);
    EXPECT_EQ(t.TagData(), 0xFF223344u);
}

} // namespace QM_UNITY_ID
