#pragma once
// TGlyphContainer: one glyph of the font document: its drawing (the layers per master), its colour
// layers and SVG document, its name, note and user tag, the code points mapped to it, its OpenType class,
// its metric expressions, and the change states and usage flags the font container collects between its
// update brackets. The font owns its glyphs; a glyph knows its font and its index in the font's glyph
// list.
//
// Where an operation takes a layer that may be null, null stands for the font's default master.
//
// Destruction runs on the garbage collector's thread for deleted glyphs and closed fonts, while the main
// thread edits other fonts. So the destructor frees only what the glyph owns, with every hook cleared
// first: it raises no event and calls nothing through its font, masters, tag settings or member glyphs.

#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/kinds/state_flags.h"
#include "fontdata/unicode/character_selection.h"
#include "foundation/base_object.h"
#include "foundation/enum_ordinals.h"
#include "foundation/settings_enums.h"
#include "geometry/point_blocks.h"
#include "rtl/datetime.h"
#include "rtl/sets.h"
#include "rtl/streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TAnchorSelection;
class TBaseLayer;
class TColorGlyphs;
class TElementSelection;
class TFontContainer;
class TFontMaster;
class TFontMasterReferenceList;
class TGlyphLayerMaster;
class TGlyphLayers;
class TGlyphLayerSelection;
class TIntegerList;
class TOutlineBase;
class TOutlineMetrics;
class TStream;
class TTagObject;
struct TDoubleRect;
enum class TBezierCurve : uint8_t;
enum class TGeneralCategory : uint8_t;

// Usage flags of a glyph. Ordinals matter (bit i = member i): only ever append.
enum class TGlyphContainerFlag : uint8_t {
    gfOTLFGPOS,
    gfOTLFGSUB,
    gfIsCompositeGlyphMember,
    gfIsColorGlyphMember,
    gfUsedBy,
    gfMatch,
    gfUVS
};
using TGlyphContainerFlags = TSet<TGlyphContainerFlag>;
QM_ENUM_COUNT_FROM_LAST(TGlyphContainerFlag, gfUVS)

// Where a glyph is exported. Stored as a 16-bit set (bit i = member i): only ever append.
enum class TGlyphExportOption : uint8_t {
    eoAll,
    eoNone,
    eoDesktop,
    eoWeb,
    eoReserved4,
    eoReserved5,
    eoReserved6,
    eoReserved7,
    eoReserved8
};
using TGlyphExportOptions = TSet<TGlyphExportOption, 16>;
QM_ENUM_COUNT_FROM_LAST(TGlyphExportOption, eoReserved8)

class TGlyphContainer : public TObjectEx {
    QM_CLASS(TGlyphContainer, TObjectEx)
public:
    // A glyph of no font, not marked new.
    TGlyphContainer();
    explicit TGlyphContainer(std::u16string name);
    // A glyph of aFontContainerList (not owned, may be null); its tag refers to the font's tag list.
    // Unless aTemp it enters gsNew.
    TGlyphContainer(TFontContainer* aFontContainerList, bool aTemp);
    TGlyphContainer(const TGlyphContainer&) = delete;
    TGlyphContainer& operator=(const TGlyphContainer&) = delete;
    ~TGlyphContainer() override;

