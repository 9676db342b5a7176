#pragma once
// The actions that change what colour a glyph has: colour layers made of the glyph itself or removed,
// colour layers turned into components or into an SVG document, and an SVG document read from a
// stream. Each records, per glyph, the colour state it replaces, and its undo swaps the states, so the
// same record serves undo and redo.

#include "actions/action_base.h"

namespace qm {

class TStream;

// The glyph's colour becomes one colour layer drawing the glyph itself in the font's current entry.
class TActionGlyphColorize : public TActionBase {
public:
    using TActionBase::TActionBase;
    bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
    void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
};

// The colour layers and the SVG document go; glyphs without either are left out.
class TActionGlyphDecolorize : public TActionGlyphColorize {
public:
    using TActionGlyphColorize::TActionGlyphColorize;
    bool IncludeGlyph(TGlyphContainer* aGlyph) override;
    bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
};

// Every master layer's outline becomes one component per colour layer glyph.
class TActionGlyphCOLRtoMono : public TActionBase {
public:
    using TActionBase::TActionBase;
    bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
    void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
};

// The colour layers become the glyph's SVG document, in the font's current palette, stroked (units per
// em div 32 wide) with fSingleLine.
class TActionGlyphCOLRtoSVG : public TActionBase {
public:
    using TActionBase::TActionBase;
    bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
    void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
    bool fSingleLine = false;
};

// The glyph's SVG document becomes every byte of fStream (not owned; it must outlive the run).
class TActionGlyphColorSVGFromStream : public TActionBase {
public:
    using TActionBase::TActionBase;
    bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override;
    void UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) override;
    TStream* fStream = nullptr;
};

std::unique_ptr<TActionBase> CreateGlyphColorAction(TFontContainer* aFontContainer, TActionType aActionType,
                                                    TSelectionTarget aTarget);

} // namespace qm
