// Anchor interpolation between masters and the anchor deltas in an item variation store: the headers,
// generation between and past the masters, NULL and missing anchors, locked anchors, the store's
// records; and fontTools' variation model and store instancer as judges, in both directions.

#include "fontcontainer/font_container.h"
#include "outline/gpos_anchor.h"
#include "outline/var_anchor_layers.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "variation/anchor_layer_interpolator.h"
#include "variation/font_masters.h"
#include "variation/item_variation_store.h"
#include "variation/layer_instances.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// A font with the axes wght (100 / 400 / 900) and, when asked, wdth (75 / 100 / 125).
struct AnchorFont {
    // aAxes may be 0 to 2: both tables hold two rows, so 3 would read past their end. A caller
    // asking for one axis gets wght alone and then writes one-value tuples such as TVarTuple{0.5}.
    explicit AnchorFont(int32_t aAxes) {
        const char* tags[] = {"wght", "wdth"};
        const double ranges[][3] = {{100, 400, 900}, {75, 100, 125}};
        for (int32_t a = 0; a < aAxes; ++a) {
            TVariationAxis* axis = Font.VariationAxes()->AddVariationAxis(-1);
            axis->AxisTag = TTag::FromBytes(tags[a]);
            axis->minValue = ranges[a][0];
            axis->defaultValue = ranges[a][1];
            axis->maxValue = ranges[a][2];
        }
        // The ids are rebuilt once the loop has given the axes their tags, and the default master
        // is added last, when the axis list is complete.
        Font.VariationAxes()->RebuildIds();
        Default = Font.FontMasters()->AddDefault();
    }
    // The tuple is a normalized location with one value per axis, so 1 on wght stands for 900 and
    // -1 for 100. The method can be const because the list is changed through a pointer that the
    // font hands out.
    TFontMaster* Master(const TVarTuple& aTuple) const { return Font.FontMasters()->AddMaster(aTuple); }
    // Makes the master's layer and the slot when they are not there yet, then writes the
    // coordinates. The anchor is returned so that a test can go on to set fIsNULL or lock it in
    // the same statement.
    TOTGPOSAnchor* Put(TFontMaster* aMaster, int32_t aSlot, int16_t aX, int16_t aY) {
        TOTGPOSAnchor* anchor = Layers.ForceMaster(aMaster, false)->Anchors()->ForceAnchor(aSlot);
        anchor->fXCoord = aX;
        anchor->fYCoord = aY;
        return anchor;
    }
    // The interpolator is given pointers to the fixture's axes and layers, so it must not outlive
    // the fixture. The tests call this after their last Put, since Prepare works from the anchors
    // present at that moment.
    std::unique_ptr<TAnchorLayerInterpolator> Prepared() const {
        auto interpolator = std::make_unique<TAnchorLayerInterpolator>(Font.VariationAxes(), &Layers);
        interpolator->Prepare();
        return interpolator;
    }
    // The anchors at a location that is not a master.
    std::unique_ptr<TOTGPOSAnchorList> At(const TVarTuple& aTuple) const {
        // The location and the instance are both locals that end with this call, and the instance
        // may own the layer it shows. The anchors are therefore copied into a list of the caller's
        // own.
        TLayerInterpolated location(aTuple);
        const auto instance = Layers.InstanceNeededEx(&location);
        auto result = std::make_unique<TOTGPOSAnchorList>();
        result->Assign(*instance->Anchors());
        return result;
    }

    // The order of these members matters: Layers is built from Font.FeatureSet(), so Font has to
    // be declared first. It is then also destroyed last, after the layers that refer to it.
    TFontContainer Font;
    TFontMaster* Default = nullptr;
    TVarAnchorLayers Layers{Font.FeatureSet()};
};

