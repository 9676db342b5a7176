// The outermost end of an update: which events the listeners receive for which changes, in which order
// and with which glyphs; deferred deletion; the automatic member positions and linked metrics with
// components before their composites; a read-only font; the usage flags; and the axes' ranges.
#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/garbage_collector.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/metric_expressions.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using S = TGlyphContainerState;

// Joins the names with commas in the order the list holds them, so an expected text such as "a,c"
// checks the order of the glyphs as well as which ones are there.
std::string GlyphNames(const TGlyphListEx* aGlyphs) {
    std::string result;
    for (const TGlyphContainer* glyph : *aGlyphs) {
        result += (result.empty() ? "" : ",") + Utf16ToUtf8(glyph->fName);
    }
    return result;
}

// The number of an enumerator is its index into the table, so the names must stand in the order of
// TFontChangeState and the loop bound must equal the table's length. Kinds come out in that order,
// not in the order they were raised.
std::string ChangeKinds(TFontChangeStates aStates) {
    static const char* const names[] = {"fsSettings", "fsIndexes",    "fsEncoding", "fsOpenTypeFeatures",
                                        "fsOptions",  "fsValidation", "fsMasters",  "fsAxes"};
    std::string result;
    for (int i = 0; i < 8; ++i) {
        if (aStates.Contains(static_cast<TFontChangeState>(i))) {
            result += (result.empty() ? "" : ",") + std::string(names[i]);
        }
    }
    return result;
}

// Writes every call down as one line, the glyphs of a list in the order the list holds them.
class TEventLog : public IFontContainerEventListener {
public:
    // Begin and End are logged too, so an expected log also shows that nothing is told outside the
    // pair.
    void BeginDispatch(TFontContainerEventManager*) override { Log.push_back("Begin"); }
    void EndDispatch(TFontContainerEventManager*) override { Log.push_back("End"); }
    void FontChanged(TFontContainerEventManager*, TFontChangeStates aStates) override {
        Log.push_back("FontChanged:" + ChangeKinds(aStates));
    }
    void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Log.push_back("Inserted:" + GlyphNames(aGlyphs));
    }
    void GlyphsChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Log.push_back("Changed:" + GlyphNames(aGlyphs));
    }
    void GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        // Takes each glyph's index at the moment of the call, when the glyph is still readable.
        // Every entry ends in a space, the last one too, so expected texts look like "Deleted:c#9
        // g5#8 ".
        std::string line = "Deleted:";
        for (const TGlyphContainer* glyph : *aGlyphs) {
            line += Utf16ToUtf8(glyph->fName) + "#" + std::to_string(glyph->GlyphIndex()) + " ";
        }
        Log.push_back(line);
    }
    void GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Log.push_back("Properties:" + GlyphNames(aGlyphs));
    }
    void GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Log.push_back("Selection:" + GlyphNames(aGlyphs));
    }
    void GlyphSyncSelection(TFontContainerEventManager*) override { Log.push_back("Sync"); }

    // Grows until someone clears it; TDispatchFont::Update does so before each bracket, the tests
    // that open brackets by hand do it themselves.
    std::vector<std::string> Log;
};

// Adds one more square contour to the main outline and keeps what is there, so repeated calls pile
// up paths. Changed() comes last, when all four points are in place.
void AddSquare(TGlyphContainer* aGlyph, int32_t aSize) {
    TOutlineBase* outline = aGlyph->MainOutline();
    TContour& contour = outline->Elements().AddPath(TBezierCurve::bcQuadraticTTF)->Contour();
    contour.AddNewPoint(0, 0, true);
    contour.AddNewPoint(0, aSize, true);
    contour.AddNewPoint(aSize, aSize, true);
    contour.AddNewPoint(aSize, 0, true);
    outline->Changed();
}

// Makes aOwner a composite of aGlyph on its main outline; layers of other masters are untouched.
// The component goes to the end of the element list, and unlike AddSquare no explicit Changed()
// follows.
void AddMember(TGlyphContainer* aOwner, TGlyphContainer* aGlyph) {
    aOwner->MainOutline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(aGlyph);
}

// Glyphs a, b, c, d at one master; a is a composite of c. Their creation is behind them: the states are
// reset and nothing is waiting to be told.
struct TDispatchFont {
    // The order of the steps gives the tests their starting point: c must exist before a can use
    // it, and the listener is added after the bracket has closed, so it hears nothing of the
    // setup.
    TDispatchFont() {
        fMaster = fFont.FontMasters()->AddDefault();
        fFont.BeginUpdate();
        for (const char16_t* name : {u"a", u"b", u"c", u"d"}) {
            TGlyphContainer* glyph = fFont.AddGlyph();
            glyph->SetName(name);
            AddSquare(glyph, 100);
        }
        // Leaves a with its square as element 0 and the component of c as element 1; tests that
        // delete element 1 of a count on that.
        AddMember(Glyph(0), Glyph(2));
        fFont.EndUpdate(false);
        fFont.AddListener(&fEvents);
    }
    // Looks the glyph up by its present index, so the same number can mean another glyph after an
    // insertion or a deletion. Tests that need one glyph throughout keep the pointer.
    TGlyphContainer* Glyph(int32_t aIndex) { return fFont.Items(aIndex); }
    // The work in one outermost bracket, the events it caused.
    std::vector<std::string> Update(const std::function<void()>& aWork) {
        // Cleared first, so the result holds the events of this bracket alone. It is returned as a
        // copy, which later updates leave as it is.
        fEvents.Log.clear();
        fFont.BeginUpdate();
        aWork();
        fFont.EndUpdate();
        return fEvents.Log;
    }

