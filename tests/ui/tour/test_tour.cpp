// The tour that scripts/screenshots.sh records (start, DejaVu Sans, panels shown, a second font, the glyph
// window of "a" fitted and mid-drag, the overview and a hint, the progress dialog, the add wizard, the
// designer's features frame, the layout explorer, the shaping proof window, the pair list, the code editor
// and the OpenType designer with its proof window): with QM_TOUR_FOLDER set, each step drives the real window
// and writes NN-name.png there; a step whose picture is missing or of one colour fails. Without the variable
// (as in ctest) the tour is skipped.

#include "app/main_form.h"
#include "ui/designer/codeeditor/code_editor_form.h"
#include "ui/designer/designer_preview.h"
#include "ui/designer/features_frame.h"
#include "ui/designer/featuresettree/feature_tree_widget.h"
#include "ui/designer/item_add_form.h"
#include "ui/designer/open_type_designer_form.h"
#include "ui/designer/open_type_designer_search_form.h"
#include "ui/designer/proof/designer_run_shaping.h"
#include "ui/designer/proofing_form.h"
#include "ui/dialogs/list_box_glyph_painters.h"
#include "ui/dialogs/progress_dialog.h"

#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "foundation/app_progress.h"
#include "foundation/application_settings.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_nodes.h"
#include "outline/glyph_layer.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/dialog_hooks.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "ui/glyphedit/controller_glyph.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/glyphedit/paint_box.h"
#include "ui/overview/result_set.h"
#include "ui/shell/image_module.h"
#include "ui/shell/shell_modules.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QHelpEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeView>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

void Settle(int aMilliseconds) {
    QEventLoop loop;
    QTimer::singleShot(aMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// More than one colour among a grid of samples.
bool HasContent(const QImage& aImage) {
    if (aImage.isNull()) {
        return false;
    }
    const QRgb first = aImage.pixel(0, 0);
    for (int y = 0; y < aImage.height(); y += 7) {
        for (int x = 0; x < aImage.width(); x += 7) {
            if (aImage.pixel(x, y) != first) {
                return true;
            }
        }
    }
    return false;
}

class Tour : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        const char* folder = std::getenv("QM_TOUR_FOLDER");
        if (folder == nullptr || *folder == '\0') {
            GTEST_SKIP() << "QM_TOUR_FOLDER is not set";
        }
        fFolder = QString::fromLocal8Bit(folder);
        ASSERT_TRUE(QDir().mkpath(fFolder));
        qm::testing::TTempHomeFolderTest::SetUp();
        qm::testing::TestApplication();
        fSettings.FactoryDefaults = true;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1400, 900);
        fForm->show();
        Settle(300);
    }
    void TearDown() override {
        SetShowMessageDialogHook({});
        fForm.reset();
        qm::testing::TTempHomeFolderTest::TearDown();
    }
    void Step(const char* aName) {
        Settle(300);
        const QImage picture = fForm->grab().toImage();
        const QString file = QDir(fFolder).filePath(QString::fromLatin1(aName) + QStringLiteral(".png"));
        ASSERT_TRUE(picture.save(file, "PNG")) << aName;
        EXPECT_TRUE(HasContent(QImage(file))) << aName << " is missing or of one colour";
    }

    QString fFolder;
    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
};

TEST_F(Tour, MainWindow) {
    SetShowMessageDialogHook([](std::u16string_view, TMsgDlgType, TMsgDlgButtons, int32_t) { return mrNo; });
    Step("01-start");
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    Step("02-dejavu-sans");
    for (QDockWidget* panel : fForm->findChildren<QDockWidget*>()) {
        if (panel->objectName() != QLatin1String("dpFind") && !panel->isFloating()) {
            panel->show();
        }
    }
    Step("03-panels-shown");
    fForm->OpenFontFile(u"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", -1);
    Step("04-second-font");

    // The glyph window of "a", fitted, then an on-curve point in the middle of a drag.
    TDockPanelFont* font = fForm->FontPanels().Items(0);
    const int32_t a = font->FontManager()->FontContainer()->GlyphIndexByName(u"a");
    ASSERT_GE(a, 0);
    TFrameGlyph& glyph = *fForm->OpenGlyphWindow(font->FrameFont(), a)->FrameGlyph();
    Step("05-glyph-window");
    glyph.Controller()->SetSelectionMode(TElementSelectionMode::smPoint);
    const TContour& contour =
        glyph.Controller()->ActiveLayer()->Outline()->Elements()[0]->AsPath()->Contour();
    int32_t index = 0;
    while (!contour.Items(index)->OnCurve) {
        ++index;
    }
    const TCoordinatePoint p = contour.Items(index)->Coordinate;
    const QPoint at(static_cast<int>(std::lround(glyph.UnitsToCanvasX(static_cast<float>(p.X)))),
                    static_cast<int>(std::lround(glyph.UnitsToCanvasY(static_cast<float>(p.Y)))));
    TZtcPaintBox* box = glyph.PaintBox();
    QTest::mousePress(box, Qt::LeftButton, {}, at);
    for (int32_t step = 1; step <= 10; ++step) {
        QTest::mouseMove(box, at + QPoint(4 * step, -3 * step));
    }
    Step("06-glyph-mid-drag");
    QTest::mouseRelease(box, Qt::LeftButton, {}, at + QPoint(40, -30));
}

