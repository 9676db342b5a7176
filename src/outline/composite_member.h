#pragma once
// TCompositeMember: the reference of one outline to another glyph, "draw glyph G here, transformed by
// this matrix", with everything a TrueType composite record can say (2x2 matrix, offsets or matched
// points, the round, use-my-metrics, overlap and offset-scaling flags) plus OppositeDirection, which
// makes the referenced contours count reversed. TOutlineComponents is the reference list of the members
// of one outline, on which the layer compatibility tests run.
//
// The matrix maps (x, y) to (xScale*x + scale10*y + offsetX, scale01*x + yScale*y + offsetY): scale01 is
// x's share of y, fontTools' transform[0][1] and UFO's xyScale.

#include "fontdata/kinds/issue_kinds.h"
#include "fontdata/records/font_data_types.h"
#include "rtl/lists.h"

#include <cstdint>
#include <string>

namespace qm {

class TBaseLayer;
class TGlyphContainer;
class TOutlineContours;
class TStream;

class TCompositeMember {
public:
    // The bytes of the stored forms.
    static constexpr int32_t kOlderFormSize = 62;
    static constexpr int32_t kElementFormSize = 77;

    TCompositeMember() = default;
    TCompositeMember(const TCompositeMember&) = delete;
    TCompositeMember& operator=(const TCompositeMember&) = delete;

    // Not owned; nil until resolved.
    TGlyphContainer* fGlyph = nullptr;
    // The index as read or as last set together with the glyph; resolves fGlyph after loading.
    uint16_t GlyphIndexOrg = 0;
    // False: placed by matching point Match1 of the composite with point Match2 of the component.
    bool AreXYValues = true;
    bool UseRound = false;
    bool UseMetrics = false;
    double xScale = 1.0;
    double yScale = 1.0;
    double scale01 = 0.0; // x's share of y
    double scale10 = 0.0; // y's share of x
    double offsetX = 0.0;
    double offsetY = 0.0;
    // Point numbers of matched-point placement. 32 bits: a composite's point numbers go past 127 (in
    // eight bits point 200 would turn into -56).
    int32_t Match1 = 0;
    int32_t Match2 = 0;
    bool OverlapCompound = false;
    bool ScaledComponentOffset = false;
    bool UnscaledComponentOffset = false;
    bool OppositeDirection = false;

    // Glyph reference.
    void SetGlyph(TGlyphContainer* aGlyph) { fGlyph = aGlyph; }
    // fGlyph and the glyph's current index.
    void SetGlyphAndIndex(TGlyphContainer* aGlyph);

    // The six values as a matrix (row 2 is 0, 0, 1); the setter reads the first two rows only.
    TCM Matrix() const;
    void SetMatrix(const TCM& aMatrix);

    // GlyphIndexOrg, the six matrix values and OppositeDirection; neither the glyph nor the flags nor
    // the match points.
    void Assign(const TCompositeMember& aSource);
    // Assign, then the glyph.
    void AssignEx(const TCompositeMember& aSource);
    // The glyf component flags a member keeps from the record read: UseRound, UseMetrics,
    // OverlapCompound, ScaledComponentOffset and UnscaledComponentOffset. A copy of a whole element
    // takes them, so that a font written from a copy of its glyphs keeps its components' flags.
    void AssignFlags(const TCompositeMember& aSource);
    // The same glyph object and SameMatrix.
    bool Equals(const TCompositeMember& aOther) const;
    // The four scale terms each within SameValueCoarse; offsets not compared.
    bool SameScale(const TCompositeMember& aOther) const;

    bool Is2By2() const;
    bool IsScaled() const;
    // The matrix, offsets rounded, is exactly the identity.
    bool IdentityMatrix() const;
    bool ScaleOutOfBounds() const;
    bool OutOfBounds() const;

    void Move(double aDiffX, double aDiffY);
    // Scales to 1, the rest of the matrix to 0, UseMetrics off; glyph, index and other flags stay.
    void Reset();
    void RoundOffset();
    void RoundOffsetEx(int32_t aDecimals);
    // The member's matrix becomes aMatrix x own: the member maps first, then aMatrix.
    void TransMatrix(const TCM& aMatrix);
    // TransMatrix, keeping the member's own xScale and yScale (as single-precision values): member
    // positions follow an outline-wide scaling, member sizes do not.
    void TransMatrixEx(const TCM& aMatrix);

    // Appends the referenced glyph, fully decomposed at aBaseLayer's location, to aOutlineContours,
    // transformed by Matrix and reversed when OppositeDirection is set. This is the descent into the
    // member's glyph: it opens the TComponentWalk guard for it itself (callers do not), so a glyph on
    // the current path or past the depth limit is skipped with a warning. A member without a glyph
    // appends nothing.
    void ConvertCompositeIndexToSimpleEx(TOutlineContours& aOutlineContours, TBaseLayer* aBaseLayer) const;

    // The status-bar line: glyph name, position, and rotation, skew and scale where they are not neutral,
    // in the user's number format.
    std::u16string Info() const;

    // The 62-byte older form (read only): GlyphIndexOrg and the match points big-endian, the doubles
    // little-endian. OppositeDirection keeps its value; each match point keeps its stored low byte,
    // unsigned. A short stream raises EReadError naming the field.
    void LoadFromStream(TStream& aStream);
    // The 77-byte element form: glyph index (Integer), Matrix row by row (nine doubles),
    // OppositeDirection (byte); little-endian. Saving needs the glyph (FontException without one);
    // loading keeps GlyphIndexOrg's low 16 bits and leaves the flags and match points as in a new member.
    void SaveToStreamEx(TStream& aStream) const;
    void LoadFromStreamEx(TStream& aStream);
    // The clipboard form: the glyph's name (Integer count and UTF-16 code units), Matrix row by row,
    // OppositeDirection. Saving needs the glyph (FontException without one). The reader gives the name
    // back to the caller, who resolves it in the target font.
    void SaveToStreamUniversal(TStream& aStream) const;
    void LoadFromStreamUniversal(TStream& aStream, std::u16string& aGlyphName);
};

// The member's glyph, or nil (also for a nil member).
TGlyphContainer* GetMemberGlyph(const TCompositeMember* aMember);

// The members of one outline in element order; refers to them, frees nothing.
class TOutlineComponents : public TList<TCompositeMember*> {
public:
    // [lciOutlines] for different counts; [lciOutlines, lciOutlineGlyphMismatch] at the first pair of
    // different glyphs; [lciOutlineGlyphMatrix] at the first pair failing SameScale; else [].
    TInterpolationIssues Compatible(const TOutlineComponents& aOutlineComponents) const;
    // [lciOutlineGlyphSwapped] when two members of one glyph sit in swapped order in the other list.
    // The other list needs at least as many members (run Compatible first); a shorter one raises the
    // list's EArgumentOutOfRangeException.
    TInterpolationIssuesExtended CompatibleExtended(const TOutlineComponents& aOutlineComponents) const;
    void ResetUseMyMetrics();
};

} // namespace qm
