#pragma once
// The .glyphs reader: builds the property-list tree from the tokens of a .glyphs file (or of a
// package's fontinfo.plist and glyph files) and maps it into an empty font container.
//
// The grammar is the old-style property list as Glyphs writes it: a dictionary holds key = value;
// entries, a list holds elements separated by commas (elements of the same kind may also follow each
// other without one, and a trailing comma is allowed), <...> is binary data with at most one word,
// which is dropped. Nesting deeper than kMaxGlyphsNesting levels is a syntax error, so hostile input
// cannot exhaust the stack.
//
// Every error names its file (a package's glyph file for errors in it), line and column.

#include "fontdata/streams/font_streams.h"
#include "languages/framework/compiler_output.h"
#include "languages/framework/otlf_parser.h"
#include "sources/glyphs/glyphs_item.h"
#include "sources/glyphs/glyphs_token_walker.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm {

class TFontContainer;
class TGlyphClassList;
class TGlyphClass;
class TGlyphContainer;
class TGlyphLayerMaster;
class TOutlineBase;
class TTagObject;
class TGSUBSimpleList;
class TAnchorClass;
class TFontMaster;
class TVarCoordinates;
class TVarInstance;
enum class TBezierCurve : uint8_t;

inline constexpr int32_t kMaxGlyphsNesting = 1000;

// Kerning pairs by their two classes.
struct TClassPairHash {
    size_t operator()(const std::pair<const TGlyphClass*, const TGlyphClass*>& aPair) const noexcept {
        const auto first = reinterpret_cast<uintptr_t>(aPair.first);
        const auto second = reinterpret_cast<uintptr_t>(aPair.second);
        return std::hash<uintptr_t>()(first * 0x9E3779B97F4A7C15ull ^ second);
    }
};

// The text of a .glyphs source file: UTF-8, or the encoding its byte-order mark names. A file that
// cannot be read raises the file error naming it.
std::u16string LoadGlyphsText(const std::u16string& aFileName);

class TGlyphsParser : public TAbstractTokenParser<TGlyphsToken> {
public:
    using TOnCheckAbort = std::function<void()>;
    using TOnUpdateProgress =
        std::function<void(TGlyphsParser* aSender, const std::u16string& aTitle, int32_t aPercent)>;

    TGlyphsParser(TTokenList<TGlyphsToken>* aTokens, TCompilerOutput<TGlyphsToken>* aOutput);
    ~TGlyphsParser() override;
    TGlyphsParser(const TGlyphsParser&) = delete;
    TGlyphsParser& operator=(const TGlyphsParser&) = delete;

    // Empties aFontContainer and reads the whole source into it; every failure raises.
    bool ParseFont(TFontContainer* aFontContainer);

    // Only the property-list tree of the source (with a package's glyph files under a last root key
    // "glyphs"), nothing imported: for tools and tests that look at the tree itself.
    void ParseTreeOnly();

    TGlyphsItem* Root() const { return fRoot.get(); }
    TGlyphsTokenWalker* Walker() const { return fWalker.get(); }
    int32_t FormatVersion() const { return fFormatVersion; }
    const std::u16string& AppVersion() const { return fAppVersion; }

    // Set by the compiler before ParseFont.
    std::u16string fPath;
    bool fAsPackage = false;
    TOnCheckAbort fOnCheckAbort;
    TOnUpdateProgress fOnUpdateProgress;
    // The main source's name for messages: the .glyphs file, or the package's fontinfo.plist.
    std::u16string fFileName;

private:
    void DoCheckAbort();
    void DoUpdateProgress(int32_t aPercent);
    // An abort check, then the progress report.
    void Checkpoint(int32_t aPercent);

    void ParseTree();
    // The main source's tokens into the root item.
    void ParseDocument();
    void ParseDictionary(TGlyphsItem* aItem);
    void ParseKeyValue(TGlyphsItem* aItem, const TGlyphsToken* aKeyToken, std::u16string_view aKey);
    void ParseArray(TGlyphsItem* aItem);
    void SkipDataValue();
    // Counts one level of nesting at aToken for the life of the guard; too deep is a syntax error.
    class TNestingGuard;
    struct TMainWalkerRestore;

