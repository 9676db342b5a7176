#pragma once
// TGlyphPositioning: one positioned glyph of a shaped run, linked to the glyph of the font document it
// shows, to the script segment it belongs to and to the smart-text item it came from (if any). It
// holds what the engine learns of the glyph: its character's Unicode data, its metrics at the
// segment's layer, the positioning results and its links to the glyphs it is attached to.

#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/unicode/open_type_joining_types.h"
#include "foundation/settings_enums.h"
#include "rtl/geometry_types.h"
#include "rtl/lists.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TBaseLayer;
class TGlyphLayerNew;
class TGlyphContainer;
class TLayerInstance;
class TScriptSegment;
class TSmartChar;
class TUnicodeMapping;
class TOTGPOSValue;
enum class TBidiClass : uint8_t;
enum class TGeneralCategory : uint8_t;

class TOTLFDebugBase;

// The trace actions that touched one glyph record, in order. The list does not own them: they live in
// the run's trace tree, which is freed after the records.
class TOTLFDebugActionList {
public:
    void Add(TOTLFDebugBase* aAction) { fItems.push_back(aAction); }
    // Appends every action of aOther, in order.
    void AddAll(const TOTLFDebugActionList& aOther) { fItems.append(aOther.fItems); }
    // The same, taking them from aOther, which is left empty.
    void TakeAll(TOTLFDebugActionList& aOther) { fItems.take(aOther.fItems); }
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    TOTLFDebugBase* Items(int32_t aIndex) const;
    TOTLFDebugBase* Last() const { return fItems.empty() ? nullptr : fItems.back(); }
    // One of the actions has the internal index of aOTLFDebugBase.
    bool Involve(const TOTLFDebugBase* aOTLFDebugBase) const;

private:
    // Most records are touched by one or two actions: those stay in the record, more go to the heap.
    class TItems {
    public:
        TItems() = default;
        TItems(const TItems&) = delete;
        TItems& operator=(const TItems&) = delete;

        size_t size() const { return fSize; }
        bool empty() const { return fSize == 0; }
        TOTLFDebugBase* operator[](size_t aIndex) const { return data()[aIndex]; }
        TOTLFDebugBase* back() const { return data()[fSize - 1]; }
        TOTLFDebugBase* const* begin() const { return data(); }
        TOTLFDebugBase* const* end() const { return data() + fSize; }
        void push_back(TOTLFDebugBase* aAction) {
            if (fSize == capacity()) {
                Grow(fSize + 1);
            }
            data()[fSize++] = aAction;
        }
        void append(const TItems& aOther) {
            if (aOther.fSize == 0) {
                return;
            }
            if (fSize + aOther.fSize > capacity()) {
                Grow(fSize + aOther.fSize);
            }
            std::copy(aOther.begin(), aOther.end(), data() + fSize);
            fSize += aOther.fSize;
        }
        // append, then aOther is emptied; an empty list takes aOther's heap block as it is.
        void take(TItems& aOther) {
            if (fSize == 0 && aOther.fHeap != nullptr) {
                fHeap = std::move(aOther.fHeap);
                fHeapCapacity = aOther.fHeapCapacity;
                fSize = aOther.fSize;
            } else {
                append(aOther);
            }
            aOther.fSize = 0;
        }

    private:
        static constexpr uint32_t kInline = 2;
        TOTLFDebugBase** data() { return fHeap != nullptr ? fHeap.get() : fInline; }
        TOTLFDebugBase* const* data() const { return fHeap != nullptr ? fHeap.get() : fInline; }
        size_t capacity() const { return fHeap != nullptr ? fHeapCapacity : kInline; }
        // Room for at least aCount, at least twice the room there was.
        void Grow(size_t aCount) {
            const size_t room = std::max(aCount, 2 * capacity());
            auto heap = std::make_unique<TOTLFDebugBase*[]>(room);
            std::copy(begin(), end(), heap.get());
            fHeap = std::move(heap);
            fHeapCapacity = static_cast<uint32_t>(room);
        }

        // Everything 0 in a new list: no heap block, the room in place.
        std::unique_ptr<TOTLFDebugBase*[]> fHeap;
        TOTLFDebugBase* fInline[kInline] = {};
        uint32_t fSize = 0;
        // The room of fHeap, when there is one.
        uint32_t fHeapCapacity = 0;
    };
    TItems fItems;
};

