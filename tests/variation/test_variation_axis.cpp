// One design axis: its value map, the three coordinate spaces, the avar segment map it reads and
// writes, its project form, and designspace locations.

#include "variation/variation_axis.h"

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/number_format.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using Pairs = std::vector<std::pair<double, double>>;

// Clearing the map first lets a call replace an earlier one. Pairs are appended in the order
// given, so the caller lists them by rising input where order matters; leaving them out gives an
// unmapped axis.
void SetAxisRange(TVariationAxis& axis, double lo, double def, double hi, const Pairs& pairs = {}) {
    axis.minValue = lo;
    axis.defaultValue = def;
    axis.maxValue = hi;
    axis.AxisValueMaps.Clear();
    for (const auto& [from, to] : pairs) {
        axis.AddMap(from, to);
    }
}

// Keeps the stored order and the exact doubles, so comparing the result with == also checks
// sorting and leaves no tolerance.
Pairs MapPairs(const TAxisValueMaps& maps) {
    Pairs pairs;
    for (const TAxisValueMap& m : maps) {
        pairs.emplace_back(m.fromCoordinate, m.toCoordinate);
    }
    return pairs;
}

// Little-endian project bytes and big-endian font bytes, built by hand.
struct AxisTestBytes {
    // The appenders return the builder itself, so a record is written as one chain in stream order
    // and its bytes are then taken from here.
    std::vector<uint8_t> b;
    AxisTestBytes& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Shifting the unsigned form keeps the two's complement bits of a negative value. 1033 is
    // 0x0409 and becomes 09 04 00 00.
    AxisTestBytes& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        }
        return *this;
    }
    // Writes the raw IEEE bits, low byte first: 100.0 is 0x4059000000000000 and ends in the bytes
    // 59 40.
    AxisTestBytes& Dbl(double v) {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) {
            b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
        return *this;
    }
    // Reads exactly four characters and writes neither a length nor a terminator, so the argument
    // must hold at least four.
    AxisTestBytes& Chars(const char* tag) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<uint8_t>(tag[i]));
        }
        return *this;
    }
    // The prefix counts UTF-16 code units, not bytes: "Bold" gives a count of 4 and then 8 bytes,
    // 12 in total.
    AxisTestBytes& Text(const std::u16string& s) {
        I32(static_cast<int32_t>(s.size()));
        for (char16_t c : s) {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }
    // Keeps the low 16 bits, which serves counts and signed F2DOT14 values alike: 3 becomes 00 03
    // and -16384 becomes C0 00.
    AxisTestBytes& BE16(int32_t v) {
        b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
};

// F2DOT14 has 14 fraction bits, so 1.0 is 16384 units. 0.6 * 16384 is 9830.4 and rounds to 9830,
// hence a decimal input may not come back exactly. The range is not checked here, and BE16 would
// wrap a value outside 16 bits.
int32_t F2Dot14Units(double x) {
    return static_cast<int32_t>(std::nearbyint(x * 16384));
}

// A segment map as positionMapCount and F2DOT14 pairs.
std::vector<uint8_t> AvarSegmentBytes(const Pairs& segments) {
    AxisTestBytes bytes;
    bytes.BE16(static_cast<int32_t>(segments.size()));
    for (const auto& [from, to] : segments) {
        bytes.BE16(F2Dot14Units(from)).BE16(F2Dot14Units(to));
    }
    return bytes.b;
}

// The F2DOT14 pairs of a written segment map.
std::vector<std::pair<int32_t, int32_t>> DecodeAvarSegments(const std::vector<uint8_t>& bytes) {
    // The cast to int16_t restores the sign, so C0 00 reads as -16384. The checked at() throws on
    // short data instead of reading past the end.
    auto be16 = [&](size_t at) { return static_cast<int16_t>((bytes.at(at) << 8) | bytes.at(at + 1)); };
    std::vector<std::pair<int32_t, int32_t>> segments;
    // be16 returns a signed value; going back through uint16_t keeps a count above 32767 from
    // turning negative.
    const int32_t count = static_cast<uint16_t>(be16(0));
    for (int32_t i = 0; i < count; ++i) {
        segments.emplace_back(be16(2 + 4 * i), be16(4 + 4 * i));
    }
    // Two bytes of count and four per pair must account for the whole buffer, so stray trailing
    // bytes fail here too.
    EXPECT_EQ(bytes.size(), size_t(2 + 4 * count));
    return segments;
}

// What a font engine does with a segment map: piecewise linear between the F2DOT14 pairs.
double MapThroughAvar(const std::vector<std::pair<int32_t, int32_t>>& segments, double n) {
    for (size_t i = 1; i < segments.size(); ++i) {
        const double x0 = segments[i - 1].first / 16384.0, y0 = segments[i - 1].second / 16384.0;
        const double x1 = segments[i].first / 16384.0, y1 = segments[i].second / 16384.0;
        // The first segment whose right end reaches n is the one to use, because the earlier ones
        // have already been ruled out.
        if (n <= x1) {
            return y0 + (n - x0) / (x1 - x0) * (y1 - y0);
        }
    }
    return n;
}

std::vector<uint8_t> WrittenAvar(const TVariationAxis& axis) {
    TMemoryStream s;
    axis.SaveValueMapsToStream(s);
    return s.ToBytes();
}

double UserOnAxisScale(const TVariationAxis& axis, double v) {
    if (v < axis.defaultValue) {
        return (v - axis.defaultValue) / (axis.defaultValue - axis.minValue);
    }
    return (v - axis.defaultValue) / (axis.maxValue - axis.defaultValue);
}

} // namespace

