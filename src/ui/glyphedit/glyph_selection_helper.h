#pragma once
// The single door through which a glyph window changes its glyph. Every operation first makes the
// window's glyph and design location the font manager's current selection (SyncTarget: the manager's
// glyph selection is cleared, then holds the window's glyph alone at the window's location), then calls
// exactly one operation of the font manager, which builds the undoable action, runs it and records it
// under its caption. The helper keeps no state beyond its three references, shows nothing and catches
// nothing: refusals and errors come from the font manager as they are. While the font manager is busy
// (a load or save thread works on the font) every edit does nothing at all.

#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "fontdata/records/font_data_types.h"
#include "foundation/base_object.h"
#include "geometry/contour_point_moves.h"
#include "rtl/geometry_types.h"

#include <string>
#include <vector>

namespace qm {

class TBaseGlyphLayer;
class TBaseLayerInstance;
class TCanvasBitmap;
class TGlyphContainer;
class TOutlineContours;
class TTrueTypeFontManager;
enum class TBezierCurve : uint8_t;

class TGlyphSelectionHelper : public TObjectEx {
    QM_CLASS(TGlyphSelectionHelper, TObjectEx)
public:
    explicit TGlyphSelectionHelper(TTrueTypeFontManager* aFontManager);
    TGlyphSelectionHelper(const TGlyphSelectionHelper&) = delete;
    TGlyphSelectionHelper& operator=(const TGlyphSelectionHelper&) = delete;

    // The location edited (the controller's own object) and the glyph; neither is owned.
    void SetBaseLayerInstance(TBaseLayerInstance* aBaseLayerInstance) {
        fBaseLayerInstance = aBaseLayerInstance;
    }
    void SetGlyph(TGlyphContainer* aGlyph) { fGlyph = aGlyph; }
    TGlyphContainer* Glyph() const { return fGlyph; }
    TTrueTypeFontManager* FontManager() const { return fFontManager; }
    // SyncTarget alone, before font-manager operations the controller runs itself.
    void SyncNeeded();

    // ---- fixed captions
    void ActionAutoSideBearings();
    void ActionDecomposeComponents();
    void ActionGlyphDecompose();
    void ActionGlyphMakeEmpty();
    void ActionOutlineAddToMask();
    void ActionOutlineClearMask();
    void ActionOutlineSetAsMask();
    void AddOverlap();
    void AddSelectedPoints();
    void ChangeDirectionSelectedContours();
    void Colorize();
    void ColrToSvg();
    void CompositesAutoAttach(bool aActivate);
    void Decolorize();
    void DeleteSelectedElements();
    void DeleteSelectedPoints(bool aSmart);
    void ExtendCorner();
    void GlyphCopySelectedElements(double aDiffX, double aDiffY);
    void JoinContours();
    void KnifeOperation(const TCoordinatePoint& aPointStart, const TCoordinatePoint& aPointEnd);
    void OptimizeContours();
    void SegmentMove(const TCoordinatePoint& aPosStart, const TCoordinatePoint& aPosEnd, float aMargin);
    void SetFirstPoint();
    void SplitContours();
    void SplitContourSegmentAtPos(const TCoordinatePoint& aPos, float aMargin);
    void SplitSelfIntersectingContours();
    void ToggleOpenContours();
    void ActionTurnIntoComponent(const std::u16string& aGlyphName);

    // ---- captions that follow an argument
    void ActionConvertCurves(TBezierCurve aConvertTo);
    void ActionOutlineElementsOrder(TOrderAction aOrderAction);
    void ActionOutlineElementsAlign(TAlignAction aAlignAction);
    void ActionOutlinePointsAlign(TAlignAction aAlignAction);
    void ActionOutlineElementsDistribute(TDistributeAction aDistributeAction);
    void ActionOutlinePointsDistribute(TDistributeAction aDistributeAction);
    void CompleteComposites(TCompleteCompositesAction aAction);
    void ContoursOperation(TMSIOperation aOperation);
    void GlyphMoveSelectedPoints(double aDiffX, double aDiffY, TPointActions aActions);
    void GlyphSelectedPointsChangeCurveKind(bool aCurveKind);
    void ApplyPointPosition(bool aUpdateX, bool aUpdateY, bool aUpdateCurve, double aValueX, double aValueY,
                            bool aOnCurve);
    // The value rounded to the nearest whole number (halves to the even one) becomes the text.
    void OutlineMetricsLSB(double aValue);
    void OutlineMetricsRSB(double aValue);
    void OutlineMetricsTSB(double aValue);
    void OutlineMetricsBSB(double aValue);

    // ---- captions given by the caller
    void ActionOutlineAddContours(const std::u16string& aUndoRedoText,
                                  const TOutlineContours& aOutlineContours, bool aFixContourDirection);
    void AddContoursToGlyphEx(TBaseGlyphLayer* aLayerMasterSrc, const std::u16string& aTitle);
    void GlyphMoveSelectedElements(double aDiffX, double aDiffY);
    void GlyphTransformSelectedElements(const std::u16string& aTitle, const TCM& aMatrix);
    void GlyphTransformSelectedPoints(const std::u16string& aTitle, const TCM& aMatrix);
    void ImportFromBackground(const TCanvasBitmap& aBitmap, double aMultiplier, const TPoint& aPosition);
    void ImportFromFreeDraw(const TCanvasBitmap& aBitmap, double aMultiplier, const TPoint& aPosition);
    // Whether the import was performed.
    bool ImportFromFiles(const std::vector<std::u16string>& aFileNames);

    // ---- dialogs and the clipboard
    void CustomFormula();
    void ShowAddCompositeGlyphMember();
    void ShowReplaceCompositeGlyphMember();
    void ImportImage();
    void Transform();
    void CopySelectedContours();
    void CutSelectedContours();
    void PasteContours();
    void PasteSelectedGlyphsToGlyph(bool aAsColorMembers);
    // Only with a glyph: the font manager is not called at all without one.
    void ImportGlyphOutlineFromClipBoard();

private:
    // Clears the manager's glyph selection; with a glyph, selects it alone at the window's location.
    bool SyncTarget();
    // SyncTarget before an edit; false (no edit) while the font manager is busy: a load or save thread
    // works on the font then.
    bool Retarget();

    TTrueTypeFontManager* fFontManager = nullptr;
    TBaseLayerInstance* fBaseLayerInstance = nullptr;
    TGlyphContainer* fGlyph = nullptr;
};

} // namespace qm
