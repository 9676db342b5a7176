/*
 * Delivers change notices about a font container to registered listeners and keeps both ends of
 * each registration in step. The list holds one record per registration, and the listener holds
 * one shared pointer to the list for each of them, so a listener that is destroyed can take itself
 * out. Every notice is enclosed in a begin and an end call, counted so that nested notices share
 * the outermost pair. Listeners are called newest first from a snapshot of the records, and a
 * record cleared in the meantime is skipped.
 */
#include "fontcontainer/font_container_events.h"

#include "rtl/lists.h"

#include <algorithm>
#include <exception>

namespace qm {

IFontContainerEventListener::~IFontContainerEventListener() {
    // Each entry is one registration; RemoveAll takes every entry of that list out of fRegistrations.
    while (!fRegistrations.empty()) {
        // This has to be a copy: RemoveAll erases the entry it came from, and a reference to that
        // entry would dangle.
        std::shared_ptr<TFontContainerEventListenerList> list = fRegistrations.back();
        list->RemoveAll(this);
    }
}

IFontContainerEventListener* TFontContainerEventListenerList::Items(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) {
        RaiseListIndexError(aIndex, Count());
    }
    return fItems[static_cast<size_t>(aIndex)]->fListener;
}

void TFontContainerEventListenerList::Add(IFontContainerEventListener* aListener) {
    if (aListener == nullptr) {
        return;
    }
    // Duplicates are not filtered: a listener added twice has two records and is called twice per
    // notice, and Remove takes out only the earlier one.
    auto registration = std::make_shared<TFontContainerEventRegistration>();
    registration->fListener = aListener;
    // Room is reserved before either side changes, so the last push_back cannot fail for lack of
    // memory. Otherwise a record could remain that the listener's destructor knows nothing about.
    aListener->fRegistrations.reserve(aListener->fRegistrations.size() + 1);
    fItems.push_back(std::move(registration));
    aListener->fRegistrations.push_back(shared_from_this());
}

void TFontContainerEventListenerList::Remove(IFontContainerEventListener* aListener) {
    auto it = std::find_if(fItems.begin(), fItems.end(),
                           [aListener](const auto& entry) { return entry->fListener == aListener; });
    if (it == fItems.end() || aListener == nullptr) {
        return;
    }
    // A walk that holds the record in its snapshot sees it cleared and passes it over.
    (*it)->fListener = nullptr;
    fItems.erase(it);
    ForgetRegistration(aListener);
}

void TFontContainerEventListenerList::RemoveAll(IFontContainerEventListener* aListener) {
    if (aListener == nullptr) {
        return;
    }
    // The listener may hold the last reference to this list: keep it alive until the walk is done.
    std::shared_ptr<TFontContainerEventListenerList> self = shared_from_this();
    for (auto it = fItems.begin(); it != fItems.end();) {
        if ((*it)->fListener == aListener) {
            (*it)->fListener = nullptr;
            it = fItems.erase(it);
            ForgetRegistration(aListener);
        } else {
            ++it;
        }
    }
}

// Drops a single entry, to match the single record the caller has just erased. The number of
// entries for this list thus stays equal to the number of its records for the listener.
void TFontContainerEventListenerList::ForgetRegistration(IFontContainerEventListener* aListener) {
    auto& registrations = aListener->fRegistrations;
    auto it = std::find_if(registrations.begin(), registrations.end(),
                           [this](const auto& list) { return list.get() == this; });
    if (it != registrations.end()) {
        registrations.erase(it);
    }
}

TFontContainerEventManager::TFontContainerEventManager(TFontContainer* aContainer)
    : fFontContainer(aContainer), fListeners(std::make_shared<TFontContainerEventListenerList>()) {}

TFontContainerEventManager::~TFontContainerEventManager() = default;

void TFontContainerEventManager::AddListener(IFontContainerEventListener* aListener) {
    fListeners->Add(aListener);
}

void TFontContainerEventManager::RemoveListener(IFontContainerEventListener* aListener) {
    fListeners->Remove(aListener);
}

void TFontContainerEventManager::BeginDispatch() {
    ++fUpdateCount;
    // Only the step from 0 to 1 informs the listeners; nested calls just count.
    if (fUpdateCount == 1) {
        try {
            NotifyBeginDispatch();
        } catch (...) {
            // The count is restored on failure, so a caller whose BeginDispatch threw must not
            // call EndDispatch.
            --fUpdateCount;
            throw;
        }
    }
}

void TFontContainerEventManager::EndDispatch() {
    // The count falls before the listeners are told, so a notice sent from inside a listener's
    // EndDispatch opens a new pair of its own.
    --fUpdateCount;
    if (fUpdateCount == 0) {
        NotifyEndDispatch();
    }
}

