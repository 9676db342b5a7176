// The list-box glyph painters on a QListView over DejaVu Sans, offscreen, at a row height of 40: what
// the rows show (selection, ink colours of pairs, right to left, the arrow of a substitution), their
// hints and the type-ahead.

#include "ui/dialogs/list_box_glyph_painters.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "outline/glyph_layers.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/dialogs/glyph_painter_geometry.h"
#include "ui/shell/qt_test_application.h"
#include "variation/font_masters.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Pixel positions in the tests follow from this height: the glyph square is 40 wide, a single
// caption starts at 44 and pair captions start at 64.
constexpr int kRowHeight = 40;
constexpr QRgb kSelection = qRgb(209, 229, 252);

// Borrows the pair; fPairs owns it.
struct TPairRow {
    TGPOSPair* Pair;
    bool RTL;
};

// Puts one painter on a real view with a loaded font. A test builds its classes, lists and pairs
// through the helpers, installs a painter, sets its handler and item count, and then looks at
// grabbed rows or hints. The fixture owns what the helpers make, and the raw pointers they return
// are valid until TearDown.
class GlyphPainters : public testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        // Widgets need a running application object, so this comes before the view is made.
        testing::TestApplication();
        // SetUp runs once per test in the same process, while the main thread is registered only
        // the first time.
        if (!TMainThreadQueue::HasMainThread()) {
            TMainThreadQueue::InitMainThread();
        }
        fManager.SetAppSettings(&fSettings);
        // A fatal failure here ends SetUp and keeps the test body from running, so the tests can
        // use the font without checking it.
        ASSERT_TRUE(fManager.LoadFontFromFileEx(Utf8ToUtf16(testing::kDejaVuSansPath)).Succeeded());
        fView = std::make_unique<QListView>();
        // A frame would take its border out of the viewport. Without one, four rows of 40 fill the
        // height of 160.
        fView->setFrameShape(QFrame::NoFrame);
        fView->resize(320, kRowHeight * 4);
    }
    void TearDown() override {
        // The painter was built on a reference to the view, so it goes first. The pairs and lists
        // were built from the classes and go before them. The font manager is a member and
        // outlives them.
        fPainter.reset();
        fView.reset();
        fPairs.clear();
        fLists.clear();
        fClasses.clear();
        TTempHomeFolderTest::TearDown();
    }
    TFontContainer& Font() { return *fManager.FontContainer(); }
    TOpenTypeFeatureSet* FeatureSet() { return Font().FeatureSet(); }
    // The tests dereference the result directly, so use only names that the font has.
    TGlyphContainer* Glyph(const std::u16string& aName) {
        TGlyphContainer* glyph = nullptr;
        Font().GlyphByName(aName, glyph);
        return glyph;
    }
    // The class comes from the feature set's own list and is not added to fClasses, so TearDown
    // does not free it.
    TGlyphClass* Single(const std::u16string& aName) {
        return FeatureSet()->GlyphClasses()->ForceByGlyph(Glyph(aName));
    }
    // The order of the names matters: the type-ahead goes by the first glyph of a class. An empty
    // list makes a class without glyphs.
    TGlyphClass* Group(const std::u16string& aName, std::initializer_list<const char16_t*> aGlyphs) {
        auto glyphClass = FeatureSet()->GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsUser, aName);
        for (const char16_t* name : aGlyphs) {
            glyphClass->AddUniqueByGlyph(Glyph(name));
        }
        fClasses.push_back(std::move(glyphClass));
        // The pointer stays valid when the vector grows, because only the owning pointers move,
        // not the classes.
        return fClasses.back().get();
    }
    TGlyphClassReferenceList* List(std::initializer_list<TGlyphClass*> aClasses) {
        auto list = std::make_unique<TGlyphClassReferenceList>(FeatureSet());
        for (TGlyphClass* glyphClass : aClasses) {
            list->Add(glyphClass);
        }
        fLists.push_back(std::move(list));
        return fLists.back().get();
    }
    // A pair whose first value (default master) is aFirst and second value aSecond.
    TGPOSPair* Pair(TGlyphClass* aFirst, TGlyphClass* aSecond, TPainterValue aFirstValue,
                    TPainterValue aSecondValue = {}) {
        // The second class may be null, which one test uses for an incomplete pair.
        auto pair = std::make_unique<TGPOSPair>(FeatureSet(), aFirst, aSecond);
        TFontMaster* master = Font().FontMasters()->DefaultMaster();
        // The values are narrowed to 16 bits, so test numbers must lie within -32768 to 32767.
        auto set = [](TOTGPOSValue* aValue, const TPainterValue& aFrom) {
            aValue->fXPlacement = static_cast<int16_t>(aFrom.XPlacement);
            aValue->fYPlacement = static_cast<int16_t>(aFrom.YPlacement);
            aValue->fXAdvance = static_cast<int16_t>(aFrom.XAdvance);
            aValue->fYAdvance = static_cast<int16_t>(aFrom.YAdvance);
        };
        set(pair->fLayersFirst->AddMaster(master)->Value(), aFirstValue);
        set(pair->fLayersSecond->AddMaster(master)->Value(), aSecondValue);
        fPairs.push_back(std::move(pair));
        return fPairs.back().get();
    }

    template <class TPainter> TPainter& Install() {
        auto painter = std::make_unique<TPainter>(*fView, Font(), nullptr);
        painter->SetItemHeight(kRowHeight);
        // Counts the beeps, so that a test can check that a key found no match.
        painter->SetOnBeep([this] { ++fBeeps; });
        // Taken before the move, and still valid afterwards because the object itself stays where
        // it is.
        TPainter& result = *painter;
        fPainter = std::move(painter);
        return result;
    }
    TListBoxGlyphPainterPairGroup& PairPainter(std::vector<TPairRow> aRows) {
        auto& painter = Install<TListBoxGlyphPainterPairGroup>();
        // The handler runs when rows are painted, long after this call has returned, so the rows
        // must live in the fixture and not in the parameter.
        fPairRows = std::move(aRows);
        painter.fOnGetPairGroup = [this](TAbstractGlyphPainter&, int32_t aIndex, TGPOSPair*& aPair,
                                         bool& aRTL, bool& aFound) {
            // For a row out of range the handler leaves aFound as the painter passed it.
            if (aIndex >= 0 && aIndex < static_cast<int32_t>(fPairRows.size())) {
                aPair = fPairRows[aIndex].Pair;
                aRTL = fPairRows[aIndex].RTL;
                aFound = true;
            }
        };
        // Set after the handler, so that there are no rows before there is something to answer for
        // them.
        painter.SetItemCount(static_cast<int32_t>(fPairRows.size()));
        return painter;
    }

    // The rows as the list shows them.
    QImage Row(int aRow) {
        fView->show();
        // The view lays out its items while events are processed; the rectangle of a row is read
        // only after that. A row must also be scrolled into view to be grabbed.
        testing::ProcessEventsUntilIdle();
        const QRect rect = fView->visualRect(fView->model()->index(aRow, 0));
        // A non-fatal check, since the fatal ones cannot be used in a function that returns a
        // value.
        EXPECT_EQ(rect.height(), kRowHeight);
        return fView->viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Counts exact matches in the columns from aFromX up to but not including aToX; -1 means the
    // full width. Blended pixels at the edge of a glyph do not match, so the tests ask for a
    // minimum count and not an exact one.
    static int Count(const QImage& aImage, QRgb aColor, int aFromX = 0, int aToX = -1) {
        int count = 0;
        const int toX = aToX < 0 ? aImage.width() : aToX;
        for (int y = 0; y < aImage.height(); ++y) {
            for (int x = aFromX; x < toX; ++x) {
                count += (aImage.pixel(x, y) & 0xFFFFFF) == (aColor & 0xFFFFFF) ? 1 : 0;
            }
        }
        return count;
    }
    static int Ink(const QImage& aImage, QRgb aBackground, int aFromX = 0, int aToX = -1) {
        const int toX = aToX < 0 ? aImage.width() : aToX;
        // The area less its background pixels, so blended edges count as ink here, unlike in Count
        // with an ink colour.
        return (toX - aFromX) * aImage.height() - Count(aImage, aBackground, aFromX, toX);
    }
    // Which pixels differ from the background, left of the captions.
    static std::vector<bool> InkMask(const QImage& aImage, QRgb aBackground, int aToX) {
        // Row by row and without regard to colour, so two masks can be compared only if they have
        // the same height and the same aToX.
        std::vector<bool> mask;
        for (int y = 0; y < aImage.height(); ++y) {
            for (int x = 0; x < aToX; ++x) {
                mask.push_back((aImage.pixel(x, y) & 0xFFFFFF) != (aBackground & 0xFFFFFF));
            }
        }
        return mask;
    }
    QRgb Window() const { return fView->palette().color(QPalette::Window).rgb(); }
    // The pen past a glyph drawn at the start of a substitution row.
    int PenAfter(const std::u16string& aName) {
        TGlyphLayerNew* layer = Glyph(aName)->Layers()->DefaultMaster();
        const TDoubleRect box = layer->BoundingBoxByMode(TGlyphDrawMode::gdmColorIfAvailable);
        const int32_t upem = Font().GlobalMetrics()->fUnitsPerEm;
        return SubstitutionMargin(kRowHeight) +
               SubstitutionGlyphAdvance(GlyphPainterScale(kRowHeight, upem), box.Right - box.Left, upem);
    }

    // Declared before the manager, which is given its address: members are destroyed in reverse
    // order, so the settings outlive it.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::unique_ptr<QListView> fView;
    std::unique_ptr<TAbstractGlyphPainter> fPainter;
    std::vector<std::unique_ptr<TGlyphClass>> fClasses;
    std::vector<std::unique_ptr<TGlyphClassReferenceList>> fLists;
    std::vector<std::unique_ptr<TGPOSPair>> fPairs;
    // Read by the pair handler at each call.
    std::vector<TPairRow> fPairRows;
    int fBeeps = 0;
};

