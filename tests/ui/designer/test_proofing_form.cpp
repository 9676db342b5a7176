// The shaping proof window on DejaVu Sans, offscreen, fed by a test owner that shapes as the designer
// will: stepping with the actions and the rows' backgrounds, compact rows, the filter with picking in the
// picture (a click that moves 3 px, a 4 px box, Shift), Ctrl + wheel at the spin's limit, the events to
// the designer, the window's settings and placement, and the runs reshaped under the rows and the filter
// list (RunAboutToChange), also a hundred times over a long Arabic text.

#include "ui/designer/proof_window_fixture.h"

#include "layout/shaping/run/script_segment.h"
#include "support/temp_folder.h"
#include "ui/dialogs/dialog_scaling.h"
#include "ui/shell/window_placement.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace proof_test;

class ProofWindow : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        fOwner = std::make_unique<TProofOwner>(kDejaVuSans, ScriptTag("latn"));
        ASSERT_TRUE(fOwner->Loaded());
        Form().acFilter->setChecked(false);
        Form().acCompact->setChecked(false);
        Form().seFontSize->setValue(32);
    }
    void TearDown() override {
        fOwner.reset();
        TTempHomeFolderTest::TearDown();
    }
    TOpenTypeDesignerProofingForm& Form() { return *fOwner->Form; }
    const TProofTree& Tree() { return Form().Tree(); }
    void Show(const char16_t* aText) {
        Form().show();
        fOwner->SetText(aText);
        QApplication::processEvents();
    }
    // The node of the first row whose text starts with aText, -1 when none.
    int32_t Row(const std::u16string& aText) {
        for (int32_t node = 0; node < Tree().Count(); ++node) {
            if (Tree().Item(node)->DisplayName().starts_with(aText)) {
                return node;
            }
        }
        return -1;
    }
    std::vector<std::string> ShownRows() {
        std::vector<std::string> rows;
        for (int32_t node = 0; node < Tree().Count(); ++node) {
            if (Form().RowShown(node)) {
                rows.push_back(Utf16ToUtf8(Tree().Item(node)->DisplayName()));
            }
        }
        return rows;
    }
    QVariant Background(int32_t aNode) {
        return Form().Model().data(Form().Model().IndexOf(aNode), Qt::BackgroundRole);
    }
    // The middle of a glyph's outline box in the picture.
    QPoint Middle(int32_t aIndex) {
        const TDoubleRect box = (*fOwner->Breakpoint()[0])[aIndex]->OutlineBoundingBox();
        return {static_cast<int>((box.Left + box.Right) / 2), static_cast<int>((box.Top + box.Bottom) / 2)};
    }
    void Wheel(QWidget* aWidget, int aDelta, Qt::KeyboardModifiers aModifiers) {
        const QPointF at(5, 5);
        QWheelEvent wheel(at, aWidget->mapToGlobal(at), QPoint(), QPoint(0, aDelta), Qt::NoButton, aModifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(aWidget, &wheel);
    }

    std::unique_ptr<TProofOwner> fOwner;
};

TEST_F(ProofWindow, NothingWithoutACompleteRunOrWhileHidden) {
    Form().show();
    Form().FillProofing();
    EXPECT_EQ(Tree().Count(), 0);
    EXPECT_EQ(Form().Model().rowCount(), 0);
    Form().hide();
    fOwner->SetText(u"fi");
    // Hidden: the run is taken, the rows wait for the window to show.
    EXPECT_EQ(Form().GlyphRunComplete(), &fOwner->Complete());
    EXPECT_EQ(Tree().Count(), 0);
    EXPECT_EQ(fOwner->Output(), "");
    Form().show();
    QApplication::processEvents();
    EXPECT_GT(Tree().Count(), 0);
    EXPECT_FALSE(Form().Picture().isNull());
    EXPECT_EQ(fOwner->Output(), "/fi");
    // Every row is expanded.
    EXPECT_TRUE(Form().vstProofing->isExpanded(Form().Model().IndexOf(0)));
}

