#pragma once
// TScriptSegment: the glyph run of one script, the positionings of that segment in order. It owns them.
//
// Besides the glyphs the segment carries what the layout model needs while it shapes them: the
// position loop of a lookup (run mode and run index), the glyph-skipping tests of the lookup flags, the
// input marks and operate range of context rules, the feature settings of a feature-settings segment,
// the design-space layer and the shaping trace. The engine's own steps (script-specific preparation,
// glyph kinds, cursive alignment, trace snapshots) are virtual hooks that do nothing here.

#include "fontdata/records/font_data_types.h"
#include "fontdata/unicode/script_tags.h"
#include "geometry/point_blocks.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_digest.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "rtl/lists.h"
#include "rtl/thread_clock.h"
#include "variation/layer_instances.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TBaseLayer;
class TGlyphClass;
class TGlyphRun;
class TOTGPOSAnchor;
class TOTGPOSValue;
class TGlyphPositioningList;
class TOTLFDebugActionSubstitution;
class TOTLFDebugData;
class TOTLFDebugGlyphNames;
class TVariationMetrics;
enum class TBidiClass : uint8_t;

enum class TWritingMode : uint8_t { wmHorizontalTB, wmVerticalRL, wmVerticalLR };
enum class TLeftRight : uint8_t { taLeftJustify, taRightJustify };

// Data a lookup derives from the layout model for one run pass and drops when the pass ends (indexes of
// its rules): the model does not change while a segment is shaped, but may change between two passes.
class TRunPassCacheItem {
public:
    TRunPassCacheItem() = default;
    TRunPassCacheItem(const TRunPassCacheItem&) = delete;
    TRunPassCacheItem& operator=(const TRunPassCacheItem&) = delete;
    virtual ~TRunPassCacheItem() = default;
};

// The input positions of one context rule application, in input order. Each application keeps its own,
// so that a nested context rule never overwrites the marks of the rule that called it. A nested lookup
// that inserts or removes glyphs moves them along: AdjustAfterNestedLookup counts the positions in the new
// sequence as HarfBuzz does. The first positions live inside the object, so short rules allocate nothing.
class TContextSequenceMarks {
public:
    TContextSequenceMarks() = default;
    TContextSequenceMarks(const TContextSequenceMarks&) = delete;
    TContextSequenceMarks& operator=(const TContextSequenceMarks&) = delete;

    void Reset() { fCount = 0; }
    void Mark(int32_t aIndex);
    int32_t Count() const { return fCount; }
    // The position of rank aSequence; -1 when there are fewer marks (or aSequence is negative).
    int32_t Position(int32_t aSequence) const {
        return aSequence >= 0 && aSequence < fCount ? Data()[aSequence] : -1;
    }
    int32_t Last() const { return fCount > 0 ? Data()[fCount - 1] : -1; }
    // A nested lookup applied at the mark of rank aSequence changed the glyph count by aDelta. Glyphs it
    // added follow that mark as new marks; glyphs it removed are taken from the marks after it; the later
    // marks move by the difference. aEnd, one past the last input position, moves along and never falls
    // below the mark of rank aSequence.
    void AdjustAfterNestedLookup(int32_t aSequence, int32_t aDelta, int32_t& aEnd);

private:
    static constexpr int32_t kInlineMarks = 32;
    int32_t* Data() { return fHeap.empty() ? fInline : fHeap.data(); }
    const int32_t* Data() const { return fHeap.empty() ? fInline : fHeap.data(); }
    void Reserve(int32_t aCount);

    int32_t fInline[kInlineMarks] = {};
    std::vector<int32_t> fHeap;
    int32_t fCount = 0;
};