    // Members are destroyed in reverse order, so the listener fEvents goes before the font it was
    // registered with.
    TFontContainer fFont;
    TFontMaster* fMaster = nullptr;
    TEventLog fEvents;
};

// Gives each TEST_F the prepared font. TDispatchFont itself knows nothing of gtest, so the table
// test below can build a new one for each of its cases.
class DispatchFixture : public ::testing::Test, public TDispatchFont {};

// Compares whole logs, so an event too many, one too few or one out of place fails a case just as
// a wrong glyph does.
TEST(FontContainerDispatch, EachChangeIsToldOnceInTheFixedOrder) {
    using Log = std::vector<std::string>;
    using F = TDispatchFont;
    // Work takes the font as an argument because the table is built before any font exists; the
    // loop below makes one for each case.
    struct Case {
        const char* Name;
        std::function<void(F&)> Work;
        Log Expected;
    };
    const Case cases[] = {
        {"nothing", [](F&) {}, {"Begin", "End"}},
        {"a tag only",
         [](F& f) { f.Glyph(1)->TagObject()->SetTagIndex(2); },
         {"Begin", "Properties:b", "End"}},
        {"a property",
         [](F& f) { f.Glyph(3)->SetExportOptions({TGlyphExportOption::eoWeb}); },
         {"Begin", "Properties:d", "End"}},
        // The composite a uses c: it is reported changed with it.
        {"an outline", [](F& f) { AddSquare(f.Glyph(2), 50); }, {"Begin", "Changed:a,c", "End"}},
        {"anchors", [](F& f) { f.Glyph(1)->AnchorsChanged(); }, {"Begin", "Changed:b", "End"}},
        {"the anchor selection",
         [](F& f) { f.Glyph(3)->AnchorSelectionChanged(); },
         {"Begin", "Selection:d", "End"}},
        {"a layer selection",
         [](F& f) { f.Glyph(1)->DefaultMaster()->DoSelectionChange(nullptr); },
         {"Begin", "Selection:b", "End"}},
        // Inserted only, however much else changed about the new glyph.
        {"a new glyph",
         [](F& f) {
             // Name, outline, tag and anchors all change here, yet one Inserted line is expected.
             // Appending at the end renumbers no other glyph, so fsIndexes is absent, whereas the
             // insertion at 1 in the next case brings it.
             TGlyphContainer* glyph = f.fFont.AddGlyph();
             glyph->SetName(u"e");
             AddSquare(glyph, 10);
             glyph->TagObject()->SetTagIndex(1);
             glyph->AnchorsChanged();
         },
         {"Begin", "Inserted:e", "End"}},
        {"a glyph inserted before the end",
         [](F& f) { f.fFont.InsertGlyph(1)->SetName(u"f"); },
         {"Begin", "FontChanged:fsIndexes", "Inserted:f", "End"}},
        // A move only renumbers: no listener hears of it.
        {"a moved glyph", [](F& f) { f.fFont.MoveGlyph(3, 0); }, {"Begin", "End"}},
        {"masters",
         [](F& f) { f.fFont.MastersChanged(); },
         {"Begin", "FontChanged:fsSettings,fsMasters", "End"}},
        {"master locations", [](F& f) { f.fFont.MastersLocationChanged(); }, {"Begin", "End"}},
        {"axes", [](F& f) { f.fFont.AxesChanged(); }, {"Begin", "FontChanged:fsSettings,fsAxes", "End"}},
        {"layout features",
         [](F& f) { f.fFont.OpenTypeFeaturesChanged(); },
         {"Begin", "FontChanged:fsSettings,fsOpenTypeFeatures,fsAxes", "End"}},
        {"font anchors",
         [](F& f) { f.fFont.AnchorsChanged(); },
         {"Begin", "FontChanged:fsOpenTypeFeatures", "End"}},
        {"the encoding", [](F& f) { f.fFont.EncodingChanged(); }, {"Begin", "FontChanged:fsEncoding", "End"}},
        {"options and settings",
         [](F& f) {
             // Options are reported before settings, but the expected line names fsSettings first:
             // both kinds are gathered into one set and told in a single FontChanged.
             f.fFont.FontOptionsChanged();
             f.fFont.FontSettingsChanged();
         },
         {"Begin", "FontChanged:fsSettings,fsOptions", "End"}},
        {"validation",
         [](F& f) { f.fFont.ClearValidationIssues(); },
         {"Begin", "FontChanged:fsValidation", "End"}},
        {"the glyph selection", [](F& f) { f.fFont.ForceSyncSelection(); }, {"Begin", "Sync", "End"}},
        // An inner bracket only counts; the outermost end tells all.
        {"nested brackets",
         [](F& f) {
             // The check of the empty log has to stand inside the work, after the inner end and
             // before Update closes the outer bracket.
             f.fFont.BeginUpdate();
             f.Glyph(1)->TagObject()->SetTagIndex(3);
             f.fFont.EndUpdate();
             EXPECT_TRUE(f.fEvents.Log.empty());
         },
         {"Begin", "Properties:b", "End"}},
        {"everything at once",
         [](F& f) {
             // The calls run in exactly the reverse of the expected order, from the selection sync
             // to the deletion, so the log can't be right merely by following them. Glyph b is
             // told twice, as changed and as a property change, since an existing glyph may appear
             // under several events.
             f.fFont.ForceSyncSelection();
             f.Glyph(2)->AnchorSelectionChanged();
             f.Glyph(1)->TagObject()->SetTagIndex(4);
             AddSquare(f.Glyph(1), 20);
             f.fFont.AddGlyph()->SetName(u"g");
             f.fFont.FontSettingsChanged();
             f.Glyph(3)->MarkForDeletion();
         },
         {"Begin", "Deleted:d#3 ", "FontChanged:fsSettings", "Inserted:g", "Changed:b", "Properties:b",
          "Selection:c", "Sync", "End"}},
    };
    for (const Case& c : cases) {
        // A new font for each case keeps pending states, renumbering and added glyphs of one case
        // out of the next.
        TDispatchFont f;
        EXPECT_EQ(f.Update([&] { c.Work(f); }), c.Expected) << c.Name;
        // After the dispatch no state may be left on a glyph or its layers, or the next update
        // would tell it again. The stored index must also agree with the position in the list,
        // which matters for the insertion, the move and the deletion.
        for (TGlyphContainer* glyph : f.fFont) {
            EXPECT_TRUE(glyph->fStates.IsEmpty()) << c.Name << " " << Utf16ToUtf8(glyph->fName);
            EXPECT_TRUE(glyph->Layers()->CalcCombinedStates().IsEmpty()) << c.Name;
            EXPECT_EQ(glyph->GlyphIndex(), f.fFont.IndexOf(glyph)) << c.Name;
        }
        EXPECT_FALSE(f.fFont.IsUpdating()) << c.Name;
    }
}

