// Replacing a layer's contours and swapping layer outlines, judged on real fonts: fixed-seed sequences
// of replacements, generic outline items and the snapshot items (glyph renames, feature set, variation
// sequences, symbol conversion, layer state) on DejaVu Sans (hinted) and Inter (variable, any master)
// must undo to the font's starting project stream byte for byte, redo to the edited one, and
// a walk of undo and redo must show each position's stream. The instructions that undoing a replacement
// of "A" gives back to A and to every glyph that uses it are judged against fontTools' reading of the
// font file.

#include "actions/outline_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/test_actions.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

constexpr char kInterVariablePath[] = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

// Holds one imported font in its own manager, so each test starts from an untouched document and
// undo history.
class TOutlineOpsFont {
public:
    explicit TOutlineOpsFont(const char* aPath) {
        TOpenTypeImporter importer(fManager.FontContainer());
        importer.ImportFromFile(Utf8ToUtf16(aPath));
        fManager.SetAppSettings(&fSettings);
        fManager.ToggleAutoUpdateLinkedMetrics();
        for (int32_t i = 0; i < Font().Count(); ++i) {
            TGlyphLayers* layers = Font().Items(i)->Layers();
            // Only glyphs with as many layers as the font has masters qualify. The tests look up a
            // layer by a randomly drawn master and use the result without a null check.
            if (layers != nullptr && layers->Count() == Font().FontMasters()->Count()) {
                fEditable.push_back(i);
            }
        }
    }
    TFontContainer& Font() { return *fManager.FontContainer(); }
    TztcUndoRedoRepeatStreamer& History() { return *fManager.UndoRedoRepeat(); }
    // Serialises the whole project. Two states count as equal when these bytes are equal, so a
    // change anywhere in the saved data shows up, not just one in the edited glyph.
    std::vector<uint8_t> ProjectBytes() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }

    // Declared before the manager, which keeps a pointer to it: members are destroyed in reverse
    // order, so the settings outlive the manager.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    // Holds glyph indices into the font. A random draw picks a position in this list, and the
    // value found there is what goes to Items().
    std::vector<int32_t> fEditable;
};

struct TOutlineOpsRun {
    const char* Path;
    uint32_t Seed;
    int32_t Sequences;
};

class FontManagerOutlineOpsSequences : public ::testing::TestWithParam<TOutlineOpsRun> {};