// What a record takes from its character's Unicode data. Looking it up costs several searches of the
// Unicode tables, so a run filling many records looks each code point up once (TGlyphRun).
struct TCharacterData {
    const TUnicodeMapping* Mapping = nullptr;
    TOpenTypeJoiningTypes JoiningType = TOpenTypeJoiningTypes::OTJTNonJoining;
    // The data of aCodePoint (-1: none).
    static TCharacterData Of(int32_t aCodePoint);
    // Of(aCodePoint).Mapping alone.
    static const TUnicodeMapping* MappingOf(int32_t aCodePoint);
};

// A glyph's own layer that a record shows, with the metrics the record takes from it.
struct TRecordLayer {
    TGlyphLayerNew* Layer = nullptr;
    int16_t XPlacement = 0;
    int32_t LeftSideBearing = 0;
    int32_t AdvanceWidth = 0;
    // The metrics of aLayer (nil: none, all 0).
    static TRecordLayer Of(TGlyphLayerNew* aLayer);
};

// What a new record of a character takes from the character and from the layer it shows, worked out
// once for the many records of that character (TGlyphRun keeps one per character it has seen).
struct TRecordImage {
    TGlyphContainer* Glyph = nullptr;
    TGlyphLayerNew* InstanceLayer = nullptr;
    const TUnicodeMapping* UnicodeMapping = nullptr;
    int32_t OriginalCodepoint = -1;
    int32_t AdvanceWidth = 0;
    int32_t LeftSideBearing = 0;
    int16_t XPlacementVal = 0;
    TGeneralCategory OriginalGeneralCategory{};
    TBidiClass BidiClass{};
    TOpenTypeJoiningTypes JoiningType = TOpenTypeJoiningTypes::OTJTUndefined;
    bool IncludeGSUB = true;
};

