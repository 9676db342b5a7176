#pragma once
// TMainFormQuillmoor: the editor's single main window. It puts itself where it was last time, stores its
// place when it closes, and on destruction saves the settings and finalises the process-wide services.

#include "ui/shell/base_form.h"

#include <QtWidgets/QMainWindow>

class QLabel;

namespace qm {

class TAppSettings;

inline constexpr std::u16string_view kMainWindowPlacementName = u"Main Window";

class TMainFormQuillmoor : public TZtBaseForm<QMainWindow> {
public:
    explicit TMainFormQuillmoor(TAppSettings& aSettings);
    ~TMainFormQuillmoor() override;

    void AfterConstruction() override;
    TAppSettings& Settings() const { return fSettings; }

protected:
    void closeEvent(QCloseEvent* aEvent) override;

private:
    void BuildMenus();
    QWidget* BuildWelcome();

    TAppSettings& fSettings;
};

// The main window of the running program; null before it exists and after it is gone.
extern TMainFormQuillmoor* MainFormQuillmoor;

} // namespace qm
