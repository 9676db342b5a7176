#pragma once
// The variable-font subsets dialog without its window: the text a subset's row shows, what its editor
// shows, and how the editor's texts change the subset.
//
// A subset's includes are stored as bits: 1 a single user value, 2 a minimum, 4 a maximum, 8 a default.
// With the single value the axis is pinned and the editor's first edit is the user value; otherwise it
// is the default, and the minimum and maximum edits are open.

#include <string>
#include <string_view>

namespace qm {

class TVFSubset;

// "user=400" for a single value; else " min=…", " default=…" and " max=…" for the members present, in
// that order, without the leading blank (empty when none is). Numbers in the display format.
std::u16string VFSubsetText(const TVFSubset& aSubset);

struct TVFSubsetEditorState {
    bool SingleValue = false;
    std::u16string DefaultLabel;
    std::u16string DefaultHint;
    // The edits' texts: a value when its member is present, else empty.
    std::u16string DefaultText;
    std::u16string MinimumText;
    std::u16string MaximumText;
    bool LimitsEnabled = true;
};

TVFSubsetEditorState VFSubsetEditorState(const TVFSubset& aSubset);

// The first edit's text: a number (in the user's format) sets the user value (aSingleValue) or the
// default; anything else, the empty text too, removes both the user value and the default.
void SetVFSubsetDefaultText(TVFSubset& aSubset, std::u16string_view aText, bool aSingleValue);
// The minimum's or maximum's text: a number sets it, anything else removes it.
void SetVFSubsetMinimumText(TVFSubset& aSubset, std::u16string_view aText);
void SetVFSubsetMaximumText(TVFSubset& aSubset, std::u16string_view aText);
// The single-value box: ticked adds the user value to the includes, cleared removes it.
void SetVFSubsetSingleValue(TVFSubset& aSubset, bool aSingleValue);

} // namespace qm
