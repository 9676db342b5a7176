/*
 * Answers lookups of translated texts for the current language and spreads the word when that
 * language changes. The constructor can put the manager behind the global snippet hooks, which
 * then lead to its own lookup methods. Snippet lookups try the chosen translation, then English,
 * then the default carried by the snippet. A language change picks the translations under
 * fStateLock, releases it, and then relocalizes controls and tells subscribers, either at once or
 * through the main thread's queue.
 */
#include "shell/language_manager.h"

#include "rtl/threading.h"
#include "shell/user_locale.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

namespace qm {

namespace {

struct TButtonSnippet {
    TMsgDlgBtn Button;
    TSnippetRec Snippet;
};

// In the order of the button kinds.
constexpr std::array<TButtonSnippet, 12> kButtonSnippets = {{
    {TMsgDlgBtn::mbYes, {u"GlobalMsgDlgYes", u"&Yes"}},
    {TMsgDlgBtn::mbNo, {u"GlobalMsgDlgNo", u"&No"}},
    {TMsgDlgBtn::mbOK, {u"GlobalMsgDlgOK", u"OK"}},
    {TMsgDlgBtn::mbCancel, {u"GlobalMsgDlgCancel", u"Cancel"}},
    {TMsgDlgBtn::mbAbort, {u"GlobalMsgDlgAbort", u"&Abort"}},
    {TMsgDlgBtn::mbRetry, {u"GlobalMsgDlgRetry", u"&Retry"}},
    {TMsgDlgBtn::mbIgnore, {u"GlobalMsgDlgIgnore", u"&Ignore"}},
    {TMsgDlgBtn::mbAll, {u"GlobalMsgDlgAll", u"&All"}},
    {TMsgDlgBtn::mbNoToAll, {u"GlobalMsgDlgNoToAll", u"N&o to All"}},
    {TMsgDlgBtn::mbYesToAll, {u"GlobalMsgDlgYesToAll", u"Yes to &All"}},
    {TMsgDlgBtn::mbHelp, {u"GlobalMsgDlgHelp", u"&Help"}},
    {TMsgDlgBtn::mbClose, {u"GlobalMsgDlgClose", u"&Close"}},
}};

// Object and Code identify a listener; Call takes no part in the comparison.
bool SameListener(const TLangChangeListenerMethod& a, const TLangChangeListenerMethod& b) {
    return a.Object == b.Object && a.Code == b.Code;
}

} // namespace

std::u16string SystemLanguageCode() {
    std::u16string code = UserLocaleName();
    // FindByLanguage cuts at a hyphen, so de_DE must become de-DE; otherwise the search for plain
    // de would fail.
    for (char16_t& c : code) {
        if (c == u'_') {
            c = u'-';
        }
    }
    return code;
}

TLanguageManager::TLanguageManager(bool aInstall) : fSelf(std::make_shared<TLanguageManager*>(this)) {
    if (aInstall) {
        // The new hooks capture this, so the earlier ones are kept for the destructor to put back
        // before the manager is gone.
        fPreviousHooks = GetSnippetHooks();
        TSnippetHooks hooks;
        hooks.Text = [this](const TSnippetRec& aSnippet, std::u16string& aText) {
            aText = GetSnippet(aSnippet);
            return true;
        };
        hooks.NumberText = [this](const TNumberSnippetRec& aSnippet, int32_t aCount, std::u16string& aText) {
            aText = GetNumberSnippet(aSnippet, aCount);
            return true;
        };
        hooks.Register = [this](const TSnippetRec& aSnippet) { RegisterSnippet(aSnippet); };
        hooks.RegisterNumber = [this](const TNumberSnippetRec& aSnippet) { RegisterNumberSnippet(aSnippet); };
        SetSnippetHooks(std::move(hooks));
        fInstalled = true;
    }
    for (const TButtonSnippet& button : kButtonSnippets) {
        RegisterSnippet(button.Snippet);
    }
}

TLanguageManager::~TLanguageManager() {
    if (fInstalled) {
        SetSnippetHooks(std::move(fPreviousHooks));
    }
}

void TLanguageManager::Load(const std::u16string& aPath) {
    fTranslations.Load(aPath, SystemLanguageCode());
}

std::u16string TLanguageManager::Lang() const {
    std::shared_lock<std::shared_mutex> guard(fStateLock);
    return fLang;
}

const TTranslation* TLanguageManager::TranslationFor(std::u16string_view aLang) const {
    std::shared_lock<std::shared_mutex> guard(fStateLock);
    // The current language uses the translations picked by TrySetLang. This matters for auto:
    // fLang is then auto itself, and a search by that code would find the pseudo entry, which has
    // no items.
    if (aLang != fLang) {
        if (const TTranslation* country = fTranslations.FindByCountry(aLang)) {
            return country;
        }
        return fTranslations.FindByLanguage(aLang);
    }
    return fCountry != nullptr ? fCountry : fLanguage;
}

bool TLanguageManager::LookupText(std::u16string_view aLang, std::u16string_view aElement, int32_t aCount,
                                  std::u16string& aText) const {
    const TTranslation* translation = TranslationFor(aLang);
    if (translation == nullptr) {
        return false;
    }
    const TDetailedTranslationItem* item = translation->FindTranslation(aElement);
    // One translation is tried before English; a country file that lacks the element does not lead
    // on to the plain language file. translation is replaced too, because the plural index below
    // must follow the rule of the file the item came from.
    if (item == nullptr && aLang != u"en") {
        translation = fTranslations.FindByLanguage(u"en");
        item = translation != nullptr ? translation->FindTranslation(aElement) : nullptr;
    }
    if (item == nullptr) {
        return false;
    }
    if (aCount < 0) {
        aText = item->Text();
        return true;
    }
    const int32_t index = translation->GetPluralFormIndex(aCount);
    // A file may list fewer forms than its rule uses: with index 2 and two entries the lookup
    // fails, and GetNumberSnippet uses its built-in text.
    if (index < 0 || static_cast<size_t>(index) >= item->Items().size()) {
        return false;
    }
    aText = item->Items()[index];
    return true;
}

std::u16string TLanguageManager::GetSnippet(const TSnippetRec& aSnippet) {
    if (Collect()) {
        fCollector.CollectSnippet(aSnippet);
    }
    const std::u16string key = SnippetElementKey(aSnippet.Key);
    const std::u16string lang = Lang();
    // The marker language shows where a text comes from: [text] when the English file has the key,
    // !default! when it does not.
    if (lang == kMarkerLang) {
        const TTranslation* english = fTranslations.FindByLanguage(u"en");
        if (const TDetailedTranslationItem* item =
                english != nullptr ? english->FindTranslation(key) : nullptr) {
            return u"[" + item->Text() + u"]";
        }
        return u"!" + std::u16string(aSnippet.Default) + u"!";
    }
    std::u16string text;
    if (LookupText(lang, key, -1, text)) {
        return text;
    }
    return std::u16string(aSnippet.Default);
}

std::u16string TLanguageManager::GetSnippet(std::u16string_view aCategory, std::u16string_view aSnippet) {
    const std::u16string name = std::u16string(aCategory) + u"." + std::u16string(aSnippet);
    // The snippet's name doubles as its default, so Menu and Open give the key Menu.Open and,
    // untranslated, the text Open.
    return GetSnippet(TSnippetRec{name, aSnippet});
}

std::u16string TLanguageManager::GetNumberSnippet(const TNumberSnippetRec& aSnippet, int32_t aNumber) {
    if (Collect()) {
        fCollector.CollectNumberSnippet(aSnippet);
    }
    const std::u16string lang = Lang();
    if (lang == kMarkerLang) {
        return u"!" + std::u16string(aSnippet.Text0) + u"!";
    }
    std::u16string text;
    if (LookupText(lang, NumberSnippetElementKey(aSnippet.Name), aNumber, text)) {
        return text;
    }
    // The built-in texts have two forms: 1 takes Text0, and any other number, 0 included, takes
    // Text1.
    return std::u16string(aNumber == 1 ? aSnippet.Text0 : aSnippet.Text1);
}

bool TLanguageManager::TryGetText(std::u16string_view aLang, std::u16string_view aElement,
                                  std::u16string& aText) const {
    const TTranslation* translation = TranslationFor(aLang);
    const TDetailedTranslationItem* item =
        translation != nullptr ? translation->FindTranslation(aElement) : nullptr;
    // There is no English fallback here, and aText is emptied so that no older text remains in it.
    if (item == nullptr) {
        aText.clear();
        return false;
    }
    aText = item->Text();
    return true;
}

bool TLanguageManager::TryGetText(std::u16string_view aElement, std::u16string& aText) const {
    return TryGetText(Lang(), aElement, aText);
}

TButtonCaptions TLanguageManager::GetCustomButtonCaptions(TMsgDlgButtons Buttons) {
    TButtonCaptions captions;
    // The table's order sets the order of the captions.
    for (const TButtonSnippet& button : kButtonSnippets) {
        if (Buttons.Contains(button.Button)) {
            captions.push_back(GetSnippet(button.Snippet));
        }
    }
    return captions;
}

void TLanguageManager::RegisterSnippet(const TSnippetRec& aSnippet) {
    if (Collect()) {
        fCollector.RegisterSnippet(aSnippet);
    }
}

void TLanguageManager::RegisterNumberSnippet(const TNumberSnippetRec& aSnippet) {
    if (Collect()) {
        fCollector.RegisterNumberSnippet(aSnippet);
    }
}

bool TLanguageManager::TrySetLang(const std::u16string& aLang, bool aSync) {
    // auto is resolved here and not again at lookup: fLang keeps auto, while the two pointers hold
    // what the system code led to.
    const std::u16string code = aLang == u"auto" ? SystemLanguageCode() : aLang;
    const bool rightToLeft = code == u"ar" || code == u"he";
    bool found;
    {
        // The guard must end before the language is applied: PerformGlobalLocalization calls Lang,
        // which locks fStateLock again, and one thread must not take a shared_mutex twice.
        std::unique_lock<std::shared_mutex> guard(fStateLock);
        fCountry = fTranslations.FindByCountry(code);
        fLanguage = fTranslations.FindByLanguage(code);
        found = fCountry != nullptr || fLanguage != nullptr;
        if (found) {
            fLang = aLang;
        }
    }
    if (aSync) {
        // The weak pointer makes a task that runs after the manager is destroyed do nothing, where
        // a captured this would dangle. TrySetLang returns without waiting for the task.
        std::weak_ptr<TLanguageManager*> self = fSelf;
        TMainThreadQueue::Queue([self, rightToLeft] {
            if (const auto manager = self.lock()) {
                (*manager)->ApplyLanguage(rightToLeft);
            }
        });
    } else {
        ApplyLanguage(rightToLeft);
    }
    return found;
}

void TLanguageManager::ApplyLanguage(bool aRightToLeft) {
    if (fUpdateBiDi && fHooks.SetRightToLeft) {
        fHooks.SetRightToLeft(aRightToLeft);
    }
    PerformGlobalLocalization();
}

void TLanguageManager::PerformGlobalLocalization() {
    // Every control is walked once per pass, also one that a subscriber localizes again.
    fLocalizedControls.clear();
    if (fHooks.LocalizeAll) {
        fHooks.LocalizeAll();
    }
    const std::u16string lang = Lang();
    // A subscriber may unsubscribe itself (or others) while it is told: the list is read afresh each step.
    for (size_t i = 0; i < fSubscribers.size(); ++i) {
        // The callable is copied because a subscriber that unsubscribes itself would otherwise
        // destroy it while it runs.
        const auto call = fSubscribers[i].Call;
        call(lang);
    }
}

void TLanguageManager::Subscribe(TLangChangeListenerMethod aMethod) {
    fSubscribers.push_back(std::move(aMethod));
}

void TLanguageManager::Unsubscribe(const TLangChangeListenerMethod& aMethod) {
    for (auto it = fSubscribers.begin(); it != fSubscribers.end(); ++it) {
        // One match is removed per call, so a method subscribed twice must be unsubscribed twice.
        // The loop has to stop here, as erase invalidates the iterator.
        if (SameListener(*it, aMethod)) {
            fSubscribers.erase(it);
            return;
        }
    }
}

bool TLanguageManager::IsSubscribed(const void* aObject) const {
    return std::any_of(
        fSubscribers.begin(), fSubscribers.end(),
        [aObject](const TLangChangeListenerMethod& aMethod) { return aMethod.Object == aObject; });
}

bool TLanguageManager::AddLocalizedControl(const void* aControl) {
    // The result is true only for a control not yet on the list, so a caller can skip one already
    // done in this pass.
    if (IsLocalized(aControl)) {
        return false;
    }
    fLocalizedControls.push_back(aControl);
    return true;
}

bool TLanguageManager::IsLocalized(const void* aControl) const {
    return std::find(fLocalizedControls.begin(), fLocalizedControls.end(), aControl) !=
           fLocalizedControls.end();
}

void TLanguageManager::CancelLocalization(const void* aControl) {
    // Only addresses are kept. If a destroyed control stayed listed, a new one at the same address
    // would count as localized until the next pass.
    std::erase(fLocalizedControls, aControl);
}

const TDetailedTranslationItem* TLanguageManager::FindElementTranslation(std::u16string_view aPrefix,
                                                                         std::u16string_view aName) {
    const std::u16string lang = Lang();
    const TTranslation* english = fTranslations.FindByLanguage(u"en");
    if (lang == kMarkerLang) {
        const TDetailedTranslationItem* item =
            english != nullptr ? english->FindTranslation(aPrefix, aName) : nullptr;
        if (item == nullptr) {
            return nullptr;
        }
        // fStealthItem is one shared buffer: the next marker lookup overwrites what this pointer
        // shows.
        fStealthItem.AssignWithBrackets(*item);
        return &fStealthItem;
    }
    const TTranslation* country = nullptr;
    const TTranslation* language = nullptr;
    {
        // Both pointers are read under one lock so that they belong to the same language change;
        // the search itself runs without it.
        std::shared_lock<std::shared_mutex> guard(fStateLock);
        country = fCountry;
        language = fLanguage;
    }
    // An element missing from the country file is taken from the language file and then from
    // English, which is left out for en, where it was already tried.
    for (const TTranslation* translation : {country, language, lang != u"en" ? english : nullptr}) {
        if (translation != nullptr) {
            if (const TDetailedTranslationItem* item = translation->FindTranslation(aPrefix, aName)) {
                return item;
            }
        }
    }
    return nullptr;
}

TLanguageManager& LanguageManager() {
    // Built on the first call, once even if several threads arrive together, and destroyed at
    // program exit.
    static TLanguageManager manager;
    return manager;
}

} // namespace qm