TEST_F(DispatchFixture, AnEndWithoutDispatchKeepsTheFlagsForTheNextOne) {
    fFont.BeginUpdate();
    fFont.FontSettingsChanged();
    Glyph(1)->TagObject()->SetTagIndex(2);
    // Closes the bracket untold. The font's fsSettings stays pending, while the tag change of b is
    // dropped with its glyph state; hence the next, empty bracket tells FontChanged but no
    // "Properties:b".
    fFont.EndUpdate(false);
    EXPECT_TRUE(fEvents.Log.empty());
    EXPECT_TRUE(Glyph(1)->fStates.IsEmpty()); // glyph states are reset all the same
    EXPECT_EQ(Update([] {}), std::vector<std::string>({"Begin", "FontChanged:fsSettings", "End"}));
}

TEST_F(DispatchFixture, ADeletionMovesTheMarkedGlyphsToTheEndAndTellsThemLastFirst) {
    // Appends g4 to g9, so that name and index agree and the font has ten glyphs, 0 to 9.
    for (int i = 4; i < 10; ++i) {
        fFont.BeginUpdate();
        fFont.AddGlyph()->SetName(Utf8ToUtf16("g" + std::to_string(i)));
        fFont.EndUpdate(false);
    }
    // Pointers, not indices, because the deletion is about to move both glyphs.
    TGlyphContainer* two = Glyph(2);
    TGlyphContainer* five = Glyph(5);
    fFont.BeginUpdate();
    // Done in an earlier, undispatched bracket, so that a doesn't turn up as changed in the log of
    // the deletion.
    Glyph(0)->MainOutline()->Clear(); // a no longer uses c, which goes

    // Maps one character to each of the two glyphs that will go, c and g5, and one to g6, which
    // stays.
    fFont.AddCharacter(0x43, 2);
    fFont.AddCharacter(0x46, 5);
    fFont.AddCharacter(0x47, 6);
    fFont.EndUpdate(false);

    fEvents.Log.clear();
    fFont.BeginUpdate();
    two->MarkForDeletion();
    five->MarkForDeletion();
    // Takes the two steps of the deletion by hand while the bracket is still open, so the state
    // between the marking and the final removal can be looked at. Both marks must be set before
    // it.
    fFont.PrepareForGlyphDeletion();
    fFont.DataForUndoStored();
    std::vector<std::string> order;
    for (int32_t i = 0; i < fFont.Count(); ++i) {
        order.push_back(Utf16ToUtf8(Glyph(i)->fName));
        EXPECT_EQ(Glyph(i)->GlyphIndex(), i);
        EXPECT_FALSE(Glyph(i)->fStates.Contains(S::gsStoreDataForUndo));
    }
    // The survivors close up in their old order and the marked ones follow in reverse: c from
    // index 2 lands at 9, g5 from index 5 at 8. Read from the end backwards, that gives the order
    // in which the listener hears of them, c and then g5.
    EXPECT_EQ(order, std::vector<std::string>({"a", "b", "d", "g4", "g6", "g7", "g8", "g9", "g5", "c"}));
    // Their characters are gone already; the survivors keep theirs.
    ASSERT_EQ(fFont.Characters()->Count(), 1);
    EXPECT_EQ(fFont.Characters()->Items(0)->fGlyph->fName, u"g6");
    EXPECT_EQ(two->MapCount(), 0);
    fFont.EndUpdate();

    // Deletion alone changes no index a listener needs to hear of; a lost its member c.
    EXPECT_EQ(fEvents.Log, std::vector<std::string>({"Begin", "Deleted:c#9 g5#8 ", "End"}));
    // Ten glyphs less two. The survivors stood in front already, so the removal cuts off the tail
    // and index 5 is still g7.
    ASSERT_EQ(fFont.Count(), 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Glyph(i)->GlyphIndex(), i);
    }
    EXPECT_EQ(Glyph(5)->fName, u"g7");
    SetGarbageCollectorActive(false); // waits until the deleted glyphs are freed
    // Leaves the collector active for whatever runs next in the same process.
    SetGarbageCollectorActive(true);
}

