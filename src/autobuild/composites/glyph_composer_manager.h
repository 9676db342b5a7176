#pragma once
// TGlyphComposerManager: turns requested glyphs of one font into composites whose marks attach by
// anchors. For each glyph the composer names the components; components that are composites themselves
// are composed first; the glyph is rebuilt as components without offsets in every master layer, with
// automatic attachment on; and the anchors that make the attachment work are placed on the bases and
// the marks from their outlines (automatic_anchors.cpp). Runs inside the caller's update bracket of the
// font; a glyph's anchors are placed once per update.

#include "foundation/base_object.h"

#include <cstdint>
#include <memory>

namespace qm {

class TAnchorClass;
class TFontContainer;
class TGlyphComposer;
class TGlyphContainer;
class TGlyphLayerMaster;
class TOpenTypeFeatureSet;
class TSelectedGlyphList;
class TUnicodeMapping;
struct TDoubleRect;

class TGlyphComposerManager : public TObjectEx {
    QM_CLASS(TGlyphComposerManager, TObjectEx)
public:
    explicit TGlyphComposerManager(TFontContainer* aFontContainer);
    ~TGlyphComposerManager() override;
    TGlyphComposerManager(const TGlyphComposerManager&) = delete;
    TGlyphComposerManager& operator=(const TGlyphComposerManager&) = delete;

    // aOverrideAnchors: existing anchors are moved to their computed places (else only missing ones are
    // made).
    void ProcessGlyphs(TSelectedGlyphList& aGlyphList, bool aOverrideAnchors);
    // The glyphs rebuilt as composites.
    TSelectedGlyphList& ProcessedGlyphs() const { return *fProcessedGlyphs; }

    int32_t Size16() const { return fSize16; }
    int32_t Size100() const { return fSize100; }
    int32_t Size140() const { return fSize140; }
    int32_t NarrowWidth() const { return fNarrowWidth; }

    // ---- automatic anchors (automatic_anchors.cpp)

    // The italic angle of the layer's master (degrees, used between 0.001 and 80 in size), in radians,
    // and its tangent; 0 otherwise.
    void SetItalicFromLayer(TGlyphLayerMaster* aLayer);
    // Moves aX along the italic angle from height aY0 to height aY1.
    double Slant(double aX, double aY0, double aY1) const;
    // Makes the anchor of that class and side (component 0) on the layer when it is missing or NULL;
    // moves an existing one only with aOverride.
    void SetAnchor(TGlyphLayerMaster* aLayer, TAnchorClass* aClass, bool aMark, bool aOverride, double aX,
                   double aY);
    // The anchors of one layer of a mark glyph: its mark-side anchor and, for stacking marks, a base-side
    // one; aReference is the slanted box of what stands for the mark.
    void AddMarkAnchors(TGlyphLayerMaster* aLayer, int32_t aMark, const TUnicodeMapping& aEntry,
                        const TDoubleRect& aReference, bool aForceOverride);
    // The "top" and "bottom" anchors of one layer of a base letter and the anchor of the mark's class.
    void AddBaseAnchors(TGlyphLayerMaster* aLayer, int32_t aBase, const TUnicodeMapping& aEntry,
                        const TGlyphComposer& aComposer, int32_t aMark);
    // AddBaseAnchors on every master layer of a base letter not yet given anchors in this update.
    void AddBaseAnchorsForMark(TGlyphContainer* aBaseGlyph, const TGlyphComposer& aComposer, int32_t aBase,
                               int32_t aMark);

    TAnchorClass* AnchorClassTop();
    TAnchorClass* AnchorClassTopRight();
    TAnchorClass* AnchorClassBottom();
    TAnchorClass* AnchorClassCedilla();
    TAnchorClass* AnchorClassOgonek();
    TAnchorClass* AnchorClassHorn();
    TAnchorClass* AnchorClassOverlay();

private:
    void ComputeNarrowWidth();
    void ProcessGlyph(int32_t aIndex, int32_t aDepth);
    void BuildComposite(int32_t aIndex, TGlyphComposer& aComposer);
    void AddMarkAnchorsForGlyph(TGlyphContainer* aGlyph, const TGlyphComposer& aComposer);
    TAnchorClass* ForceClass(TAnchorClass*& aClass, const char16_t* aName);

    TFontContainer* fFontContainer;
    double fItalicVector = 0;
    double fItalicAngle = 0;
    int32_t fSize16 = 0;
    int32_t fSize100 = 0;
    int32_t fSize140 = 0;
    int32_t fNarrowWidth = -1;
    TAnchorClass* fAnchorClassTop = nullptr;
    TAnchorClass* fAnchorClassTopRight = nullptr;
    TAnchorClass* fAnchorClassBottom = nullptr;
    TAnchorClass* fAnchorClassCedilla = nullptr;
    TAnchorClass* fAnchorClassOgonek = nullptr;
    TAnchorClass* fAnchorClassHorn = nullptr;
    TAnchorClass* fAnchorClassOverlay = nullptr;
    bool fOverrideAnchors = true;
    TSelectedGlyphList* fSelectedGlyphs = nullptr;
    std::unique_ptr<TSelectedGlyphList> fProcessedGlyphs;
    TOpenTypeFeatureSet* FeatureSet;
};

} // namespace qm