TEST(VariationAxisMaps, FromToAndToFromFollowTheSegmentsAndExtrapolateTheEnds) {
    // The slopes are 250/300 and 550/500. So 250 gives 100 + 150 * 250/300 = 225, 650 gives 350 +
    // 250 * 1.1 = 625, and 1000 runs on along the last segment to 900 + 110 = 1010.
    const Pairs curve = {{100, 100}, {400, 350}, {900, 900}};
    struct Case {
        Pairs pairs;
        double value, fromTo;
    } cases[] = {
        {{}, 250, 250},
        {{{100, 200}}, 250, 250}, // a single pair is the identity
        {curve, 100, 100},
        {curve, 250, 225},
        {curve, 400, 350},
        {curve, 650, 625},
        {curve, 900, 900},
        {curve, 1000, 1010},                           // last segment, slope 1.1
        {curve, 0, 100 - 100 * 250 / 300.0},           // first segment, extrapolated
        {{{100, 80}, {100, 120}, {400, 400}}, 50, 80}, // equal first inputs: the first output below
        {{{100, 80}, {100.00005, 120}, {400, 400}}, 100.00005, 120},
    };
    for (const Case& c : cases) {
        TAxisValueMaps maps;
        for (const auto& [from, to] : c.pairs) {
            maps.AddMap(from, to);
        }
        EXPECT_NEAR(maps.FromTo(c.value), c.fromTo, 1e-9) << c.value;
        // The way back is checked only where it is unique. With equal first inputs 50 maps to 80,
        // the output of the pair at 100, so 80 cannot lead back to 50; maps of fewer than two
        // pairs are left out as well.
        if (c.pairs.size() >= 2 && c.pairs[0].first != c.pairs[1].first) {
            EXPECT_NEAR(maps.ToFrom(c.fromTo), c.value, 1e-9) << c.value;
        }
    }
}

TEST(VariationAxisMaps, OrderRepeatsLinearityAndTrivialMaps) {
    TAxisValueMaps maps;
    // The input mixes three things: pairs out of order, two outputs for the input 400, and a last
    // pair that differs from its neighbour by 5e-8.
    for (const auto& [from, to] : Pairs{{400, 350}, {100, 100}, {400, 300}, {900, 900}, {900, 900 + 5e-8}}) {
        maps.AddMap(from, to);
    }
    // Sorting goes by input and then by output, which puts 400 to 300 before 400 to 350. It drops
    // nothing; the near repeat at 900 is still there.
    maps.FixOrder();
    EXPECT_EQ(MapPairs(maps), (Pairs{{100, 100}, {400, 300}, {400, 350}, {900, 900}, {900, 900 + 5e-8}}));
    // A repeat has to match in both coordinates, within a small tolerance: the 5e-8 pair goes,
    // while the two pairs at 400 stay because their outputs differ.
    maps.RemoveRepeatedPairs();
    EXPECT_EQ(MapPairs(maps), (Pairs{{100, 100}, {400, 300}, {400, 350}, {900, 900}}));
    EXPECT_TRUE(maps.NonLinear());
    maps.ClearIfTrivial(); // four pairs stay
    EXPECT_EQ(maps.Count(), 4);

    TAxisValueMaps linear;
    // Off the identity by 5e-5 and still counted as linear, so the comparison is a coarse one and
    // Optimize empties the map.
    linear.AddMap(900, 900.00005);
    linear.AddMap(100, 100);
    EXPECT_FALSE(linear.NonLinear());
    linear.Optimize();
    EXPECT_EQ(linear.Count(), 0);

    // Three pairs are cleared even though 2 maps to 3, so a bend in the middle does not by itself
    // keep a map from ClearIfTrivial.
    TAxisValueMaps three;
    three.AddMap(1, 1);
    three.AddMap(2, 3);
    three.AddMap(3, 3);
    three.ClearIfTrivial();
    EXPECT_EQ(three.Count(), 0);
}