// A glyph only marked (no DataForUndoStored) still leaves every list that refers to it before it goes to
// the collector.
TEST_F(DispatchFixture, AGlyphOnlyMarkedLeavesTheCharacterMapAndTheVariationSequences) {
    // Glyph b is reached in two ways, by a character and by a variation sequence. The bracket
    // afterwards does nothing but mark it, so both entries have to be removed by the end of the
    // update itself.
    fFont.BeginUpdate();
    fFont.AddCharacter(0x62, 1);
    fFont.UniVarSequences()->AddSequence(0x62, 0xFE00, Glyph(1));
    fFont.EndUpdate(false);
    const auto log = Update([&] { Glyph(1)->MarkForDeletion(); });
    // The index told is 1, where b stood, not 3 at the end of the list: the move to the end seen
    // in the test above took place in the explicit steps, which are left out here.
    EXPECT_EQ(log, std::vector<std::string>({"Begin", "Deleted:b#1 ", "End"}));
    EXPECT_EQ(fFont.Characters()->Count(), 0);
    EXPECT_EQ(fFont.UniVarSequences()->Count(), 0);
    EXPECT_EQ(fFont.Count(), 3);
}

TEST_F(DispatchFixture, AListenerThatRaisesStillEndsTheUpdate) {
    class TRaisingLog : public TEventLog {
    public:
        // Logs before it throws, so "Properties:b" shows in the log and marks the exact point
        // where the dispatch broke off.
        void GlyphPropertiesChanged(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override {
            TEventLog::GlyphPropertiesChanged(aSender, aGlyphs);
            throw EInvalidOperation(u"view failed");
        }
    };
    TRaisingLog raising;
    // Leaves the raising listener as the single one, so the log can't depend on the order in which
    // listeners are called.
    fFont.RemoveListener(&fEvents);
    fFont.AddListener(&raising);
    fFont.BeginUpdate();
    Glyph(0)->MarkForDeletion();
    Glyph(1)->TagObject()->SetTagIndex(1);
    fFont.FontSettingsChanged();
    fFont.ForceSyncSelection();
    // The exception must reach the caller of EndUpdate, but only after the update has been wound
    // up, which the checks below look at one by one.
    EXPECT_THROW(fFont.EndUpdate(), EInvalidOperation);
    // The events before the failing one are there, End still follows, and Sync, which would have
    // come after the properties, is missing.
    EXPECT_EQ(raising.Log, std::vector<std::string>(
                               {"Begin", "Deleted:a#0 ", "FontChanged:fsSettings", "Properties:b", "End"}));
    // Every counter must be back at zero and both lists of deleted things gone. A count left over
    // would turn the next outermost bracket into an inner one, and nothing would be told any more.
    EXPECT_FALSE(fFont.IsUpdating());
    EXPECT_EQ(fFont.UpdateCount(), 0u);
    EXPECT_EQ(fFont.Events()->UpdateCount(), 0);
    EXPECT_EQ(fFont.DeletedGlyphList(), nullptr);
    EXPECT_EQ(fFont.DeletedCharacters(), nullptr);
    for (TGlyphContainer* glyph : fFont) {
        EXPECT_TRUE(glyph->fStates.IsEmpty());
    }
    // What the dispatch did not reach is told by the next end.
    raising.Log.clear();
    // Only the sync is left over. The settings were told already, and the tag change of b is not
    // repeated because the glyph states were reset; so the listener doesn't raise a second time.
    fFont.BeginUpdate();
    fFont.EndUpdate();
    EXPECT_EQ(raising.Log, std::vector<std::string>({"Begin", "Sync", "End"}));
    // The listener is a local and ends with this function, before the font, which belongs to the
    // fixture.
    fFont.RemoveListener(&raising);
}

// ---- automatic member positions and linked metrics

// Evaluates integer literals, writing down the order of its evaluations.
class TRecordingLiteral : public TBasicExpression {
public:
    using TBasicExpression::TBasicExpression;
    // Static because the font creates and keeps the evaluators itself: a test has no instance to
    // ask, so all of them write into one list. TRecordingLiteralScope empties it.
    static inline std::vector<std::string> Inputs;
    // Handles nothing but integers: std::stoi throws on text without a leading number, so tests
    // using this evaluator must give plain widths as expressions, not glyph names.
    bool Process(const std::u16string& aInput) override {
        Inputs.push_back(Utf16ToUtf8(aInput));
        fValue = std::stoi(Utf16ToUtf8(aInput));
        fFailed = false;
        return true;
    }
};

// Replaces the global expression factory for the lifetime of the object. It is declared first in a
// test, before any expression is evaluated, and puts the former factory back even when an ASSERT
// leaves the test early.
class TRecordingLiteralScope {
public:
    TRecordingLiteralScope() {
        TRecordingLiteral::Inputs.clear();
        // The setter hands back the factory it replaces; the destructor needs it to restore the
        // former state.
        fPrevious = SetBasicExpressionFactory(
            [](TBasicExpressionCallback aCallback, TExpressionDestination aDestination) {
                return std::make_unique<TRecordingLiteral>(std::move(aCallback), aDestination);
            });
    }
    ~TRecordingLiteralScope() { SetBasicExpressionFactory(std::move(fPrevious)); }

private:
    TBasicExpressionFactory fPrevious;
};

// Stores the width as an expression and links the metric to it, but computes nothing yet: the
// value stays 0 until an update that is dispatched and touches the glyph. The read-only test below
// relies on this.
void LinkAdvanceWidth(TGlyphContainer* aGlyph, int32_t aWidth) {
    aGlyph->SetExpressionAW(Utf8ToUtf16(std::to_string(aWidth)));
    aGlyph->DefaultMetrics()->SetTargetAW(TExpressionTarget::etGlyph);
}

TEST_F(DispatchFixture, LinkedMetricsAreRecomputedComponentsFirstAndCyclesAreLeftAlone) {
    TRecordingLiteralScope evaluator;
    // The warnings are static and outlive a test, so older ones must go before any are counted.
    TWarningCollector::Clear();
    fFont.BeginUpdate();
    // e uses d, d uses b: sweep by sweep b, then d, then e; f and g use each other.
    TGlyphContainer* e = fFont.InsertGlyph(0);
    // Inserting e at 0 shifts the others by one: a is 1, b is 2, c is 3 and d is 4. Below,
    // Glyph(4) is therefore d and Glyph(2) is b.
    e->SetName(u"e");
    fFont.EndUpdate(false);
    fFont.BeginUpdate();
    TGlyphContainer* f = fFont.AddGlyph();
    TGlyphContainer* g = fFont.AddGlyph();
    f->SetName(u"f");
    g->SetName(u"g");
    AddMember(e, Glyph(4));
    AddMember(Glyph(4), Glyph(2));
    // These two lines close the loop f, g, f. Neither glyph can come before the other, so their
    // linked widths of 600 and 700 must stay uncomputed.
    AddMember(f, g);
    AddMember(g, f);
    for (auto [glyph, width] : {std::pair{e, 300}, {Glyph(4), 200}, {Glyph(2), 100}, {f, 600}, {g, 700}}) {
        LinkAdvanceWidth(glyph, width);
    }
    fFont.EndUpdate(false);

    Update([&] { fFont.FontSettingsChanged(); });
    EXPECT_TRUE(TRecordingLiteral::Inputs.empty()); // settings alone move nothing

    // Changes b alone. The recomputation climbs to its users: 100 for b, 200 for d, 300 for e,
    // although e has the lowest index.
    const auto log = Update([&] { AddSquare(Glyph(2), 30); });
    EXPECT_EQ(TRecordingLiteral::Inputs, std::vector<std::string>({"100", "200", "300"}));
    EXPECT_EQ(e->DefaultMetrics()->IntValueAW(), 300);
    EXPECT_EQ(f->DefaultMetrics()->IntValueAW(), 0);
    // The events keep to the order of the font, e at 0, b at 2 and d at 4, and not to the order of
    // the computation. Glyphs a and c depend on none of them and are absent.
    EXPECT_EQ(log, std::vector<std::string>({"Begin", "Changed:e,b,d", "End"}));
    const TStringList warnings = TWarningCollector::Warnings();
    int32_t cycles = 0;
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        cycles += warnings[i].find(u"refers to itself") != std::u16string::npos ? 1 : 0;
    }
    // Asks for at least one warning and no exact number, so it doesn't matter how often the walks
    // run into the loop.
    EXPECT_GT(cycles, 0);
}

