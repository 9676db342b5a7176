// The designer's preview pane, offscreen, on a font loaded into a font manager with the font's own feature
// set as the working copy:
// - hb-shape (default features, Latin) judges the output line of DejaVu Sans for "AVAT office", and the
//   advances of Inter (roman, variable, no avar: design = user) at wght 650 set through the slider input;
// - the picture is dark inside a stem of "I" and light outside the glyphs;
// - requests of one event-loop turn make one reshape, a paint only copies the picture, a click on a glyph a
//   lookup changed navigates to its last action, the wheel scrolls, the master rows follow the sliders.

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontdata/records/var_tuples.h"
#include "foundation/application_settings.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "layout/shaping_test_font.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "ui/designer/designer_preview.h"
#include "ui/designer/proof_window_fixture.h"
#include "ui/designer/proofing_form.h"
#include "ui/designer/shaping_oracles.h"
#include "ui/shell/qt_test_application.h"
#include "ui/shell/qt_text.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using proof_test::HarfBuzzGlyphs;
using proof_test::THarfBuzzGlyph;

// The variable-font test reads Inter from this installed path and fails, rather than skips, when
// the font cannot be loaded.
constexpr char kInterRoman[] = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";

// Builds everything a preview pane works on (settings, font manager, layer, feature list), hands
// the pane plain pointers to them and keeps them alive for it. The pane's callbacks write into
// Navigated and LayerChanges, so a test triggers something on the pane, lets the event loop turn,
// and then reads these members or the glyph run.
class TPreviewOwner {
public:
    // When the font does not load, the constructor returns early and Pane stays null, so a test
    // must assert Loaded() before it touches anything else. The application object comes first
    // because Qt cannot create a widget without one.
    explicit TPreviewOwner(const char* aFont) {
        qm::testing::TestApplication();
        // The picture tests compare grey values and expect a light background, so the setting is
        // forced before the pane exists.
        fSettings.ForceLightGlyphBackground = true;
        fManager.SetAppSettings(&fSettings);
        fLoaded = fManager.LoadFontFromFileEx(Utf8ToUtf16(aFont)).Succeeded();
        if (!fLoaded) {
            return;
        }
        fLayer.SetLayer(fManager.FontContainer()->FontMasters()->DefaultMaster());
        Pane = std::make_unique<TDesignerPreviewPane>(nullptr, &fManager, &fSettings, &fLayer, &fFeatures);
        Pane->resize(900, 260);
        // Both callbacks capture this, so they hold only while the owner stays at its address. The
        // declared destructor and the unique_ptr member leave it neither copyable nor movable.
        Pane->fNavigateToDebugAction = [this](TOTLFDebugBase* aAction) { Navigated.push_back(aAction); };
        Pane->fOnLayerChanged = [this] { ++LayerChanges; };
        // The feature set goes in first, since the script boxes below are filled from the set the
        // pane then returns.
        Pane->SetFeatureSet(fManager.FontContainer()->FeatureSet());
        Pane->FillMasters();
        Pane->FillPreviewScripts(Pane->FeatureSet(), u"", u"");
        Pane->SetFeatureChoice(TPreviewFeatureChoice::pfcDefault);
        // This finds an entry only once the script box has been filled, so it has to follow
        // FillPreviewScripts.
        SelectScript(u"(latn)");
        // Readiness comes last: until it is set the pane shapes nothing, so none of the steps
        // above runs the shaper on a half-configured pane.
        Pane->SetReadyToRock(true);
        Pane->show();
        // One turn of the event loop carries out the work requested during set-up, so tests begin
        // with a settled pane.
        QApplication::processEvents();
    }
    // Members die in reverse order of declaration, which would destroy Pane after the settings,
    // font manager, layer and features it points to. Resetting it here makes the pane go first.
    ~TPreviewOwner() { Pane.reset(); }