TEST_F(ProofWindow, SteppingByLookupAndItem) {
    std::vector<std::string> selected;
    Form().fDebugDataOnSelectItem = [&](QObject* aSender, TOTLFDebugBase* aItem) {
        EXPECT_EQ(aSender, &Form());
        selected.push_back(Utf16ToUtf8(aItem->DisplayName()));
    };
    Show(u"AVAT office");
    const int32_t liga = Row(u"Ligature");
    const int32_t kern = Row(u"PairAdjustment");
    const int32_t ffi = Row(u"Index 6 : f f i");
    const int32_t output = Row(u"Output:");
    ASSERT_GE(liga, 0);
    ASSERT_GT(kern, liga);
    ASSERT_GT(ffi, liga);
    // Without a breakpoint no row is coloured.
    EXPECT_FALSE(Background(liga).isValid());

    Form().acRestart->trigger();
    EXPECT_EQ(Tree().BreakpointNode(), 0);
    EXPECT_EQ(fOwner->Output(), "/A/V/A/T/space/o/f/f/i/c/e");
    Form().acNextLookup->trigger();
    EXPECT_EQ(Tree().BreakpointNode(), liga);
    EXPECT_EQ(Form().Model().NodeOf(Form().vstProofing->currentIndex()), liga);
    EXPECT_EQ(fOwner->Output(), "/A/V/A/T/space/o/f/f/i/c/e");
    // Processed and at-breakpoint rows RGB(166, 202, 240); the rows after it the window colour.
    EXPECT_EQ(Background(0).value<QColor>(), QColor(166, 202, 240));
    EXPECT_EQ(Background(liga).value<QColor>(), QColor(166, 202, 240));
    EXPECT_EQ(Background(output).value<QColor>(), Form().palette().color(QPalette::Base));
    Form().acNextMatch->trigger();
    EXPECT_EQ(Tree().BreakpointNode(), ffi);
    Form().acNextLookup->trigger();
    EXPECT_EQ(Tree().BreakpointNode(), kern);
    EXPECT_EQ(fOwner->Output(), "/A/V/A/T/space/o/uniFB03/c/e");
    // "Next" past the last lookup runs to the end and clears the breakpoint.
    Form().acNextLookup->trigger();
    EXPECT_EQ(Tree().BreakpointNode(), -1);
    EXPECT_EQ(fOwner->Complete().BreakPointIndex(), -1);
    EXPECT_FALSE(Background(liga).isValid());
    // "Previous" from no breakpoint starts at the last row; before the first lookup it does nothing.
    Form().acPreviousLookup->trigger();
    EXPECT_EQ(Tree().BreakpointNode(), kern);
    Form().acPreviousLookup->trigger();
    EXPECT_EQ(Tree().BreakpointNode(), liga);
    const int32_t calls = fOwner->BreakpointCalls;
    Form().acPreviousLookup->trigger();
    Form().acPreviousMatch->trigger();
    EXPECT_EQ(fOwner->BreakpointCalls, calls);
    EXPECT_EQ(Tree().BreakpointNode(), liga);
    // "Selected", a double click and Space take the selected row; "Complete" runs to the end.
    Form().vstProofing->setCurrentIndex(Form().Model().IndexOf(ffi));
    EXPECT_EQ(selected.back(), Utf16ToUtf8(Tree().Item(ffi)->DisplayName()));
    Form().acBreakpoint->trigger();
    EXPECT_EQ(Tree().BreakpointNode(), ffi);
    Form().vstProofing->setCurrentIndex(Form().Model().IndexOf(kern));
    QTest::keyClick(Form().vstProofing, Qt::Key_Space);
    EXPECT_EQ(Tree().BreakpointNode(), kern);
    Form().vstProofing->setCurrentIndex(Form().Model().IndexOf(liga));
    const QRect rect = Form().vstProofing->visualRect(Form().Model().IndexOf(liga));
    QTest::mouseClick(Form().vstProofing->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(Form().vstProofing->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Tree().BreakpointNode(), liga);
    Form().acComplete->trigger();
    EXPECT_EQ(Tree().BreakpointNode(), -1);
    EXPECT_EQ(fOwner->Output(), "/A/V/A/T/space/o/uniFB03/c/e");
}

TEST_F(ProofWindow, CompactRows) {
    Show(u"AVAT office");
    const int32_t full = Tree().Count();
    EXPECT_GE(Row(u"Info: Class based match"), 0);
    Form().acCompact->trigger();
    EXPECT_TRUE(Form().acCompact->isChecked());
    EXPECT_LT(Tree().Count(), full);
    EXPECT_EQ(Row(u"Info: Class based match"), -1);
    // The rows are the model's.
    EXPECT_EQ(Form().Model().rowCount(), static_cast<int>(Tree().TopNodes().size()));
    for (int32_t node = 0; node < Tree().Count(); ++node) {
        EXPECT_FALSE(ProofItemSkipped(*Tree().Item(node), true));
    }
    Form().acCompact->trigger();
    EXPECT_EQ(Tree().Count(), full);
}

TEST_F(ProofWindow, FilterByPickingInThePicture) {
    Show(u"AVAT office");
    const std::vector<std::string> all = ShownRows();
    QWidget* picture = Form().imPreview;
    const QPoint a = Middle(0);
    // Without "Filter" a click picks nothing.
    QTest::mouseClick(picture, Qt::LeftButton, {}, a);
    EXPECT_EQ(Form().FilterList().Count(), 0);

    Form().acFilter->trigger();
    ASSERT_TRUE(Form().acFilter->isChecked());
    EXPECT_EQ(ShownRows(), all);
    // A press and release 3 px apart is a click: the glyph at the point, A at 0 (kerned with V only).
    QTest::mousePress(picture, Qt::LeftButton, {}, a);
    QTest::mouseMove(picture, a + QPoint(3, 0));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, a + QPoint(3, 0));
    ASSERT_EQ(Form().FilterList().Count(), 1);
    EXPECT_EQ(Form().FilterList()[0], (*fOwner->Breakpoint()[0])[0]);
    const std::vector<std::string> onA{"Cluster: Latin - using features from Latin (latn) Default",
                                       "kern2 (kern)", "PairAdjustment1 (PairAdjustment)",
                                       "Index 0 1 : A V -> kern value (-131)"};
    EXPECT_EQ(ShownRows(), onA);
    // Across the gap between A and V, a box of 4 px takes both, where a click takes A.
    const TDoubleRect boxA = (*fOwner->Breakpoint()[0])[0]->OutlineBoundingBox();
    const TDoubleRect boxV = (*fOwner->Breakpoint()[0])[1]->OutlineBoundingBox();
    const QPoint overlap(static_cast<int>(std::lround(boxA.Right)) - 2, a.y());
    ASSERT_LT(boxV.Left, overlap.x() + 4);
    QTest::mouseClick(picture, Qt::LeftButton, {}, overlap);
    ASSERT_EQ(Form().FilterList().Count(), 1);
    EXPECT_EQ(ShownRows(), onA);
    QTest::mousePress(picture, Qt::LeftButton, {}, overlap);
    QTest::mouseMove(picture, overlap + QPoint(4, 4));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, overlap + QPoint(4, 4));
    EXPECT_EQ(Form().FilterList().Count(), 2);
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{onA[0], onA[1], onA[2], onA[3],
                                                     "Index 1 2 : V A -> kern value (-131)"}));
    // Shift adds: T (kerned after A at 2) joins.
    QTest::mouseClick(picture, Qt::LeftButton, {}, a);
    ASSERT_EQ(Form().FilterList().Count(), 1);
    QTest::mouseClick(picture, Qt::LeftButton, Qt::ShiftModifier, Middle(3));
    EXPECT_EQ(Form().FilterList().Count(), 2);
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{onA[0], onA[1], onA[2], onA[3],
                                                     "Index 2 3 : A T -> kern value (-159)"}));
    // The ligature: its substitution row.
    QTest::mouseClick(picture, Qt::LeftButton, {}, Middle(6));
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{onA[0], "liga2 (liga)", "Ligature6 (Ligature)",
                                                     "Index 6 : f f i  -> uniFB03"}));
    // Empty space without Shift empties the filter: every row again.
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(2, picture->height() - 2));
    EXPECT_EQ(Form().FilterList().Count(), 0);
    EXPECT_EQ(ShownRows(), all);
    // Turning the filter off shows every row while the list stays.
    QTest::mouseClick(picture, Qt::LeftButton, {}, a);
    EXPECT_NE(ShownRows(), all);
    Form().acFilter->trigger();
    EXPECT_EQ(Form().FilterList().Count(), 1);
    EXPECT_EQ(ShownRows(), all);
    // A breakpoint move empties the list and shows every row.
    Form().acFilter->trigger();
    EXPECT_NE(ShownRows(), all);
    Form().acNextLookup->trigger();
    EXPECT_EQ(Form().FilterList().Count(), 0);
    EXPECT_EQ(ShownRows(), all);
    // Stepping passes over the rows the filter hides: with A picked, the only lookup row is kern's.
    Form().acComplete->trigger();
    QTest::mouseClick(picture, Qt::LeftButton, {}, a);
    Form().acNextLookup->trigger();
    EXPECT_EQ(Tree().BreakpointNode(), Row(u"PairAdjustment"));
}

