// The events of a font: the order listeners are called in, the dispatch brackets (shared by nested
// dispatches, closed also when a listener raises), and listeners that unregister, register or go away
// while a dispatch walks the list.
#include "fontcontainer/font_container_events.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using TCallLog = std::vector<std::string>;

// Records "name:Operation" for every call; an operation named in RaiseOn raises after recording.
class TRecordingListener : public IFontContainerEventListener {
public:
    // The log is held by reference and shared by the listeners of a test, so calls to different
    // listeners land in one sequence and their relative order can be compared. It has to outlive
    // the listener.
    TRecordingListener(std::string aName, TCallLog& aLog) : fName(std::move(aName)), fLog(aLog) {}

    void BeginDispatch(TFontContainerEventManager*) override { Call("Begin"); }
    void EndDispatch(TFontContainerEventManager*) override { Call("End"); }
    void FontChanged(TFontContainerEventManager*, TFontChangeStates aStates) override {
        // Stored before Call, which may raise, so the argument is kept even for a call that ends
        // in an exception.
        States = aStates;
        Call("FontChanged");
    }
    void GlyphsInserted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        // Just the address is kept, for comparison with the list that was dispatched. It says
        // nothing about the list's contents at the time of the call.
        Glyphs = aGlyphs;
        Call("GlyphsInserted");
    }
    void GlyphsChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Glyphs = aGlyphs;
        Call("GlyphsChanged");
    }
    void GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Glyphs = aGlyphs;
        Call("GlyphsDeleted");
    }
    void GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Glyphs = aGlyphs;
        Call("GlyphPropertiesChanged");
    }
    void GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx* aGlyphs) override {
        Glyphs = aGlyphs;
        Call("GlyphOutlineSelectionChanged");
    }
    void GlyphSyncSelection(TFontContainerEventManager*) override { Call("GlyphSyncSelection"); }

    // Holds an operation name without the listener prefix, such as "End". Empty matches no
    // operation, so a listener raises nothing by default.
    std::string RaiseOn;
    // Runs inside the next event call (not the bracket calls), once.
    std::function<void()> OnEvent;
    TFontChangeStates States;
    TGlyphListEx* Glyphs = nullptr;

private:
    // The order of the steps matters: the call is logged first, so a raising call still shows up
    // in the log, then the action runs, and the raise comes last.
    void Call(const std::string& aOperation) {
        fLog.push_back(fName + ":" + aOperation);
        if (aOperation != "Begin" && aOperation != "End" && OnEvent) {
            // The action is moved out and the member cleared before it runs. A dispatch started
            // from inside the action would then not run it again, and the explicit nullptr is
            // needed because a moved-from std::function is left in an unspecified state.
            std::function<void()> action = std::move(OnEvent);
            OnEvent = nullptr;
            action();
        }
        // This reads members after the action has run, so an action may free other listeners but
        // must not free the one it belongs to.
        if (aOperation == RaiseOn) {
            throw EInvalidOperation(Utf8ToUtf16(fName + " raised in " + aOperation));
        }
    }

    std::string fName;
    TCallLog& fLog;
};

// Member order carries the lifetimes. Destruction runs backwards, so the listeners go first, while
// the manager they are registered with and the log they refer to still exist.
struct TThreeListeners {
    TCallLog log;
    TFontContainerEventManager manager{nullptr};
    TRecordingListener a{"A", log}, b{"B", log}, c{"C", log};

    TThreeListeners() {
        manager.AddListener(&a);
        manager.AddListener(&b);
        manager.AddListener(&c);
    }
};

// The calls of one dispatch of aEvent to C, B, A (registered A, B, C).
TCallLog OneDispatch(const std::string& aEvent) {
    // A dispatch is three complete walks of the list, each from the last registered to the first:
    // everyone is opened, then everyone gets the event, then everyone is closed. With three
    // listeners that makes nine entries.
    return {"C:Begin",     "B:Begin", "A:Begin", "C:" + aEvent, "B:" + aEvent,
            "A:" + aEvent, "C:End",   "B:End",   "A:End"};
}