// Works on bare headers with no interpolator behind them. Both headers get the same three tuples,
// so the results below depend on nothing but the deltas added here.
TEST(AnchorVariationHeaders, UselessDeviationAndSingleDeltas) {
    TAnchorVariationHeadersEx headers(nullptr);
    for (int32_t h = 0; h < 2; ++h) {
        headers.Add(
            std::make_unique<TAnchorVariationHeaderEx>(TVarTuple{0}, TVarTuple{1}, TVarTuple{1}, nullptr));
    }
    TAnchorVariationHeaderEx& a = *headers.Items(0);
    EXPECT_TRUE(a.Useless());
    // Both parts stay below half a unit and would round to 0, so a header holding nothing larger
    // still counts as useless. The 10 added next is enough to change that.
    a.fDeltas.Add({0.4, -0.49});
    EXPECT_TRUE(a.Useless());
    a.fDeltas.Add({10, -0.5});
    EXPECT_FALSE(a.Useless());
    // With factor 0.5 this target becomes (1, 2). Slot 0 then differs by 0.6 and 2.49, slot 1 by
    // 10 and 0.5 against the missing pair, and the deviation is the largest of the four.
    headers.Items(1)->fDeltas.Add({2, 4});
    // Source (0.4, -0.49), (10, -0.5) against 0.5 x target (2, 4) and a missing (0, 0).
    EXPECT_DOUBLE_EQ(headers.Deviation(0, 1, 0.5), 10);
    // The deviation is not symmetric, as it walks the slots of the source. Header 1 has slot 0
    // alone: |2 - 0.8| is 1.2 and |4 + 0.98| is 4.98, which wins. Slot 1 of the target would
    // differ by 20 but is not looked at.
    EXPECT_DOUBLE_EQ(headers.Deviation(1, 0, 2), std::fabs(4 - 2 * -0.49));
    EXPECT_DOUBLE_EQ(a.GetSingleDelta(1).X, 10);
    EXPECT_DOUBLE_EQ(a.GetSingleDelta(2).X, 0); // a slot the header does not hold
    EXPECT_DOUBLE_EQ(a.GetSingleDelta(-1).Y, 0);
    TVarAnchorLayerInterpolated target(TVarTuple{0.5});
    headers.InterpolateFromDeltas(target, true); // no default layer: nothing happens
    EXPECT_EQ(target.Anchors()->Count(), 0);
}

