// What the OpenType designer connects to its preview, opened by the font manager as the user opens it:
// - the proof window over the preview's runs ("Default" features), judged by hb-shape --trace: its
//   acting lookup rows are the lookups hb-shape applies (DejaVu Sans "fi": GSUB 18 liga; Noto Sans Arabic
//   "بِسْمِ": GSUB 6, 5, 4 and GPOS 3), stepping "Lookup" from "Restart" meets hb-shape's distinct GSUB
//   buffers, and focusing a lookup row selects that lookup in the feature tree and puts it under edit,
//   while the proof window keeps its rows;
// - a click on a preview glyph selects the lookup that changed it last; an action row puts its item and
//   glyphs (a ligature, a kerning pair) on the data of its page, in the subtable that acted;
// - an explorer entry (a kerning pair) puts its lookup, subtable and pair under edit;
// - Clear drops the proof window's rows and the preview's clicks at once, and makes the explorer's result
//   stale, until the preview is shaped again;
// - a rebuild of the tree refills the preview's feature list, keeping the script chosen;
// - the axis sliders in the preview's slider panel: Inter at wght 650 set on the slider shapes with
//   hb-shape --variations=wght=650's advances, and a master's row moves the sliders to its location;
// - the zoom box on a first opening (no stored zoom) shows the fit of the laid-out page, a stored zoom
//   as it was.

#include "ui/designer/designer_window_fixture.h"
#include "ui/designer/proof_window_fixture.h"
#include "ui/designer/shaping_oracles.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/layout_explorer.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_nodes.h"
#include "layout/shaping/run/script_segment.h"
#include "layout/shaping_test_font.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/designer/activedata/active_gpos_data.h"
#include "ui/designer/activedata/active_gsub_data.h"
#include "ui/designer/designer_preview.h"
#include "ui/designer/designer_rules.h"
#include "ui/designer/features_frame.h"
#include "ui/designer/featuresettree/feature_tree.h"
#include "ui/designer/open_type_designer_form.h"
#include "ui/designer/open_type_designer_search_form.h"
#include "ui/designer/proofing_form.h"
#include "ui/panels/variation_box.h"
#include "ui/shell/qt_test_application.h"
#include "ui/shell/qt_text.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace proof_test;
using designer_test::RunDesigner;

constexpr char kInterRoman[] = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";

class DesignerPreviewLinks : public testing::TTempHomeFolderTest {
protected:
    void Open(const char* aFont) {
        testing::TestApplication();
        if (!TMainThreadQueue::HasMainThread()) {
            TMainThreadQueue::InitMainThread();
        }
        fManager.SetAppSettings(&fSettings);
        ASSERT_TRUE(fManager.LoadFontFromFileEx(Utf8ToUtf16(aFont)).Succeeded()) << aFont;
    }

    // The designer's proof window, shown by the features frame's "Proofing", over the preview of aText
    // with the "Default" features.
    static TOpenTypeDesignerProofingForm& ShowProof(TOpenTypeDesignerForm& aForm,
                                                    const std::u16string& aText) {
        TDesignerPreviewPane& preview = *aForm.Preview();
        preview.SetFeatureChoice(TPreviewFeatureChoice::pfcDefault);
        preview.SetPreviewText(aText);
        aForm.FeaturesFrame1->acProofing->trigger();
        preview.FlushPreview();
        return *aForm.ProofingForm();
    }
    static std::string ProofOutput(const TOpenTypeDesignerProofingForm& aProof) {
        return aProof.edPreviewOutput->text().toStdString();
    }
    // The proof row of aLookup's trace item, -1 when none.
    static int32_t LookupRow(const TOpenTypeDesignerProofingForm& aProof,
                             const TAbstractFeatureSetLookup* aLookup) {
        for (int32_t node = 0; node < aProof.Tree().Count(); ++node) {
            const auto* item = dynamic_cast<const TOTLFDebugLookup*>(aProof.Tree().Item(node));
            if (item != nullptr && item->Lookup() == aLookup) {
                return node;
            }
        }
        return -1;
    }
    // Focuses the row as a click on it does; the designer then has the lookup selected and under edit,
    // and the proof window keeps its rows and its focused row once the event loop has turned.
    static void FocusLookupRow(TOpenTypeDesignerForm& aForm, TOpenTypeDesignerProofingForm& aProof,
                               TAbstractFeatureSetLookup* aLookup) {
        const int32_t row = LookupRow(aProof, aLookup);
        ASSERT_GE(row, 0);
        const QModelIndex index = aProof.Model().IndexOf(row);
        aProof.vstProofing->setCurrentIndex(index);
        EXPECT_EQ(aForm.ActiveLookup(), aLookup);
        EXPECT_EQ(aForm.FeaturesFrame1->GetActiveLookup(), aLookup);
        EXPECT_EQ(aForm.ActiveLookupSub(), aLookup->SubTables().Items(0));
        EXPECT_NE(FromQString(aForm.windowTitle()).find(u" : " + aLookup->Name() + u" ("),
                  std::u16string::npos);
        QApplication::processEvents();
        aForm.Preview()->FlushPreview();
        EXPECT_EQ(LookupRow(aProof, aLookup), row);
        EXPECT_EQ(aProof.vstProofing->currentIndex(), index);
    }

