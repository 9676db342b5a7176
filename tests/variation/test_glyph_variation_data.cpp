// One glyph's block of gvar variation data: the layout written, reading back, the phantom points as the
// file stores them, the limits of the block, inference of untouched points, the point-set choices, and
// both directions against fontTools' gvar glyph compiler and decompiler with its IUP.

#include "variation/glyph_variation_headers.h"

#include "../support/test_contours.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"
#include "variation/packed_data_optimizer.h"
#include "variation/variation_axes.h"
#include "variation/variation_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::Make;
using qm::testing::Pt;

namespace QM_UNITY_ID {
namespace {

// A glyph with a default master layer of the given contours, over two axes.
class BlockGlyph {
public:
    // Makes the axes with equal ranges, then a single default master layer holding the contours.
    // The headers are added by the tests, so no other master is needed.
    explicit BlockGlyph(const std::vector<std::vector<Pt>>& aContours, int aAxisCount = 2) {
        for (int i = 0; i < aAxisCount; ++i) {
            TVariationAxis* axis = fAxes.AddVariationAxis();
            axis->minValue = 100;
            axis->defaultValue = 400;
            axis->maxValue = 900;
        }
        fAxes.RebuildIds();
        fMasters = std::make_unique<TFontMasters>(&fAxes);
        fLayers = std::make_unique<TGlyphLayers>(nullptr);
        TGlyphLayerMaster* layer = fLayers->AddMaster(fMasters->AddDefault());
        for (const std::vector<Pt>& points : aContours) {
            layer->Outline()->Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, points));
            fPointCount += static_cast<int32_t>(points.size());
            // The index of the contour's last point, counted over the whole glyph: two squares
            // give 3 and 7.
            fEnds.push_back(fPointCount - 1);
        }
        fContours = aContours;
    }

    // A header with the region and one delta per point plus the four phantom entries.
    TTupleVariationHeader* AddHeader(TTupleVariationHeaders& aHeaders, const TVarTuple& aStart,
                                     const TVarTuple& aPeak, const TVarTuple& aEnd,
                                     const std::vector<TCoordinatePoint>& aDeltas) {
        // The number of deltas is taken as given and not checked, which lets a test pass an empty
        // list.
        auto header = std::make_unique<TTupleVariationHeader>(fLayers.get(), aStart, aPeak, aEnd, &fAxes);
        for (const TCoordinatePoint& d : aDeltas) {
            header->fDeltas.AddDelta(d.X, d.Y);
        }
        // Taken before the move, after which header is empty. The pointer is valid while aHeaders
        // keeps the header; Write may drop headers that turn out useless.
        TTupleVariationHeader* added = header.get();
        aHeaders.Add(std::move(header));
        return added;
    }

    // Writes the block as glyph 7, the number that the expected messages name. Both arguments may
    // change: useless headers leave aHeaders, and the peaks used are added to aShared. An empty
    // result means that the glyph has no variation data.
    std::vector<uint8_t> Write(TTupleVariationHeaders& aHeaders, TVarTuples& aShared) {
        TBytesStream stream;
        aHeaders.SaveToStream(stream, aShared, 7);
        return stream.Bytes();
    }

    // aShared has to be the list that the block was written with, because the headers refer to
    // their peaks by index. The result works on the glyph's own layers, whose outline gives the
    // contours needed to infer untouched points.
    std::unique_ptr<TTupleVariationHeaders> Read(const std::vector<uint8_t>& aBytes,
                                                 const TVarTuples& aShared) {
        auto headers = std::make_unique<TTupleVariationHeaders>(fLayers.get());
        TBytesStream stream(aBytes);
        headers->LoadFromStream(stream, aShared, 2);
        return headers;
    }

    TVariationAxes fAxes;
    std::unique_ptr<TFontMasters> fMasters;
    std::unique_ptr<TGlyphLayers> fLayers;
    std::vector<std::vector<Pt>> fContours;
    // Last point index of each contour, as the oracle expects them.
    std::vector<int32_t> fEnds;
    // Outline points only; the four phantom entries come on top.
    int32_t fPointCount = 0;
};

std::vector<Pt> Square(double aX, double aSide) {
    return {{aX, 0, true}, {aX, aSide, true}, {aX + aSide, aSide, true}, {aX + aSide, 0, true}};
}

// Takes the values alone. Whether an entry is available is lost here and has to be asked of the
// header itself.
std::vector<TCoordinatePoint> Deltas(const TTupleVariationHeader& aHeader) {
    std::vector<TCoordinatePoint> deltas;
    for (const TVarDelta& d : aHeader.fDeltas) {
        deltas.push_back(d.delta);
    }
    return deltas;
}

// Reads a big-endian uint16: the bytes 0x80, 0x02 give 0x8002.
uint16_t Word(const std::vector<uint8_t>& aBytes, size_t aAt) {
    return static_cast<uint16_t>((aBytes[aAt] << 8) | aBytes[aAt + 1]);
}

// Where the fields of a block stand: its head's, and the tupleIndex of its first header.
constexpr size_t kTupleVariationCountAt = kGlyphVariationDataHeadLayout.OffsetOf(u"tupleVariationCount");
constexpr size_t kDataOffsetAt = kGlyphVariationDataHeadLayout.OffsetOf(u"dataOffset");
// The head takes four bytes and variationDataSize two more, so this is offset 6.
constexpr size_t kFirstTupleIndexAt =
    kGlyphVariationDataHeadLayout.Size + kTupleVariationHeaderHeadLayout.OffsetOf(u"tupleIndex");

