#include "layout/shaping/run/script_segment.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_class.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "rtl/exceptions.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// A segment over glyphs it does not own, as a run's segment is over its font's glyphs.
class SegmentOverGlyphs {
public:
    explicit SegmentOverGlyphs(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            Add();
        }
    }
    TGlyphContainer* Add() {
        fGlyphs.push_back(
            std::make_unique<TGlyphContainer>(u"g" + std::u16string(1, char16_t(u'a' + fGlyphs.size()))));
        fSegment.AddGlyph(fGlyphs.back().get());
        return fGlyphs.back().get();
    }
    TScriptSegment& Segment() { return fSegment; }

private:
    std::vector<std::unique_ptr<TGlyphContainer>> fGlyphs;
    TScriptSegment fSegment;
};

TOpenTypeFeatureTagRecList TagList(std::initializer_list<const char*> tags) {
    TOpenTypeFeatureTagRecList list;
    for (const char* tag : tags) {
        char text[5] = {tag[0], tag[1], tag[2], tag[3], 0};
        list.Add(TOpenTypeFeatureTagRec(FeatureTag(text)));
    }
    return list;
}

std::vector<uint32_t> Signatures(const TOpenTypeFeatureTagRecList& list) {
    std::vector<uint32_t> result;
    for (const TOpenTypeFeatureTagRec& tag : list) {
        result.push_back(tag.Signature);
    }
    return result;
}

// The indexes the position loop of one lookup visits.
std::vector<int32_t> WalkRun(TScriptSegment& segment, bool reverse) {
    std::vector<int32_t> visited;
    segment.SetRunMode(reverse);
    segment.ResetRunIndex();
    while (segment.Running()) {
        visited.push_back(segment.RunIndex());
        segment.NextRunIndex();
    }
    segment.SetRunMode(false);
    return visited;
}

using TGOT = TGlyphOpenTypeType;

// How a glyph gets its GDEF type: calculated under the automatic user setting, or set by the user over a
// calculated type that says otherwise.
enum class GlyphTypeSource { Calculated, UserOverCalculated };

void GiveGlyphType(TGlyphContainer& glyph, TGOT type, GlyphTypeSource source) {
    if (source == GlyphTypeSource::Calculated) {
        glyph.fOTType = TGOT::gotAuto;
        glyph.SetOTTypeCalc(type);
    } else {
        glyph.fOTType = type;
        glyph.SetOTTypeCalc(type == TGOT::gotMark ? TGOT::gotBase : TGOT::gotMark);
    }
    ASSERT_EQ(glyph.OTTypeUsed(), type);
}

// A segment whose glyphs have the given GDEF types (calculated ones).
class TypedSegment {
public:
    explicit TypedSegment(std::initializer_list<TGOT> types) {
        for (TGOT type : types) {
            TGlyphContainer* glyph = fGlyphs.Add();
            GiveGlyphType(*glyph, type, GlyphTypeSource::Calculated);
        }
    }
    TScriptSegment& Segment() { return fGlyphs.Segment(); }

private:
    SegmentOverGlyphs fGlyphs{0};
};

} // namespace