    bool Loaded() const { return fLoaded; }
    TFontContainer& Font() { return *fManager.FontContainer(); }
    TBaseLayerInstance& Layer() { return fLayer; }
    TAppSettings& Settings() { return fSettings; }
    TGlyphRun& Run() { return *Pane->GlyphRunComplete(); }
    // This is the very list the pane was given by pointer: a test can edit it before a reshape, or
    // read from it what the check boxes changed.
    TOpenTypeFeatureTagRecList& Features() { return fFeatures; }

    // The script whose display name ends with aSuffix, with its first language.
    void SelectScript(const std::u16string& aSuffix) {
        // There is no break, so the last match would win. Without a match the selection silently
        // stays as it was. "Auto" is found too, because a whole name also ends with itself.
        for (int i = 0; i < Pane->cbOTLFScripts->count(); ++i) {
            if (FromQString(Pane->cbOTLFScripts->itemText(i)).ends_with(aSuffix)) {
                Pane->cbOTLFScripts->setCurrentIndex(i);
            }
        }
    }
    // Setting the text only asks for a reshape, and the event-loop turn performs it. Take
    // Records() after this call, since the run is shaped anew for the text.
    void Show(const std::u16string& aText) {
        Pane->SetPreviewText(aText);
        QApplication::processEvents();
    }
    // Flattens the run's segments into one list in run order, so glyphs can be compared by index
    // with the oracle's. The pointers refer to records inside the run and are not owned by the
    // caller.
    std::vector<TGlyphPositioning*> Records() {
        std::vector<TGlyphPositioning*> records;
        for (TScriptSegment* segment : Run()) {
            for (TGlyphPositioning* record : *segment) {
                records.push_back(record);
            }
        }
        return records;
    }
    // The centre of the glyph's box, truncated to whole pixels, used both as a click position and
    // as a pixel index: a box from 10 to 21 gives 15, not 15.5.
    static QPoint Middle(TGlyphPositioning* aRecord) {
        const TDoubleRect box = aRecord->OutlineBoundingBox();
        return {static_cast<int>((box.Left + box.Right) / 2), static_cast<int>((box.Top + box.Bottom) / 2)};
    }

    std::unique_ptr<TDesignerPreviewPane> Pane;
    std::vector<TOTLFDebugBase*> Navigated;
    int32_t LayerChanges = 0;

private:
    // Declared ahead of the settings and the manager, so it is constructed before them and
    // destroyed after them.
    layout_test::TShapingUnicodeScope fUnicode;
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    bool fLoaded = false;
    TBaseLayerInstance fLayer;
    TOpenTypeFeatureTagRecList fFeatures;
};

// Gives each test a fresh owner on DejaVu Sans, inside the base fixture's temporary home folder.
class DesignerPreview : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        // Built after the base set-up and released before the base tear-down, so the owner lives
        // entirely within the temporary home.
        fOwner = std::make_unique<TPreviewOwner>(proof_test::kDejaVuSans);
        ASSERT_TRUE(fOwner->Loaded());
    }
    void TearDown() override {
        fOwner.reset();
        TTempHomeFolderTest::TearDown();
    }
    // Safe to dereference in a test body because a fatal failure in SetUp keeps googletest from
    // running that body.
    TDesignerPreviewPane& Pane() { return *fOwner->Pane; }

    std::unique_ptr<TPreviewOwner> fOwner;
};

// The output line is a slash and a glyph name for each glyph, so the expected text is put together
// from hb-shape's names in the same form.
TEST_F(DesignerPreview, OutputLineNamesTheGlyphsAsHarfBuzz) {
    const std::string text = "AVAT office";
    std::string expected;
    for (const THarfBuzzGlyph& glyph : HarfBuzzGlyphs(proof_test::kDejaVuSans, text, "")) {
        expected += "/" + glyph.Name;
    }
    // Guards the oracle: if HarfBuzz had not formed the ffi ligature, equal lines would say
    // nothing about substitution.
    ASSERT_NE(expected.find("uniFB03"), std::string::npos);
    // Choosing Latin explicitly and letting "Auto" find the script must lead to the same glyphs.
    for (const char16_t* script : {u"(latn)", u"Auto"}) {
        fOwner->SelectScript(script);
        fOwner->Show(Utf8ToUtf16(text));
        EXPECT_EQ(Pane().edPreviewOutput->text().toStdString(), expected) << Utf16ToUtf8(script);
    }
    // The proof window and the picture get the same run.
    EXPECT_FALSE(Pane().Picture().isNull());
    // The picture is measured in device pixels and the widget in logical ones: at a ratio of 2, a
    // widget of 400 by 150 needs a picture of 800 by 300.
    EXPECT_EQ(Pane().Picture().size(), Pane().pbPreview->size() * Pane().pbPreview->devicePixelRatioF());
}