class TScriptSegment : public TObjectList<TGlyphPositioning> {
public:
    TScriptSegment();
    explicit TScriptSegment(TOpenTypeScriptTag script);
    // A segment of the run for the layer (nil: the font's default master).
    TScriptSegment(TGlyphRun* aRoot, TOpenTypeScriptTag aScript, TBidiClass aBidiClass, TBaseLayer* aLayer);
    TScriptSegment(const TScriptSegment&) = delete;
    TScriptSegment& operator=(const TScriptSegment&) = delete;
    ~TScriptSegment() override;

    // A run makes and frees a segment per change of script in every line it shapes: segments take the
    // per-thread block storage rather than one heap request each.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    // Creates a positioning of the glyph at the end of the segment and returns it.
    TGlyphPositioning* AddGlyph(TGlyphContainer* glyph, TSmartChar* smartChar = nullptr);
    // Appends the record, which the segment owns from then on, and returns it: Add without the list's
    // notification, which does nothing for an added record here (and no subclass can change that).
    // A run's filling appends every record through it: always inline.
    [[gnu::always_inline]] TGlyphPositioning* AppendRecord(std::unique_ptr<TGlyphPositioning> aRecord) {
        RawItems().push_back(aRecord.get());
        GlyphShown(aRecord->fGlyph);
        return aRecord.release();
    }
    bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
    // The glyphs of the records, summed up, and maybe some whose records are gone: made when first asked
    // for (a segment no lookup is applied to never needs it), then kept up to date glyph by glyph.
    const TGlyphDigest& GlyphDigest() const {
        if (!fGlyphDigestMade) {
            MakeGlyphDigest();
        }
        return fGlyphDigest;
    }
    // A record of the segment shows aGlyph (nil: none) from now on: whatever gives a record another glyph,
    // or adds one, but through the segment, says so.
    void GlyphShown(const TGlyphContainer* aGlyph) {
        if (fGlyphDigestMade) {
            KeepGlyphShown(aGlyph);
        }
    }

    // The segment's shaping pass begins: its trace data takes the next internal index.
    virtual void Start();
    // Trace entries of the data node: "Instance: " and the name the font shows the segment's layer by.
    virtual void StoreInstance();
    // aTitle, ": ", then "/" and every record's glyph name; with aShowOriginal a record of the font's
    // first glyph shows the default glyph name of its code point instead.
    virtual void StoreGlyphNames(const std::u16string& aTitle, bool aShowOriginal);
    // Per record "index extended glyph info" and its ligature and component indexes, into the trace.
    void StoreExtendedGlyphInfo();
    // Character-level preparation before any lookup: mirrored characters in right-to-left text, Thai
    // and Lao AM decomposition, dotted circles before marks that cannot stand where they are, and
    // canonical normalization for the font (NormalizeCanonical).
    virtual void ScriptShapeOpenType();
    // Trace warnings for glyph classes that contradict the Unicode data.
    virtual void ValidateGlyphType();
    // After the lookups: every default-ignorable character that no substitution changed shows the font's
    // space glyph without advance, or is dropped when the font has no space.
    void HideDefaultIgnorables();
    // The language system places marks with a GPOS 'mark' feature: Hebrew then composes no presentation
    // forms.
    void SetGposMarkFeature(bool aValue) { fGposMarkFeature = aValue; }
    // After a right-to-left cursive lookup: every chain that asked for it ends on the baseline.
    virtual void AlignCursive();
    virtual void CalcComponentIndex() {}
    // An Arabic segment without a strong direction becomes Arabic-letter text.
    void FixBidi();
    // The tag is one of "isol", "init", "medi" and "fina" (DoProcess is true for any other).
    static constexpr bool IsJoiningFormFeature(uint32_t aFeatureTag) {
        return aFeatureTag == FeatureTag("isol") || aFeatureTag == FeatureTag("init") ||
               aFeatureTag == FeatureTag("medi") || aFeatureTag == FeatureTag("fina");
    }

