#pragma once
// TGlyphRun: a piece of text (or a sequence of glyphs) of one font on its way to positioned glyphs: an
// owning list of script segments in run order. Callers fill it (AddString, AddText, AddSmartText,
// AddChar, AddGlyph), call Prepare with a time limit, let the feature set shape every segment in order
// with one shared feature-tag list, and then read the records.
//
// Filling cuts the run into segments: a glyph opens a new segment when its script or direction does
// not fit the last one, when it is shown in another design-space layer, after a line break and after a
// feature-settings segment.
//
// The run and its records are declared in this folder, below the lookups that work on them; the engine
// that fills the run from text (which reads the Unicode script table), shapes its scripts and places
// its glyphs is defined in layout/shaping/ (glyph_run.cpp, script_shaping.cpp, glyph_positions.cpp).

#include "fontdata/unicode/script_tags.h"
#include "foundation/integer_list.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/lists.h"
#include "rtl/thread_clock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace qm {

class TBaseLayer;
class TFontContainer;
class TGlyphContainer;
class TGlyphPositioning;
class TOTLFDebugData;
class TOTLFDebugRoot;
class TSmartChar;
class TSmartText;

// The pseudo-random generator that alternate substitution draws from for the feature 'rand'. Each
// thread has its own, so that shaping on a worker thread never disturbs the sequence of the main
// thread; a run seeds it with 123 when it is made or cleared, so the same text gets the same
// alternates every time it is shaped.
std::minstd_rand& ShapingRandomGenerator();

class TGlyphRun : public TObjectList<TScriptSegment> {
public:
    explicit TGlyphRun(TFontContainer* aFontContainer);
    TGlyphRun(const TGlyphRun&) = delete;
    TGlyphRun& operator=(const TGlyphRun&) = delete;
    // Re-seeds the generator from the clock.
    ~TGlyphRun() override;

    TFontContainer* FontContainer() const { return fFontContainer; }

    // Frees the segments and the missing characters and starts afresh.
    void ClearAndInit(bool aEnableBreakPoint);
    // Starts the time limit (aTimeout milliseconds; 0 or less: none) and gives every segment whose
    // script stays undetermined the default script.
    void Prepare(int32_t aTimeout);
    // True when a limit is set and more than that many milliseconds have passed since Prepare.
    bool OutOfTime() const;
    // The shaping trace: one child per segment, in segment order (never nil).
    TOTLFDebugRoot* DebugRoot() const { return fDebugRoot.get(); }
    // A new trace child for a segment made for the run.
    TOTLFDebugData* AddSegmentTrace();
    // Trace nodes are numbered 1, 2, 3, ... from each ClearAndInit; DebugIndex is the last number given.
    int32_t NextDebugIndex() { return ++fDebugIndex; }
    // The first of the next aCount numbers, all taken.
    int32_t NextDebugIndexes(int32_t aCount) {
        const int32_t first = fDebugIndex + 1;
        fDebugIndex += aCount;
        return first;
    }
    int32_t DebugIndex() const { return fDebugIndex; }
    // Counts the clearings: a trace node of an earlier generation no longer finds its records.
    uint64_t TraceGeneration() const { return fTraceGeneration; }
    // With characters missing: "Missing characters: " and the default glyph name of each, in code
    // point order, at the top of the trace.
    void AddMissingCharsToDebug();
    // The extended glyph info of every segment's records, into each segment's trace.
    void StoreExtendedGlyphInfo();
    // Break points enabled, the index at least 0 and reached by the trace's numbering.
    bool AtBreakPoint() const {
        return fEnableBreakPoint && fBreakPointIndex >= 0 && fDebugIndex >= fBreakPointIndex;
    }
    void SetBreakPoint(int32_t aBreakPointIndex) { fBreakPointIndex = aBreakPointIndex; }
    int32_t BreakPointIndex() const { return fBreakPointIndex; }
    bool EnableBreakPoint() const { return fEnableBreakPoint; }
    TOpenTypeScriptTag DefaultScript() const { return fDefaultScript; }