    void ReadFont();
    void LoadPackageGlyphs(TGlyphsItem* aGlyphs, int32_t aFrom, int32_t aTo);
    void LoadGlyphFile(TGlyphsItem* aItem, const std::u16string& aFileName);
    // The glyph names order.plist lists, in order; none when it holds no list.
    std::vector<std::u16string> ReadPackageOrder(const std::u16string& aFileName);
    // Runs aParse; a syntax, end-of-data or tokenizer error from it gets the file name in front.
    void ParseNamed(const std::u16string& aFileName, const std::function<void()>& aParse);
    // A walker over other tokens (a package's further file, or the main source again), cancelled when the
    // one it replaces was.
    void ReplaceWalker(TTokenList<TGlyphsToken>* aTokens);
    // The index the tokens of a further file carry, for messages naming it.
    uint16_t SourceFileIndex(const std::u16string& aFileName);
    // A name kept for the life of the parser, for the items read from that file.
    const std::u16string* KeepFileName(const std::u16string& aFileName);

    // Root keys read by the driver itself.
    void ReadRootNames(TGlyphsItems* aRoot);
    void ReadFontVersion(TGlyphsItems* aRoot);

    // Font-wide data, axes, masters and instances.
    void InitMetricDefaults(int32_t aUnitsPerEm);
    void ReadAxes(TGlyphsItem* aItem);
    void ReadFontCustomParameters(TGlyphsItem* aItem);
    void ReadAxesParameter(const TGlyphsItem* aValue);
    void ReadAxisMappings(const TGlyphsItem* aValue);
    // A location by axis position (version 2) or from axesValues.
    void ReadLocation(const TGlyphsItem* aItem, bool aMaster, TVarCoordinates& aCoordinates);
    void ReadFontProperties(TGlyphsItem* aItem);
    void ReadMasters(TGlyphsItem* aItem);
    // The master's "Axis Location" parameter value, when it has one.
    TGlyphsItem* ReadMaster(TGlyphsItem* aItem);
    void ReadMasterMetricValues(const TGlyphsItem* aItem, TFontMaster* aMaster);
    void ReadMasterCustomParameters(const TGlyphsItem* aItem, TFontMaster* aMaster);
    // With an "Axis Location" on every master and no "Axis Mappings": user value to master coordinate.
    void ReadMasterAxisLocations(const std::vector<TGlyphsItem*>& aLocations);
    void ReadInstances(TGlyphsItem* aItem);
    void ReadInstance(TGlyphsItem* aItem);
    void ReadInstanceProperty(const TGlyphsItem* aItem, TVarInstance* aInstance);
    // An instance family that starts with the font's family moves its rest into the style name.
    void MergeInstanceFamily(TVarInstance* aInstance);
    void ReadElidedFallbackName();
    // Glyphs: pass 1 (glyph records) and pass 2 (layers, outlines, anchors).
    void ReadGlyphs(TGlyphsItem* aItem);
    void ReadGlyph(TGlyphsItem* aItem);
    void ReadColorTag(const TGlyphsItem* aItem, TTagObject* aTag);
    int32_t ReadCodePoint(const TGlyphsItem* aItem) const;
    void AddToKernClass(const std::u16string& aName, TGlyphContainer* aGlyph);
    void ReadGlyphLayers(TGlyphsItem* aItem);
    // The curve kind of paths with straight segments only: that of the first curved path of the font.
    void DetectFallbackCurve(TGlyphsItem* aItem);
    void ReadLayer(TGlyphsItem* aItem, TGlyphContainer* aGlyph);
    // A layer of a glyph's alternate for a design-space region: the alternate glyph ".BRACKET" and its
    // substitution in the feature variation of that region.
    void ReadBracketLayer(TGlyphsItem* aItem, const TGlyphsItem* aRules, TGlyphContainer* aGlyph,
                          TFontMaster* aMaster);
    TGSUBSimpleList* ForceBracketSubstitutions(const TGlyphsItem* aRules);
    void ReadLayerData(TGlyphsItem* aItem, TGlyphContainer* aGlyph, TFontMaster* aMaster);
    void ParseAnchorName(std::u16string_view aName, TAnchorClass*& aClass, bool& aMark,
                         int32_t& aComponentIndex);
    void ReadAnchors(TGlyphsItem* aItem, TGlyphContainer* aGlyph, TGlyphLayerMaster* aLayer, bool aVersion2);
    void ReadComponentsV2(TGlyphsItem* aItem, TOutlineBase* aOutline);
    void ReadPathsV2(TGlyphsItem* aItem, TOutlineBase* aOutline);
    void ReadShapes(TGlyphsItem* aItem, TOutlineBase* aOutline);
    void ReadPath(const TGlyphsItem* aItem, TOutlineBase* aOutline);
    void ReadComponent(const TGlyphsItem* aItem, TOutlineBase* aOutline);
    // Classes, feature prefixes and features into fFeatureScript, its compiling, kerning and the
    // anchor-based positioning features.
    void ReadClasses(TGlyphsItem* aItem);
    void ReadFeaturePrefixes(TGlyphsItem* aItem);
    void ReadFeatures(TGlyphsItem* aItem);
    void CompileFeatureScript();
    void CompileFeatureText();
    // A block of the feature text with the class, prefix or feature it comes from.
    void AppendFeatureBlock(const std::u16string& aText, const std::u16string& aSource);
    std::u16string FeatureSourceOfLine(int32_t aLine) const;
    // The class a kerning key names: "@" and a class name, or a glyph name.
    TGlyphClass* KerningSide(const std::u16string& aKey);
    void ReadKerning(TGlyphsItem* aItem, bool aRightToLeft);
    void BuildAnchorFeatures();