    // The run the segment belongs to; nil for a segment made on its own.
    TGlyphRun* Root() const { return fRoot; }
    // The run's time test; a segment of no run has its own limit (SetTimeLimit).
    virtual bool OutOfTime() const;
    // A limit of aTimeout milliseconds from now; 0 or less: no limit.
    void SetTimeLimit(int32_t aTimeout);
    // True when shaping has reached the layout debugger's break point; a segment that no debugger
    // steps through never is.
    virtual bool AtBreakPoint() const;

    // An undetermined segment takes the script and direction of its first determined character.
    void UpdateScriptAndDirection(TOpenTypeScriptTag aScript, TBidiClass aBidiClass);
    // The last record is a line break.
    bool EndsWithNewLine() const;

    // aCount above 0 and, while a context rule's operate range is active, not above (equal to) it.
    bool ValidInputCount(int32_t aCount) const;
    bool ValidInputCountExact(int32_t aCount) const;
    // Walking back from aIndex - 1 over skipped glyphs: the glyph a positioning lookup of the model's
    // kind aLookupKind attaches to (3 mark-to-base, 4 mark-to-mark, 6 mark-to-ligature, 7 cursive);
    // -1 when none.
    int32_t GetPrecedingBaseGlyph(int32_t aIndex, uint16_t aFlags, const TGlyphClass* aFilterClass,
                                  uint8_t aLookupKind) const;
    // The nearest record before (after) aIndex that does not act as a mark and is not transparent.
    TGlyphPositioning* GetNonMarkGlyphPrev(int32_t aIndex) const;
    TGlyphPositioning* GetNonMarkGlyphNext(int32_t aIndex) const;
    // From aIndex back: the first base, ligature or component glyph; -1 when none.
    int32_t GetBaseGlyph(int32_t aIndex) const;
    // From aIndex back: the first ligature; -1 at a base or component or when none.
    int32_t GetLigatureGlyph(int32_t aIndex) const;
    // From aIndex back: the first glyph the flags do not skip; -1 when none.
    int32_t GetMarkGlyph(int32_t aIndex, uint16_t aFlags, const TGlyphClass* aFilterClass) const;

    // A new record of aGlyph at aIndex for the segment's layer, taking over aOrgGlyphPositioning's
    // character data (nil: none).
    TGlyphPositioning* InsertSubGlyph(int32_t aIndex, TGlyphContainer* aGlyph,
                                      const TGlyphPositioning* aOrgGlyphPositioning);
    void AddGlyphPositioning(TGlyphPositioning* aGlyphPositioning);
    // Frees the record at aIndex. Nothing keeps pointing at it: every mark, cursive and pair link to it
    // is cleared, and its smart character points at aReplacement (nil: at nothing).
    void DeleteRecord(int32_t aIndex, TGlyphPositioning* aReplacement);
    // DeleteRecord with aReplacement taking the freed record's place in the list.
    void ReplaceRecord(int32_t aIndex, std::unique_ptr<TGlyphPositioning> aReplacement);

