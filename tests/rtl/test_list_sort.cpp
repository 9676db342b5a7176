/*
 * Sorts TList, TObjectList and TStringList and checks where their items end up. Fixed inputs pin
 * the exact order in which equal keys are left, so another algorithm would show even if its keys
 * came out in order. Random inputs are compared with the standard library's result by key, and
 * then checked for lost, doubled or mismatched items. Comparisons that contradict themselves may
 * give any order, but must keep the items and stay within the list.
 */
#include "rtl/lists.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <utility>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Items are words "<key digit><label>": they sort by the digit alone, and the labels show where the
// quicksort leaves equal keys.
int CompareKeyDigits(const std::string& a, const std::string& b) {
    // Digit characters are consecutive, so the difference has the sign of the comparison: "2a"
    // against "1b" gives 1. Labels do not count.
    return a[0] - b[0];
}

std::vector<std::string> WordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

std::string JoinedWords(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        // The separator goes in front of each word but the first, so the text has no blank at
        // either end and can be compared directly with the table.
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// The comparison looks at Key alone; Word rides along to tell objects with equal keys apart.
struct TKeyedObject {
    int Key;
    std::string Word;
};

// One input and its exact result. For "0a 0b 0c" the outer two items change places around the
// pivot 0b, giving "0c 0b 0a", while the pair "0a 0b" stays as it is.
struct TEqualKeyCase {
    const char* Input;
    const char* Sorted;
};

// Worked through by hand: the middle item is the pivot, a two-item range is swapped only when strictly
// out of order.
constexpr TEqualKeyCase kEqualKeyCases[] = {
    {"0a 0b 0c", "0c 0b 0a"},
    {"0a 0b", "0a 0b"},
    {"1a 0b", "0b 1a"},
    {"0a 0b 0c 0d", "0d 0c 0b 0a"},
    {"0a 0b 0c 0d 0e", "0e 0d 0c 0b 0a"},
    {"0a 0b 0c 0d 0e 0f", "0d 0e 0f 0a 0b 0c"},
    {"1a 0b 1c 0d", "0d 0b 1c 1a"},
    {"2a 1b 1c 2d 1e", "1e 1c 1b 2a 2d"},
};

} // namespace

// The three list classes must leave equal keys in the same places, so each input runs through all
// of them against one expected text.
TEST(ListSort, EqualKeysEndWhereTheQuicksortLeavesThem) {
    for (const TEqualKeyCase& c : kEqualKeyCases) {
        SCOPED_TRACE(c.Input);
        const std::vector<std::string> input = WordsOf(c.Input);

        TList<std::string> list;
        for (const std::string& word : input) {
            list.Add(word);
        }
        list.Sort(CompareKeyDigits);
        EXPECT_EQ(JoinedWords(list.Vector()), c.Sorted);

        TObjectList<TKeyedObject> objects;
        for (const std::string& word : input) {
            objects.Add(std::make_unique<TKeyedObject>(TKeyedObject{word[0] - '0', word}));
        }
        objects.Sort([](TKeyedObject* const& a, TKeyedObject* const& b) { return a->Key - b->Key; });
        std::vector<std::string> objectWords;
        for (const TKeyedObject* object : objects) {
            objectWords.push_back(object->Word);
        }
        EXPECT_EQ(JoinedWords(objectWords), c.Sorted);

        TStringList lines;
        for (const std::string& word : input) {
            // Copying character by character is enough to widen the words, because they are plain
            // ASCII.
            lines.Add(std::u16string(word.begin(), word.end()));
        }
        // This comparison receives positions, not items, and has to read the strings through the
        // list it is given. The characters are promoted to int before the subtraction, so the
        // result can be negative.
        lines.CustomSort([](const TStringList& l, int32_t i, int32_t j) { return l[i][0] - l[j][0]; });
        std::vector<std::string> lineWords;
        for (const std::u16string& line : lines.ToVector()) {
            lineWords.emplace_back(line.begin(), line.end());
        }
        EXPECT_EQ(JoinedWords(lineWords), c.Sorted);
    }
}

TEST(ListSort, StringListSortCarriesTheObjectsAlong) {
    // The addresses serve as tags that tell the two "b" lines apart; the integers are not read.
    int objects[4] = {};
    TStringList list;
    list.AddObject(u"B", &objects[0]);
    list.AddObject(u"b", &objects[1]);
    list.AddObject(u"b", &objects[2]);
    // As with "0a 0b 0c", the outer two change places, and their objects must go with them.
    list.Sort(); // equal ignoring case
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], u"b");
    EXPECT_EQ(list.Objects(0), &objects[2]);
    EXPECT_EQ(list[1], u"b");
    EXPECT_EQ(list.Objects(1), &objects[1]);
    EXPECT_EQ(list[2], u"B");
    EXPECT_EQ(list.Objects(2), &objects[0]);

    TStringList sorted;
    sorted.AddObject(u"c", &objects[0]);
    sorted.AddObject(u"A", &objects[1]);
    sorted.AddObject(u"b", &objects[2]);
    sorted.AddObject(u"a", &objects[3]);
    // Turning sorting on also sorts the lines already present. "c" and "a" change places around
    // "A", which puts "a" before its equal "A".
    sorted.SetSorted(true);
    EXPECT_EQ(sorted.ToVector(), (std::vector<std::u16string>{u"a", u"A", u"b", u"c"}));
    EXPECT_EQ(sorted.Objects(0), &objects[3]);
    EXPECT_EQ(sorted.Objects(1), &objects[1]);
    EXPECT_EQ(sorted.Objects(2), &objects[2]);
    EXPECT_EQ(sorted.Objects(3), &objects[0]);
}

