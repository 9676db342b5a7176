// Screen geometry of shaped runs: the pen in both directions, attachments, wrapping and alignment,
// line breaks, vertical columns, hit testing and tabular figures.

#include "layout/shaping_test_font.h"

#include "fontdata/records/global_metrics.h"
#include "layout/model/gpos_values.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "variation/base_layers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

class GlyphRunPositions : public ::testing::Test {
protected:
    GlyphRunPositions() : Run(&F.Font) {
        F.Font.GlobalMetrics()->fUnitsPerEm = 1000;
        Metrics.f_hcla = 900;
        Metrics.f_hcld = -300;
        F.Add(u".notdef", -1, 500);
        F.Add(u"space", 0x20, 600);
        F.Add(u"newline", -1, 0);
        for (char16_t c = u'a'; c <= u'd'; ++c) {
            TShapingTestFont::AddBox(F.Add(std::u16string(1, c), c, 1000), 100, 0, 900, 500);
        }
        F.Add(u"acute", 0x301, 0, TGlyphOpenTypeType::gotMark);
        TShapingTestFont::AddBox(F.G(u"acute"), -300, 550, -100, 700);
        F.Add(u"grave", 0x300, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"alef", 0x627, 300);
        F.Add(u"beh", 0x628, 900);
        F.Add(u"one", 0x31, 500);
        TShapingTestFont::AddBox(F.G(u"one"), 50, 0, 450, 700);
    }

    void Fill(const std::u16string& aText) {
        Run.ClearAndInit(false);
        Run.AddString(aText, nullptr);
        Run.Prepare(2000);
    }
    void Lay(int32_t aRight, bool aSingleLine = false, bool aForceLeft = true,
             TWritingMode aMode = TWritingMode::wmHorizontalTB) {
        Run.CalcPositions({0, 0, aRight, 10000}, 1.0, {0, 0}, aSingleLine, true, aMode, Metrics, false,
                          aForceLeft, TGlyphDrawMode::gdmMonochrome);
    }
    // The first segment's record 1 as a mark on record 0 at (aX, aY).
    void AttachMark(int16_t aX, int16_t aY) {
        TScriptSegment& segment = *Run[0];
        segment.ResetRunIndex();
        TOTGPOSAnchor base;
        SetAnchor(base, aX, aY);
        const TOTGPOSAnchor mark;
        segment.StoreMark(0, 1, nullptr, nullptr, nullptr, nullptr, 0, &base, &mark, false, false);
    }
    // The mark at (500, 700), and aKern on the pair of records 2 and 4.
    void AttachMarkAndKern(const TOTGPOSValue& aKern) {
        AttachMark(500, 700);
        Run[0]->StorePair(2, 4, nullptr, nullptr, nullptr, aKern, TOTGPOSValue(), false);
    }
    // Fill; a text that starts with "a" and a mark gets the mark attached and its pair moved up, right and
    // closer.
    void FillCase(const std::u16string& aText) {
        Fill(aText);
        if (aText.rfind(u"a\u0301", 0) == 0) {
            TOTGPOSValue kern;
            kern.fXAdvance = -100;
            kern.fXPlacement = 7;
            kern.fYPlacement = 33;
            AttachMarkAndKern(kern);
        }
    }
    // Every cell of every record, each segment's NextPos and the run's line count and bottom, bit for bit.
    std::vector<uint64_t> Geometry() const {
        std::vector<uint64_t> bits;
        auto add = [&bits](double aValue) {
            uint64_t value = 0;
            std::memcpy(&value, &aValue, sizeof value);
            bits.push_back(value);
        };
        for (const TScriptSegment* segment : Run) {
            for (const TGlyphPositioning* record : *segment) {
                for (double value : {record->Left(), record->Right(), record->Base(), record->Top(),
                                     record->Bottom(), record->Scale()}) {
                    add(value);
                }
                bits.push_back(static_cast<uint64_t>(record->LineHeight()));
                bits.push_back(static_cast<uint64_t>(record->GlyphDrawMode()));
            }
            const TDoubleRect next = segment->NextPos();
            for (double value : {next.Left, next.Top, next.Right, next.Bottom}) {
                add(value);
            }
        }
        bits.push_back(static_cast<uint64_t>(Run.LineCount()));
        bits.push_back(static_cast<uint64_t>(Run.Bottom()));
        return bits;
    }
    // "left,base" of every record in run order.
    std::string Cells() const {
        std::string text;
        for (const TScriptSegment* segment : Run) {
            for (const TGlyphPositioning* record : *segment) {
                text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(record->Left())) + "," +
                        std::to_string(static_cast<int>(record->Base()));
            }
        }
        return text;
    }

    TShapingTestFont F;
    TVariationMetrics Metrics;
    TGlyphRun Run;
};

} // namespace