TEST_F(GlyphPainters, SingleWithoutHandlerShowsTheFontsGlyphsAndTheSelection) {
    auto& painter = Install<TListBoxGlyphPainterSingle>();
    const int32_t indexA = Glyph(u"A")->GlyphIndex();
    // Just enough rows for A and the one after it, which takes the selection.
    painter.SetItemCount(indexA + 2);
    // Only rows on screen can be grabbed, and the view holds four.
    fView->scrollTo(fView->model()->index(indexA, 0), QAbstractItemView::PositionAtTop);
    // Selects the neighbour, so that the row of A keeps the plain background.
    fView->setCurrentIndex(fView->model()->index(indexA + 1, 0));

    const QImage rowA = Row(indexA);
    EXPECT_EQ(rowA.pixel(0, 0) & 0xFFFFFF, Window() & 0xFFFFFF);
    // The first 40 columns are the glyph square.
    EXPECT_GT(Count(rowA, qRgb(0, 0, 0), 0, kRowHeight), 40) << "the glyph, solid black";
    EXPECT_GT(Ink(rowA, Window(), 44), 10) << "the caption";
    EXPECT_EQ(Count(rowA, qRgb(255, 0, 0)), 0);
    const QImage selected = Row(indexA + 1);
    // The corner pixel lies outside the glyph, so it shows the fill of the row.
    EXPECT_EQ(selected.pixel(0, 0) & 0xFFFFFF, kSelection & 0xFFFFFF);
    EXPECT_EQ(painter.HintAt(indexA), u"A");
    // Without a handler the row number is used as the glyph index.
    EXPECT_EQ(painter.HintAt(indexA + 1), Font().Items(indexA + 1)->fName);

    painter.SetShowCaption(false);
    EXPECT_EQ(Ink(Row(indexA), Window(), kRowHeight), 0) << "only the glyph";
}

