#pragma once
// TZtBaseFrame: the base of every frame (the glyph window, the font overview, the docked panels). A frame
// is made through CreateZtFrame, which runs AfterConstruction once the whole object exists: the frame is
// translated once, its components under "Frames.<object name>", and it follows the language switches
// through LanguageChanged until it is destroyed.
//
// By convention every panel also offers SetData (refill from the active document) and StyleChanged
// (apply the colours of the visual style); the main window calls them by name.

#include <QtWidgets/QWidget>

#include <string>
#include <utility>

namespace qm {

class TZtBaseFrame : public QWidget {
public:
    explicit TZtBaseFrame(QWidget* aParent = nullptr);
    ~TZtBaseFrame() override;
    TZtBaseFrame(const TZtBaseFrame&) = delete;
    TZtBaseFrame& operator=(const TZtBaseFrame&) = delete;

    // Runs once, after the most derived constructor: translates the frame and subscribes LanguageChanged.
    virtual void AfterConstruction();
    // The user interface's language has changed; empty here.
    virtual void LanguageChanged() {}

    bool Constructed() const { return fConstructed; }

private:
    void LanguageSwitched(const std::u16string& aLang);

    bool fConstructed = false;
};

// Translates the frame's components (texts and tool tips) under "Frames" + "." + the frame's object
// name, unless the language manager lists the frame as translated already; then lists it. Frames inside
// it translate themselves.
void PerformLocalization(TZtBaseFrame& aFrame);
// Takes the frame off the language manager's list of translated controls.
void CancelLocalization(const TZtBaseFrame& aFrame);

// Creates the frame (owned by its parent widget, or by the caller without one) and runs its
// after-construction step.
template <class TFrame, class... TArgs> TFrame* CreateZtFrame(TArgs&&... aArgs) {
    auto* frame = new TFrame(std::forward<TArgs>(aArgs)...);
    frame->AfterConstruction();
    return frame;
}

} // namespace qm