    // The store operations of the lookups: each applies its result and reports the last index it
    // touched to UpdateRunIndex. aItem, aBase and aMark are the model objects that matched (for the
    // trace only).
    void StoreSubstitutionSingle(int32_t aIndex, const void* aItem, TGlyphContainer* aGlyphInput,
                                 TGlyphContainer* aGlyphOutput);
    // The glyph at aIndex gives way to aGlyphOutputs in order (none: it is deleted, with a warning, and a
    // deletion at the run index leaves the glyph moving into its place to the position loop).
    void StoreSubstitutionMultiple(int32_t aIndex, const void* aItem, TGlyphContainer* aGlyphInput,
                                   const std::vector<TGlyphContainer*>& aGlyphOutputs);
    // aComponents: the matched records in order, the first at aIndex.
    void StoreSubstitutionLigature(int32_t aIndex, const void* aItem,
                                   const std::vector<TGlyphPositioning*>& aComponents, bool aIsMarkLigature,
                                   TGlyphContainer* aGlyphOutput);
    void StoreSingle(int32_t aIndex, const void* aItem, TGlyphContainer* aGlyph, const TOTGPOSValue& aValue);
    void StorePair(int32_t aIndex, int32_t aNextIndex, const void* aItem, TGlyphContainer* aGlyphFirst,
                   TGlyphContainer* aGlyphSecond, const TOTGPOSValue& aValueFirst,
                   const TOTGPOSValue& aValueSecond, bool aValueFormat2IsAvailable);
    // Attaches the glyph at aNextIndex to the one at aIndex so that its anchor lands on the target's;
    // with an anchor nil or NULL nothing moves.
    void StoreMark(int32_t aIndex, int32_t aNextIndex, const void* aBase, const void* aMark,
                   TGlyphContainer* aGlyphFirst, TGlyphContainer* aGlyphSecond, int32_t aComponentIndex,
                   const TOTGPOSAnchor* aAnchorFirst, const TOTGPOSAnchor* aAnchorSecond, bool aIsCursive,
                   bool aVerticalAdjustFirst);
    // The text a single or first value record is shown with in the trace.
    std::u16string ValueText(const TOTGPOSValue& aValue) const;
    // The value record is shown as "kern value (n)" of its horizontal advance.
    bool IsKernValue(const TOTGPOSValue& aValue) const;

    // Ligature numbering for mark attachment: the segment's number starts at 1, so the first ligature
    // gets 2.
    void IncLigatureIndex() { ++fLigatureIndex; }
    int32_t CurrentLigatureIndex() const { return fLigatureIndex; }
    // The marks right after aGlyphPositioning become marks of component aComponentIndex of the
    // ligature being formed.
    void SetMarkComponentIndexAfter(TGlyphPositioning* aGlyphPositioning, int32_t aComponentIndex,
                                    bool aLastComponent);
    void SetLigatureIndex(int32_t aIndex);
    // Every record's text, without separators.
    std::u16string ToText() const;

    // ---- screen geometry

    // Places the records from aCurrentPos on (its Left the pen x, Top the baseline, Right where lines
    // wrap), wraps and aligns them, and sets NextPos to where the next segment goes on. aIsNewLine: the
    // line under way has just begun (a glyph there never wraps).
    void CalcPositions(const TRect& aRect, double aScale, const TPointF& aOrigin,
                       const TDoubleRect& aCurrentPos, bool aFirst, bool aSingleLine, bool aAutoWrap,
                       TWritingMode aWritingMode, TLeftRight aAlign, const TVariationMetrics& aActiveMetrics,
                       TGlyphDrawMode aGlyphDrawMode, bool& aIsNewLine);
    // Right for a segment whose first strong character is right-to-left (or that has none and is not
    // left-to-right), else left.
    TLeftRight Alignment() const;
    const TDoubleRect& NextPos() const { return fNextPos; }
    void Scroll(double aX, double aY);
    // Adds aDX to every record's Left.
    void Adjust(double aDX);
    void ResetPositions();
    // Marks first, then other glyphs with outlines, then the cells of glyphs without.
    TGlyphPositioning* GlyphAtPos(const TPointF& aPos, bool aPrecise) const;
    void AddGlyphsInRect(const TRect& aRect, TGlyphPositioningList& aList) const;

    // The position loop of one lookup.
    void SetRunMode(bool aIsReverse) { fRunModeIsReverse = aIsReverse; }
    bool RunModeIsReverse() const { return fRunModeIsReverse; }
    // The last index in reverse mode, else 0.
    void ResetRunIndex();
    // While the run index lies inside the segment; the glyph count is read anew at each call. Both
    // bounds in both modes: a pass that removed glyphs behind a reverse run index must end rather than
    // hand a subtable an index past the last glyph. Asked at every glyph of every lookup's pass: inline.
    bool Running() const { return ValidIndex(fRunIndex); }
    void NextRunIndex() { fRunIndex += fRunModeIsReverse ? -1 : 1; }
    int32_t RunIndex() const { return fRunIndex; }