TEST(GlyphVariationData, RoundTripKeepsDeltasAndRegions) {
    BlockGlyph glyph({Square(0, 100), Square(200, 50)});
    TTupleVariationHeaders headers(glyph.fLayers.get());
    // Eight points and four phantom entries. The values mix zeros, small numbers and a 300 that
    // does not fit in a signed byte, so that different kinds of packed runs are needed.
    std::vector<TCoordinatePoint> a = {{1, 2}, {3, 4}, {5, -6}, {300, 7}, {0, 0}, {-1, 0},
                                       {0, 0}, {0, 9}, {0, 0},  {20, 0},  {0, 0}, {0, 0}};
    std::vector<TCoordinatePoint> b(12, TCoordinatePoint{0, 0});
    // The second square moves as a whole by (10, 10) while the first stands still, so most of
    // these points need not be listed and have to be inferred when read.
    b[4] = {10, 10};
    b[5] = {10, 10};
    b[6] = {10, 10};
    b[7] = {10, 10};
    glyph.AddHeader(headers, {0, 0}, {1, 0}, {1, 0}, a);
    glyph.AddHeader(headers, {-1, 0}, {-1, 0.5}, {0, 1}, b);
    TVarTuples shared;
    const std::vector<uint8_t> bytes = glyph.Write(headers, shared);
    ASSERT_FALSE(bytes.empty());
    // The low 12 bits hold the count; the bits above are flags and are masked out.
    EXPECT_EQ(Word(bytes, kTupleVariationCountAt) & 0x0FFF, 2);
    // The two peaks differ, so each takes its own place in the shared list.
    EXPECT_EQ(shared.Count(), 2);
    const auto read = glyph.Read(bytes, shared);
    ASSERT_EQ(read->Count(), 2);
    for (int32_t h = 0; h < 2; ++h) {
        const std::vector<TCoordinatePoint> expected = h == 0 ? a : b;
        const std::vector<TCoordinatePoint> got = Deltas(*read->Items(h));
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // Compared exactly: the deltas are whole numbers, so packing and inference have to
            // give them back without any loss.
            EXPECT_EQ(got[i].X, expected[i].X) << h << ' ' << i;
            EXPECT_EQ(got[i].Y, expected[i].Y) << h << ' ' << i;
        }
        EXPECT_TRUE(read->Items(h)->EqualsEx(*headers.Items(h)));
    }
}

TEST(GlyphVariationData, PhantomPointsAreStoredAsPointMovements) {
    BlockGlyph glyph({Square(0, 100)});
    TTupleVariationHeaders headers(glyph.fLayers.get());
    // Origin +10, advance width +20, vertical origin +5, advance height +30.
    std::vector<TCoordinatePoint> deltas(4, TCoordinatePoint{0, 0});
    deltas.insert(deltas.end(), {{10, 0}, {20, 0}, {0, 5}, {0, 30}});
    glyph.AddHeader(headers, {0, 0}, {1, 0}, {1, 0}, deltas);
    TVarTuples shared;
    const std::vector<uint8_t> bytes = glyph.Write(headers, shared);
    // The file form lists all x values and then all y values. It stores where the phantom points
    // move, not how the metrics change: the right one moves by 10 + 20 = 30, the top by 5 and the
    // bottom by 5 - 30 = -25.
    EXPECT_EQ(headers.Items(0)->fFileDeltas,
              (std::vector<int32_t>{0, 0, 0, 0, 10, 30, 0, 0, 0, 0, 0, 0, 0, 0, 5, -25}));
    const auto read = glyph.Read(bytes, shared);
    const std::vector<TCoordinatePoint> got = Deltas(*read->Items(0));
    EXPECT_EQ(got[4].X, 10);
    // Reading takes the differences again: 30 - 10 = 20 for the advance width, and 5 - (-25) = 30
    // for the advance height below.
    EXPECT_EQ(got[5].X, 20);
    EXPECT_EQ(got[6].Y, 5);
    EXPECT_EQ(got[7].Y, 30);
}

// The origin moving right by 10 at the peak leaves the outline 10 further left of it, as HarfBuzz and
// FreeType draw it; the advance and the vertical metrics follow their own entries.
TEST(GlyphVariationData, AMovingOriginMovesTheOutlineTheOtherWay) {
    BlockGlyph glyph({Square(0, 100)});
    // The base for the advance. No height is set on the default layer, so the expected height is
    // the bare delta.
    glyph.fLayers->DefaultMaster()->Metrics()->InitAW(300);
    TTupleVariationHeaders headers(glyph.fLayers.get());
    std::vector<TCoordinatePoint> deltas(4, TCoordinatePoint{0, 0});
    deltas.insert(deltas.end(), {{10, 0}, {20, 0}, {0, 5}, {0, 30}});
    glyph.AddHeader(headers, {0, 0}, {1, 0}, {1, 0}, deltas);
    for (const double location : {1.0, 0.5}) {
        // The headers are applied in memory, without a trip through a block. At 0.5 the left side
        // bearing is -5, the advance 310, the vertical offset 2.5 and the height 15.
        TGlyphLayerInterpolated layer(glyph.fLayers.get(), TVarTuple{location, 0});
        ASSERT_TRUE(headers.InterpolateFromDeltas(&layer, false));
        EXPECT_DOUBLE_EQ(layer.Metrics()->ValueLSB(), -10 * location) << location;
        EXPECT_DOUBLE_EQ(layer.Metrics()->ValueAW(), 300 + 20 * location) << location;
        EXPECT_DOUBLE_EQ(layer.Metrics()->VerticalOffset(), 5 * location) << location;
        EXPECT_DOUBLE_EQ(layer.Metrics()->ValueAH(), 30 * location) << location;
    }
}

