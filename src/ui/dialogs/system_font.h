#pragma once
// The system's message font and colours for the forms, their scaling between pixel densities, and the
// image lists a form's controls show.

#include <QtGui/QColor>
#include <QtGui/QFont>

#include <cstdint>

class QWidget;

namespace qm {

class TImageList;

// The logical pixels per inch of the primary screen; 96 without a screen.
int32_t ScreenPixelsPerInch();
// aValue * aPixelsPerInch / the screen's pixels per inch, rounded as MulDiv rounds.
int32_t ScaleFromScreenDPI(int32_t aValue, int32_t aPixelsPerInch);

// The scale percentage the control is seen at (device pixel ratio and logical pixels per inch), by which
// its image lists are chosen.
int32_t ControlScalePercent(const QWidget* aControl);

// The system's message font (the desktop's general font) at the screen's pixels per inch.
void AssignSystemMessageFont(QFont& aFont);
// The system's message font with its size scaled from the screen's pixels per inch to the given one; the
// colour becomes the style's window-text colour.
void AssignScaledSystemMessageFont(QFont& aFont, QColor& aColor, int32_t aPixelsPerInch);
// The form's font becomes the message font scaled to aDpi (0: the form's own) and its background the
// style's button-face colour.
void ApplySystemFontAndColor(QWidget* aForm, int32_t aDpi);
// Every control of the form (and of the frames it holds) that shows icons gets the icon size of the small
// list (in device-independent pixels, so that the list's pictures are drawn one to one); toolbars get the
// large one, except those tagged 1 or marked small (the "qmTag" and "qmSmall"
// properties).
void AssignImageListsToControls(QWidget* aForm, const TImageList& aSmall, const TImageList& aLarge);

} // namespace qm