TEST_F(ProofWindow, PickedGlyphsAreDrawnHighlighted) {
    Show(u"AVAT");
    Form().acSpecialFill->setChecked(false);
    Form().UpdatePreview();
    const QImage plain = Form().Picture();
    Form().acFilter->setChecked(true);
    // The middle of T's box lies on its stem.
    QTest::mouseClick(Form().imPreview, Qt::LeftButton, {}, Middle(3));
    ASSERT_EQ(Form().FilterList().Count(), 1);
    const QImage picked = Form().Picture();
    EXPECT_NE(plain, picked);
    EXPECT_EQ(picked.pixelColor(Middle(3)).rgb(), QColor::fromRgba(kProofHighlightColor).rgb());
    EXPECT_EQ(plain.pixelColor(Middle(3)).rgb(), Form().palette().color(QPalette::Text).rgb());
    // The margins stay RGB(192, 192, 192); the drawing area has the window colour.
    EXPECT_EQ(picked.pixelColor(2, 2).rgb(), QColor(192, 192, 192).rgb());
    EXPECT_EQ(picked.pixelColor(picked.width() - 3, picked.height() - 3).rgb(), QColor(192, 192, 192).rgb());
    EXPECT_EQ(picked.pixelColor(picked.width() - 15, picked.height() - 3).rgb(),
              Form().palette().color(QPalette::Base).rgb());
    Form().acSpecialFill->trigger();
    EXPECT_NE(Form().Picture(), picked);
}

