// The font manager judged against itself on real fonts: fixed-seed sequences of edits through the
// action runner on every target, then undo of everything must give back the font's project stream
// byte for byte, redo of everything the edited stream, and a random walk of undo and redo the state
// each position had; a failing action changes neither the font nor the history. DejaVu Sans carries
// TrueType instructions (which the runner takes out and undo puts back), Inter is variable (masters,
// with edits across layers on and off). Each test runs one share of the sequences on one loaded font.
//
// The instructions that undo gives back are judged against fontTools' reading of the font file.

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "rtl/exceptions.h"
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
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::TTestFailingAction;
using testing::TTestFontChangeAction;
using testing::TTestMovePointsAction;
using testing::TTestRecordingAction;
using testing::TTestSetNoteAction;

constexpr char kInterPath[] = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
// The sequences of a full run; the test command runs the first Sequences of them, since every bracket
// of the font container brings the whole font's derived data up to date (about 0.6 s a sequence on
// DejaVu Sans, 2 s on Inter's nine masters). QM_FONT_MANAGER_SEQUENCES=200 runs them all.
constexpr int32_t kSequenceCount = 200;
// Each bracket of the font container brings the whole font's derived data up to date, so a walk is
// kept short.
constexpr int32_t kWalkSteps = 8;

// A loaded font in its manager, with the test actions registered.
class TManagedFont {
public:
    explicit TManagedFont(const char* aPath) {
        TOpenTypeImporter importer(fManager.FontContainer());
        importer.ImportFromFile(Utf8ToUtf16(aPath));
        fManager.SetAppSettings(&fSettings);
        // Linked metrics are derived data that the next bracket would recompute over the whole font.
        fManager.ToggleAutoUpdateLinkedMetrics();
        fManager.SelectedLayerInstance()->SetLayer(Font().FontMasters()->DefaultMaster());
        for (int32_t i = 0; i < Font().Count(); ++i) {
            TGlyphLayers* layers = Font().Items(i)->Layers();
            if (layers != nullptr && layers->Count() > 0) {
                fEditable.push_back(i);
            }
        }
        using testing::TestActionFactory;
        fScope.Register(TActionType::atOutlineMovePoints,
                        TestActionFactory<TTestMovePointsAction>(TActionType::atOutlineMovePoints));
        fScope.Register(TActionType::atGlyphPropertyChange,
                        TestActionFactory<TTestSetNoteAction>(TActionType::atGlyphPropertyChange));
        fScope.Register(TActionType::atFontPropertyChange,
                        TestActionFactory<TTestFontChangeAction>(TActionType::atFontPropertyChange));
        fScope.Register(TActionType::atOutlineMakeEmpty,
                        TestActionFactory<TTestFailingAction>(TActionType::atOutlineMakeEmpty));
        fScope.Register(TActionType::atOutlineTransformElements,
                        TestActionFactory<TTestRecordingAction>(TActionType::atOutlineTransformElements));
    }

    TFontContainer& Font() { return *fManager.FontContainer(); }
    TztcUndoRedoRepeatStreamer& History() { return *fManager.UndoRedoRepeat(); }