    // Whether the glyph at aIndex takes part in the feature with the tag: the positional features only
    // where the glyph has that form (PositionalFormApplies), every other feature everywhere. An index
    // outside the segment raises EArgumentOutOfRangeException.
    // Asked for every glyph of every lookup: inline, with the common answer first.
    bool DoProcess(uint32_t aFeatureTag, int32_t aIndex) const {
        if (!ValidIndex(aIndex)) {
            RaiseListIndexError(aIndex, Count());
        }
        return !IsJoiningFormFeature(aFeatureTag) || PositionalFormApplies(aFeatureTag, aIndex);
    }

    // Whether the lookup flags aFlags and the mark filtering set aFilterClass (nil: none) skip the glyph
    // at aIndex, judged by the glyph's used GDEF type: a base under IgnoreBaseGlyphs (0x0002), a
    // ligature under IgnoreLigatures (0x0004), a mark under IgnoreMarks (0x0008) or, with a filtering
    // set, when the set does not hold it. Other kinds are never skipped; the mark attachment type bits
    // are not consulted. An index outside the segment raises EArgumentOutOfRangeException.
    // Asked at nearly every position of every pass, mostly with flags that skip nothing: that answer is
    // inline.
    bool IgnoreGlyph(int32_t aIndex, uint16_t aFlags, const TGlyphClass* aFilterClass) const {
        if (SkipsNoGlyph(aFlags, aFilterClass) && ValidIndex(aIndex)) {
            return false;
        }
        return IgnoreGlyphByType(aIndex, aFlags, aFilterClass);
    }
    // The nearest index after (before) aIndex whose glyph IgnoreGlyph does not skip; -1 when there is
    // none or aIndex + 1 (aIndex - 1) lies outside the segment.
    int32_t GetNextCompGlyph(int32_t aIndex, uint16_t aFlags, const TGlyphClass* aFilterClass) const {
        if (SkipsNoGlyph(aFlags, aFilterClass)) {
            return aIndex >= -1 && aIndex < Count() - 1 ? aIndex + 1 : -1;
        }
        return NextCompGlyphByType(aIndex, aFlags, aFilterClass);
    }
    int32_t GetPrevCompGlyph(int32_t aIndex, uint16_t aFlags, const TGlyphClass* aFilterClass) const;
    // Lookup flags without a skip bit (IgnoreBaseGlyphs, IgnoreLigatures, IgnoreMarks) and no filtering
    // set skip no glyph at all.
    static bool SkipsNoGlyph(uint16_t aFlags, const TGlyphClass* aFilterClass) {
        return (aFlags & 0x000E) == 0 && aFilterClass == nullptr;
    }

    // Direction: left to right unless the bidi class is bcRightToLeft or bcArabicLetter.
    bool LTR() const;
    TBidiClass BidiClass() const { return fBidiClass; }
    // Keeps bcLeftToRight, bcRightToLeft and bcArabicLetter; any other class is stored as bcUnknown.
    void SetBidiClass(TBidiClass aValue);

    // The input marks of the context rule being applied. While a rule application has installed its own
    // marks (SetSequenceMarks), the three act on those; otherwise on the glyphs' InSequence flags.
    void ResetSequence();
    // Marks the glyph at aIndex; an index outside the segment raises EArgumentOutOfRangeException.
    void InSequence(int32_t aIndex);
    // The index of the marked glyph whose 0-based rank among the marked glyphs is aSequence; -1 when
    // there are fewer marked glyphs, aSequence is negative or the mark lies beyond the last glyph.
    int32_t SequenceIndex(int32_t aSequence) const;
    // The marks of the innermost context rule application in progress; nil outside one.
    TContextSequenceMarks* SequenceMarks() const { return fSequenceMarks; }
    void SetSequenceMarks(TContextSequenceMarks* aMarks) { fSequenceMarks = aMarks; }

