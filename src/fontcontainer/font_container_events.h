#pragma once
// The events of a font document. Every view of a font learns about its changes only through
// IFontContainerEventListener; the font's TFontContainerEventManager keeps the registered listeners and
// calls them, the last registered first, each event inside a dispatch bracket (BeginDispatch ...
// EndDispatch) that nested dispatches share.
//
// A listener is a plain pointer: the manager neither owns nor counts it. A listener unregisters itself
// from every manager when it is destroyed, so a manager never calls a freed listener. The registrations
// live in a record that the manager and its listeners share, so the two may be freed in either order
// (a closed font is freed on the garbage collector's thread) without either touching the other.
//
// A dispatch walks a snapshot of the registrations taken when it starts: a listener registered during
// the walk is called from the next dispatch on, and one unregistered during the walk (by itself or by
// another listener) is not called again, however the list moved.

#include "foundation/base_object.h"
#include "rtl/sets.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class TFontContainer;
class TFontContainerEventManager;
class TGlyphListEx;

// The font-wide change kinds of a FontChanged event. Ordinals matter (bit i = member i).
enum class TFontChangeState : uint8_t {
    fsSettings,
    fsIndexes,
    fsEncoding,
    fsOpenTypeFeatures,
    fsOptions,
    fsValidation,
    fsMasters,
    fsAxes
};
using TFontChangeStates = TSet<TFontChangeState>;

class TFontContainerEventListenerList;

// What a view of a font implements. The sender is the dispatching manager; the glyph lists do not own
// their glyphs, are valid only during the call and may be searched (and so reordered) by the listener.
class IFontContainerEventListener {
public:
    IFontContainerEventListener() = default;
    // A copy is a new listener: it is registered nowhere.
    IFontContainerEventListener(const IFontContainerEventListener&) : IFontContainerEventListener() {}
    IFontContainerEventListener& operator=(const IFontContainerEventListener&) { return *this; }
    // Unregisters from every manager it is still registered with.
    virtual ~IFontContainerEventListener();

    virtual void BeginDispatch(TFontContainerEventManager* aSender) = 0;
    virtual void EndDispatch(TFontContainerEventManager* aSender) = 0;
    virtual void FontChanged(TFontContainerEventManager* aSender, TFontChangeStates aFontChangeStates) = 0;
    virtual void GlyphsInserted(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) = 0;
    virtual void GlyphsChanged(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) = 0;
    virtual void GlyphsDeleted(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) = 0;
    virtual void GlyphPropertiesChanged(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) = 0;
    virtual void GlyphOutlineSelectionChanged(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) = 0;
    virtual void GlyphSyncSelection(TFontContainerEventManager* aSender) = 0;

private:
    friend class TFontContainerEventListenerList;
    // The lists this listener is registered in, once per registration.
    std::vector<std::shared_ptr<TFontContainerEventListenerList>> fRegistrations;
};

// One registration of a listener; cleared (fListener nil) once it is removed.
struct TFontContainerEventRegistration {
    IFontContainerEventListener* fListener = nullptr;
};

// The registered listeners of one manager, in registration order. Shared by the manager and by each
// registered listener.
class TFontContainerEventListenerList : public std::enable_shared_from_this<TFontContainerEventListenerList> {
public:
    using TRegistrations = std::vector<std::shared_ptr<TFontContainerEventRegistration>>;

    TFontContainerEventListenerList() = default;
    TFontContainerEventListenerList(const TFontContainerEventListenerList&) = delete;
    TFontContainerEventListenerList& operator=(const TFontContainerEventListenerList&) = delete;
    // Frees the records only; the listeners are not touched.
    ~TFontContainerEventListenerList() = default;

    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    // The listener of registration aIndex (EArgumentOutOfRangeException outside 0 .. Count-1).
    IFontContainerEventListener* Items(int32_t aIndex) const;
    // Appends a registration; the same listener twice is listed twice. A nil listener is ignored.
    void Add(IFontContainerEventListener* aListener);
    // Removes the first registration of the listener; nothing when it has none.
    void Remove(IFontContainerEventListener* aListener);
    // Every registration of the listener.
    void RemoveAll(IFontContainerEventListener* aListener);
    // The registrations as they are now, for a dispatch walk.
    TRegistrations Snapshot() const { return fItems; }

private:
    // Takes one reference to this list out of the listener's registrations.
    void ForgetRegistration(IFontContainerEventListener* aListener);

    TRegistrations fItems;
};

class TFontContainerEventManager : public TObjectEx {
    QM_CLASS(TFontContainerEventManager, TObjectEx, .LogTagName = u"FontContainerEvents")
public:
    explicit TFontContainerEventManager(TFontContainer* aContainer);
    TFontContainerEventManager(const TFontContainerEventManager&) = delete;
    TFontContainerEventManager& operator=(const TFontContainerEventManager&) = delete;
    // Lets go of the listener list; listeners still registered are not called (they unregister from the
    // shared list when they are freed).
    ~TFontContainerEventManager() override;

    TFontContainer* FontContainer() const { return fFontContainer; }
    TFontContainerEventListenerList& Listeners() const { return *fListeners; }
    int32_t UpdateCount() const { return fUpdateCount; }

    void AddListener(IFontContainerEventListener* aListener);
    void RemoveListener(IFontContainerEventListener* aListener);

    // Opens a bracket; the outermost one calls BeginDispatch on every listener. When one of them raises,
    // the listeners already opened get EndDispatch, the bracket is not left open and the exception goes
    // on.
    void BeginDispatch();
    // Closes a bracket; the outermost one calls EndDispatch on every listener, all of them also when
    // one raises (the first exception then goes on).
    void EndDispatch();

    // Each calls the listener operation of the same name on every listener, last registered first,
    // inside a bracket of its own that is closed also when a listener raises (the remaining listeners
    // are then not called).
    void DispatchFontChanged(TFontChangeStates aFontChangeStates);
    void DispatchGlyphsInserted(TGlyphListEx* aGlyphs);
    void DispatchGlyphsChanged(TGlyphListEx* aGlyphs);
    void DispatchGlyphsDeleted(TGlyphListEx* aGlyphs);
    void DispatchGlyphPropertiesChanged(TGlyphListEx* aGlyphs);
    void DispatchGlyphOutlineSelectionChanged(TGlyphListEx* aGlyphs);
    void DispatchGlyphSyncSelection();

private:
    template <class F> void DispatchToListeners(const char16_t* aEventName, F&& aCall);
    void NotifyBeginDispatch();
    void NotifyEndDispatch();

    int32_t fUpdateCount = 0;
    TFontContainer* fFontContainer = nullptr;
    std::shared_ptr<TFontContainerEventListenerList> fListeners;
};

} // namespace qm
