#pragma once
// TVariationBox: a location in the design space of a variable font, one row per used axis with a slider
// and a number box, reporting every change as the whole set of design-space coordinates. The main
// window's "Variations" panel moves the active glyph layer with it; the OpenType designer's preview
// follows it.
//
// Rows are kept by the axes' location index, created on demand and only hidden when a font needs fewer.
// While the box fills its rows or a row reports a change, nothing feeds back: a programmatic slider move
// fires no change, and SetData called from a change handler does nothing.

#include "fontdata/kinds/view_states.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QDoubleSpinBox;
class QLabel;
class QSlider;

namespace qm {

class TVarCoordinates;
class TVarTuple;
class TVariationAxes;
class TVariationAxis;
class TVariationBox;

enum class TDisplayMode : uint8_t { dmDesign, dmUser };

using TCoordinatesChangedEvent =
    std::function<void(TVariationBox* aSender, const TVarCoordinates& aCoordinates)>;

// One row: caption, slider and number box of one axis.
class TVariationPanel : public QWidget {
public:
    TVariationPanel(TVariationBox* aOwner, QWidget* aParent);

    void Initialize();
    // Shows the row with the caption, range and value.
    void SetRange(const std::u16string& aName, double aMin, double aDefault, double aMax, double aValue);
    double Value() const;

    QLabel* Label() const { return fLabel; }
    QSlider* Trackbar() const { return fTrackbar; }
    QDoubleSpinBox* Edit() const { return fEdit; }
    int32_t Factor() const { return fFactor; }

    std::function<void()> OnValueChanged;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void TrackbarChanged(int aPosition);
    void EditChanged(double aValue);
    void ApplyGeometry();
    int Scaled(int aValue) const;

    TVariationBox* fVariationBox;
    QLabel* fLabel = nullptr;
    QSlider* fTrackbar = nullptr;
    QDoubleSpinBox* fEdit = nullptr;
    int32_t fPosition = 0;
    int32_t fFactor = 1;
};

class TVariationBox : public QScrollArea {
public:
    explicit TVariationBox(QWidget* AOwner = nullptr);
    ~TVariationBox() override;

    // The normalised location aTuple as design-space coordinates (extrapolation allowed).
    void SetData(const TVarTuple& aTuple, TVariationAxes* aVariationAxes);
    // One row per used axis of aVariationAxes, at the coordinates (design-space values by location index).
    void SetData(const TVarCoordinates& aCoordinates, TVariationAxes* aVariationAxes);
    // No font or no axes: the rows take no room.
    void HideData();
    void ReinitDPIAwareness();

    TDisplayMode DisplayMode() const { return fDisplayMode; }
    void SetDisplayMode(TDisplayMode aValue) { fDisplayMode = aValue; }
    TUpdateStatus UpdateStatus() const { return fUpdateStatus; }
    void SetUpdateStatus(TUpdateStatus aValue) { fUpdateStatus = aValue; }
    const TCoordinatesChangedEvent& OnCoordinatesChanged() const { return fOnCoordinatesChanged; }
    void SetOnCoordinatesChanged(TCoordinatesChangedEvent aValue) {
        fOnCoordinatesChanged = std::move(aValue);
    }

    int32_t PanelCount() const { return static_cast<int32_t>(fVariationPanels.size()); }
    TVariationPanel* Panel(int32_t aIndex) const { return fVariationPanels.at(static_cast<size_t>(aIndex)); }
    QWidget* MainPanel() const { return fMainPanel; }

protected:
    void wheelEvent(QWheelEvent* aEvent) override;

private:
    TVariationPanel* AddPanel();
    void UpdatePanel(const TVarCoordinates& aCoordinates, const TVariationAxis& aAxis);
    void PanelValueChanged();

    QWidget* fMainPanel = nullptr;
    std::vector<TVariationPanel*> fVariationPanels;
    TDisplayMode fDisplayMode = TDisplayMode::dmDesign;
    TVariationAxes* fVariationAxes = nullptr;
    TUpdateStatus fUpdateStatus = TUpdateStatus::usIdle;
    TCoordinatesChangedEvent fOnCoordinatesChanged;
};

} // namespace qm