TEST(VariationAxis, CreateAssignAndSimpleProperties) {
    TVariationAxis axis;
    EXPECT_TRUE(axis.axisUsed);
    EXPECT_EQ(axis.ItemIndex(), 0);
    EXPECT_EQ(axis.LocationIndex(), 0);
    EXPECT_EQ(axis.Flags(), 0);
    EXPECT_EQ(axis.MappingsString(), u"");
    EXPECT_FALSE(axis.HasAxisValueMaps());

    // A known tag receives a readable default name; one that is not recognised falls back to the
    // text of the tag.
    axis.InitByTag(Tag("wght"));
    EXPECT_EQ(axis.Names.DefaultName(), u"Weight");
    TVariationAxis unknown;
    unknown.InitByTag(Tag("ABC"));
    EXPECT_EQ(unknown.Names.DefaultName(), u"ABC");

    SetAxisRange(axis, 100, 400, 900, {{100, 100}, {400, 350}, {900, 900}});
    axis.axisHidden = true;
    axis.axisDiscrete = true;
    axis.axisNameID = 260;
    axis.SetInternalName(u"Weight axis");
    axis.SetSelected(true);
    axis.MarkForDeletion();
    // Hidden and discrete are both set, yet the result is 1, so the discrete property adds no bit
    // to the flags.
    EXPECT_EQ(axis.Flags(), 1);
    // The upper end belongs to the range, and a thousandth beyond it is already outside.
    EXPECT_TRUE(axis.InRange(900));
    EXPECT_FALSE(axis.InRange(900.001));

    TVariationAxis copy;
    // Assign carries over the axis data, including names, name ID and value map. The internal
    // name, the selection and the deletion mark belong to the one object and stay at their
    // defaults in the copy.
    copy.Assign(axis);
    EXPECT_EQ(copy.AxisTag, Tag("wght"));
    EXPECT_EQ(copy.Names.DefaultName(), u"Weight");
    EXPECT_EQ(copy.axisNameID, 260);
    EXPECT_TRUE(copy.axisHidden && copy.axisDiscrete);
    EXPECT_EQ(MapPairs(copy.AxisValueMaps), MapPairs(axis.AxisValueMaps));
    EXPECT_EQ(copy.InternalName(), u"");
    EXPECT_FALSE(copy.Selected());
    EXPECT_FALSE(copy.MarkedForDeletion());

    copy.axisUsed = false;
    EXPECT_TRUE(copy.InRange(5000)); // an unused axis takes anything

    // A name is taken when its ID equals axisNameID, here 260 from the copy. ID 261 is refused and
    // leaves the German name as it was.
    EXPECT_TRUE(copy.ProcessNaming(1031, 260, u"Gewicht"));
    EXPECT_FALSE(copy.ProcessNaming(1031, 261, u"Breite"));
    EXPECT_EQ(copy.Names.NameByLanguage(1031), u"Gewicht");
}

TEST(VariationAxis, DefaultMapIndexNeedsThreePairsAndOneAtTheDefault) {
    // Two pairs give -1 even with one at the default 400. 400.00005 still counts as being at the
    // default, and of two pairs at 400 the first index is returned.
    struct Case {
        Pairs pairs;
        int32_t defaultIndex;
    } cases[] = {
        {{}, -1},
        {{{100, 100}, {400, 400}}, -1},
        {{{100, 100}, {400.00005, 380}, {900, 900}}, 1},
        {{{100, 100}, {300, 380}, {900, 900}}, -1},
        {{{100, 100}, {400, 380}, {400, 390}, {900, 900}}, 1},
    };
    for (const Case& c : cases) {
        TVariationAxis axis;
        SetAxisRange(axis, 100, 400, 900, c.pairs);
        EXPECT_EQ(axis.DefaultMapIndex(), c.defaultIndex) << c.pairs.size();
        // HasAxisValueMaps follows the default index rather than the pair count, so a stored map
        // of two or three pairs can still report none.
        EXPECT_EQ(axis.HasAxisValueMaps(), c.defaultIndex >= 0);
    }
}

