// Layers and the per-master metrics: what the layer bases answer, the metrics bound to a master's live
// location, and the interpolated metrics that keep their own copy of one.

#include "variation/base_layers.h"
#include "variation/variation_metrics.h"

#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include "masters_test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::masters_testing;

namespace QM_UNITY_ID {
namespace {

class BaseLayersEnabledProbe : public TBaseLayer {
public:
    void EnabledChanged(bool aValue) override {
        ++fCalls;
        fSeen = aValue;
        // Reads the property from inside the notification, which shows whether the new value was
        // already stored when the call was made.
        fEnabledDuringCall = Enabled();
    }
    int fCalls = 0;
    // Both flags start as true, the opposite of what the test expects after SetEnabled(false).
    // They can turn false only if the notification really ran.
    bool fSeen = true;
    bool fEnabledDuringCall = true;
};

} // namespace

// The base can be created although it has no location or kind to report: Tuple and LayerType throw
// when asked, while the remaining getters give plain defaults.
TEST(BaseLayers, BaseAnswersAbstractlyAndStartsEnabled) {
    TBaseLayer layer;
    EXPECT_TRUE(layer.Enabled());
    EXPECT_FALSE(layer.Locked());
    EXPECT_EQ(layer.ItemIndex(), 0);
    EXPECT_EQ(layer.Name(), u"");
    EXPECT_THROW(layer.Tuple(), EAbstractError);
    EXPECT_THROW(layer.LayerType(), EAbstractError);

    BaseLayersEnabledProbe probe;
    // The probe starts enabled, so this is a real change of the value and must notify exactly
    // once.
    probe.SetEnabled(false);
    EXPECT_EQ(probe.fCalls, 1);
    EXPECT_FALSE(probe.fSeen);
    EXPECT_FALSE(probe.fEnabledDuringCall); // the value is stored before the notification
}

TEST(BaseLayers, MetricsStartValuesAndEnabledState) {
    TVariationMetrics metrics;
    // Only the caret slope rises start at 1.
    const std::vector<masters_testing::TMetricsField>& fields = masters_testing::AllMetricsFields();
    // Stops the test before the loop indexes the list. The fields come from the support header's
    // own list, so a start value is checked for each of them without going through the class's
    // index lookup.
    ASSERT_EQ(fields.size(), 38u);
    for (size_t i = 0; i < 38; ++i) {
        const bool isRise =
            fields[i] == &TVariationMetrics::f_hcrs || fields[i] == &TVariationMetrics::f_vcrs;
        EXPECT_EQ(metrics.*fields[i], isRise ? 1 : 0) << i;
    }
    // The table-tagged metrics skip the layer's constructor; the extended ones run it.
    EXPECT_FALSE(metrics.Enabled());
    // The metrics class adds values but no location. Tuple keeps throwing until a subclass
    // supplies it, as the primary and interpolated metrics do below.
    EXPECT_THROW(metrics.Tuple(), EAbstractError);

    TMetricsExtended extended;
    EXPECT_TRUE(extended.Enabled());
    EXPECT_EQ(extended.fAscender, 0);
    EXPECT_EQ(extended.fDescender, 0);
    EXPECT_EQ(extended.fLineGap, 0);
    EXPECT_EQ(extended.fItalicAngle, 0.0);
    EXPECT_THROW(extended.LayerType(), EAbstractError);
}

// The primary metrics hold a pointer to their master and answer Tuple from it, so there is one
// location per master and nothing to keep in step.
TEST(BaseLayers, PrimaryMetricsAnswerTheMastersLiveTuple) {
    TFontMaster master(nullptr);
    EXPECT_EQ(master.Owner(), nullptr);
    EXPECT_EQ(master.LayerType(), TLayerType::ltPrimaryMaster);
    ASSERT_NE(master.Tuple(), nullptr);
    // A master without an owner still has a tuple object, but an empty one. Callers can add to it
    // straight away.
    EXPECT_EQ(master.Tuple()->Count(), 0);

    TVariationMetrics* metrics = master.Metrics();
    TMetricsExtended* extended = master.MetricsEx();
    // The dynamic casts establish the real types first, which makes the static cast to reach
    // fMaster valid.
    ASSERT_NE(dynamic_cast<TVariationMetricsPrimary*>(metrics), nullptr);
    ASSERT_NE(dynamic_cast<TVariationMetricsExPrimary*>(extended), nullptr);
    EXPECT_EQ(static_cast<TVariationMetricsPrimary*>(metrics)->fMaster, &master);
    // Compares pointers, not contents: both metrics objects hand out the master's own tuple and
    // not a copy of it.
    EXPECT_EQ(metrics->Tuple(), master.Tuple());
    EXPECT_EQ(extended->Tuple(), master.Tuple());
    EXPECT_FALSE(metrics->Enabled());
    EXPECT_TRUE(extended->Enabled());
    EXPECT_EQ(metrics->f_hcrs, 1);

    // A change of the master's location is seen at once.
    master.Tuple()->Add(0.75);
    ASSERT_EQ(metrics->Tuple()->Count(), 1);
    EXPECT_EQ((*extended->Tuple())[0], 0.75);

    // The primary metrics answer ltPrimaryMaster whatever kind of master owns them.
    master.fLayerType = TLayerType::ltIntermediateMaster;
    EXPECT_EQ(master.LayerType(), TLayerType::ltIntermediateMaster);
    EXPECT_EQ(metrics->LayerType(), TLayerType::ltPrimaryMaster);
    EXPECT_EQ(extended->LayerType(), TLayerType::ltPrimaryMaster);

    // Unbound primary metrics have no location rather than a dangling one.
    TVariationMetricsPrimary unbound(nullptr);
    EXPECT_EQ(unbound.Tuple(), nullptr);
}

// The counterpart of the primary metrics: these objects copy the location when they are made, own
// the copy and report the kind ltInterpolated.
TEST(BaseLayers, InterpolatedMetricsKeepTheirOwnCopy) {
    TVarTuple location{0.25, -1};
    auto metrics = std::make_unique<TVariationMetricsInterpolated>(location);
    auto extended = std::make_unique<TVariationMetricsExInterpolated>(location);
    // Changes the source after the copies were taken, to {0.9, -1, 0.5}. The metrics must go on
    // showing {0.25, -1}.
    location.SetItems(0, 0.9);
    location.Add(0.5);
    for (TBaseLayer* layer :
         {static_cast<TBaseLayer*>(metrics.get()), static_cast<TBaseLayer*>(extended.get())}) {
        ASSERT_NE(layer->Tuple(), &location);
        EXPECT_EQ(layer->Tuple()->Vector(), (std::vector<double>{0.25, -1}));
        EXPECT_EQ(layer->LayerType(), TLayerType::ltInterpolated);
    }
    // The two objects do not share a copy with each other either, so each can free its own.
    EXPECT_NE(metrics->Tuple(), extended->Tuple());
    // The difference in the enabled state of the two metrics families carries over to their
    // interpolated subclasses.
    EXPECT_FALSE(metrics->Enabled());
    EXPECT_TRUE(extended->Enabled());
    EXPECT_EQ(metrics->f_vcrs, 1);
    // Freeing them leaves the tuple they were made from alone.
    metrics.reset();
    extended.reset();
    // The two values it was made with and the one added later.
    EXPECT_EQ(location.Count(), 3);
}

// ---------------------------------------------------------------------------------------------------
// Metrics values, tags and streams

namespace {

// Reads the values by index, in stream order, so that two sets of metrics can be compared as a
// whole and against a plain list.
std::vector<int32_t> AllMetricValues(const TVariationMetrics& aMetrics) {
    std::vector<int32_t> values;
    for (int32_t i = 0; i < TVariationMetrics::kMetricsCount; ++i) {
        values.push_back(aMetrics.ValueAt(i));
    }
    return values;
}

} // namespace

TEST(BaseLayers, MetricsAnswerByTagIndexAndGaspRange) {
    TVariationMetrics metrics;
    for (int32_t i = 0; i < TVariationMetrics::kMetricsCount; ++i) {
        // The tags are plain ASCII, so widening them character by character gives the expected
        // UTF-16 text. The check ties the index order of the class to the order written out in the
        // support header.
        EXPECT_EQ(TagToString(TVariationMetrics::MetricTag(i)),
                  std::u16string(MetricStreamTags()[i].begin(), MetricStreamTags()[i].end()))
            << i;
    }
    // The valid indexes are 0 to 37, and the first one past them throws. Unknown tags and gasp
    // ranges are treated more mildly below: they read as 0, and changes to them are ignored.
    EXPECT_THROW(TVariationMetrics::MetricTag(38), EArgumentOutOfRangeException);
    EXPECT_EQ(metrics.Value(Tag("hcrs")), 1);
    EXPECT_EQ(metrics.Value(Tag("vcrs")), 1);
    EXPECT_EQ(metrics.Value(Tag("hasc")), 0);

    metrics.f_gsp9 = 9;
    metrics.f_undo = -120;
    EXPECT_EQ(metrics.Value(Tag("gsp9")), 9);
    EXPECT_EQ(metrics.Value(Tag("undo")), -120);
    EXPECT_EQ(metrics.Value(Tag("abcd")), 0);
    // The delta is added to the present value: -120 + 20 gives -100. The unknown tag on the next
    // line changes nothing and does not throw.
    metrics.ProcessDelta(Tag("undo"), 20);
    metrics.ProcessDelta(Tag("abcd"), 20);
    EXPECT_EQ(metrics.f_undo, -100);

    EXPECT_EQ(metrics.GetGasp(9), 9);
    metrics.SetGasp(0, 8);
    EXPECT_EQ(metrics.f_gsp0, 8);
    // A snapshot of all values, taken so that the two out-of-range SetGasp calls can be shown to
    // touch no neighbouring field.
    const std::vector<int32_t> before = AllMetricValues(metrics);
    metrics.SetGasp(10, 5);
    metrics.SetGasp(-1, 5);
    EXPECT_EQ(AllMetricValues(metrics), before);
    EXPECT_EQ(metrics.GetGasp(10), 0);
    EXPECT_EQ(metrics.GetGasp(-1), 0);

    TVariationMetrics copy;
    copy.Assign(metrics);
    EXPECT_EQ(AllMetricValues(copy), before);
    EXPECT_FALSE(copy.Enabled());
    // Clear sets every value to 0, the caret slope rises included. A cleared object therefore
    // differs from a newly constructed one, whose rises are 1.
    copy.Clear();
    EXPECT_EQ(AllMetricValues(copy), std::vector<int32_t>(38, 0));
}

TEST(BaseLayers, MetricsProjectFormBytesAndRepeatedTagsAddUp) {
    TVariationMetrics metrics;
    for (int32_t i = 0; i < 38; ++i) {
        // Gives each index a value of its own, from -7 for the first to 36993 for the last. Two
        // swapped fields would show in the bytes, and so would a mishandled negative number.
        metrics.SetValueAt(i, 1000 * i - 7);
    }
    TBytesStream out;
    metrics.SaveToProjectStream(out);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 38; ++i) {
        expected.push_back(1000 * i - 7);
    }
    // The form is a count followed by a tag and a 32-bit value for each metric, which makes 4 + 38
    // * 8 = 308 bytes.
    EXPECT_EQ(out.Bytes(), MetricsFormBytes(expected));

