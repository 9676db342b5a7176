// Localised name lists: the single-name list of one text in several languages, the name-record list keyed
// by language and name ID, and their project-stream forms.

#include "fontdata/names/localized_names.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/integer_list.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using NameListEntries = std::vector<std::pair<int32_t, std::u16string>>;

// The pairs keep list order, so comparing them checks order as well as content.
NameListEntries NameListContent(const TSingleNameList& list) {
    NameListEntries entries;
    for (const TSingleName* n : list) {
        entries.emplace_back(n->Language, n->Value);
    }
    return entries;
}

// AddName appends even when the language is already present, which lets the tests build lists with
// repeated languages.
TSingleNameList& NameListFill(TSingleNameList& list, const NameListEntries& entries) {
    for (const auto& [language, value] : entries) {
        list.AddName(language, value);
    }
    return list;
}

} // namespace

TEST(SingleNameList, AddForceFindAndDelete) {
    TSingleNameList list;
    list.AddName(1033, u"First");
    list.AddName(1036, u"Français");
    list.AddName(1033, u"Second");
    EXPECT_EQ(list.Count(), 3);
    // Language 1033 is the default, and a lookup returns the first entry of a language, so
    // "Second" is not seen here.
    EXPECT_EQ(list.DefaultName(), u"First");
    // Entries are counted, and both 1033 entries are left out, so only the French one remains.
    EXPECT_EQ(list.NonDefaultCount(), 1);
    EXPECT_EQ(list.NameByLanguage(1036), u"Français");
    // A missing language gives an empty text here but a null pointer from FindName, so only
    // FindName can tell a missing entry from an empty one.
    EXPECT_EQ(list.NameByLanguage(1031), u"");
    EXPECT_EQ(list.FindName(1031), nullptr);

    // ForceName changes the first entry of the language only.
    TSingleName* forced = list.ForceName(1033, u"Changed");
    EXPECT_EQ(forced, list[0]);
    EXPECT_EQ(list[2]->Value, u"Second");

    // Unlike ForceName, this affects every entry of the language: both 1033 entries go.
    list.DeleteName(1033);
    EXPECT_EQ(NameListContent(list), (NameListEntries{{1036, u"Français"}}));
    EXPECT_FALSE(list.ContainsDefault());

    TSingleNameList empty;
    // Without a language argument the name is stored under the default language, and an entry is
    // created if there is none.
    empty.ForceName(u"Default");
    EXPECT_EQ(empty.Count(), 1);
    EXPECT_TRUE(empty.ContainsDefault());
    EXPECT_TRUE(empty[0]->IsDefault());
    EXPECT_EQ(empty.NonDefaultCount(), 0);
    // The existing default entry is changed in place, so the count stays at one.
    empty.SetDefaultName(u"Again");
    EXPECT_EQ(NameListContent(empty), (NameListEntries{{1033, u"Again"}}));
}

TEST(SingleNameList, ClearingCollectingAndAssign) {
    TSingleNameList list;
    NameListFill(list, {{1033, u""}, {1036, u" "}, {1031, u""}, {1033, u"x"}, {1036, u"y"}});
    list.ClearEmpty();
    // Only texts of length zero are removed. The single blank counts as content and stays.
    EXPECT_EQ(NameListContent(list), (NameListEntries{{1036, u" "}, {1033, u"x"}, {1036, u"y"}}));

    // Collecting adds to what the caller passes in: 1036 is already there and isn't repeated, 7
    // stays, and 1033 is appended once.
    TIntegerList languages{1036, 7};
    list.CollectLanguages(languages);
    EXPECT_EQ(languages.Vector(), (std::vector<int32_t>{1036, 7, 1033}));

    TSingleNameList copy;
    // This entry must vanish, since Assign replaces the content and doesn't append to it.
    copy.AddName(5, u"gone");
    copy.Assign(list);
    EXPECT_EQ(NameListContent(copy), NameListContent(list));
    EXPECT_NE(copy[0], list[0]); // entries are copied, not shared

    list.ClearNonDefault();
    EXPECT_EQ(NameListContent(list), (NameListEntries{{1033, u"x"}}));
}