TEST(VariationAxis, NormalisationIsNotClampedAndUsesTheWholeRangeForAOneSidedAxis) {
    // Each side is divided by its own length: 1150 gives 750/500 = 1.5 and 250 gives -150/300 =
    // -0.5. The axis 50/50/50 has no extent on either side and must yield 0, not a division by
    // zero.
    struct Case {
        double lo, def, hi, design, normalized;
    } toNormalized[] = {
        {100, 400, 900, 900, 1},
        {100, 400, 900, 1150, 1.5}, // not clamped
        {100, 400, 900, 250, -0.5},
        {100, 400, 900, 400.00009, 0},
        {0, 100, 100, 150, 1.5}, // default at the maximum: past it, the whole range, plus 1
        {0, 100, 100, 50, -0.5},
        {0, 0, 100, -50, -1.5}, // default at the minimum: below it, the whole range, minus 1
        {0, 0, 100, 50, 0.5},
        {50, 50, 50, 80, 0},
    };
    for (const Case& c : toNormalized) {
        TVariationAxis axis;
        SetAxisRange(axis, c.lo, c.def, c.hi);
        EXPECT_DOUBLE_EQ(axis.DesignSpaceToNormalized(c.design), c.normalized) << c.design;
    }

    // Without extrapolation n is held to -1..1 first, so -2 lands on the minimum 100. On 0/100/100
    // the upper side has no length: 0.5 stays at 100, and 2 goes one whole range past it, 100 + (2
    // - 1) * 100 = 200.
    struct Back {
        double lo, def, hi, n;
        bool extrapolate;
        double design;
    } toDesign[] = {
        {100, 400, 900, 1.5, false, 900}, {100, 400, 900, 1.5, true, 1150}, {100, 400, 900, -2, false, 100},
        {100, 400, 900, -0.5, true, 250}, {0, 100, 100, 2, true, 200}, // the maximum plus the whole range
        {0, 100, 100, 0.5, true, 100},    {0, 0, 100, -1.5, true, -50},
    };
    for (const Back& c : toDesign) {
        TVariationAxis axis;
        SetAxisRange(axis, c.lo, c.def, c.hi);
        EXPECT_DOUBLE_EQ(axis.NormalizedToDesignSpace(c.n, c.extrapolate), c.design) << c.n;
    }

    // Through a map: design values are the map's images of the user range.
    TVariationAxis weight;
    // Normalising takes place in design space. User 650 maps to 625, and (625 - 350) / (900 - 350)
    // = 0.5; the way back turns 0.5 into 625 and then, through the inverse map, into 650.
    SetAxisRange(weight, 100, 400, 900, {{100, 100}, {400, 350}, {900, 900}});
    EXPECT_DOUBLE_EQ(weight.DesignSpaceDef(), 350);
    EXPECT_DOUBLE_EQ(weight.UserToNormalized(650), (625 - 350) / 550.0);
    EXPECT_DOUBLE_EQ(weight.NormalizedToUser(0.5), 650);
    EXPECT_DOUBLE_EQ(weight.NormalizedToUser(1.5), 900); // clamped
    // The extra 1e-9 moves the user value by about 5e-7, far below the axis precision, so the
    // rounded form must return exactly 650.
    EXPECT_DOUBLE_EQ(weight.NormalizedToUserRounded((625 - 350) / 550.0 + 1e-9), 650);
}

TEST(VariationAxis, AxisValuesInEachUnitAndOneStepAside) {
    TVariationAxis axis;
    SetAxisRange(axis, 100, 400, 900, {{100, 100}, {400, 350}, {900, 900}});
    // One F2DOT14 unit. The minus and plus specifiers move the value by this much of the side they
    // point to, in design units: 250 * step, about 0.0153, below the default and 550 * step, about
    // 0.0336, above it.
    const double step = 1.0 / 16384;
    auto value = [](double v, TLocationUnit unit, TPositionSpecifier position) {
        TAxisValue a;
        a.Value = v;
        a.UnitType = unit;
        a.PositionSpecifier = position;
        return a;
    };
    struct Case {
        TAxisValue value;
        double design;
    } cases[] = {
        {value(400, TLocationUnit::luUser, TPositionSpecifier::psMinus), 350 - (350 - 100) * step},
        {value(400, TLocationUnit::luUser, TPositionSpecifier::psPlus), 350 + (900 - 350) * step},
        {value(250, TLocationUnit::luUser, TPositionSpecifier::psNone), 225},
        {value(625, TLocationUnit::luDesign, TPositionSpecifier::psNone), 625},
        {value(0.5, TLocationUnit::luNormalized, TPositionSpecifier::psNone), 625},
        {value(1, TLocationUnit::luNormalized, TPositionSpecifier::psPlus), 900 + 550 * step}, // extrapolated
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(axis.AxisValueToDesignSpace(c.value), c.design, 1e-9) << c.value.Value;
    }
}

TEST(VariationAxisAvar, ReaderKeepsOnlyAnchoredRisingMaps) {
    // Both halves of a kept pair are read on the axis triple: 0.5 becomes 400 + 0.5 * 500 = 650.
    // 0.6 is stored as 9830/16384, which gives 699.988, and rounding to the axis precision makes
    // it 700. A missing anchor discards the whole map, a pair that falls is skipped alone, and a
    // repeated output is nudged up so that outputs still rise.
    struct Case {
        const char* what;
        Pairs segments;
        Pairs expected;
    } cases[] = {
        {"identity", {{-1, -1}, {0, 0}, {1, 1}}, {}},
        {"one inner pair",
         {{-1, -1}, {0, 0}, {0.5, 0.6}, {1, 1}},
         {{100, 100}, {400, 400}, {650, 700}, {900, 900}}},
        {"no zero anchor", {{-1, -1}, {-0.5, -0.3}, {0.5, 0.6}, {1, 1}}, {}},
        {"no end anchor", {{-1, -1}, {0, 0}, {0.5, 0.6}, {0.9, 0.9}}, {}},
        {"repeated output",
         {{-1, -1}, {-0.5, 0}, {0, 0}, {1, 1}},
         {{100, 100}, {250, 400}, {400, 400.0002}, {900, 900}}},
        {"falling input",
         {{-1, -1}, {0, 0}, {0.6, 0.5}, {0.4, 0.7}, {1, 1}},
         {{100, 100}, {400, 400}, {700, 650}, {900, 900}}},
        {"falling output",
         {{-1, -1}, {0, 0}, {0.4, 0.5}, {0.6, 0.3}, {1, 1}},
         {{100, 100}, {400, 400}, {600, 650}, {900, 900}}},
    };
    for (const Case& c : cases) {
        TVariationAxis axis;
        SetAxisRange(axis, 100, 400, 900);
        TBytesStream s(AvarSegmentBytes(c.segments));
        axis.LoadValueMapsFromStream(s);
        EXPECT_EQ(MapPairs(axis.AxisValueMaps), c.expected) << c.what;
        // A rejected map must still be read to its end, because the segment map of the next axis
        // follows directly in the stream.
        EXPECT_EQ(s.Remaining(), 0) << c.what;
    }
}