    // A store operation reports the last index it touched: below the run index the trace receives the
    // warning "Illegal run index update!", above it the run index becomes that index, so that the
    // position loop goes on after the glyphs just produced.
    void UpdateRunIndex(int32_t aIndex) {
        if (aIndex < fRunIndex) [[unlikely]] {
            WarnRunIndexBack();
        } else {
            fRunIndex = aIndex;
        }
    }

    // The run pass of a lookup over the segment (nestable). Data kept for the pass (KeepForRunPass) is
    // freed when the outermost pass ends; RunPassSerial tells passes apart (0 outside a pass, and no two
    // passes of the process share a number), so that a lookup can tell whether data it built belongs to
    // the pass under way.
    void BeginRunPass();
    void EndRunPass();
    uint64_t RunPassSerial() const { return fRunPassSerial; }
    // Hands aItem to the pass under way and returns it; outside a pass raises EArgumentOutOfRangeException
    // (nothing could free it in time).
    TRunPassCacheItem* KeepForRunPass(std::unique_ptr<TRunPassCacheItem> aItem);

    // While a nested lookup of a context rule runs: the input positions it may consume; 0 outside one.
    int32_t OperateRangeLength() const { return fOperateRangeLength; }
    void SetOperateRangeLength(int32_t aValue) { fOperateRangeLength = aValue; }
    bool OperateRangeActive() const { return fOperateRangeLength > 0; }
    // Nesting depth of matched context rules.
    int32_t Depth() const { return fDepth; }
    void SetDepth(int32_t aValue) { fDepth = aValue; }
    // The nested lookups that context rules may still apply in the run pass under way (outside a pass: in
    // the outermost rule application). Lookups that call one another more than once per rule multiply
    // below the depth limit (two calls per rule at depth 100 would be 2^99 applications), so a pass, or
    // an outermost application outside one, may apply 64 per glyph of the segment and at least 16,384,
    // the bound HarfBuzz sets on the work of one buffer.
    void ResetNestedLookupBudget();
    // Takes one nested lookup from the budget; false once it is used up, and the first time the trace
    // gets the warning "Too many nested lookups in this run; the others are not applied".
    bool SpendNestedLookup();

    // Feature settings carried by a feature-settings segment.
    TOpenTypeFeatureTagRecList& FeatureTagsInclude() { return fFeatureTagsInclude; }
    TOpenTypeFeatureTagRecList& FeatureTagsExclude() { return fFeatureTagsExclude; }
    bool ClearCurrentFeatureTags() const { return fClearCurrentFeatureTags; }
    void SetClearCurrentFeatureTags(bool aValue) { fClearCurrentFeatureTags = aValue; }
    bool FeatureTagsOnly() const { return fFeatureTagsOnly; }
    void SetFeatureTagsOnly(bool aValue) { fFeatureTagsOnly = aValue; }
    // Applies the settings to the caller's list in place: emptied when ClearCurrentFeatureTags, then
    // FeatureTagsInclude added (each tag once) and FeatureTagsExclude removed.
    void OverrideFeatureSettings(TOpenTypeFeatureTagRecList& aFeatureTags) const;

    // The design-space layer whose location the segment's glyphs and feature variations use (owned,
    // never nil; empty until a layer is set).
    TBaseLayerInstance* LayerInstance() const { return &fLayerInstance; }
    // The segment's part of the shaping trace (never nil).
    TOTLFDebugData* DebugData() const { return fDebugData; }