// Covers the ways in which a slot can fail to give a delta, then the rounding of generated values,
// the instance of a master without usable anchors, and what the store does with coordinates that
// do not vary.
TEST(AnchorLayerInterpolator, NullAndMissingAnchorsGiveNoDeltaAndSumsRoundOnce) {
    AnchorFont f(1);
    TFontMaster* bold = f.Master(TVarTuple{1});
    TFontMaster* light = f.Master(TVarTuple{-1});
    TFontMaster* empty = f.Master(TVarTuple{0.5});
    f.Put(f.Default, 0, 100, 0);
    f.Put(f.Default, 1, 0, 0)->fIsNULL = true; // NULL at the default
    f.Put(f.Default, 2, 300, 300);
    // Slot 0 moves by +1 towards bold and by -1 towards light. Such small deltas put the halfway
    // locations exactly on .5, where the rounding rule shows.
    f.Put(bold, 0, 101, 0);
    f.Put(bold, 1, 50, 50);
    // Equal to the default, so bold adds nothing to slot 2. Light has a NULL anchor there, and
    // slot 2 ends up without a delta in either header, for two different reasons.
    f.Put(bold, 2, 300, 300);
    f.Put(bold, 3, 900, 900); // a slot the default lacks
    f.Put(light, 0, 99, 0);
    f.Put(light, 2, 0, 0)->fIsNULL = true; // NULL in a master
    f.Put(empty, 0, 0, 0)->fIsNULL = true; // only NULL anchors: the master takes no part
    const auto interpolator = f.Prepared();
    // The default, bold and light. Had the master at 0.5 taken part, the 0 in its NULL anchor
    // would have read as a move of -100 in slot 0.
    EXPECT_EQ(interpolator->Masters()->Count(), 3);
    const TAnchorVariationHeadersEx& headers = *interpolator->AnchorVariationHeaders();
    // One header for bold and one for light: the default supplies the base values and has no
    // header of its own.
    ASSERT_EQ(headers.Count(), 2);
    for (const TAnchorVariationHeaderEx* header : headers) {
        ASSERT_EQ(header->fDeltas.Count(), 3); // the default layer's slots
        EXPECT_DOUBLE_EQ(header->GetSingleDelta(1).X, 0);
        EXPECT_DOUBLE_EQ(header->GetSingleDelta(2).X, 0);
    }
    // x of slot 0 is 100.5 at 0.5 and 99.5 at -0.5: each rounds once, to even.
    struct Case {
        double at;
        int16_t x;
    };
    // The sums before rounding are 100.5, 99.5, 100.25, 101.5 and 98. The last two lie past the
    // masters, where the delta goes on growing in a straight line: 100 + 1.5 * 1 rounds to 102,
    // and 100 - 2 * 1 is 98.
    for (const Case& c : {Case{0.5, 100}, Case{-0.5, 100}, Case{0.25, 100}, Case{1.5, 102}, Case{-2, 98}}) {
        TVarAnchorLayerInterpolated target(TVarTuple{c.at});
        interpolator->Generate(target);
        // Slot 3, which bold has and the default lacks, does not appear in the generated list. The
        // check is an assertion because the items are read by index right after it.
        ASSERT_EQ(target.Anchors()->Count(), 3) << c.at;
        EXPECT_EQ(target.Anchors()->Items(0)->fXCoord, c.x) << c.at;
        // A NULL at the default stays NULL wherever the anchors are generated, even though bold
        // has (50, 50) in that slot. A NULL in another master does not spread: slot 2 keeps its
        // coordinates on the light side too.
        EXPECT_TRUE(target.Anchors()->Items(1)->fIsNULL);
        EXPECT_TRUE(target.Anchors()->Items(2)->SameCoord(300, 300));
    }
    // The empty master's own layer is not its instance: it gets the interpolated anchors.
    const auto instance = f.Layers.InstanceNeededEx(empty);
    // The instance made a layer of its own instead of handing out the one stored for this master.
    // Its slot 0 is the 100.5 of location 0.5, rounded to 100.
    EXPECT_TRUE(instance->OwnsLayer());
    EXPECT_TRUE(instance->Anchors()->Items(0)->SameCoord(100, 0));

    // One header gives no delta for slot 1 and 2: the store records nothing for them.
    TItemVariationStore store;
    // A coordinate that does not vary, or a slot the default lacks such as 7, is answered with a
    // null record. The two checks at the end show that these refused calls leave no region or row
    // behind in the store.
    EXPECT_EQ(store.StoreAnchorVar(*interpolator, 1, true), nullptr);
    EXPECT_EQ(store.StoreAnchorVar(*interpolator, 2, false), nullptr);
    EXPECT_EQ(store.StoreAnchorVar(*interpolator, 0, false), nullptr); // y of slot 0 does not vary
    EXPECT_EQ(store.StoreAnchorVar(*interpolator, 7, true), nullptr);
    EXPECT_TRUE(store.IsEmpty());
    EXPECT_EQ(store.fVariationRegionList.Count(), 0);
}

// Locking must not keep anchors from being interpolated, and the interpolated value must equal the
// default plus the delta read back from the store.
TEST(AnchorLayerInterpolator, LockedAnchorsMoveAndMatchTheStore) {
    AnchorFont f(1);
    TFontMaster* bold = f.Master(TVarTuple{1});
    // The coordinates are written by Put before the lock is set. The anchors are locked one by one
    // here, and the layer set as a whole further down.
    f.Put(f.Default, 0, 100, 200)->Lock(true);
    f.Put(bold, 0, 180, 260)->Lock(true);
    f.Layers.LockAnchors(true);
    const auto interpolator = f.Prepared();
    TItemVariationStore store;
    const auto x = store.StoreAnchorVar(*interpolator, 0, true);
    const auto y = store.StoreAnchorVar(*interpolator, 0, false);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    // The deltas are 80 and 60, so these locations give 20 and 15, 40 and 30, 64 and 48. All are
    // whole numbers, which lets the preview and the store be compared for equality without a
    // tolerance.
    for (double at : {0.25, 0.5, 0.8}) {
        const auto anchors = f.At(TVarTuple{at});
        const TVarTuple tuple{at};
        EXPECT_EQ(anchors->Items(0)->fXCoord,
                  100 + store.GetDelta(tuple, x->deltaSetOuterIndex, x->deltaSetInnerIndex))
            << at;
        EXPECT_EQ(anchors->Items(0)->fYCoord,
                  200 + store.GetDelta(tuple, y->deltaSetOuterIndex, y->deltaSetInnerIndex))
            << at;
    }
    EXPECT_TRUE(f.At(TVarTuple{0.5})->Items(0)->SameCoord(140, 230));
}