TEST(VariationAxisAvar, ReaderChecksTheCountAgainstTheBytesLeft) {
    TVariationAxis axis;
    SetAxisRange(axis, 100, 400, 900);
    std::vector<uint8_t> bytes = AvarSegmentBytes({{-1, -1}, {0, 0}, {1, 1}});
    // Three pairs need 12 bytes after the count; cutting one leaves 11.
    bytes.resize(bytes.size() - 1);
    TBytesStream s(bytes);
    try {
        axis.LoadValueMapsFromStream(s);
        FAIL() << "a truncated segment map was read";
    } catch (const EReadError& e) {
        // The error names the count field, and the map checked below is still empty, so a short
        // segment map leaves no partial pairs behind.
        EXPECT_NE(e.Message().find(u"positionMapCount"), std::u16string::npos);
    }
    EXPECT_EQ(axis.AxisValueMaps.Count(), 0);

    TBytesStream empty(std::vector<uint8_t>{});
    axis.LoadValueMapsFromStream(empty); // no bytes: a count of 0
    EXPECT_EQ(axis.AxisValueMaps.Count(), 0);
}

TEST(VariationAxisAvar, WriterEmitsCountZeroForALinearAxis) {
    TVariationAxis axis;
    SetAxisRange(axis, 100, 400, 900, {{100, 100}, {900, 900}});
    // A linear axis still writes its two-byte count, since avar holds one segment map per axis in
    // axis order and leaving one out would shift the rest.
    EXPECT_EQ(WrittenAvar(axis), (std::vector<uint8_t>{0, 0}));
    TMemoryStream s;
    // Two bytes already in the stream show that the writer appends at the current position: 2 + 2
    // = 4.
    s.WriteBuffer("xy", 2);
    axis.SaveValueMapsToStream(s);
    EXPECT_EQ(s.Size(), 4);
}

// Where the map spans the axis range, normalising each inner pair against the end pairs and the
// default pair gives the same bytes as normalising it on the axis scales.
TEST(VariationAxisAvar, WriterBytesOfAMapSpanningTheRange) {
    TVariationAxis axis;
    SetAxisRange(axis, 100, 400, 900,
                 {{100, 80}, {250, 200}, {400, 400}, {700, 600}, {800, 700}, {900, 950}});
    // The share of the way from a to b at which c lies, or 0 when a and b coincide and there is
    // nothing to divide by.
    auto r = [](double a, double b, double c) { return SameValueCoarse(a, b) ? 0.0 : (a - c) / (a - b); };
    // The indices 0, 2 and 5 are the first, default and last pairs of the list above; changing the
    // list means changing them and the loop bounds.
    const TAxisValueMap first = axis.AxisValueMaps[0], def = axis.AxisValueMaps[2],
                        last = axis.AxisValueMaps[5];
    Pairs expected = {{-1, -1}};
    // For the pair 250 to 200 the input is -(400 - 250) / (400 - 100) = -0.5 and the output is
    // -(400 - 200) / (400 - 80) = -0.625. Inputs and outputs are scaled separately because the
    // design ends are 80 and 950, not 100 and 900.
    for (int32_t i = 1; i < 5; ++i) {
        const TAxisValueMap m = axis.AxisValueMaps[i];
        if (i == 2) {
            expected.emplace_back(0, 0);
        } else if (i < 2) {
            expected.emplace_back(-r(def.fromCoordinate, first.fromCoordinate, m.fromCoordinate),
                                  -r(def.toCoordinate, first.toCoordinate, m.toCoordinate));
        } else {
            expected.emplace_back(r(def.fromCoordinate, last.fromCoordinate, m.fromCoordinate),
                                  r(def.toCoordinate, last.toCoordinate, m.toCoordinate));
        }
    }
    expected.emplace_back(1, 1);
    EXPECT_EQ(WrittenAvar(axis), AvarSegmentBytes(expected));
}

