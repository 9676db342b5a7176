// The table optimizer's sub-tables of the substitution and positioning subtables, the caret list and
// the feature variations, built from models made here: their bytes, sharing, NULL offsets, overlap
// packing and the same bytes on every run.

#include "layout/binary/table_io/table_optimizer.h"

#include "fontdata/streams/font_streams.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/mark_anchor_pairs.h"
#include "rtl/streams.h"
#include "variation/item_variation_store.h"

#include "layout/layout_test_bytes.h"
#include "layout/mark_anchor_test_font.h"
#include "layout/registered_test_lookups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using Bytes = std::vector<uint8_t>;
using layout_test::Words;
using testing::TMarkAnchorTestFont;
constexpr TOffsetFormat k16 = TOffsetFormat::ofuint16;

// A head of 16-bit offset fields, one per store, then ProcessAll.
Bytes Layout(TTableOptimizer& aOptimizer,
             const std::vector<std::function<uint32_t(TMemoryStream&)>>& aStores) {
    TMemoryStream dest;
    for (const auto& store : aStores) {
        WriteUInt16BE(dest, static_cast<uint16_t>(store(dest)));
    }
    aOptimizer.ProcessAll(dest, 0);
    return dest.ToBytes();
}

TOpenTypeCoverageTable Coverage(std::initializer_list<uint16_t> ids) {
    TOpenTypeCoverageTable table(nullptr);
    for (uint16_t id : ids) {
        table.Add(id);
    }
    return table;
}

struct SubstFont : TMarkAnchorTestFont {
    SubstFont() : TMarkAnchorTestFont(6, false) {}
    TGlyphClassReferenceList* List(std::initializer_list<TGlyphClass*> aClasses) {
        lists.push_back(std::make_unique<TGlyphClassReferenceList>(FeatureSet()));
        for (TGlyphClass* glyphClass : aClasses) {
            lists.back()->Add(glyphClass);
        }
        return lists.back().get();
    }
    std::vector<std::unique_ptr<TGlyphClassReferenceList>> lists;
};

TEST(TableOptimizerStores, SequencesAlternatesAndSharedLigatureSets) {
    SubstFont f;
    TGlyphClass* a = f.Class(u"A", {1});
    TGlyphClass* b = f.Class(u"B", {2});
    TGlyphClass* xy = f.Class(u"XY", {3, 4});
    TGlyphClass* none = f.Class(u"None", {});
    const TGlyphClassReferenceList* output = f.List({b, xy, none});
    const std::vector<TLigatureClasses> ligatures = {{f.List({a, b, xy}), f.List({xy})},
                                                     {f.List({a}), f.List({none})}};
    TTableOptimizer optimizer;
    const Bytes bytes = Layout(
        optimizer,
        {[&](TMemoryStream& s) { return optimizer.OptStoreSequence(s, s.Position(), k16, output); },
         [&](TMemoryStream& s) { return optimizer.OptStoreAlternateSet(s, s.Position(), k16, output); },
         [&](TMemoryStream& s) { return optimizer.OptStoreLigatureSet(s, s.Position(), k16, ligatures); },
         [&](TMemoryStream& s) { return optimizer.OptStoreLigatureSet(s, s.Position(), k16, ligatures); }});
    // The LigatureSet (at 8, shared by both fields) is laid out first; then the Sequence (primary
    // glyphs, 0 for the empty class), the AlternateSet (every glyph) and the two Ligature tables.
    EXPECT_EQ(bytes, Words({14, 22, 8, 8, 2, 22, 30, 3, 2, 3, 0, 3, 2, 3, 4, 3, 3, 2, 3, 0, 1}));
    EXPECT_EQ(optimizer.EntryCount(), 6);
    EXPECT_THROW(optimizer.OptStoreSequence(*std::make_unique<TMemoryStream>(), 0, k16, nullptr), Exception);

    // A rule set and a ligature set of byte-equal children are of different kinds.
    TTableOptimizerBase child;
    WriteUInt16BE(child.Stream(), 7);
    TTableOptimizerRuleSet rules;
    TTableOptimizerLigatureSet ligatureSet;
    TTableOptimizerLigatureSet otherSet;
    rules.fBaseRefs = {&child};
    ligatureSet.fBaseRefs = {&child};
    otherSet.fBaseRefs = {&child};
    EXPECT_FALSE(ligatureSet.SameEx(rules));
    EXPECT_TRUE(ligatureSet.SameEx(otherSet));
}

