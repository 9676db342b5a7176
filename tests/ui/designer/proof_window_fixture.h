#pragma once
// A test owner of the shaping proof window that shapes as the designer will: a font loaded
// into a font manager, the two runs (complete and breakpoint) shaped with ShapeDesignerRun, which calls
// ApplyToRunSL with the chosen script's default language system and hb-shape's default features in
// layout mode with the program's Unicode tables installed, the window told before either run is shaped again
// (RunAboutToChange), and the window's breakpoint event answered by giving both runs the item's index and
// reshaping the breakpoint run.

#include "ui/designer/proofing_form.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_nodes.h"
#include "layout/shaping_test_font.h"
#include "rtl/strings.h"
#include "ui/designer/proof/designer_run_shaping.h"
#include "ui/designer/proof/proof_preview.h"
#include "ui/shell/qt_test_application.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace qm::proof_test {

inline constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr char kGentiumPlus[] = "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf";
inline constexpr char kNotoSansArabic[] = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

class TProofOwner {
public:
    // aScript: the preview's script (ScriptTag("latn"), ScriptTag("arab")), whose default language system is
    // chosen.
    TProofOwner(const char* aFont, uint32_t aScript) : fComplete(nullptr), fBreakpoint(nullptr) {
        qm::testing::TestApplication();
        fManager.SetAppSettings(&fSettings);
        fLoaded = fManager.LoadFontFromFileEx(Utf8ToUtf16(aFont)).Succeeded();
        fComplete = std::make_unique<TGlyphRun>(fManager.FontContainer());
        fBreakpoint = std::make_unique<TGlyphRun>(fManager.FontContainer());
        TOpenTypeFeatureSet* set = fManager.FontContainer()->FeatureSet();
        fInput.FeatureSet = set;
        fInput.Script = set->Scripts()->FindByEnum(aScript);
        fInput.Language = fInput.Script != nullptr ? fInput.Script->DefaultLanguage() : nullptr;
        fInput.FeatureTags.AddDefaultFeatures();
        fInput.LayoutMode = true;
        fLayer.SetLayer(fManager.FontContainer()->FontMasters()->DefaultMaster());
        Form = CreateZtForm<TOpenTypeDesignerProofingForm>(nullptr, &fManager, &fLayer);
        Form->resize(640, 720);
        Form->fDebugDataOnSetBreakPoint = [this](QObject*, TOTLFDebugBase* aItem) {
            ++BreakpointCalls;
            const int32_t index = aItem != nullptr ? aItem->InternalIndex() : -1;
            fComplete->SetBreakPoint(index);
            fBreakpoint->SetBreakPoint(index);
            ShapeBreakpoint();
        };
    }
    ~TProofOwner() {
        // The window lets go of the runs' items before they go.
        Form.reset();
    }

    bool Loaded() const { return fLoaded; }
    bool ScriptFound() const { return fInput.Script != nullptr && fInput.Language != nullptr; }
    TFontContainer& Font() { return *fManager.FontContainer(); }
    TTrueTypeFontManager& Manager() { return fManager; }
    TAppSettings& Settings() { return fSettings; }
    TBaseLayerInstance& Layer() { return fLayer; }
    TGlyphRun& Complete() { return *fComplete; }
    TGlyphRun& Breakpoint() { return *fBreakpoint; }
    TDesignerRunInput& Input() { return fInput; }

    // The preview is drawn: the complete run shaped and handed over, then the breakpoint run.
    void SetText(const std::u16string& aText) {
        fInput.Text = aText;
        ShapeComplete();
        ShapeBreakpoint();
    }
    void ShapeComplete() {
        ShapeDesignerRun(*fComplete, fInput, false,
                         [this](TGlyphRun* aRun) { Form->RunAboutToChange(aRun); });
        if (BeforeHandOver) {
            BeforeHandOver();
        }
        Form->UpdatePreviewSettings(32);
        Form->UpdateGlyphRunComplete(fComplete.get());
    }
    void ShapeBreakpoint() {
        ShapeDesignerRun(*fBreakpoint, fInput, true,
                         [this](TGlyphRun* aRun) { Form->RunAboutToChange(aRun); });
        if (BeforeHandOver) {
            BeforeHandOver();
        }
        Form->UpdateGlyphRunBreakPoint(fBreakpoint.get());
    }
    // The output line as the window shows it.
    std::string Output() const { return Form->edPreviewOutput->text().toStdString(); }
    // hb-shape's "[a|b|c]" as the output line writes it: "/a/b/c".
    static std::string OutputOf(const std::string& aHarfBuzz) {
        std::string text;
        std::string name;
        for (char c : aHarfBuzz) {
            if (c == '[' || c == ']' || c == '|') {
                if (!name.empty()) {
                    text += "/" + name;
                }
                name.clear();
            } else if (c != '\n' && c != '\r') {
                name += c;
            }
        }
        if (!name.empty()) {
            text += "/" + name;
        }
        return text;
    }

    std::unique_ptr<TOpenTypeDesignerProofingForm> Form;
    int32_t BreakpointCalls = 0;
    // Runs after a run was shaped again and before the window gets it back, as the designer's own
    // drawing and the event loop may in between.
    std::function<void()> BeforeHandOver;

private:
    // The program's Unicode tables (scripts, joining types), as the editor loads them at start.
    layout_test::TShapingUnicodeScope fUnicode;
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    bool fLoaded = false;
    TBaseLayerInstance fLayer;
    TDesignerRunInput fInput;
    std::unique_ptr<TGlyphRun> fComplete;
    std::unique_ptr<TGlyphRun> fBreakpoint;
};

} // namespace qm::proof_test