class TGlyphPositioning final {
public:
    TGlyphPositioning() = default;
    // A record of the glyph at the segment's layer, standing for no character.
    TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph, TSmartChar* smartChar = nullptr);
    // A record of the glyph at aLayer (nil: the font's default master) for the code point (-1: none).
    TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph, TBaseLayer* aLayer,
                      TSmartChar* smartChar, int32_t aOriginalCodepoint);
    // The same with the code point's data looked up already (TCharacterData::Of(aOriginalCodepoint)).
    TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph, TBaseLayer* aLayer,
                      TSmartChar* smartChar, int32_t aOriginalCodepoint, const TCharacterData& aCharacter);
    // The same with the layer shown looked up already as well (the run's RecordLayer(glyph, aLayer);
    // the glyph has layers).
    TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph, TBaseLayer* aLayer,
                      TSmartChar* smartChar, int32_t aOriginalCodepoint, const TCharacterData& aCharacter,
                      const TRecordLayer& aShown);
    // A record that replaces aOrgGlyphPositioning (nil: none): it takes that record's smart character,
    // general category, joining type and bidi class, and the glyph's preferred code point (its Unicode
    // data from the run's characters, when the segment belongs to a run).
    TGlyphPositioning(TScriptSegment* scriptSegment, TGlyphContainer* glyph, TBaseLayer* aLayer,
                      const TGlyphPositioning* aOrgGlyphPositioning);
    TGlyphPositioning(const TGlyphPositioning&) = delete;
    TGlyphPositioning& operator=(const TGlyphPositioning&) = delete;
    ~TGlyphPositioning();

    // A run makes and frees a record per glyph for every line it shapes: freed records are kept per
    // thread (up to a bound) for the next ones rather than handed back to the heap each time.
    static void* operator new(size_t aSize);
    static void operator delete(void* aPointer, size_t aSize);

    int32_t OriginalCodepoint() const { return fOriginalCodepoint; }
    bool IsNewLine() const { return fOriginalCodepoint == 10; }
    bool IsSpaceChar() const;
    const TUnicodeMapping* UnicodeMapping() const { return fUnicodeMapping; }
    TGeneralCategory OriginalGeneralCategory() const { return fOriginalGeneralCategory; }
    TBidiClass BidiClass() const { return fBidiClass; }
    void SetBidiClass(TBidiClass aValue) { fBidiClass = aValue; }
    TOpenTypeJoiningTypes JoiningType() const { return fJoiningType; }
    void SetJoiningType(TOpenTypeJoiningTypes aValue) { fJoiningType = aValue; }
    // The glyph's used GDEF class now (gotUnassigned without a glyph).
    TGlyphOpenTypeType OrgOTTypeUsed() const;
    // The glyph's outline and metrics at the segment's layer (nil for a record without a glyph).
    TGlyphLayerNew* InstanceLayer() const { return fInstanceLayer; }

    // 0 for a line break and for a glyph that was a mark when the record was made.
    int32_t AdvanceWidth() const {
        return IsNewLine() || fOrgOTTypeUsed == TGlyphOpenTypeType::gotMark ? 0 : fAdvanceWidth;
    }
    // 0 while the glyph acts as a mark.
    int32_t LeftSideBearing() const;
    bool ActsAsMark() const;
    // By the Unicode category of the glyph's preferred code point (nonspacing, enclosing mark, format);
    // ActsAsMark when that code point has no data.
    bool ActsAsMark2() const;
    // 0 for a mark, else the advance width with the accumulated advance adjustment.
    int32_t TotalBaseWidth() const;

    int16_t XAdvance() const { return fXAdvance; }
    int16_t YAdvance() const { return fYAdvance; }
    int16_t XPlacementVal() const { return fXPlacementVal; }
    int16_t XPlacementMrk() const { return fXPlacementMrk; }
    int16_t YPlacement() const { return fYPlacement; }
    // Adds the value record's four adjustments.
    void SetLayoutPosValue(const TOTGPOSValue& aValue);
    // Attaches this record to aBase with the offset (aDiffX, aDiffY) in font units: as the next glyph
    // of aBase's cursive chain when aIsCursive, else as a mark on aBase.
    void SetLayoutPosMark(TGlyphPositioning* aBase, int32_t aDiffX, int32_t aDiffY, bool aIsCursive,
                          bool aVerticalAdjustFirst);
    // The record now belongs to aSegment and shows its glyph at aLayer: a record moved between segments
    // takes the metrics of its new segment's layer.
    void MoveToSegment(TScriptSegment* aSegment, TBaseLayer* aLayer);
    // Shows aGlyph instead, at aLayer; the record keeps its character and everything else. The segment
    // is told (TScriptSegment::GlyphShown), as for BecomeSubstitute.
    void ReplaceGlyph(TGlyphContainer* aGlyph, TBaseLayer* aLayer);
    // Becomes, field for field, the record a substitution makes for aGlyph in its place (the constructor
    // from an original record, with this record's ligature and component indexes and actions): what it
    // took from its character stays, everything the engine learnt of it since starts afresh. Records
    // that link to it must let go of it first, as they would of a freed one.
    void BecomeSubstitute(TScriptSegment* aScriptSegment, TGlyphContainer* aGlyph, TBaseLayer* aLayer);
    // Puts the last record of its cursive chain that asked for alignment on the baseline.
    void CursForceBaseline();
    // Forgets every link to aRecord (which is about to be freed).
    void UnlinkFrom(const TGlyphPositioning* aRecord);

    TGlyphPositioning* PlacementGlyphMarkPos() const { return fPlacementGlyphMarkPos; }
    TGlyphPositioning* ConnectGlyphCursPrev() const { return fConnectGlyphCursPrev; }
    TGlyphPositioning* ConnectGlyphCursNext() const { return fConnectGlyphCursNext; }
    TGlyphPositioning* PlacementGlyphAdjkPos() const { return fPlacementGlyphAdjkPos; }
    void SetPlacementGlyphAdjkPos(TGlyphPositioning* aValue) { fPlacementGlyphAdjkPos = aValue; }
    // The first record of the cursive chain this one belongs to (itself without a predecessor). The
    // walk stops at a record met before, so a chain that loops back on itself still ends.
    TGlyphPositioning* CursiveChainStart();
    // The record of this one's cursive chain that stays on the baseline.
    TGlyphPositioning* CursiveChainRoot();

    int32_t LigatureIndex() const { return fLigatureIndex; }
    void SetLigatureIndex(int32_t aValue) { fLigatureIndex = aValue; }
    int32_t ComponentIndex() const { return fComponentIndex; }
    void SetComponentIndex(int32_t aValue) { fComponentIndex = aValue; }
    // A mark that follows a ligature's last component without having belonged to it: it attaches to
    // the ligature's last anchored component, however many components the ligature's anchors have.
    bool TrailsLigature() const { return fTrailsLigature; }
    void SetTrailsLigature(bool aValue) { fTrailsLigature = aValue; }
    bool IsCurrent() const { return fIsCurrent; }
    void SetIsCurrent(bool aValue) { fIsCurrent = aValue; }

    // ---- screen geometry, written by the run's position calculation

    double Left() const { return fLeft; }
    double Right() const { return fRight; }
    double Base() const { return fBase; }
    double Top() const { return fTop; }
    double Bottom() const { return fBottom; }
    int32_t LineHeight() const { return fLineHeight; }
    double Scale() const { return fScale; }
    TGlyphDrawMode GlyphDrawMode() const { return fGlyphDrawMode; }
    // Moves the cell: Left and Right by aX, Base, Top and Bottom by aY.
    void Scroll(double aX, double aY);
    // Left, Base and the positioning values back to 0; the outline box is forgotten.
    void ResetPosition();
    void ForgetOutlineBox() { fOutlineBoxSerial = 0; }
    // The screen box of the glyph's outline for its draw mode (computed on first use).
    TDoubleRect OutlineBoundingBox();
    // The layer the record shows has outlines.
    bool HasOutlines() const;
    // aPos (in font units) times Scale lies in the outline box (in the cell), edges included.
    bool InBoundingBox(const TPointF& aPos);
    bool InCell(const TPointF& aPos) const;
    // In the outline box, and with aPrecise on the outline itself.
    bool GlyphAtPos(const TPointF& aPos, bool aPrecise);
    // The outline box, rounded, overlaps aRect (shared edges do not count).
    bool GlyphInRect(const TRect& aRect);
    // The cell, each edge rounded.
    TRect SelectedRect() const;
    TPointF GetGlyphDrawPos() const { return {static_cast<float>(fLeft), static_cast<float>(fBase)}; }

    // "newline" for a line break, else the glyph's name.
    std::u16string GlyphName() const;
    // For the trace: "name glyphtype: class pos(left, base) lsb: .. aw: .. xy(..) wh(..)", and the
    // shorter "name (class) :xy (..) wh (..)" of the positioning offsets.
    std::u16string ExtendedGlyphInfo() const;
    std::u16string PositioningToText() const;
    // "/" and the glyph name for a record without a code point, else the code point's text.
    std::u16string ToText() const;

    // The trace actions that touched the record; the last of them, or nil.
    TOTLFDebugActionList& Actions() { return fActions; }
    const TOTLFDebugActionList& Actions() const { return fActions; }
    TOTLFDebugBase* LastAction() const { return fActions.Last(); }

    // The fields are laid out by use: what making a record writes and shaping reads first, then the
    // links and actions, then the screen geometry, then what few records use (an interpolated layer of
    // their own, the outline box).

    // The smart-text item the glyph came from; nullptr for none.
    TSmartChar* fSmartChar = nullptr;
    // The segment whose positionings this one is part of (not owned).
    TScriptSegment* fScriptSegment = nullptr;
    // The glyph of the font document (not owned).
    TGlyphContainer* fGlyph = nullptr;
    // The glyph belongs to the input sequence of the context rule matched last (true when made).
    bool InSequence = true;
    // False for a glyph that substitutions and script preparation leave alone.
    bool IncludeGSUB = true;
    // The record stays on the baseline of its cursive chain, whose other records hang from it (set on
    // one record of a chain only; none: the chain's first record).
    bool fCursiveAdjust = false;
    bool NeedsCursAlignment = false;
    TGlyphDrawMode fGlyphDrawMode = TGlyphDrawMode::gdmMonochrome;