    // Focuses the first row whose item is a T; nullptr when none.
    template <class T> static T* FocusFirstRowOf(TOpenTypeDesignerProofingForm& aProof) {
        for (int32_t node = 0; node < aProof.Tree().Count(); ++node) {
            if (auto* item = dynamic_cast<T*>(aProof.Tree().Item(node)); item != nullptr) {
                aProof.vstProofing->setCurrentIndex(aProof.Model().IndexOf(node));
                return item;
            }
        }
        return nullptr;
    }
    // The subtable of the trace's subtable item above aItem.
    static TAbstractFeatureSetLookupSub* SubTableOf(const TOTLFDebugBase* aItem) {
        for (const TOTLFDebugBase* up = aItem->Parent(); up != nullptr; up = up->Parent()) {
            if (const auto* sub = dynamic_cast<const TOTLFDebugLookupSub*>(up); sub != nullptr) {
                return sub->LookupSub();
            }
        }
        return nullptr;
    }

    layout_test::TShapingUnicodeScope fUnicode;
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
};

TEST_F(DesignerPreviewLinks, TheProofWindowStepsThroughDejaVuSansLigatureAndSelectsItsLookup) {
    Open(testing::kDejaVuSansPath);
    const TFontVerdict verdict = AskOracle(testing::kDejaVuSansPath, {u"fi"});
    ASSERT_EQ(verdict.Texts.size(), 1u);
    const TTextVerdict& expected = verdict.Texts[0];
    ASSERT_EQ(expected.Acts, (std::vector<TLookupAct>{{"GSUB", 18, "liga"}}));
    RunDesigner(fManager, [&](TOpenTypeDesignerForm& aForm) {
        TOpenTypeDesignerProofingForm& proof = ShowProof(aForm, u"fi");
        ASSERT_TRUE(proof.isVisible());
        EXPECT_EQ(aForm.Preview()->edPreviewOutput->text(), QStringLiteral("/fi"));
        std::vector<const TAbstractFeatureSetLookup*> lookups;
        EXPECT_EQ(ActingLookups(*aForm.FeatureSet(), proof.Tree(), &lookups), expected.Acts);
        ASSERT_EQ(lookups.size(), 1u);
        auto* ligature = const_cast<TAbstractFeatureSetLookup*>(lookups[0]);

        // "Restart", then "Lookup" until the shaping runs to the end: hb-shape's GSUB buffers.
        proof.acRestart->trigger();
        aForm.Preview()->FlushPreview();
        std::vector<std::string> outputs{ProofOutput(proof)};
        for (int32_t step = 0; step < 1000 && proof.Tree().BreakpointNode() >= 0; ++step) {
            proof.acNextLookup->trigger();
            aForm.Preview()->FlushPreview();
            if (ProofOutput(proof) != outputs.back()) {
                outputs.push_back(ProofOutput(proof));
            }
        }
        EXPECT_LT(proof.Tree().BreakpointNode(), 0);
        std::vector<std::string> buffers;
        for (const std::string& buffer : expected.GsubBuffers) {
            buffers.push_back(TProofOwner::OutputOf(buffer));
        }
        EXPECT_EQ(outputs, buffers);
        EXPECT_EQ(outputs, (std::vector<std::string>{"/f/i", "/fi"}));

        // Another lookup selected in the tree reshapes the preview; focusing the ligature's row then
        // selects it.
        aForm.FeaturesFrame1->Tree().SelectFirstLookup();
        ASSERT_NE(aForm.ActiveLookup(), ligature);
        aForm.Preview()->FlushPreview();
        FocusLookupRow(aForm, proof, ligature);

        // A click on the ligature in the preview goes to the lookup that made it, too.
        aForm.FeaturesFrame1->Tree().SelectFirstLookup();
        ASSERT_NE(aForm.ActiveLookup(), ligature);
        aForm.Preview()->FlushPreview();
        std::vector<TGlyphPositioning*> records;
        for (TScriptSegment* segment : *aForm.Preview()->GlyphRunComplete()) {
            for (TGlyphPositioning* record : *segment) {
                records.push_back(record);
            }
        }
        ASSERT_EQ(records.size(), 1u);
        TGlyphPositioning* fi = records[0];
        ASSERT_NE(fi->LastAction(), nullptr);
        const TDoubleRect box = fi->OutlineBoundingBox();
        QTest::mouseClick(aForm.Preview()->pbPreview, Qt::LeftButton, Qt::NoModifier,
                          QPoint(static_cast<int>((box.Left + box.Right) / 2),
                                 static_cast<int>((box.Top + box.Bottom) / 2)));
        EXPECT_EQ(aForm.ActiveLookup(), ligature);
        EXPECT_EQ(aForm.FeaturesFrame1->GetActiveLookup(), ligature);

        // An action row puts what acted on its page's data: the ligature's item and glyph, then, over
        // "AV", the kerning pair and its glyphs, each in the subtable that acted.
        aForm.Preview()->FlushPreview();
        auto* substitution = FocusFirstRowOf<TOTLFDebugActionSubstitution>(proof);
        ASSERT_NE(substitution, nullptr);
        EXPECT_EQ(aForm.ActiveLookup(), ligature);
        EXPECT_EQ(aForm.pcEditor->currentIndex(), kEditorPageSimple);
        EXPECT_EQ(aForm.ActiveLookupSub(), SubTableOf(substitution));
        auto* simple = dynamic_cast<TActiveGSUBSimpleData*>(aForm.ActiveData());
        ASSERT_NE(simple, nullptr);
        EXPECT_EQ(simple->SelectedItem(), substitution->GSUBSimpleItem);
        ASSERT_NE(substitution->GlyphOutput, nullptr);
        EXPECT_EQ(simple->GlyphOutput(), substitution->GlyphOutput);

        aForm.Preview()->SetPreviewText(u"AV");
        aForm.Preview()->FlushPreview();
        auto* kerning = FocusFirstRowOf<TOTLFDebugActionPair>(proof);
        ASSERT_NE(kerning, nullptr);
        EXPECT_EQ(aForm.pcEditor->currentIndex(), kEditorPagePair);
        EXPECT_EQ(aForm.ActiveLookupSub(), SubTableOf(kerning));
        auto* pair = dynamic_cast<TActiveGPOSPairData*>(aForm.ActiveData());
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->Pair(), kerning->GPOSPair);
        EXPECT_EQ(pair->GlyphFirst(), kerning->GlyphFirst);
        EXPECT_EQ(pair->GlyphSecond(), kerning->GlyphSecond);
        ASSERT_NE(kerning->GlyphFirst, nullptr);
        EXPECT_EQ(Utf16ToUtf8(kerning->GlyphFirst->Name()), "A");

        // "Proofing" again hides the window.
        aForm.FeaturesFrame1->acProofing->trigger();
        EXPECT_FALSE(proof.isVisible());
        aForm.done(QDialog::Accepted);
    });
}