TEST_F(DesignerPreview, EmptyTextDrawsNothingAndAnEmptyLine) {
    fOwner->Show(u"");
    EXPECT_EQ(Pane().edPreviewOutput->text(), QString());
    // grab() renders the widget through its paint code, so this checks what a user would see and
    // not just the stored picture.
    const QImage picture = Pane().pbPreview->grab().toImage();
    // Every seventh pixel in both directions is enough to meet a stray glyph or frame while
    // keeping the test quick. The first pixel that is not pure white ends the test and prints its
    // position.
    for (int y = 0; y < picture.height(); y += 7) {
        for (int x = 0; x < picture.width(); x += 7) {
            ASSERT_EQ(qGray(picture.pixel(x, y)), 255) << x << "," << y;
        }
    }
}

TEST_F(DesignerPreview, RequestsOfOneTurnMakeOneReshapeAndPaintsOnlyCopy) {
    fOwner->Show(u"office");
    // Showing "office" has already cost reshapes, so the test counts from here and not from zero.
    const int32_t before = Pane().ReshapeCount();
    // Five requests of different kinds, through text, size, alternate and direct calls, all within
    // one turn. None may shape at once, so the counter must still stand at its old value
    // afterwards.
    Pane().SetPreviewText(u"AVAT");
    Pane().sePreviewSize->setValue(40);
    Pane().seAlternates->setValue(2);
    Pane().UpdatePreview(true, true);
    Pane().UpdatePreview(false, true);
    EXPECT_EQ(Pane().ReshapeCount(), before);
    QApplication::processEvents();
    EXPECT_EQ(Pane().ReshapeCount(), before + 1);
    // The single reshape works with the state at the end of the turn, so the line shows the new
    // text.
    EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/A/V/A/T"));

    const int32_t paints = Pane().PaintCount();
    // repaint() paints at once and grab() paints into a pixmap. Both must raise the paint count
    // without touching the reshape count.
    Pane().pbPreview->repaint();
    const QImage shown = Pane().pbPreview->grab().toImage();
    QApplication::processEvents();
    EXPECT_GT(Pane().PaintCount(), paints);
    EXPECT_EQ(Pane().ReshapeCount(), before + 1);
    // Images of different pixel formats never compare equal, so both sides are brought to RGB32
    // first, which also leaves alpha out of the comparison.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
              Pane().Picture().convertToFormat(QImage::Format_RGB32));
}

TEST_F(DesignerPreview, NothingIsShapedBeforeTheWindowIsReady) {
    Pane().SetReadyToRock(false);
    const int32_t before = Pane().ReshapeCount();
    // Show() turns the event loop as well, so an unchanged count means the request was held back
    // and is not merely still waiting.
    fOwner->Show(u"office");
    EXPECT_EQ(Pane().ReshapeCount(), before);
}