TEST_F(GlyphRunPositions, PenAttachmentsAndAdjustments) {
    Fill(u"a\u0301b\u0300c");
    TScriptSegment& segment = *Run[0];
    TOTGPOSValue kern;
    kern.fXAdvance = -100;
    AttachMarkAndKern(kern);
    Lay(100000, true);
    // The mark sits at its base plus the offset; the unattached nonspacing mark does not move the pen.
    EXPECT_EQ(Cells(), "0,0 500,-700 1000,0 1900,0 1900,0");
    EXPECT_EQ(segment[0]->Right(), 1000);
    EXPECT_EQ(segment[2]->Right(), 1900);
    EXPECT_EQ(segment[0]->Top(), -900);
    EXPECT_EQ(segment[0]->Bottom(), 300);
    EXPECT_EQ(Run.LineCount(), 1);
    EXPECT_EQ(Run.Bottom(), -900);
}

TEST_F(GlyphRunPositions, RightToLeftSegmentsAlign) {
    Fill(u"\u0628\u0627");
    Lay(2000);
    // Left-justified: the smallest Left lands on the left edge; beh (first in logical order) is right.
    EXPECT_EQ(Cells(), "300,0 0,0");
    Fill(u"\u0628\u0627");
    Lay(2000, false, false);
    EXPECT_EQ(Cells(), "1100,0 800,0");
    EXPECT_EQ((*Run[0])[0]->Right(), 2000); // flush with the right edge
}

TEST_F(GlyphRunPositions, WrapsAtSpacesAndInsideLongWords) {
    Fill(u"ab ab");
    Lay(2500);
    // The line breaks after its last space, which stays on the first line.
    EXPECT_EQ(Cells(), "0,0 1000,0 2000,0 0,1200 1000,1200");
    EXPECT_EQ(Run.LineCount(), 2);
    Fill(u"aaa");
    Lay(2500);
    EXPECT_EQ(Cells(), "0,0 1000,0 0,1200");
    Fill(u"aaa");
    Lay(2500, true);
    EXPECT_EQ(Cells(), "0,0 1000,0 2000,0");
    // Right-aligned: a wrapped line is aligned by its last glyph that is not a space.
    Fill(u"\u0628 \u0628");
    Lay(1500, false, false);
    EXPECT_EQ((*Run[0])[0]->Right(), 1500);
    EXPECT_EQ((*Run[0])[2]->Base(), 1200);
    // The last line is aligned by its own records: flush right, or from the left edge. Left-aligned, the
    // space that ends a right-to-left line hangs off its left edge.
    EXPECT_EQ((*Run[0])[2]->Right(), 1500);
    Fill(u"\u0628 \u0628");
    Lay(1500);
    EXPECT_EQ(Cells(), "0,0 -600,0 0,1200");
}

TEST_F(GlyphRunPositions, LineBreakStartsTheNextSegmentOnANewLine) {
    Fill(u"ab\ncd");
    Lay(100000);
    EXPECT_EQ(Cells(), "0,0 1000,0 2000,0 0,1200 1000,1200");
    EXPECT_EQ(Run.LineCount(), 2);
    Lay(100000, true);
    EXPECT_EQ(Cells(), "0,0 1000,0 2000,0 2000,0 3000,0");

    // A run without segments keeps its old geometry; a cleared run starts again at no line.
    Lay(100000);
    Run.Clear();
    Lay(100000);
    EXPECT_EQ(Run.LineCount(), 2);
    Run.ClearAndInit(false);
    EXPECT_EQ(Run.LineCount(), 0);
}

