#pragma once
// The layout model's edit stamp: every edit shaping's kept answers depend on moves it on (a layout list
// gaining, losing or reordering items, a class's members changing, an item pointed at another class). An
// answer worked out from the model holds while the stamp is the one it was worked out at, so shaping
// line after line asks the model again only after an edit.
//
// Edits are never made while the model is being shaped; shaping threads only read the stamp.

#include "fontdata/content_serial.h"

namespace qm {

inline TEditStamp gLayoutEditStamp;

inline uint64_t LayoutEditStamp() {
    return gLayoutEditStamp.Now();
}

inline void NoteLayoutEdit() {
    gLayoutEditStamp.MoveOn();
}

} // namespace qm