TEST(TableOptimizerStores, ASharedEntryKeepsNoChildrenAndIsNeverSharedItself) {
    SubstFont f;
    TGlyphClass* a = f.Class(u"A", {1});
    TGlyphClass* b = f.Class(u"B", {2});
    TGlyphClass* xy = f.Class(u"XY", {3, 4});
    const std::vector<TLigatureClasses> ligatures = {{f.List({a, b, xy}), f.List({xy})},
                                                     {f.List({a}), f.List({f.Class(u"None", {})})}};
    TTableOptimizer optimizer;
    const auto store = [&](std::span<const TLigatureClasses> aLigatures) {
        return [&optimizer, aLigatures](TMemoryStream& s) {
            return optimizer.OptStoreLigatureSet(s, s.Position(), k16, aLigatures);
        };
    };
    // The shared second set drops its children; an empty set then has as many, but the shared set is
    // never laid out, so the empty set (at 12) must not point where it would be.
    const Bytes bytes = Layout(optimizer, {store(ligatures), store(ligatures), store({})});
    EXPECT_EQ(bytes, Words({6, 6, 12, 2, 8, 16, 0, 3, 3, 2, 3, 0, 1}));
}

TEST(TableOptimizerStores, PackingOverlapsThePlainEntriesWhenTheSettingIsOn) {
    SubstFont f;
    TGlyphClass* c = f.Class(u"C", {3});
    const TGlyphClassReferenceList* prefix = f.List({c});
    const TGlyphClassReferenceList* tail =
        f.List({f.Class(u"E", {5}), f.Class(u"A", {1}), f.Class(u"B", {2})});
    const TOpenTypeCoverageTable coverage = Coverage({2, 3, 5});
    for (const bool compress : {true, false}) {
        TTableOptimizer optimizer;
        optimizer.SetCompressOTLF(compress);
        const Bytes bytes = Layout(
            optimizer,
            {[&](TMemoryStream& s) { return optimizer.OptStoreCoverage(s, s.Position(), k16, &coverage); },
             [&](TMemoryStream& s) { return optimizer.OptStoreSequence(s, s.Position(), k16, prefix); },
             [&](TMemoryStream& s) { return optimizer.OptStoreCoverage(s, s.Position(), k16, &coverage); },
             [&](TMemoryStream& s) { return optimizer.OptStoreSequence(s, s.Position(), k16, tail); }});
        if (compress) {
            // The Sequence (1, 3) is the coverage's start and the second coverage lies on the first;
            // the last Sequence (3, 5, 1, 2) begins with the coverage's last two words.
            EXPECT_EQ(bytes, Words({8, 8, 8, 14, 1, 3, 2, 3, 5, 1, 2}));
        } else {
            EXPECT_EQ(bytes, Words({8, 18, 22, 32, 1, 3, 2, 3, 5, 1, 3, 1, 3, 2, 3, 5, 3, 5, 1, 2}));
        }
    }
}

// The packing as its rule states it, entry by entry and byte by byte: the positions of aEntries.
std::vector<int64_t> PackedPositions(const std::vector<Bytes>& aEntries) {
    std::vector<int64_t> positions(aEntries.size(), -1);
    Bytes packed;
    size_t window = 0;
    for (bool left = true; left;) {
        left = false;
        int64_t best = -1;
        size_t bestOverlap = 0;
        for (size_t e = 0; e < aEntries.size(); ++e) {
            if (positions[e] >= 0) {
                continue;
            }
            const Bytes& entry = aEntries[e];
            size_t overlap = 0;
            bool inside = false;
            for (size_t i = std::min(window, packed.size()); i >= 1 && overlap == 0 && !inside; --i) {
                if (std::equal(entry.begin(), entry.begin() + std::min(i, entry.size()), packed.end() - i)) {
                    inside = i >= entry.size();
                    overlap = inside ? 0 : i;
                    if (inside) {
                        positions[e] = static_cast<int64_t>(packed.size() - i);
                    }
                }
            }
            if (inside) {
                continue;
            }
            left = true;
            if (best < 0 || overlap > bestOverlap ||
                (overlap == bestOverlap && entry.size() > aEntries[static_cast<size_t>(best)].size())) {
                best = static_cast<int64_t>(e);
                bestOverlap = overlap;
            }
        }
        if (best >= 0) {
            const Bytes& entry = aEntries[static_cast<size_t>(best)];
            positions[static_cast<size_t>(best)] = static_cast<int64_t>(packed.size() - bestOverlap);
            packed.resize(packed.size() - bestOverlap);
            packed.insert(packed.end(), entry.begin(), entry.end());
            window = entry.size();
        }
    }
    return positions;
}