TEST_F(GlyphRunPositions, VerticalColumns) {
    Fill(u"abc");
    Run.CalcPositions({0, 0, 3000, 2500}, 1.0, {0, 0}, false, true, TWritingMode::wmVerticalRL, Metrics,
                      false, true, TGlyphDrawMode::gdmMonochrome);
    // One em per glyph from the top; the third goes to the next column, to the left.
    const TScriptSegment& segment = *Run[0];
    EXPECT_EQ(segment[0]->Top(), 0);
    EXPECT_EQ(segment[1]->Top(), 1000);
    EXPECT_EQ(segment[0]->Left(), 2000);
    EXPECT_EQ(segment[2]->Top(), 0);
    EXPECT_EQ(segment[2]->Left(), 800);
    EXPECT_EQ(segment[2]->Base(), 0);
}

TEST_F(GlyphRunPositions, HitTestsFindMarksFirst) {
    Fill(u"a\u0301 b");
    TScriptSegment& segment = *Run[0];
    AttachMark(500, 0);
    Lay(100000, true);
    // The mark's box (200..400, 550..700 up) lies inside its base's cell and over its outline's column.
    EXPECT_EQ(Run.GlyphAtPos(300, -600, false), segment[1]);
    EXPECT_EQ(Run.GlyphAtPos(300, -100, false), segment[0]);
    EXPECT_EQ(Run.GlyphAtPos(300, -100, true), segment[0]);
    EXPECT_EQ(Run.GlyphAtPos(50, -100, true), nullptr);       // left of the ink, and the cell is a's
    EXPECT_EQ(Run.GlyphAtPos(1300, -100, false), segment[2]); // the space, by its cell
    TGlyphPositioningList list;
    Run.AddGlyphsInRect({1700, -300, 1800, -200}, list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], segment[3]);
    TGlyphPositioningList other;
    other.Add(segment[3]);
    other.Add(segment[0]);
    list.Merge(other);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], segment[0]);
    EXPECT_EQ(segment[0]->SelectedRect(), (TRect{0, -900, 1000, 300}));
}

TEST_F(GlyphRunPositions, TabularFigures) {
    Fill(u"1a1");
    Run.TabularFigures(1, 0);
    EXPECT_EQ((*Run[0])[0]->XAdvance(), 0);
    Run.TabularFigures(0, 0);
    // One digit, 400 units of ink: 420 wide, the ink centred.
    EXPECT_EQ((*Run[0])[0]->XAdvance(), -80);
    EXPECT_EQ((*Run[0])[2]->XPlacementVal(), 10 - 50);
    EXPECT_EQ((*Run[0])[1]->XAdvance(), 0);
    Run.TabularFigures(2, 0);
    EXPECT_EQ((*Run[0])[0]->XAdvance(), 0);
}

namespace {

bool SameBits(double aA, double aB) {
    return std::memcmp(&aA, &aB, sizeof aA) == 0;
}

// Words, an attached mark and an adjusted pair, right-to-left, mixed segments with a number, line breaks,
// nothing but spaces and marks.
const std::u16string kLayoutTexts[] = {u"ab ab cd abc",
                                       u"a\u0301b\u0300c ab\u0301 cd",
                                       u"\u0628\u0627 \u0628\u0627 \u0628",
                                       u"ab \u0628\u0627 1 \u0628 cd a",
                                       u"ab\ncd ab\nab",
                                       u"\u0628\n\u0627 ab\n",
                                       u" \u0301 "};

} // namespace

TEST_F(GlyphRunPositions, LinesThatCannotWrapLieAsOnesThatDoNot) {
    // A line that can wrap, in a rectangle too wide for it to do so, against the same line with wrapping
    // off and as a single line: every cell, bit for bit.
    const TRect wide{0, 0, 1000000, 10000};
    for (const std::u16string& text : kLayoutTexts) {
        const bool hasBreak = text.find(u'\n') != std::u16string::npos;
        for (const double scale : {1.0, 0.37}) {
            for (const bool forceLeft : {true, false}) {
                for (const bool fixBaseLine : {false, true}) {
                    SCOPED_TRACE(Utf8(text) + " scale " + std::to_string(scale) + (forceLeft ? " left" : "") +
                                 (fixBaseLine ? " fixed" : ""));
                    auto lay = [&](bool aSingleLine, bool aAutoWrap) {
                        FillCase(text);
                        Run.CalcPositions(wide, scale, {13.3f, 7.7f}, aSingleLine, aAutoWrap,
                                          TWritingMode::wmHorizontalTB, Metrics, fixBaseLine, forceLeft,
                                          TGlyphDrawMode::gdmColorIfAvailable);
                        return Geometry();
                    };
                    const std::vector<uint64_t> walked = lay(false, true);
                    EXPECT_EQ(lay(false, false), walked);
                    if (!hasBreak) {
                        EXPECT_EQ(lay(true, true), walked);
                    }
                }
            }
        }
    }
}