TEST(FontContainerEvents, EveryEventReachesTheLastRegisteredFirstInsideItsOwnBracket) {
    TGlyphListEx glyphs(false);
    struct Case {
        std::string Event;
        std::function<void(TFontContainerEventManager&)> Dispatch;
    };
    // The lambdas take the manager as a parameter because each case runs against a fresh set of
    // listeners. The glyph list is shared by the cases and captured by reference, so its address
    // can be compared afterwards.
    const Case cases[] = {
        {"FontChanged", [](auto& m) { m.DispatchFontChanged({TFontChangeState::fsMasters}); }},
        {"GlyphsInserted", [&](auto& m) { m.DispatchGlyphsInserted(&glyphs); }},
        {"GlyphsChanged", [&](auto& m) { m.DispatchGlyphsChanged(&glyphs); }},
        {"GlyphsDeleted", [&](auto& m) { m.DispatchGlyphsDeleted(&glyphs); }},
        {"GlyphPropertiesChanged", [&](auto& m) { m.DispatchGlyphPropertiesChanged(&glyphs); }},
        {"GlyphOutlineSelectionChanged", [&](auto& m) { m.DispatchGlyphOutlineSelectionChanged(&glyphs); }},
        {"GlyphSyncSelection", [](auto& m) { m.DispatchGlyphSyncSelection(); }},
    };
    for (const Case& c : cases) {
        TThreeListeners three;
        c.Dispatch(three.manager);
        EXPECT_EQ(three.log, OneDispatch(c.Event)) << c.Event;
        EXPECT_EQ(three.manager.UpdateCount(), 0) << c.Event;
        // The argument is checked on A, the last listener reached, which shows that it survives
        // the whole walk. GlyphSyncSelection carries no argument and has nothing to check.
        if (c.Event == "FontChanged") {
            EXPECT_EQ(three.a.States, TFontChangeStates({TFontChangeState::fsMasters}));
        } else if (c.Event != "GlyphSyncSelection") {
            EXPECT_EQ(three.a.Glyphs, &glyphs) << c.Event;
        }
    }
}

TEST(FontContainerEvents, NestedBracketsOpenAndCloseOncePerListener) {
    TThreeListeners three;
    // Two explicit brackets surround two dispatches that would each open their own. Listeners
    // still see one Begin and one End, since the dispatches join the bracket that is already open.
    three.manager.BeginDispatch();
    three.manager.BeginDispatch();
    three.manager.DispatchGlyphSyncSelection();
    three.manager.DispatchFontChanged({});
    three.manager.EndDispatch();
    // Of the two explicit brackets one is still open here. The brackets of the two dispatches have
    // been given back already, or the count would be higher.
    EXPECT_EQ(three.manager.UpdateCount(), 1);
    three.manager.EndDispatch();
    const TCallLog expected = {"C:Begin",
                               "B:Begin",
                               "A:Begin",
                               "C:GlyphSyncSelection",
                               "B:GlyphSyncSelection",
                               "A:GlyphSyncSelection",
                               "C:FontChanged",
                               "B:FontChanged",
                               "A:FontChanged",
                               "C:End",
                               "B:End",
                               "A:End"};
    EXPECT_EQ(three.log, expected);
    EXPECT_EQ(three.manager.UpdateCount(), 0);

    // With no listener to call, the count must still go up and come back to 0.
    TFontContainerEventManager lonely(nullptr);
    lonely.DispatchGlyphSyncSelection();
    EXPECT_EQ(lonely.UpdateCount(), 0);
}