// A map that starts inside the range: the font must map every user value where the axis does.
TEST(VariationAxisAvar, WrittenMapAgreesWithTheAxisWhenTheMapStartsInsideTheRange) {
    TVariationAxis axis;
    // The first segment has slope 2, so the axis minimum 100 extrapolates to design -50, and the
    // lower side is 450 design units long.
    SetAxisRange(axis, 100, 400, 900, {{200, 150}, {300, 350}, {400, 400}, {900, 900}});
    const auto segments = DecodeAvarSegments(WrittenAvar(axis));
    // The pair at 200 lies on the straight line from the minimum to the pair at 300, so four pairs
    // are enough: both ends, the default and 300.
    ASSERT_EQ(segments.size(), 4u);
    // User 250 maps to design 250, and (250 - 400) / 450 = -1/3.
    EXPECT_NEAR(axis.UserToNormalized(250), -1.0 / 3, 1e-12);
    const double font250 = MapThroughAvar(segments, UserOnAxisScale(axis, 250));
    EXPECT_NEAR(font250, -1.0 / 3, 1.0 / 16384);
    EXPECT_GT(std::fabs(font250 - -0.2), 0.1); // the end-pair formula maps 250 to -0.2
    // Starts at 100 so that the stretch from 100 to 200, which lies before the first pair, is
    // compared as well.
    for (double v = 100; v <= 900; v += 25) {
        EXPECT_NEAR(MapThroughAvar(segments, UserOnAxisScale(axis, v)), axis.UserToNormalized(v), 1.0 / 16384)
            << v;
    }
}

// Every F2DOT14 value of a segment map read into user units rounds back to itself, on both sides of
// an axis whose sides differ in length.
TEST(VariationAxisAvar, AxisPrecisionKeepsEveryF2Dot14ValueOfBothSides) {
    TVariationAxis opsz;
    // The sides are 13 and 58 units long, so one F2DOT14 step is about 0.0008 below the default
    // and 0.0035 above it. Rounding by the upper step on both sides would merge neighbouring
    // values of the lower one.
    SetAxisRange(opsz, 1, 14, 72);
    std::vector<int32_t> moved;
    for (int32_t n = -16384; n <= 16384; ++n) {
        const double user = opsz.NormalizedToAxisValue(n / 16384.0);
        if (F2Dot14Units(UserOnAxisScale(opsz, user)) != n) {
            moved.push_back(n);
        }
    }
    // One step from 0 is within the reader's 1e-4 of the default, and reads as the default itself.
    EXPECT_EQ(moved, (std::vector<int32_t>{-1, 1}));

    const Pairs segments = {{-1, -1},     {-0.7, -0.5}, {-0.3, -0.1},    {0, 0},
                            {0.01, 0.03}, {0.25, 0.4},  {0.6123, 0.777}, {1, 1}};
    TVariationAxis mapped;
    SetAxisRange(mapped, 1, 14, 72);
    TBytesStream s(AvarSegmentBytes(segments));
    mapped.LoadValueMapsFromStream(s);
    EXPECT_EQ(mapped.AxisValueMaps.Count(), 8);
    // Comparing bytes means that a drift of a single F2DOT14 unit, on the way into user units or
    // back, fails the test.
    EXPECT_EQ(WrittenAvar(mapped), AvarSegmentBytes(segments));
}

TEST(VariationAxis, RoundToAxisPrecisionTakesTheShortestDecimalWithinHalfAStep) {
    TVariationAxis axis;
    SetAxisRange(axis, 100, 400, 900);
    // The shortest decimal may differ from the value by at most half a step of its side. Below the
    // default that is 300/32768, about 0.0092: 123.46 is 0.0032 away and is accepted, while 123.5
    // is 0.043 away and is not.
    struct Case {
        double value, rounded;
    } cases[] = {
        {650.0004, 650},      // step 500/32768 above the default
        {123.456789, 123.46}, // step 300/32768 below it
        {400, 400},
        {0.1234567891, 0.12},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(axis.RoundToAxisPrecision(c.value), c.rounded) << c.value;
    }
    TVariationAxis flat; // no extent above the default: six decimals at most
    SetAxisRange(flat, 0, 100, 100);
    EXPECT_DOUBLE_EQ(flat.RoundToAxisPrecision(100.12345678), 100.123457);
}