    // A font reader makes thousands of glyphs: they take the per-thread block storage of the points
    // (geometry/point_blocks.h) rather than one heap request each, as their layers and outlines do.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    TFontContainer* FontContainer() const { return fFontContainer; }
    TGlyphLayers* Layers() const { return fLayers.get(); }
    // The anchor selection and the tag are made on the first ask: a read font has thousands of glyphs
    // and few are ever tagged or have anchors selected. A new one is what an empty or untagged one is.
    // Asking is not safe from two threads at once; a glyph is only used by one thread at a time (the
    // load thread hands it over complete, the collector's thread only frees it).
    TAnchorSelection* AnchorSelection() const;
    TColorGlyphs* ColorGlyphs() const { return fColorGlyphs.get(); }
    TTagObject* TagObject() const;
    TCharacterSelection& Codepoints() { return fCodepoints; }
    const TCharacterSelection& Codepoints() const { return fCodepoints; }
    // Removes every character of this glyph from the font's character map.
    void ClearCodePoints();
    // The glyph's index (glyph id) in its font, as the font last numbered it.
    int32_t GlyphIndex() const { return fGlyphIndex; }
    void SetGlyphIndex(int32_t aValue) { fGlyphIndex = aValue; }
    // Given when the glyph is made, from one count for all glyphs, and never changed (its glyph index
    // is): what sums up sets of glyphs for shaping (layout/model/glyph_digest.h) stays true while the
    // glyph lives. A font read makes its glyphs in glyph order, so their numbers follow that order.
    uint32_t SerialNumber() const { return fSerialNumber; }

    // ---- change states (only while the font is inside an update bracket)

    // fStates := (fStates + aEnter) - aLeave. Entering a state puts the glyph on its font's list of
    // changed glyphs (NoteStateChange).
    void DoStateChange(TGlyphContainerStates aEnter, TGlyphContainerStates aLeave);
    // Puts the glyph once on its font's list of the glyphs changed since the last reset of the states,
    // the glyphs the next EndUpdate looks at: called wherever a state of the glyph, of its layers or of
    // its colour layers is entered, and wherever its linked metrics or its automatic member positions
    // are set another way.
    void NoteStateChange();
    // NoteStateChange for a change of the glyph's or a layer's metric expressions or targets, or of
    // fAutoAttach: the update's end then asks whether the glyph has linked metrics
    // (HasLinkedMetricsOrAutoAttach). Only such a change can give a glyph linked metrics.
    void NoteLinkedMetricsChange();
    bool LinkedMetricsChanged() const { return fLinkedMetricsChanged; }
    // The glyph's place on that list; -1 when it is not on it.
    int32_t ChangedListPosition() const { return fChangedListPosition; }
    void SetChangedListPosition(int32_t aValue) { fChangedListPosition = aValue; }
    void AnchorsChanged();
    void AnchorSelectionChanged();
    void SelectionChanged();
    // A notification hook that changes nothing.
    void InternalPropertyChangedAnchors() {}
    // The colour layers or the SVG document changed.
    void ColorChanged();
    void TypePropertyChanged();
    void TagPropertyChanged();
    void MarkAnchors();
    void MarkChanging();
    void MarkChanged();
    void MarkForDeletion();
    // gsGeneric for this glyph and, recursively, for every member glyph of its outline at aLayer (an
    // instance's outline off the masters) that is not yet generic. The walk goes at most
    // TComponentWalk::kMaxComponentDepth members deep and never into a glyph on its own path; a member
    // refused so is skipped with a warning.
    void MarkGeneric(TBaseLayer* aLayer);
    // Empties fStates and resets the states of the colour layers and of the layers.
    void ResetStates();
    // Cached per update: True with gsOutlineChanged, False with gsProcessedOutlineChanged, else asks
    // the layers (and the colour layers) once.
    bool HasMemberChanges();
    // The same with gsChanged and gsProcessedChanged.
    bool HasChangedDependancy();

    // ---- usage flags

    // fFlags := (fFlags + aEnter) - aLeave.
    void DoFlagChange(TGlyphContainerFlags aEnter, TGlyphContainerFlags aLeave);
    void ClearFlags() { fFlags = TGlyphContainerFlags(); }
    // gfIsCompositeGlyphMember for every member glyph of the main outline, gfIsColorGlyphMember for
    // every glyph of a colour layer.
    void UpdateGlyphMemberFlags();
    // The glyphs UpdateGlyphMemberFlags flags, each as often as it is used, appended in that order.
    void CollectMemberGlyphs(std::vector<TGlyphContainer*>& aComposite,
                             std::vector<TGlyphContainer*>& aColor);
    // The glyphs whose changes reach this one, each as often as it is used: the components of every
    // layer's outline, then the colour layers' glyphs.
    void CollectUsedGlyphs(std::vector<TGlyphContainer*>& aUsed);
    // The glyph positions its members (fAutoAttach) or a layer has linked metrics to evaluate
    // (TOutlineMetrics::HasLinkedMetrics): an update has to look at it whatever changed.
    bool HasLinkedMetricsOrAutoAttach() const;