// The font overview: the category tree beside the grid of DejaVu Sans, then the hint of the cell of "a".
TEST_F(Tour, Overview) {
    SetShowMessageDialogHook([](std::u16string_view, TMsgDlgType, TMsgDlgButtons, int32_t) { return mrNo; });
    for (QDockWidget* panel : fForm->findChildren<QDockWidget*>()) {
        panel->hide();
    }
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    Step("20-overview");
    TGlyphListView& grid = *fForm->FontPanels().Items(0)->FrameFont()->GlyphListView();
    int32_t a = -1;
    for (int32_t i = 0; i < grid.ItemCount() && a < 0; ++i) {
        if (grid.RowOf(i)->Name() == u"a") {
            a = i;
        }
    }
    ASSERT_GE(a, 0);
    grid.ClickItem(a, false, false);
    grid.ScrollNodeIntoView(a);
    const QPoint at = grid.ItemRect(a).center();
    QHelpEvent hint(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(grid.viewport(), &hint);
    ASSERT_NE(grid.HintWindow(), nullptr);
    EXPECT_TRUE(grid.HintWindow()->isVisible());
    Settle(300);
    // The hint is a window of its own: it is drawn onto the main window's picture where it stands.
    QImage picture = fForm->grab().toImage();
    {
        QPainter painter(&picture);
        painter.drawPixmap(fForm->mapFromGlobal(grid.HintWindow()->pos()), grid.HintWindow()->grab());
    }
    const QString file = QDir(fFolder).filePath(QStringLiteral("21-overview-hint.png"));
    ASSERT_TRUE(picture.save(file, "PNG"));
    EXPECT_TRUE(HasContent(QImage(file)));
}

// A worker that reports 40 % and holds there until it is cancelled.
class THeldAtFortyPercent : public TProgressThreadEx {
public:
    THeldAtFortyPercent() : TProgressThreadEx(u"THeldAtFortyPercent") {}
    ~THeldAtFortyPercent() override { StopThread(); }

protected:
    void DoWork() override {
        ReportProgress(u"Reading the glyph outlines of DejaVu Sans", 40, true);
        while (!Aborted()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_F(Tour, ProgressDialog) {
    if (!TApplicationProgressManager::HasApplicationProgress()) {
        ApplicationProgressUnitInitializer(TInitializerEvent::ieInitialize);
    }
    TMainThreadQueue::SetWakeMainThread([] {
        QMetaObject::invokeMethod(
            qApp, [] { TMainThreadQueue::CheckSynchronize(0); }, Qt::QueuedConnection);
    });
    InstallProgressDialog();
    THeldAtFortyPercent worker;
    bool pictured = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<TProgressDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || pictured || dialog->ProgressBar1->value() != 40) {
            return;
        }
        pictured = true;
        poll.stop();
        Settle(300);
        const QString file = QDir(fFolder).filePath(QStringLiteral("07-progress-dialog.png"));
        EXPECT_TRUE(dialog->grab().toImage().save(file, "PNG"));
        EXPECT_TRUE(HasContent(QImage(file))) << "07-progress-dialog is missing or of one colour";
        dialog->btnCancel->click();
    });
    poll.start(10);
    const TActionStatus status = RunWithProgressDialog(nullptr, worker, u"Opening font file");
    RemoveProgressDialog();
    TMainThreadQueue::SetWakeMainThread({});
    EXPECT_TRUE(pictured);
    EXPECT_EQ(status.fResult, TActionResult::arCancelled);
}

// The add wizard over DejaVu Sans' layout, page by page: a script (nothing selected), its language after
// Syriac is chosen, a feature of latn's default language system, a lookup of its kern feature. Every
// wizard is cancelled.
TEST_F(Tour, ItemAddWizard) {
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    TOpenTypeFeatureSet* set = fForm->FontPanels().Items(0)->FontManager()->FontContainer()->FeatureSet();
    TOpenTypeFeatureScript* latn = set->Scripts()->FindByEnum(ScriptTag("latn"));
    ASSERT_NE(latn, nullptr);
    ASSERT_NE(latn->DefaultLanguage(), nullptr);
    TOpenTypeFeature* kern =
        latn->DefaultLanguage()->Features()->FindByTag(TOpenTypeFeatureTagRec(FeatureTag("kern")));
    ASSERT_NE(kern, nullptr);
    auto picture = [&](TOpenTypeItemAddFrm& aWizard, const char* aName) {
        aWizard.show();
        Settle(300);
        const QString file = QDir(fFolder).filePath(QString::fromLatin1(aName) + QStringLiteral(".png"));
        EXPECT_TRUE(aWizard.grab().toImage().save(file, "PNG")) << aName;
        EXPECT_TRUE(HasContent(QImage(file))) << aName << " is missing or of one colour";
    };
    {
        auto wizard = CreateZtForm<TOpenTypeItemAddFrm>(fForm.get());
        wizard->Initialize(set);
        picture(*wizard, "08-add-script");
        const int syriac = wizard->lbKnownScripts->findText(QStringLiteral("Syriac (syrc)"));
        ASSERT_GE(syriac, 0);
        wizard->lbKnownScripts->setCurrentIndex(syriac);
        wizard->rbKnownScript->setChecked(true);
        wizard->btnNext->click();
        ASSERT_EQ(wizard->CurrentPage(), TItemAddPage::ipLanguage);
        picture(*wizard, "09-add-language");
        wizard->btnCancel->click();
    }
    {
        auto wizard = CreateZtForm<TOpenTypeItemAddFrm>(fForm.get());
        wizard->fScript = latn;
        wizard->fLanguage = latn->DefaultLanguage();
        wizard->Initialize(set);
        picture(*wizard, "10-add-feature");
        wizard->btnCancel->click();
    }
    {
        auto wizard = CreateZtForm<TOpenTypeItemAddFrm>(fForm.get());
        wizard->fScript = latn;
        wizard->fLanguage = latn->DefaultLanguage();
        wizard->fFeature = kern;
        wizard->Initialize(set);
        picture(*wizard, "11-add-lookup");
        wizard->btnCancel->click();
    }
}

// The shaping proof window over Gentium Plus' "office", shaped as the designer shapes its preview, with
// the breakpoint stepped to the liga lookup: the rows coloured up to it, the picture of the run before
// the ligature, the output line.
TEST_F(Tour, ProofWindow) {
    fForm->OpenFontFile(u"/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf", -1);
    TTrueTypeFontManager* manager = fForm->FontPanels().Items(0)->FontManager();
    TFontContainer* font = manager->FontContainer();
    TShellModules modules;
    modules.SetImages(std::make_unique<Tdm>());
    TBaseLayerInstance layer;
    layer.SetLayer(font->FontMasters()->DefaultMaster());
    TDesignerRunInput input;
    input.FeatureSet = font->FeatureSet();
    input.Script = font->FeatureSet()->Scripts()->FindByEnum(ScriptTag("latn"));
    input.Language = input.Script != nullptr ? input.Script->DefaultLanguage() : nullptr;
    input.FeatureTags.AddDefaultFeatures();
    input.Text = u"office";
    TGlyphRun complete(font);
    TGlyphRun breakpoint(font);
    auto proof = CreateZtForm<TOpenTypeDesignerProofingForm>(nullptr, manager, &layer);
    proof->setWindowTitle(QStringLiteral("Shaping Proof"));
    proof->resize(760, 640);
    proof->acCompact->setChecked(false);
    proof->acSpecialFill->setChecked(true);
    proof->seFontSize->setValue(64);
    proof->splContent->setSizes({330, 280});
    const auto aboutToChange = [&](TGlyphRun* aRun) { proof->RunAboutToChange(aRun); };
    proof->fDebugDataOnSetBreakPoint = [&](QObject*, TOTLFDebugBase* aItem) {
        const int32_t index = aItem != nullptr ? aItem->InternalIndex() : -1;
        complete.SetBreakPoint(index);
        breakpoint.SetBreakPoint(index);
        ShapeDesignerRun(breakpoint, input, true, aboutToChange);
        proof->UpdateGlyphRunBreakPoint(&breakpoint);
    };
    proof->show();
    ShapeDesignerRun(complete, input, false, aboutToChange);
    proof->UpdatePreviewSettings(64);
    proof->UpdateGlyphRunComplete(&complete);
    ShapeDesignerRun(breakpoint, input, true, aboutToChange);
    proof->UpdateGlyphRunBreakPoint(&breakpoint);
    // "Restart", then "Lookup" until the breakpoint is on the lookup under the liga feature.
    proof->acRestart->trigger();
    bool atLiga = false;
    for (int32_t step = 0; step < 100 && !atLiga; ++step) {
        proof->acNextLookup->trigger();
        const int32_t node = proof->Tree().BreakpointNode();
        if (node < 0) {
            break;
        }
        const int32_t parent = proof->Tree().Node(node).Parent;
        const auto* feature = dynamic_cast<const TOTLFDebugFeature*>(proof->Tree().Item(parent));
        atLiga = feature != nullptr && feature->DisplayName().find(u"(liga)") != std::u16string::npos;
    }
    EXPECT_TRUE(atLiga);
    Settle(300);
    const QString file = QDir(fFolder).filePath(QStringLiteral("16-proof-window.png"));
    EXPECT_TRUE(proof->grab().toImage().save(file, "PNG"));
    EXPECT_TRUE(HasContent(QImage(file))) << "16-proof-window is missing or of one colour";
    proof.reset();
}

// The designer's features frame over DejaVu Sans' layout with the first lookup of latn's kern feature
// selected, its context menu, and the layout explorer's result for "A", then with "Filter GPOS" on.
TEST_F(Tour, FeaturesFrameAndExplorer) {
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    TTrueTypeFontManager* manager = fForm->FontPanels().Items(0)->FontManager();
    TOpenTypeFeatureSet* set = manager->FontContainer()->FeatureSet();
    auto picture = [&](QWidget& aWidget, const char* aName) {
        Settle(300);
        const QString file = QDir(fFolder).filePath(QString::fromLatin1(aName) + QStringLiteral(".png"));
        EXPECT_TRUE(aWidget.grab().toImage().save(file, "PNG")) << aName;
        EXPECT_TRUE(HasContent(QImage(file))) << aName << " is missing or of one colour";
    };
    // The program's icons, as the start-up makes them.
    TShellModules modules;
    modules.SetImages(std::make_unique<Tdm>());
    std::unique_ptr<TFeaturesFrame> frame(CreateZtFrame<TFeaturesFrame>(nullptr, &fSettings));
    frame->resize(340, 640);
    frame->show();
    frame->Rebuild(set, true, false);
    TVirtualKerningFeatureTree& tree = frame->Tree();
    TFeatureTreeNodes& nodes = tree.Nodes();
    TFeatureTreeNode* kernLookup = nullptr;
    for (TFeatureTreeNode* node = nodes.GetFirst(); node != nullptr && kernLookup == nullptr;
         node = nodes.GetNext(node)) {
        auto* lookup = dynamic_cast<TLookupNodeData*>(node->Data());
        auto* feature =
            node->Parent() != nullptr ? dynamic_cast<TFeatureNodeData*>(node->Parent()->Data()) : nullptr;
        if (lookup != nullptr && feature != nullptr &&
            feature->fFeature->Tag().Signature == FeatureTag("kern")) {
            kernLookup = node;
        }
    }
    ASSERT_NE(kernLookup, nullptr);
    nodes.SelectOnly(kernLookup);
    nodes.SetFocusedNode(kernLookup);
    frame->TreeWidget()->ShowFocusedNode(true, true);
    frame->FeaturesUpdateActions();
    picture(*frame, "12-features-frame");
    frame->PreparePopup();
    frame->pmFeatures->popup(frame->mapToGlobal(QPoint(60, 200)));
    picture(*frame->pmFeatures, "13-features-menu");
    frame->pmFeatures->hide();

    auto explorer = CreateZtForm<TOpenTypeDesignerSearchForm>(frame.get(), manager, set);
    explorer->resize(420, 560);
    explorer->show();
    explorer->edSearch->setEditText(QStringLiteral("A"));
    picture(*explorer, "14-explorer");
    explorer->acFilterGPOS->trigger();
    picture(*explorer, "15-explorer-filter-gpos");
}

// The pairs of DejaVu Sans's first kerning subtable as the designer's pair list paints them.
TEST_F(Tour, PairList) {
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    TFontContainer& font = *fForm->FontPanels().Items(0)->FontManager()->FontContainer();
    TOpenTypeFeatureSet* set = font.FeatureSet();
    TGPOSPairLookupSub* sub = nullptr;
    for (int32_t i = 0; i < set->Lookups()->Count() && sub == nullptr; ++i) {
        auto* lookup = dynamic_cast<TGPOSPairLookup*>(set->Lookups()->Items(i));
        if (lookup != nullptr && lookup->SubTables().Count() > 0) {
            sub = dynamic_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(0));
        }
    }
    ASSERT_NE(sub, nullptr);
    std::vector<TGPOSPair*> pairs;
    for (TGPOSPair* pair : sub->Items()) {
        pairs.push_back(pair);
    }
    ASSERT_FALSE(pairs.empty());
    QListView list;
    TListBoxGlyphPainterPairGroup painter(list, font, nullptr);
    painter.fOnGetPairGroup = [&pairs](TAbstractGlyphPainter&, int32_t aIndex, TGPOSPair*& aPair, bool& aRTL,
                                       bool& aFound) {
        if (aIndex >= 0 && aIndex < static_cast<int32_t>(pairs.size())) {
            aPair = pairs[static_cast<size_t>(aIndex)];
            aRTL = false;
            aFound = true;
        }
    };
    painter.SetItemCount(static_cast<int32_t>(pairs.size()));
    list.resize(420, 600);
    list.show();
    list.setCurrentIndex(list.model()->index(2, 0));
    Settle(300);
    const QString file = QDir(fFolder).filePath(QStringLiteral("17-pair-list.png"));
    EXPECT_TRUE(list.grab().toImage().save(file, "PNG"));
    EXPECT_TRUE(HasContent(QImage(file))) << "17-pair-list is missing or of one colour";
}