// Against the default, x0 moves by +30 at bold, x1 by +30 at bold and -20 at light, and y1 by -10
// at bold. The y of slot 0 does not vary and is not stored.
TEST(AnchorLayerInterpolator, StoreSharesRegionsAndRowsAcrossAnchors) {
    AnchorFont f(1);
    TFontMaster* bold = f.Master(TVarTuple{1});
    TFontMaster* light = f.Master(TVarTuple{-1});
    f.Put(f.Default, 0, 100, 100);
    f.Put(f.Default, 1, 500, 100);
    f.Put(bold, 0, 130, 100);
    f.Put(bold, 1, 530, 90);
    f.Put(light, 0, 100, 100);
    f.Put(light, 1, 480, 100);
    const auto interpolator = f.Prepared();
    TItemVariationStore store;
    const auto x0 = store.StoreAnchorVar(*interpolator, 0, true);  // bold only
    const auto x1 = store.StoreAnchorVar(*interpolator, 1, true);  // bold and light
    const auto y1 = store.StoreAnchorVar(*interpolator, 1, false); // bold only
    const auto again = store.StoreAnchorVar(*interpolator, 0, true);
    ASSERT_TRUE(x0 && x1 && y1 && again);
    // Bold and light give one region each. The subtables are split by the set of regions a row
    // uses: one for bold alone, holding the rows of x0 and y1, and one for bold with light,
    // holding x1.
    EXPECT_EQ(store.fVariationRegionList.Count(), 2);
    EXPECT_EQ(store.fItemVariationDataSubtables.Count(), 2);
    // Storing the same deltas a second time finds the existing row and returns its indexes, so the
    // store does not grow.
    EXPECT_TRUE(again->EqualIndexes(*x0));
    EXPECT_EQ(x0->deltaSetOuterIndex, y1->deltaSetOuterIndex);
    EXPECT_NE(x0->deltaSetInnerIndex, y1->deltaSetInnerIndex);
    EXPECT_EQ(store.GetDelta(TVarTuple{-1}, x1->deltaSetOuterIndex, x1->deltaSetInnerIndex), -20);
    // Halfway to bold the row's -10 counts by half. At -1, checked just before, bold's region
    // contributes nothing and light's -20 comes through whole.
    EXPECT_EQ(store.GetDelta(TVarTuple{0.5}, y1->deltaSetOuterIndex, y1->deltaSetInnerIndex), -5);
}

// ------------------------------------------------------------------------------------------------
// fontTools

// Input: "axes N", "m L1 .. LN x0 y0 x1 y1" per master (the default first), "store HEX" (our store),
// "rec SLOT XY OUTER INNER" per stored coordinate, "at L1 .. LN" per location. Output per location:
// "model x0 y0 x1 y1 ours x0 y0 x1 y1": VariationModel's values and our store's as fontTools'
// instancer decodes them (the default plus the delta). Last: "fonttools HEX" and "idx V" per
// coordinate in slot order, x before y: a store fontTools builds from its model, with its indexes.
const char* kAnchorStoreOracle = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables as ot
from fontTools.ttLib.tables.otBase import OTTableReader, OTTableWriter
from fontTools.varLib.models import VariationModel
from fontTools.varLib.varStore import VarStoreInstancer, OnlineVarStoreBuilder
tags = ['wght', 'wdth']
class Axis:
    def __init__(self, tag): self.axisTag = tag