// A chain of components deeper than a walk goes: the walks stop at sixteen members with a warning, and
// the sweeps still do every glyph after the one it uses.
TEST(FontContainerDispatch, AChainDeeperThanTheWalksIsStillDoneComponentsFirst) {
    TRecordingLiteralScope evaluator;
    TWarningCollector::Clear();
    TFontContainer font;
    font.FontMasters()->AddDefault();
    // Must be greater than the sixteen members a walk follows, or the limit would not be reached.
    constexpr int32_t kChain = 20;
    font.BeginUpdate();
    for (int32_t i = 0; i < kChain; ++i) {
        TGlyphContainer* glyph = font.AddGlyph();
        glyph->SetName(u"c" + IntToStr(i));
        LinkAdvanceWidth(glyph, 1000 + i);
    }
    // Each glyph uses the next one, c0 uses c1 and so on to c18, which uses c19. That makes 19
    // links, and index order is the opposite of the order needed, so one pass by index would
    // compute users before their components.
    for (int32_t i = 0; i + 1 < kChain; ++i) {
        AddMember(font.Items(i), font.Items(i + 1));
    }
    font.EndUpdate(false);
    font.BeginUpdate();
    // Changes the innermost glyph. Its effect has to reach c0, 19 links away, so the expected
    // widths run from 1019 down to 1000 without a gap.
    AddSquare(font.Items(kChain - 1), 10);
    font.EndUpdate();
    std::vector<std::string> expected;
    for (int32_t i = kChain - 1; i >= 0; --i) {
        expected.push_back(std::to_string(1000 + i));
    }
    EXPECT_EQ(TRecordingLiteral::Inputs, expected);
    const TStringList warnings = TWarningCollector::Warnings();
    int32_t deep = 0;
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        deep += warnings[i].find(u"nested more than 16 deep") != std::u16string::npos ? 1 : 0;
    }
    EXPECT_GT(deep, 0);
}

TEST_F(DispatchFixture, AReadOnlyFontRepositionsNothingAndRecomputesNoLinkedMetric) {
    TRecordingLiteralScope evaluator;
    fFont.BeginUpdate();
    // Prepares both kinds of automatic work on the composite a: the position of its member c and
    // its linked width. The bracket ends without dispatch, so neither has been told when the font
    // becomes read-only.
    Glyph(0)->SetAutoAttach(true);
    LinkAdvanceWidth(Glyph(0), 444);
    fFont.EndUpdate(false);

    fFont.fIsReadOnly = true;
    // Being read-only stops the derived edits, not the events: c and its user a are still told as
    // changed.
    EXPECT_EQ(Update([&] { AddSquare(Glyph(2), 40); }),
              std::vector<std::string>({"Begin", "Changed:a,c", "End"}));
    EXPECT_TRUE(TRecordingLiteral::Inputs.empty());
    EXPECT_EQ(Glyph(0)->DefaultMetrics()->IntValueAW(), 0);

    // Writable, the auto-attached composite is repositioned (a property change) and its width linked.
    fFont.fIsReadOnly = false;
    EXPECT_EQ(Update([&] { AddSquare(Glyph(2), 40); }),
              std::vector<std::string>({"Begin", "Changed:a,c", "Properties:a", "End"}));
    EXPECT_EQ(TRecordingLiteral::Inputs, std::vector<std::string>({"444"}));
    EXPECT_EQ(Glyph(0)->DefaultMetrics()->IntValueAW(), 444);
}