    // The counter of references to the glyph: composite use, and the scratch count of the layout
    // model's set tests.
    void Reference() { ++fReferenceCounter; }
    void Dereference() { --fReferenceCounter; }
    void ClearReferences() { fReferenceCounter = 0; }

    // The tag is an index tag of that index.
    bool HasTag(int32_t aTagIndex) const;

    // ---- code points

    int32_t MapCount() const { return fCodepoints.Count(); }
    bool IsMapped() const { return MapCount() > 0; }
    bool MappedToUnicodeCodepoint() const { return MapCount() > 0; }
    // The lowest code point; -1 for an unmapped glyph.
    int32_t FirstCodePoint() const;
    // The code point that best stands for the glyph when text is made of it: the lowest one that is
    // neither a control character nor in the Private Use Area U+E000 .. U+F8FF. Failing that, the last
    // code point looked at, except that a control character after one of NUL, tab, line feed or
    // carriage return keeps that earlier one. -1 for an unmapped glyph. Sorts fCodepoints ascending,
    // and they stay sorted.
    int32_t PreferredCodePoint();
    // The Unicode general category of the preferred code point; gcUnassigned without Unicode data for it.
    TGeneralCategory GeneralCategory();
    // With code points: the character entry of one of them reports missing outlines. Without: the code
    // point the name's base stands for (kept in fFallbackCodePoint) is positive and not one without
    // visible ink.
    bool MissingOutlines();
    // The code point the name's base stands for, as the last MissingOutlines of an unmapped glyph found
    // it; -1 before that or for none.
    int32_t FallbackCodePoint() const { return fFallbackCodePoint; }
    // The character entry of one of its code points reports itself incomplete (character_list.h).
    bool IsIncomplete();
    // The script code of the glyph, cached until the code points or the name change: the script of the
    // preferred code point; without one the scripts of the name's components (through the glyphs named
    // so) merged; 4 when nothing determines it.
    int32_t GetScriptEnum();
    // Whether the glyph serves text of the script aScript (a script code): the preferred code point is of
    // that script, or lies in a block that script borrows (combining marks for Greek, Cyrillic and Latin;
    // the Cyrillic, Hebrew, Arabic, Syriac, Thaana, N'Ko and Samaritan blocks for their own script).
    bool UsedWithScript(uint32_t aScript);
    // Mapped, or flagged gfUVS or gfOTLFGSUB.
    bool IsAccessible() const;
    // Used by substitution, a composite, a colour glyph or a variation sequence, mapped to a code point
    // above 0, or the .notdef glyph (index 0, named ".notdef" or unnamed).
    bool IsUsed() const;

    // ---- names

    const std::u16string& Name() const { return fName; }
    // Sets fNameChanged; cuts the value at its first NUL, then before its first line feed, then before
    // its first carriage return; a result other than fName is stored and marks gsPropertyChanged.
    void SetName(const std::u16string& aValue);
    // "#" and the glyph index (nothing for a negative one), then a blank and the name when there is one.
    std::u16string DisplayName() const;
    // The production name the glyph is exported under (glyph_container_names.cpp): from the preferred
    // code point outside the Private Use Area (".null", "nonmarkingreturn", the Adobe glyph list's name,
    // else "uni"/"u" and the hexadecimal code point); without code points from the code points of the
    // name's ligature components (suffixes kept, script dropped), else from the composite members, else
    // the name made valid. At most 63 characters; empty when nothing gives a name.
    std::u16string ReleaseName();
    // ReleaseName into aResult, whose room a pass over many glyphs reuses.
    void ReleaseName(std::u16string& aResult);
    const std::u16string& GlyphNote() const { return fGlyphNote; }
    void SetGlyphNote(const std::u16string& aValue) { fGlyphNote = aValue; }