TEST(FontContainerEvents, AListenerThatRaisesStopsTheWalkButTheBracketCloses) {
    struct Case {
        const char* Operation;
        TCallLog Expected;
    };
    // B sits in the middle of the walk, so each case shows both what happened before the exception
    // (C) and what still happens after it (A). In the "Begin" case B gets no End, because its own
    // opening failed, and A, never reached, gets neither call.
    const Case cases[] = {
        // The remaining listeners get no event, every one gets its EndDispatch.
        {"GlyphSyncSelection",
         {"C:Begin", "B:Begin", "A:Begin", "C:GlyphSyncSelection", "B:GlyphSyncSelection", "C:End", "B:End",
          "A:End"}},
        // A failed opening closes the listeners already opened and leaves no bracket open.
        {"Begin", {"C:Begin", "B:Begin", "C:End"}},
        // Every listener is closed, whichever raises.
        {"End",
         {"C:Begin", "B:Begin", "A:Begin", "C:GlyphSyncSelection", "B:GlyphSyncSelection",
          "A:GlyphSyncSelection", "C:End", "B:End", "A:End"}},
    };
    for (const Case& c : cases) {
        TThreeListeners three;
        three.b.RaiseOn = c.Operation;
        // The bracket is closed on the way out, but the exception is not swallowed: the caller of
        // the dispatch still receives it.
        EXPECT_THROW(three.manager.DispatchGlyphSyncSelection(), EInvalidOperation) << c.Operation;
        EXPECT_EQ(three.log, c.Expected) << c.Operation;
        EXPECT_EQ(three.manager.UpdateCount(), 0) << c.Operation;

        // The next dispatch opens a bracket of its own again.
        three.b.RaiseOn.clear();
        // A count left above 0 would make the next dispatch join a bracket that no longer exists,
        // and the three Begin entries would be missing from the fresh log.
        three.log.clear();
        three.manager.DispatchGlyphSyncSelection();
        EXPECT_EQ(three.log, OneDispatch("GlyphSyncSelection")) << c.Operation;
    }
}

TEST(FontContainerEvents, ChangesOfTheListDuringADispatchNeitherSkipNorRepeatRegisteredListeners) {
    struct Case {
        const char* Name;
        // Acting listener (0 = A, 1 = B, 2 = C) and what it does when it gets the event.
        int Actor;
        // The second parameter is an extra listener named D that starts out unregistered. Cases
        // that just remove listeners ignore it.
        std::function<void(TThreeListeners&, TRecordingListener& aLate)> Action;
        TCallLog Expected;
    };
    const Case cases[] = {
        // The bracket's closing goes to the listeners registered then.
        {"C removes itself",
         2,
         [](auto& t, auto&) { t.manager.RemoveListener(&t.c); },
         {"C:GlyphsChanged", "B:GlyphsChanged", "A:GlyphsChanged", "B:End", "A:End"}},
        {"C removes A, not yet called",
         2,
         [](auto& t, auto&) { t.manager.RemoveListener(&t.a); },
         {"C:GlyphsChanged", "B:GlyphsChanged", "C:End", "B:End"}},
        {"A removes C, already called",
         0,
         [](auto& t, auto&) { t.manager.RemoveListener(&t.c); },
         {"C:GlyphsChanged", "B:GlyphsChanged", "A:GlyphsChanged", "B:End", "A:End"}},
        {"B removes itself and C",
         1,
         [](auto& t, auto&) {
             // The list shrinks from three entries to one in the middle of the walk. A, which is
             // still due, must be called exactly once even though two entries beside it are gone.
             t.manager.RemoveListener(&t.b);
             t.manager.RemoveListener(&t.c);
         },
         {"C:GlyphsChanged", "B:GlyphsChanged", "A:GlyphsChanged", "A:End"}},
        {"C registers a new listener",
         2,
         [](auto& t, auto& late) { t.manager.AddListener(&late); },
         {"C:GlyphsChanged", "B:GlyphsChanged", "A:GlyphsChanged", "D:End", "C:End", "B:End", "A:End"}},
    };
    for (const Case& c : cases) {
        TThreeListeners three;
        TRecordingListener late("D", three.log);
        TRecordingListener* actors[] = {&three.a, &three.b, &three.c};
        // The action fires on the event itself and not on Begin, so the list changes when the
        // three openings are already done. A listener registered at that point, like D, gets no
        // Begin and no event from this dispatch, but it does get the End.
        actors[c.Actor]->OnEvent = [&] { c.Action(three, late); };
        TGlyphListEx glyphs(false);
        three.manager.DispatchGlyphsChanged(&glyphs);
        TCallLog events(three.log.begin() + 3, three.log.end()); // past the three openings
        EXPECT_EQ(events, c.Expected) << c.Name;
    }
}