TEST(TableOptimizerStores, PackingPlacesEveryEntryAsTheRuleSays) {
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        std::vector<TOpenTypeCoverageTable> coverages;
        std::vector<Bytes> entries;
        for (int e = 0; e < 60; ++e) {
            TOpenTypeCoverageTable coverage(nullptr);
            uint16_t glyph = static_cast<uint16_t>(random() % 8);
            for (uint32_t g = random() % 5; g > 0; --g) {
                glyph = static_cast<uint16_t>(glyph + 1 + random() % 2);
                coverage.Add(glyph);
            }
            TMemoryStream bytes;
            coverage.SaveToStream(bytes);
            entries.push_back(bytes.ToBytes());
            coverages.push_back(std::move(coverage));
        }
        TMemoryStream dest;
        TTableOptimizer optimizer(&dest, 0);
        optimizer.SetCompressOTLF(true);
        for (const TOpenTypeCoverageTable& coverage : coverages) {
            const int64_t field = dest.Position();
            StreamWriteULongBigEndian(
                dest, optimizer.OptStoreCoverage(dest, field, TOffsetFormat::ofuint32, &coverage));
        }
        const int64_t head = dest.Size();
        optimizer.ProcessAll(dest, 0);
        const std::vector<int64_t> expected = PackedPositions(entries);
        dest.SetPosition(0);
        for (size_t e = 0; e < entries.size(); ++e) {
            ASSERT_EQ(StreamReadULongBigEndian(dest), head + expected[e])
                << "round " << round << " entry " << e;
        }
    }
}