    // ---- properties whose change marks gsPropertyChanged

    bool AutoAttach() const { return fAutoAttach; }
    void SetAutoAttach(bool aValue);
    TGlyphExportOptions ExportOptions() const { return fExportOptions; }
    void SetExportOptions(TGlyphExportOptions aValue);
    // The two also invalidate the layers' cached compatibility.
    int32_t LigaCompCount() const { return fLigaCompCount; }
    void SetLigaCompCount(int32_t aValue);
    TGlyphOpenTypeType OTType() const { return fOTType; }
    void SetOTType(TGlyphOpenTypeType aValue);
    TGlyphOpenTypeType OTTypeCalc() const { return fOTTypeCalc; }
    // The glyph's OpenType class: the user's choice, or the calculated one while the choice is gotAuto.
    TGlyphOpenTypeType OTTypeUsed() const {
        return fOTType == TGlyphOpenTypeType::gotAuto ? fOTTypeCalc : fOTType;
    }
    // Stores the calculated class without marking the glyph changed.
    void SetOTTypeCalc(TGlyphOpenTypeType aValue) { fOTTypeCalc = aValue; }
    // The calculated ligature component count starts again at 0; with aRecalcOTType the calculated class
    // is derived from the lowest code point's Unicode data, else from the glyphs the name derives from
    // (without its suffixes, or its first component), else a glyph without code points that has mark
    // anchors is a mark. Reads the calculated class of other glyphs, so the font runs it in glyph order.
    void InitOTTypeCalc(bool aRecalcOTType);
    // The user's count for a user ligature (at least 1); the calculated count (when above 0) for a
    // calculated ligature; 1 otherwise.
    int32_t LigaCompCountUsed() const;
    // The class of the glyph as a member of a composite: the user's base, ligature or mark, else the
    // class of the lowest code point, else that of the glyph its first ligature component names.
    TGlyphOpenTypeType OTTypeComplex();
    // A composite whose first member is a base becomes a base, or with further base members a ligature of
    // one component per base member (a ligature member counting its own components).
    void SetOTType2BasedOnCompositeMembers();
    // The lowest code point is above 0 and a nonspacing mark.
    bool IsMark() const;
    bool IsMarkEx() const;
    // A mark by class, else the preferred code point is a nonspacing mark or a modifier symbol.
    bool IsMarkOrModifer();

    // ---- metric expressions and linked metrics

    // The setters trim the value and always mark gsPropertyChanged.
    const std::u16string& ExpressionLSB() const { return fExpressionLSB; }
    const std::u16string& ExpressionRSB() const { return fExpressionRSB; }
    const std::u16string& ExpressionAW() const { return fExpressionAW; }
    const std::u16string& ExpressionTSB() const { return fExpressionTSB; }
    const std::u16string& ExpressionBSB() const { return fExpressionBSB; }
    const std::u16string& ExpressionAH() const { return fExpressionAH; }
    void SetExpressionLSB(const std::u16string& aValue);
    void SetExpressionRSB(const std::u16string& aValue);
    void SetExpressionAW(const std::u16string& aValue);
    void SetExpressionTSB(const std::u16string& aValue);
    void SetExpressionBSB(const std::u16string& aValue);
    void SetExpressionAH(const std::u16string& aValue);
    // All six set to empty through the setters.
    void ClearExpressions();

