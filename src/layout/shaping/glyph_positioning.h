#pragma once
// TGlyphPositioning: one positioned glyph of a shaped run, linked to the glyph of the font document it
// shows, to the script segment it belongs to and to the smart-text item it came from (if any).

namespace qm {

class TGlyphContainer;
class TScriptSegment;
class TSmartChar;

class TGlyphPositioning {
public:
    TGlyphPositioning() = default;
    TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph, TSmartChar* smartChar = nullptr);
    TGlyphPositioning(const TGlyphPositioning&) = delete;
    TGlyphPositioning& operator=(const TGlyphPositioning&) = delete;
    virtual ~TGlyphPositioning();

    // The smart-text item the glyph came from; nullptr for none.
    TSmartChar* fSmartChar = nullptr;
    // The segment whose positionings this one is part of (not owned).
    TScriptSegment* fScriptSegment = nullptr;
    // The glyph of the font document (not owned).
    TGlyphContainer* fGlyph = nullptr;
    // The glyph belongs to the input sequence of the context rule matched last (true when made).
    bool InSequence = true;
};

} // namespace qm