// The layout code editor over DejaVu Sans' whole layout as a feature file, its completion list for
// "Aac", then a broken rule refused on OK: the output list and the caret on the first error.
TEST_F(Tour, CodeEditor) {
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    TTrueTypeFontManager* manager = fForm->FontPanels().Items(0)->FontManager();
    TOpenTypeFeatureSet copy(manager->FontContainer());
    copy.AssignQM14(manager->FontContainer()->FeatureSet());
    auto picture = [&](QWidget& aWidget, const char* aName) {
        Settle(300);
        const QString file = QDir(fFolder).filePath(QString::fromLatin1(aName) + QStringLiteral(".png"));
        EXPECT_TRUE(aWidget.grab().toImage().save(file, "PNG")) << aName;
        EXPECT_TRUE(HasContent(QImage(file))) << aName << " is missing or of one colour";
    };
    SetShowMessageDialogHook([](std::u16string_view, TMsgDlgType, TMsgDlgButtons, int32_t) { return mrOk; });
    auto editor = CreateZtForm<TCodeEditorForm>(fForm.get(), manager, &copy);
    editor->Initialize();
    editor->resize(900, 640);
    editor->show();
    picture(*editor, "18-code-editor");

    editor->mmoSource->moveCursor(QTextCursor::End);
    editor->mmoSource->insertPlainText(QStringLiteral("\nfeature liga {\n  sub f f by Aac"));
    editor->mmoSource->setFocus();
    editor->ShowCompletion();
    Settle(300);
    QImage shot = editor->grab().toImage();
    {
        // The list is a window of its own: drawn into the editor's picture where it stands.
        QWidget* popup = editor->Completer()->popup();
        QPainter painter(&shot);
        painter.drawImage(editor->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab().toImage());
    }
    const QString file = QDir(fFolder).filePath(QStringLiteral("19-code-editor-completion.png"));
    EXPECT_TRUE(shot.save(file, "PNG"));
    EXPECT_TRUE(HasContent(QImage(file)));
    editor->Completer()->popup()->hide();

    editor->mmoSource->insertPlainText(QStringLiteral("ute;\n  sub f l by nosuchglyph;\n} liga;\n"));
    editor->done(mrOk);
    picture(*editor, "22-code-editor-error");
    editor->hide();
}

