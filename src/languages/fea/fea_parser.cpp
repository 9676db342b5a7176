/*
 * Drives the parse of a feature file: it steps the walker's pivot through the token list, looks up
 * each statement in the table of the enclosing block kind and calls the handler found there. The
 * constructor fills those tables, so parsing relies on its registrations. Handlers share the
 * parser's state and leave the pivot on their last token, which is why the loops here advance once
 * between statements. Edits of font tables are queued meanwhile, to be applied, taken or discarded
 * afterwards.
 */
#include "languages/fea/fea_parser.h"

#include "fontcontainer/font_container.h"
#include "languages/framework/volt_names.h"
#include "layout/model/feature_set.h"

#include <optional>

namespace qm {

// Pairs with the extern template declaration in the header: files including it rely on this one
// instantiation.
template class TAbstractOTLFParser<TFEAToken>;

namespace {

TFEADispatchTable& TableOf(std::array<TFEADispatchTable, kFEABlockKindCount>& aTables, TFEABlockKind aBlock) {
    return aTables[static_cast<size_t>(aBlock)];
}

} // namespace

// The class declares fWalkerErrors before fWalker, so it is built first; reversing the
// declarations would pass the walker a pointer that is not set yet.
TFEAParser::TFEAParser(TTokenList<TFEAToken>* aTokens, TCompilerOutput<TFEAToken>* aOutput)
    : TAbstractOTLFParser<TFEAToken>(aTokens, aOutput),
      fWalkerErrors(std::make_unique<TParserErrorHandler<TFEAToken>>(aOutput)),
      fWalker(std::make_unique<TFEATokenWalker>(aTokens, fWalkerErrors.get())) {
    RemoveCommentTokens();
    auto anonymous = [](TFEAParser& aParser) { aParser.ParseAnonymousBlock(); };
    SetStatementHandler(TFEABlockKind::bkTopLevel, TFEAKeyword::kwanon, anonymous);
    SetStatementHandler(TFEABlockKind::bkTopLevel, TFEAKeyword::kwanonymous, anonymous);
    RegisterFeatureStatements();
    RegisterGlyphStatements(*this);
    RegisterLookupStatements(*this);
    RegisterValueStatements(*this);
    RegisterVariationStatements(*this);
    RegisterParameterAndTableStatements(*this);
}

TFEAParser::~TFEAParser() {
    WithdrawNewMasters();
}

void TFEAParser::RemoveCommentTokens() {
    TFEAToken* token = fTokens->Last();
    while (token != nullptr) {
        // Fetched before the delete below, after which token can no longer be read.
        TFEAToken* prev = TTokenList<TFEAToken>::PrevOf(token);
        if (token->fTokenType == TFEATokenType::ttLineComment) {
            delete token;
        }
        token = prev;
    }
}

void TFEAParser::SetFontContainer(TFontContainer* aFont) {
    fFontContainer = aFont;
    if (aFont != nullptr) {
        fIgnoreTables = false;
        fGlobalMetrics = aFont->GlobalMetrics();
        fVarInstance = aFont->GetDefaultVarInstance();
    }
}

bool TFEAParser::KeywordProcessed(TFEAKeyword aKeyword) const {
    const auto ordinal = static_cast<uint32_t>(aKeyword);
    // The mask has 64 bits, so ordinals from 64 up report false, and the range test also keeps the
    // shift defined. Ordinal 5 tests bit value 32.
    return ordinal < 64 && (fProcessedKeywords & (uint64_t{1} << ordinal)) != 0;
}

void TFEAParser::SetStatementHandler(TFEABlockKind aBlock, TFEAKeyword aKeyword,
                                     TFEAStatementHandler aHandler) {
    // A later registration for the same block and keyword replaces the earlier one.
    TableOf(fDispatch, aBlock).Keywords[static_cast<size_t>(aKeyword)] = aHandler;
}

void TFEAParser::SetStatementHandler(TFEABlockKind aBlock, TFEATokenType aType,
                                     TFEAStatementHandler aHandler) {
    TableOf(fDispatch, aBlock).Types[static_cast<size_t>(aType)] = aHandler;
}

void TFEAParser::ParseStatement(TFEABlockKind aBlock) {
    const TFEAToken* token = fWalker->Pivot();
    // An empty statement: what feaLib skips silently is worth a word here.
    if (token->fTokenType == TFEATokenType::ttSemicolon) {
        fErrors->RaiseWarning(token, u"Stray \";\" ignored");
        return;
    }
    const TFEADispatchTable& table = TableOf(fDispatch, aBlock);
    const bool isKeyword = token->fTokenType == TFEATokenType::ttKeyword;
    // The remainder keeps the index inside the keyword array whatever the token's data holds.
    const TFEAStatementHandler handler = isKeyword ? table.Keywords[token->fTokenData % kFEAKeywordCount]
                                                   : table.Types[static_cast<size_t>(token->fTokenType)];
    if (handler == nullptr) {
        // The raise must not return, because the null handler would be called next.
        fErrors->RaiseUnExpectError(token);
    }
    // Copied before the handler runs, so that the token need not be read afterwards.
    const uint8_t ordinal = token->fTokenData;
    handler(*this);
    // Reached only when the handler did not throw, so a failed statement leaves its bit unset.
    // Statements inside feature, lookup or table blocks are not recorded.
    if (isKeyword && aBlock == TFEABlockKind::bkTopLevel && ordinal < 64) {
        fProcessedKeywords |= uint64_t{1} << ordinal;
    }
}

void TFEAParser::ParseBlockStatements(TFEABlockKind aBlock) {
    fWalker->CheckPivotType(TFEATokenType::ttCurlyBracketOpen);
    for (;;) {
        fWalker->NextCheckEOF();
        // A nested block's handler consumes its own closing bracket, so one seen here ends this
        // block. An empty block returns on the first pass.
        if (fWalker->Pivot()->fTokenType == TFEATokenType::ttCurlyBracketClose) {
            return;
        }
        ParseStatement(aBlock);
    }
}

void TFEAParser::ParseAnonymousBlock() {
    fWalker->NextExpectType(TFEATokenType::ttIdentifier, u"<tag>");
    const TFEAToken* tagToken = fWalker->Pivot();
    const std::u16string tag = tagToken->GetValue();
    if (!IsValidVOLTName(tag)) {
        fErrors->RaiseSyntaxError(tagToken, u"\"%s\" is not a valid tag", {tag});
    }
    fErrors->RaiseWarning(tagToken, u"Anonymous tagged blocks not supported; ignoring \"%s\"", {tag});
    SkipAnonymousBlock(tag);
}

void TFEAParser::SkipAnonymousBlock(const std::u16string& aTag) {
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    for (;;) {
        // Raises at the end of data, which is what stops the loop when no matching end is found.
        fWalker->NextCheckEOF();
        TFEAToken* close = fWalker->Pivot();
        if (close->fTokenType != TFEATokenType::ttCurlyBracketClose) {
            continue;
        }
        TFEAToken* tag = TTokenList<TFEAToken>::NextOf(close);
        // Looks ahead without moving the pivot, so a failed match resumes right after this
        // bracket. For the tag "foo", "} foo;" on one line ends the block, while "}" alone, "}
        // bar;" or a tag on the next line is passed over. The file index is compared too, since
        // equal line numbers may come from different files.
        if (tag == nullptr || tag->fTokenType == TFEATokenType::ttEndOfData || tag->fLine != close->fLine ||
            tag->fFileIndex != close->fFileIndex || tag->GetValue() != aTag) {
            continue;
        }
        TFEAToken* semicolon = TTokenList<TFEAToken>::NextOf(tag);
        if (semicolon != nullptr && semicolon->fTokenType == TFEATokenType::ttSemicolon &&
            semicolon->fLine == close->fLine && semicolon->fFileIndex == close->fFileIndex) {
            fWalker->SetPivot(semicolon);
            return;
        }
    }
}

void TFEAParser::AddTableEdit(std::u16string_view aTable, std::function<void(TFontContainer& aFont)> aApply) {
    // Both tests are needed: setting a null font later leaves fIgnoreTables false from the earlier
    // one.
    if (fIgnoreTables || fFontContainer == nullptr) {
        return;
    }
    fPendingTableEdits.push_back({std::u16string(aTable), std::move(aApply)});
}

void TFEAParser::DiscardTableEdits() {
    WithdrawNewMasters();
    fPendingTableEdits.clear();
}

void TFEAParser::ApplyTableEdits() {
    // Precedes the edits, so that they run on a font whose master list no longer holds the masters
    // added during the parse.
    WithdrawNewMasters();
    std::vector<TFEATableEdit> edits;
    // The queue is empty before the first edit runs, so an edit that throws cannot leave the
    // earlier ones queued to be applied twice.
    edits.swap(fPendingTableEdits);
    for (TFEATableEdit& edit : edits) {
        TFontContainer* font = edit.Font != nullptr ? edit.Font : fFontContainer;
        if (font != nullptr) {
            edit.Apply(*font);
        }
    }
}

std::vector<TFEATableEdit> TFEAParser::TakeTableEdits() {
    WithdrawNewMasters();
    std::vector<TFEATableEdit> edits;
    edits.swap(fPendingTableEdits);
    // Fills in the parser's font where an edit names none, so the caller can apply the edits
    // without this parser. An edit that still has no font is dropped.
    std::erase_if(edits, [this](TFEATableEdit& aEdit) {
        if (aEdit.Font == nullptr) {
            aEdit.Font = fFontContainer;
        }
        return aEdit.Font == nullptr;
    });
    return edits;
}

bool TFEAParser::DoParseFeatureSet(TTokenList<TFEAToken>* aTokens, TOpenTypeFeatureSet* aFeatureSet) {
    (void)aTokens;
    (void)aFeatureSet;
    // Glyph names are looked up through the font's name index while the source is read.
    std::optional<TFastGlyphNameSearchScope> fastNames;
    if (TFontContainer* font = fFeatureSet->FontContainer()) {
        fastNames.emplace(*font);
    }
    // An empty source (or one of comments only) is an empty feature set, as other compilers have it.
    fWalker->Next();
    // Each statement ends on its last token, so the Next at the bottom moves to the start of the
    // following one or to the end of data.
    while (fWalker->Pivot()->fTokenType != TFEATokenType::ttEndOfData) {
        ParseStatement(TFEABlockKind::bkTopLevel);
        CheckAbort();
        UpdateProgress(fWalker->GetProgress());
        fWalker->Next();
    }
    // Has to follow the loop, since it builds from substitutions collected while the statements
    // were read.
    BuildAaltLookups();
    RemoveEmptyClasses();
    return true;
}

bool TFEAParser::DoParseLookup(TTokenList<TFEAToken>* aTokens, TAbstractFeatureSetLookup*& aLookup) {
    (void)aTokens;
    std::optional<TFastGlyphNameSearchScope> fastNames;
    if (TFontContainer* font = fFeatureSet->FontContainer()) {
        fastNames.emplace(*font);
    }
    // Unlike a whole feature set, a lookup source may not be empty: reaching the end of data here
    // is an error.
    fWalker->NextCheckEOF();
    fWalker->CheckPivotKeyword(TFEAKeyword::kwlookup);
    try {
        ParseStatement(TFEABlockKind::bkTopLevel);
    } catch (...) {
        // The caller receives whatever lookup the statement had begun, even though the parse
        // failed.
        aLookup = fLookup;
        throw;
    }
    if (fLookup == nullptr) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Failed to recompile the lookup");
    }
    aLookup = fLookup;
    // Steps off the lookup's last token; anything but the end of data after it is refused, with
    // aLookup already set.
    fWalker->Next();
    if (fWalker->Pivot()->fTokenType == TFEATokenType::ttEndOfData) {
        return true;
    }
    fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Only 1 lookup may be defined");
}

void TFEAParser::RemoveEmptyClasses() {
    fFeatureSet->DeleteEmptyGlyphClasses();
}

} // namespace qm