    // Once per update (gsAutoAttachProcessed): marks the property change, positions the composite
    // members by anchors, then UpdateLinkedMetrics(False).
    void DoPositionGlyphMembers();
    // Once per update (gsProcessedLinkedMetrics breaks cycles of glyphs that refer to each other): tells
    // every master layer's outline that it changed when asked, then re-evaluates the linked metrics of
    // every master layer.
    void UpdateLinkedMetrics(bool aInvalidateBoundingBoxes);
    // A main outline exists, fAutoAttach is set and the main outline has composite members.
    bool CanAutoAttach() const;
    // The use-my-metrics mark goes to the first member of the default master's outline with an identity
    // matrix whose glyph's default master has this glyph's rounded advance width. A member glyph without
    // a default master layer never qualifies; nothing without a default master layer here.
    void UpdateUseMyMetrics();
    // When the first member of the default master's outline carries the use-my-metrics mark, has an
    // identity matrix and its glyph the same rounded advance width: LSB and AW expressions "base()"
    // (without state change) and the metrics' LSB and AW targets etGlyph. A member glyph without a
    // default master layer changes nothing.
    void SetUseMetricsExpressions();
    // The names of the main outline's members joined with "+"; empty without a main outline.
    std::u16string ToFormula() const;

    // The default master layer's metrics and selection, and the layers' main outline; null without one.
    TOutlineMetrics* DefaultMetrics() const;
    TGlyphLayerSelection* MainSelection() const;
    TOutlineBase* MainOutline() const;
    // The layer of the default master; null without one.
    TGlyphLayerMaster* DefaultMaster() const;

    // ---- colour

    // Empties the colour layers and the SVG document; ClearColorGlyphs only the colour layers.
    void ClearColor();
    void ClearColorGlyphs();
    // Colour layers exist or the SVG document is not empty.
    bool HasColor() const;
    // A colour layer uses palette entry aIndex.
    bool UsesColor(int32_t aIndex) const;
    // gdmColorIfAvailable becomes gdmColorCOLR with colour layers, else gdmColorSVG with an SVG
    // document, else gdmMonochrome; every other mode is returned unchanged.
    TGlyphDrawMode ModeNormalized(TGlyphDrawMode aMode) const;
    // Deletes, last to first, the colour layers whose glyph is in gsDeletePending.
    void RemoveDeletedGlyphsFromColor();
    // SVG document stream form: UInt32 big-endian byte length, then the bytes. FromStream empties the
    // document and copies aSize bytes (a size beyond what the stream holds raises EReadError and leaves
    // the document empty), then reports a property change.
    void ColorSVGDocumentFromStream(TStream& aStream, int64_t aSize);
    void ColorSVGDocumentFromStreamEx(TStream& aStream);
    void ColorSVGDocumentToStreamEx(TStream& aStream) const;
    TMemoryStream& SVGDocument() const { return ColorSVGDocument; }
    // The SVG document of the colour layers (glyph_container_color.cpp): the root and a group flipping
    // the y axis on the first line, one path line per layer glyph with a main outline, painted in its
    // entry of palette aColorPaletteIndex of the font ("currentColor" for the foreground; with
    // aIncludeCPAL as a CSS variable --color<entry> with the colour as fallback; an opacity when not
    // opaque), or with aSingleLine stroked aStrokeWidth wide and unfilled; "</g></svg>" last; lines
    // separated by CR LF, UTF-8 without byte-order mark. Without layers the document is empty. Reports a
    // property change either way. A palette or entry the font lacks raises the list's
    // EArgumentOutOfRangeException and keeps the old document.
    void ConvertCOLRtoSVG(bool aIncludeCPAL, bool aSingleLine, int32_t aStrokeWidth,
                          int32_t aColorPaletteIndex);
    // Every master layer's outline becomes one component per colour layer, in layer order; the colour
    // layers stay.
    void ConvertCOLRtoMono();

    // ---- checks

    // Any master layer's elements or the colour layers contain a component marked gfUsedBy.
    bool ContainsMarkedComponent() const;
    // False for a glyph that is not used (IsUsed). True when a master layer reports outline metrics
    // issues, or when the glyph carries U+00A0 and the font's glyph for U+0020 has another rounded
    // advance width at the default master: the no-break space is to be as wide as the space.
    bool HasOutlineMetricsIssues();
    // A master layer reports colour metrics issues.
    bool HasColorMetricsIssues();

    // ---- outline operations that forward to every master layer

