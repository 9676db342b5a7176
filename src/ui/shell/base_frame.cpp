/*
 * Translates a frame's child widgets by walking the widget tree and looking each one up by a
 * dotted path of object names. AfterConstruction marks the frame as constructed, runs
 * PerformLocalization and subscribes to language switches; the destructor undoes the last two, but
 * only if that step ran. The language manager's list of translated frames is the shared state that
 * keeps a nested frame from being done twice.
 */
#include "ui/shell/base_frame.h"

#include "shell/language_manager.h"
#include "ui/shell/main_thread_check.h"
#include "ui/shell/qt_text.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>

namespace qm {

namespace {

// Writes only the properties the item offers, so a widget keeps its built-in text when the
// translation has just a hint. A widget of another class than these three gets no text but still
// its tool tip.
void ApplyTranslation(QWidget& aWidget, const TDetailedTranslationItem& aItem) {
    const TItemPropertyTypes available = aItem.AvailableProperties();
    if (available.Contains(TItemPropertyType::Text)) {
        const QString text = ToQString(aItem.Text());
        if (auto* label = qobject_cast<QLabel*>(&aWidget)) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(&aWidget)) {
            button->setText(text);
        } else if (auto* group = qobject_cast<QGroupBox*>(&aWidget)) {
            group->setTitle(text);
        }
    }
    if (available.Contains(TItemPropertyType::Hint)) {
        aWidget.setToolTip(ToQString(aItem.Hint()));
    }
}

// The components under aBase, each under its path; an unnamed one and what it holds stay as they are.
void LocalizeChildren(TLanguageManager& aManager, const std::u16string& aPath, QWidget& aBase) {
    for (QObject* child : aBase.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Child dialogs and popups are windows of their own although this widget owns them, so the
        // walk leaves them out.
        if (widget == nullptr || widget->isWindow()) {
            continue;
        }
        // A nested frame has a path of its own, "Frames." and its name, so it is handed over and
        // the walk does not go into it under aPath.
        if (auto* frame = dynamic_cast<TZtBaseFrame*>(widget)) {
            PerformLocalization(*frame);
            continue;
        }
        const std::u16string name = FromQString(widget->objectName());
        if (name.empty()) {
            continue;
        }
        if (const TDetailedTranslationItem* item = aManager.FindElementTranslation(aPath, name)) {
            ApplyTranslation(*widget, *item);
        }
        // Goes on even when the widget itself has no translation. A button OkBtn in a group box
        // Box of the frame Info is looked up as OkBtn under Frames.Info.Box.
        LocalizeChildren(aManager, aPath + u"." + name, *widget);
    }
}

} // namespace

TZtBaseFrame::TZtBaseFrame(QWidget* aParent) : QWidget(aParent) {
    AssertMainThread();
}

TZtBaseFrame::~TZtBaseFrame() {
    if (fConstructed) {
        CancelLocalization(*this);
        LanguageManager().Unsubscribe(
            TLanguageManager::ListenerMethod(this, &TZtBaseFrame::LanguageSwitched));
    }
}

void TZtBaseFrame::AfterConstruction() {
    fConstructed = true;
    PerformLocalization(*this);
    LanguageManager().Subscribe(TLanguageManager::ListenerMethod(this, &TZtBaseFrame::LanguageSwitched));
}

void TZtBaseFrame::LanguageSwitched(const std::u16string& aLang) {
    (void)aLang;
    LanguageChanged();
}

void PerformLocalization(TZtBaseFrame& aFrame) {
    TLanguageManager& manager = LanguageManager();
    // The frame is listed before its name is checked, so an unnamed one counts as translated too,
    // with its texts left as they are.
    if (!manager.AddLocalizedControl(&aFrame)) {
        return;
    }
    const std::u16string name = FromQString(aFrame.objectName());
    if (name.empty()) {
        return;
    }
    LocalizeChildren(manager, u"Frames." + name, aFrame);
}

void CancelLocalization(const TZtBaseFrame& aFrame) {
    LanguageManager().CancelLocalization(&aFrame);
}

} // namespace qm