    // The segment's script.
    TOpenTypeScriptTag Script;
    // Number of matched context rules currently applying their nested lookups.
    int32_t fDepth = 0;
    // Input positions left to a nested lookup of a context rule; 0 outside one.
    int32_t fOperateRangeLength = 0;

protected:
    // Final: records are added (AppendRecord) and freed (the destructor) without it.
    void Notify(TGlyphPositioning* const& aItem, TCollectionNotification aAction) final {
        if (aAction == TCollectionNotification::cnAdded && aItem != nullptr) {
            GlyphShown(aItem->fGlyph);
        }
        TObjectList<TGlyphPositioning>::Notify(aItem, aAction);
    }

private:
    // The positional forms "isol", "init", "medi" and "fina" of the record at aIndex (a valid index) for
    // Arabic-type joining (right-to-left segments) and for Latin words ("latn").
    bool PositionalFormApplies(uint32_t aFeatureTag, int32_t aIndex) const;
    // UpdateRunIndex's warning, for an index below the run index.
    void WarnRunIndexBack();
    // IgnoreGlyph and GetNextCompGlyph where the flags or a filtering set may skip glyphs (and for an
    // index outside the segment).
    bool IgnoreGlyphByType(int32_t aIndex, uint16_t aFlags, const TGlyphClass* aFilterClass) const;
    int32_t NextCompGlyphByType(int32_t aIndex, uint16_t aFlags, const TGlyphClass* aFilterClass) const;