TEST(VariationAxis, SubSetRestrictsTheMapToTheNewRange) {
    // New ends and a new default that have no pair get one by interpolation: 150 gives 125, 300
    // gives 275 and 800 gives 720 + 100 * 180/200 = 810. Pairs inside the new range stay,
    // including the old default at 400.
    const Pairs curve = {{100, 100}, {200, 150}, {400, 400}, {700, 720}, {900, 900}};
    struct Case {
        Pairs pairs;
        double lo, def, hi;
        bool result;
        Pairs expected;
    } cases[] = {
        {curve, 200, 400, 700, true, {{200, 150}, {400, 400}, {700, 720}}},
        {curve,
         150,
         300,
         800,
         true,
         {{150, 125}, {200, 150}, {300, 275}, {400, 400}, {700, 720}, {800, 810}}},
        {curve, 400, 400.00005, 400, false, curve}, // unchanged
        {{}, 200, 400, 700, true, {}},
        {{{100, 100}, {200, 150}, {300, 250}}, 100, 400, 900, true, {}}, // the default is never passed
    };
    for (const Case& c : cases) {
        TVariationAxis axis;
        SetAxisRange(axis, 100, 400, 900, c.pairs);
        EXPECT_EQ(axis.SubSet(c.lo, c.def, c.hi), c.result) << c.lo << " " << c.hi;
        EXPECT_EQ(MapPairs(axis.AxisValueMaps), c.expected) << c.lo << " " << c.hi;
        // SubSet reads minValue, defaultValue and maxValue of the old range but leaves them for
        // the caller to set afterwards.
        EXPECT_EQ(axis.minValue, 100); // the range is the caller's
    }
}

TEST(VariationAxis, MappingsStringInTheUserNumberFormat) {
    // The number format is shared state outside the axis, so it is kept here and put back at the
    // end; otherwise later tests would read and write numbers with a decimal comma.
    const TFormatSettings saved = UserFormatSettings();
    TFormatSettings comma = saved;
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    SetUserFormatSettings(comma);

    TVariationAxis axis;
    SetAxisRange(axis, 100, 400, 900, {{100, 100}, {400, 350.5}, {900, 900.123456}});
    EXPECT_EQ(axis.MappingsString(), u"100 100 | 400 350,5 | 900 900,12346");

    axis.SetMappingsString(u" 900 900|100 90 | 400   380,25 ");
    EXPECT_EQ(MapPairs(axis.AxisValueMaps), (Pairs{{900, 900}, {100, 90}, {400, 380.25}})); // not sorted
    // Parsing is all or nothing. The first string begins with a valid pair, yet the three pairs
    // from before remain. "1.5 2" fails because the dot is the thousand separator here.
    for (const char16_t* bad : {u"100 90 | 400", u"100 x", u"100 90 |", u"1.5 2"}) {
        axis.SetMappingsString(bad);
        EXPECT_EQ(axis.AxisValueMaps.Count(), 3) << std::u16string(bad).size();
    }
    // Empty text is valid input and clears the map, unlike the malformed strings above.
    axis.SetMappingsString(u"");
    EXPECT_EQ(axis.AxisValueMaps.Count(), 0);
    SetUserFormatSettings(saved);
}

TEST(VariationAxisStreams, ProjectFormOfEveryVersion) {
    TVariationAxis axis;
    axis.AxisTag = Tag("wght");
    axis.Names.SetDefaultName(u"Weight");
    axis.axisOrdering = 2;
    axis.axisUsed = false;
    SetAxisRange(axis, 100, 400, 900, {{100, 100}, {400, 350}});
    axis.axisHidden = true;
    axis.axisDiscrete = true;

    // The order of the chain is the file layout: tag, name count, language and text, ordering,
    // used, the three range values, hidden, discrete, then the map count and its pairs.
    AxisTestBytes v3 = AxisTestBytes().Chars("wght").I32(1).I32(1033).Text(u"Weight");
    v3.I32(2).U8(0).Dbl(100).Dbl(400).Dbl(900).U8(1).U8(1).I32(2).Dbl(100).Dbl(100).Dbl(400).Dbl(350);
    TMemoryStream written;
    axis.SaveToProjectStream(written);
    EXPECT_EQ(written.ToBytes(), v3.b);

    // Version 2 has no discrete byte after the hidden one, so the axis must read as not discrete.
    // Reading it with the version 3 layout would take the first byte of the map count for that
    // flag.
    AxisTestBytes v2 = AxisTestBytes().Chars("wght").I32(1).I32(1033).Text(u"Weight");
    v2.I32(2).U8(0).Dbl(100).Dbl(400).Dbl(900).U8(1).I32(2).Dbl(100).Dbl(100).Dbl(400).Dbl(350);
    // The first projects stored the names with a name ID.
    AxisTestBytes v1 = AxisTestBytes().Chars("wght").I32(1).I32(1033).I32(300).Text(u"Weight");
    v1.I32(2).U8(0).Dbl(100).Dbl(400).Dbl(900).U8(1).I32(2).Dbl(100).Dbl(100).Dbl(400).Dbl(350);

    struct Case {
        int32_t version;
        std::vector<uint8_t> bytes;
        bool discrete;
    } cases[] = {{3, v3.b, true}, {2, v2.b, false}, {1, v1.b, false}};
    for (const Case& c : cases) {
        TBytesStream s(c.bytes);
        TVariationAxis read;
        read.LoadFromProjectStream(s, c.version);
        // Nothing may remain: a field too many or too few for the version would show up here even
        // if the values happened to match.
        EXPECT_EQ(s.Remaining(), 0) << c.version;
        EXPECT_EQ(read.AxisTag, Tag("wght"));
        EXPECT_EQ(read.Names.DefaultName(), u"Weight");
        EXPECT_EQ(read.Names.Count(), 1);
        EXPECT_EQ(read.axisOrdering, 2);
        EXPECT_FALSE(read.axisUsed);
        EXPECT_EQ(read.minValue, 100);
        EXPECT_EQ(read.defaultValue, 400);
        EXPECT_EQ(read.maxValue, 900);
        EXPECT_TRUE(read.axisHidden);
        EXPECT_EQ(read.axisDiscrete, c.discrete) << c.version;
        EXPECT_EQ(MapPairs(read.AxisValueMaps), (Pairs{{100, 100}, {400, 350}}));
    }

    std::vector<uint8_t> hostile = v3.b;
    // Two pairs of doubles are 32 bytes, so the buffer now ends with the map count 02 00 00 00.
    // Setting its three low bytes gives 0x00FFFFFF, and the zero high byte keeps the count
    // positive.
    hostile.resize(hostile.size() - 32);
    hostile[hostile.size() - 4] = 0xFF; // a map count of about 16 million, nothing behind it
    hostile[hostile.size() - 3] = 0xFF;
    hostile[hostile.size() - 2] = 0xFF;
    TBytesStream s(hostile);
    TVariationAxis read;
    try {
        read.LoadFromProjectStream(s, 3);
        FAIL() << "a hostile map count was read";
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find(u"axis value map count"), std::u16string::npos);
    }
}