TEST(ListSort, RandomKeysComeOutInOrder) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round) {
        // The first 40 rounds take each size from 0 to 39 once, including the empty list; later
        // ones go up to 399.
        const int count = round < 40 ? round : static_cast<int>(random() % 400);
        // Every third round draws from at most four different keys, so long runs of equal keys
        // occur.
        const int keyRange = 1 + static_cast<int>(random() % (round % 3 == 0 ? 4 : 1000));
        std::vector<std::pair<int, int>> items; // key, then where the item started
        for (int i = 0; i < count; ++i) {
            items.emplace_back(static_cast<int>(random() % static_cast<unsigned>(keyRange)), i);
        }
        std::vector<std::pair<int, int>> expected = items;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });

        TList<std::pair<int, int>> list;
        TStringList lines;
        for (const auto& item : items) {
            list.Add(item);
            // The starting index is stored as a pointer value and later cast back; nothing
            // dereferences it.
            lines.AddObject(IntToStr(item.first),
                            reinterpret_cast<void*>(static_cast<intptr_t>(item.second)));
        }
        list.Sort(
            [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first - b.first; });
        lines.CustomSort(
            [](const TStringList& l, int32_t i, int32_t j) { return StrToInt(l[i]) - StrToInt(l[j]); });

        std::vector<std::pair<int, int>> fromLines;
        for (int32_t i = 0; i < lines.Count(); ++i) {
            fromLines.emplace_back(StrToInt(lines[i]),
                                   static_cast<int>(reinterpret_cast<intptr_t>(lines.Objects(i))));
        }
        for (const std::vector<std::pair<int, int>>& sorted : {list.Vector(), fromLines}) {
            ASSERT_EQ(sorted.size(), expected.size());
            for (size_t i = 0; i < sorted.size(); ++i) {
                // Keys alone are compared, since the quicksort may place equal keys differently
                // from the stable sort.
                ASSERT_EQ(sorted[i].first, expected[i].first) << "round " << round << ", item " << i;
            }
            // With both sides sorted as whole pairs, equality means the same items are there, each
            // as often as before and still with its own starting index.
            std::vector<std::pair<int, int>> same = sorted;
            std::sort(same.begin(), same.end());
            std::vector<std::pair<int, int>> original = items;
            std::sort(original.begin(), original.end());
            ASSERT_EQ(same, original) << "round " << round;
        }

        TList<int> keys;
        for (const auto& item : items) {
            keys.Add(item.first);
        }
        // Equal integers cannot be told apart, so here the whole result can be compared.
        keys.Sort();
        std::vector<int> sortedKeys;
        for (const auto& item : expected) {
            sortedKeys.push_back(item.first);
        }
        ASSERT_EQ(keys.Vector(), sortedKeys) << "round " << round;
    }
}

TEST(ListSort, InconsistentComparisonsStayInsideTheList) {
    std::mt19937 random(7);
    // Such answers break the ordering rules a sort relies on, so its scans cannot count on the
    // comparison to stop them at the ends of a range.
    const std::function<int(int, int)> comparisons[] = {
        [](int, int) { return -1; },
        [](int, int) { return 1; },
        [](int a, int b) { return a < b ? 1 : -1; }, // never equal, not even to itself
        [&random](int, int) { return static_cast<int>(random() % 3) - 1; },
    };
    for (size_t which = 0; which < std::size(comparisons); ++which) {
        const std::function<int(int, int)>& compare = comparisons[which];
        for (int count = 0; count < 60; ++count) {
            SCOPED_TRACE(::testing::Message() << "comparison " << which << ", " << count << " items");
            TList<int> list;
            TStringList lines;
            std::vector<int> original;
            for (int i = 0; i < count; ++i) {
                original.push_back(static_cast<int>(random() % 10));
                list.Add(original.back());
                lines.Add(IntToStr(original.back()));
            }
            // The first item compared is always one of the list's own.
            bool outside = false;
            list.Sort([&](const int& a, const int& b) {
                const std::vector<int>& items = list.Vector();
                // The flag stays set once an address falls outside the list's storage. The bounds
                // are fetched on each call, so they are those of the storage at that moment.
                outside = outside || &a < items.data() || &a >= items.data() + items.size();
                return compare(a, b);
            });
            EXPECT_FALSE(outside);
            // No order is right for these comparisons, so just the content is checked.
            std::vector<int> same = list.Vector();
            std::sort(same.begin(), same.end());
            std::vector<int> expected = original;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(same, expected);

            lines.CustomSort([&](const TStringList& l, int32_t i, int32_t j) {
                // Returning early keeps a bad position from being used on the list; the flag
                // reports it after the sort.
                if (i < 0 || j < 0 || i >= l.Count() || j >= l.Count()) {
                    outside = true;
                    return 0;
                }
                return compare(StrToInt(l[i]), StrToInt(l[j]));
            });
            EXPECT_FALSE(outside);
            std::vector<int> lineValues;
            for (const std::u16string& line : lines.ToVector()) {
                lineValues.push_back(StrToInt(line));
            }
            std::sort(lineValues.begin(), lineValues.end());
            EXPECT_EQ(lineValues, expected);
        }
    }
}

} // namespace QM_UNITY_ID