private:
    // Position calculation and tabular figures write the positioning values.
    friend class TGlyphRun;
    friend class TScriptSegment;

    // A record of the character aImage was made for, in aScriptSegment, without a smart character.
    TGlyphPositioning(TScriptSegment* aScriptSegment, const TRecordImage& aImage) noexcept;
    // What a record of aGlyph for aOriginalCodepoint, showing aShown, starts with (as the constructors
    // set it; a layer interpolated for the record is not in it).
    static TRecordImage ImageOf(TGlyphContainer* aGlyph, int32_t aOriginalCodepoint,
                                const TCharacterData& aCharacter, const TRecordLayer& aShown);
    // A record made from aImage, from the thread's kept records when there are any.
    static std::unique_ptr<TGlyphPositioning> Make(TScriptSegment* aScriptSegment,
                                                   const TRecordImage& aImage);
    // Frees the records, as delete of each would.
    static void FreeRecords(TGlyphPositioning* const* aRecords, size_t aCount) noexcept;

    void Assign(const TRecordImage& aImage);
    void Init(int32_t aOriginalCodepoint, const TCharacterData& aCharacter);
    void InitLayer(TBaseLayer* aLayer);
    // What a record replacing another takes from its glyph (fGlyph) at aLayer: its used class, its
    // preferred code point with that code point's Unicode data, and its layer and metrics.
    void ShowSubstitute(TBaseLayer* aLayer);
    // InitLayer with what the glyph's layers show at aLayer (Layer nil: a layer is interpolated).
    void InitShownLayer(const TRecordLayer& aShown, TBaseLayer* aLayer);
    // InitShownLayer for a record just made, which owns no instance yet.
    void SetShownLayer(const TRecordLayer& aShown, TBaseLayer* aLayer);
    // The layer interpolated for the record at aLayer, owned by it, and its metrics.
    TRecordLayer OwnInstance(TBaseLayer* aLayer);

    // The glyph's own layer for the segment's layer is only pointed at; a layer interpolated for the
    // record is owned through its instance (fOwnedInstance).
    TGlyphLayerNew* fInstanceLayer = nullptr;
    const TUnicodeMapping* fUnicodeMapping = nullptr;
    int32_t fOriginalCodepoint = -1;
    int32_t fAdvanceWidth = 0;
    int32_t fLeftSideBearing = 0;
    TGeneralCategory fOriginalGeneralCategory{};
    TBidiClass fBidiClass{};
    TOpenTypeJoiningTypes fJoiningType = TOpenTypeJoiningTypes::OTJTUndefined;
    TGlyphOpenTypeType fOrgOTTypeUsed = TGlyphOpenTypeType::gotUnassigned;
    int16_t fXAdvance = 0;
    int16_t fYAdvance = 0;
    int16_t fXPlacementVal = 0;
    int16_t fXPlacementMrk = 0;
    int16_t fYPlacement = 0;
    bool fIsCurrent = false;
    int32_t fLigatureIndex = 0;
    int32_t fComponentIndex = 0;
    bool fTrailsLigature = false;

