/*
 * Turns the tokens of a .glyphs source into a tree of items under fRoot, then fills a font
 * container from that tree. A recursive descent over dictionaries and lists builds the tree, and
 * the Read methods then look keys up in it in a fixed order, since later steps build on what
 * earlier ones stored. All parse methods share one current walker, fWalker; for a package it is
 * pointed in turn at the tokens of order.plist and of the glyph files, and afterwards back at the
 * main source. Syntax errors leave as exceptions, which get the name of the file being read on
 * their way out.
 */
#include "sources/glyphs/glyphs_parser.h"

#include "fontcontainer/font_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_class_list.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "variation/named_instances.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace qm {

// Reads in blocks until the stream gives no more bytes and decodes only then, so a character that
// straddles two blocks is not torn.
std::u16string LoadGlyphsText(const std::u16string& aFileName) {
    TFileStream stream(aFileName, TFileMode::fmOpenRead);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        const int64_t count = stream.Read(buffer, sizeof(buffer));
        if (count <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    const TEncoding* encoding = nullptr;
    // UTF-8 is the encoding used when the bytes start with no byte order mark. A mark is cut off
    // before decoding: a file starting EF BB BF loses those three bytes, so the tokenizer does not
    // meet them as text.
    const size_t bomLength = TEncoding::GetBufferEncoding(bytes, encoding, TEncoding::UTF8());
    return encoding->GetString(std::span<const uint8_t>(bytes).subspan(bomLength));
}

namespace {

// The text without its first and last character (a quoted token's value without its quotes).
std::u16string_view RemoveQuotes(std::u16string_view aText) {
    // The size is unsigned, so for a shorter text size() - 2 would wrap around. A text of just two
    // quotes passes the test and gives an empty value; "ab" with its quotes has size 4 and gives
    // the 2 characters from index 1.
    if (aText.size() < 2) {
        return std::u16string_view();
    }
    return aText.substr(1, aText.size() - 2);
}

// Adds a slash only when the folder is not empty and does not end in one, so an empty folder
// leaves a relative name rather than one at the file system root.
std::u16string JoinPath(std::u16string_view aFolder, std::u16string_view aName) {
    std::u16string path(aFolder);
    if (!path.empty() && path.back() != u'/') {
        path += u'/';
    }
    path += aName;
    return path;
}

} // namespace

// Counts the open dictionaries and lists for as long as a parse call lives, so that deeply nested
// input ends in a syntax error instead of exhausting the call stack. ParseDictionary and
// ParseArray share the one counter.
class TGlyphsParser::TNestingGuard {
public:
    TNestingGuard(TGlyphsParser& aParser, const TGlyphsToken* aToken) : fParser(aParser) {
        if (++fParser.fNesting > kMaxGlyphsNesting) {
            // The destructor does not run for an object whose constructor throws, so the level is
            // given back here before the error is raised.
            --fParser.fNesting;
            fParser.fErrors->RaiseSyntaxError(aToken, u"Nesting deeper than %d levels", {kMaxGlyphsNesting});
        }
    }
    ~TNestingGuard() { --fParser.fNesting; }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
    TGlyphsParser& fParser;
};

// A walker over a file's own tokens must not outlive them: on leaving the file, whatever the way, the
// walker goes back to the main source's tokens.
struct TGlyphsParser::TMainWalkerRestore {
    TGlyphsParser& Parser;
    ~TMainWalkerRestore() { Parser.ReplaceWalker(Parser.fTokens); }
};

// The token list is not owned. ReplaceWalker returns to fTokens after every package file, so the
// list has to stay alive as long as the parser is in use.
TGlyphsParser::TGlyphsParser(TTokenList<TGlyphsToken>* aTokens, TCompilerOutput<TGlyphsToken>* aOutput)
    : fOutput(aOutput), fTokens(aTokens),
      fErrors(std::make_unique<TParserErrorHandler<TGlyphsToken>>(aOutput)),
      fRoot(std::make_unique<TGlyphsItem>(nullptr)), fFallbackBezierCurve(TBezierCurve::bcCubicCFF) {
    fWalker = std::make_unique<TGlyphsTokenWalker>(aTokens, fErrors.get());
}

TGlyphsParser::~TGlyphsParser() = default;

void TGlyphsParser::DoCheckAbort() {
    if (fOnCheckAbort) {
        fOnCheckAbort();
    }
}

// A percentage equal to the last one reported is dropped, so callers may report after every small
// step without flooding the callback.
void TGlyphsParser::DoUpdateProgress(int32_t aPercent) {
    if (static_cast<uint32_t>(aPercent) == fLastProgress) {
        return;
    }
    fLastProgress = static_cast<uint32_t>(aPercent);
    if (fOnUpdateProgress) {
        fOnUpdateProgress(this, u"Parsing", aPercent);
    }
}

// The abort check comes first: if its callback throws, no progress is reported for a stage that
// will not run.
void TGlyphsParser::Checkpoint(int32_t aPercent) {
    DoCheckAbort();
    DoUpdateProgress(aPercent);
}

// Empties the container and fills it anew. The result is true whenever the call returns at all; a
// failed parse leaves by exception.
bool TGlyphsParser::ParseFont(TFontContainer* aFontContainer) {
    fFontContainer = aFontContainer;
    fFontContainer->BeginUpdate();
    // Pairs BeginUpdate with EndUpdate even when parsing throws.
    struct TUpdateBracket {
        TFontContainer* Font;
        ~TUpdateBracket() { Font->EndUpdate(); }
    } bracket{fFontContainer};
    fFontContainer->ClearAll();
    fKernClasses = std::make_unique<TGlyphClassList>(fFontContainer->FeatureSet());
    // Declared after the update bracket, so it is destroyed first: the kerning classes, which were
    // made for this font's feature set, are gone before EndUpdate runs.
    struct TKernClassesScope {
        std::unique_ptr<TGlyphClassList>& Classes;
        ~TKernClassesScope() { Classes.reset(); }
    } kernClasses{fKernClasses};
    ParseTree();
    return true;
}

// Items store the returned pointer and not a copy of the name, so a kept name must not move or be
// removed while items still refer to it; adding further names must leave the earlier ones in
// place.
const std::u16string* TGlyphsParser::KeepFileName(const std::u16string& aFileName) {
    fFileNames.push_back(aFileName);
    return &fFileNames.back();
}

void TGlyphsParser::ReplaceWalker(TTokenList<TGlyphsToken>* aTokens) {
    // A cancel that reached the old walker holds for the new one too.
    const bool cancelled = fWalker != nullptr && fWalker->Cancelled();
    fWalker = std::make_unique<TGlyphsTokenWalker>(aTokens, fErrors.get());
    if (cancelled) {
        fWalker->Cancel();
    }
}

uint16_t TGlyphsParser::SourceFileIndex(const std::u16string& aFileName) {
    // A token names at most 65,535 files; the messages of any further glyph file still name it through
    // the file name put in front of them.
    if (fOutput == nullptr || fOutput->SourceFileCount() >= 65535) {
        return 0;
    }
    return fOutput->AddSourceFile(aFileName);
}

// Runs a parse step and puts the file name in front of the message of a parser, tokenizer or
// end-of-file error. The exception is caught by reference and rethrown with a plain throw, so its
// type and other data are kept. With an empty name the message gets no prefix.
void TGlyphsParser::ParseNamed(const std::u16string& aFileName, const std::function<void()>& aParse) {
    try {
        aParse();
    } catch (ETokenWalkerEOFException& e) {
        // The end-of-file message also gets the place of the walker's current token, if there is
        // one. The callers that switch walkers hold their TMainWalkerRestore outside this call, so
        // fWalker is still on the failing file here.
        const TGlyphsToken* token = fWalker->Pivot();
        std::u16string message = aFileName.empty() ? std::u16string() : aFileName + u": ";
        message += e.Message();
        if (token != nullptr) {
            message += Format(u" at line %d, column %d", {token->fLine, token->fCol});
        }
        e.SetMessage(std::move(message));
        throw;
    } catch (EParserException& e) {
        if (!aFileName.empty()) {
            e.SetMessage(aFileName + u": " + e.Message());
        }
        throw;
    } catch (ETokenizerException& e) {
        if (!aFileName.empty()) {
            e.SetMessage(aFileName + u": " + e.Message());
        }
        throw;
    }
}

void TGlyphsParser::ParseDocument() {
    // Drops the items of an earlier parse, which would otherwise stay in front of the new ones and
    // be found first.
    fRoot->Clear();
    fRoot->SetFileName(&fFileName);
    ParseNamed(fFileName, [this]() {
        // The first step puts the walker on the opening "{", the position ParseDictionary expects.
        // The root was made without a token, so its place is taken from that bracket.
        fWalker->NextCheckEOF();
        fWalker->CheckPivotType(TGlyphsTokenType::ttCurlyBracketOpen);
        fRoot->SetPosition(fWalker->Pivot()->fLine, fWalker->Pivot()->fCol);
        ParseDictionary(fRoot.get());
    });
}

void TGlyphsParser::ParseTree() {
    ParseDocument();
    fFontContainer->Tags()->InitGlyphs();
    ReadFont();
}

// Builds the tree without touching a font container. A package's glyph files are loaded here
// because ReadFont, which otherwise does it, is not run on this path.
void TGlyphsParser::ParseTreeOnly() {
    ParseDocument();
    if (fAsPackage) {
        LoadPackageGlyphs(fRoot->AddChild(u"glyphs", nullptr), 20, 35);
    }
}

// Entered with the walker on "{" and left with it on the matching "}"; the caller moves past that.
// Entries become children in file order, and a repeated key gives a second child, of which Find
// returns the first.
void TGlyphsParser::ParseDictionary(TGlyphsItem* aItem) {
    TNestingGuard nesting(*this, fWalker->Pivot());
    for (;;) {
        fWalker->NextCheckEOF();
        const TGlyphsToken* token = fWalker->Pivot();
        switch (token->fTokenType) {
        case TGlyphsTokenType::ttCurlyBracketClose:
            return;
        case TGlyphsTokenType::ttIdentifier:
            ParseKeyValue(aItem, token, token->fValue);
            break;
        case TGlyphsTokenType::ttQuotedText:
            ParseKeyValue(aItem, token, RemoveQuotes(token->fValue));
            break;
        default:
            fErrors->RaiseUnExpectError(token);
        }
    }
}

void TGlyphsParser::ParseKeyValue(TGlyphsItem* aItem, const TGlyphsToken* aKeyToken,
                                  std::u16string_view aKey) {
    // The child exists before its value is read, so nested values have an item to attach to and
    // their key path is complete.
    TGlyphsItem* child = aItem->AddChild(aKey, aKeyToken);
    fWalker->NextExpectType(TGlyphsTokenType::ttEqual);
    fWalker->NextCheckEOF();
    const TGlyphsToken* token = fWalker->Pivot();
    switch (token->fTokenType) {
    case TGlyphsTokenType::ttCurlyBracketOpen:
        ParseDictionary(child);
        // The ";" after a nested dictionary is taken when it is there; a missing one must not swallow
        // the next key or the enclosing dictionary's "}".
        fWalker->NextIfType(TGlyphsTokenType::ttSemicolon);
        return;
    case TGlyphsTokenType::ttParenthesisOpen:
        ParseArray(child);
        break;
    case TGlyphsTokenType::ttLesserThan:
        // The item keeps its key but stays without a value or children, since the data is passed
        // over.
        SkipDataValue();
        break;
    case TGlyphsTokenType::ttIdentifier:
        child->SetValue(token->fValue);
        break;
    case TGlyphsTokenType::ttQuotedText:
        child->SetValue(RemoveQuotes(token->fValue));
        break;
    default:
        fErrors->RaiseUnExpectError(token);
    }
    // Reached by scalars, lists and data, for which the ";" is required. Each of these cases
    // leaves the walker on the last token of the value.
    fWalker->NextExpectType(TGlyphsTokenType::ttSemicolon);
}

// Entered on "<". Accepts either an empty "<>" or exactly one identifier between the brackets, and
// leaves the walker on ">".
void TGlyphsParser::SkipDataValue() {
    fWalker->NextCheckEOF();
    const TGlyphsToken* token = fWalker->Pivot();
    if (token->fTokenType == TGlyphsTokenType::ttGreaterThan) {
        return;
    }
    if (token->fTokenType != TGlyphsTokenType::ttIdentifier) {
        fErrors->RaiseUnExpectError(token);
    }
    fWalker->NextExpectType(TGlyphsTokenType::ttGreaterThan);
}

// Entered on "(" and left on the matching ")". For (a, b) the loop adds a, sees the comma, steps
// to b, adds it and returns at the bracket. A comma right before ")" is accepted, because the loop
// meets the bracket as its next token.
void TGlyphsParser::ParseArray(TGlyphsItem* aItem) {
    TNestingGuard nesting(*this, fWalker->Pivot());
    fWalker->NextCheckEOF();
    for (;;) {
        const TGlyphsToken* token = fWalker->Pivot();
        // Kept as a copy because the walker moves on through nested elements; it is compared below
        // with the token that follows the element. So (a b) passes without a comma, while an
        // identifier followed by a quoted text is an error.
        const TGlyphsTokenType type = token->fTokenType;
        switch (type) {
        case TGlyphsTokenType::ttParenthesisClose:
            return;
        case TGlyphsTokenType::ttCurlyBracketOpen:
            ParseDictionary(aItem->AddChild(u"", token));
            break;
        case TGlyphsTokenType::ttParenthesisOpen:
            ParseArray(aItem->AddChild(u"", token));
            break;
        case TGlyphsTokenType::ttIdentifier:
            aItem->AddChild(u"", token)->SetValue(token->fValue);
            break;
        case TGlyphsTokenType::ttQuotedText:
            aItem->AddChild(u"", token)->SetValue(RemoveQuotes(token->fValue));
            break;
        default:
            fErrors->RaiseUnExpectError(token);
        }
        fWalker->NextCheckEOF();
        const TGlyphsTokenType next = fWalker->Pivot()->fTokenType;
        if (next == TGlyphsTokenType::ttParenthesisClose) {
            return;
        }
        if (next == TGlyphsTokenType::ttComma) {
            fWalker->NextCheckEOF();
        } else if (next != type) {
            // Elements of one kind may follow each other without a comma; of different kinds they may not.
            fErrors->RaiseUnExpectError(fWalker->Pivot());
        }
    }
}

void TGlyphsParser::ReadRootNames(TGlyphsItems* aRoot) {
    TGlobalMetrics* metrics = fFontContainer->GlobalMetrics();
    TGlyphsItem* item = nullptr;
    if (aRoot->Find(u"copyright", item)) {
        metrics->NameCopyright().SetDefaultName(item->Value());
    }
    if (aRoot->Find(u"designer", item)) {
        metrics->NameDesigner().SetDefaultName(item->Value());
    }
    if (aRoot->Find(u"designerURL", item)) {
        metrics->NameDesignerURL().SetDefaultName(item->Value());
    }
    if (aRoot->Find(u"manufacturer", item)) {
        metrics->NameVendor().SetDefaultName(item->Value());
    }
    if (aRoot->Find(u"manufacturerURL", item)) {
        metrics->NameVendorURL().SetDefaultName(item->Value());
    }
}

void TGlyphsParser::ReadFontVersion(TGlyphsItems* aRoot) {
    const int32_t major = aRoot->ValueAsInteger(u"versionMajor");
    const int32_t minor = aRoot->ValueAsInteger(u"versionMinor");
    TFixedRec& revision = fFontContainer->GlobalMetrics()->fFontRevision;
    revision.Major = static_cast<int16_t>(major);
    SetFixedRecThousandths(revision, minor);
}

// Carries the parsed tree into the container. The order matters: axes and masters come before
// glyphs, glyphs before instances and features, and the glyph layers are read only after the
// feature script is compiled.
void TGlyphsParser::ReadFont() {
    TGlyphsItems* root = fRoot->Children();
    TGlobalMetrics* metrics = fFontContainer->GlobalMetrics();
    TGlyphsItem* item = nullptr;

    Checkpoint(10);
    metrics->fUseTypoMetrics = false;
    StringToFeatureTag(u"rvrn", fFeatureEnum);

    if (root->Find(u".appVersion", item)) {
        fAppVersion = item->Value();
    }
    // A file without the key counts as version 2, which selects the root-level names above the
    // properties and the single kerning table below.
    fFormatVersion = root->ValueAsIntegerDef(u".formatVersion", 2);
    const bool version2 = fFormatVersion == 2;

    metrics->fUnitsPerEm = root->ValueAsInteger(u"unitsPerEm");
    // Works from the units per em, so it has to follow the line that reads them.
    InitMetricDefaults(metrics->fUnitsPerEm);

    if (root->Find(u"note", item)) {
        fNote = item->Value();
    }
    if (root->Find(u"axes", item)) {
        ReadAxes(item);
    }
    if (root->Find(u"customParameters", item)) {
        ReadFontCustomParameters(item);
    }

    Checkpoint(15);
    if (version2) {
        ReadRootNames(root);
    }
    if (root->Find(u"properties", item)) {
        ReadFontProperties(item);
    }
    if (root->Find(u"date", item)) {
        metrics->fCreated = item->ValueAsDate();
        metrics->fModified = metrics->fCreated;
    }
    metrics->FontName().SetDefaultName(root->ValueAsText(u"familyName"));
    ReadFontVersion(root);
    ReadMasters(root->Needed(u"fontMaster"));

    Checkpoint(20);
    TGlyphsItem* glyphs = nullptr;
    // In a package the glyphs are not in the main tree. Their files are parsed into a new "glyphs"
    // child, whose pointer is kept for both passes.
    if (fAsPackage) {
        glyphs = fRoot->AddChild(u"glyphs", nullptr);
        LoadPackageGlyphs(glyphs, 20, 35);
    } else {
        glyphs = root->Needed(u"glyphs");
    }

    Checkpoint(35);
    ReadGlyphs(glyphs);

    Checkpoint(40);
    if (root->Find(u"instances", item)) {
        ReadInstances(item);
    }

    Checkpoint(45);
    if (root->Find(u"classes", item)) {
        ReadClasses(item);
    }
    if (root->Find(u"featurePrefixes", item)) {
        ReadFeaturePrefixes(item);
    }
    if (root->Find(u"features", item)) {
        ReadFeatures(item);
    }

    Checkpoint(55);
    if (version2) {
        fFontContainer->VarInstances()->ForceAxisMappings();
    }
    CompileFeatureScript();
    fFontContainer->UpdateUsageFlags(true);

    Checkpoint(65);
    // The same list as pass 1: a package's fontinfo.plist with a stray "glyphs" key of its own must not
    // give pass 2 other glyphs than pass 1 made.
    ReadGlyphLayers(glyphs);

    Checkpoint(75);
    ReadElidedFallbackName();
    fFontContainer->GenerateAxisValuesFromInstances();
    fFontContainer->ProcessFontMasters();
    fFontContainer->UpdateAxesValues();

    Checkpoint(80);
    // The collected kerning classes join the font's own classes before the kerning is read.
    fFontContainer->FeatureSet()->GlyphClasses()->Merge(*fKernClasses);
    if (version2) {
        if (root->Find(u"kerning", item)) {
            ReadKerning(item, false);
        }
    } else {
        if (root->Find(u"kerningLTR", item)) {
            ReadKerning(item, false);
        }
        if (root->Find(u"kerningRTL", item)) {
            ReadKerning(item, true);
        }
    }

    Checkpoint(85);
    BuildAnchorFeatures();

    // From here on progress is reported without an abort check.
    DoUpdateProgress(95);
    fFontContainer->CalcCaretOffsets();
    fFontContainer->UpdateGasp();
    DoUpdateProgress(99);
}

std::vector<std::u16string> TGlyphsParser::ReadPackageOrder(const std::u16string& aFileName) {
    const std::u16string text = LoadGlyphsText(aFileName);
    TTokenList<TGlyphsToken> tokens;
    // Declared after the tokens and so destroyed before them: fWalker is back on the main source
    // by the time this list goes away. Swapping the two declarations would leave the walker on a
    // dead list.
    TMainWalkerRestore restore{*this};
    std::vector<std::u16string> names;
    ParseNamed(aFileName, [&]() {
        TGlyphsTokenizer().Tokenize(text, &tokens, SourceFileIndex(aFileName));
        ReplaceWalker(&tokens);
        fWalker->Next();
        if (fWalker->Pivot()->fTokenType != TGlyphsTokenType::ttParenthesisOpen) {
            return;
        }
        TGlyphsItem list(nullptr);
        list.SetFileName(KeepFileName(aFileName));
        ParseArray(&list);
        for (const TGlyphsItem* entry : *list.Children()) {
            names.push_back(entry->Value());
        }
    });
    return names;
}

void TGlyphsParser::LoadPackageGlyphs(TGlyphsItem* aGlyphs, int32_t aFrom, int32_t aTo) {
    const std::vector<std::u16string> listed = ReadPackageOrder(JoinPath(fPath, u"order.plist"));
    const std::u16string folder = JoinPath(fPath, u"glyphs");

    std::vector<std::u16string> files;
    std::set<std::u16string> listedFiles;
    for (const std::u16string& name : listed) {
        // The names listed are glyph names, not file names, so they are converted first; the set
        // holds the results for comparison with the folder's contents.
        const std::u16string file = UserNameToFileName(name) + u".glyph";
        listedFiles.insert(file);
        files.push_back(file);
    }
    // Glyph files that order.plist leaves out are read too, after the listed ones, in name order.
    std::vector<std::u16string> unlisted;
    // With an error code the iterator does not throw when the folder cannot be opened; the loop
    // just ends and no unlisted files are added.
    std::error_code error;
    const std::filesystem::path nativeFolder(NativePath(folder));
    for (std::filesystem::directory_iterator it(nativeFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& path = it->path();
        if (path.extension() != ".glyph" || !it->is_regular_file(error)) {
            continue;
        }
        const std::u16string file = Utf8ToUtf16(path.filename().string());
        if (!listedFiles.contains(file)) {
            unlisted.push_back(file);
        }
    }
    // Directory iteration has no defined order, so sorting keeps the glyph order the same from one
    // run or system to the next.
    std::sort(unlisted.begin(), unlisted.end());
    for (const std::u16string& file : unlisted) {
        fErrors->RaiseWarning(
            nullptr, u"Glyph file %s is not listed in order.plist; read after the listed glyphs", {file});
        files.push_back(file);
    }

    // Also keeps the division below from having a zero divisor.
    if (files.empty()) {
        return;
    }
    // The percentage range is shared evenly among the files. With 30 files from 20 to 35 the step
    // is 15 / 30 = 0.5, and the last file brings progress to 35; steps that round to the same
    // percentage are reported once.
    const double step = static_cast<double>(aTo - aFrom) / static_cast<double>(files.size());
    double progress = aFrom;
    for (const std::u16string& file : files) {
        progress += step;
        DoUpdateProgress(RoundToInt(progress));
        LoadGlyphFile(aGlyphs->AddChild(u"", nullptr), JoinPath(folder, file));
    }
}

void TGlyphsParser::LoadGlyphFile(TGlyphsItem* aItem, const std::u16string& aFileName) {
    const std::u16string text = LoadGlyphsText(aFileName);
    // Set before parsing, so that the children created below inherit this file and not the main
    // source's name.
    aItem->SetFileName(KeepFileName(aFileName));
    TTokenList<TGlyphsToken> tokens;
    // As in ReadPackageOrder, this must come after the token list, so that the walker leaves the
    // tokens before they are destroyed.
    TMainWalkerRestore restore{*this};
    ParseNamed(aFileName, [&]() {
        TGlyphsTokenizer().Tokenize(text, &tokens, SourceFileIndex(aFileName));
        ReplaceWalker(&tokens);
        fWalker->NextCheckEOF();
        fWalker->CheckPivotType(TGlyphsTokenType::ttCurlyBracketOpen);
        // The item was added without a token, so it takes its place from the file's opening
        // bracket.
        aItem->SetPosition(fWalker->Pivot()->fLine, fWalker->Pivot()->fCol);
        ParseDictionary(aItem);
    });
}

} // namespace qm