TEST(SingleNameList, SameSortsBothListsStablyByLanguage) {
    TSingleNameList a, b;
    NameListFill(a, {{1036, u"fr"}, {1033, u"en"}, {1031, u"de"}});
    NameListFill(b, {{1033, u"en"}, {1031, u"de"}, {1036, u"fr"}});
    // Same sorts both lists by language before comparing them, so a call changes the order of its
    // operands. Indexes taken before the call may no longer match.
    EXPECT_TRUE(a.Same(b));
    const NameListEntries sorted{{1031, u"de"}, {1033, u"en"}, {1036, u"fr"}};
    EXPECT_EQ(NameListContent(a), sorted);
    EXPECT_EQ(NameListContent(b), sorted);

    // Equal languages keep their order.
    TSingleNameList c, d;
    // The two 1036 entries stay in the order "2", "3" after sorting. An unstable sort could swap
    // them and make equal lists look different.
    NameListFill(c, {{1036, u"2"}, {1033, u"1"}, {1036, u"3"}});
    NameListFill(d, {{1033, u"1"}, {1036, u"2"}, {1036, u"3"}});
    EXPECT_TRUE(c.Same(d));
    EXPECT_EQ(NameListContent(c), (NameListEntries{{1033, u"1"}, {1036, u"2"}, {1036, u"3"}}));

    TSingleNameList e, f, g;
    NameListFill(e, {{1033, u"Bold"}});
    NameListFill(f, {{1033, u"bold"}});
    NameListFill(g, {{1033, u"Bold"}, {1036, u"Gras"}});
    EXPECT_FALSE(e.Same(f)); // case-sensitive
    EXPECT_FALSE(e.Same(g)); // counts differ
    // Here both operands are one object, which must survive being sorted and compared with itself.
    EXPECT_TRUE(e.Same(e));
}

TEST(SingleNameList, StreamFormsCurrentAndOlder) {
    TSingleNameList list;
    NameListFill(list, {{1033, u"Regular"}, {1036, u""}, {1049, u"Обычный"}});
    TMemoryStream s;
    list.SaveToStream(s);
    // Four bytes hold the count, each entry takes eight for language and length, and each
    // character takes two: 4 + 24 + 28 = 56.
    EXPECT_EQ(s.Size(), 4 + 3 * 8 + 2 * (7 + 0 + 7));
    s.SetPosition(0);
    TSingleNameList back;
    // Loading must drop this earlier entry and not append after it.
    back.AddName(1, u"dropped");
    back.LoadFromStream(s, false);
    EXPECT_EQ(NameListContent(back), NameListContent(list));
    // Ending exactly at the stream's end shows that the loader read as much as was written, which
    // matters when other data follows in the same stream.
    EXPECT_EQ(s.Position(), s.Size());

    // The older form: language, a dropped name ID and the character count before each text.
    TMemoryStream old;
    StreamWriteInteger(old, 2);
    StreamWriteInteger(old, 1033);
    // The name ID has to be read to stay in step with the stream, although the loaded entry
    // doesn't keep it.
    StreamWriteInteger(old, 16);
    StreamWriteInteger(old, 2);
    StreamWriteWord(old, u'A');
    StreamWriteWord(old, u'b');
    StreamWriteInteger(old, 1036);
    StreamWriteInteger(old, 16);
    // A negative character count stands for an empty text, and no characters follow it.
    StreamWriteInteger(old, -1);
    old.SetPosition(0);
    back.LoadFromStream(old, true);
    EXPECT_EQ(NameListContent(back), (NameListEntries{{1033, u"Ab"}, {1036, u""}}));
    EXPECT_EQ(old.Position(), old.Size());
}