TEST_F(GlyphPainters, SingleWithoutHandlerChecksTheRowAgainstTheGlyphs) {
    auto& painter = Install<TListBoxGlyphPainterSingle>();
    const int32_t count = Font().Count();
    // Three rows more than there are glyphs, so row count + 1 has no glyph and is in view once the
    // list is scrolled to the bottom.
    painter.SetItemCount(count + 3);
    fView->scrollToBottom();
    const QImage past = Row(count + 1);
    EXPECT_EQ(Ink(past, Window()), 0);
    EXPECT_EQ(painter.HintAt(count + 1), u"");
    EXPECT_EQ(painter.HintAt(-1), u"");
}

// Uses the same cases as the colour rule, this time through the painted pixels. In the last row
// the placement equals the advance, which makes it plain kerning from right to left.
TEST_F(GlyphPainters, PairInkColoursFollowTheKerning) {
    TGlyphClass* a = Single(u"A");
    TGlyphClass* v = Single(u"V");
    PairPainter({
        {Pair(a, v, {0, 0, -50, 0}), false},
        {Pair(a, v, {0, 0, 50, 0}), false},
        {Pair(a, v, {0, 30, -50, 0}), false},
        {Pair(a, v, {-50, 0, -50, 0}), true},
    });
    struct Expect {
        QRgb ink;
        const char* what;
    };
    const std::vector<Expect> expected = {{qRgb(0, 100, 0), "-50: dark green"},
                                          {qRgb(0, 0, 139), "+50: dark blue"},
                                          {qRgb(255, 0, 0), "moved vertically: red"},
                                          {qRgb(0, 100, 0), "right to left -50: dark green"}};
    const std::vector<QRgb> inks = {qRgb(0, 100, 0), qRgb(0, 0, 139), qRgb(255, 0, 0)};
    for (int row = 0; row < 4; ++row) {
        const QImage image = Row(row);
        // The captions start here, so the counts to its left see only the two glyphs.
        const int glyphs = PairCaptionPlaces(kRowHeight)[0].X;
        for (QRgb ink : inks) {
            if (ink == expected[row].ink) {
                EXPECT_GT(Count(image, ink, 0, glyphs), 40) << expected[row].what;
            } else {
                // The other two inks must be missing altogether, so a pair painted in two colours
                // fails as well.
                EXPECT_EQ(Count(image, ink, 0, glyphs), 0) << expected[row].what;
            }
        }
        EXPECT_GT(Ink(image, Window(), glyphs), 10) << "the class names";
    }
    EXPECT_EQ(fPainter->HintAt(3), u"A\r\nV") << "right to left still names the first class first";

    // The hint is the row's tool tip.
    const QPoint inRow = fView->visualRect(fView->model()->index(1, 0)).center();
    // Sent to the viewport, where an item view gets its tool tip events. The call is synchronous,
    // so the text can be read straight after it.
    QHelpEvent help(QEvent::ToolTip, inRow, fView->viewport()->mapToGlobal(inRow));
    QApplication::sendEvent(fView->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("A\r\nV"));
}

