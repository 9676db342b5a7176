// The font manager's glyph operations on DejaVu Sans and Inter as the importer reads them: a run of them
// (export options, removed code points, both sorts, glyph names cleared and generated, anchors added, moved
// and deleted, a feature-set change) undone one by one gives back each earlier project stream byte for byte,
// and redone gives back each later one.

#include "document/font_manager.h"
#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "foundation/integer_list.h"
#include "foundation/undo_history.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "outline/anchor_classes.h"
#include "outline/layer_selection.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

constexpr char kInterPath[] = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

struct TOpsFont {
    const char* Path;
    bool EditAcrossLayers;
};

class FontManagerOpsOnFonts : public testing::TTempFolderTest,
                              public ::testing::WithParamInterface<TOpsFont> {};

TEST_P(FontManagerOpsOnFonts, UndoAndRedoGiveBackEveryState) {
    TAppSettings settings;
    settings.EditAcrossLayers = GetParam().EditAcrossLayers;
    // Referenced anchors go without the warning, which headless would decline.
    settings.WarnBeforeAnchorDelete = false;
    TTrueTypeFontManager manager;
    TFontContainer& font = *manager.FontContainer();
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(GetParam().Path));
    manager.SetAppSettings(&settings);
    manager.ToggleAutoUpdateLinkedMetrics();
    TFontMaster* master = font.FontMasters()->DefaultMaster();
    manager.SelectedLayerInstance()->SetLayer(master);
    auto state = [&] {
        TMemoryStream stream;
        font.SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    };
    auto glyphOf = [&](int32_t aCodepoint) { return font.CharacterByCodepoint(aCodepoint)->Glyph(); };
    auto select = [&](std::initializer_list<int32_t> aCodepoints) {
        manager.SelectedGlyphList()->Clear();
        for (int32_t codepoint : aCodepoints) {
            manager.SelectedGlyphList()->fIntegerList.Add(glyphOf(codepoint)->GlyphIndex());
        }
    };
    const std::string order = (fRoot / "order.txt").string();
    std::ofstream(order) << Utf16ToUtf8(glyphOf(0x5A)->Name()) << "\n"
                         << Utf16ToUtf8(glyphOf(0x59)->Name()) << "\n  " << Utf16ToUtf8(glyphOf(0x58)->Name())
                         << " \n";
    TAnchorClass* added = font.FeatureSet()->AnchorClasses()->CreateClass(u"quillmoor");
    TGlyphContainer* a = glyphOf(0x41);

    const std::vector<std::function<void()>> operations = {
        [&] {
            select({0x41, 0x42, 0xC1});
            manager.ActionGlyphExportChange(2);
        },
        [&] {
            TIntegerList codepoints;
            for (int32_t codepoint : {0x41, 0x42, 0x20AC, 0xE000}) {
                codepoints.Add(codepoint);
            }
            manager.DeleteCodepoints(codepoints);
        },
        [&] { manager.SortGlyphs(TGlyphSortBy::gsbName); },
        [&] { manager.AddAnchor(a, master, added, false, 0, 300, 800); },
        [&] { manager.ModifyAnchor(a, master, added->Id(), false, 0, -20, 40); },
        [&] {
            a->AnchorSelection()->Clear();
            for (int32_t c = 0; c <= added->Id(); ++c) {
                a->AnchorSelection()->AddSelection(c, false, 0);
            }
            ASSERT_TRUE(manager.DeleteAnchors(a, master));
        },
        [&] { manager.PerformSortGlyphsFromFile(Utf8ToUtf16(order)); },
        [&] { manager.ClearGlyphNames(); },
        [&] { manager.GenerateGlyphNames(); },
        [&] {
            TOpenTypeFeatureSet edited(&font);
            edited.AssignQM14(font.FeatureSet());
            std::unique_ptr<TGlyphClass> caps =
                edited.GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsFont, u"caps");
            caps->AddGlyphByID(5);
            edited.GlyphClasses()->Add(std::move(caps));
            ASSERT_TRUE(manager.ApplyChangesOpenTypeDesigner(&edited));
        },
        [&] { manager.SortGlyphs(TGlyphSortBy::gsbCodepoint); },
    };
    std::vector<std::vector<uint8_t>> states = {state()};
    for (size_t i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "operation " << i);
        operations[i]();
        states.push_back(state());
        EXPECT_NE(states[i + 1], states[i]);
        EXPECT_EQ(manager.UndoRedoRepeat()->UndoCount(), static_cast<int32_t>(i + 1));
    }
    const int32_t count = static_cast<int32_t>(operations.size());
    for (int32_t i = count - 1; i >= 0; --i) {
        SCOPED_TRACE(::testing::Message() << "undo to " << i);
        manager.PerformUndo();
        ASSERT_EQ(state(), states[i]);
    }
    manager.PerformRedo(count);
    EXPECT_EQ(state(), states[count]);
    manager.PerformUndo(count);
    EXPECT_EQ(state(), states[0]);
}

// DejaVu Sans carries anchors of many classes on one master; Inter's nine masters give every glyph as
// many layers, with edits across layers on.
INSTANTIATE_TEST_SUITE_P(Fonts, FontManagerOpsOnFonts,
                         ::testing::Values(TOpsFont{testing::kDejaVuSansPath, false},
                                           TOpsFont{kInterPath, true}),
                         [](const ::testing::TestParamInfo<TOpsFont>& aInfo) {
                             return std::string(aInfo.index == 0 ? "DejaVuSans" : "Inter") +
                                    (aInfo.param.EditAcrossLayers ? "AcrossLayers" : "");
                         });

// Gentium Plus lists the lookups of its ccmp features out of lookup-list order. The designer's copy keeps
// editing order, so it differs from the font in that order alone: that is no change to close over or to
// apply, while a real edit of the same copy still is one.
TEST(FontManagerDesignerChanges, AnOrderOnlyDifferenceIsNoChange) {
    TTrueTypeFontManager manager;
    TFontContainer& font = *manager.FontContainer();
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(testing::kGentiumPlusPath));
    TOpenTypeFeatureSet edited(&font);
    edited.AssignQM14(font.FeatureSet());
    edited.ForceEditingOrder();
    ASSERT_FALSE(font.FeatureSet()->EqualContent(&edited));
    EXPECT_FALSE(manager.OpenTypeDesignerChanges(&edited));
    EXPECT_FALSE(manager.ApplyChangesOpenTypeDesigner(&edited));
    EXPECT_EQ(manager.UndoRedoRepeat()->UndoCount(), 0);

    std::unique_ptr<TGlyphClass> caps =
        edited.GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsFont, u"caps");
    caps->AddGlyphByID(5);
    edited.GlyphClasses()->Add(std::move(caps));
    EXPECT_TRUE(manager.OpenTypeDesignerChanges(&edited));
    EXPECT_TRUE(manager.ApplyChangesOpenTypeDesigner(&edited));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