    TGlyphRun* fRoot = nullptr;
    int32_t fLigatureIndex = 1;
    // Some record links to another (pair, mark or cursive): deleting a record must then clear links.
    bool fHasLinks = false;
    mutable TGlyphDigest fGlyphDigest;
    mutable bool fGlyphDigestMade = false;
    void MakeGlyphDigest() const;
    // aDigest becomes the segment's, kept up to date from now on.
    void KeepGlyphDigest(const TGlyphDigest& aDigest) const;
    // GlyphShown once the digest is made: the digest takes the glyph, and so do the glyphs shown since the
    // last names where those are kept.
    void KeepGlyphShown(const TGlyphContainer* aGlyph);
    // With the trace recording, the glyphs records were given since the glyphs were last named
    // (NameGlyphs, which makes the digest), the first fShownSinceNamed of fShown (-1: not kept, as before
    // the first names or after more than fit): the next names need only name those anew.
    static constexpr int32_t kShownKept = 16;
    int32_t fShownSinceNamed = -1;
    std::array<const TGlyphContainer*, kShownKept> fShown;
    TDoubleRect fNextPos;
    // What the placement learnt of a horizontal line for its layout.
    struct TPlacedLine;
    // Wraps and aligns the placed records and sets every record's Top and Bottom from its Base.
    void LayoutHorizontal(const TRect& aRect, const TPointF& aOrigin, TDoubleRect aLine, bool aFirst,
                          bool aSingleLine, bool aAutoWrap, TLeftRight aAlign, double aLineAdvance,
                          const TPlacedLine& aPlaced, bool& aIsNewLine);
    void LayoutVertical(const TRect& aRect, TDoubleRect aLine, bool aSingleLine, bool aAutoWrap,
                        double aLineAdvance, bool& aIsNewLine);
    void MoveRecords(int32_t aFrom, int32_t aTo, double aDX, double aDY);
    // A substitution action of the trace for the record at aIndex; nil with recording off or without a
    // subtable node to hold it.
    TOTLFDebugActionSubstitution* StoreSubstitutionAction(int32_t aIndex, const void* aItem);
    static void AttachAction(TGlyphPositioning* aRecord, TOTLFDebugActionSubstitution* aAction);
    // Clears every link to aRecord and moves its smart character on to aReplacement, before it is freed.
    void LetGoOf(const TGlyphPositioning* aRecord, TGlyphPositioning* aReplacement);
    // A record of aGlyph for the segment's layer that replaces aOld: its character data and its ligature
    // and component indexes.
    std::unique_ptr<TGlyphPositioning> SubstituteRecord(TGlyphContainer* aGlyph, TGlyphPositioning* aOld);
    // aRecord (of the segment) becomes, where it stands, what SubstituteRecord(aGlyph, aRecord) would make
    // with aRecord's actions, once what linked to it has let go of it.
    void SubstituteInPlace(TGlyphPositioning* aRecord, TGlyphContainer* aGlyph);
    void MirrorCharacters();
    void DecomposeAM();
    void InsertDottedCircles();
    // Canonical normalization as far as the font has the characters (HarfBuzz's rules): decomposition of
    // characters the font lacks and of clusters with marks, marks put in canonical order, composition
    // where the font has the composed character.
    void NormalizeCanonical();
    void DecomposeForFont();
    // False when the segment has no mark; else aClasses holds every record's reordering class (0 for
    // records that are no marks), for ComposeForFont.
    bool ReorderMarks(std::vector<uint8_t>& aClasses);
    void ComposeForFont(std::vector<uint8_t>& aClasses);
    // A new record of the code point at aIndex, showing aGlyph, for aSmartChar (nil: none).
    TGlyphPositioning* InsertCharacterRecord(int32_t aIndex, int32_t aCodePoint, TGlyphContainer* aGlyph,
                                             TSmartChar* aSmartChar);
    // Held in the segment itself: a line makes and frees a segment per change of script.
    mutable TBaseLayerInstance fLayerInstance;
    // The trace is the segment's own until a glyph run's trace takes segments' traces over.
    std::unique_ptr<TOTLFDebugData> fOwnedDebugData;
    TOTLFDebugData* fDebugData = nullptr;
    // The glyph names the trace keeps for the records' glyphs as they were last named (NameGlyphs), and
    // the pass over the records that made them (TSeenGlyphs): the same glyphs named again share them,
    // and the glyph class checks take the glyphs from them.
    const TOTLFDebugGlyphNames* fNamedNames = nullptr;
    uint64_t fNamedPass = 0;
    // New names of the records' glyphs, each glyph's name kept at its first record, which become the
    // last names; aShowOriginal as for StoreGlyphNames. With aLast, the last names (whose glyphs keep
    // their names): the names of their glyphs are taken from them. With aMeetAll false, the pass may meet
    // only the glyphs shown since the last names where the segment kept them: it then leaves no glyphs
    // for the glyph checks (TSeenGlyphs::MetBy).
    const TOTLFDebugGlyphNames* NameGlyphs(bool aShowOriginal, bool aLast = false, bool aMeetAll = true);
    // The records show one for one the glyphs of the last names, whether or not as line breaks.
    bool ShowsNamedGlyphs() const;
    int32_t MarkAdvanceWidth(TGlyphContainer* aGlyph);
    TOpenTypeFeatureTagRecList fFeatureTagsInclude;
    TOpenTypeFeatureTagRecList fFeatureTagsExclude;
    bool fClearCurrentFeatureTags = false;
    bool fGposMarkFeature = false;
    bool fFeatureTagsOnly = false;
    TBidiClass fBidiClass{};
    int32_t fRunIndex = 0;
    bool fRunModeIsReverse = false;
    TSteadyTimeLimit fTimeLimit;
    TContextSequenceMarks* fSequenceMarks = nullptr;
    int64_t fNestedLookupsLeft = 0;
    bool fNestedLookupsWarned = false;
    int32_t fRunPassLevel = 0;
    uint64_t fRunPassSerial = 0;
    std::vector<std::unique_ptr<TRunPassCacheItem>> fRunPassItems;
};

// One run pass over a segment for the lifetime of the object, ended also by an exception.
class TScriptSegmentRunPass {
public:
    explicit TScriptSegmentRunPass(TScriptSegment* aSegment) : fSegment(aSegment) {
        fSegment->BeginRunPass();
    }
    TScriptSegmentRunPass(const TScriptSegmentRunPass&) = delete;
    TScriptSegmentRunPass& operator=(const TScriptSegmentRunPass&) = delete;
    ~TScriptSegmentRunPass() { fSegment->EndRunPass(); }

private:
    TScriptSegment* fSegment;
};

} // namespace qm
