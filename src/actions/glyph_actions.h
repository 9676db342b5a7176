#pragma once
// The glyph and layer property action classes: the parameters the font manager's glyph operations set
// before the runner performs them. Each is created through the action registry for its type. A name
// set with SetName always wins over the names the classes below give themselves.

#include "actions/action_base.h"
#include "actions/metrics_actions.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/records/font_properties.h"
#include "foundation/integer_list.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

// "Set Glyph Note", "Set Glyph Name", else "Set Glyph Property".
class TActionGlyphPropertyChange : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string GetName() const override;
    TGlyphProperty fGlyphProperty = TGlyphProperty::gpUndefined;
    std::u16string fValueStr;
    int32_t fValueInt = 0;
};

class TActionGlyphTypeChange : public TActionBase {
public:
    using TActionBase::TActionBase;
    TGlyphOpenTypeType fOpenTypeType = TGlyphOpenTypeType::gotUnassigned;
};

// The glyph gets fCodePointsAdd; fCodePointsDelete are taken from the glyphs that map them now.
class TActionGlyphCodePointsChange : public TActionBase {
public:
    using TActionBase::TActionBase;
    TIntegerList fCodePointsAdd;
    TIntegerList fCodePointsDelete;
};

// The tag object carries the index or colour to set; with fToggle a glyph that has it already loses it.
class TActionTagChange : public TActionBase {
public:
    TActionTagChange(TFontContainer* aFontContainer, TActionType aActionType, TSelectionTarget aTarget);
    std::unique_ptr<TTagObject> fTag;
    bool fToggle = false;
};

class TActionGlyphCustomFormula : public TActionBase {
public:
    using TActionBase::TActionBase;
    std::u16string fFormula;
};

} // namespace qm