TEST_F(DesignerPreview, ClickOnAChangedGlyphNavigatesToItsLastAction) {
    fOwner->Show(u"office");
    TGlyphPositioning* ligature = nullptr;
    TGlyphPositioning* plain = nullptr;
    for (TGlyphPositioning* record : fOwner->Records()) {
        if (record->GlyphName() == u"uniFB03") {
            // Any glyph other than the ligature that has an action is skipped below, as it suits
            // neither of the two cases.
            ligature = record;
        } else if (record->LastAction() == nullptr) {
            // Ends up as the last unchanged glyph, or stays null when lookups changed all the
            // others, for instance by kerning. The click on it further down is therefore
            // conditional.
            plain = record;
        }
    }
    ASSERT_NE(ligature, nullptr);
    ASSERT_NE(ligature->LastAction(), nullptr);
    // The right button is tried first, while the list is still empty, so that any entry it caused
    // would be noticed.
    QTest::mouseClick(Pane().pbPreview, Qt::RightButton, {}, TPreviewOwner::Middle(ligature));
    EXPECT_TRUE(fOwner->Navigated.empty());
    QTest::mouseClick(Pane().pbPreview, Qt::LeftButton, {}, TPreviewOwner::Middle(ligature));
    ASSERT_EQ(fOwner->Navigated.size(), 1u);
    EXPECT_EQ(fOwner->Navigated[0], ligature->LastAction());
    // Nothing over a glyph no lookup changed, nor over no glyph.
    if (plain != nullptr) {
        QTest::mouseClick(Pane().pbPreview, Qt::LeftButton, {}, TPreviewOwner::Middle(plain));
    }
    // The pane is 900 pixels wide and the word short, so the top right corner lies clear of the
    // glyphs. The count staying at one covers this click and the one before it.
    QTest::mouseClick(Pane().pbPreview, Qt::LeftButton, {}, QPoint(Pane().pbPreview->width() - 2, 2));
    EXPECT_EQ(fOwner->Navigated.size(), 1u);
}

TEST_F(DesignerPreview, LongTextScrollsByWholePixelsOfTheBar) {
    // A small pane and forty words force more lines than fit, which is the only case where the bar
    // scrolls.
    Pane().resize(400, 200);
    std::u16string text;
    for (int i = 0; i < 40; ++i) {
        text += u"office ";
    }
    fOwner->Show(text);
    const TPreviewScrollBar& bar = Pane().ScrollBarRange();
    ASSERT_TRUE(bar.Scrolls);
    EXPECT_GT(fOwner->Run().LineCount(), 2);
    EXPECT_EQ(bar.Page, Pane().pbPreview->height());
    EXPECT_EQ(Pane().sbPreview->pageStep(), bar.Page);
    // Qt's maximum is the largest value the bar can take, while the pane's range also covers the
    // last page. The two therefore meet at LastPosition() and not at the end of the range.
    EXPECT_EQ(Pane().sbPreview->maximum(), bar.LastPosition());
    // Kept from before the wheel turn, because the records' boxes move along with the scroll
    // position.
    const double top = fOwner->Records().front()->OutlineBoundingBox().Top;

    // An angle of -120 is one notch towards the user in Qt's units, which scrolls down.
    QWheelEvent wheel(QPointF(5, 5), Pane().pbPreview->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Pane().pbPreview, &wheel);
    QApplication::processEvents();
    // One notch moves a third of the large change in integer division, so a page of 150 gives 50
    // pixels. The first glyph's box must rise by exactly that amount.
    EXPECT_EQ(Pane().sbPreview->value(), bar.LargeChange / 3);
    EXPECT_DOUBLE_EQ(fOwner->Records().front()->OutlineBoundingBox().Top, top - bar.LargeChange / 3);
    // Not with Ctrl held.
    QWheelEvent ctrl(QPointF(5, 5), Pane().pbPreview->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Pane().pbPreview, &ctrl);
    // The value from the first notch is expected again, so a notch with Ctrl held must have moved
    // nothing.
    EXPECT_EQ(Pane().sbPreview->value(), bar.LargeChange / 3);

    // One short word fits, so the range collapses to zero and no scroll offset from the long text
    // can remain.
    fOwner->Show(u"office");
    EXPECT_FALSE(Pane().ScrollBarRange().Scrolls);
    EXPECT_EQ(Pane().sbPreview->maximum(), 0);
}