public:
    // Written by position calculation with the screen geometry below; here it fills the room before
    // the links.
    int32_t fLineHeight = 0;

private:
    TGlyphPositioning* fPlacementGlyphMarkPos = nullptr;
    TGlyphPositioning* fConnectGlyphCursPrev = nullptr;
    TGlyphPositioning* fConnectGlyphCursNext = nullptr;
    TGlyphPositioning* fPlacementGlyphAdjkPos = nullptr;
    TOTLFDebugActionList fActions;

public:
    double fLeft = 0;
    double fRight = 0;
    double fBase = 0;
    double fTop = 0;
    double fBottom = 0;
    double fScale = 0;

private:
    std::unique_ptr<TLayerInstance> fOwnedInstance;
    TDoubleRect fOutlineBoundingBox;
    // 0 while no outline box is kept, else 1 + the positions serial of the record's run (0 without a run)
    // at which it was computed: a new CalcPositions of the run forgets every box without visiting one.
    uint64_t fOutlineBoxSerial = 0;
};

// Records collected by a selection; it owns none of them.
class TGlyphPositioningList : public TList<TGlyphPositioning*> {
public:
    // Each record of aOtherList leaves this list when it is in it, else joins it at the end.
    void Merge(const TGlyphPositioningList& aOtherList);
};

} // namespace qm
