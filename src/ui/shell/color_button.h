#pragma once
// TColorButton: a push button that shows a colour swatch beside its caption and lets the user pick the
// colour in the colour dialog. The colour is a window-system colour value (0x00BBGGRR); the default
// colour is the one the form names as the button's neutral choice.

#include "foundation/colors.h"

#include <QtWidgets/QPushButton>

#include <functional>

namespace qm {

class TColorButton : public QPushButton {
public:
    explicit TColorButton(const QString& aCaption, QWidget* aParent = nullptr);

    TColor Color() const { return fColor; }
    // Shows the colour; OnChange hears of it, as of a colour picked in the dialog.
    void SetColor(TColor aValue);
    TColor DefaultColor() const { return fDefaultColor; }
    void SetDefaultColor(TColor aValue) { fDefaultColor = aValue; }

    std::function<void()> OnChange;

private:
    void PickColor();
    void UpdateSwatch();

    TColor fColor = 0;
    TColor fDefaultColor = 0;
};

} // namespace qm
