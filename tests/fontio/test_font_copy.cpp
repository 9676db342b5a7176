// The copy of a whole imported font (TFontContainer::AssignQM14), the one the exporters work on: for
// DejaVu Sans, Noto Sans Arabic and the variable Inter, the copy's project stream is the original's, and
// every undo snapshot read back into the copy after its part was changed gives the bytes it had.
#include "sfnt_import_test_support.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/model/feature_set.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using TByteVector = std::vector<uint8_t>;

TByteVector ProjectBytes(TFontContainer& aFont) {
    TMemoryStream out;
    aFont.SaveToProjectStreamEx(out);
    return out.ToBytes();
}

// A snapshot written, its part of the font changed, the snapshot read back.
struct TSnapshotPair {
    const char* Name;
    std::function<void(TFontContainer&, TStream&)> Save;
    std::function<void(TFontContainer&)> Change;
    std::function<void(TFontContainer&, TStream&)> Load;
};

const std::vector<TSnapshotPair>& SnapshotPairs() {
    static const std::vector<TSnapshotPair> pairs = {
        {"glyph names", [](TFontContainer& f, TStream& s) { f.SaveGlyphNamesToStream(s); },
         [](TFontContainer& f) { f.ClearGlyphNames(); },
         [](TFontContainer& f, TStream& s) { f.LoadGlyphNamesFromStream(s); }},
        {"all characters", [](TFontContainer& f, TStream& s) { f.SaveCharactersToStream(s); },
         [](TFontContainer& f) { f.Characters()->Clear(); },
         [](TFontContainer& f, TStream& s) { f.LoadChararactersFromStream(s); }},
        {"colour layers", [](TFontContainer& f, TStream& s) { f.SaveGlyphColorToStream(s); },
         [](TFontContainer& f) { f.ClearColorGlyphs(); },
         [](TFontContainer& f, TStream& s) { f.LoadGlyphColorFromStream(s, f.Count()); }},
        {"SVG documents", [](TFontContainer& f, TStream& s) { f.SaveGlyphColorSVGToStream(s); },
         [](TFontContainer& f) { f.Items(f.Count() - 1)->ColorSVGDocument.WriteBuffer("<svg/>", 6); },
         [](TFontContainer& f, TStream& s) { f.LoadGlyphColorSVGFromStream(s, f.Count()); }},
        {"palettes", [](TFontContainer& f, TStream& s) { f.SavePalettesToStream(s); },
         [](TFontContainer& f) { f.AddDefaultPalette(); },
         [](TFontContainer& f, TStream& s) { f.LoadPalettesFromStream(s, 2); }},
        {"axis-dependent data", [](TFontContainer& f, TStream& s) { f.SaveToUndoStreamAxis(s); },
         [](TFontContainer&) {}, [](TFontContainer& f, TStream& s) { f.LoadFromUndoStreamAxis(s); }},
        {"master-dependent data", [](TFontContainer& f, TStream& s) { f.SaveToUndoStreamMasters(s); },
         [](TFontContainer&) {}, [](TFontContainer& f, TStream& s) { f.LoadFromUndoStreamMasters(s); }},
    };
    return pairs;
}

TByteVector Written(const std::function<void(TStream&)>& aSave) {
    TMemoryStream out;
    aSave(out);
    return out.ToBytes();
}

class FontCopyOfRealFonts : public ::testing::TestWithParam<const char*> {};

TEST_P(FontCopyOfRealFonts, TheCopyStreamsAsTheOriginalAndEverySnapshotRestoresTheBytes) {
    const std::string path = GetParam();
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is not installed";
    }
    auto imported = fontio_test::ImportFile(path);
    TFontContainer& font = *imported->Font;
    ASSERT_GT(font.Count(), 100);
    const TByteVector original = ProjectBytes(font);

    TFontContainer copy;
    copy.AssignQM14(font);
    EXPECT_FALSE(copy.IsUpdating());
    ASSERT_EQ(copy.Count(), font.Count());
    const TByteVector copied = ProjectBytes(copy);
    EXPECT_EQ(copied.size(), original.size());
    EXPECT_TRUE(copied == original) << "the copy's project stream differs from the original's";
    EXPECT_TRUE(ProjectBytes(font) == original) << "copying changed the original";
    EXPECT_TRUE(copy.FeatureSet()->EqualContent(font.FeatureSet()));
    // The import shows the default master; the copy shows its own.
    ASSERT_EQ(font.LayerInstance()->Layer(), font.FontMasters()->DefaultMaster());
    EXPECT_EQ(copy.LayerInstance()->Layer(), copy.FontMasters()->DefaultMaster());

    for (const TSnapshotPair& pair : SnapshotPairs()) {
        SCOPED_TRACE(pair.Name);
        TMemoryStream snapshot;
        pair.Save(copy, snapshot);
        copy.BeginUpdate();
        pair.Change(copy);
        snapshot.SetPosition(0);
        pair.Load(copy, snapshot);
        copy.EndUpdate(false);
        EXPECT_EQ(snapshot.Position(), snapshot.Size());
        EXPECT_TRUE(ProjectBytes(copy) == original) << "the font differs after the snapshot was read back";
    }

    // Two glyphs deleted and brought back: their records (the glyph streams' part of the undo), then the
    // characters, sequences and layout snapshots; the character map is what it was. (The layout model's
    // own undo record covers only some kinds of lookup, so the layout is not compared here.)
    const TByteVector characters = Written([&](TStream& s) { copy.SaveCharactersToStream(s); });
    const int32_t deleted[] = {3, copy.Count() / 2};
    std::vector<TByteVector> records;
    TMemoryStream characterUndo;
    TMemoryStream sequenceUndo;
    TMemoryStream layoutUndo;
    copy.BeginUpdate();
    for (int32_t index : deleted) {
        records.push_back(Written([&](TStream& s) { copy.Items(index)->SaveGlyphToStreamQM14(s); }));
        copy.Items(index)->MarkForDeletion();
    }
    copy.SaveCharactersMarkedForDeletion(characterUndo);
    copy.SaveUVSMarkedForDeletion(sequenceUndo);
    copy.SaveOTLFMarkedForDeletion(layoutUndo);
    copy.DataForUndoStored();
    copy.EndUpdate(false);
    ASSERT_EQ(copy.Count(), font.Count() - 2);
    copy.BeginUpdate();
    for (size_t k = 0; k < 2; ++k) {
        TBytesStream record(records[k]);
        copy.InsertGlyph(deleted[k])->LoadGlyphFromStreamQM14(record, TFontContainer::kGlyphBlockVersion);
    }
    copy.UpdateIndexes();
    for (TMemoryStream* undo : {&characterUndo, &sequenceUndo, &layoutUndo}) {
        undo->SetPosition(0);
    }
    copy.LoadChararactersUndo(characterUndo);
    copy.LoadUVSUndo(sequenceUndo);
    copy.LoadKerningPairsUndo(layoutUndo);
    copy.EndUpdate(false);
    EXPECT_TRUE(Written([&](TStream& s) { copy.SaveCharactersToStream(s); }) == characters);

    // The order snapshot gives every glyph its current index to sort by.
    TMemoryStream order;
    copy.SaveGlyphOrderToStream(order);
    order.SetPosition(0);
    copy.RestoreGlyphOrderFromStream(order);
    for (int32_t i = 0; i < copy.Count(); ++i) {
        ASSERT_EQ(copy.Items(i)->fGlyphReorderIndex, i);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontCopyOfRealFonts,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf"));

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