    // Ink bounding box of the glyph at aLayer (a temporary instance off the masters).
    TDoubleRect BoundingBoxInk(TBaseLayer* aLayer) const;
    // Adds each master layer's master to the list, without duplicates.
    void CollectMasters(TFontMasterReferenceList& aFontMasters) const;
    // The mask operations of each master layer; swapping also drops the interpolated instances, which
    // would otherwise keep showing the drawing from before the swap.
    void ClearMask();
    void CopyToMask();
    void SwapWithMask();
    // Decomposes all layers when the layers' interpolation issues hold lciOutlineGlyphMatrix.
    void ConvertVariableComposites();
    void DecomposeHybrids();
    void DeleteOpenContours();
    void FixCompositeRecursion();
    void ProcessElementsOutOfBounds();
    void InitCompositeConnections();
    // Decompose, then cubic curves kept compatible (tolerance 0.5), then the first point of each contour
    // forced on the curve and one-point contours deleted.
    void ForceCubicBezierCurves();
    // SetAllBezierCurves(bcQuadraticTTF, 0.5, True).
    void ForceQuadraticBezierCurves();
    // With aKeepCompatible the layers convert together (ForceCompatibleCurves); otherwise each master
    // outline's elements convert with the tolerance and then optimise their contours with tolerance 0.5.
    void SetAllBezierCurves(TBezierCurve aBezierCurve, double aTolerance, bool aKeepCompatible);
    // The layers' KeepCompatibleCurves for the selected elements.
    void SetAllBezierCurvesSel(const TElementSelection& aElementSelection, TBezierCurve aBezierCurve);
    // Clears every master outline.
    void RemoveAllOutlines();
    // True for the glyph's own index, else when any layer uses that glyph as a component, directly or
    // through nested components.
    bool UsesGlyph(int32_t aGlyphIndex) const;

    // ---- orders of the font's glyph sorting

    // By the lower-cased name: ".notdef" 0, ".null" or "null" 1, "nonmarkingreturn" 2, "space" 3; else 0
    // for an unmapped glyph at index 0, 1 with code point 0, 2 with code point 13, and -1 (not special).
    int32_t SpecialGlyphRank() const;
    // Decides (True, result in aResult) unless neither glyph is special: a special glyph sorts first,
    // two special ones by rank, then by glyph index; the same glyph gives 0.
    bool CompareSpecialGlyphs(const TGlyphContainer* aOther, int32_t& aResult) const;
    // Names by character code, a named glyph before an unnamed one, then by glyph index.
    int32_t CompareGlyphNames(const TGlyphContainer* aOther) const;

    // ---- copy

    // A copy of aSource (a glyph of another font with the same masters) in this empty glyph: last-change
    // time, name, note, tag, chosen and calculated class, ligature count, export options, auto-attach and
    // the six expressions; the layers as their project record (version kLayerRecordVersion) carries
    // them (TGlyphLayers::AssignQM14); for each colour layer one using this font's glyph at the same
    // index, same palette entry; the SVG document. Code points are not copied: the font copies its
    // character list on its own. aLayerStream is the scratch stream of the layers' copy: a copy of many
    // glyphs hands every glyph the same one, whose room then serves them all.
    void AssignQM14(TGlyphContainer& aSource, TMemoryStream* aLayerStream = nullptr);
    // The same copy for a font whose masters are not the source font's (ImportMaster into an empty
    // font): this glyph's only layer is that of aMaster, the source's drawing at aSourceMaster (its own
    // layer's project record, else interpolated from its others); the source's other layers stay behind.
    void AssignMasterQM14(TGlyphContainer& aSource, TFontMaster* aSourceMaster, TFontMaster* aMaster,
                          TMemoryStream* aLayerStream = nullptr);