TEST(ScriptSegment, IgnoreGlyphByFlagsGlyphKindsAndFilterSets) {
    // The flag bits that skip each kind; a mark is also skipped by a filtering set that lacks it.
    struct Kind {
        TGOT Type;
        uint16_t SkippedBy;
    };
    const std::vector<Kind> kinds = {
        {TGOT::gotBase, 0x0002},      {TGOT::gotLigature, 0x0004},   {TGOT::gotMark, 0x0008},
        {TGOT::gotComponent, 0x0000}, {TGOT::gotUnassigned, 0x0000},
    };
    // Single bits, the usual combinations, the filtering-set bit alone, and the mark attachment type
    // (bits 8-15), which is not consulted.
    const std::vector<uint16_t> flagCases = {0x0000, 0x0001, 0x0002, 0x0004, 0x0008, 0x000E, 0x0010,
                                             0x0018, 0x0006, 0xFF00, 0x0300, 0xFF01, 0xFFFF, 0xFFF7};
    enum class Filter { None, HoldsGlyph, LacksGlyph, LargeHoldsGlyph, LargeLacksGlyph };
    const std::vector<Filter> filters = {Filter::None, Filter::HoldsGlyph, Filter::LacksGlyph,
                                         Filter::LargeHoldsGlyph, Filter::LargeLacksGlyph};

    // Other glyphs for the filtering sets; the large sets are past the size at which membership is
    // answered from an index instead of a walk.
    SegmentOverGlyphs others(40);
    int checked = 0;
    for (const GlyphTypeSource source : {GlyphTypeSource::Calculated, GlyphTypeSource::UserOverCalculated}) {
        for (const Kind& kind : kinds) {
            SegmentOverGlyphs glyphs(3);
            TScriptSegment& segment = glyphs.Segment();
            TGlyphContainer* glyph = segment.Items(1)->fGlyph;
            GiveGlyphType(*glyph, kind.Type, source);
            for (const Filter filter : filters) {
                TGlyphClass filterClass(nullptr, TGlyphClassSource::gcsGDEF);
                const int32_t otherCount =
                    (filter == Filter::LargeHoldsGlyph || filter == Filter::LargeLacksGlyph) ? 40 : 3;
                for (int32_t i = 0; i < otherCount; ++i) {
                    filterClass.AddUniqueByGlyph(others.Segment().Items(i)->fGlyph);
                }
                if (filter == Filter::HoldsGlyph || filter == Filter::LargeHoldsGlyph) {
                    filterClass.AddUniqueByGlyph(glyph);
                }
                const TGlyphClass* filterArg = filter == Filter::None ? nullptr : &filterClass;
                const bool filterLacksGlyph =
                    filter == Filter::LacksGlyph || filter == Filter::LargeLacksGlyph;
                for (const uint16_t flags : flagCases) {
                    const bool expected =
                        (flags & kind.SkippedBy) != 0 || (kind.Type == TGOT::gotMark && filterLacksGlyph);
                    EXPECT_EQ(segment.IgnoreGlyph(1, flags, filterArg), expected)
                        << "kind " << static_cast<int>(kind.Type) << " user-set "
                        << (source == GlyphTypeSource::UserOverCalculated) << " filter "
                        << static_cast<int>(filter) << " flags 0x" << std::hex << flags;
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(checked, 2 * 5 * 5 * 14);
}

TEST(ScriptSegment, IgnoreGlyphEdgeCases) {
    TypedSegment typed({TGOT::gotMark, TGOT::gotBase});
    TScriptSegment& segment = typed.Segment();
    TGlyphClass holdsMark(nullptr, TGlyphClassSource::gcsGDEF);
    holdsMark.AddUniqueByGlyph(segment.Items(0)->fGlyph);
    // IgnoreMarks skips every mark, whatever the filtering set holds.
    EXPECT_TRUE(segment.IgnoreGlyph(0, 0x0008, &holdsMark));
    // An empty filtering set lets no mark through.
    TGlyphClass empty(nullptr, TGlyphClassSource::gcsGDEF);
    EXPECT_TRUE(segment.IgnoreGlyph(0, 0x0000, &empty));
    EXPECT_FALSE(segment.IgnoreGlyph(1, 0x0000, &empty));
    // Membership follows the set's changes, also once a large set has answered from its index.
    SegmentOverGlyphs others(30);
    TGlyphClass large(nullptr, TGlyphClassSource::gcsGDEF);
    for (int32_t i = 0; i < others.Segment().Count(); ++i) {
        large.AddUniqueByGlyph(others.Segment().Items(i)->fGlyph);
    }
    EXPECT_TRUE(segment.IgnoreGlyph(0, 0x0000, &large));
    large.AddUniqueByGlyph(segment.Items(0)->fGlyph);
    EXPECT_FALSE(segment.IgnoreGlyph(0, 0x0000, &large));

    // Both types automatic: never skipped.
    TGlyphContainer* automatic = segment.Items(1)->fGlyph;
    automatic->fOTType = TGOT::gotAuto;
    automatic->SetOTTypeCalc(TGOT::gotAuto);
    EXPECT_FALSE(segment.IgnoreGlyph(1, 0xFFFF, &empty));

    // A record without a glyph has no type to be skipped by.
    segment.AddGlyph(nullptr);
    EXPECT_FALSE(segment.IgnoreGlyph(2, 0xFFFF, &empty));

    // Outside the segment: a clear error.
    EXPECT_THROW(segment.IgnoreGlyph(3, 0, nullptr), EArgumentOutOfRangeException);
    EXPECT_THROW(segment.IgnoreGlyph(-1, 0, nullptr), EArgumentOutOfRangeException);
}

TEST(ScriptSegment, CompGlyphWalksStopAtTheRunsEnds) {
    // base mark mark ligature mark
    TypedSegment typed({TGOT::gotBase, TGOT::gotMark, TGOT::gotMark, TGOT::gotLigature, TGOT::gotMark});
    const TScriptSegment& segment = typed.Segment();
    struct Case {
        int32_t Index;
        uint16_t Flags;
        int32_t Next;
        int32_t Prev;
    };
    const std::vector<Case> cases = {
        // Nothing skipped: the neighbours, -1 past either end.
        {0, 0x0000, 1, -1},
        {2, 0x0000, 3, 1},
        {4, 0x0000, -1, 3},
        // Marks skipped.
        {0, 0x0008, 3, -1},
        {3, 0x0008, -1, 0},
        {4, 0x0008, -1, 3},
        // Bases and ligatures skipped: only marks are left.
        {0, 0x0006, 1, -1},
        {2, 0x0006, 4, 1},
        {1, 0x0006, 2, -1},
        // From just before the first or just after the last glyph the walk starts at that end.
        {-1, 0x0008, 0, -1},
        {5, 0x0008, -1, 3},
        {5, 0x0000, -1, 4},
        // Further out there is no neighbour.
        {-2, 0x0000, -1, -1},
        {6, 0x0000, -1, -1},
        {-100, 0x0000, -1, -1},
        {100, 0x0000, -1, -1},
        {INT32_MAX, 0x0000, -1, -1},
        {INT32_MIN, 0x0000, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segment.GetNextCompGlyph(c.Index, c.Flags, nullptr), c.Next)
            << c.Index << " 0x" << std::hex << c.Flags;
        EXPECT_EQ(segment.GetPrevCompGlyph(c.Index, c.Flags, nullptr), c.Prev)
            << c.Index << " 0x" << std::hex << c.Flags;
    }

    // With a filtering set the marks it lacks are passed over.
    TGlyphClass filter(nullptr, TGlyphClassSource::gcsGDEF);
    filter.AddUniqueByGlyph(segment.Items(2)->fGlyph);
    EXPECT_EQ(segment.GetNextCompGlyph(0, 0x0006, &filter), 2);
    EXPECT_EQ(segment.GetPrevCompGlyph(5, 0x0006, &filter), 2);
    EXPECT_EQ(segment.GetNextCompGlyph(2, 0x0006, &filter), -1);

    // Every glyph skipped, or no glyph at all: -1 both ways.
    TypedSegment marks({TGOT::gotMark, TGOT::gotMark});
    EXPECT_EQ(marks.Segment().GetNextCompGlyph(-1, 0x0008, nullptr), -1);
    EXPECT_EQ(marks.Segment().GetPrevCompGlyph(2, 0x0008, nullptr), -1);
    TScriptSegment empty;
    EXPECT_EQ(empty.GetNextCompGlyph(-1, 0, nullptr), -1);
    EXPECT_EQ(empty.GetPrevCompGlyph(0, 0, nullptr), -1);
}

TEST(ScriptSegment, RunIndexWalkVisitsEveryGlyphInEitherMode) {
    struct Case {
        int32_t Count;
        bool Reverse;
        std::vector<int32_t> Expected;
    };
    const std::vector<Case> cases = {
        {0, false, {}},           {0, true, {}},           {1, false, {0}}, {1, true, {0}},
        {4, false, {0, 1, 2, 3}}, {4, true, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Count << (c.Reverse ? " reverse" : " forward"));
        SegmentOverGlyphs glyphs(c.Count);
        EXPECT_EQ(WalkRun(glyphs.Segment(), c.Reverse), c.Expected);
        EXPECT_FALSE(glyphs.Segment().RunModeIsReverse());
    }
}

TEST(ScriptSegment, ForwardWalkReadsTheGlyphCountAnew) {
    SegmentOverGlyphs glyphs(2);
    TScriptSegment& segment = glyphs.Segment();
    segment.SetRunMode(false);
    segment.ResetRunIndex();
    std::vector<int32_t> visited;
    while (segment.Running()) {
        visited.push_back(segment.RunIndex());
        if (segment.RunIndex() == 0) {
            glyphs.Add(); // a substitution made the run longer
        }
        segment.NextRunIndex();
    }
    EXPECT_EQ(visited, (std::vector<int32_t>{0, 1, 2}));
}

TEST(ScriptSegment, ReverseWalkStopsWhenGlyphsBehindTheRunIndexWereRemoved) {
    SegmentOverGlyphs glyphs(4);
    TScriptSegment& segment = glyphs.Segment();
    segment.SetRunMode(true);
    segment.ResetRunIndex();
    ASSERT_EQ(segment.RunIndex(), 3);
    segment.Delete(3);
    segment.Delete(2);
    // Index 3 is past the last glyph now: the walk ends instead of handing it to a subtable.
    EXPECT_FALSE(segment.Running());
    EXPECT_THROW(segment.DoProcess(0, segment.RunIndex()), EArgumentOutOfRangeException);
}

TEST(ScriptSegment, DoProcessAcceptsEveryGlyphForEveryFeature) {
    SegmentOverGlyphs glyphs(3);
    for (const uint32_t tag : {0u, FeatureTag("init"), FeatureTag("medi"), FeatureTag("fina"),
                               FeatureTag("isol"), FeatureTag("liga"), FeatureTag("rand")}) {
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(glyphs.Segment().DoProcess(tag, i));
        }
    }
    EXPECT_THROW(glyphs.Segment().DoProcess(FeatureTag("liga"), -1), EArgumentOutOfRangeException);
    EXPECT_THROW(glyphs.Segment().DoProcess(FeatureTag("liga"), 3), EArgumentOutOfRangeException);
}

TEST(ScriptSegment, SequenceIndexCountsTheMarkedGlyphs) {
    SegmentOverGlyphs glyphs(5);
    TScriptSegment& segment = glyphs.Segment();
    // Every glyph starts marked.
    EXPECT_EQ(segment.SequenceIndex(0), 0);
    EXPECT_EQ(segment.SequenceIndex(4), 4);
    EXPECT_EQ(segment.SequenceIndex(5), -1);

    segment.ResetSequence();
    EXPECT_EQ(segment.SequenceIndex(0), -1);
    segment.InSequence(3);
    segment.InSequence(1);
    segment.InSequence(1);
    struct Case {
        int32_t Sequence;
        int32_t Expected;
    };
    for (const Case c : {Case{0, 1}, Case{1, 3}, Case{2, -1}, Case{100, -1}, Case{-1, -1}}) {
        EXPECT_EQ(segment.SequenceIndex(c.Sequence), c.Expected) << c.Sequence;
    }
    // The marks travel with the glyphs: after a glyph before them is removed they are found anew.
    segment.Delete(0);
    EXPECT_EQ(segment.SequenceIndex(0), 0);
    EXPECT_EQ(segment.SequenceIndex(1), 2);

    EXPECT_THROW(segment.InSequence(4), EArgumentOutOfRangeException);
    EXPECT_THROW(segment.InSequence(-1), EArgumentOutOfRangeException);

    TScriptSegment empty;
    empty.ResetSequence();
    EXPECT_EQ(empty.SequenceIndex(0), -1);
}

TEST(ScriptSegment, OverrideFeatureSettingsEditsTheCallersList) {
    struct Case {
        const char* Name;
        bool Clear;
        TOpenTypeFeatureTagRecList Start;
        TOpenTypeFeatureTagRecList Include;
        TOpenTypeFeatureTagRecList Exclude;
        TOpenTypeFeatureTagRecList Expected;
    };
    const std::vector<Case> cases = {
        {"nothing to do", false, TagList({"kern"}), TagList({}), TagList({}), TagList({"kern"})},
        {"include adds each tag once", false, TagList({"kern"}), TagList({"liga", "kern", "liga"}),
         TagList({}), TagList({"kern", "liga"})},
        {"clear before include", true, TagList({"kern", "liga"}), TagList({"smcp"}), TagList({}),
         TagList({"smcp"})},
        {"clear alone empties", true, TagList({"kern"}), TagList({}), TagList({}), TagList({})},
        {"exclude removes one entry per tag", false, TagList({"kern", "kern", "liga"}), TagList({}),
         TagList({"kern"}), TagList({"kern", "liga"})},
        {"exclude after include", false, TagList({"kern"}), TagList({"liga"}), TagList({"liga", "calt"}),
         TagList({"kern"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptSegment segment;
        segment.SetClearCurrentFeatureTags(c.Clear);
        segment.FeatureTagsInclude().DoInclude(c.Include);
        segment.FeatureTagsExclude().DoInclude(c.Exclude);
        TOpenTypeFeatureTagRecList tags;
        for (const TOpenTypeFeatureTagRec& tag : c.Start) {
            tags.Add(tag);
        }
        segment.OverrideFeatureSettings(tags);
        EXPECT_EQ(Signatures(tags), Signatures(c.Expected));
    }

    // The pseudo-tag of normalisation is included and excluded as any other tag.
    TScriptSegment segment;
    segment.FeatureTagsInclude().AddFeature(TOpenTypeFeatureTagRec(0x01010101));
    TOpenTypeFeatureTagRecList tags = TagList({"kern"});
    segment.OverrideFeatureSettings(tags);
    EXPECT_EQ(Signatures(tags), (std::vector<uint32_t>{FeatureTag("kern"), 0x01010101}));
    // The segment's own settings are not changed by applying them.
    EXPECT_EQ(segment.FeatureTagsInclude().Count(), 1);
    EXPECT_EQ(segment.FeatureTagsExclude().Count(), 0);
}

TEST(ScriptSegment, FeatureTagListIncludesAndExcludesItself) {
    TOpenTypeFeatureTagRecList tags = TagList({"kern", "liga"});
    tags.DoInclude(tags);
    EXPECT_EQ(Signatures(tags), Signatures(TagList({"kern", "liga"})));
    tags.DoExclude(tags);
    EXPECT_TRUE(tags.IsEmpty());
    EXPECT_FALSE(tags.RemoveFeature(TOpenTypeFeatureTagRec(FeatureTag("kern"))));
    EXPECT_TRUE(tags.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern"))));
    EXPECT_FALSE(tags.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern"))));
}

TEST(ScriptSegment, DirectionFollowsTheStoredBidiClass) {
    struct Case {
        TBidiClass Given;
        TBidiClass Stored;
        bool LTR;
    };
    const std::vector<Case> cases = {
        {TBidiClass::bcLeftToRight, TBidiClass::bcLeftToRight, true},
        {TBidiClass::bcRightToLeft, TBidiClass::bcRightToLeft, false},
        {TBidiClass::bcArabicLetter, TBidiClass::bcArabicLetter, false},
        {TBidiClass::bcUnknown, TBidiClass::bcUnknown, true},
        {TBidiClass::bcEuropeanNumber, TBidiClass::bcUnknown, true},
        {TBidiClass::bcRightToLeftOverride, TBidiClass::bcUnknown, true},
    };
    TScriptSegment fresh;
    EXPECT_EQ(fresh.BidiClass(), TBidiClass::bcUnknown);
    EXPECT_TRUE(fresh.LTR());
    for (const Case& c : cases) {
        TScriptSegment segment;
        segment.SetBidiClass(c.Given);
        EXPECT_EQ(segment.BidiClass(), c.Stored) << static_cast<int>(c.Given);
        EXPECT_EQ(segment.LTR(), c.LTR) << static_cast<int>(c.Given);
    }
}

TEST(ScriptSegment, ContextStateAndOwnedParts) {
    TScriptSegment segment(TOpenTypeScriptTag(ScriptTag("arab")));
    EXPECT_EQ(segment.Script, TOpenTypeScriptTag(ScriptTag("arab")));
    EXPECT_EQ(segment.Depth(), 0);
    EXPECT_EQ(segment.OperateRangeLength(), 0);
    EXPECT_FALSE(segment.OperateRangeActive());
    segment.SetOperateRangeLength(2);
    EXPECT_TRUE(segment.OperateRangeActive());
    segment.fOperateRangeLength = -1;
    EXPECT_FALSE(segment.OperateRangeActive());
    segment.SetDepth(3);
    EXPECT_EQ(segment.fDepth, 3);

    ASSERT_NE(segment.LayerInstance(), nullptr);
    EXPECT_EQ(segment.LayerInstance()->Layer(), nullptr);
    ASSERT_NE(segment.DebugData(), nullptr);
    TScriptSegment other;
    EXPECT_NE(other.DebugData(), segment.DebugData());
    EXPECT_EQ(segment.DebugData()->LastFeatureTag(), 0u);
    EXPECT_FALSE(segment.AtBreakPoint());
}

TEST(ScriptSegment, EngineHooksChangeNothing) {
    SegmentOverGlyphs glyphs(2);
    TScriptSegment& segment = glyphs.Segment();
    segment.Start();
    segment.StoreInstance();
    segment.StoreGlyphNames(u"Input", true);
    segment.ScriptShapeOpenType();
    segment.ValidateGlyphType();
    segment.CalcComponentIndex();
    segment.AlignCursive();
    segment.StoreGlyphNames(u"Output", false);
    EXPECT_EQ(segment.Count(), 2);
    // Only the trace hears of them: the instance and the glyph names before and after.
    EXPECT_EQ(segment.DebugData()->RecordCount(), 3);
}

TEST(ScriptSegment, OutOfTimeOnlyWithAPassedLimit) {
    TScriptSegment segment;
    EXPECT_FALSE(segment.OutOfTime());
    for (const int32_t noLimit : {0, -5}) {
        segment.SetTimeLimit(noLimit);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(segment.OutOfTime()) << noLimit;
    }
    // Sleeping past the limit: however slow the machine, the limit has then passed.
    segment.SetTimeLimit(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(segment.OutOfTime());
}

} // namespace QM_UNITY_ID