// Compares the pair A, V from right to left with V, A from left to right: if the glyphs change
// places, both rows have ink in the same pixels. The pairs have no values, so kerning shifts
// nothing.
TEST_F(GlyphPainters, RightToLeftPairShowsTheSecondGlyphOnTheLeft) {
    TGlyphClass* a = Single(u"A");
    TGlyphClass* v = Single(u"V");
    auto& painter = PairPainter({{Pair(a, v, {}), true}, {Pair(v, a, {}), false}});
    painter.SetShowCaption(false);
    const int glyphs = PairCaptionPlaces(kRowHeight)[0].X;
    const QImage rtl = Row(0);
    const QImage ltrSwapped = Row(1);
    // Two blank rows would also have equal masks, so this makes sure that something was drawn.
    EXPECT_GT(Ink(rtl, Window()), 100);
    EXPECT_EQ(InkMask(rtl, Window(), glyphs), InkMask(ltrSwapped, Window(), glyphs));
}

TEST_F(GlyphPainters, RowsWithoutDataShowTheBackgroundOnly) {
    TGlyphClass* a = Single(u"A");
    // Row 0 has a kerning value but no second class. For row 1 the handler hands over a null pair.
    auto& painter = PairPainter({{Pair(a, nullptr, {0, 0, -50, 0}), false}, {nullptr, false}});
    EXPECT_EQ(Ink(Row(0), Window()), 0) << "a pair without a second class";
    EXPECT_EQ(Ink(Row(1), Window()), 0) << "nothing found";
    EXPECT_EQ(painter.HintAt(0), u"");
    // The first class of row 0 is A, but an incomplete pair is no match for the type-ahead either,
    // so the key is refused with one beep.
    EXPECT_FALSE(painter.ListBoxKeyPress(u'A'));
    EXPECT_EQ(fBeeps, 1);
}