    // ---- streams (glyph_container_streams.cpp)
    //
    // Project glyph record, little-endian unless marked BE; offsets count from the record's first byte:
    //   int32 total length, int32 layers offset, int32 colour offset, int64 last change (seconds since
    //   1904-01-01), name and note (BE strings), tag (uint16 type, uint32 data), uint16 glyph class,
    //   uint16 ligature components, uint16 export options, uint8 auto-attach, six LE expression strings
    //   (LSB, RSB, AW, TSB, BSB, AH; from version 6), the layers (at the layers offset), the colour layers
    //   (at the colour offset; by index from version 8, by name before), the SVG document.
    // Universal record (clipboard): int32 total length and eight field offsets (name, note, class,
    //   auto-attach, expressions, code points, colour, SVG), name and note (LE strings), tag, uint16
    //   export options, uint8 glyph class, uint16 ligature components, uint8 auto-attach, the six
    //   expressions, int32 count and the code points as int32, the colour layers by name, the SVG
    //   document.
    // BE strings (uint16 BE byte length, BE code units) hold at most 32767 code units: a longer name or
    // note is stored cut. The readers raise FontException for an offset outside the record, a record
    // longer than the stream, an unknown glyph class and a colour layer count the bytes left cannot
    // hold (a code-point count that cannot be there raises the integer list's EReadError).

    void SaveGlyphToStreamQM14(TStream& aStream);
    // aVersion is the version of the glyph block (the writer writes 10). The name and note are stored
    // directly, the class, ligature count, export options and auto-attach through their setters.
    void LoadGlyphFromStreamQM14(TStream& aStream, int32_t aVersion);
    // Project form: int32 count, per layer int32 glyph index and int32 palette entry. The reader clears
    // the colour layers and skips entries whose glyph index or palette entry is not valid in the font.
    void SaveColorDataToStream(TStream& aStream) const;
    void LoadColorDataFromStream(TStream& aStream);
    // Name form: uint16 BE count, per layer the glyph name (BE string) and the palette entry (uint32
    // BE). The reader clears the colour layers, skips names no glyph of the font has and gives an invalid
    // palette entry 0. More than 65535 layers raise FontException before anything is written.
    void SaveColorDataToStreamCB(TStream& aStream) const;
    void LoadColorDataFromStreamCB(TStream& aStream);
    // The six expressions as LE strings, read into the fields directly (no trimming, no state change).
    void SaveExpressionsToStream(TStream& aStream) const;
    void LoadExpressionsFromStream(TStream& aStream);
    void SaveGlyphDataToStream(TStream& aStream);
    // Reads what the flags ask for (gpfName, gpNoteTagExport, gpType, gpAllLayers for auto-attach,
    // gpExpressions, gpOutlineColor for the colour layers and the SVG document); the code points always,
    // applied as aCharacterPropertyFlag says through the font's character map (negative ones are
    // skipped). aMetricsPropertyFlags is not used here: the metrics travel with the layers. The stream
    // ends after the record.
    void LoadGlyphDataFromStream(TStream& aStream, TGlyphPropertyFlags aGlyphPropertyFlags,
                                 TMetricsPropertyFlags aMetricsPropertyFlags,
                                 TCharacterPropertyFlag aCharacterPropertyFlag);
    // Universal instance record (clipboard): int32 layer offset (8), int32 anchors offset, the glyph's
    // layer at aBaseLayer in its universal form (an interpolated instance when aBaseLayer is not one of
    // its master layers), then the glyph's anchors at that layer in their universal form. The stream is
    // left at the record's end.
    void SaveInstanceToUniversalStream(TStream& aStream, TBaseLayer* aBaseLayer);
    // Reads such a record into the glyph's layer of aBaseLayer (made without interpolation when
    // missing); the anchors with gpAnchors. Offsets outside the stream raise FontException before
    // anything is read; the stream is left after the last part read.
    void LoadInstanceFromUniversalStream(TStream& aStream, TFontMaster* aBaseLayer, bool aSameFont,
                                         double aScale, TGlyphPropertyFlags aGlyphPropertyFlags,
                                         TMetricsPropertyFlags aMetricsPropertyFlags);
    // Older generation: the default master layer's outline in its oldest form, then its selection is
    // cleared; below version 2 the LSB and AW follow (int32 BE each). Raises FontException without a
    // default master layer.
    void LoadGlyphOutlineFromProjectStreamQM13(TStream& aStream, uint32_t aVersion);
    // Older generation: name (BE string, through the setter), uint32 tag (0 none, n tag index n - 1);
    // above version 1 uint32 class and ligature count; above 2 LSB, AW, TSB, AH (int32 BE); above 3
    // export options (uint16 BE); above 4 auto-attach (uint8); above 5 the LSB, RSB and AW expressions
    // (BE strings), each non-empty one making its metric linked to a glyph.
    void LoadPropertiesFromStreamQM13(TStream& aStream, uint32_t aVersion);