TEST(VariationAxisStreams, DesignspaceLocationForm) {
    TDSLocation location;
    location.SetName(u"Bold");
    location.AddAxisValue(Tag("wght"), 500, TLocationUnit::luUser, TPositionSpecifier::psPlus);
    location.AddAxisValue(Tag("wdth"), 0.5, TLocationUnit::luNormalized, TPositionSpecifier::psNone);
    location.AddAxisValue(Tag("wght"), 600, TLocationUnit::luDesign, TPositionSpecifier::psNone);
    // "wght" was added twice; the search returns the first entry, 500 and not 600.
    EXPECT_EQ(location.FindAxis(Tag("wght"))->Value, 500);
    EXPECT_EQ(location.FindAxis(Tag("opsz")), nullptr);

    AxisTestBytes expected;
    expected.Text(u"Bold").I32(3);
    // The unit byte is 0 for user, 1 for design and 2 for normalized. The position specifier has
    // no byte, which is why the psPlus given above reads back as psNone.
    expected.Chars("wght").Dbl(500).U8(0).Chars("wdth").Dbl(0.5).U8(2).Chars("wght").Dbl(600).U8(1);
    TMemoryStream written;
    location.SaveToStream(written);
    EXPECT_EQ(written.ToBytes(), expected.b);

    TBytesStream s(expected.b);
    TDSLocation read;
    read.LoadFromStream(s);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Name(), u"Bold");
    EXPECT_EQ(read.AxisValues(0)->Tag, Tag("wght"));
    EXPECT_EQ(read.AxisValues(0)->Value, 500);
    EXPECT_EQ(read.AxisValues(0)->UnitType, TLocationUnit::luUser);
    EXPECT_EQ(read.AxisValues(0)->PositionSpecifier, TPositionSpecifier::psNone);
    EXPECT_EQ(read.AxisValues(1)->UnitType, TLocationUnit::luNormalized);
    EXPECT_EQ(read.AxisValues(2)->UnitType, TLocationUnit::luDesign);

    TDSLocations locations;
    // The list takes ownership through the unique_ptr, so the location is reached through the list
    // from here on.
    locations.Add(std::make_unique<TDSLocation>());
    locations.Locations(0)->SetName(u"Bold");
    EXPECT_EQ(locations.FindByName(u"Bold"), locations.Locations(0));
    // The name comparison is case-sensitive, and a miss returns null.
    EXPECT_EQ(locations.FindByName(u"bold"), nullptr);
}

TEST(VariationAxisStreams, DesignspaceLocationReaderRejectsHostileInput) {
    // One axis value takes 13 bytes, so a count of 1000 with a single value behind it must fail on
    // the count, before values are read. In the second case the count fits and the unit byte 7
    // matches no unit.
    struct Case {
        std::vector<uint8_t> bytes;
        const char16_t* field;
    } cases[] = {
        {AxisTestBytes().Text(u"A").I32(1000).Chars("wght").Dbl(1).U8(0).b, u"location axis value count"},
        {AxisTestBytes().Text(u"A").I32(1).Chars("wght").Dbl(1).U8(7).b, u"UnitType"},
    };
    for (const Case& c : cases) {
        TBytesStream s(c.bytes);
        TDSLocation read;
        try {
            read.LoadFromStream(s);
            // ADD_FAILURE records the failure and goes on, so the second case still runs; FAIL
            // would leave the test.
            ADD_FAILURE() << "read";
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find(c.field), std::u16string::npos);
        }
    }
}

} // namespace QM_UNITY_ID
