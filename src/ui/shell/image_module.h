#pragma once
// Tdm, the image module: the editor's icons and indicator pictures in every size, and the list that
// fits a scale factor. Index n holds the same picture in every list of a family; menus, toolbars and
// panels name icons by these indexes (TIconIndex).
//
// Standard actions take the desktop theme's icons (the freedesktop names; Breeze when the desktop names
// no theme or lacks one); the logos, the indicators and the font tools are our own SVG pictures.

#include "ui/shell/image_list.h"

#include <cstdint>

class QWidget;

namespace qm {

enum class TIconIndex : int32_t {
    iiNew,
    iiOpen,
    iiSave,
    iiSaveAs,
    iiClose,
    iiExport,
    iiImport,
    iiPrint,
    iiUndo,
    iiRedo,
    iiCut,
    iiCopy,
    iiPaste,
    iiDelete,
    iiSelectAll,
    iiFind,
    iiZoomIn,
    iiZoomOut,
    iiZoomFit,
    iiOptions,
    iiHelp,
    iiAbout,
    iiExit,
    iiGlyph,
    iiOverview,
    iiKerning,
    iiMetrics,
    iiContour,
    iiComponent,
    iiOpenType,
    iiTransform,
    iiValidate,
    iiPreview,
    iiCount
};

// The number of indicator pictures of each indicator list.
inline constexpr int32_t kIndicatorCount = 19;

// Makes the standard action icons resolvable: Breeze as the theme when the desktop names none (or only
// the bare hicolor one), and as the fallback theme always.
void EnsureIconTheme();
// The indicator list of the given size (16, 24 or 32): 19 pictures, the blank ones transparent.
TImageList BuildIndicatorList(int32_t aSize);

class Tdm {
public:
    Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    // Menus and small buttons (aMenu) or the rest: 175 % and more 32 or 48 pixels, 125 % to 174 % 24 or
    // 32, below 125 % 16 or 24.
    const TImageList& GetScaledIcons(int32_t aScalePercent, bool aMenu) const;
    // 200 % and more 32 pixels, 150 % to 199 % 24, below 150 % 16.
    const TImageList& GetScaledIndicators(int32_t aScalePercent) const;
    // After a change of the control's pixel density: its controls take the lists of the new scale and its
    // font the message font at its pixels per inch.
    void ReinitDPIAwareness(QWidget* aControl) const;

    TImageList ilIcons16{QStringLiteral("ilIcons16"), 16};
    TImageList ilIcons24{QStringLiteral("ilIcons24"), 24};
    TImageList ilIcons32{QStringLiteral("ilIcons32"), 32};
    TImageList ilIcons48{QStringLiteral("ilIcons48"), 48};
    TImageList ilIndicators16;
    TImageList ilIndicators24;
    TImageList ilIndicators32;
};

// The scale percentage of a pixel density: pixels per inch * 100 / 96.
int32_t ScalePercentOfDpi(int32_t aPixelsPerInch);

} // namespace qm