    std::unique_ptr<TGlyphLayers> fLayers;
    // Null until first asked for (see AnchorSelection).
    mutable std::unique_ptr<TAnchorSelection> fAnchorSelection;
    TCharacterSelection fCodepoints;
    std::unique_ptr<TColorGlyphs> fColorGlyphs;
    TFontContainer* fFontContainer = nullptr;
    std::u16string fName;
    std::u16string fSortName;
    TGlyphContainerStates fStates;
    int32_t fGlyphIndex = -1;
    int32_t fChangedListPosition = -1;
    bool fLinkedMetricsChanged = false;
    int32_t fGlyphReorderIndex = -1;
    uint32_t fSerialNumber = 0;
    // Null until first asked for (see TagObject).
    mutable std::unique_ptr<TTagObject> fTagObject;
    std::u16string fExpressionLSB;
    std::u16string fExpressionRSB;
    std::u16string fExpressionAW;
    std::u16string fExpressionTSB;
    std::u16string fExpressionBSB;
    std::u16string fExpressionAH;
    TGlyphContainerFlags fFlags;
    int32_t fReferenceCounter = 0;
    TGlyphOpenTypeType fOTType = TGlyphOpenTypeType::gotAuto;
    int32_t fLigaCompCount = 2;
    int32_t fLigaCompCountCalc = 0;
    TGlyphOpenTypeType fOTTypeCalc = TGlyphOpenTypeType::gotUnassigned;
    bool fHasValidationIssues = false;
    TGlyphExportOptions fExportOptions{TGlyphExportOption::eoAll};
    int32_t fScriptEnum = 0;
    bool fAutoAttach = false;
    std::u16string fGlyphNote;
    TDateTime fLastChange = 0;
    int32_t fFallbackCodePoint = -1;
    bool fNameChanged = false;
    std::u16string ColorSVG;
    // Held here: every glyph has one, few have a document. Mutable: SVGDocument hands it out from const
    // glyphs, as it did when it was a pointer.
    mutable TMemoryStream ColorSVGDocument;

private:
    void MarkGenericWalk(TBaseLayer* aLayer, const TGlyphContainer* aRoot);
    // The release name the main outline's composite members suggest; empty without members.
    std::u16string CompositeReleaseName();
    // The release name the code points of the name's ligature components give; empty when one of them
    // has none or lies in the Private Use Area.
    // Appended to aResult, which comes empty and is left empty then.
    void LigatureReleaseName(std::u16string& aResult);
    // The preferred code point of the glyph that GlyphByNameEx finds under aName with this glyph
    // excluded (also inside a fast lookup period, whose snapshot does not exclude it); -1 when none.
    int32_t CodePointOfOtherGlyphNamed(std::u16string_view aName);
    // The code points of a pasted glyph applied to the font's character map as aFlag says.
    void ApplyPastedCodepoints(const TIntegerList& aCodepoints, TCharacterPropertyFlag aFlag);
    // The two halves of a copy beside the layers: the glyph's own fields, and its colour layers (by
    // glyph index in this font) with its SVG document.
    void AssignPropertiesQM14(const TGlyphContainer& aSource);
    void AssignColorQM14(const TGlyphContainer& aSource);
};

} // namespace qm
