// The tour that scripts/screenshots.sh records (start, DejaVu Sans, panels shown, a second font, the glyph
// window of "a" fitted and mid-drag, the overview and a hint, the progress dialog, the add wizard, the
// designer's features frame and the layout explorer, the code editor): with QM_TOUR_FOLDER set, each step
// drives the real window and writes NN-name.png there; a step whose picture is missing or of one colour
// fails. Without the variable (as in ctest) the tour is skipped.

#include "app/main_form.h"
#include "ui/designer/codeeditor/code_editor_form.h"
#include "ui/designer/features_frame.h"
#include "ui/designer/featuresettree/feature_tree_widget.h"
#include "ui/designer/item_add_form.h"
#include "ui/designer/open_type_designer_search_form.h"
#include "ui/dialogs/progress_dialog.h"

#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "foundation/app_progress.h"
#include "foundation/application_settings.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "outline/glyph_layer.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "ui/glyphedit/controller_glyph.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/glyphedit/paint_box.h"
#include "ui/overview/result_set.h"
#include "ui/shell/image_module.h"
#include "ui/shell/shell_modules.h"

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
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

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
    picture(*editor, "16-code-editor");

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
    const QString file = QDir(fFolder).filePath(QStringLiteral("17-code-editor-completion.png"));
    EXPECT_TRUE(shot.save(file, "PNG"));
    EXPECT_TRUE(HasContent(QImage(file)));
    editor->Completer()->popup()->hide();

    editor->mmoSource->insertPlainText(QStringLiteral("ute;\n  sub f l by nosuchglyph;\n} liga;\n"));
    editor->done(mrOk);
    picture(*editor, "18-code-editor-error");
    editor->hide();
}

} // namespace
} // namespace QM_UNITY_ID