// The walks into the members and the member flags follow the components as they leave and come back
// by every way a list takes or gives up an element.
TEST_F(DispatchFixture, ComponentsThatLeaveOrComeBackAreFollowedByTheWalksAndTheFlags) {
    const TGlyphContainerFlags member{TGlyphContainerFlag::gfIsCompositeGlyphMember};
    // Refers to the list itself, not to its contents, so it serves through all the replacements
    // below.
    TOutlineElements& elements = Glyph(0)->MainOutline()->Elements(); // a: a square, then c
    // The probe used after every step: it edits c and returns who is told. If a is told as well,
    // the walks still see a as a user of c; if c stands alone, the link is gone.
    const auto changeC = [&] { return Update([&] { AddSquare(Glyph(2), 10); }); };
    const std::vector<std::string> aAndC{"Begin", "Changed:a,c", "End"};
    const std::vector<std::string> cAlone{"Begin", "Changed:c", "End"};
    EXPECT_EQ(changeC(), aAndC);
    EXPECT_EQ(Glyph(2)->fFlags, member);

    // Element 1 is the component; the square stays, so a still has an outline but uses no glyph.
    Update([&] { elements.Delete(1); });
    EXPECT_EQ(changeC(), cAlone);
    EXPECT_TRUE(Glyph(2)->fFlags.IsEmpty());

    Update([&] {
        std::vector<std::unique_ptr<TOutlineElement>> replacement;
        // The component gets its glyph while it is still outside the list. The link has to take
        // effect when the list receives it, since nothing sets the glyph again afterwards.
        replacement.push_back(std::make_unique<TOutlineComponent>(&elements));
        replacement.back()->AsComponent()->CompositeMember().SetGlyphAndIndex(Glyph(2));
        replacement.push_back(std::make_unique<TOutlinePath>(&elements, TBezierCurve::bcQuadraticTTF));
        elements.ReplaceAllElements(replacement);
    });
    EXPECT_EQ(changeC(), aAndC);
    EXPECT_EQ(Glyph(2)->fFlags, member);

    // The replacement put the component at 0. Taking it out must undo the link just as deleting
    // does, and leaves the path as the one element that SetItems replaces next.
    Update([&] { elements.ExtractItem(0); });
    EXPECT_EQ(changeC(), cAlone);
    EXPECT_TRUE(Glyph(2)->fFlags.IsEmpty());

    Update([&] {
        auto component = std::make_unique<TOutlineComponent>(&elements);
        component->CompositeMember().SetGlyphAndIndex(Glyph(2));
        // release() gives the list ownership. The count of 1 checked afterwards shows that the
        // path was replaced and not pushed along.
        elements.SetItems(0, component.release()); // in place of the path, which goes
    });
    ASSERT_EQ(elements.Count(), 1);
    EXPECT_EQ(changeC(), aAndC);
    EXPECT_EQ(Glyph(2)->fFlags, member);
    Update([&] { elements.Clear(); });
    EXPECT_EQ(changeC(), cAlone);
    EXPECT_TRUE(Glyph(2)->fFlags.IsEmpty());
}

// A linked bearing that names another glyph follows that glyph's change; the glyphs neither changed nor
// depending on a change are not told.
TEST_F(DispatchFixture, ABearingNamingAChangedGlyphFollowsItAndTheOthersAreNotTold) {
    fFont.BeginUpdate();
    // The expression is the name of a glyph, so the left bearing of d follows that of b. No
    // TRecordingLiteralScope is set up here, since its evaluator can't read names.
    Glyph(3)->SetExpressionLSB(u"b");
    Glyph(3)->DefaultMetrics()->SetTargetLSB(TExpressionTarget::etGlyph);
    fFont.EndUpdate(false);
    const auto log = Update([&] { Glyph(1)->MainOutline()->MoveOutline(-40, 0); }); // b's ink from x = -40
    // The square of b began at x = 0 and now begins at -40. Glyph d uses no component of b; the
    // expression alone carries the change over to it.
    EXPECT_EQ(Glyph(1)->DefaultMetrics()->IntValueLSB(), -40);
    EXPECT_EQ(Glyph(3)->DefaultMetrics()->IntValueLSB(), -40);
    EXPECT_EQ(log, std::vector<std::string>({"Begin", "Changed:b,d", "End"}));
}

// ---- flags

TEST_F(DispatchFixture, UsageFlagsAreRecomputedFromScratch) {
    const TGlyphContainerFlags member{TGlyphContainerFlag::gfIsCompositeGlyphMember};
    // Gives d a member flag it has no claim to, as nothing uses d, together with a flag that has
    // nothing to do with usage. The recount must take the first away and leave the second.
    Glyph(3)->DoFlagChange({TGlyphContainerFlag::gfIsCompositeGlyphMember, TGlyphContainerFlag::gfMatch}, {});
    fFont.BeginUpdate();
    fFont.UniVarSequences()->AddSequence(0x61, 0xFE00, Glyph(1));
    fFont.EndUpdate(false);
    fFont.UpdateUsageFlags(false);
    EXPECT_EQ(Glyph(2)->fFlags, member);                                             // a uses c
    EXPECT_EQ(Glyph(3)->fFlags, TGlyphContainerFlags{TGlyphContainerFlag::gfMatch}); // no longer a member
    EXPECT_EQ(Glyph(1)->fFlags, TGlyphContainerFlags{TGlyphContainerFlag::gfUVS});

    fFont.ClearFlags({TGlyphContainerFlag::gfMatch});
    EXPECT_TRUE(Glyph(3)->fFlags.IsEmpty());
    EXPECT_EQ(Glyph(2)->fFlags, member);
    // This also removes the member flag of c, although a still uses c: the flags are stored
    // results and stay wrong until the next update or recount sets them.
    fFont.ClearFlags({}); // an empty set clears every flag
    for (TGlyphContainer* glyph : fFont) {
        EXPECT_TRUE(glyph->fFlags.IsEmpty());
    }
}