TEST(TableOptimizerStores, OffsetsOutOfRangeAdviseThePackingOnlyWhenItIsOff) {
    const TOpenTypeCoverageTable coverage = Coverage({4});
    for (const bool compress : {false, true}) {
        TMemoryStream dest;
        TTableOptimizer optimizer(&dest, 0);
        optimizer.SetCompressOTLF(compress);
        WriteUInt16BE(dest, optimizer.OptStoreCoverage(dest, 0, k16, &coverage));
        dest.SetSize(65536);
        dest.Seek(0, TSeekOrigin::soEnd);
        std::string expected = "TTableOptimizerBase Offset out of ofuint16 bounds (65536)!";
        if (!compress) {
            expected += " Do consider enabling Optimize storage of OpenType layout features from the Options "
                        "dialog, and then try again.";
        }
        try {
            optimizer.ProcessAll(dest, 0);
            ADD_FAILURE() << "an offset of 65536 was written";
        } catch (const TableOptimizerOffsetException& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}

TEST(TableOptimizerStores, AnchorsOfFormat1And3AndNullOffsets) {
    TMarkAnchorTestFont f(3);
    f.Put(1, u"top", true, 0, 100, 200);
    f.Put(2, u"top", false, 0, 300, 400);
    f.Put(2, u"top", false, 0, 350, 400, f.Bold);
    TAnchorClass* top = f.AnchorClass(u"top");
    // A measuring run and a writing run give the same bytes: the second finds its deltas stored.
    for (int run = 0; run < 2; ++run) {
        TTableOptimizer optimizer;
        const auto anchor = [&](int32_t aGlyph, bool aMark, bool aAllowNull) {
            return [&optimizer, &f, top, aGlyph, aMark, aAllowNull](TMemoryStream& s) {
                return optimizer.OptStoreAnchorEx(s, s.Position(), k16, f.Glyph(aGlyph), top, aMark, 0,
                                                  aAllowNull);
            };
        };
        const Bytes bytes =
            Layout(optimizer, {anchor(1, true, false), anchor(0, true, false), anchor(0, true, true),
                               anchor(2, false, false), anchor(2, false, false)});
        // Glyph 0 has no anchor: (0, 0), or with NULL allowed offset 0 and nothing stored. Glyph 2's x
        // moves in Bold: format 3 (at 10, shared by both fields) with an x VariationIndex table (at 32).
        EXPECT_EQ(bytes, Words({20, 26, 0, 10, 10, 3, 300, 400, 22, 0, 1, 100, 200, 1, 0, 0, 0, 0, 0x8000}));
        EXPECT_EQ(optimizer.EntryCount(), 5);
    }
    EXPECT_EQ(f.Font->ItemVariationStore()->fItemVariationDataSubtables.Count(), 1);
}

struct MarkFont : TMarkAnchorTestFont {
    MarkFont() : TMarkAnchorTestFont(6, false) {
        top = AnchorClass(u"top");
        bottom = AnchorClass(u"bottom");
        Put(3, u"top", true, 0, 10, 20);
        Put(4, u"bottom", true, 0, 30, -40);
        Put(5, u"bottom", false, 0, 1, 1); // a base anchor only: no mark anchor
        Put(1, u"top", false, 0, 100, 500);
        Put(1, u"bottom", false, 0, 100, -10);
        Put(2, u"top", false, 0, 200, 600);
        pairs.ForceAnchor(Class(u"m_top", {3}), top);
        pairs.ForceAnchor(Class(u"m_bottom", {4, 5}), bottom);
        refAnchors.Add(top);
        refAnchors.Add(bottom);
        topOnly.Add(top);
        marks = Class(u"marks", {3, 4});
        bases = Class(u"bases", {1, 2});
    }
    Bytes MarkBaseBytes(bool aCompress) {
        TTableOptimizer optimizer;
        optimizer.SetCompressOTLF(aCompress);
        return Layout(optimizer, {[&](TMemoryStream& s) {
                                      return optimizer.OptStoreMarkArray(s, s.Position(), k16, &pairs, marks,
                                                                         &refAnchors);
                                  },
                                  [&](TMemoryStream& s) {
                                      return optimizer.OptStoreBaseArray(s, s.Position(), k16, bases,
                                                                         &refAnchors);
                                  }});
    }
    TAnchorClass* top = nullptr;
    TAnchorClass* bottom = nullptr;
    TMarkBaseSetAnchorPairList pairs{FeatureSet()};
    TAnchorClassReferenceList refAnchors;
    TAnchorClassReferenceList topOnly;
    TGlyphClass* marks = nullptr;
    TGlyphClass* bases = nullptr;
};

TEST(TableOptimizerStores, MarkAndBaseArraysWithNullBaseAnchors) {
    MarkFont f;
    // MarkArray at 4 (markClass 0 and 1), BaseArray at 14 with glyph 2's missing bottom anchor as 0.
    const Bytes expected = Words({4,  14, 2,  0,      20, 1,   26,  2, 22,  28,     34, 0,   1,  10,
                                  20, 1,  30, 0xFFD8, 1,  100, 500, 1, 100, 0xFFF6, 1,  200, 600});
    EXPECT_EQ(f.MarkBaseBytes(false), expected);
    EXPECT_EQ(f.MarkBaseBytes(false), expected);
    // Packed, the same anchors are written (no two are alike) and every run gives the same bytes.
    EXPECT_EQ(f.MarkBaseBytes(true), expected);

    // The same marks and bases again share the arrays, which build no anchors of their own.
    TTableOptimizer optimizer;
    TMemoryStream dest;
    for (int i = 0; i < 2; ++i) {
        optimizer.OptStoreMarkArray(dest, 0, k16, &f.pairs, f.marks, &f.refAnchors);
        optimizer.OptStoreBaseArray(dest, 0, k16, f.bases, &f.refAnchors);
    }
    EXPECT_EQ(optimizer.EntryCount(), 2 + 2 + 3 + 2);
}

TEST(TableOptimizerStores, OnlyMarksWithAClassOfTheSubtableAndAnAnchorAreStored) {
    MarkFont f;
    TGlyphClass* all = f.Class(u"all", {0, 3, 4, 5});
    TGlyphClass* storable = f.Class(u"storable", {});
    TTableOptimizer::CollectStorableMarks(&f.pairs, all, &f.refAnchors, storable);
    ASSERT_EQ(storable->GlyphCount(), 2);
    EXPECT_EQ(storable->Glyphs().Items(0), f.Glyph(3));
    EXPECT_EQ(storable->Glyphs().Items(1), f.Glyph(4));
    // Glyph 4's class is not among the subtable's classes: it would be written with markClass 0xFFFF.
    EXPECT_FALSE(TTableOptimizer::IsStorableMark(&f.pairs, f.Glyph(4), &f.topOnly));

    TTableOptimizer optimizer;
    TMemoryStream dest;
    // No class (glyph 0), no class of the subtable (glyph 4 with top only), no mark anchor (glyph 5).
    const std::vector<std::pair<std::vector<int32_t>, const TAnchorClassList*>> cases = {
        {{3, 0}, &f.refAnchors}, {{4}, &f.topOnly}, {{5}, &f.refAnchors}};
    for (const auto& [glyphs, anchors] : cases) {
        TGlyphClass* marks = f.Class(u"bad", glyphs);
        EXPECT_THROW(optimizer.OptStoreMarkArray(dest, 0, k16, &f.pairs, marks, anchors), Exception);
    }
    EXPECT_EQ(optimizer.EntryCount(), 0);
}

TEST(TableOptimizerStores, LigatureAttachCountsEveryComponentWithAnchors) {
    MarkFont f;
    // Glyph 1 is no ligature by its type, yet has a top anchor on its third component.
    f.Put(1, u"top", false, 2, 300, 100);
    EXPECT_EQ(f.Glyph(1)->LigaCompCountUsed(), 1);
    TTableOptimizer optimizer;
    const Bytes bytes =
        Layout(optimizer, {[&](TMemoryStream& s) {
                   return optimizer.OptStoreLigatureAttach(s, s.Position(), k16, f.Glyph(1), &f.refAnchors);
               }});
    // Three components of two anchors each; the NULL slot 1 and the missing bottom anchors are 0.
    EXPECT_EQ(bytes, Words({2, 3, 14, 20, 0, 0, 26, 0, 1, 100, 500, 1, 100, 0xFFF6, 1, 300, 100}));
}

TEST(TableOptimizerStores, LigatureCaretsOfFormat1And3) {
    TMarkAnchorTestFont f(3);
    for (int32_t glyph : {1, 2}) {
        f.Put(glyph, u"caret", false, 0, 200, 0);
        f.Put(glyph, u"caret", false, 1, 400, 0);
        f.Put(glyph, u"caret", false, 0, 200, 0, f.Bold);
        f.Put(glyph, u"caret", false, 1, 450, 0, f.Bold);
    }
    TAnchorClass* caret = f.AnchorClass(u"caret");
    TTableOptimizer optimizer;
    const auto store = [&](int32_t aGlyph) {
        return [&, aGlyph](TMemoryStream& s) {
            return optimizer.OptStoreLigatureGlyph(s, s.Position(), k16, f.Font.get(),
                                                   f.Anchors().FindAnchorSet(f.Glyph(aGlyph), caret, false));
        };
    };
    const Bytes bytes = Layout(optimizer, {store(1), store(2)});
    // One LigGlyph (at 4) for both glyphs: caret 0 stays in Bold (format 1 at 16), caret 1 moves (format 3
    // at 10 with its VariationIndex table at 20).
    EXPECT_EQ(bytes, Words({4, 4, 2, 12, 6, 3, 400, 10, 1, 200, 0, 0, 0x8000}));
    EXPECT_EQ(optimizer.EntryCount(), 5);
}

TEST(TableOptimizerStores, FeatureVariationsShareConditionSetsAndSubstitutions) {
    layout_test::TTestLookupRegistration registration;
    TMarkAnchorTestFont f(1, false);
    TOpenTypeFeatureSet* set = f.FeatureSet();
    TOpenTypeFeature* from = set->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("rvrn")));
    TOpenTypeFeature* to = set->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("rvrn")));
    to->Lookups()->Add(set->AddLookup(11));
    to->Lookups()->Add(set->AddLookup(11));
    WriteUInt16BE(*to->FeatureParams(), 0x0102);
    set->RebuildIds();
    TOpenTypeFeatureVariationList variations(set);
    for (int i = 0; i < 2; ++i) {
        TOpenTypeFeatureVariation* variation = variations.AddVariation();
        variation->Conditions()->AddConditionUser(f.Font->VariationAxes()->Items(0), 550, 700);
        variation->Substitutions()->AddSubstitution(from, to);
    }
    TMemoryStream dest;
    TTableOptimizer optimizer(&dest, 0);
    StreamWriteULongBigEndian(dest, 0x00010000);
    StreamWriteULongBigEndian(dest, 2);
    for (TOpenTypeFeatureVariation* variation : variations) {
        StreamWriteULongBigEndian(dest,
                                  optimizer.OptStoreFeatVarConditionSet(dest, dest.Position(), variation));
        StreamWriteULongBigEndian(dest,
                                  optimizer.OptStoreFeatVarFeatureSubst(dest, dest.Position(), variation));
    }
    optimizer.ProcessAll(dest, 0);
    // Both records point to one FeatureTableSubstitution (at 24) and one ConditionSet (at 36); the
    // condition (wght 0.5 to 1.0) at 42, the alternate Feature (two lookups, parameters at 8) at 50.
    EXPECT_EQ(dest.ToBytes(), Words({1, 0, 0,  2, 0, 36, 0, 24, 0,      36,     0, 24, 1, 0, 1,
                                     0, 0, 26, 1, 0, 6,  1, 0,  0x2000, 0x4000, 8, 2,  0, 1, 0x0102}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