masters, values, recs, ats = [], [], {}, []
store_hex = None
for line in open(sys.argv[1]).read().splitlines():
    w = line.split()
    if w[0] == 'axes':
        n = int(w[1])
    elif w[0] == 'm':
        masters.append({tags[a]: float(w[1 + a]) for a in range(n)})
        values.append([int(v) for v in w[1 + n:]])
    elif w[0] == 'store':
        store_hex = w[1]
    elif w[0] == 'rec':
        recs[(int(w[1]), w[2])] = (int(w[3]) << 16) + int(w[4])
    elif w[0] == 'at':
        ats.append({tags[a]: float(w[1 + a]) for a in range(n)})
font = TTFont()
axes = [Axis(t) for t in tags[:n]]
store = ot.VarStore()
store.decompile(OTTableReader(bytes.fromhex(store_hex)), font)
model = VariationModel(masters, tags[:n])
coords = len(values[0])
out = open(sys.argv[2], 'w')
for loc in ats:
    inst = VarStoreInstancer(store, axes, loc)
    line = 'model'
    for c in range(coords):
        line += ' %.6f' % model.interpolateFromMasters(loc, [v[c] for v in values])
    line += ' ours'
    for c in range(coords):
        key = (c // 2, 'x' if c % 2 == 0 else 'y')
        line += ' %.6f' % (values[0][c] + (inst[recs[key]] if key in recs else 0))
    out.write(line + '\n')
builder = OnlineVarStoreBuilder(tags[:n])
builder.setModel(model)
indexes = [builder.storeMasters([v[c] for v in values])[1] for c in range(coords)]
built = builder.finish()
w = OTTableWriter(); built.compile(w, font)
out.write('fonttools %s\n' % w.getAllData().hex())
for i in indexes:
    out.write('idx %d\n' % (0xFFFFFFFF if i is None else i))
)";

std::string Hex(const std::vector<uint8_t>& aBytes) {
    std::ostringstream s;
    for (uint8_t b : aBytes) {
        // The cast to int is needed because a stream prints a uint8_t as a character. The width
        // holds for one output only and so is set again for every byte; without it 10 would come
        // out as "a" instead of "0a".
        s << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(b);
    }
    return s.str();
}