TEST(SingleNameList, TruncatedAndHostileStreamsRaise) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool older;
    };
    // Numbers are little-endian, so 0x09, 0x04, 0, 0 is language 1033. The first case claims
    // 0x7FFFFFFF entries with four bytes left, and the second claims five characters with one
    // present. The third claims two older entries, but its remaining 12 bytes hold only the fixed
    // part of one.
    const Case cases[] = {
        {"count beyond the stream", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, false},
        {"text beyond the stream", {1, 0, 0, 0, 0x09, 0x04, 0, 0, 5, 0, 0, 0, 'a', 0}, false},
        {"older count beyond the stream", {2, 0, 0, 0, 0x09, 0x04, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}, true},
        {"older text beyond the stream",
         {1, 0, 0, 0, 0x09, 0x04, 0, 0, 16, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},
         true},
        {"stream ends inside an entry", {1, 0, 0, 0, 0x09, 0x04, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        TBytesStream s(c.bytes);
        TSingleNameList list;
        // The error must come from checking the counts against the bytes left, or from a short
        // read, and not from trying to allocate the claimed size.
        EXPECT_THROW(list.LoadFromStream(s, c.older), EReadError) << c.what;
    }
    // A negative count reads nothing more.
    TBytesStream negative(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF});
    TSingleNameList list;
    list.AddName(1033, u"x");
    list.LoadFromStream(negative, false);
    // The entry added before the load is gone as well, so a negative count acts like an empty
    // list.
    EXPECT_EQ(list.Count(), 0);
}

TEST(NameInfoList, AddingReusesTheEntryOfAPair) {
    TNameInfoList list;
    list.AddName(1033, 256, u"Swash");
    list.AddName(1036, 256, u"Paraphe");
    // The pair of language and name ID is the key here. A second add changes the text of the
    // existing entry and returns it, whereas TSingleNameList would append.
    TNameInfo* again = list.AddName(1033, 256, u"Swashes");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(again, list[0]);
    EXPECT_EQ(list.DefaultName(256), u"Swashes");
    EXPECT_EQ(list.DefaultName(257), u"");
    EXPECT_TRUE(list.Exists(1036, 256));
    EXPECT_FALSE(list.Exists(1036, 257));

    list.ForceName(1031, 257, u"Schnörkel");
    list.SetDefaultName(257, u"Flourish");
    list.ForceName(1031, 257, u"Zierde");
    // Two entries come from above, one is the German name for 257 and one its default name. The
    // second ForceName only replaces the German text.
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.FindByLangName(1031, 257)->NameString, u"Zierde");

    list.DeleteByLanguageName(1033, 256);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FindByLangName(1033, 256), nullptr);

    TSingleNameList onlyDefault;
    onlyDefault.AddName(1033, u"Default");
    TNameInfoList target;
    target.AddNonDefault(onlyDefault, 300);
    // A list with only a default name adds nothing, so the target stays empty.
    EXPECT_EQ(target.Count(), 0);
    onlyDefault.AddName(1036, u"Défaut");
    onlyDefault.AddName(1036, u"Second");
    target.AddNonDefault(onlyDefault, 300);
    ASSERT_EQ(target.Count(), 1);
    // Both French texts go to the pair 1036 and 300, so the later one overwrites the earlier.
    EXPECT_EQ(target[0]->NameString, u"Second");
    EXPECT_EQ(target[0]->NameID, 300);

    TNameInfoList copy;
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), list.Count());
    for (int32_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(copy[i]->NameString, list[i]->NameString);
        // The pointers must differ: each list has its own entries, and a change in one must not
        // show in the other.
        EXPECT_NE(copy[i], list[i]);
    }
}

