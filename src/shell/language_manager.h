#pragma once
// TLanguageManager: the run-time translation of every text the user interface shows.
//
// Texts in code are snippets (platform/snippets.h): the manager installs itself behind the snippet
// functions, so that SnippetText and its companions answer in the active language. A lookup tries the
// active translation (the file of exactly the chosen locale, else of its language), then the English
// file, then the snippet's built-in English text; a country file that lacks a key falls back to
// English, never to the file of its language. The pseudo language "[--]" marks texts instead:
// "[" + English + "]" for texts the English file has, "!" + default + "!" for all others.
//
// The language list is built once at start-up (Load) and never changes afterwards, so lookups from
// worker threads only read it; the choice of the active language is guarded. Language changes, the
// form localization they trigger and the subscribers' calls run on the main thread.

#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "shell/language_files.h"
#include "shell/translation_repository.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The pseudo language that marks texts instead of translating them.
inline constexpr std::u16string_view kMarkerLang = u"[--]";

using TButtonCaptions = std::vector<std::u16string>;

// A subscriber of language changes: the object, which of its methods, and the call.
struct TLangChangeListenerMethod {
    const void* Object = nullptr;
    std::string Code;
    std::function<void(const std::u16string& aLang)> Call;
};

// What the user interface does when the language changes: translate every open form and data module,
// and set the application's reading order. Each function may be empty.
struct TLanguageManagerHooks {
    std::function<void()> LocalizeAll;
    std::function<void(bool aRightToLeft)> SetRightToLeft;
};

class TLanguageManager {
public:
    // Lang "en", Collect on, UpdateBiDi off, no languages; registers the twelve button snippets. With
    // aInstall the manager answers the snippet functions until it is destroyed (the hooks in place
    // before come back then).
    explicit TLanguageManager(bool aInstall = true);
    ~TLanguageManager();
    TLanguageManager(const TLanguageManager&) = delete;
    TLanguageManager& operator=(const TLanguageManager&) = delete;

    // Builds the language list from the "lang.*" files of the folder (may be empty). Once, at start-up.
    void Load(const std::u16string& aPath);
    void InitCollect() { PerformGlobalLocalization(); }
    // Chooses the active language ("auto": the user's locale); false when no file matches, and Lang
    // stays. With aSync the apply step (reading order, localization, subscribers) is queued to the main
    // thread; otherwise it runs before the call returns.
    bool TrySetLang(const std::u16string& aLang, bool aSync);

    std::u16string GetSnippet(const TSnippetRec& aSnippet);
    // The snippet aCategory + "." + aSnippet whose English text is aSnippet.
    std::u16string GetSnippet(std::u16string_view aCategory, std::u16string_view aSnippet);
    std::u16string GetNumberSnippet(const TNumberSnippetRec& aSnippet, int32_t aNumber);
    bool TryGetText(std::u16string_view aLang, std::u16string_view aElement, std::u16string& aText) const;
    bool TryGetText(std::u16string_view aElement, std::u16string& aText) const;
    // One translated caption per button present, in the order of the button kinds.
    TButtonCaptions GetCustomButtonCaptions(TMsgDlgButtons Buttons);

    void RegisterSnippet(const TSnippetRec& aSnippet);
    void RegisterNumberSnippet(const TNumberSnippetRec& aSnippet);

    void Subscribe(TLangChangeListenerMethod aMethod);
    // Removes the first entry of the same object and method.
    void Unsubscribe(const TLangChangeListenerMethod& aMethod);
    template <class T>
    static TLangChangeListenerMethod ListenerMethod(T* aObject, void (T::*aMethod)(const std::u16string&)) {
        TLangChangeListenerMethod method;
        method.Object = aObject;
        method.Code.resize(sizeof(aMethod));
        std::memcpy(method.Code.data(), &aMethod, sizeof(aMethod));
        method.Call = [aObject, aMethod](const std::u16string& aLang) { (aObject->*aMethod)(aLang); };
        return method;
    }

    // Whether any subscriber is a method of aObject.
    bool IsSubscribed(const void* aObject) const;

    // Empties the list of localized controls, localizes the open forms and data modules (the interface's
    // hook), then tells every subscriber.
    void PerformGlobalLocalization();

    // The list of the controls (forms, frames, data modules) whose components were translated since the
    // last global pass, by identity; the interface walks the components. AddLocalizedControl answers true
    // when the control was not listed yet, and lists it.
    bool AddLocalizedControl(const void* aControl);
    bool IsLocalized(const void* aControl) const;
    // Removes the control from the list (it is being destroyed).
    void CancelLocalization(const void* aControl);
    // The translation of a component: aPrefix + "." + aName, else "Globals." + aName, in the active
    // country's file, else its language's, else (a language other than "en") the English one. In the
    // marker language, the English item with every text in brackets. Null when none has it; the item
    // stays valid until the next call.
    const TDetailedTranslationItem* FindElementTranslation(std::u16string_view aPrefix,
                                                           std::u16string_view aName);
    void BeginInterception() {}
    void EndInterception() {}
    void SetHooks(TLanguageManagerHooks aHooks) { fHooks = std::move(aHooks); }

    bool Collect() const { return fCollect.load(); }
    void SetCollect(bool aValue) { fCollect = aValue; }
    std::u16string Lang() const;
    const TTranslations& Translations() const { return fTranslations; }
    bool UpdateBiDi() const { return fUpdateBiDi; }
    void SetUpdateBiDi(bool aValue) { fUpdateBiDi = aValue; }
    TTranslationRepository& Collector() { return fCollector; }

    // Step 1 to 7 of a lookup; false when no translation has the element (or the plural form).
    bool LookupText(std::u16string_view aLang, std::u16string_view aElement, int32_t aCount,
                    std::u16string& aText) const;

private:
    // The translation for a code other than Lang (country, else language), or the active one.
    const TTranslation* TranslationFor(std::u16string_view aLang) const;
    void ApplyLanguage(bool aRightToLeft);

    TTranslations fTranslations;
    mutable std::shared_mutex fStateLock;
    const TTranslation* fCountry = nullptr;
    const TTranslation* fLanguage = nullptr;
    std::u16string fLang = u"en";
    bool fUpdateBiDi = false;
    std::atomic<bool> fCollect{true};
    TTranslationRepository fCollector;
    std::vector<TLangChangeListenerMethod> fSubscribers;
    std::vector<const void*> fLocalizedControls;
    TDetailedTranslationItem fStealthItem;
    TLanguageManagerHooks fHooks;
    bool fInstalled = false;
    TSnippetHooks fPreviousHooks;
    // Lives as long as the manager; queued apply steps hold it weakly.
    std::shared_ptr<TLanguageManager*> fSelf;
};

// The process-wide manager, created on first use.
TLanguageManager& LanguageManager();

// The system language code: the user's locale name with "_" replaced by "-".
std::u16string SystemLanguageCode();

} // namespace qm