TEST_F(DesignerPreview, CheckingAFeatureSwitchesToCustom) {
    fOwner->Show(u"office");
    ASSERT_EQ(Pane().cbFeatures->currentIndex(), static_cast<int>(TPreviewFeatureChoice::pfcDefault));
    // The default choice switches the shaping engine on. The test relies on this to see later
    // which click turns it off.
    ASSERT_TRUE(fOwner->Settings().OpenTypeDesignerLayoutMode);
    QListWidgetItem* liga = nullptr;
    QListWidgetItem* shaper = nullptr;
    for (int i = 0; i < Pane().clbFeatures->count(); ++i) {
        QListWidgetItem* item = Pane().clbFeatures->item(i);
        // A tag may belong to several features of the font but must be listed once, or two boxes
        // could disagree about it.
        EXPECT_EQ(Pane().clbFeatures->findItems(item->text(), Qt::MatchExactly).size(), 1) << i;
        if (item->text() == QStringLiteral("liga")) {
            // The "_shaper" entry sits among the tags but stands for the layout mode, so it is
            // looked up separately.
            liga = item;
        } else if (item->text() == QStringLiteral("_shaper")) {
            shaper = item;
        }
    }
    ASSERT_NE(liga, nullptr);
    ASSERT_NE(shaper, nullptr);
    EXPECT_EQ(shaper->checkState(), Qt::Checked);
    EXPECT_EQ(liga->checkState(), Qt::Checked);
    // Unchecking a single tag must move the choice to custom and take out that tag alone: liga
    // goes, kern stays.
    liga->setCheckState(Qt::Unchecked);
    QApplication::processEvents();
    EXPECT_EQ(Pane().cbFeatures->currentIndex(), static_cast<int>(TPreviewFeatureChoice::pfcCustom));
    // The shaper item is still checked, so editing a tag must not switch the layout mode.
    EXPECT_TRUE(fOwner->Settings().OpenTypeDesignerLayoutMode);
    // A negative index means that the tag is not in the list.
    EXPECT_LT(fOwner->Features().IndexOf(TOpenTypeFeatureTagRec(FeatureTag("liga"))), 0);
    EXPECT_GE(fOwner->Features().IndexOf(TOpenTypeFeatureTagRec(FeatureTag("kern"))), 0);
    shaper->setCheckState(Qt::Unchecked);
    QApplication::processEvents();
    EXPECT_FALSE(fOwner->Settings().OpenTypeDesignerLayoutMode);
    // In basic layout only the checked features apply.
    EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/o/f/f/i/c/e"));
    // Checking liga again brings the ligature back while the shaper stays off, so basic layout
    // follows the check boxes in both directions.
    liga->setCheckState(Qt::Checked);
    QApplication::processEvents();
    EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/o/uniFB03/c/e"));
}

TEST_F(DesignerPreview, ScriptAndLanguageBoxesKeepOrDropTheChoice) {
    TOpenTypeFeatureSet* set = Pane().FeatureSet();
    TOpenTypeFeatureScript* cyrillic = set->Scripts()->FindByEnum(ScriptTag("cyrl"));
    ASSERT_NE(cyrillic, nullptr);
    ASSERT_NE(cyrillic->DefaultLanguage(), nullptr);
    // The checks below depend on this count: the default language plus two others make three
    // entries, with the default first. Entry 2 is therefore Items(1).
    ASSERT_EQ(cyrillic->Languages()->Count(), 2);
    EXPECT_EQ(Pane().cbOTLFScripts->itemText(0), QStringLiteral("Auto"));
    // One more than the scripts of the set, because "Auto" takes the first place.
    EXPECT_EQ(Pane().cbOTLFScripts->count(), set->Scripts()->Count() + 1);

    fOwner->SelectScript(u"(cyrl)");
    ASSERT_EQ(Pane().cbOTLFLanguages->count(), 3);
    EXPECT_EQ(FromQString(Pane().cbOTLFLanguages->itemText(0)), cyrillic->DefaultLanguage()->DisplayName());
    EXPECT_EQ(Pane().GetSelectedScriptLanguage().Language, cyrillic->DefaultLanguage());
    Pane().cbOTLFLanguages->setCurrentIndex(2);
    EXPECT_EQ(Pane().GetSelectedScriptLanguage().Script, cyrillic);
    EXPECT_EQ(Pane().GetSelectedScriptLanguage().Language, cyrillic->Languages()->Items(1));

    // Refilled with the names shown now: the same choice.
    Pane().FillPreviewScripts(set, u"", u"");
    // Empty names ask for the current choice to be kept, so the language picked above must survive
    // the refill.
    EXPECT_EQ(Pane().GetSelectedScriptLanguage().Language, cyrillic->Languages()->Items(1));
    // A stored script the copy lacks: "Auto", and so is the language.
    Pane().FillPreviewScripts(set, u"Nowhere (zzzz)", FromQString(Pane().cbOTLFLanguages->currentText()));
    EXPECT_EQ(Pane().cbOTLFScripts->currentIndex(), 0);
    ASSERT_EQ(Pane().cbOTLFLanguages->count(), 1);
    EXPECT_EQ(Pane().cbOTLFLanguages->currentText(), QStringLiteral("Auto"));
    // "Auto" names neither a script nor a language, so the selection reports itself as not valid.
    EXPECT_FALSE(Pane().GetSelectedScriptLanguage().IsValid());
    // A stored language the script lacks: its first language.
    Pane().FillPreviewScripts(set, cyrillic->DisplayName(), u"Nowhere");
    // Unlike an unknown script, an unknown language keeps the script and falls back to entry 0,
    // the default language.
    EXPECT_EQ(Pane().cbOTLFLanguages->currentIndex(), 0);
    EXPECT_EQ(Pane().GetSelectedScriptLanguage().Language, cyrillic->DefaultLanguage());
}

