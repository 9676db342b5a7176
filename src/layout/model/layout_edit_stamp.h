#pragma once
// The layout model's edit stamp: every edit shaping's kept answers depend on moves it on (a layout list
// gaining, losing or reordering items, a class's members changing, an item pointed at another class). An
// answer worked out from the model holds while the stamp is the one it was worked out at, so shaping
// line after line asks the model again only after an edit.
//
// Edits are never made while the model is being shaped; shaping threads only read the stamp.

#include "fontdata/unicode/content_serial.h"

namespace qm {

inline TEditStamp gLayoutEditStamp;

inline uint64_t LayoutEditStamp() {
    return gLayoutEditStamp.Now();
}

inline void NoteLayoutEdit() {
    gLayoutEditStamp.MoveOn();
}

// The GPOS value stamp: moved on by every write that changes a field of an adjustment's value and by
// every layer an adjustment gains or loses. Apart from the edit stamp, since values change far more
// often than lists and classes (a kerning value dragged in a view) and most of shaping's kept answers do
// not rest on them. A value made for a moment (one interpolated at a location while a line is shaped)
// moves it on too: what rests on it is then only worked out again.
inline TEditStamp gGPOSValueStamp;

inline uint64_t GPOSValueStamp() {
    return gGPOSValueStamp.Now();
}

inline void NoteGPOSValueEdit() {
    gGPOSValueStamp.MoveOn();
}

} // namespace qm