TEST(GlyphVariationData, IntermediateFlagOnlyWhenTheRegionIsNotImplicit) {
    struct Case {
        TVarTuple start;
        bool intermediate;
    };
    // For the peak (0.5, -1) the implied region runs from min(peak, 0) to max(peak, 0), so from
    // (0, -1) to (0.5, 0). The first case matches it and needs no tuples of its own; a start of
    // 0.2 does not.
    const Case cases[] = {{{0, -1}, false}, {{0.2, -1}, true}};
    for (const Case& c : cases) {
        BlockGlyph glyph({Square(0, 100)});
        TTupleVariationHeaders headers(glyph.fLayers.get());
        std::vector<TCoordinatePoint> deltas(8, TCoordinatePoint{3, 0});
        glyph.AddHeader(headers, c.start, {0.5, -1}, {0.5, 0}, deltas);
        TVarTuples shared;
        const std::vector<uint8_t> bytes = glyph.Write(headers, shared);
        const uint16_t tupleIndex = Word(bytes, kFirstTupleIndexAt);
        // Bit 0x4000 marks a region with its own start and end tuples. Bit 0x8000 would mark an
        // embedded peak; it stays clear because the peak goes into the shared list.
        EXPECT_EQ((tupleIndex & 0x4000) != 0, c.intermediate);
        EXPECT_EQ(tupleIndex & 0x8000, 0);
        // The block's head, one header and, for an intermediate region, its start and end tuples of 2 axes.
        EXPECT_EQ(Word(bytes, kDataOffsetAt), kGlyphVariationDataHeadLayout.Size +
                                                  kTupleVariationHeaderHeadLayout.Size +
                                                  (c.intermediate ? 2 * 2 * 2 : 0));
        const auto read = glyph.Read(bytes, shared);
        // A tolerance is needed because tuples are stored in steps of 1/16384: 0.2 comes back as
        // 3277/16384, about 0.20001.
        EXPECT_NEAR(read->Items(0)->fStartTuple[0], c.start[0], 1e-4);
        EXPECT_NEAR(read->Items(0)->fEndTuple[1], 0, 1e-4);
    }
}

TEST(GlyphVariationData, OneListedPointMovesItsWholeContour) {
    BlockGlyph glyph({{{0, 0, true}, {0, 100, true}, {50, 150, true}, {100, 100, true}, {100, 0, true}}});
    // One header, private points {2}, x deltas (7), y deltas (-3).
    const std::vector<uint8_t> bytes = {0x00, 0x01, 0x00, 0x08, 0x00, 0x07, 0x20, 0x00,
                                        0x01, 0x00, 0x02, 0x00, 0x07, 0x00, 0xFD};
    TVarTuples shared;
    // Puts (1, 0) at index 0 of the shared list, which the low bits of tupleIndex refer to.
    shared.Force(TVarTuple{1, 0});
    const auto read = glyph.Read(bytes, shared);
    const std::vector<TCoordinatePoint> got = Deltas(*read->Items(0));
    ASSERT_EQ(got.size(), 9u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(got[i].X, 7);
        EXPECT_EQ(got[i].Y, -3);
    }
    for (int i = 5; i < 9; ++i) {
        // Phantom entries belong to no contour, so nothing is inferred for them and they stay
        // unavailable.
        EXPECT_FALSE(read->Items(0)->fDeltas.Items(i)->available);
    }
}

TEST(GlyphVariationData, AllPointsFillEveryEntryAndInferNothing) {
    BlockGlyph glyph({Square(0, 100)});
    // All points; x: 8 byte values 1..8, y: 8 zeros.
    const std::vector<uint8_t> bytes = {0x00, 0x01, 0x00, 0x08, 0x00, 0x0B, 0x20, 0x00, 0x00, 0x07,
                                        1,    2,    3,    4,    5,    6,    7,    8,    0x87};
    TVarTuples shared;
    shared.Force(TVarTuple{1, 0});
    const auto read = glyph.Read(bytes, shared);
    const std::vector<TCoordinatePoint> got = Deltas(*read->Items(0));
    // Entry 4 is the first phantom point, whose stored x of 5 is the movement of the origin
    // itself.
    EXPECT_EQ(got[4].X, 5);
    EXPECT_EQ(got[5].X, 6 - 5); // advance = pp2 - pp1
    EXPECT_EQ(got[7].X, 8);
}

// Deltas that are all zero have no effect, so both headers are removed from the list during
// writing and no block is left to write, not even an empty head.
TEST(GlyphVariationData, UselessOrEmptyHeadersWriteNoBlock) {
    BlockGlyph glyph({Square(0, 100)});
    TTupleVariationHeaders headers(glyph.fLayers.get());
    glyph.AddHeader(headers, {0, 0}, {1, 0}, {1, 0},
                    std::vector<TCoordinatePoint>(8, TCoordinatePoint{0, 0}));
    glyph.AddHeader(headers, {0, 0}, {0, 1}, {0, 1},
                    std::vector<TCoordinatePoint>(8, TCoordinatePoint{0, 0}));
    TVarTuples shared;
    EXPECT_TRUE(glyph.Write(headers, shared).empty());
    EXPECT_EQ(headers.Count(), 0);
}