TEST(NameInfoList, SortByNameIdIsStableAndSigned) {
    TNameInfoList list;
    list.AddName(1036, 257, u"a");
    list.AddName(1033, 257, u"b");
    list.AddName(1033, -1, u"c");
    list.AddName(1036, 256, u"d");
    // Equal keys can only come from the loader; they keep their order.
    TMemoryStream s;
    StreamWriteInteger(s, 2);
    // Both records have the same language and name ID. The loader keeps them as two entries, where
    // AddName would merge them into one.
    for (const char16_t* text : {u"first", u"second"}) {
        StreamWriteInteger(s, 1033);
        StreamWriteInteger(s, 5);
        StreamWriteUnicodeString(s, text);
    }
    s.SetPosition(0);
    TNameInfoList loaded;
    loaded.LoadFromStream(s);
    for (const TNameInfo* n : loaded) {
        // Add is used because AddName would reuse the entry of the pair. A new object is made for
        // each record, so the two lists don't share entries.
        list.Add(new TNameInfo(n->LanguageID, n->NameID, n->NameString));
    }
    list.SortByNameId();
    std::u16string order;
    for (const TNameInfo* n : list) {
        order += n->NameString.substr(0, 1);
    }
    // Name ID comes first, as a signed number: -1 (c), 5 (f, s), 256 (d), 257. Within 257 the
    // language decides, so 1033 (b) comes before 1036 (a).
    EXPECT_EQ(order, u"cfsdba");
}

TEST(NameInfoList, UpdateTagsToV5) {
    // The plain tag becomes the localized one, and the "Not Localized" tag becomes the plain one.
    // A tag made plain by the second change must not go through the first, or it would end up
    // localized. Matching ignores case and covers every occurrence in a text.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"<Font Family>", u"<Font Family Localized>"},
        {u"<Font Family Not Localized>", u"<Font Family>"},
        {u"<Font Subfamily>", u"<Font Subfamily Localized>"},
        {u"<font subfamily>", u"<Font Subfamily Localized>"},
        {u"<FONT SUBFAMILY NOT LOCALIZED>", u"<Font Subfamily>"},
        {u"<Font Family> <font family> <Font Subfamily Not Localized>",
         u"<Font Family Localized> <Font Family Localized> <Font Subfamily>"},
        {u"No tags here", u"No tags here"},
    };
    TNameInfoList list;
    int32_t id = 256;
    for (const auto& c : cases) {
        // Each text gets its own ID, so no entry is reused and the list index matches the index in
        // cases.
        list.AddName(1033, id++, c.first);
    }
    list.UpdateTagsToV5();
    for (int32_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list[i]->NameString, cases[i].second) << Utf16ToUtf8(cases[i].first);
    }
}

TEST(NameInfoList, StreamRoundTripAndHostileCounts) {
    TNameInfoList list;
    list.AddName(1033, 256, u"Alternate a");
    list.AddName(1036, 256, u"");
    list.AddName(1041, 300, u"代替");
    TMemoryStream s;
    list.SaveToStream(s);
    // The fixed part is 12 bytes for language, name ID and length. With the count and two bytes
    // per character that is 4 + 36 + 26 = 66.
    EXPECT_EQ(s.Size(), 4 + 3 * 12 + 2 * (11 + 0 + 2));
    s.SetPosition(0);
    TNameInfoList back;
    back.LoadFromStream(s);
    ASSERT_EQ(back.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i]->LanguageID, list[i]->LanguageID);
        EXPECT_EQ(back[i]->NameID, list[i]->NameID);
        EXPECT_EQ(back[i]->NameString, list[i]->NameString);
    }

    // The count is 0x40000000, with 12 bytes left for entries. Multiplied by 12, it is a multiple
    // of 2 to the power 32, so a size computed in 32 bits would wrap to 0 and appear to fit.
    TBytesStream hugeCount(
        std::vector<uint8_t>{0x00, 0x00, 0x00, 0x40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_THROW(back.LoadFromStream(hugeCount), EReadError);
    // One record with name ID 256 claims 0x3FFFFFFF characters, and the stream ends right after
    // that length.
    TBytesStream hugeText(
        std::vector<uint8_t>{1, 0, 0, 0, 0x09, 0x04, 0, 0, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0x3F});
    EXPECT_THROW(back.LoadFromStream(hugeText), EReadError);
}

} // namespace QM_UNITY_ID