// Clear frees every lookup the proof window's rows and the preview's trace name: the rows go at once, a
// click on the preview does nothing, and the explorer's result counts as stale, until the runs are shaped
// again with the cleared copy.
TEST_F(DesignerPreviewLinks, AClearedCopyLeavesNoRowNamingItsLookups) {
    Open(testing::kDejaVuSansPath);
    SetShowMessageDialogHook([](std::u16string_view, TMsgDlgType, TMsgDlgButtons, int32_t) { return mrNo; });
    RunDesigner(fManager, [&](TOpenTypeDesignerForm& aForm) {
        TOpenTypeDesignerProofingForm& proof = ShowProof(aForm, u"fi");
        aForm.FeaturesFrame1->acExplorer->trigger();
        TOpenTypeDesignerSearchForm& explorer = *aForm.SearchForm();
        explorer.edSearch->setEditText(QStringLiteral("f"));
        ASSERT_GT(proof.Tree().Count(), 0);
        ASSERT_GT(explorer.Model().rowCount(), 0);
        ASSERT_FALSE(explorer.Explorer().Stale());
        std::vector<TGlyphPositioning*> records;
        for (TScriptSegment* segment : *aForm.Preview()->GlyphRunComplete()) {
            for (TGlyphPositioning* record : *segment) {
                records.push_back(record);
            }
        }
        ASSERT_EQ(records.size(), 1u);
        ASSERT_NE(records[0]->LastAction(), nullptr);
        const TDoubleRect box = records[0]->OutlineBoundingBox();
        const QPoint fi(static_cast<int>((box.Left + box.Right) / 2),
                        static_cast<int>((box.Top + box.Bottom) / 2));

        aForm.btnClear->click();
        ASSERT_EQ(aForm.FeatureSet()->Lookups()->Count(), 0);
        EXPECT_EQ(proof.Tree().Count(), 0);
        EXPECT_EQ(proof.GlyphRunComplete(), nullptr);
        EXPECT_EQ(proof.GlyphRunBreakpoint(), nullptr);
        EXPECT_TRUE(explorer.Explorer().Stale());
        QTest::mouseClick(aForm.Preview()->pbPreview, Qt::LeftButton, Qt::NoModifier, fi);
        EXPECT_EQ(aForm.ActiveLookup(), nullptr);

        aForm.Preview()->FlushPreview();
        EXPECT_GT(proof.Tree().Count(), 0);
        EXPECT_TRUE(ActingLookups(*aForm.FeatureSet(), proof.Tree()).empty());
        proof.acComplete->trigger();
        aForm.Preview()->FlushPreview();
        EXPECT_EQ(ProofOutput(proof), "/f/i");
        fSettings.WarnBeforeCloseOpenTypeDesigner = false;
        aForm.done(QDialog::Rejected);
    });
    SetShowMessageDialogHook({});
}