TEST(GlyphVariationData, IncompatibleMasterLeavesTheGlyphStaticWithAWarning) {
    BlockGlyph glyph({Square(0, 100)});
    TTupleVariationHeaders headers(glyph.fLayers.get());
    glyph
        .AddHeader(headers, {0, 0}, {1, 0}, {1, 0}, std::vector<TCoordinatePoint>(8, TCoordinatePoint{4, 0}))
        ->fIncompatible = true;
    // The collector is static, so warnings left by an earlier test would spoil the count below.
    TWarningCollector::Clear();
    TVarTuples shared;
    // One incompatible header is enough to write nothing, even though its deltas are there: a
    // block with part of the masters would draw a wrong glyph.
    EXPECT_TRUE(glyph.Write(headers, shared).empty());
    ASSERT_EQ(TWarningCollector::Warnings().Count(), 1);
    EXPECT_EQ(TWarningCollector::Warnings()[0],
              u"Glyph 7 is written without variations: a master is not compatible with the default master.");
}

TEST(GlyphVariationData, SharedCandidateZeroIsWrittenOnce) {
    BlockGlyph glyph({Square(0, 100)});
    TTupleVariationHeaders headers(glyph.fLayers.get());
    // The same deltas go into both headers, so both want the same set of points and it can be
    // stored once, in front of their data.
    std::vector<TCoordinatePoint> moving = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {1, 0}, {2, 0}, {0, 3}, {0, 4}};
    glyph.AddHeader(headers, {0, 0}, {1, 0}, {1, 0}, moving);
    glyph.AddHeader(headers, {0, 0}, {0, 1}, {0, 1}, moving);
    TVarTuples shared;
    const std::vector<uint8_t> bytes = glyph.Write(headers, shared);
    // Flag 0x8000 says that shared point numbers follow, and the count is 2. Neither header then
    // carries 0x2000, the flag for private point numbers.
    EXPECT_EQ(Word(bytes, kTupleVariationCountAt), 0x8002);
    EXPECT_EQ(Word(bytes, kFirstTupleIndexAt) & 0x2000, 0);
    EXPECT_EQ(Word(bytes, kFirstTupleIndexAt + kTupleVariationHeaderHeadLayout.Size) & 0x2000, 0);
    // The data starts with the shared set: a single 0x00, which means all points.
    EXPECT_EQ(bytes[Word(bytes, kDataOffsetAt)], 0x00);
    EXPECT_EQ(glyph.Read(bytes, shared)->Count(), 2);
}

// With one header there is nobody to share the point numbers with, so the shared flag stays clear
// and the header carries its own set, marked by 0x2000.
TEST(GlyphVariationData, SingleHeaderNeverShares) {
    BlockGlyph glyph({Square(0, 100)});
    TTupleVariationHeaders headers(glyph.fLayers.get());
    glyph.AddHeader(headers, {0, 0}, {1, 0}, {1, 0},
                    std::vector<TCoordinatePoint>(8, TCoordinatePoint{1, 1}));
    TVarTuples shared;
    const std::vector<uint8_t> bytes = glyph.Write(headers, shared);
    EXPECT_EQ(Word(bytes, kTupleVariationCountAt), 0x0001);
    EXPECT_NE(Word(bytes, kFirstTupleIndexAt) & 0x2000, 0);
}

TEST(GlyphVariationData, CandidatesListFirstPointOfAUniformContourAndWindowEnds) {
    // Contour 0 all moving by (5, 5): listed by its first point. Contour 1 of 10 points on a line where
    // the deltas grow linearly between points 0 and 9: the window keeps its ends only.
    std::vector<Pt> line;
    for (int i = 0; i < 10; ++i) {
        line.push_back({static_cast<double>(i * 10), static_cast<double>(i < 5 ? 0 : 1), true});
    }
    BlockGlyph glyph({Square(0, 100), line});
    TTupleVariationHeaders headers(glyph.fLayers.get());
    std::vector<TCoordinatePoint> deltas(4, TCoordinatePoint{5, 5});
    for (int i = 0; i < 10; ++i) {
        // The delta is 0.2 times the x coordinate, so any point between two listed ones can be
        // found again by interpolation.
        deltas.push_back({static_cast<double>(i * 2), 0});
    }
    // The phantom entries stay at zero and appear in neither list below.
    deltas.insert(deltas.end(), 4, TCoordinatePoint{0, 0});
    TTupleVariationHeader* header = glyph.AddHeader(headers, {0, 0}, {1, 0}, {1, 0}, deltas);
    // Called directly to look at the candidate lists before anything is written.
    header->PrepareForSave();
    // Numbers count over the whole glyph, so the line's points are 4 to 13. This candidate
    // shortens uniform contours alone and keeps every point of the line.
    EXPECT_EQ(header->fPPN1.ToCommaSeparated(), u"0,4,5,6,7,8,9,10,11,12,13");
    // The first window is (0, 8): at most count - 1 points; 9 lies outside the x range of 8 and 0.
    EXPECT_EQ(header->fPPN2.ToCommaSeparated(), u"0,4,12,13");
    // The shorter list wins. Between points 4 and 12 the seven others follow from the ends: local
    // point 3 at x 30 gets 16 * 30 / 80 = 6, its own delta.
    EXPECT_EQ(header->fPrivatePointNumbers.ToCommaSeparated(), u"0,4,12,13");
    EXPECT_FALSE(header->fEmpty);
    // What is read back restores every delta.
    TVarTuples shared;
    const auto read = glyph.Read(glyph.Write(headers, shared), shared);
    const std::vector<TCoordinatePoint> got = Deltas(*read->Items(0));
    for (size_t i = 0; i < deltas.size(); ++i) {
        EXPECT_EQ(got[i].X, deltas[i].X) << i;
        EXPECT_EQ(got[i].Y, deltas[i].Y) << i;
    }
}

