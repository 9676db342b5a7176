/*
 * Checks the functions that turn a lookup kind, a single byte, into its name, table, OpenType
 * lookup type, icon and group. A table of expected rows drives one loop over the whole byte range,
 * so values without a row are tested as well as the named ones. The groups are derived from the
 * kind's range, apart from the context flag, which is part of the row. A second test covers the
 * icon offset on its own.
 */
#include "fontdata/kinds/lookup_kinds.h"

#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <string>

using namespace qm;

TEST(LookupKinds, EveryKindAgainstItsRow) {
    struct Row {
        int Kind;
        const char16_t* Name;
        int Table; // 0 GPOS, 1 GSUB
        int Type;
        int Image;
        bool Context;
    };
    const Row rows[] = {
        {0, u"Unknown", 1, 0, 183, false},
        {1, u"SingleAdjustment", 0, 1, 184, false},
        {2, u"PairAdjustment", 0, 2, 185, false},
        {3, u"MarkToBase", 0, 4, 186, false},
        {4, u"MarkToMark", 0, 6, 187, false},
        {5, u"ChainedContextPositioning", 0, 8, 190, true},
        {6, u"MarkToLigature", 0, 5, 188, false},
        {7, u"CursiveAttachment", 0, 3, 189, false},
        {8, u"ContextPositioning", 0, 7, 183, true},
        {11, u"SingleSubstitution", 1, 1, 191, false},
        {12, u"MultipleSubstitution", 1, 2, 192, false},
        {13, u"Alternate", 1, 3, 193, false},
        {14, u"Ligature", 1, 4, 194, false},
        {15, u"ChainingContext", 1, 6, 195, true},
        {16, u"Context", 1, 5, 183, true},
        {17, u"ReverseChainingContext", 1, 8, 183, false},
        {255, u"Extension", 1, 0, 183, false},
    };
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int kind = 0; kind <= 255; ++kind) {
        const Row* row = nullptr;
        for (const Row& r : rows) {
            if (r.Kind == kind) {
                row = &r;
            }
        }
        const uint8_t k = static_cast<uint8_t>(kind);
        // A kind without a row (9, 10, 18 … 254) has no name, lookup type 0 and the unknown icon.
        const Row unnamed{kind, u"", 1, 0, 183, false};
        const Row& expect = row ? *row : unnamed;
        const bool positioning = kind >= 1 && kind <= 8;
        const bool substitution = kind >= 11 && kind <= 17;

        EXPECT_EQ(LookupKindName(k), expect.Name) << kind;
        EXPECT_EQ(IsPositioningLookupKind(k), positioning) << kind;
        EXPECT_EQ(IsSubstitutionLookupKind(k), substitution) << kind;
        EXPECT_EQ(IsUnknownLookupKind(k), kind == 0) << kind;
        EXPECT_EQ(IsContextLookupKind(k), expect.Context) << kind;
        // Kind 17 is the single difference between the two predicates: it is no context kind, yet
        // it belongs to the wider group.
        EXPECT_EQ(IsContextOrReverseLookupKind(k), expect.Context || kind == 17) << kind;
        EXPECT_EQ(PositioningLookupKindToType(k), positioning ? expect.Type : 0) << kind;
        EXPECT_EQ(SubstitutionLookupKindToType(k), substitution ? expect.Type : 0) << kind;
        EXPECT_EQ(LookupKindToLookupType(k), expect.Type) << kind;
        // Both start values lie outside the expected results, so an output left unwritten shows
        // up.
        int32_t table = -1;
        uint16_t type = 99;
        LookupKindToTableAndType(k, table, type);
        EXPECT_EQ(table, expect.Table) << kind;
        EXPECT_EQ(type, expect.Type) << kind;
        EXPECT_EQ(LookupKindImageIndex(k), expect.Image) << kind;
    }
}

// The icon is 180 plus the low byte of the offset: 256 wraps to 0 and gives 180, while -1 becomes
// 255 and gives 435.
TEST(LookupKinds, ImageIndexTakesTheOffsetAsAByte) {
    EXPECT_EQ(LookupImageIndex(0), 180);
    EXPECT_EQ(LookupImageIndex(255), 435);
    EXPECT_EQ(LookupImageIndex(256), 180);
    EXPECT_EQ(LookupImageIndex(-1), 435);
}