    // The first record, over all segments in order, at the glyph window's editing position; nil when none.
    TGlyphPositioning* GetCurrent() const;
    // Every record's text, without separators.
    std::u16string ToText() const;
    // Code points that had no glyph, each once, in order of first occurrence.
    const TIntegerList& MissingChars() const { return fMissingChars; }

    bool AllInstances() const { return fAllInstances; }
    void SetAllInstances(bool aValue) { fAllInstances = aValue; }
    bool Underline() const { return fUnderline; }
    void SetUnderline(bool aValue) { fUnderline = aValue; }
    bool StrikeThrough() const { return fStrikeThrough; }
    void SetStrikeThrough(bool aValue) { fStrikeThrough = aValue; }

    // ---- screen geometry

    // Lays the segments out in aRect from aOrigin at aScale (screen units per font unit): the pen walks
    // each segment in its direction, marks and cursive glyphs follow their targets, lines wrap at the
    // right edge (not with aSingleLine or without aAutoWrap) and are aligned. aFixBaseLine: aOrigin is
    // the top of the first line rather than its baseline.
    void CalcPositions(const TRect& aRect, double aScale, const TPointF& aOrigin, bool aSingleLine,
                       bool aAutoWrap, TWritingMode aWritingMode, const TVariationMetrics& aActiveMetrics,
                       bool aFixBaseLine, bool aForceLeftJustify, TGlyphDrawMode aGlyphDrawMode);
    double Scale() const { return fScale; }
    const TPointF& Origin() const { return fOrigin; }
    int32_t Bottom() const { return fBottom; }
    int32_t LineCount() const { return fLineCount; }
    // A number no run has had before, new with every CalcPositions (0 before the first).
    uint64_t PositionsSerial() const { return fPositionsSerial; }
    void Scroll(double aX, double aY);
    void Adjust(double aDX);
    void ResetPositions();
    // aX, aY on screen; the first segment that has a glyph there answers.
    TGlyphPositioning* GlyphAtPos(double aX, double aY, bool aPrecise) const;
    TGlyphPositioning* GlyphAtPos(const TPointF& aPos, bool aPrecise) const;
    void AddGlyphsInRect(const TRect& aRect, TGlyphPositioningList& aList) const;
    // aSetting 0: digits get one advance, 1.05 x (aUpemPerc + 1) times their mean ink width, their ink
    // centred in it; 2: digits lose their advance adjustments; any other setting changes nothing.
    void TabularFigures(int32_t aSetting, double aUpemPerc);