TEST_F(DesignerPreview, ProofWindowHearsOfEveryReshapeFirst) {
    // Declared before the proof window, which receives its address, so the layer is destroyed
    // after the window.
    TBaseLayerInstance layer;
    layer.SetLayer(fOwner->Font().FontMasters()->DefaultMaster());
    auto proof = CreateZtForm<TOpenTypeDesignerProofingForm>(nullptr, nullptr, &layer);
    // The pane gets a plain pointer and does not own the window, so it has to be cleared before
    // the window goes.
    Pane().SetProofingForm(proof.get());
    proof->show();
    fOwner->Show(u"office");
    // Window and pane must hold the same run objects, not equal copies, or the window would go on
    // showing the glyphs of an earlier reshape.
    EXPECT_EQ(proof->GlyphRunComplete(), Pane().GlyphRunComplete());
    EXPECT_EQ(proof->GlyphRunBreakpoint(), Pane().GlyphRunBreakpoint());
    EXPECT_GT(proof->Tree().Count(), 0);
    // Reshaped again and again under the window's rows: each time the window lets go first.
    for (const char16_t* text : {u"AVAT", u"office", u"", u"fi fl"}) {
        fOwner->Show(text);
        EXPECT_EQ(proof->GlyphRunComplete(), Pane().GlyphRunComplete());
        // Filling the rows from the current run sets up the next round, in which the run is
        // reshaped while rows still refer to it.
        proof->FillProofing();
    }
    // A breakpoint reshapes only the breakpoint run.
    const int32_t reshapes = Pane().ReshapeCount();
    Pane().SetBreakPoint(2);
    QApplication::processEvents();
    // Both runs report break point 2 below, yet the counter stands still: it does not count work
    // on the breakpoint run.
    EXPECT_EQ(Pane().ReshapeCount(), reshapes);
    EXPECT_EQ(Pane().GlyphRunBreakpoint()->BreakPointIndex(), 2);
    EXPECT_EQ(Pane().GlyphRunComplete()->BreakPointIndex(), 2);
    // The window is a local and dies at the end of this test, while the pane lives on until
    // TearDown. Clearing the pointer keeps the pane from calling a destroyed window.
    Pane().SetProofingForm(nullptr);
}