// The OpenType designer over DejaVu Sans, opened as the Font menu opens it: a pair lookup's page and the
// preview of "AVAT office" under it; then its proof window over "office" at the ligature lookup, and the
// designer with that lookup under edit.
TEST_F(Tour, Designer) {
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    TTrueTypeFontManager* manager = fForm->FontPanels().Items(0)->FontManager();
    TShellModules modules;
    modules.SetImages(std::make_unique<Tdm>());
    bool shown = false;
    QTimer::singleShot(300, [&] {
        auto* designer = dynamic_cast<TOpenTypeDesignerForm*>(QApplication::activeModalWidget());
        if (designer == nullptr) {
            return;
        }
        shown = true;
        TOpenTypeFeatureSet* set = designer->FeatureSet();
        for (int32_t i = 0; i < set->Lookups()->Count(); ++i) {
            TAbstractFeatureSetLookup* lookup = set->Lookups()->Items(i);
            if (lookup->GetLookupType() == 2 && lookup->SubTables().Count() > 0) {
                designer->FeaturesFrame1->Tree().SetActiveLookupInLookupsCategory(lookup);
                break;
            }
        }
        designer->Preview()->SetPreviewText(u"AVAT office");
        designer->Preview()->FlushPreview();
        Settle(300);
        const QString file = QDir(fFolder).filePath(QStringLiteral("23-designer.png"));
        EXPECT_TRUE(designer->grab().toImage().save(file, "PNG"));
        EXPECT_TRUE(HasContent(QImage(file))) << "23-designer is missing or of one colour";

        // The proof window over the preview of "office", stepped from "Restart" lookup by lookup until the
        // ligature shows; the ligature lookup's row is focused, so the designer has that lookup under edit.
        designer->Preview()->SetPreviewText(u"office");
        designer->FeaturesFrame1->acProofing->trigger();
        designer->Preview()->FlushPreview();
        TOpenTypeDesignerProofingForm* proof = designer->ProofingForm();
        proof->resize(760, 620);
        proof->acRestart->trigger();
        designer->Preview()->FlushPreview();
        for (int32_t step = 0;
             step < 200 && !proof->edPreviewOutput->text().contains(QStringLiteral("uniFB03")); ++step) {
            proof->acNextLookup->trigger();
            designer->Preview()->FlushPreview();
        }
        // The ligature's row focused: the designer puts its lookup under edit.
        for (int32_t node = 0; node < proof->Tree().Count(); ++node) {
            const auto* item = dynamic_cast<const TOTLFDebugLookup*>(proof->Tree().Item(node));
            if (item != nullptr && item->Lookup()->GetLookupType() == 14) {
                proof->vstProofing->setCurrentIndex(proof->Model().IndexOf(node));
                break;
            }
        }
        Settle(300);
        const QString proofFile = QDir(fFolder).filePath(QStringLiteral("24-designer-proof.png"));
        EXPECT_TRUE(proof->grab().toImage().save(proofFile, "PNG"));
        EXPECT_TRUE(HasContent(QImage(proofFile))) << "24-designer-proof is missing or of one colour";
        const QString lookupFile = QDir(fFolder).filePath(QStringLiteral("25-designer-proof-lookup.png"));
        EXPECT_TRUE(designer->grab().toImage().save(lookupFile, "PNG"));
        EXPECT_TRUE(HasContent(QImage(lookupFile))) << "25-designer-proof-lookup is missing or of one colour";
        proof->hide();
        designer->btnCancel->click();
    });
    // The tests' dialog providers answer every request; this one opens the designer as the program does.
    const TShowDialogHookScope hook([this](std::u16string_view aClass, TDialogRequest& aRequest) {
        return aClass == TOpenTypeDesignerRequest::kDialogClass
                   ? ShowOpenTypeDesignerForm(aRequest, fForm.get())
                   : mrCancel;
    });
    manager->ShowOpenTypeDesigner(false);
    EXPECT_TRUE(shown) << "the designer did not come up";
}

} // namespace
} // namespace QM_UNITY_ID