    // The glyph's own layer a record of aGlyph (which has layers) shows at aLayer, with its metrics;
    // Layer nil when the record needs a layer interpolated for it. Looked up again once the glyph data
    // stamp (fontdata/unicode/content_serial.h) or the font's default master moved; for another font's glyph
    // or at a location that is no master, also at every fill.
    const TRecordLayer& RecordLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer);

    // What a record that replaces another (TGlyphPositioning's constructor from an original record) shows
    // of aGlyph at aLayer: its layer and metrics, its preferred code point and that code point's Unicode
    // data, in an image of which only those fields are set. Kept per glyph under a token like the fill's
    // images; nil where the record takes the general way: a glyph without layers or of another font, or
    // one that needs a layer interpolated for the record. aRunPass: the run pass of a segment
    // (TScriptSegment::RunPassSerial, 0 outside one), through which the token, once worked out, stays:
    // nothing it is made of changes while a lookup's pass runs.
    const TRecordImage* SubstituteImage(TGlyphContainer* aGlyph, TBaseLayer* aLayer, uint64_t aRunPass = 0);

    // The Unicode data of aCodePoint (at least 0), as the run's records take it.
    const TUnicodeMapping* CharacterMapping(int32_t aCodePoint) {
        return Character(aCodePoint, UnicodeGeneration()).Data.Mapping;
    }
    // The same for many code points: aUnicode is CharacterMappingGeneration(), asked once for them all
    // (the Unicode tables do not change meanwhile).
    uint64_t CharacterMappingGeneration() { return UnicodeGeneration(); }
    const TUnicodeMapping* CharacterMapping(int32_t aCodePoint, uint64_t aUnicode) {
        return Character(aCodePoint, aUnicode).Data.Mapping;
    }

    // ---- filling the run

    // Appends a record of the glyph (in a new segment when it does not join the last one) and returns it.
    TGlyphPositioning* AddGlyph(TGlyphContainer* aGlyph, TSmartChar* aSmartChar, int32_t aOriginalCodepoint,
                                bool aAllowGSUB, TBaseLayer* aLayer);
    // The glyph for its first code point, open to substitution.
    TGlyphPositioning* AddGlyph(TGlyphContainer* aGlyph, TBaseLayer* aLayer);
    // The glyph the font maps the character to, else the missing-glyph record; nil when the font has
    // no glyphs.
    TGlyphPositioning* AddChar(int32_t aUCS4Char, TSmartChar* aSmartChar, TBaseLayer* aLayer);
    // Plain text; a carriage return before a line feed is dropped.
    void AddString(const std::u16string& aText, TBaseLayer* aLayer);
    // Preview text: "/name" glyph escapes, "//" a slash, "/?" the active glyph, "/newline" and
    // "/otsettings..." feature settings.
    void AddText(const std::u16string& aText, TGlyphContainer* aActiveGlyph, TBaseLayer* aLayer);
    // The glyph window's text line, one record per smart character; returns the record of the current
    // position, or nil.
    TGlyphPositioning* AddSmartText(TSmartText* aSmartText, TBaseLayer* aLayer);