    // Any order, an unknown tag skipped, a repeated tag adding up; the load starts from zero.
    TBytesStream in(StreamBytes()
                        .LE32(4)
                        .Tag("hasc")
                        .LE32(700)
                        .Tag("abcd")
                        .LE32(5)
                        .Tag("hasc")
                        .LE32(700)
                        .Tag("gsp3")
                        .LE32(static_cast<uint32_t>(-2))
                        .Bytes());
    TVariationMetrics read;
    read.LoadFromProjectStream(in);
    EXPECT_EQ(read.f_hasc, 1400);
    EXPECT_EQ(read.f_gsp3, -2);
    // The constructor's 1 does not survive, because the load clears the values before it adds what
    // the stream holds. A metric that the stream leaves out ends as 0.
    EXPECT_EQ(read.f_hcrs, 0);
    // The value of the unknown tag has to be read past as well, or the entries after it would be
    // taken from the wrong position.
    EXPECT_EQ(in.Position(), in.Size());

    // One entry follows, whatever the count claims. 5 asks for more than is there, 0xFFFFFFFF is
    // -1 as a signed number, and 0x7FFFFFFF is the largest signed count. Each must end in a read
    // error.
    for (uint32_t badCount : {5u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
        TBytesStream damaged(StreamBytes().LE32(badCount).Tag("hasc").LE32(1).Bytes());
        EXPECT_THROW(read.LoadFromProjectStream(damaged), EReadError) << badCount;
    }
}

// This form has no count and no tags: three 32-bit integers and a double, 20 bytes in all, told
// apart by position alone. The location is not part of it.
TEST(BaseLayers, ExtendedMetricsProjectFormBytes) {
    TVariationMetricsExInterpolated metrics(TVarTuple{});
    metrics.fAscender = 800;
    metrics.fDescender = -200;
    // Four different bytes, so a wrong byte order cannot go unnoticed. The angle of -12.5 is exact
    // in binary and can be compared for equality after the round trip.
    metrics.fLineGap = 0x01020304;
    metrics.fItalicAngle = -12.5;
    TBytesStream out;
    metrics.SaveToProjectStream(out);
    EXPECT_EQ(
        out.Bytes(),
        StreamBytes().LE32(800).LE32(static_cast<uint32_t>(-200)).LE32(0x01020304).Double(-12.5).Bytes());
    out.SetPosition(0);
    // The bytes written by the interpolated subclass are read into the base class, which works
    // because both use the same form.
    TMetricsExtended read;
    read.LoadFromProjectStream(out);
    EXPECT_EQ(read.fAscender, 800);
    EXPECT_EQ(read.fDescender, -200);
    EXPECT_EQ(read.fLineGap, 0x01020304);
    EXPECT_EQ(read.fItalicAngle, -12.5);
    TMetricsExtended copy;
    copy.Assign(read);
    EXPECT_EQ(copy.fLineGap, 0x01020304);
    EXPECT_EQ(copy.fItalicAngle, -12.5);
}

TEST(BaseLayers, VarValueRecordCopiesAndComparesBothIndexes) {
    TVarValueRecord a;
    a.deltaSetOuterIndex = 3;
    // The largest 16-bit value has to survive the copy unchanged.
    a.deltaSetInnerIndex = 65535;
    TVarValueRecord b;
    EXPECT_FALSE(b.EqualIndexes(a));
    b.Assign(a);
    EXPECT_TRUE(b.EqualIndexes(a));
    // The outer indexes still agree here, so this shows that a difference in the inner index alone
    // is enough to make the records unequal.
    b.deltaSetInnerIndex = 0;
    EXPECT_FALSE(b.EqualIndexes(a));
}

// ---------------------------------------------------------------------------------------------------
// Layers and masters

TEST(BaseLayers, KindsAsMasterAndAxisEditsOfLayers) {
    TFontMaster master(nullptr);
    EXPECT_TRUE(master.IsMaster());
    EXPECT_EQ(master.AsMaster(), &master);
    master.fLayerType = TLayerType::ltIntermediateMaster;
    // Both the primary and the intermediate kind count as masters.
    EXPECT_TRUE(master.IsMaster());
    EXPECT_FALSE(master.IsDefault()); // no owner
    EXPECT_FALSE(master.IsVisible());
    master.SetVisible(true);
    EXPECT_TRUE(master.IsVisible());

    // The metrics bound to a master report a primary master's kind, but are no master object.
    EXPECT_TRUE(master.Metrics()->IsMaster());
    // IsMaster goes by the reported kind while AsMaster needs a real master object, so a true
    // answer from the first does not mean that the second will succeed. The exception is caught by
    // hand because its message is compared as well.
    try {
        master.Metrics()->AsMaster();
        FAIL() << "AsMaster of metrics";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Error TBaseLayer.GetAsMaster but no master!");
    }

    TVariationMetricsInterpolated layer(TVarTuple{0.5});
    EXPECT_FALSE(layer.IsMaster());
    EXPECT_FALSE(layer.IsDefault());
    EXPECT_FALSE(layer.IsVisible());
    EXPECT_THROW(layer.AsMaster(), Exception);
    // The new axis gets the value 0, its default position: index 0 inserts in front, and -1
    // appends at the end.
    layer.AddVariationAxis(0);
    EXPECT_EQ(layer.Tuple()->Vector(), (std::vector<double>{0, 0.5}));
    layer.AddVariationAxis(-1);
    EXPECT_EQ(layer.Tuple()->Vector(), (std::vector<double>{0, 0.5, 0}));
    // Takes the 0.5 out of place 1 and puts it back at place 2, turning {0, 0.5, 0} into {0, 0,
    // 0.5}.
    layer.MoveVariationAxis(1, 2);
    EXPECT_EQ(layer.Tuple()->Vector(), (std::vector<double>{0, 0, 0.5}));
    layer.DeleteVariationAxis(0);
    EXPECT_EQ(layer.Tuple()->Vector(), (std::vector<double>{0, 0.5}));

    // Masters, and the metrics that share their tuple, are left to the master list.
    master.Tuple()->Add(0.25);
    // None of these three calls may change the tuple. The metrics answer with the master's own
    // tuple, so if they edited it too, one axis change would be applied to the same values more
    // than once.
    master.AddVariationAxis(0);
    master.Metrics()->AddVariationAxis(0);
    master.DeleteVariationAxis(0);
    EXPECT_EQ(master.Tuple()->Vector(), (std::vector<double>{0.25}));
}

// Layers are ordered by tuple, masters by coordinates and then by name. The two rules are set
// against each other below by giving the same masters tuples that sort the other way round.
TEST(BaseLayers, CompareByLocationThenName) {
    TVariationMetricsInterpolated low(TVarTuple{0.1});
    TVariationMetricsInterpolated high(TVarTuple{0.2});
    EXPECT_LT(low.Compare(high), 0);
    EXPECT_GT(high.Compare(low), 0);
    EXPECT_EQ(low.Compare(low), 0);

    TFontMaster a(nullptr);
    TFontMaster b(nullptr);
    a.Coordinates()->Add(400);
    b.Coordinates()->Add(400);
    a.SetName(u"A");
    b.SetName(u"B");
    // Tuples are not consulted by the master comparison: only coordinates, then names.
    a.Tuple()->Add(0.9);
    b.Tuple()->Add(0.1);
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_GT(b.Compare(a), 0);
    // With 399 against 400 the coordinates already decide, so b now sorts before a although its
    // name comes later.
    b.Coordinates()->SetItems(0, 399);
    EXPECT_GT(a.Compare(b), 0);
    // The base comparison of the same two masters goes by tuple.
    EXPECT_GT(a.TBaseLayer::Compare(b), 0);
}

TEST(BaseLayers, ForceColorCyclesThePaletteAndNormalizeCaret) {
    TFontMaster master(nullptr);
    master.SetItemIndex(13);
    master.ForceColor();
    EXPECT_EQ(master.Color(), 0xFF558416u);
    // Going back to a lower index gives that index's colour, so the result depends on the item
    // index and not on how often the method was called.
    master.SetItemIndex(0);
    master.ForceColor();
    EXPECT_EQ(master.Color(), 0xFFB94030u);
    master.SetItemIndex(11);
    master.ForceColor();
    EXPECT_EQ(master.Color(), 0xFF5083DEu);

    master.Metrics()->f_hcof = 30;
    // The caret offset is dropped while f_hcrn is 0. Once f_hcrn is 1, the same offset of 30 is
    // kept.
    master.NormalizeCaret();
    EXPECT_EQ(master.Metrics()->f_hcof, 0);
    master.Metrics()->f_hcof = 30;
    master.Metrics()->f_hcrn = 1;
    master.NormalizeCaret();
    EXPECT_EQ(master.Metrics()->f_hcof, 30);
    master.Metrics()->f_hcrn = 0;
    // With f_hcrn back at 0 a primary master would lose the offset again. An intermediate one is
    // left as it is.
    master.fLayerType = TLayerType::ltIntermediateMaster;
    master.NormalizeCaret();
    EXPECT_EQ(master.Metrics()->f_hcof, 30);

    master.MarkProcessed();
    EXPECT_TRUE(master.States().Contains(TMasterState::msProcessed));
    // Resetting takes back the processed mark. The deletion mark is set afterwards and is not
    // covered by this reset.
    master.ResetStates();
    EXPECT_FALSE(master.States().Contains(TMasterState::msProcessed));
    EXPECT_FALSE(master.MarkedForDeletion());
    master.MarkForDeletion();
    EXPECT_TRUE(master.MarkedForDeletion());
}

// The source gets values that differ from those of a new master, so an equal value in the copy can
// only come from Assign, and a default one shows that the property was left out.
TEST(BaseLayers, MasterAssignCopiesWhatItShould) {
    TFontMaster source(nullptr);
    source.SetItemIndex(4);
    source.SetEnabled(false);
    source.SetName(u"Bold");
    source.Metrics()->f_xhgt = 500;
    source.MetricsEx()->fAscender = 900;
    source.SetNote(u"note");
    source.Tuple()->Add(1);
    source.Coordinates()->Add(700);
    source.SetVisible(true);
    source.SetLocked(true);
    source.SetColor(0xFF123456u);
    source.SetID(u"id");
    source.SetSelected(true);
    source.MarkProcessed();
    source.MarkForDeletion();

    TFontMaster copy(nullptr);
    copy.Assign(source);
    EXPECT_EQ(copy.ItemIndex(), 4);
    EXPECT_FALSE(copy.Enabled());
    EXPECT_EQ(copy.Name(), u"Bold");
    EXPECT_EQ(copy.Metrics()->f_xhgt, 500);
    EXPECT_EQ(copy.MetricsEx()->fAscender, 900);
    EXPECT_EQ(copy.Note(), u"note");
    EXPECT_EQ(copy.Tuple()->Vector(), (std::vector<double>{1}));
    EXPECT_EQ(copy.Coordinates()->Vector(), (std::vector<float>{700}));
    EXPECT_TRUE(copy.Visible());
    EXPECT_TRUE(copy.Locked());
    EXPECT_EQ(copy.Color(), 0xFF123456u);
    // The ID, the selection and the processing and deletion marks belong to the one object and are
    // not handed over, unlike the visible and locked flags above.
    EXPECT_EQ(copy.ID(), u"");
    EXPECT_FALSE(copy.Selected());
    EXPECT_FALSE(copy.States().Contains(TMasterState::msProcessed));
    EXPECT_FALSE(copy.MarkedForDeletion());
    // The metrics stay bound to the copy.
    EXPECT_EQ(copy.Metrics()->Tuple(), copy.Tuple());

    // An intermediate source hands over no metrics.
    source.fLayerType = TLayerType::ltIntermediateMaster;
    TFontMaster second(nullptr);
    // The kind itself is copied. The source still holds 500 and 900, but the metrics of the new
    // master stay at their start values.
    second.Assign(source);
    EXPECT_EQ(second.LayerType(), TLayerType::ltIntermediateMaster);
    EXPECT_EQ(second.Metrics()->f_xhgt, 0);
    EXPECT_EQ(second.MetricsEx()->fAscender, 0);
}

TEST(BaseLayers, MasterUndoFormBytes) {
    TFontMaster master(nullptr);
    master.SetName(u"Undo");
    // A new master's caret slope rises are 1. Clearing them lets the expected list be all zeros
    // apart from the one value set next.
    master.Metrics()->Clear();
    master.Metrics()->f_gsp9 = 16;
    master.MetricsEx()->fLineGap = 90;
    master.Tuple()->Add(0.5);
    TBytesStream out;
    master.SaveToUndoStream(out);
    std::vector<int32_t> metrics(38, 0);
    // Index 37 is the last place in stream order, which belongs to gsp9.
    metrics[37] = 16;
    // The parts follow one another without separators: the name, the tagged metrics, then
    // ascender, descender, line gap and italic angle.
    EXPECT_EQ(out.Bytes(), StreamBytes()
                               .Text(u"Undo")
                               .Append(MetricsFormBytes(metrics))
                               .LE32(0)
                               .LE32(0)
                               .LE32(90)
                               .Double(0)
                               .Bytes());
    out.SetPosition(0);
    TFontMaster read(nullptr);
    read.LoadFromUndoStream(out);
    EXPECT_EQ(read.Name(), u"Undo");
    EXPECT_EQ(read.Metrics()->f_gsp9, 16);
    // The reading master started with 1 here, so the 0 shows that the stored value replaced it and
    // was not added to it.
    EXPECT_EQ(read.Metrics()->f_hcrs, 0);
    EXPECT_EQ(read.MetricsEx()->fLineGap, 90);
    EXPECT_EQ(read.Tuple()->Count(), 0); // the undo form holds no location

    // The count of 38 is valid, but the data ends after the first tag, before its value. The load
    // must fail with a read error there and not take the missing bytes for zeros.
    TBytesStream truncated(StreamBytes().Text(u"Undo").LE32(38).Tag("hasc").Bytes());
    EXPECT_THROW(read.LoadFromUndoStream(truncated), EReadError);
}

} // namespace QM_UNITY_ID