// After an edit of outlines alone the member flags are brought up to date from the edited glyphs; each
// step must leave the flags a count over the whole font gives.
TEST_F(DispatchFixture, MemberFlagsAfterOutlineEditsEqualACountFromScratch) {
    // Copies the flags of all glyphs in font order, so two snapshots can be compared after the
    // font has moved on.
    const auto flags = [&] {
        std::vector<TGlyphContainerFlags> result;
        for (const TGlyphContainer* glyph : fFont) {
            result.push_back(glyph->fFlags);
        }
        return result;
    };
    // Lists of a and d, held by reference for steps that delete by position; the other steps look
    // their glyphs up by index when they run.
    TOutlineElements& a = Glyph(0)->MainOutline()->Elements(); // a square, then c
    TOutlineElements& d = Glyph(3)->MainOutline()->Elements();
    // The steps run on one font and build on each other, so they can't be reordered. The elements
    // of d, for instance, grow from a square to square, b, c, c, and then lose the last c, which
    // must leave c a member because one use remains.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a square for b", [&] { AddSquare(Glyph(1), 10); }},
        {"d uses b", [&] { AddMember(Glyph(3), Glyph(1)); }},
        {"d uses c as a does", [&] { AddMember(Glyph(3), Glyph(2)); }},
        {"a lets c go, d keeps it", [&] { a.Delete(1); }},
        {"d uses c twice", [&] { AddMember(Glyph(3), Glyph(2)); }},
        {"d lets one c go", [&] { d.Delete(d.Count() - 1); }},
        {"c uses b, in a bracket with b's change",
         [&] {
             AddMember(Glyph(2), Glyph(1));
             AddSquare(Glyph(1), 20);
         }},
        {"d lets everything go", [&] { d.Clear(); }},
        {"a colour layer of b for d", [&] { Glyph(3)->ColorGlyphs()->Add(Glyph(1), 0); }},
        {"then an outline edit of d", [&] { AddSquare(Glyph(3), 30); }},
        {"a glyph goes, b's users with it",
         [&] {
             // By now c uses b, so deleting c takes one user from b, while d becomes a member of a
             // in the same bracket. Afterwards d has index 2.
             AddMember(Glyph(0), Glyph(3));
             Glyph(2)->MarkForDeletion();
         }},
        {"a lets d go", [&] { Glyph(0)->MainOutline()->Elements().Clear(); }},
    };
    for (const auto& [what, work] : steps) {
        SCOPED_TRACE(what);
        // The dispatched update brings the flags up to date from the edits; the snapshot must be
        // taken before UpdateUsageFlags overwrites them with the full count. As that count stays
        // in place, an error in one step is not carried into the next.
        Update(work);
        const std::vector<TGlyphContainerFlags> incremental = flags();
        fFont.UpdateUsageFlags(false);
        EXPECT_EQ(incremental, flags());
    }
}

TEST_F(DispatchFixture, RemoveGlyphsWithoutLayerKeepsTheGlyphsOfTheLayerAndTheirComponents) {
    TFontMaster* bold = fFont.FontMasters()->AddMaster();
    fFont.BeginUpdate();
    Glyph(0)->Layers()->AddMaster(bold); // a, which uses c at its default master only
    Glyph(3)->Layers()->AddMaster(bold);
    AddMember(Glyph(3), Glyph(1)); // d uses b at the default master, not at bold
    TOutlineBase* boldA = Glyph(0)->Layers()->FindByMaster(bold)->Outline();
    // Makes the bold layer of a use c. So c, which has no bold layer, must be kept for the sake of
    // a, while b, used by d at the default master alone, must go.
    boldA->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(Glyph(2));
    fFont.EndUpdate(false);
    fEvents.Log.clear();

    fFont.RemoveGlyphsWithoutLayer(bold);
    EXPECT_TRUE(fEvents.Log.empty()); // closed without dispatch
    // Four glyphs less b; the rest keep their order, which puts c at 1 and d at 2.
    ASSERT_EQ(fFont.Count(), 3);
    EXPECT_EQ(Glyph(0)->fName, u"a");
    EXPECT_EQ(Glyph(1)->fName, u"c");
    EXPECT_EQ(Glyph(2)->fName, u"d");
    EXPECT_FALSE(fFont.IsUpdating());
}

// ---- the axes' ranges

