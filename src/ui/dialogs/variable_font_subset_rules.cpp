/*
 * Translates between a subset's included members and the texts of its row and editor. The include
 * set decides what is shown: a value counts only while its member is included, and the single user
 * value takes precedence over minimum, default and maximum. In the other direction, an edit's text
 * either sets a value or takes the member out of the set.
 */
#include "ui/dialogs/variable_font_subset_rules.h"

#include "foundation/code_and_number_text.h"
#include "variation/variable_font_subsets.h"

namespace qm {

namespace {

// The caller passes the value even when its member is absent; the include test here keeps such a
// number from appearing in the edit.
std::u16string MemberText(const TVFSubset& aSubset, TVFSubsetInclude aMember, double aValue) {
    return aSubset.fIncludes.Contains(aMember) ? FloatToStrDisplay(aValue) : std::u16string();
}

} // namespace

std::u16string VFSubsetText(const TVFSubset& aSubset) {
    if (aSubset.fIncludes.Contains(TVFSubsetInclude::siUserValue)) {
        return u"user=" + FloatToStrDisplay(aSubset.UserValue());
    }
    std::u16string text;
    if (aSubset.fIncludes.Contains(TVFSubsetInclude::siUserMinimum)) {
        text += u" min=" + FloatToStrDisplay(aSubset.UserMinimum());
    }
    if (aSubset.fIncludes.Contains(TVFSubsetInclude::siUserDefault)) {
        text += u" default=" + FloatToStrDisplay(aSubset.UserDefault());
    }
    if (aSubset.fIncludes.Contains(TVFSubsetInclude::siUserMaximum)) {
        text += u" max=" + FloatToStrDisplay(aSubset.UserMaximum());
    }
    // Each part above starts with a blank, so no part needs to know whether another came before
    // it; " min=100 max=900" becomes "min=100 max=900" here.
    if (!text.empty()) {
        text.erase(0, 1);
    }
    return text;
}

TVFSubsetEditorState VFSubsetEditorState(const TVFSubset& aSubset) {
    TVFSubsetEditorState state;
    state.SingleValue = aSubset.fIncludes.Contains(TVFSubsetInclude::siUserValue);
    if (state.SingleValue) {
        state.DefaultLabel = u"User Value";
        state.DefaultHint = u"(required)";
        state.DefaultText = FloatToStrDisplay(aSubset.UserValue());
        // The minimum and maximum texts stay empty on this path, even if those members are still
        // included.
        state.LimitsEnabled = false;
        return state;
    }
    state.DefaultLabel = u"Default Value";
    state.DefaultHint = u"(leave empty for axis\u2019s default)";
    state.DefaultText = MemberText(aSubset, TVFSubsetInclude::siUserDefault, aSubset.UserDefault());
    state.MinimumText = MemberText(aSubset, TVFSubsetInclude::siUserMinimum, aSubset.UserMinimum());
    state.MaximumText = MemberText(aSubset, TVFSubsetInclude::siUserMaximum, aSubset.UserMaximum());
    state.LimitsEnabled = true;
    return state;
}

void SetVFSubsetDefaultText(TVFSubset& aSubset, std::u16string_view aText, bool aSingleValue) {
    double value = 0;
    if (!TryStrToFloatLocale(aText, value)) {
        // Both members go, whichever one the edit stood for. Since VFSubsetEditorState reads the
        // single-value state from siUserValue, clearing the text also ends that state.
        aSubset.fIncludes.Exclude(TVFSubsetInclude::siUserValue);
        aSubset.fIncludes.Exclude(TVFSubsetInclude::siUserDefault);
    } else if (aSingleValue) {
        aSubset.SetUserValue(value);
    } else {
        aSubset.SetUserDefault(value);
    }
}

void SetVFSubsetMinimumText(TVFSubset& aSubset, std::u16string_view aText) {
    double value = 0;
    if (TryStrToFloatLocale(aText, value)) {
        aSubset.SetUserMinimum(value);
    } else {
        aSubset.fIncludes.Exclude(TVFSubsetInclude::siUserMinimum);
    }
}

void SetVFSubsetMaximumText(TVFSubset& aSubset, std::u16string_view aText) {
    double value = 0;
    if (TryStrToFloatLocale(aText, value)) {
        aSubset.SetUserMaximum(value);
    } else {
        aSubset.fIncludes.Exclude(TVFSubsetInclude::siUserMaximum);
    }
}

// Only the include changes; no number is passed, so the edit then shows whatever UserValue()
// returns.
void SetVFSubsetSingleValue(TVFSubset& aSubset, bool aSingleValue) {
    if (aSingleValue) {
        aSubset.fIncludes.Include(TVFSubsetInclude::siUserValue);
    } else {
        aSubset.fIncludes.Exclude(TVFSubsetInclude::siUserValue);
    }
}

} // namespace qm