TEST(GlyphVariationData, EqualCandidateSizesKeepAllPoints) {
    BlockGlyph glyph({Square(0, 100)});
    TTupleVariationHeaders headers(glyph.fLayers.get());
    std::vector<TCoordinatePoint> deltas = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    TTupleVariationHeader* header = glyph.AddHeader(headers, {0, 0}, {1, 0}, {1, 0}, deltas);
    header->PrepareForSave();
    // Candidate 0 is the set of all points, which costs one byte to state. Naming the points one
    // by one takes more, so a list pays off only if it leaves out enough deltas.
    EXPECT_TRUE(header->fPrivatePointNumbers.fUseAll);
    EXPECT_EQ(header->fTotalSizeMin, header->fTotalSize0);
    EXPECT_LT(header->fTotalSize0, header->fTotalSize1);
}

TEST(GlyphVariationData, LimitsRaise) {
    BlockGlyph glyph({Square(0, 100)});
    TVarTuples shared;
    {
        TTupleVariationHeaders headers(glyph.fLayers.get());
        // The count has 12 bits, so 4095 is the most it can hold. The headers carry no deltas at
        // all: the count is refused before their contents matter.
        for (int i = 0; i < 4096; ++i) {
            glyph.AddHeader(headers, {0, 0}, {1, 0}, {1, 0}, {});
        }
        try {
            glyph.Write(headers, shared);
            FAIL();
        } catch (const FontException& e) {
            EXPECT_EQ(e.Message(), u"Too many tuple variation headers (4096) for glyph 7");
        }
    }
    {
        // 4095 intermediate headers of 20 bytes each over four axes: a header area past 65531 bytes.
        BlockGlyph wide({Square(0, 100)}, 4);
        TTupleVariationHeaders headers(wide.fLayers.get());
        for (int i = 0; i < 4095; ++i) {
            // The start of 0.1 is not the implied 0, so each header needs start and end tuples: 4
            // + 2 * 4 * 2 = 20 bytes. 4095 of them take 81900 bytes, more than the 16-bit data
            // offset can reach, while the header count itself is still allowed.
            wide.AddHeader(headers, {0.1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0},
                           std::vector<TCoordinatePoint>(8, TCoordinatePoint{1, 0}));
        }
        TVarTuples tuples;
        EXPECT_THROW(wide.Write(headers, tuples), FontException);
    }
    {
        TTupleVariationHeaders headers(glyph.fLayers.get());
        // Each peak is a different multiple of 1/4096, which the tuple format stores exactly, so
        // no two of them fall together in the shared list.
        for (int i = 1; i <= 4096; ++i) {
            glyph.AddHeader(headers, {0, 0}, {i / 4096.0, 0}, {i / 4096.0, 0},
                            std::vector<TCoordinatePoint>(8, TCoordinatePoint{1, 0}));
        }
        // Brings the headers down to 4095, so that their number is accepted and the shared list is
        // the limit that is met.
        headers.Delete(0);
        TVarTuples tuples;
        // One tuple is already in the list; the 4095 peaks on top of it make 4096.
        tuples.Force(TVarTuple{-1, -1});
        try {
            glyph.Write(headers, tuples);
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"Too many shared tuples.");
        }
    }
    {
        // One header whose data passes 65535 bytes: 17000 points with word deltas.
        std::vector<Pt> many;
        for (int i = 0; i < 17000; ++i) {
            many.push_back({static_cast<double>(i), static_cast<double>(i % 7), true});
        }
        BlockGlyph big({many});
        TTupleVariationHeaders headers(big.fLayers.get());
        std::vector<TCoordinatePoint> deltas;
        for (int i = 0; i < 17004; ++i) {
            // The values lie above 127, so each takes a word. Listing 17004 entries in x and y
            // needs 17004 * 4 = 68016 bytes, more than the 16-bit data size can state.
            deltas.push_back({300.0 + i % 5, 300.0 + i % 3});
        }
        big.AddHeader(headers, {0, 0}, {1, 0}, {1, 0}, deltas);
        TVarTuples tuples;
        EXPECT_THROW(big.Write(headers, tuples), FontException);
    }
}