TEST_F(GlyphPainters, SubstitutionArrowPointsByDirection) {
    TGlyphClass* a = Single(u"A");
    TGlyphClass* v = Single(u"V");
    auto& painter = Install<TListBoxGlyphPainterSubSingle>();
    painter.fLookupType = 11;
    painter.SetShowCaption(false);
    TGlyphClassReferenceList* input = List({a});
    TGlyphClassReferenceList* output = List({v});
    // Captures the locals by reference, so the rows must be painted before the test body ends.
    painter.fOnGetSubSingle = [&](TAbstractGlyphPainter&, int32_t aIndex, TGlyphClassReferenceList*& aInput,
                                  TGlyphClassReferenceList*& aOutput, bool& aRightToLeft, bool& aFound) {
        aInput = input;
        aOutput = output;
        aRightToLeft = aIndex == 1;
        aFound = true;
    };
    painter.SetItemCount(2);
    auto black = [](const QImage& aImage, int aX, int aY) { return (aImage.pixel(aX, aY) & 0xFFFFFF) == 0; };
    const int c = kRowHeight / 2;

    const QImage ltr = Row(0);
    // The arrow covers b to b + 10. Its shaft is the first 6 px, one pixel above and below the
    // centre, and its head widens to 3 px either side at b + 6. At b + 7 the head still covers c -
    // 2, while at b + 3 the shaft does not reach it.
    const int b = PenAfter(u"A");
    EXPECT_TRUE(black(ltr, b + 2, c)) << "shaft";
    EXPECT_FALSE(black(ltr, b + 2, c - 3));
    EXPECT_TRUE(black(ltr, b + 7, c - 2)) << "head on the right";
    EXPECT_TRUE(black(ltr, b + 7, c + 2));
    EXPECT_FALSE(black(ltr, b + 3, c - 2));

    const QImage rtl = Row(1);
    // From right to left the output is drawn first, so the arrow starts after V. The head now
    // takes r to r + 4 and the shaft the rest, which is why the probes are at r + 3 and r + 8.
    const int r = PenAfter(u"V");
    EXPECT_TRUE(black(rtl, r + 8, c)) << "shaft";
    EXPECT_FALSE(black(rtl, r + 8, c - 3));
    EXPECT_TRUE(black(rtl, r + 3, c - 2)) << "head on the left";
    EXPECT_TRUE(black(rtl, r + 3, c + 2));
    EXPECT_FALSE(black(rtl, r + 7, c - 2));
    EXPECT_EQ(painter.HintAt(0), u"A\r\nV");
}

TEST_F(GlyphPainters, AlternatesDrawTheInputOnlyAndMultipleDeletionsHint) {
    TGlyphClass* a = Single(u"A");
    TGlyphClassReferenceList* input = List({a});
    TGlyphClassReferenceList* alternates = List({Single(u"V"), Single(u"W")});
    TGlyphClassReferenceList* none = List({});
    auto& painter = Install<TListBoxGlyphPainterSubSingle>();
    painter.SetShowCaption(false);
    // The handler reads this variable anew at each call, so assigning another list below changes
    // the next hint without a new handler.
    TGlyphClassReferenceList* output = alternates;
    painter.fOnGetSubSingle = [&](TAbstractGlyphPainter&, int32_t, TGlyphClassReferenceList*& aInput,
                                  TGlyphClassReferenceList*& aOutput, bool&, bool& aFound) {
        aInput = input;
        aOutput = output;
        aFound = true;
    };
    painter.SetItemCount(1);
    painter.fLookupType = 13;
    const QImage image = Row(0);
    EXPECT_GT(Ink(image, Window(), 0, PenAfter(u"A")), 40);
    // Right of the input glyph the row must be blank, though two alternates are given; they appear
    // only in the hint.
    EXPECT_EQ(Ink(image, Window(), PenAfter(u"A")), 0) << "no arrow, no alternates";
    EXPECT_EQ(painter.HintAt(0), u"A\r\nV, W");
    painter.fLookupType = 12;
    // An empty output under type 12 reads as a deletion in the hint.
    output = none;
    EXPECT_EQ(painter.HintAt(0), u"A\r\n<delete>");
    // The same two outputs as under type 13, but here the hint names only the first.
    painter.fLookupType = 14;
    output = alternates;
    EXPECT_EQ(painter.HintAt(0), u"A\r\nV");
}

