#pragma once
// TOutlineMetrics: the spacing of one glyph layer. It keeps the horizontal origin, the advance width, the
// vertical origin and the advance height; the side bearings are measured on the layer's outline. Each
// of the six metrics (LSB, RSB, AW, TSB, BSB, AH) may be linked instead: an expression, the glyph's
// (shared by all its layers) or the layer's own, that UpdateLinkedMetrics evaluates and applies by
// moving the outline or changing the advances.
//
// fHorizontalOffset is the glyph origin every horizontal value is measured from. No setter writes it:
// the horizontal setters move the outline relative to the unchanged origin instead.

#include "fontdata/kinds/glyph_command_options.h"
#include "foundation/base_object.h"
#include "outline/metric_expressions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class TBaseGlyphLayer;
class TOutlineBase;
class TStream;
struct TDoubleRect;

class TOutlineMetrics : public TObjectEx {
    QM_CLASS(TOutlineMetrics, TObjectEx)
public:
    // All values 0, all targets etValue, all validity flags True, all expressions empty.
    explicit TOutlineMetrics(TBaseGlyphLayer* aParent);
    ~TOutlineMetrics() override;

    // ---- measured values (ink box BoundingBoxInk, slanted box BoundingBoxRevSlanted, point box
    // BoundingBox of the layer's outline; Left = xMin, Top = yMin, Right = xMax, Bottom = yMax). A layer
    // without an outline measures an empty box at 0.
    double ValueLSB() const;
    double ValueRSB() const;
    double ValueLSBSlanted() const;
    double ValueRSBSlanted() const;
    double ValueTSB() const;
    double ValueBSB() const;
    double ValueAW() const { return fAdvanceWidth; }
    double ValueAH() const { return fAdvanceHeight; }
    int32_t IntValueLSB() const;
    int32_t IntValueRSB() const;
    int32_t IntValueLSBSlanted() const;
    int32_t IntValueRSBSlanted() const;
    int32_t IntValueTSB() const;
    int32_t IntValueBSB() const;
    int32_t IntValueAW() const;
    int32_t IntValueAH() const;
    // Measured on the point box: the values the hmtx and vmtx tables need.
    int32_t IntValueHmxtLSB() const;
    int32_t IntValueHmxtRSB() const;
    int32_t IntValueHmxtTSB() const;
    int32_t IntValueHmxtBSB() const;
    int32_t PosLSB() const;
    int32_t PosRSB() const;
    int32_t PosTSB() const;
    int32_t PosBSB() const;
    double HorizontalOffset() const { return fHorizontalOffset; }
    double VerticalOffset() const { return fVerticalOffset; }
    double HorDiff() const { return fHorDiff; }

    // ---- targets, expressions and validity, in the order LSB, RSB, AW, TSB, BSB, AH
    TExpressionTarget TargetLSB() const { return fTargetLSB; }
    TExpressionTarget TargetRSB() const { return fTargetRSB; }
    TExpressionTarget TargetAW() const { return fTargetAW; }
    TExpressionTarget TargetTSB() const { return fTargetTSB; }
    TExpressionTarget TargetBSB() const { return fTargetBSB; }
    TExpressionTarget TargetAH() const { return fTargetAH; }
    // Nothing when equal to the current target; etReset is stored as etValue.
    void SetTargetLSB(TExpressionTarget Value);
    void SetTargetRSB(TExpressionTarget Value);
    void SetTargetAW(TExpressionTarget Value);
    void SetTargetTSB(TExpressionTarget Value);
    void SetTargetBSB(TExpressionTarget Value);
    void SetTargetAH(TExpressionTarget Value);

    const std::u16string& ExpressionLSB() const { return fExpressionLSB; }
    const std::u16string& ExpressionRSB() const { return fExpressionRSB; }
    const std::u16string& ExpressionAW() const { return fExpressionAW; }
    const std::u16string& ExpressionTSB() const { return fExpressionTSB; }
    const std::u16string& ExpressionBSB() const { return fExpressionBSB; }
    const std::u16string& ExpressionAH() const { return fExpressionAH; }
    // The value is trimmed; nothing when equal to the current text.
    void SetExpressionLSB(const std::u16string& Value);
    void SetExpressionRSB(const std::u16string& Value);
    void SetExpressionAW(const std::u16string& Value);
    void SetExpressionTSB(const std::u16string& Value);
    void SetExpressionBSB(const std::u16string& Value);
    void SetExpressionAH(const std::u16string& Value);