TEST(GlyphVariationData, HostileBlocksRaise) {
    BlockGlyph glyph({Square(0, 100)});
    TVarTuples shared;
    shared.Force(TVarTuple{1, 0});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Every block breaks one rule of the layout. Five headers need 20 bytes where 4 are left; a
    // data size of 0x40 meets two bytes; 0x07 promises eight values and none follow; 0x8F is a run
    // of 16 zeros where the x list has eight entries; the data offset 0x0100 lies past eight
    // bytes; and 0xC000 asks for three tuples, 12 bytes, where one is left.
    const std::vector<Case> cases = {
        {"header count past the block", {0x00, 0x05, 0x00, 0x08, 0x00, 0x02, 0x20, 0x00}},
        {"data size past the block", {0x00, 0x01, 0x00, 0x08, 0x00, 0x40, 0x20, 0x00, 0x00, 0x87}},
        {"data ends inside its size", {0x00, 0x01, 0x00, 0x08, 0x00, 0x02, 0x20, 0x00, 0x00, 0x07}},
        {"delta run past its count", {0x00, 0x01, 0x00, 0x08, 0x00, 0x03, 0x20, 0x00, 0x00, 0x8F, 0x87}},
        {"data offset past the block", {0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x20, 0x00}},
        {"truncated tuples", {0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0xC0, 0x00, 0x40}},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(glyph.Read(c.bytes, shared), FontException) << c.what;
    }
    // No point numbers anywhere.
    try {
        // Neither the shared flag 0x8000 in the count nor the private flag 0x2000 in the
        // tupleIndex is set, so nothing says which points the deltas belong to.
        glyph.Read({0x00, 0x01, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x87, 0x87}, shared);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"No Point Numbers");
    }
    // A shared tuple or a point number outside its list.
    EXPECT_THROW(glyph.Read({0x00, 0x01, 0x00, 0x08, 0x00, 0x02, 0x00, 0x05}, shared),
                 EArgumentOutOfRangeException);
    // The data lists point 9, but a square has entries 0 to 7 with its phantom points.
    EXPECT_THROW(
        glyph.Read({0x00, 0x01, 0x00, 0x08, 0x00, 0x07, 0x20, 0x00, 0x01, 0x00, 0x09, 0x00, 0x01, 0x00, 0x01},
                   shared),
        EArgumentOutOfRangeException);
    // A block ending between the fields of its head or of a header's variationDataSize and tupleIndex
    // reads the missing ones as 0, as ReadUInt16BE reads a value; one ending inside a field raises.
    struct TCut {
        const char* what;
        std::vector<uint8_t> bytes;
        std::u16string message; // empty: read without an error
    };
    // Two headers, the first with an embedded peak tuple, so that the second one starts at 12.
    const std::vector<uint8_t> twoHeaders = {0x00, 0x02, 0x00, 0x0C, 0x00, 0x00,
                                             0x80, 0x00, 0x40, 0x00, 0x00, 0x00};
    // The same block with one more byte and the data offset moved to 13: the second header now has
    // one of its four bytes.
    std::vector<uint8_t> secondCut = twoHeaders;
    secondCut[kDataOffsetAt + 1] = 0x0D;
    secondCut.push_back(0x00);
    // The empty block reads as a count of 0 and so is a glyph without headers. With the count
    // alone, dataOffset reads as 0, and the one header announced cannot fit in front of it.
    const std::vector<TCut> cuts = {
        {"empty block", {}, u""},
        {"inside tupleVariationCount", {0x00}, u"Stream read error: uint16 needs 2 bytes, 1 left"},
        {"before dataOffset",
         {0x00, 0x01},
         u"Glyph variation data: 1 tuple variation headers run past the end of the block."},
        {"inside dataOffset", {0x00, 0x01, 0x00}, u"Stream read error: uint16 needs 2 bytes, 1 left"},
        // The second header reads as data size 0 and shared tuple 0; the first has no point numbers.
        {"before the second header", twoHeaders, u"No Point Numbers"},
        {"inside the second header", secondCut,
         u"Glyph variation data ends inside a tuple variation header."},
    };
    for (const TCut& c : cuts) {
        // Stays empty if Read returns normally, which is what the empty block expects.
        std::u16string message;
        try {
            glyph.Read(c.bytes, shared);
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message) << c.what;
    }
}

// ------------------------------------------------------------------------------------------------
// fontTools