TEST_F(DesignerPreview, MasterRowsShowTheMarks) {
    // The first flag appears as "V" in column 0 and the second belongs to column 1, which must
    // stay empty. Two different values show that the columns are not swapped.
    Pane().fMasterMarks = [](TFontMaster*) { return TPreviewMasterMarks{true, false}; };
    // The rows already exist, so a callback installed later shows only after a refresh.
    Pane().RefreshMasters();
    QTreeWidgetItem* row = Pane().vstMasters->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), QStringLiteral("V"));
    EXPECT_EQ(row->text(1), QString());
    EXPECT_EQ(FromQString(row->text(2)), fOwner->Font().FontMasters()->Items(0)->Name());
    // The layer was set to the default master during set-up, so this row is the selected one.
    EXPECT_TRUE(row->isSelected());
}

TEST_F(DesignerPreview, TextBoxIgnoresTheWheelAndTakesTheSelection) {
    // Gives the box two stored texts, so a wheel turn that was not ignored would have something to
    // switch to.
    Pane().SetPreviewTexts({u"first", u"second"});
    fOwner->Show(u"of");
    QWheelEvent wheel(QPointF(5, 5), Pane().edPreviewText->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Pane().edPreviewText, &wheel);
    EXPECT_EQ(Pane().PreviewText(), u"of");
    // Stands in for the editor's selection. The pane must append it to the text already there:
    // "of" and "fice" make "office".
    Pane().fSelectionToPreviewText = [] { return std::u16string(u"fice"); };
    Pane().btnAddSelectionToPreview->click();
    QApplication::processEvents();
    EXPECT_EQ(Pane().PreviewText(), u"office");
    // The ligature spans the seam between old and added text, so it appears only if the whole text
    // is shaped together.
    EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/o/uniFB03/c/e"));
}

TEST_F(DesignerPreview, LayoutModeMenuSetsTheModeAndTheShaperItem) {
    fOwner->Show(u"office");
    // Looks the item up on each call and keeps no pointer, as the list may have been refilled in
    // between. A missing or doubled item counts as not checked.
    const auto shaperChecked = [this] {
        const QList<QListWidgetItem*> found =
            Pane().clbFeatures->findItems(QStringLiteral("_shaper"), Qt::MatchExactly);
        return found.size() == 1 && found[0]->checkState() == Qt::Checked;
    };
    ASSERT_TRUE(shaperChecked());
    Pane().acLayoutBasic->trigger();
    // No event-loop turn is needed here: the mode and the check mark must follow the menu action
    // at once, while the output line waits for the reshape.
    EXPECT_FALSE(fOwner->Settings().OpenTypeDesignerLayoutMode);
    EXPECT_FALSE(shaperChecked());
    Pane().acLayoutShapingEngine->trigger();
    EXPECT_TRUE(fOwner->Settings().OpenTypeDesignerLayoutMode);
    EXPECT_TRUE(shaperChecked());
    EXPECT_FALSE(Pane().acLayoutNone->isVisible());
    // "None" empties the preview features and leaves the shaping engine.
    Pane().SetFeatureChoice(TPreviewFeatureChoice::pfcNone);
    EXPECT_EQ(fOwner->Features().Count(), 0);
    // The menu had switched the shaping engine on just above, so it is the choice of "None" that
    // turns it off.
    EXPECT_FALSE(fOwner->Settings().OpenTypeDesignerLayoutMode);
    QApplication::processEvents();
    EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/o/f/f/i/c/e"));
}

TEST_F(DesignerPreview, NonVariableFontHidesTheMasters) {
    // The pane itself is shown, so a false here means that the panel was hidden, not that its
    // parent is invisible.
    EXPECT_FALSE(Pane().pnlVariations->isVisible());
    // Hiding is a matter of display only: the rows are still filled, one for each master.
    EXPECT_EQ(Pane().vstMasters->topLevelItemCount(), fOwner->Font().FontMasters()->Count());
}

// Has no shared owner. The test builds its own on Inter as a local, which is gone before the base
// tear-down runs.
class DesignerPreviewVariable : public qm::testing::TTempHomeFolderTest {};