TEST_F(GlyphRunPositions, TopAndBottomFollowTheBaseOnEveryLine) {
    int32_t wrapped = 0;
    for (const std::u16string& text : kLayoutTexts) {
        for (const int32_t right : {100000, 3100, 2500, 1700}) {
            for (const double scale : {1.0, 0.37, 0.123}) {
                for (const bool forceLeft : {true, false}) {
                    SCOPED_TRACE(Utf8(text) + " right " + std::to_string(right) + " scale " +
                                 std::to_string(scale) + (forceLeft ? " left" : ""));
                    FillCase(text);
                    Run.CalcPositions({0, 0, RoundToInt(right * scale), 10000}, scale, {13.3f, 7.7f}, false,
                                      true, TWritingMode::wmHorizontalTB, Metrics, true, forceLeft,
                                      TGlyphDrawMode::gdmColorIfAvailable);
                    wrapped += Run.LineCount() > 1 && !Run[0]->EndsWithNewLine() ? 1 : 0;
                    const double ascent = RoundToInt(Metrics.f_hcla * scale);
                    const double descent = RoundToInt(Metrics.f_hcld * scale);
                    for (const TScriptSegment* segment : Run) {
                        for (const TGlyphPositioning* record : *segment) {
                            EXPECT_TRUE(SameBits(record->Top(), record->Base() - ascent));
                            EXPECT_TRUE(SameBits(record->Bottom(), record->Base() - descent));
                            EXPECT_EQ(record->Scale(), scale);
                            EXPECT_EQ(record->LineHeight(), RoundToInt(1200 * scale));
                            EXPECT_EQ(record->GlyphDrawMode(), TGlyphDrawMode::gdmColorIfAvailable);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(wrapped, 20);
}

TEST_F(GlyphRunPositions, OutlineBoxesFollowEveryNewLayout) {
    Fill(u"ab \u0628");
    Lay(100000, true);
    EXPECT_EQ(Run.GlyphAtPos(300, -100, false), (*Run[0])[0]);
    std::vector<double> inkLefts;
    for (const TScriptSegment* segment : Run) {
        for (TGlyphPositioning* record : *segment) {
            inkLefts.push_back(record->OutlineBoundingBox().Left - record->Left());
        }
    }
    ASSERT_EQ(inkLefts.size(), 4U);
    EXPECT_EQ(inkLefts[0], 100);
    // Laid out again further right, then reset: every box, in every segment, is where its glyph is now.
    auto expectBoxesWithGlyphs = [&] {
        size_t k = 0;
        for (const TScriptSegment* segment : Run) {
            for (TGlyphPositioning* record : *segment) {
                EXPECT_EQ(record->OutlineBoundingBox().Left, record->Left() + inkLefts[k++]);
            }
        }
    };
    Run.CalcPositions({0, 0, 100000, 10000}, 1.0, {5000, 0}, true, true, TWritingMode::wmHorizontalTB,
                      Metrics, false, true, TGlyphDrawMode::gdmMonochrome);
    EXPECT_EQ((*Run[1])[0]->Left(), 7600);
    expectBoxesWithGlyphs();
    EXPECT_EQ(Run.GlyphAtPos(300, -100, false), nullptr);
    EXPECT_EQ(Run.GlyphAtPos(5300, -100, false), (*Run[0])[0]);
    Run.ResetPositions();
    EXPECT_EQ((*Run[1])[0]->Left(), 0);
    expectBoxesWithGlyphs();
}

} // namespace QM_UNITY_ID