// Records the project stream after each operation, then checks that undo and redo land on the
// recorded stream for the position they reach.
TEST_P(FontManagerOutlineOpsSequences, UndoAllRedoAllAndAWalkGiveBackEachStream) {
    TOutlineOpsFont doc(GetParam().Path);
    TTrueTypeFontManager& manager = doc.fManager;
    TFontMasters* masters = doc.Font().FontMasters();
    std::mt19937 random(GetParam().Seed);
    // Gives a value from 0 to aLimit - 1, so aLimit must be positive. It takes the remainder of
    // the raw mt19937 output, which the standard fixes, whereas the results of the standard
    // distributions may differ between libraries.
    auto below = [&](int32_t aLimit) {
        return static_cast<int32_t>(random() % static_cast<uint32_t>(aLimit));
    };
    auto anyLayer = [&](int32_t aMaster) {
        const int32_t g = doc.fEditable[below(static_cast<int32_t>(doc.fEditable.size()))];
        return doc.Font().Items(g)->Layers()->FindByLayer(masters->Items(aMaster));
    };

    // Sequences share one document. Each ends by undoing everything and clearing the history, so
    // the next starts from the same font.
    for (int32_t sequence = 0; sequence < GetParam().Sequences; ++sequence) {
        SCOPED_TRACE(::testing::Message() << "sequence " << sequence);
        // states[k] is the stream after k operations, and states[0] is the start. With n
        // operations it ends up holding n + 1 streams.
        std::vector<std::vector<uint8_t>> states{doc.ProjectBytes()};
        // The first sequence runs every kind once, in a shuffled order.
        std::vector<int32_t> kinds{0, 1, 2, 3, 4, 5, 6};
        // Runs in later sequences too, where kinds is not read. It still consumes random numbers
        // there, so moving it into the first sequence would change every later draw.
        std::shuffle(kinds.begin(), kinds.end(), random);
        const int32_t operations = sequence == 0 ? 7 : 1 + below(6);
        for (int32_t op = 0; op < operations; ++op) {
            const int32_t master = below(masters->Count());
            // Kind 2 has no case of its own and lands in the default branch, the glyph rename.
            switch (sequence == 0 ? kinds[op] : below(7)) {
            case 0: {
                TGlyphLayerMaster* layer = anyLayer(master);
                // The source may belong to another glyph or master, or be the target layer itself,
                // since both are drawn independently.
                manager.ReplaceContoursInGlyph(layer, anyLayer(below(masters->Count())), u"Replace Contours");
                EXPECT_EQ(doc.History().GetCurrentUndoName(),
                          manager.GetGlyphLayerCaption(layer) + u"Replace Contours");
                break;
            }
            case 1: {
                std::vector<TBaseGlyphLayer*> layers{anyLayer(master), anyLayer(master)};
                // Both draws can hit the same layer. It is then dropped, so that the undo item is
                // given each layer once.
                if (layers[0] == layers[1]) {
                    layers.pop_back();
                }
                manager.UndoBeginUpdate(u"Fix Outlines");
                // The item goes in before the layers are touched, because it has to capture the
                // contents that undo brings back. The snapshot items below follow the same order.
                manager.AddGenericOutlineItem(layers);
                for (TBaseGlyphLayer* layer : layers) {
                    layer->Duplicate_C222(anyLayer(master), true, false);
                }
                manager.UndoEndUpdate();
                break;
            }
            case 3: {
                // The edit is made on a copy. The font's own feature set changes only when the
                // copy is applied, and that call creates the undo entry.
                TOpenTypeFeatureSet edited(&doc.Font());
                edited.AssignQM14(doc.Font().FeatureSet());
                // The number is unique across the run because op stays below 10: sequence 1,
                // operation 3 gives "seq13". The new class is owned here until it is moved into
                // the list below.
                std::unique_ptr<TGlyphClass> glyphClass = edited.GlyphClasses()->AddGlyphClass(
                    TGlyphClassSource::gcsFont, Format(u"seq%d", {sequence * 10 + op}));
                glyphClass->AddGlyphByID(doc.fEditable[below(static_cast<int32_t>(doc.fEditable.size()))]);
                edited.GlyphClasses()->Add(std::move(glyphClass));
                ASSERT_TRUE(manager.ApplyChangesOpenTypeDesigner(&edited));
                break;
            }
            case 4: {
                manager.UndoBeginUpdate(u"Variation Sequence");
                manager.AddVariationSequencesSnapshot();
                // The first value differs for each operation, so no sequence is added twice:
                // sequence 1, operation 2 gives 0x4E00 + 12 = 0x4E0C.
                doc.Font().UniVarSequences()->AddSequence(
                    0x4E00 + sequence * 10 + op, 0xFE00,
                    doc.Font().Items(doc.fEditable[below(static_cast<int32_t>(doc.fEditable.size()))]));
                manager.UndoEndUpdate();
                break;
            }
            case 5: {
                manager.UndoBeginUpdate(u"Symbol");
                manager.AddSymbolConversionItem();
                // The direction follows the font's current state, so a second conversion in the
                // same sequence turns the first one back and both directions get exercised.
                if (doc.Font().IsSymbol()) {
                    doc.Font().ConvertToUnicodeEx();
                } else {
                    doc.Font().ConvertToSymbolEx();
                }
                manager.UndoEndUpdate();
                break;
            }
            case 6: {
                // The master's Enabled flag is not recorded: it is set to what it is, and only the
                // removal of the layer's instructions (and its users') is undone.
                TGlyphLayerMaster* layer = anyLayer(master);
                manager.LayerState(layer, layer->BaseLayer()->Enabled());
                break;
            }
            default: {
                TSelectedGlyphList glyphs;
                glyphs.fIntegerList.Add(doc.fEditable[below(static_cast<int32_t>(doc.fEditable.size()))]);
                manager.UndoBeginUpdate(u"Rename");
                manager.AddGlyphRenamesItem(glyphs);
                doc.Font().Items(glyphs.Items(0))->SetName(Format(u"renamed.%d", {sequence * 10 + op}));
                manager.UndoEndUpdate();
                break;
            }
            }
            states.push_back(doc.ProjectBytes());
        }
        // Each operation must leave exactly one undo entry, even when it groups several changes or
        // alters nothing. Only then does a history position match an index into states.
        ASSERT_EQ(doc.History().UndoCount(), operations);

        // Mirrors where the history should stand. Counts may overshoot either end, and the
        // clamping expects the manager to stop there: undoing 2 from position 1 gives 0.
        int32_t position = operations;
        for (int32_t step = 0; step < 4; ++step) {
            const int32_t count = 1 + below(2);
            if (below(2) == 0) {
                manager.PerformUndo(count);
                position = std::max(0, position - count);
            } else {
                manager.PerformRedo(count);
                position = std::min(operations, position + count);
            }
            ASSERT_EQ(doc.ProjectBytes(), states[position]) << "step " << step << " position " << position;
        }
        // The walk may have stopped anywhere, so this count can exceed what is left to undo. The
        // redo that follows then starts from position 0 and has every operation to replay.
        manager.PerformUndo(operations);
        ASSERT_EQ(doc.ProjectBytes(), states.front()) << "undo of everything";
        manager.PerformRedo(operations);
        ASSERT_EQ(doc.ProjectBytes(), states.back()) << "redo of everything";
        // Puts the font back to its start before the history is dropped. Without the clearing,
        // UndoCount() in the next sequence would include these entries.
        manager.PerformUndo(operations);
        doc.History().Clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontManagerOutlineOpsSequences,
                         ::testing::Values(TOutlineOpsRun{testing::kDejaVuSansPath, 7, 3},
                                           TOutlineOpsRun{kInterVariablePath, 11, 2}),
                         [](const ::testing::TestParamInfo<TOutlineOpsRun>& aInfo) {
                             // The name depends on the position in the list above, so reordering
                             // the fonts swaps the names, and a third entry would also be called
                             // "Inter", which gtest rejects as a duplicate.
                             return aInfo.index == 0 ? std::string("DejaVuSans") : std::string("Inter");
                         });

// With edits across layers, the curve-kind change reaches the whole glyph (all its compatible layers),
// while a move of points stays on the active layer.
TEST(FontManagerOutlineOpsAcrossLayers, OnlyTheCurveKindChangeReachesEveryCompatibleLayer) {
    TOutlineOpsFont doc(kInterVariablePath);
    std::vector<std::string> log;
    TActionClassScope scope;
    using TRecordingMove = testing::TTestRecordingActionOf<TActionOutlineMovePoints>;
    // Move actions built by this factory write to the shared log, which shows whether an action
    // ran on the whole glyph or on one layer.
    scope.Register(TActionType::atOutlineMovePoints,
                   testing::TestActionFactory<TRecordingMove>(TActionType::atOutlineMovePoints,
                                                              [&](TRecordingMove& a) { a.fLog = &log; }));
    int32_t a = -1;
    for (int32_t g : doc.fEditable) {
        TGlyphLayers* layers = doc.Font().Items(g)->Layers();
        // Takes the first glyph with several compatible layers and a non-empty outline. With a
        // single layer, the two kinds of edit could not be told apart.
        if (layers->Count() > 1 && layers->CompatibleLayers() &&
            layers->Items(0)->Outline()->Elements().Count() > 0) {
            a = g;
            break;
        }
    }
    ASSERT_GE(a, 0);
    doc.fSettings.EditAcrossLayers = true;
    // Master 1 exists because the chosen glyph has more than one layer, and fEditable only admits
    // glyphs whose layer count equals the master count.
    doc.fManager.SelectedLayerInstance()->SetLayer(doc.Font().FontMasters()->Items(1));
    doc.fManager.SelectedGlyphList()->SelectSingleGlyph(a);
    const std::string glyph = std::to_string(a);

    ASSERT_TRUE(doc.fManager.GlyphSelectedPointsChangeCurveKind(false));
    EXPECT_NE(std::find(log.begin(), log.end(), "PerformGlyph " + glyph + " elements=0"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "PerformLayer " + glyph), log.end());
    EXPECT_EQ(doc.History().GetCurrentUndoName(), u"Off-Curve Points");
    // Without this, the entries of the curve-kind change would still be there and fail the check
    // that the move logs no PerformGlyph.
    log.clear();
    ASSERT_TRUE(doc.fManager.GlyphMoveSelectedPoints(4, 0, {}));
    EXPECT_NE(std::find(log.begin(), log.end(), "PerformLayer " + glyph), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "PerformGlyph " + glyph + " elements=0"), log.end());
    EXPECT_EQ(doc.History().GetCurrentUndoName(), u"Move Points");
}