TEST(FontContainerAxes, UpdateAxesValuesWidensFromMastersMapsAndConditions) {
    TFontContainer font;
    TVariationAxis* weight = font.VariationAxes()->AddVariationAxis();
    weight->InitByTag(Tag("wght"));
    weight->minValue = 100;
    weight->defaultValue = 400;
    weight->maxValue = 900;
    // Stands between the two used axes on purpose of the count: the coordinates and tuples below
    // have two values, for weight and width, and skip this one.
    TVariationAxis* unused = font.VariationAxes()->AddVariationAxis();
    unused->axisUsed = false;
    unused->minValue = 1;
    unused->maxValue = 2;
    TVariationAxis* width = font.VariationAxes()->AddVariationAxis();
    width->InitByTag(Tag("wdth"));
    width->minValue = 75;
    width->defaultValue = 100;
    width->maxValue = 100;
    font.VariationAxes()->RebuildIds();
    TFontMaster* def = font.FontMasters()->AddDefault();
    TFontMaster* light = font.FontMasters()->AddMaster(TVarTuple{-1.0, -1.0});
    TVarCoordinates lightAt;
    // Weight first, then width, the order of the used axes. The default master's 500 and 100
    // follow the same order.
    lightAt.Add(300);
    lightAt.Add(75);
    light->SetCoordinates(lightAt);
    TVarCoordinates defAt;
    defAt.Add(500);
    defAt.Add(100);
    def->SetCoordinates(defAt);
    // The width axis's condition reaches further than its masters; the weight map's ends too.
    width->AddMap(50, 50);
    // The map of the width axis runs from 50 to 100, so its lower end lies below the lowest
    // master, at 75.
    width->AddMap(100, 100);
    TOpenTypeFeatureVariation* variation = font.FeatureSet()->Variations()->AddVariation();
    TVarCondition* condition = variation->AddCondition(width, -1.0, 0.5);
    // Limits in the units of the axis, like the master coordinates. The 120 goes beyond every
    // master and map; the 60 has no effect, because the map reaches down to 50.
    condition->SetMin(60);
    condition->SetMax(120);

    font.UpdateAxesValues();
    // Weight has no map and no condition, so the masters at 300 and 500 alone decide. The range
    // set before, 100 to 900, isn't kept, and the default moves from 400 to the default master's
    // 500.
    EXPECT_DOUBLE_EQ(weight->minValue, 300);
    EXPECT_DOUBLE_EQ(weight->defaultValue, 500);
    EXPECT_DOUBLE_EQ(weight->maxValue, 500);
    // The lowest of 75 (master), 50 (map) and 60 (condition) is 50; the highest of 100, 100 and
    // 120 is 120. The default is the default master's 100.
    EXPECT_DOUBLE_EQ(width->minValue, 50);
    EXPECT_DOUBLE_EQ(width->defaultValue, 100);
    EXPECT_DOUBLE_EQ(width->maxValue, 120);
    EXPECT_DOUBLE_EQ(unused->minValue, 1); // unused axes keep their values
    EXPECT_DOUBLE_EQ(unused->maxValue, 2);
    // The tuples follow the new ranges: the default master sits at the default.
    EXPECT_DOUBLE_EQ(def->Tuple()->Items(0), 0);
    // The light master's 300 is now the minimum, hence -1. Against the former range it would have
    // been (300 - 400) / (400 - 100), about -0.33.
    EXPECT_DOUBLE_EQ(light->Tuple()->Items(0), -1);
}

TEST(FontContainerAxes, ALayerIsNamedByMasterInstanceMasterAtItsTupleOrTheAxes) {
    TFontContainer font;
    TVariationAxis* weight = font.VariationAxes()->AddVariationAxis();
    weight->InitByTag(Tag("wght"));
    weight->minValue = 100;
    weight->defaultValue = 400;
    weight->maxValue = 900;
    font.VariationAxes()->RebuildIds();
    TFontMaster* regular = font.FontMasters()->AddDefault();
    regular->SetName(u"Regular");
    TFontMaster* bold = font.FontMasters()->AddMaster(TVarTuple{1.0});
    bold->SetName(u"Bold");
    EXPECT_EQ(font.GetLayerName(*bold), u"Bold");

    // A location and not a master, so a name has to be searched for: a named instance there, then
    // a master at the same tuple, then the axis values.
    const TLayerInterpolated atBold(TVarTuple{1.0});
    // No named instance there: the master at the same tuple.
    EXPECT_EQ(font.GetLayerName(atBold), u"Bold");
    TVarInstance* heavy = font.VarInstances()->AddInstance();
    // 900 is the maximum of the axis and so the same place as the tuple 1.0, where Bold sits;
    // instance and master now compete for the name.
    heavy->fCoordinates.Add(900);
    // An instance without a style name does not hide the master.
    EXPECT_EQ(font.GetLayerName(atBold), u"Bold");
    heavy->fStyleName.SetDefaultName(u"Heavy");
    EXPECT_EQ(font.GetLayerName(atBold), u"Heavy");

    // Halfway between default and maximum, at weight 650, there is neither an instance nor a
    // master, so the text made from the axes is what remains.
    const TLayerInterpolated between(TVarTuple{0.5});
    EXPECT_EQ(font.GetLayerName(between), font.VariationAxes()->DisplayName(TVarTuple{0.5}));
    EXPECT_FALSE(font.GetLayerName(between).empty());
}

TEST(FontContainerAxes, MastersChangedShowsTheDefaultMasterAndDropsInterpolations) {
    TFontContainer font;
    TFontMaster* def = font.FontMasters()->AddDefault();
    // Shows an interpolated location first, so that the later return to the default master is a
    // real change.
    font.LayerInstance()->SetInstance(TVarTuple());
    font.AddGlyph();
    // Asking for the interpolator creates it; the ASSERT makes sure there is one to drop.
    font.AddGlyph()->Layers()->GetInterpolator();
    ASSERT_TRUE(font.Items(1)->Layers()->HasInterpolator());
    font.BeginUpdate();
    font.MastersChanged();
    // Checked while the bracket is still open: MastersChanged does this work at once and doesn't
    // leave it to the end of the update.
    EXPECT_EQ(font.LayerInstance()->Layer(), def);
    EXPECT_FALSE(font.Items(1)->Layers()->HasInterpolator());
    EXPECT_TRUE(font.Items(1)->Layers()->fCalcCompatibleLayers);
    font.EndUpdate(false);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
