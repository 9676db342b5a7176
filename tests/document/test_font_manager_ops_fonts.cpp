// The font manager's glyph operations on DejaVu Sans as the importer reads it: a run of them (export
// options, removed code points, both sorts, glyph names cleared and generated, anchors added, moved and
// deleted, a feature-set change) undone one by one gives back each earlier project stream byte for
// byte, and redone gives back each later one.

#include "document/font_manager.h"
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

class FontManagerOpsOnFonts : public testing::TTempFolderTest {};

TEST_F(FontManagerOpsOnFonts, DejaVuSansUndoAndRedoGiveBackEveryState) {
    TAppSettings settings;
    TTrueTypeFontManager manager;
    TFontContainer& font = *manager.FontContainer();
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(testing::kDejaVuSansPath));
    manager.SetAppSettings(&settings);
    manager.ToggleAutoUpdateLinkedMetrics();
    TFontMaster* master = font.FontMasters()->DefaultMaster();
    manager.SelectedLayerInstance()->SetLayer(master);
    auto state = [&] {
        TMemoryStream stream;
        font.SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    };
    auto select = [&](std::initializer_list<const char16_t*> aNames) {
        manager.SelectedGlyphList()->Clear();
        for (const char16_t* name : aNames) {
            manager.SelectedGlyphList()->fIntegerList.Add(font.GlyphIndexByName(name));
        }
    };
    const std::string order = (fRoot / "order.txt").string();
    std::ofstream(order) << "Z\nY\n  X \n";
    TAnchorClass* added = font.FeatureSet()->AnchorClasses()->CreateClass(u"quillmoor");
    TGlyphContainer* a = font.Items(font.GlyphIndexByName(u"A"));

    const std::vector<std::function<void()>> operations = {
        [&] {
            select({u"A", u"B", u"Aacute"});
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

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