// Replacing the contours of "A" takes out the instructions of A and of every glyph that uses it; undo
// puts back exactly the bytecode fontTools reads from the file.
TEST(FontManagerOutlineOpsHinting, UndoingAReplacementGivesBackTheInstructionsOfAGlyphAndItsUsers) {
    TOutlineOpsFont doc(testing::kDejaVuSansPath);
    TFontContainer& font = doc.Font();
    const int32_t a = font.GlyphIndexByName(u"A");
    const int32_t v = font.GlyphIndexByName(u"V");
    ASSERT_GE(a, 0);
    ASSERT_GE(v, 0);
    std::vector<int32_t> affected{a};
    for (int32_t g = 0; g < font.Count(); ++g) {
        // Users without instructions are left out, as they have nothing to lose or get back. A
        // itself is always in the list.
        if (g != a && font.Items(g)->UsesGlyph(a) &&
            font.Items(g)->Layers()->DefaultMaster()->Outline()->HasHintingData()) {
            affected.push_back(g);
        }
    }
    // Requires at least four hinted users besides A, so the test cannot pass on A alone.
    ASSERT_GE(affected.size(), 5u);
    std::string names;
    for (int32_t g : affected) {
        names += Utf16ToUtf8(font.Items(g)->Name()) + " ";
    }
    // Prints one line per glyph, its name and its bytecode in lowercase hex, in the order of the
    // names passed in. A glyph without a program gives an empty hex part. The text built at the
    // end must match this format exactly.
    const std::string expected = testing::RunPythonScript(R"(
import sys
from fontTools.ttLib import TTFont
glyf = TTFont(sys.argv[1])['glyf']
for name in sys.argv[2].split():
    program = getattr(glyf[name], 'program', None)
    print(name, (program.getBytecode() if program is not None else b'').hex())
)",
                                                          {testing::kDejaVuSansPath, names});
    const std::vector<uint8_t> start = doc.ProjectBytes();

    TGlyphLayerMaster* layer = font.Items(a)->Layers()->DefaultMaster();
    doc.fManager.ReplaceContoursInGlyph(layer, font.Items(v)->Layers()->DefaultMaster(), u"Replace Contours");
    EXPECT_EQ(doc.History().GetCurrentUndoName(), Format(u"Glyph %d - Replace Contours", {a}));
    // The users' instructions must go as well, although only A's layer was passed to the
    // replacement.
    for (int32_t g : affected) {
        EXPECT_FALSE(font.Items(g)->Layers()->DefaultMaster()->Outline()->HasHintingData()) << g;
    }
    doc.fManager.PerformUndo(1);
    EXPECT_EQ(doc.ProjectBytes(), start);
    std::ostringstream actual;
    for (int32_t g : affected) {
        TMemoryStream stream;
        font.Items(g)->Layers()->DefaultMaster()->Outline()->SaveHintingDataToStream(stream);
        std::ostringstream hex;
        // Skips the first four bytes of the saved data, which are not part of the bytecode being
        // compared. A stream no longer than that gives an empty string, like a missing program in
        // the script.
        for (int64_t i = 4; i < stream.Size(); ++i) {
            static const char* digits = "0123456789abcdef";
            // High half of the byte first, so 0xB0 becomes "b0", as Python's hex() writes it.
            hex << digits[stream.Memory()[i] >> 4] << digits[stream.Memory()[i] & 15];
        }
        actual << Utf16ToUtf8(font.Items(g)->Name()) << " " << hex.str() << "\n";
    }
    EXPECT_EQ(actual.str(), expected);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