TEST(FontContainerEvents, AListenerFreedDuringADispatchIsNotCalled) {
    TCallLog log;
    TFontContainerEventManager manager(nullptr);
    auto a = std::make_unique<TRecordingListener>("A", log);
    auto b = std::make_unique<TRecordingListener>("B", log);
    manager.AddListener(a.get());
    manager.AddListener(b.get());
    // B is called before A, so A is destroyed while it is still waiting for its turn. Its
    // destruction takes it off the list, which is why the log has neither an event nor an End for
    // it.
    b->OnEvent = [&a] { a.reset(); };
    manager.DispatchGlyphSyncSelection();
    const TCallLog expected = {"B:Begin", "A:Begin", "B:GlyphSyncSelection", "B:End"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(manager.Listeners().Count(), 1);
}

TEST(FontContainerEvents, RegisteringTwiceListsTwiceAndRemovingTakesTheFirst) {
    TCallLog log;
    TFontContainerEventManager manager(nullptr);
    TRecordingListener a("A", log), b("B", log);
    manager.AddListener(&a);
    manager.AddListener(&b);
    manager.AddListener(&a);
    // A null listener is ignored, so the count stays at 3.
    manager.AddListener(nullptr);
    ASSERT_EQ(manager.Listeners().Count(), 3);
    manager.DispatchGlyphSyncSelection();
    EXPECT_EQ(log, TCallLog({"A:Begin", "B:Begin", "A:Begin", "A:GlyphSyncSelection", "B:GlyphSyncSelection",
                             "A:GlyphSyncSelection", "A:End", "B:End", "A:End"}));

    // The entries are A, B, A. Removal takes the one at index 0 and leaves B, A; taking the last
    // one instead would leave A, B and change the calling order.
    manager.RemoveListener(&a);
    ASSERT_EQ(manager.Listeners().Count(), 2);
    EXPECT_EQ(manager.Listeners().Items(0), &b);
    EXPECT_EQ(manager.Listeners().Items(1), &a);
    manager.RemoveListener(&a);
    manager.RemoveListener(&a); // no longer registered: nothing
    ASSERT_EQ(manager.Listeners().Count(), 1);
    EXPECT_THROW(manager.Listeners().Items(1), EArgumentOutOfRangeException);
    EXPECT_THROW(manager.Listeners().Items(-1), EArgumentOutOfRangeException);
}

TEST(FontContainerEvents, ListenersAndManagersMayBeFreedInEitherOrder) {
    TCallLog log;
    auto manager = std::make_unique<TFontContainerEventManager>(nullptr);
    auto other = std::make_unique<TFontContainerEventManager>(nullptr);
    {
        // One listener holds three registrations in two managers. Its destruction has to drop each
        // of them, or a manager would keep a pointer to a dead object.
        TRecordingListener a("A", log);
        manager->AddListener(&a);
        manager->AddListener(&a);
        other->AddListener(&a);
    } // unregistered from both managers, every registration
    EXPECT_EQ(manager->Listeners().Count(), 0);
    EXPECT_EQ(other->Listeners().Count(), 0);

    auto b = std::make_unique<TRecordingListener>("B", log);
    manager->AddListener(b.get());
    // Now the manager goes first. The listener must forget it, because its own destruction further
    // down would otherwise reach into freed memory.
    manager.reset(); // calls nothing on the listener
    EXPECT_TRUE(log.empty());
    other->AddListener(b.get());
    b.reset(); // leaves the freed manager's list without touching the manager
    EXPECT_EQ(other->Listeners().Count(), 0);
    // With B gone the list is empty, so the dispatch leaves no trace in the log.
    other->DispatchGlyphSyncSelection();
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