    bool ExpressionValidLSB() const { return fExpressionValidLSB; }
    bool ExpressionValidRSB() const { return fExpressionValidRSB; }
    bool ExpressionValidAW() const { return fExpressionValidAW; }
    bool ExpressionValidTSB() const { return fExpressionValidTSB; }
    bool ExpressionValidBSB() const { return fExpressionValidBSB; }
    bool ExpressionValidAH() const { return fExpressionValidAH; }

    // The metric addressed by its destination, for code that loops over the six.
    TExpressionTarget Target(TExpressionDestination aMetric) const;
    void SetTarget(TExpressionDestination aMetric, TExpressionTarget Value);
    const std::u16string& Expression(TExpressionDestination aMetric) const;
    void SetExpression(TExpressionDestination aMetric, const std::u16string& Value);
    bool ExpressionValid(TExpressionDestination aMetric) const;

    const TNotifyEvent& OnChange() const { return fOnChange; }
    void SetOnChange(TNotifyEvent Value) { fOnChange = std::move(Value); }

    // ---- setters (each ends with Changed unless said otherwise)
    // Negative values become 0; nothing when equal to the old value within 1e-4.
    void InitAW(double aAW);
    void InitAH(double aAH);
    // Nothing when equal within 1e-4.
    void SetVerticalOffset(double Value);
    // Moves the outline (and the layer's anchors) horizontally by x - HorizontalOffset, unless that is
    // within 1e-4 of 0. The origin itself stays where it is.
    void ApplyHorizontalOffset(double x);
    // Moves the outline so that its ink left is aLSB; with aPropagate the members of other glyphs that
    // refer to this glyph move back by the same amount so composites keep their look. Then InitAW.
    void InitMetrics(double aLSB, double aAW, bool aPropagate);
    // Keeps the LSB of an older project for FixLSB; InitAW.
    void InitMetricsQM13(double aLSB, double aAW);
    // Applies the kept older LSB when it differs from the ink left by more than 0.5.
    void FixLSB();
    // Records the hmtx LSB minus the point-box left; InitAW.
    void InitHmtxMetrics(double aLSB, double aAW);
    void InitSB(int32_t aLSB, int32_t aRSB);
    // The slanted LSB becomes aLSB, the RSB is kept (AW grows by the move).
    void SetLSBValueQM14(double aLSB);
    void SetRSBValueQM14(int32_t aRSB);
    // The TSB becomes aTSB, the BSB is kept.
    void SetTSBValueQM14(int32_t aTSB);
    void SetBSBValueQM14(int32_t aBSB);
    void InitVerticalMetrics(double aTSB, double aAH);
    void InitVerticalMetricsOffset(double aOffset, double aAH);
    void InitVerticalMetricsOrigin(double aVertOrigin, double aVertWidth);
    // Variation deltas: no clamping, no Changed (ApplyHorizontalOffset may still notify).
    void VFInc(double aDeltaHorOffset, double aDeltaHorAdvWth, double aDeltaVerOffset,
               double aDeltaVerAdvHgt);
    // The four values become 0 (no Changed).
    void Clear();
    // The six texts become empty.
    void ClearExpressions();
    // UpdateLinkedMetrics, then every metric whose expression failed gets target etValue.
    void ClearInvalidExpressions();
    // Values, targets and texts; not the validity flags, the older LSB or HorDiff. No Changed.
    void Assign(const TOutlineMetrics& aSource);

    // ---- queries
    bool EqualHorizontal(const TOutlineMetrics& aOther) const;
    bool EqualHorizontalSlanted(const TOutlineMetrics& aOther) const;
    // The effective LSB / AW / RSB text is exactly "base()" (RSB: or both LSB and AW are).
    bool UseBaseLeft() const;
    bool UseBaseWidth() const;
    bool UseBaseRight() const;
    // The text that applies to a metric: the glyph's for etGlyph, the layer's for etLayer, empty for
    // etValue.
    std::u16string EffectiveExpression(TExpressionDestination aMetric) const;