void TFontContainerEventManager::NotifyBeginDispatch() {
    const TFontContainerEventListenerList::TRegistrations snapshot = fListeners->Snapshot();
    // Testing before the decrement lets the unsigned index reach 0 and handles an empty snapshot:
    // three records are visited as 2, 1, 0.
    for (size_t i = snapshot.size(); i-- > 0;) {
        IFontContainerEventListener* listener = snapshot[i]->fListener;
        if (listener == nullptr) {
            continue;
        }
        try {
            listener->BeginDispatch(this);
        } catch (...) {
            // The listeners already opened are closed again, newest first as they were opened.
            for (size_t j = snapshot.size(); j-- > i + 1;) {
                // With four records and a failure at index 1, this closes 3 and then 2. The
                // listener that failed is not closed.
                if (IFontContainerEventListener* opened = snapshot[j]->fListener) {
                    try {
                        opened->EndDispatch(this);
                    } catch (...) {
                        // The first failure is the one that goes on.
                    }
                }
            }
            throw;
        }
    }
}

void TFontContainerEventManager::NotifyEndDispatch() {
    const TFontContainerEventListenerList::TRegistrations snapshot = fListeners->Snapshot();
    std::exception_ptr first;
    for (size_t i = snapshot.size(); i-- > 0;) {
        IFontContainerEventListener* listener = snapshot[i]->fListener;
        if (listener == nullptr) {
            continue;
        }
        try {
            listener->EndDispatch(this);
        } catch (...) {
            // A failure does not stop the walk, so the remaining listeners still get their end
            // call. The first exception is kept and rethrown afterwards.
            if (!first) {
                first = std::current_exception();
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

template <class F>
void TFontContainerEventManager::DispatchToListeners(const char16_t* aEventName, F&& aCall) {
    LogDebugFmt(u"Dispatch %s", {aEventName});
    // Stays outside the try block because a failed begin has already undone itself and must not be
    // followed by an end.
    BeginDispatch();
    try {
        // Taken after BeginDispatch, so listeners added or removed while the others were being
        // opened are accounted for.
        const TFontContainerEventListenerList::TRegistrations snapshot = fListeners->Snapshot();
        for (size_t i = snapshot.size(); i-- > 0;) {
            if (IFontContainerEventListener* listener = snapshot[i]->fListener) {
                // An exception here ends the walk, and the older listeners do not receive this
                // notice.
                aCall(*listener);
            }
        }
    } catch (...) {
        try {
            EndDispatch();
        } catch (...) {
            // The listener's own failure is the one that goes on.
        }
        throw;
    }
    // Also outside the try block, so that an exception from it cannot lead to a second
    // EndDispatch.
    EndDispatch();
}

void TFontContainerEventManager::DispatchFontChanged(TFontChangeStates aFontChangeStates) {
    DispatchToListeners(u"FontChanged", [this, aFontChangeStates](IFontContainerEventListener& listener) {
        listener.FontChanged(this, aFontChangeStates);
    });
}

// The listeners run before this returns, and the glyph list is handed on as a plain pointer, so it
// has to stay valid for the duration of the call. The other glyph notices work the same way.
void TFontContainerEventManager::DispatchGlyphsInserted(TGlyphListEx* aGlyphs) {
    DispatchToListeners(u"GlyphsInserted", [this, aGlyphs](IFontContainerEventListener& listener) {
        listener.GlyphsInserted(this, aGlyphs);
    });
}

void TFontContainerEventManager::DispatchGlyphsChanged(TGlyphListEx* aGlyphs) {
    DispatchToListeners(u"GlyphsChanged", [this, aGlyphs](IFontContainerEventListener& listener) {
        listener.GlyphsChanged(this, aGlyphs);
    });
}

void TFontContainerEventManager::DispatchGlyphsDeleted(TGlyphListEx* aGlyphs) {
    DispatchToListeners(u"GlyphsDeleted", [this, aGlyphs](IFontContainerEventListener& listener) {
        listener.GlyphsDeleted(this, aGlyphs);
    });
}

void TFontContainerEventManager::DispatchGlyphPropertiesChanged(TGlyphListEx* aGlyphs) {
    DispatchToListeners(u"GlyphPropertiesChanged", [this, aGlyphs](IFontContainerEventListener& listener) {
        listener.GlyphPropertiesChanged(this, aGlyphs);
    });
}

void TFontContainerEventManager::DispatchGlyphOutlineSelectionChanged(TGlyphListEx* aGlyphs) {
    DispatchToListeners(u"GlyphOutlineSelectionChanged",
                        [this, aGlyphs](IFontContainerEventListener& listener) {
                            listener.GlyphOutlineSelectionChanged(this, aGlyphs);
                        });
}

void TFontContainerEventManager::DispatchGlyphSyncSelection() {
    DispatchToListeners(u"GlyphSyncSelection",
                        [this](IFontContainerEventListener& listener) { listener.GlyphSyncSelection(this); });
}

} // namespace qm