private:
    // What a glyph's layer and metrics were looked up under: the glyph data stamp, the font's default
    // master (which a nil layer stands for) and, unless the answer holds in later fills too, the fill.
    struct TLayerKey {
        uint64_t Stamp = 0;
        const void* DefaultMaster = nullptr;
        uint64_t Fill = 0;
        bool operator==(const TLayerKey&) const = default;
    };
    // The key a layer answer for aGlyph at aLayer is valid under now.
    TLayerKey LayerKey(const TGlyphContainer* aGlyph, const TBaseLayer* aLayer) const {
        return GlyphLayerKey(FillLayerKey(aLayer), aGlyph);
    }
    // The key of the answers at aLayer for the font's own glyphs, taken once per text (nothing the
    // answers are made from changes while the run fills).
    TLayerKey FillLayerKey(const TBaseLayer* aLayer) const;
    // aFillKey for aGlyph.
    TLayerKey GlyphLayerKey(TLayerKey aFillKey, const TGlyphContainer* aGlyph) const;
    // What decides the segment a record of a character goes into: the character's bidi class (the
    // ASCII digits count as left-to-right) and script, and whether that script is right-to-left or
    // undetermined.
    struct TJoinClass {
        TBidiClass BidiClass{};
        TOpenTypeScriptTag Script;
        bool RightToLeft = false;
        bool Undetermined = false;
    };
    static TJoinClass JoinClassOf(int32_t aCodePoint, const TUnicodeMapping* aMapping);
    // What filling the run learnt of a code point: its Unicode data, its script and (once AddChar asked)
    // the font's glyph for it. Texts use few distinct characters, each many times; the tables behind
    // these answers are searched once per code point, not once per character. The Unicode half holds
    // while the global Unicode tables are the same tables with the same content (their content
    // serials), so it is kept from fill to fill. The glyph half holds while the glyph data stamp is the
    // same, and its layer as long as RecordLayer's answer would. What AddString reads of a character
    // it has made a record of before lies in the entry's first cache line.
    struct alignas(64) TCharacterEntry {
        // The record AddString makes of the character (Image.OriginalCodepoint is CodePoint), under the
        // image token ImageToken (0: none); any change of the entry's glyph or Unicode data drops it.
        TRecordImage Image;
        uint64_t ImageToken = 0;
        // The version of the join target (TJoinTarget) the character last joined as it was.
        uint64_t JoinedVersion = 0;
        // The Unicode generation (fUnicodeGeneration) of Data and Join.
        uint64_t Unicode = 0;
        // The glyph data stamp of GlyphKnown and Glyph.
        uint64_t GlyphStamp = 0;
        int32_t CodePoint = -1;
        bool GlyphKnown = false;
        TGlyphContainer* Glyph = nullptr;
        // RecordLayer(Glyph, ShownFor), under the key ShownKey, once a record of Glyph was made.
        bool ShownKnown = false;
        const TBaseLayer* ShownFor = nullptr;
        TLayerKey ShownKey;
        TRecordLayer Shown;
        TCharacterData Data;
        TJoinClass Join;
    };
    static constexpr size_t kCharacterSlots = 1024;
    struct TLayerEntry {
        TLayerKey Key;
        const TGlyphContainer* Glyph = nullptr;
        const TBaseLayer* BaseLayer = nullptr;
        TRecordLayer Data;
    };
    static constexpr size_t kLayerSlots = 256;
    // A substitute's image (SubstituteImage) of Image.Glyph, under the substitutions' token Token.
    struct TSubstituteEntry {
        TRecordImage Image;
        uint64_t Token = 0;
    };
    // A glyph's image lies in one of kSubstituteWays entries from its slot on.
    static constexpr size_t kSubstituteSlots = 512;
    static constexpr size_t kSubstituteWays = 4;
    // The entry of aCodePoint (at least 0), looked up when its slot holds another one; aUnicode is
    // UnicodeGeneration(), asked once per call from outside (the tables do not change while the run
    // fills).
    TCharacterEntry& Character(int32_t aCodePoint, uint64_t aUnicode);
    // AddChar with aUnicode, UnicodeGeneration(), and aLayerKey, FillLayerKey(aLayer); with an image
    // token (ImageToken) the character's entry keeps the record image under it.
    TGlyphPositioning* AddCharOf(int32_t aUCS4Char, TSmartChar* aSmartChar, TBaseLayer* aLayer,
                                 uint64_t aUnicode, const TLayerKey& aLayerKey, uint64_t aImageToken = 0);
    // Image tokens: for the Unicode generation aUnicode at aLayer under aLayerKey, a number no other
    // combination of the three got from the same tokens (a combination met again after another gets a
    // new one). The fill and the substitutions keep their images under tokens of their own, so that
    // the two do not drop each other's images where they ask for different layers.
    struct TImageTokens {
        uint64_t Token = 0;
        uint64_t Unicode = 0;
        TLayerKey LayerKey;
        const TBaseLayer* Layer = nullptr;
        uint64_t For(uint64_t aUnicode, const TLayerKey& aLayerKey, const TBaseLayer* aLayer);
    };
    // The last segment as a record joining it sees it: whether records of the layer asked for may join
    // it at all (the same layer, no feature settings, no line break at its end), and its script and
    // direction. Segment is nil when the run has none. Every target worked out, and every change of
    // one, has a version of its own (fJoinVersion): a character of the same join class joins a target
    // of the same version the same way.
    struct TJoinTarget {
        uint64_t Version = 0;
        TScriptSegment* Segment = nullptr;
        bool Open = false;
        bool ScriptRightToLeft = false;
        bool LeftToRight = false;
        bool Undetermined = false;
        TOpenTypeScriptTag Script;
    };
    TJoinTarget JoinTarget(TBaseLayer* aLayer);
    // aTarget's script and direction read again from its segment.
    void TakeDirection(TJoinTarget& aTarget);
    // The segment a record of a character of aClass at aLayer goes into: aTarget's, when it joins it
    // (an undetermined segment first takes the character's script and direction), else a new one,
    // which aTarget then describes.
    TScriptSegment* SegmentFor(TJoinTarget& aTarget, const TJoinClass& aClass, TBaseLayer* aLayer);
    TScriptSegment* OpenSegment(TJoinTarget& aTarget, const TJoinClass& aClass, TBaseLayer* aLayer);
    // How many records the rest of AddString's text makes at most (fTextAhead's length, at most 256):
    // room a new segment takes at once.
    int32_t RecordsAhead() const;
    // fUnicodeGeneration, counted on when the global Unicode tables are others or hold other content
    // than when it was last asked.
    uint64_t UnicodeGeneration();
    // AddGlyph with the entry of aOriginalCodepoint (nil below 0) and, when not nil, what aGlyph (which
    // has layers) shows at aLayer, RecordLayer(aGlyph, aLayer).
    TGlyphPositioning* AddGlyphRecord(TGlyphContainer* aGlyph, TSmartChar* aSmartChar,
                                      int32_t aOriginalCodepoint, bool aAllowGSUB, TBaseLayer* aLayer,
                                      const TCharacterEntry* aEntry, const TRecordLayer* aShown = nullptr);
    // IsRightToLeftScript, remembered for the script asked last (the last segment's, mostly).
    bool RightToLeftScript(TOpenTypeScriptTag aScript);

    void Init();
    TGlyphPositioning* AddMissingGlyph(TSmartChar* aSmartChar, int32_t aOriginalCodepoint,
                                       TBaseLayer* aLayer);
    void AddMissingChar(int32_t aCodePoint);
    int32_t SymbolConverted(int32_t aCodePoint) const;
    void AddFeatureSettings(const std::u16string& aSettings);
    TGlyphPositioning* AddSmartChar(TSmartText* aSmartText, TSmartChar* aSmartChar, TSmartChar* aOwner,
                                    bool aIsCurrent, TBaseLayer* aLayer);

    TFontContainer* fFontContainer;
    std::unique_ptr<TOTLFDebugRoot> fDebugRoot;
    std::array<TCharacterEntry, kCharacterSlots> fCharacters{};
    std::array<TLayerEntry, kLayerSlots> fLayers{};
    std::array<TSubstituteEntry, kSubstituteSlots + kSubstituteWays - 1> fSubstitutes{};
    // Counts the fills (ClearAndInit): a layer answer that holds for one fill only is looked up afresh.
    uint64_t fFill = 1;
    // The Unicode tables the character entries were last looked up in: each one and its content
    // serial (nil and 0 for a table not there).
    struct TUnicodeTables {
        const void* Names = nullptr;
        uint64_t NamesSerial = 0;
        const void* Scripts = nullptr;
        uint64_t ScriptsSerial = 0;
        const void* Joining = nullptr;
        uint64_t JoiningSerial = 0;
        bool operator==(const TUnicodeTables&) const = default;
    };
    TUnicodeTables fUnicodeTables;
    // While AddString fills: the rest of its text, from the character being added (empty: none known).
    std::u16string_view fTextAhead;
    uint64_t fJoinVersion = 0;
    TImageTokens fFillTokens;
    TImageTokens fSubstituteTokens;
    // The substitutions' token last worked out in a run pass, and the pass (a pass is one segment's, at
    // one layer).
    uint64_t fSubstitutePass = 0;
    uint64_t fSubstitutePassToken = 0;
    uint64_t fUnicodeGeneration = 1;
    TOpenTypeScriptTag fLastScript;
    bool fLastScriptRightToLeft = false;
    int32_t fDebugIndex = 0;
    uint64_t fTraceGeneration = 0;
    TIntegerList fMissingChars;
    bool fEnableBreakPoint = false;
    int32_t fBreakPointIndex = -1;
    TOpenTypeScriptTag fDefaultScript;
    TSteadyTimeLimit fTimeLimit;
    bool fAllInstances = false;
    bool fUnderline = false;
    bool fStrikeThrough = false;
    double fScale = 1;
    TPointF fOrigin;
    int32_t fBottom = 0;
    int32_t fLineCount = 0;
    uint64_t fPositionsSerial = 0;
};

} // namespace qm