TEST_F(ProofWindow, HintAndCursorOverGlyphs) {
    Show(u"office");
    QWidget* picture = Form().imPreview;
    QTest::mouseMove(picture, Middle(1));
    EXPECT_EQ(picture->toolTip(), QStringLiteral("uniFB03"));
    EXPECT_EQ(picture->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(picture, Middle(0));
    EXPECT_EQ(picture->toolTip(), QStringLiteral("o"));
    EXPECT_EQ(picture->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(picture, QPoint(2, 2));
    EXPECT_EQ(picture->toolTip(), QString());
}

TEST_F(ProofWindow, CtrlWheelChangesTheSizeWithinItsRange) {
    Show(u"fi");
    QSpinBox* size = Form().seFontSize;
    size->setValue(4);
    Wheel(Form().imPreview, -120, Qt::ControlModifier);
    EXPECT_EQ(size->value(), 4);
    Wheel(Form().imPreview, 120, Qt::ControlModifier);
    EXPECT_EQ(size->value(), 5);
    Wheel(Form().vstProofing->viewport(), 120, Qt::ControlModifier);
    EXPECT_EQ(size->value(), 6);
    // Without Ctrl the size stays.
    Wheel(Form().imPreview, 120, Qt::NoModifier);
    EXPECT_EQ(size->value(), 6);
    size->setValue(512);
    Wheel(Form().imPreview, 120, Qt::ControlModifier);
    EXPECT_EQ(size->value(), 512);
    EXPECT_EQ(size->minimum(), 4);
    EXPECT_EQ(size->maximum(), 512);
}

TEST_F(ProofWindow, SettingsAndPlacement) {
    EXPECT_EQ(Form().DragDistance(), ScaleFrom96DPI(3, Form().logicalDpiY()));
    Form().acFilter->setChecked(true);
    Form().acCompact->setChecked(true);
    Form().acSpecialFill->setChecked(false);
    Form().seFontSize->setValue(77);
    Form().setGeometry(120, 140, 500, 600);
    Form().splContent->setSizes({400, 200});
    const int previewHeight = Form().pnlPreview->height();
    fOwner->Form.reset();
    const TAppSettings& settings = fOwner->Settings();
    EXPECT_TRUE(settings.OpenTypeProofingFilter);
    EXPECT_TRUE(settings.OpenTypeProofingCompact);
    EXPECT_FALSE(settings.OpenTypeProofingSpecialFill);
    EXPECT_EQ(settings.OpenTypeProofingFontSize, 77);
    EXPECT_EQ(settings.OpenTypeProofingPreviewHeight, previewHeight);
    QWidget restored;
    EXPECT_TRUE(RestoreWindowPlacement(&restored, u"OTLP", false));
    EXPECT_EQ(restored.size(), QSize(500, 600));
    // A new window takes them back; the preview at most half the window's height.
    fOwner->Settings().OpenTypeProofingPreviewHeight = 5000;
    auto form = CreateZtForm<TOpenTypeDesignerProofingForm>(nullptr, &fOwner->Manager(), &fOwner->Layer());
    EXPECT_TRUE(form->acFilter->isChecked());
    EXPECT_TRUE(form->acCompact->isChecked());
    EXPECT_FALSE(form->acSpecialFill->isChecked());
    EXPECT_EQ(form->seFontSize->value(), 77);
    EXPECT_EQ(form->size(), QSize(500, 600));
    EXPECT_LE(form->splContent->sizes().value(1), 300);
    EXPECT_EQ(form->windowType(), Qt::Tool);
    // With an owner the window is a tool window over the owner's window.
    QWidget owner;
    QWidget* child = new QWidget(&owner);
    auto owned = CreateZtForm<TOpenTypeDesignerProofingForm>(child, &fOwner->Manager(), &fOwner->Layer());
    EXPECT_EQ(owned->parentWidget(), &owner);
    EXPECT_TRUE(owned->isWindow());
}

// The designer reshapes its runs in place: before each, the window drops the rows (complete run) or the
// filter list (breakpoint run).
TEST_F(ProofWindow, RunsReshapedUnderTheRowsAndTheFilterList) {
    Show(u"AVAT office");
    Form().acFilter->setChecked(true);
    QTest::mouseClick(Form().imPreview, Qt::LeftButton, {}, Middle(0));
    ASSERT_EQ(Form().FilterList().Count(), 1);
    Form().RunAboutToChange(&fOwner->Breakpoint());
    EXPECT_EQ(Form().FilterList().Count(), 0);
    EXPECT_EQ(Form().GlyphRunBreakpoint(), nullptr);
    EXPECT_GT(Tree().Count(), 0);
    Form().RunAboutToChange(&fOwner->Complete());
    EXPECT_EQ(Tree().Count(), 0);
    EXPECT_EQ(Form().Model().rowCount(), 0);
    // A click with the run gone picks nothing.
    QTest::mouseClick(Form().imPreview, Qt::LeftButton, {}, Middle(0));
    EXPECT_EQ(Form().FilterList().Count(), 0);
    fOwner->SetText(u"fi");
    EXPECT_GT(Tree().Count(), 0);
    EXPECT_EQ(fOwner->Output(), "/fi");
}

// A hundred reshapes of 300 Arabic characters with the window open, a glyph picked and the breakpoint
// moved between them; between each reshape and the hand-over of the run the window is used (the rows
// painted, the filter applied to the picked glyphs, the hint asked), so that a row or a picked glyph of
// the run's old trace or records would be read after the collector has them (run under the address
// sanitizer).
TEST_F(ProofWindow, HundredArabicReshapes) {
    TProofOwner owner(kNotoSansArabic, ScriptTag("arab"));
    ASSERT_TRUE(owner.Loaded());
    owner.Form->acFilter->setChecked(true);
    owner.Form->show();
    owner.BeforeHandOver = [&] {
        owner.Form->DoFilter();
        owner.Form->vstProofing->viewport()->repaint();
        QTest::mouseMove(owner.Form->imPreview, QPoint(40, 30));
    };
    // The middle of the outline box of the breakpoint run's glyph aIndex.
    const auto glyph = [&](int32_t aIndex) {
        const TScriptSegment& segment = *owner.Breakpoint()[0];
        const TDoubleRect box = segment[std::min(aIndex, segment.Count() - 1)]->OutlineBoundingBox();
        return QPoint(static_cast<int>((box.Left + box.Right) / 2),
                      static_cast<int>((box.Top + box.Bottom) / 2));
    };
    std::mt19937 random(7);
    int32_t picked = 0;
    for (int32_t round = 0; round < 100; ++round) {
        std::u16string text;
        for (int32_t i = 0; i < 300; ++i) {
            text += i % 7 == 6 ? u' ' : static_cast<char16_t>(0x0628 + random() % 35);
        }
        owner.SetText(text);
        ASSERT_GT(owner.Form->Tree().Count(), 0);
        if (round % 10 == 0) {
            owner.Form->acNextLookup->trigger();
            owner.Form->acNextMatch->trigger();
        }
        QTest::mouseClick(owner.Form->imPreview, Qt::LeftButton, {}, glyph(3));
        QTest::mouseClick(owner.Form->imPreview, Qt::LeftButton, Qt::ShiftModifier, glyph(12));
        picked += owner.Form->FilterList().Count() > 0 ? 1 : 0;
        QApplication::processEvents();
    }
    EXPECT_EQ(picked, 100);
    owner.Form->acComplete->trigger();
    EXPECT_FALSE(owner.Output().empty());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