std::vector<uint8_t> FromHex(const std::string& aHex) {
    std::vector<uint8_t> bytes;
    // Reads two digits at a time. The bound stops before a lone last digit, and an empty string
    // gives an empty vector.
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(aHex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Builds one input line for the oracle script: "m" with 0.5, 12 and 700 gives "m 0.5 12 700". The
// stream's default six significant digits are enough for the locations and the small whole
// coordinates used here.
std::string Numbers(const char* aKind, const std::vector<double>& aValues) {
    std::ostringstream s;
    s << aKind;
    for (double v : aValues) {
        s << ' ' << v;
    }
    return s.str();
}

struct OracleCase {
    const char* name;
    int32_t axes;
    // Entry 0 has to be the all-zero location: the test uses the fixture's default master for it
    // and does not add it again.
    std::vector<TVarTuple> masters; // the default first
    // Needs at least three entries, because the end of the test makes the layers of the first
    // three in three different ways.
    std::vector<TVarTuple> between;
};

// Each case gives random anchors to the masters and stores their four coordinates. The script then
// evaluates fontTools' model and our store at every location, and builds a store of its own that
// our reader loads. At the end new masters are added between the old ones and their layers
// compared with the model.
TEST(AnchorLayerInterpolatorOracle, StoredDeltasAndInterpolationMatchFontToolsModel) {
    const std::vector<OracleCase> cases = {
        {"one axis", 1, {{0}, {-1}, {1}, {0.5}}, {{-0.75}, {-0.3}, {0.25}, {0.7}, {0.9}}},
        {"full grid",
         2,
         {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
         {{0.5, 0.5}, {-0.3, 0.8}, {0.7, -0.2}, {-0.6, -0.6}, {0.25, 0}}},
    };
    // The seed is fixed and the standard defines the engine's output, so a failure repeats. The
    // values are taken by modulo because the results of the library's distributions may differ
    // between implementations.
    std::mt19937 random(126);
    for (const OracleCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnchorFont f(c.axes);
        std::vector<TFontMaster*> masters{f.Default};
        for (size_t m = 1; m < c.masters.size(); ++m) {
            masters.push_back(f.Master(c.masters[m]));
        }
        std::vector<std::string> lines{"axes " + std::to_string(c.axes)};
        for (size_t m = 0; m < masters.size(); ++m) {
            std::vector<double> line(c.masters[m].Vector().begin(), c.masters[m].Vector().end());
            for (int32_t slot = 0; slot < 2; ++slot) {
                const auto x = static_cast<int16_t>(static_cast<int32_t>(random() % 1200) - 300);
                // Slot 1 keeps y at 700 in the default and the other even-numbered masters. In the
                // one-axis case the master at 1 thus has no y delta there, so the store also meets
                // rows that need fewer regions.
                const auto y = static_cast<int16_t>(slot == 1 && m % 2 == 0 ? 700 : random() % 900);
                f.Put(masters[m], slot, x, y);
                line.push_back(x);
                line.push_back(y);
            }
            lines.push_back(Numbers("m", line));
        }
        const auto interpolator = f.Prepared();
        TItemVariationStore store;
        std::vector<std::unique_ptr<TVarValueRecord>> records;
        for (int32_t coordinate = 0; coordinate < 4; ++coordinate) {
            // Coordinates 0 to 3 are x and y of slot 0, then x and y of slot 1. The script and the
            // loops below count them in the same way.
            records.push_back(store.StoreAnchorVar(*interpolator, coordinate / 2, coordinate % 2 == 0));
            // No record means that the coordinate does not vary. No "rec" line is written then,
            // and the script takes the default's value unchanged.
            if (records.back()) {
                lines.push_back("rec " + std::to_string(coordinate / 2) +
                                (coordinate % 2 == 0 ? " x " : " y ") +
                                std::to_string(records.back()->deltaSetOuterIndex) + " " +
                                std::to_string(records.back()->deltaSetInnerIndex));
            }
        }
        TBytesStream bytes;
        store.SaveToStream(bytes, f.Font.VariationAxes());
        lines.push_back("store " + Hex(bytes.Bytes()));
        // The masters' own locations come first and the ones between follow. Both the test for
        // atMaster and the lookup of the new masters' results at the end rely on this order.
        std::vector<TVarTuple> locations = c.masters;
        locations.insert(locations.end(), c.between.begin(), c.between.end());
        for (const TVarTuple& at : locations) {
            lines.push_back(Numbers("at", std::vector<double>(at.Vector().begin(), at.Vector().end())));
        }
        const std::vector<std::string> out = testing::RunPythonOracle(kAnchorStoreOracle, lines);
        // One line per location, the "fonttools" line with the built store, and four "idx" lines.
        // The lines are picked by position from here on, so a wrong count has to stop the test.
        ASSERT_EQ(out.size(), locations.size() + 1 + 4);

        // Their store, read by our reader.
        ASSERT_EQ(out[locations.size()].rfind("fonttools ", 0), 0u);
        TItemVariationStore theirs;
        TBytesStream theirBytes(FromHex(out[locations.size()].substr(10)));
        theirs.LoadFromStream(theirBytes, c.axes);
        std::vector<uint32_t> theirIndexes;
        for (size_t i = 0; i < 4; ++i) {
            // Skips "idx " and reads an unsigned number, since the mark for a coordinate without
            // variation, 0xFFFFFFFF, does not fit a signed 32-bit integer.
            theirIndexes.push_back(
                static_cast<uint32_t>(std::stoul(out[locations.size() + 1 + i].substr(4))));
        }

        // A store holds deltas alone, so the default's coordinates are needed as the base for the
        // values read from the fontTools store.
        const TOTGPOSAnchorList& defaults = *f.Layers.DefaultMaster()->Anchors();
        for (size_t l = 0; l < locations.size(); ++l) {
            const bool atMaster = l < c.masters.size();
            std::istringstream in(out[l]);
            std::string word;
            in >> word;
            double model[4];
            double decoded[4];
            for (double& v : model) {
                in >> v;
            }
            in >> word;
            for (double& v : decoded) {
                in >> v;
            }
            // Interpolated at every location, the masters' own too: the headers must give them back.
            const auto ours = f.At(locations[l]);
            for (int32_t k = 0; k < 4; ++k) {
                const TOTGPOSAnchor& anchor = *ours->Items(k / 2);
                const int32_t value = k % 2 == 0 ? anchor.fXCoord : anchor.fYCoord;
                const int32_t base =
                    k % 2 == 0 ? defaults.Items(k / 2)->fXCoord : defaults.Items(k / 2)->fYCoord;
                // The outer index sits in the high 16 bits and the inner one in the low 16:
                // 0x00010002 means row 2 of subtable 1. The value 0xFFFFFFFF is not split but
                // stands for a delta of 0.
                const uint32_t index = theirIndexes[static_cast<size_t>(k)];
                const int32_t theirValue =
                    base + (index == 0xFFFFFFFF
                                ? 0
                                : theirs.GetDelta(locations[l], static_cast<int32_t>(index >> 16),
                                                  static_cast<int32_t>(index & 0xFFFF)));
                // At a master the whole-number coordinates must come back exactly, and 1e-6 merely
                // covers the six printed decimals. Between masters the rounded deltas and the
                // rounded result may move a value away from the model by up to a unit.
                const double tolerance = atMaster ? 1e-6 : 1.0;
                EXPECT_LE(std::fabs(value - model[k]), tolerance) << "location " << l << " coordinate " << k;
                EXPECT_LE(std::fabs(decoded[k] - model[k]), tolerance)
                    << "location " << l << " coordinate " << k;
                // fontTools rounds each delta on its own: at a master they may sum 1 off.
                EXPECT_LE(std::fabs(theirValue - model[k]), 1.0) << "location " << l << " coordinate " << k;
                if (!atMaster) {
                    // Between masters our preview is what a reader of our store gets, rounded.
                    EXPECT_LE(std::fabs(value - decoded[k]), 0.5 + 1e-6)
                        << "location " << l << " coordinate " << k;
                }
            }
        }
        // New masters between the others get the model's anchors, whichever way their layer is made.
        std::vector<TFontMaster*> added;
        for (const TVarTuple& at : c.between) {
            added.push_back(f.Master(at));
        }
        // Three masters get their layer through three different calls. ForceIntersections is what
        // is left to supply the layers of the remaining ones, which the loop below requires to
        // exist.
        f.Layers.ForceMaster(added[0], true);
        f.Layers.ForceDefault(added[1]);
        f.Layers.Reinterpolate(added[2]);
        f.Layers.ForceIntersections();
        for (size_t b = 0; b < added.size(); ++b) {
            const TVarAnchorLayerPrimary* layer = f.Layers.FindByLayer(added[b]);
            ASSERT_NE(layer, nullptr);
            // Dropping "model " leaves the four model values at the front of the line. The line
            // belongs to the same location as the new master, as the results of the between
            // locations follow those of the original masters.
            const std::vector<double> model = testing::OracleNumbers(out[c.masters.size() + b].substr(6));
            for (int32_t k = 0; k < 4; ++k) {
                const TOTGPOSAnchor& anchor = *layer->Anchors()->Items(k / 2);
                EXPECT_LE(
                    std::fabs((k % 2 == 0 ? anchor.fXCoord : anchor.fYCoord) - model[static_cast<size_t>(k)]),
                    1.0)
                    << "new master " << b << " coordinate " << k;
            }
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