TEST_F(GlyphPainters, SingleGroupDrawsClassesRedAndSingleGlyphClassesBlack) {
    TGlyphClass* caps = Group(u"caps", {u"V", u"A"});
    TGlyphClass* a = Single(u"A");
    TGlyphClass* empty = Group(u"nothing", {});
    std::vector<TGlyphClass*> rows = {caps, a, empty};
    auto& painter = Install<TListBoxGlyphPainterSingleGroup>();
    painter.fOnGetSingleGroup = [&](TAbstractGlyphPainter&, int32_t aIndex, TGlyphClass*& aGroup,
                                    bool& aFound) {
        aGroup = rows[aIndex];
        aFound = true;
    };
    painter.SetItemCount(3);
    const QImage group = Row(0);
    EXPECT_GT(Count(group, qRgb(255, 0, 0), 0, kRowHeight), 40);
    // Counted over the full width, so the caption of a class must have no pure black pixel either.
    EXPECT_EQ(Count(group, qRgb(0, 0, 0)), 0);
    const QImage single = Row(1);
    EXPECT_GT(Count(single, qRgb(0, 0, 0), 0, kRowHeight), 40);
    EXPECT_EQ(Count(single, qRgb(255, 0, 0)), 0);
    // Limited to the glyph square, since the name of the class may still be drawn beside it.
    EXPECT_EQ(Ink(Row(2), Window(), 0, kRowHeight), 0) << "an empty class draws no glyph";
    // A named class is shown with an @ before its name, unlike the single-glyph classes in the
    // other hints.
    EXPECT_EQ(painter.HintAt(0), u"@caps");
}

TEST_F(GlyphPainters, TypeAheadSelectsTheFirstMatchOrBeeps) {
    // Two rows start with A and two contain V, so the result shows both that the search takes the
    // first match and that only the first glyph of a class counts.
    std::vector<TGlyphClass*> rows = {Single(u"V"), Group(u"caps", {u"A", u"V"}), Single(u"A")};
    auto& painter = Install<TListBoxGlyphPainterSingleGroup>();
    painter.fOnGetSingleGroup = [&](TAbstractGlyphPainter&, int32_t aIndex, TGlyphClass*& aGroup,
                                    bool& aFound) {
        aGroup = rows[aIndex];
        aFound = true;
    };
    painter.SetItemCount(3);
    fView->show();
    testing::ProcessEventsUntilIdle();
    // A row chosen by key has to be reported like a mouse click, so that code listening for clicks
    // follows the type-ahead too.
    QSignalSpy clicked(fView.get(), &QAbstractItemView::clicked);

    QTest::keyClicks(fView.get(), "A");
    EXPECT_EQ(fView->currentIndex().row(), 1) << "the class whose first glyph is A";
    EXPECT_EQ(clicked.count(), 1);
    QTest::keyClicks(fView.get(), "V");
    // The search found a row above the current one, so it does not just run downwards from the
    // selection. Row 1 also holds V, but not as its first glyph.
    EXPECT_EQ(fView->currentIndex().row(), 0);
    EXPECT_EQ(fBeeps, 0);

    QTest::keyClicks(fView.get(), "!");
    EXPECT_EQ(fView->currentIndex().row(), 0);
    EXPECT_EQ(fBeeps, 0) << "not a type-ahead key";
    // No class starts with x: the painter beeps, keeps the selection and reports no click, so the
    // count stays at the two matches.
    QTest::keyClicks(fView.get(), "x");
    EXPECT_EQ(fBeeps, 1);
    EXPECT_EQ(fView->currentIndex().row(), 0);
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(GlyphPainters, AFailingHandlerLeavesTheBackground) {
    auto& painter = Install<TListBoxGlyphPainterSingle>();
    painter.fOnGetSingle = [](TAbstractGlyphPainter&, int32_t, TGlyphContainer*&, TOTGPOSValue*&, bool&) {
        // Thrown while the view is painting. It has to be caught inside the painter, because Qt
        // does not support exceptions that pass through its event handling.
        throw Exception(u"no data");
    };
    painter.SetItemCount(2);
    EXPECT_EQ(Ink(Row(0), Window()), 0);
    // The second row shows that painting goes on after the first failure.
    EXPECT_EQ(Ink(Row(1), Window()), 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