// The explorer's entries go to the designer as the proof window's rows do: a kerning pair found for "A"
// puts its lookup and subtable under edit and the pair on the pair page's data.
TEST_F(DesignerPreviewLinks, AnExplorerEntryPutsItsPairUnderEdit) {
    Open(testing::kDejaVuSansPath);
    RunDesigner(fManager, [&](TOpenTypeDesignerForm& aForm) {
        aForm.FeaturesFrame1->acExplorer->trigger();
        TOpenTypeDesignerSearchForm& explorer = *aForm.SearchForm();
        ASSERT_TRUE(explorer.isVisible());
        explorer.edSearch->setEditText(QStringLiteral("A"));
        TExplorerTreeModel& model = explorer.Model();
        // The first pair entry, depth first.
        std::vector<QModelIndex> pending{QModelIndex()};
        QModelIndex found;
        TOTLFExplorerGPOSPair* entry = nullptr;
        while (!pending.empty() && entry == nullptr) {
            const QModelIndex parent = pending.back();
            pending.pop_back();
            for (int row = model.rowCount(parent) - 1; row >= 0; --row) {
                pending.push_back(model.index(row, 0, parent));
            }
            entry = dynamic_cast<TOTLFExplorerGPOSPair*>(model.ObjectOf(parent));
            found = parent;
        }
        ASSERT_NE(entry, nullptr);
        TAbstractFeatureSetLookup* lookup = nullptr;
        TAbstractFeatureSetLookupSub* sub = nullptr;
        for (TOTLFExplorerBase* up = entry->fParent; up != nullptr; up = up->fParent) {
            if (auto* group = dynamic_cast<TOTLFExplorerLookupSub*>(up); group != nullptr && sub == nullptr) {
                sub = group->fLookupSub;
            }
            if (auto* group = dynamic_cast<TOTLFExplorerLookup*>(up); group != nullptr && lookup == nullptr) {
                lookup = group->fLookup;
            }
        }
        ASSERT_NE(lookup, nullptr);
        ASSERT_NE(sub, nullptr);
        explorer.vstExplorer->setCurrentIndex(found);
        EXPECT_EQ(aForm.ActiveLookup(), lookup);
        EXPECT_EQ(aForm.FeaturesFrame1->GetActiveLookup(), lookup);
        EXPECT_EQ(aForm.ActiveLookupSub(), sub);
        auto* pair = dynamic_cast<TActiveGPOSPairData*>(aForm.ActiveData());
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->Pair(), entry->fGPOSPair);
        aForm.done(QDialog::Accepted);
    });
}