    // Evaluates the six expressions in the order LSB, RSB, AW, TSB, BSB, AH and applies the results.
    void UpdateLinkedMetrics();
    // Some metric has an expression in force or was marked failed: UpdateLinkedMetrics has work to do.
    bool HasLinkedMetrics() const;
    // The name resolver handed to the expressions this object evaluates.
    void EvaluateExpressionName(TObjectEx* Sender, TExpressionDestination aDestination,
                                const std::u16string& aFunction, const std::vector<std::u16string>& aParams,
                                bool& aValid, double& aValue);

    // ---- streams (little-endian)
    // Four singles (HorizontalOffset, AW, VerticalOffset, AH), six expression texts, six target bytes.
    void SaveToStreamQM14(TStream& aStream) const;
    // Texts and targets only for generation aVersion > 5. The offset is applied by moving the outline.
    void LoadFromStreamQM14(TStream& aStream, int32_t aVersion);
    // What LoadFromStreamQM14 of the current generation reads back from aSource's SaveToStreamQM14,
    // without the stream: the four values as singles, the texts and the targets.
    void AssignQM14(const TOutlineMetrics& aSource);
    // Six doubles (LSB, RSB, AW, TSB, BSB, AH), six texts, six target bytes.
    void SaveToUniversalStream(TStream& aStream) const;
    void LoadFromUniversalStream(TStream& aStream, double aScale, TGlyphPropertyFlags aGlyphPropertyFlags,
                                 TMetricsPropertyFlags aMetricsPropertyFlags);

    // The layer's outline (nullptr without a layer or after the layer freed it).
    TOutlineBase* Outline() const;

    TBaseGlyphLayer* fParent;
    TNotifyEvent fOnChange;
    double fHorizontalOffset = 0;
    double fAdvanceWidth = 0;
    double fVerticalOffset = 0;
    double fAdvanceHeight = 0;
    TExpressionTarget fTargetLSB = TExpressionTarget::etValue;
    TExpressionTarget fTargetRSB = TExpressionTarget::etValue;
    TExpressionTarget fTargetAW = TExpressionTarget::etValue;
    TExpressionTarget fTargetTSB = TExpressionTarget::etValue;
    TExpressionTarget fTargetBSB = TExpressionTarget::etValue;
    TExpressionTarget fTargetAH = TExpressionTarget::etValue;
    std::u16string fExpressionLSB;
    std::u16string fExpressionRSB;
    std::u16string fExpressionAW;
    std::u16string fExpressionTSB;
    std::u16string fExpressionBSB;
    std::u16string fExpressionAH;
    bool fExpressionValidLSB = true;
    bool fExpressionValidRSB = true;
    bool fExpressionValidAW = true;
    bool fExpressionValidTSB = true;
    bool fExpressionValidBSB = true;
    bool fExpressionValidAH = true;
    double fLegacyQM13LSB = 0;
    double fHorDiff = 0;

protected:
    // Calls fOnChange(this) when assigned.
    void Changed();
    // The layer's glyph goes on its font's list of changed glyphs: its linked metrics are to be looked
    // at again.
    void NoteGlyphChange();

private:
    TExpressionTarget& TargetField(TExpressionDestination aMetric);
    std::u16string& ExpressionField(TExpressionDestination aMetric);
    bool& ExpressionValidField(TExpressionDestination aMetric);
    TDoubleRect InkBox() const;
    TDoubleRect SlantedBox() const;
    TDoubleRect PointBox() const;
    // The members of other glyphs that refer to this layer's glyph move by aDeltaX.
    void MoveReferringMembers(double aDeltaX);
    void MoveLayerOutline(double aDeltaX);
    // The glyph's own text of a metric (empty without a glyph).
    std::u16string GlyphExpression(TExpressionDestination aMetric) const;
    // Evaluates one text; a failure clears the metric's validity flag.
    bool EvaluateLinkedMetric(TExpressionDestination aMetric, const std::u16string& aText, int32_t& aResult);
};

} // namespace qm
