#pragma once
// The composite-glyph action classes the font manager's outline operations create: turning elements
// into a component glyph, completing composites, and switching a glyph's automatic member attachment.

#include "actions/action_base.h"
#include "fontdata/kinds/glyph_command_options.h"

#include <string>

namespace qm {

class TActionFontTurnElementsIntoComponent : public TActionBase {
public:
    using TActionBase::TActionBase;
    // The name of the new component glyph.
    std::u16string fGlyphName;
};

class TActionFontCompleteComposites : public TActionBase {
public:
    using TActionBase::TActionBase;
    // "Complete Composites" with " - Auto", " - Anchor Based", " - Anchor Based Reposition" or
    // " - Composite Data".
    std::u16string GetName() const override;
    TCompleteCompositesAction fAction = TCompleteCompositesAction::ccAuto;
};

class TActionGlyphAutoAttach : public TActionBase {
public:
    using TActionBase::TActionBase;
    bool fAutoAttach = false;
};

} // namespace qm