// A rebuild of the tree refills the preview's feature list: a feature deleted in the tree leaves it, and
// the script chosen stays.
TEST_F(DesignerPreviewLinks, TheFeatureListFollowsTheTree) {
    Open(testing::kDejaVuSansPath);
    RunDesigner(fManager, [&](TOpenTypeDesignerForm& aForm) {
        TDesignerPreviewPane& preview = *aForm.Preview();
        TOpenTypeFeatureList* features = aForm.FeatureSet()->Features();
        TOpenTypeFeature* unique = nullptr;
        for (int32_t i = 0; i < features->Count() && unique == nullptr; ++i) {
            int32_t same = 0;
            for (int32_t j = 0; j < features->Count(); ++j) {
                same += features->Items(j)->Tag().Signature == features->Items(i)->Tag().Signature ? 1 : 0;
            }
            unique = same == 1 ? features->Items(i) : nullptr;
        }
        ASSERT_NE(unique, nullptr);
        const QString tag = ToQString(unique->Tag().ToWideString());
        EXPECT_EQ(preview.clbFeatures->findItems(tag, Qt::MatchExactly).size(), 1);
        ASSERT_GT(preview.cbOTLFScripts->count(), 1);
        preview.cbOTLFScripts->setCurrentIndex(1);
        const QString script = preview.cbOTLFScripts->currentText();

        TVirtualKerningFeatureTree& tree = aForm.FeaturesFrame1->Tree();
        tree.SetActiveFeatureInFeaturesCategory(unique);
        tree.fDeleteQuestions.AskDeleteFeature = [](bool) { return 2; };
        aForm.FeaturesFrame1->acDelete->trigger();
        ASSERT_EQ(features->IndexOf(unique), -1);
        EXPECT_TRUE(preview.clbFeatures->findItems(tag, Qt::MatchExactly).isEmpty());
        EXPECT_EQ(preview.cbOTLFScripts->currentText(), script);
        fSettings.WarnBeforeCloseOpenTypeDesigner = false;
        aForm.done(QDialog::Rejected);
    });
}

TEST_F(DesignerPreviewLinks, TheProofWindowShowsTheLookupsHarfBuzzAppliesToArabic) {
    Open(kNotoSansArabic);
    const std::u16string text = u"\u0628\u0650\u0633\u0652\u0645\u0650";
    const TFontVerdict verdict = AskOracle(kNotoSansArabic, {text});
    ASSERT_EQ(verdict.Texts.size(), 1u);
    const TTextVerdict& expected = verdict.Texts[0];
    const std::set<TLookupAct> named{
        {"GSUB", 6, "fina"}, {"GSUB", 5, "medi"}, {"GSUB", 4, "init"}, {"GPOS", 3, "mark"}};
    ASSERT_EQ(std::set<TLookupAct>(expected.Acts.begin(), expected.Acts.end()), named);
    RunDesigner(fManager, [&](TOpenTypeDesignerForm& aForm) {
        TOpenTypeDesignerProofingForm& proof = ShowProof(aForm, text);
        ASSERT_TRUE(proof.isVisible());
        EXPECT_EQ(ProofOutput(proof), Reversed(TProofOwner::OutputOf(expected.Output)));
        std::vector<const TAbstractFeatureSetLookup*> lookups;
        const std::vector<TLookupAct> acts = ActingLookups(*aForm.FeatureSet(), proof.Tree(), &lookups);
        EXPECT_EQ(std::set<TLookupAct>(acts.begin(), acts.end()), named);
        // The mark attachment's row puts the GPOS lookup under edit.
        for (size_t i = 0; i < acts.size(); ++i) {
            if (std::get<0>(acts[i]) == "GPOS") {
                FocusLookupRow(aForm, proof, const_cast<TAbstractFeatureSetLookup*>(lookups[i]));
                EXPECT_EQ(aForm.pcEditor->currentIndex(), kEditorPageMarkToBase);
            }
        }
        aForm.done(QDialog::Accepted);
    });
}