    TFontContainer* fFontContainer = nullptr;
    std::unique_ptr<TGlyphsTokenWalker> fWalker;
    uint32_t fLastProgress = 0;
    TCompilerOutput<TGlyphsToken>* fOutput;
    TTokenList<TGlyphsToken>* fTokens;
    std::unique_ptr<TParserErrorHandler<TGlyphsToken>> fErrors;
    std::unique_ptr<TGlyphsItem> fRoot;
    std::unique_ptr<TGlyphClassList> fKernClasses;
    std::u16string fAppVersion;
    int32_t fFormatVersion = 2;
    bool fIgnoreAxisLocations = false;
    std::u16string fVariableFontOrigin;
    std::u16string fNote;
    int32_t fHheaAscender = 0;
    int32_t fHheaDescender = 0;
    int32_t fHheaLineGap = 0;
    int32_t fTypoAscender = 0;
    int32_t fTypoDescender = 0;
    int32_t fTypoLineGap = 0;
    int32_t fWinAscent = 0;
    // Zero or below.
    int32_t fWinDescent = 0;
    int32_t fCapHeight = 0;
    int32_t fxHeight = 0;
    int32_t fSubscriptXSize = 0;
    int32_t fSubscriptYSize = 0;
    int32_t fSubscriptXOffset = 0;
    int32_t fSubscriptYOffset = 0;
    int32_t fSuperscriptXSize = 0;
    int32_t fSuperscriptYSize = 0;
    int32_t fSuperscriptXOffset = 0;
    int32_t fSuperscriptYOffset = 0;
    int32_t fUnderlineThickness = 0;
    int32_t fUnderlinePosition = 0;
    int32_t fStrikeoutSize = 0;
    int32_t fStrikeoutPosition = 0;
    TPanose fPanose;
    std::u16string fFeatureScript;
    // The feature that carries the bracket layers' substitutions; rvrn unless a custom parameter names
    // another.
    uint32_t fFeatureEnum = 0;
    TBezierCurve fFallbackBezierCurve;
    int32_t fColorIndex = 0;
    bool fCodeDefinesKern = false;
    struct TFeatureBlock {
        int32_t fFirstLine;
        std::u16string fSource;
    };
    std::vector<TFeatureBlock> fFeatureBlocks;
    // Kerning classes of pass 1, and the feature set's classes by name once the kerning is read.
    std::unordered_map<std::u16string, TGlyphClass*> fKernClassesByName;
    std::unordered_map<std::u16string, TGlyphClass*> fClassesByName;

    int32_t fNesting = 0;
    std::deque<std::u16string> fFileNames;
};

} // namespace qm