    std::vector<uint8_t> ProjectBytes() {
        TMemoryStream stream;
        Font().SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    // What the edits can reach, cheaply: the touched glyphs whole, which layers hold instructions and
    // the font-wide value the font action changes.
    std::vector<uint8_t> Digest(const std::set<int32_t>& aTouched) {
        TMemoryStream stream;
        for (int32_t g : aTouched) {
            Font().Items(g)->SaveGlyphToStreamQM14(stream);
            WriteLittleEndian<uint8_t>(stream, 0);
            StreamWriteUnicodeString(stream, Font().Items(g)->GlyphNote());
        }
        for (int32_t g = 0; g < Font().Count(); ++g) {
            TGlyphLayers* layers = Font().Items(g)->Layers();
            for (int32_t l = 0; layers != nullptr && l < layers->Count(); ++l) {
                WriteLittleEndian<uint8_t>(stream, layers->Items(l)->Outline()->HasHintingData() ? 1 : 0);
            }
        }
        WriteLittleEndian<int32_t>(stream, Font().GlobalMetrics()->fLowestRecPPEM);
        return stream.ToBytes();
    }

    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    TActionClassScope fScope;
    std::vector<int32_t> fEditable;
};

struct TShard {
    const char* Path;
    int32_t Index;
    int32_t Count;
    int32_t Sequences;
};

int32_t SequenceCount(const TShard& aShard) {
    if (const char* all = std::getenv("QM_FONT_MANAGER_SEQUENCES")) {
        return std::clamp(std::atoi(all), 1, kSequenceCount);
    }
    return aShard.Sequences;
}

std::ostream& operator<<(std::ostream& aOut, const TShard& aShard) {
    return aOut << aShard.Path << " " << aShard.Index << "/" << aShard.Count;
}

std::string ShardName(const ::testing::TestParamInfo<TShard>& aInfo) {
    return "Share" + std::to_string(aInfo.param.Index);
}

class FontManagerSequences : public ::testing::TestWithParam<TShard> {};

TEST_P(FontManagerSequences, UndoAllRedoAllAndAWalkGiveBackEachState) {
    TManagedFont doc(GetParam().Path);
    TFontContainer& font = doc.Font();
    TTrueTypeFontManager& manager = doc.fManager;
    const std::vector<uint8_t> start = doc.ProjectBytes();
    TFontMasters* masters = font.FontMasters();
    if (font.IsVariable()) {
        // A variable font's layer captions name the master.
        TGlyphLayerMaster* layer = font.Items(doc.fEditable[0])->Layers()->Items(0);
        EXPECT_EQ(manager.GetGlyphLayerCaption(layer),
                  Format(u"Glyph %d - %s - ", {doc.fEditable[0], layer->BaseLayer()->Name()}));
    }

    for (int32_t sequence = GetParam().Index; sequence < SequenceCount(GetParam());
         sequence += GetParam().Count) {
        SCOPED_TRACE(::testing::Message() << "sequence " << sequence);
        std::mt19937 random(static_cast<uint32_t>(1000 + sequence));
        auto below = [&](int32_t aLimit) {
            return static_cast<int32_t>(random() % static_cast<uint32_t>(aLimit));
        };
        doc.fSettings.EditAcrossLayers = sequence % 2 == 1;
        manager.SelectedLayerInstance()->SetLayer(masters->Items(below(masters->Count())));

        std::set<int32_t> touched;
        std::vector<std::vector<uint8_t>> digests;
        const int32_t baseCount = doc.History().UndoCount();
        const int32_t operations = 1 + below(30);
        // The digests are taken over every glyph the sequence may touch, chosen before it starts.
        std::vector<std::vector<int32_t>> selections;
        for (int32_t op = 0; op < operations; ++op) {
            std::vector<int32_t> glyphs;
            const int32_t count = 1 + below(3);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t g = doc.fEditable[below(static_cast<int32_t>(doc.fEditable.size()))];
                if (std::find(glyphs.begin(), glyphs.end(), g) == glyphs.end()) {
                    glyphs.push_back(g);
                    touched.insert(g);
                }
            }
            selections.push_back(glyphs);
        }
        digests.push_back(doc.Digest(touched));

        for (int32_t op = 0; op < operations; ++op) {
            manager.SelectedGlyphList()->Clear();
            for (int32_t g : selections[op]) {
                manager.SelectedGlyphList()->fIntegerList.Add(g);
            }
            const TSelectionTarget targets[] = {TSelectionTarget::stGlyphs, TSelectionTarget::stActiveLayer,
                                                TSelectionTarget::stAllLayers};
            const int32_t kind = below(9);
            const int32_t before = doc.History().UndoCount();
            switch (kind) {
            case 0:
            case 1:
            case 2: {
                auto action = manager.CreateAction(TActionType::atOutlineMovePoints, targets[kind]);
                static_cast<TTestMovePointsAction&>(*action).fDX = 1 + below(50);
                ASSERT_TRUE(manager.PerformSelectionAction(*action));
                break;
            }
            case 3: {
                auto action =
                    manager.CreateAction(TActionType::atGlyphPropertyChange, TSelectionTarget::stGlyphs);
                static_cast<TTestSetNoteAction&>(*action).fNote = Utf8ToUtf16("note " + std::to_string(op));
                ASSERT_TRUE(manager.PerformSelectionAction(*action));
                break;
            }
            case 4:
                ASSERT_TRUE(manager.PerformActionByType(TActionType::atFontPropertyChange,
                                                        TSelectionTarget::stFont, u""));
                break;
            case 5:
                if (below(2) == 0) {
                    manager.PerformActionByType(TActionType::atOutlineTransformElements,
                                                TSelectionTarget::stFontGlyphs, u"");
                } else {
                    // Refused before anything runs: the history stays as it was.
                    EXPECT_THROW(manager.PerformActionByType(TActionType::atOutlineTransformElements,
                                                             TSelectionTarget::stVisibleLayers, u""),
                                 EFontManagerException);
                }
                break;
            case 6: {
                auto action =
                    manager.CreateAction(TActionType::atOutlineMakeEmpty, TSelectionTarget::stGlyphs);
                static_cast<TTestFailingAction&>(*action).fFailGlyph = selections[op].back();
                manager.PerformSelectionAction(*action);
                break;
            }
            default: {
                auto action = manager.CreateAction(TActionType::atOutlineMakeEmpty, targets[below(3)]);
                auto& failing = static_cast<TTestFailingAction&>(*action);
                failing.fFailGlyph = selections[op].back();
                failing.fRaise = true;
                const std::vector<uint8_t> digest = doc.Digest(touched);
                try {
                    manager.PerformSelectionAction(*action);
                    // A glyph without a layer for the selected master is never reached: a plain edit.
                    ASSERT_NE(targets[0], action->Target());
                    break;
                } catch (const EAbort&) {
                }
                ASSERT_EQ(doc.History().UndoCount(), before);
                ASSERT_EQ(doc.History().RedoCount(), 0);
                ASSERT_EQ(doc.Digest(touched), digest) << "a failing action changed the font";
                break;
            }
            }
            if (doc.History().UndoCount() > before) {
                digests.push_back(doc.Digest(touched));
            }
        }
        const int32_t groups = doc.History().UndoCount() - baseCount;
        ASSERT_EQ(static_cast<int32_t>(digests.size()), groups + 1);
        const std::vector<uint8_t> edited = doc.ProjectBytes();

        // A random walk of undo and redo; each position shows the state it had.
        int32_t position = groups;
        for (int32_t step = 0; step < std::min(2 * groups, kWalkSteps); ++step) {
            const int32_t count = 1 + below(3);
            if (below(2) == 0) {
                manager.PerformUndo(count);
                position = std::max(0, position - count);
            } else {
                manager.PerformRedo(count);
                position = std::min(groups, position + count);
            }
            ASSERT_EQ(doc.Digest(touched), digests[position]) << "step " << step << " position " << position;
        }

        manager.PerformUndo(groups + 1);
        ASSERT_EQ(doc.ProjectBytes(), start) << "undo of everything";
        manager.PerformRedo(groups + 1);
        ASSERT_EQ(doc.ProjectBytes(), edited) << "redo of everything";
        manager.PerformUndo(groups + 1);
        ASSERT_EQ(doc.Digest(touched), digests[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(DejaVuSans, FontManagerSequences,
                         ::testing::Values(TShard{testing::kDejaVuSansPath, 0, 4, 16},
                                           TShard{testing::kDejaVuSansPath, 1, 4, 16},
                                           TShard{testing::kDejaVuSansPath, 2, 4, 16},
                                           TShard{testing::kDejaVuSansPath, 3, 4, 16}),
                         ShardName);
INSTANTIATE_TEST_SUITE_P(Inter, FontManagerSequences,
                         ::testing::Values(TShard{kInterPath, 0, 8, 8}, TShard{kInterPath, 1, 8, 8},
                                           TShard{kInterPath, 2, 8, 8}, TShard{kInterPath, 3, 8, 8},
                                           TShard{kInterPath, 4, 8, 8}, TShard{kInterPath, 5, 8, 8},
                                           TShard{kInterPath, 6, 8, 8}, TShard{kInterPath, 7, 8, 8}),
                         ShardName);

// Moving the points of "A" takes out the instructions of A and of every glyph that uses it; undo puts
// back exactly the bytecode fontTools reads from the file.
TEST(FontManagerHinting, UndoGivesBackTheInstructionsOfAGlyphAndItsUsers) {
    TManagedFont doc(testing::kDejaVuSansPath);
    TFontContainer& font = doc.Font();
    const int32_t a = font.GlyphIndexByName(u"A");
    ASSERT_GE(a, 0);
    std::vector<int32_t> affected{a};
    for (int32_t g = 0; g < font.Count(); ++g) {
        if (g != a && font.Items(g)->UsesGlyph(a) &&
            font.Items(g)->Layers()->DefaultMaster()->Outline()->HasHintingData()) {
            affected.push_back(g);
        }
    }
    ASSERT_GE(affected.size(), 5u); // Agrave, Aacute, Acircumflex, Atilde, Adieresis at least
    std::string names;
    for (int32_t g : affected) {
        names += Utf16ToUtf8(font.Items(g)->Name()) + " ";
    }
    const std::string expected = testing::RunPythonScript(R"(
import sys
from fontTools.ttLib import TTFont
glyf = TTFont(sys.argv[1])['glyf']
for name in sys.argv[2].split():
    g = glyf[name]
    program = getattr(g, 'program', None)
    print(name, (program.getBytecode() if program is not None else b'').hex())
)",
                                                          {testing::kDejaVuSansPath, names});

    doc.fManager.SelectedGlyphList()->SelectSingleGlyph(a);
    ASSERT_TRUE(
        doc.fManager.PerformActionByType(TActionType::atOutlineMovePoints, TSelectionTarget::stGlyphs, u""));
    for (int32_t g : affected) {
        EXPECT_FALSE(font.Items(g)->Layers()->DefaultMaster()->Outline()->HasHintingData()) << g;
    }
    doc.fManager.PerformUndo(1);
    std::ostringstream actual;
    for (int32_t g : affected) {
        TMemoryStream stream;
        font.Items(g)->Layers()->DefaultMaster()->Outline()->SaveHintingDataToStream(stream);
        std::ostringstream hex;
        for (int64_t i = 4; i < stream.Size(); ++i) {
            static const char* digits = "0123456789abcdef";
            hex << digits[stream.Memory()[i] >> 4] << digits[stream.Memory()[i] & 15];
        }
        actual << Utf16ToUtf8(font.Items(g)->Name()) << " " << hex.str() << "\n";
    }
    EXPECT_EQ(actual.str(), expected);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