TEST_F(DesignerPreviewVariable, InterAtWeight650ShapesAsHarfBuzzAndIsDarkInAStem) {
    TPreviewOwner owner(kInterRoman);
    ASSERT_TRUE(owner.Loaded());
    TDesignerPreviewPane& pane = *owner.Pane;
    EXPECT_TRUE(pane.pnlVariations->isVisible());
    ASSERT_GT(pane.vstMasters->topLevelItemCount(), 1);
    // At 72 points and 96 DPI an em is 96 pixels, which makes the stem of "I" wide enough to
    // sample a pixel inside it.
    pane.sePreviewSize->setValue(72);

    std::vector<TVarTuple> shown;
    pane.fOnShowLocation = [&](const TVarTuple& aTuple) { shown.push_back(aTuple); };
    // A single axis value in design units. They equal user units in this font, so the same number
    // can go to HarfBuzz as wght=650.
    const TVarCoordinates at650{650.0f};
    // Set-up may already have reported changes, so only the difference is tested.
    const int32_t changes = owner.LayerChanges;
    pane.SetVariationCoordinates(at650);
    EXPECT_EQ(owner.LayerChanges, changes + 1);
    // No master lies at 650, so no row may stay selected and the layer must hold something other
    // than a master.
    EXPECT_TRUE(pane.vstMasters->selectedItems().isEmpty());
    EXPECT_FALSE(owner.Layer().Layer()->IsMaster());

    // The program's default features have cpsp, which HarfBuzz leaves off: off here too.
    ASSERT_TRUE(owner.Features().RemoveFeature(TOpenTypeFeatureTagRec(FeatureTag("cpsp"))));
    const std::string text = "AVAT office";
    owner.Show(Utf8ToUtf16(text));
    const std::vector<THarfBuzzGlyph> expected = HarfBuzzGlyphs(kInterRoman, text, "wght=650");
    const std::vector<TGlyphPositioning*> records = owner.Records();
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(Utf16ToUtf8(records[i]->GlyphName()), expected[i].Name) << i;
        // The pane keeps a glyph's own width apart from the change made by lookups, while HarfBuzz
        // reports the sum. A width of 1400 kerned by -80 has to match an advance of 1320.
        EXPECT_EQ(records[i]->AdvanceWidth() + records[i]->XAdvance(), expected[i].Advance)
            << expected[i].Name;
    }
    // The default advances differ: the location took effect.
    const std::vector<THarfBuzzGlyph> regular = HarfBuzzGlyphs(kInterRoman, text, "");
    ASSERT_EQ(regular.size(), expected.size());
    // Compares HarfBuzz with itself for the first "A". If 650 gave the default widths, the loop
    // above would pass even with the location ignored.
    EXPECT_NE(regular[0].Advance, expected[0].Advance);

    // An "I": dark in the middle of its stem, light left of it and above the text.
    owner.Show(u"I");
    ASSERT_EQ(owner.Records().size(), 1u);
    TGlyphPositioning* stem = owner.Records().front();
    const TDoubleRect box = stem->OutlineBoundingBox();
    const QImage picture = pane.pbPreview->grab().toImage();
    const QPoint middle = TPreviewOwner::Middle(stem);
    // qGray runs from 0 for black to 255 for white. The limits 64 and 192 leave room for
    // antialiasing and still keep ink and paper apart.
    EXPECT_LT(qGray(picture.pixel(middle)), 64);
    // Four pixels left of the box keeps the sample off the blurred edge of the stem.
    EXPECT_GT(qGray(picture.pixel(static_cast<int>(box.Left) - 4, middle.y())), 192);
    EXPECT_GT(qGray(picture.pixel(middle.x(), 1)), 192);

    // At the default master's location its row is chosen, as a click on it would.
    const TVarCoordinates at400{400.0f};
    pane.SetVariationCoordinates(at400);
    // Landing exactly on a master must bring the selection back and make the layer that master
    // itself, not an instance with the same coordinates.
    ASSERT_EQ(pane.vstMasters->selectedItems().size(), 1);
    EXPECT_EQ(owner.Layer().Layer(), owner.Font().FontMasters()->DefaultMaster());
    // Checks only that a location was reported at some point, not how often or with which values.
    EXPECT_FALSE(shown.empty());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