std::string HexOf(const std::vector<uint8_t>& aBytes) {
    // Two lowercase digits per byte without separators, the form that Python's bytes.fromhex takes
    // and bytes.hex gives.
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : aBytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::vector<uint8_t> BytesOf(const std::string& aHex) {
    std::vector<uint8_t> bytes;
    // Takes two digits at a time; a single digit left over at the end would be dropped.
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(aHex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Gives one to three contours of 1 to 24 points, so contours of a single point occur too. It uses
// the generator's raw output with a remainder: the standard fixes the sequence of mt19937 but not
// the results of its distributions, so a seed gives the same glyphs everywhere.
std::vector<std::vector<Pt>> RandomContours(std::mt19937& aRandom) {
    std::vector<std::vector<Pt>> contours;
    const int count = 1 + static_cast<int>(aRandom() % 3);
    for (int c = 0; c < count; ++c) {
        std::vector<Pt> points;
        const int n = 1 + static_cast<int>(aRandom() % 24);
        for (int i = 0; i < n; ++i) {
            // A coarse grid gives equal coordinates now and then.
            points.push_back({static_cast<double>(aRandom() % 40) * 25,
                              static_cast<double>(aRandom() % 40) * 25, aRandom() % 2 == 0});
        }
        contours.push_back(points);
    }
    return contours;
}

// Gives the contour ends and the points, as in "glyph 3 | 0,0 0,100 100,100 100,0". Callers cut
// off the first six characters, "glyph ", and put their own tag and number in front; the script
// reads the ends from the third word on.
std::string GlyphLine(const BlockGlyph& aGlyph) {
    std::ostringstream out;
    out << "glyph";
    for (int32_t e : aGlyph.fEnds) {
        out << ' ' << e;
    }
    out << " |";
    for (const auto& contour : aGlyph.fContours) {
        for (const Pt& p : contour) {
            out << ' ' << p.x << ',' << p.y;
        }
    }
    return out.str();
}

const char* kGvarOracle = R"(
import sys, random
from fontTools.ttLib.tables import _g_v_a_r as g
from fontTools.ttLib.tables.TupleVariation import TupleVariation, compileSharedTuples
from fontTools.misc.fixedTools import floatToFixedToFloat
from fontTools.varLib.iup import iup_delta
axisTags = ['wght', 'wdth']
inp, outp = sys.argv[1], sys.argv[2]
out = open(outp, 'w')
def full(var, coords, ends):
    d = var.coordinates
    if any(v is None for v in d):
        d = iup_delta(d, coords, ends)
    return ' '.join('%.6f,%.6f' % (0 if v is None else v[0], 0 if v is None else v[1]) for v in d)
def region(var):
    return ' '.join('%.5f,%.5f,%.5f' % var.axes.get(t, (0, 0, 0)) for t in axisTags)
for line in open(inp).read().splitlines():
    parts = line.split(' | ')
    head = parts[0].split()
    ends = [int(v) for v in head[2:]]
    coords = [tuple(float(c) for c in p.split(',')) for p in parts[1].split()]
    n = len(coords)
    coords = coords + [(0, 0)] * 4
    if head[0] == 'ours':
        shared = [] if parts[2] == '-' else [tuple(float(v) for v in t.split(',')) for t in parts[2].split()]
        shared = [dict(zip(axisTags, t)) for t in shared]
        variations = g.decompileGlyph_(n + 4, shared, axisTags, bytes.fromhex(parts[3]))
        out.write('count %d\n' % len(variations))
        for var in variations:
            out.write('region ' + region(var) + '\n')
            out.write('deltas ' + full(var, coords, ends) + '\n')
    else:
        rnd = random.Random(int(head[1]))
        variations = []
        for k in range(3):
            d = []
            for i in range(n + 4):
                d.append((rnd.randint(-300, 300), rnd.randint(-20, 20)))
            for i in range(n + 4):
                if rnd.random() < 0.5:
                    d[i] = None
            peak = floatToFixedToFloat(rnd.choice([-1, 1, 0.5]), 14)
            axes = {'wght': (min(0, peak), peak, max(0, peak))} if k != 1 else {'wdth': (0, 1.0, 1.0)}
            if k == 2:
                axes['wdth'] = (floatToFixedToFloat(0.25, 14), 0.5, 1.0)
            variations.append(TupleVariation(axes, d))
        sharedTuples = compileSharedTuples(axisTags, variations)
        indices = {coord: i for i, coord in enumerate(sharedTuples)}
        data = g.compileGlyph_(variations, n + 4, axisTags, indices)
        out.write('theirs %s %s\n' % (data.hex(), b''.join(sharedTuples).hex() or '-'))
        for var in variations:
            out.write('region ' + region(var) + '\n')
            out.write('deltas ' + full(var, coords, ends) + '\n')
)";

std::vector<TCoordinatePoint> ParseDeltas(const std::string& aLine) {
    // Skips the seven characters of "deltas "; what follows are x,y pairs separated by spaces.
    std::istringstream in(aLine.substr(7));
    std::vector<TCoordinatePoint> deltas;
    std::string item;
    while (in >> item) {
        const size_t comma = item.find(',');
        deltas.push_back({std::stod(item.substr(0, comma)), std::stod(item.substr(comma + 1))});
    }
    return deltas;
}

void ExpectDeltasNear(const std::vector<TCoordinatePoint>& aOurs,
                      const std::vector<TCoordinatePoint>& aTheirs, const std::string& aWhat) {
    // A failed ASSERT leaves this helper but not the test that called it; it keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(aOurs.size(), aTheirs.size()) << aWhat;
    for (size_t i = 0; i < aOurs.size(); ++i) {
        // fontTools infers without rounding; we round the interpolated value once.
        EXPECT_LE(std::fabs(aOurs[i].X - aTheirs[i].X), 0.5 + 1e-6) << aWhat << " entry " << i;
        // Half a unit is the most that one rounding can move a value; the 1e-6 covers the six
        // decimals printed by the script.
        EXPECT_LE(std::fabs(aOurs[i].Y - aTheirs[i].Y), 0.5 + 1e-6) << aWhat << " entry " << i;
    }
}

// Works in three steps: write the blocks of all 40 glyphs, run fontTools once on them, then walk
// its output in the same order. The glyphs are kept because the last step reads the foreign blocks
// against their outlines.
TEST(GlyphVariationDataOracle, FontToolsReadsOurBlocksAndWeReadTheirs) {
    std::mt19937 random(23);
    // Held by pointer so that a glyph stays where it was built when the vector grows: its masters
    // were given the address of its fAxes.
    std::vector<std::unique_ptr<BlockGlyph>> glyphs;
    std::vector<std::vector<std::vector<TCoordinatePoint>>> written;
    std::vector<std::string> lines;
    for (int g = 0; g < 40; ++g) {
        glyphs.push_back(std::make_unique<BlockGlyph>(RandomContours(random)));
        BlockGlyph& glyph = *glyphs.back();
        TTupleVariationHeaders headers(glyph.fLayers.get());
        const int32_t n = glyph.fPointCount + 4;
        std::vector<std::vector<TCoordinatePoint>> fileForms;
        for (int h = 0; h < 3; ++h) {
            std::vector<TCoordinatePoint> deltas;
            // Style 0 has small deltas at each entry, style 1 is mostly zeros with some up to 450
            // in size, and style 2 moves everything by (12, -4). They favour different choices of
            // points: all, a few, or one for each contour.
            const int style = static_cast<int>(random() % 3);
            for (int32_t i = 0; i < n; ++i) {
                const int32_t x = style == 0 ? static_cast<int32_t>(random() % 41) - 20
                                  : style == 1
                                      ? (random() % 3 == 0 ? static_cast<int32_t>(random() % 900) - 450 : 0)
                                      : 12;
                deltas.push_back({static_cast<double>(x), static_cast<double>(style == 2 ? -4 : x / 2)});
            }
            // The first two regions lie on one axis each and are implied by their peaks. The third
            // has the peak (0.5, 1) and starts at 0.25 on the first axis, so its start and end
            // have to be written.
            const TVarTuple peak = h == 0 ? TVarTuple{1, 0} : h == 1 ? TVarTuple{0, -1} : TVarTuple{0.5, 1};
            const TVarTuple start =
                h == 2 ? TVarTuple{0.25, 0} : TVarTuple{std::min(peak[0], 0.0), std::min(peak[1], 0.0)};
            const TVarTuple end = TVarTuple{std::max(peak[0], 0.0), std::max(peak[1], 0.0)};
            TTupleVariationHeader* header = glyph.AddHeader(headers, start, peak, end, deltas);
            // fontTools shows phantom points as the file stores them, so the expected values are
            // kept in that form and not as metric changes. They are taken before Write, which may
            // drop headers.
            fileForms.push_back(FileFormGlyphDeltas(header->fDeltas));
        }
        written.push_back(fileForms);
        TVarTuples shared;
        const std::vector<uint8_t> bytes = glyph.Write(headers, shared);
        std::ostringstream sharedText;
        // Can be done only after Write, which fills the shared list.
        for (const TVarTuple* t : shared) {
            sharedText << (*t)[0] << ',' << (*t)[1] << ' ';
        }
        lines.push_back("ours 0 " + GlyphLine(glyph).substr(6) + " | " +
                        (shared.Count() ? sharedText.str() : std::string("-")) + " | " + HexOf(bytes));
        // The glyph's number serves as the seed for the script, so a failing glyph can be made
        // again.
        lines.push_back("theirs " + std::to_string(g) + " " + GlyphLine(glyph).substr(6));
    }
    const std::vector<std::string> out = qm::testing::RunPythonOracle(kGvarOracle, lines);
    // A cursor through 14 lines for each glyph: the count, three pairs of region and deltas, the
    // "theirs" line and three more pairs. Each line has to be consumed, or all later glyphs are
    // compared with the wrong output.
    size_t at = 0;
    for (size_t g = 0; g < glyphs.size(); ++g) {
        BlockGlyph& glyph = *glyphs[g];
        ASSERT_LT(at, out.size());
        ASSERT_EQ(out[at++], "count " + std::to_string(written[g].size())) << g;
        for (const auto& fileForm : written[g]) {
            ++at; // region, checked by our own round trip
            std::vector<TCoordinatePoint> rounded;
            for (const TCoordinatePoint& d : fileForm) {
                // The block stores whole numbers, so the expected values are rounded in the same
                // way.
                rounded.push_back({std::nearbyint(d.X), std::nearbyint(d.Y)});
            }
            ExpectDeltasNear(ParseDeltas(out[at++]), rounded, "ours glyph " + std::to_string(g));
        }
        std::istringstream theirs(out[at++]);
        std::string tag, hex, sharedHex;
        theirs >> tag >> hex >> sharedHex;
        ASSERT_EQ(tag, "theirs");
        TVarTuples shared;
        if (sharedHex != "-") {
            TBytesStream stream(BytesOf(sharedHex));
            // A shared tuple takes four bytes, two axes of two bytes each, so the size divided by
            // 4 is their number.
            shared.LoadFromStream(stream, static_cast<int32_t>(stream.Size() / 4), 2);
        }
        const auto read = glyph.Read(BytesOf(hex), shared);
        ASSERT_EQ(read->Count(), 3);
        for (int32_t h = 0; h < 3; ++h) {
            // Skips "region "; one start,peak,end triple for each axis follows, in the order wght,
            // wdth.
            std::istringstream region(out[at++].substr(7));
            const TTupleVariationHeader& header = *read->Items(h);
            for (int a = 0; a < 2; ++a) {
                std::string triple;
                region >> triple;
                double s = 0, p = 0, e = 0;
                ASSERT_EQ(std::sscanf(triple.c_str(), "%lf,%lf,%lf", &s, &p, &e), 3);
                // The tolerance covers the five decimals printed by the script and one step of the
                // tuple format, 1/16384 or about 0.00006.
                EXPECT_NEAR(header.fStartTuple[a], s, 1e-4);
                EXPECT_NEAR(header.fPeakTuple[a], p, 1e-4);
                EXPECT_NEAR(header.fEndTuple[a], e, 1e-4);
            }
            // Reading turned the phantom points into metric changes, so they are converted back to
            // the file form before they are compared with what fontTools printed.
            ExpectDeltasNear(FileFormGlyphDeltas(header.fDeltas), ParseDeltas(out[at++]),
                             "theirs glyph " + std::to_string(g));
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