TEST_F(DesignerPreviewLinks, TheSlidersMoveThePreviewToTheirLocation) {
    Open(kInterRoman);
    const std::string text = "AVAT office";
    const std::vector<THarfBuzzGlyph> expected = HarfBuzzGlyphs(kInterRoman, text, "wght=650");
    const std::vector<THarfBuzzGlyph> regular = HarfBuzzGlyphs(kInterRoman, text, "");
    ASSERT_EQ(regular.size(), expected.size());
    ASSERT_NE(regular[0].Advance, expected[0].Advance);
    RunDesigner(fManager, [&](TOpenTypeDesignerForm& aForm) {
        TDesignerPreviewPane& preview = *aForm.Preview();
        TVariationBox* box = aForm.VariationBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(preview.pnlSliders->isAncestorOf(box));
        EXPECT_TRUE(box->isVisible());
        ASSERT_EQ(box->PanelCount(), 1);
        TVariationPanel& weight = *box->Panel(0);
        EXPECT_TRUE(weight.isVisible());
        EXPECT_DOUBLE_EQ(weight.Edit()->value(), 400);

        // The program's default features have cpsp, which HarfBuzz leaves off: unchecked here.
        const QList<QListWidgetItem*> cpsp =
            preview.clbFeatures->findItems(QStringLiteral("cpsp"), Qt::MatchExactly);
        ASSERT_EQ(cpsp.size(), 1);
        cpsp[0]->setCheckState(Qt::Unchecked);
        preview.SetPreviewText(Utf8ToUtf16(text));
        weight.Trackbar()->setValue(650);
        preview.FlushPreview();
        EXPECT_DOUBLE_EQ(weight.Edit()->value(), 650);
        EXPECT_FALSE(aForm.BaseLayerInstance()->Layer()->IsMaster());
        EXPECT_TRUE(preview.vstMasters->selectedItems().isEmpty());
        std::vector<TGlyphPositioning*> records;
        for (TScriptSegment* segment : *preview.GlyphRunComplete()) {
            for (TGlyphPositioning* record : *segment) {
                records.push_back(record);
            }
        }
        ASSERT_EQ(records.size(), expected.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(Utf16ToUtf8(records[i]->GlyphName()), expected[i].Name) << i;
            EXPECT_EQ(records[i]->AdvanceWidth() + records[i]->XAdvance(), expected[i].Advance)
                << expected[i].Name;
        }

        // The default master's row moves the sliders back to its location.
        TFontMasters* masters = fManager.FontContainer()->FontMasters();
        for (int32_t i = 0; i < masters->Count(); ++i) {
            if (masters->Items(i) == masters->DefaultMaster()) {
                preview.vstMasters->setCurrentItem(preview.vstMasters->topLevelItem(i));
            }
        }
        EXPECT_EQ(aForm.BaseLayerInstance()->Layer(), masters->DefaultMaster());
        EXPECT_DOUBLE_EQ(weight.Edit()->value(), 400);
        EXPECT_EQ(weight.Trackbar()->value(), 400);
        aForm.done(QDialog::Accepted);
    });
}

TEST_F(DesignerPreviewLinks, AFirstOpeningFitsTheZoomToTheLaidOutPage) {
    Open(testing::kDejaVuSansPath);
    ASSERT_EQ(fSettings.OpenTypeDesignerZoomFactor, 0);
    const int32_t unitsPerEm = fManager.FontContainer()->GlobalMetrics()->fUnitsPerEm;
    double fit = 0;
    RunDesigner(fManager, [&](TOpenTypeDesignerForm& aForm) {
        // Half the page's height per em, to two decimals.
        EXPECT_GT(aForm.pcEditor->height(), 100);
        fit = std::nearbyint(aForm.pcEditor->height() * 0.5 / unitsPerEm * 100) / 100;
        EXPECT_GE(fit, 0.01);
        EXPECT_DOUBLE_EQ(aForm.ZoomFactor(), fit);
        EXPECT_EQ(FromQString(aForm.edZoomFactor->currentText()), ZoomFactorText(fit));
        aForm.done(QDialog::Accepted);
    });
    EXPECT_DOUBLE_EQ(fSettings.OpenTypeDesignerZoomFactor, fit);

    fSettings.OpenTypeDesignerZoomFactor = 0.5;
    RunDesigner(fManager, [&](TOpenTypeDesignerForm& aForm) {
        EXPECT_DOUBLE_EQ(aForm.ZoomFactor(), 0.5);
        EXPECT_EQ(aForm.edZoomFactor->currentText(), QStringLiteral("50.00%"));
        aForm.done(QDialog::Accepted);
    });
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
