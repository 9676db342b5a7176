// The languagesystem, language, script, subtable and feature statements.
#include "languages/fea/fea_parser.h"

#include "languages/framework/volt_names.h"
#include "layout/model/feature_set.h"

namespace qm {

namespace {

constexpr uint32_t kTagAalt = FeatureTag("aalt");
constexpr uint32_t kTagSize = FeatureTag("size");

// ss01-ss20 and cv01-cv99: the features whose bodies name their parameters.
bool HasNamedParameters(uint32_t aTag) {
    // The tag comes back as four characters without a terminator, so each position is tested by
    // index and the text is never handled as a string.
    const std::array<char, 4> text = TOpenTypeFeatureTagRec(aTag).Tag();
    const bool digits = text[2] >= '0' && text[2] <= '9' && text[3] >= '0' && text[3] <= '9';
    if (!digits) {
        return false;
    }
    // Two digits give 0 to 99: "ss20" makes 2 * 10 + 0 = 20 and passes, "ss21" makes 21 and fails,
    // "cv00" makes 0 and fails. The cv range needs no upper test because two digits cannot exceed
    // 99.
    const int32_t number = (text[2] - '0') * 10 + (text[3] - '0');
    if (text[0] == 's' && text[1] == 's') {
        return number >= 1 && number <= 20;
    }
    return text[0] == 'c' && text[1] == 'v' && number >= 1;
}

} // namespace

// Binds each statement to the block kind in which it may appear. ParseFeatureBody dispatches with
// bkFeature, so an entry under that kind is what makes a statement reachable inside a feature
// block.
void TFEAParser::RegisterFeatureStatements() {
    SetStatementHandler(TFEABlockKind::bkTopLevel, TFEAKeyword::kwlanguagesystem,
                        [](TFEAParser& aParser) { aParser.ParseLanguageSystem(); });
    SetStatementHandler(TFEABlockKind::bkTopLevel, TFEAKeyword::kwfeature,
                        [](TFEAParser& aParser) { aParser.ParseFeature(); });
    SetStatementHandler(TFEABlockKind::bkFeature, TFEAKeyword::kwlanguage,
                        [](TFEAParser& aParser) { aParser.ParseLanguage(); });
    SetStatementHandler(TFEABlockKind::bkFeature, TFEAKeyword::kwscript,
                        [](TFEAParser& aParser) { aParser.ParseScript(); });
    for (TFEABlockKind block : {TFEABlockKind::bkFeature, TFEABlockKind::bkLookup}) {
        SetStatementHandler(block, TFEAKeyword::kwsubtable,
                            [](TFEAParser& aParser) { aParser.ParseSubtable(); });
    }
    auto ifdef = [](TFEAParser& aParser) { aParser.SkipIfDefSection(); };
    SetStatementHandler(TFEABlockKind::bkFeature, TFEATokenType::ttIfDef, ifdef);
    SetStatementHandler(TFEABlockKind::bkFeature, TFEATokenType::ttIfNotDef, ifdef);
}

// ---- tags

uint32_t TFEAParser::ParseScriptTag() {
    fWalker->NextExpectTag(u"script");
    TFEAToken* token = fWalker->Pivot();
    const std::u16string text = token->GetValue();
    // "dflt" would pass as a four-letter tag, so it is caught by its text first. Scripts spell the
    // default in capitals and languages in lower case; ParseLanguageSystemTag makes the mirrored
    // test.
    if (text == u"dflt") {
        fErrors->RaiseSyntaxError(token, u"\"dflt\" is not a valid script tag; use \"DFLT\" instead");
    }
    uint32_t tag = 0;
    if (!StringToTag(text, tag)) {
        fErrors->RaiseSyntaxError(token, u"\"%s\" is not a valid <script tag> identifier", {text});
    }
    // An unknown but well-formed tag is only reported, as a hint or a warning depending on the
    // option, and is still returned, so new or private scripts can be compiled.
    if (!ScriptCodeExists(tag)) {
        if (fOptions.Contains(TOTLFCompilerOption::loUnknownTagIsHint)) {
            fErrors->RaiseHint(token, u"\"%s\" is not a known script tag", {text});
        } else {
            fErrors->RaiseWarning(token, u"\"%s\" is not a known script tag", {text});
        }
    }
    return tag;
}

uint32_t TFEAParser::ParseFeatureTag() {
    // Reads the pivot without advancing, so the caller must already have moved onto the tag.
    // ParseFeature relies on this for both the opening and the closing tag.
    TFEAToken* token = fWalker->Pivot();
    // "mark" is a keyword of the language and also a feature tag, so its keyword token has to be
    // let through beside plain identifiers.
    if (token->fTokenType != TFEATokenType::ttIdentifier && !token->IsKeyword(TFEAKeyword::kwmark)) {
        fErrors->RaiseUnExpectError(token);
    }
    const std::u16string text = token->GetValue();
    uint32_t tag = 0;
    if (!StringToTag(text, tag)) {
        fErrors->RaiseSyntaxError(token, u"\"%s\" is not a valid <feature tag> identifier", {text});
    }
    return tag;
}

// ---- language systems

void TFEAParser::ParseLanguageSystem() {
    TFEAToken* keyword = fWalker->Pivot();
    // A feature block takes its collections from the language systems declared when it starts. One
    // declared later would be absent from the blocks already parsed, hence the fixed order.
    if (KeywordProcessed(TFEAKeyword::kwfeature)) {
        fErrors->RaiseSyntaxError(keyword, u"\"%s\" must be defined before feature blocks",
                                  {keyword->GetValue()});
    }
    const uint32_t scriptTag = ParseScriptTag();
    const uint32_t languageTag = ParseLanguageSystemTag();
    AddLanguageSystem(keyword, scriptTag, languageTag);
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
}

uint32_t TFEAParser::ParseLanguageSystemTag() {
    // Takes whatever token comes next and judges it by its text, where ParseLanguage insists on an
    // identifier token.
    fWalker->NextCheckEOF();
    TFEAToken* token = fWalker->Pivot();
    const std::u16string text = token->GetValue();
    if (text.size() > 4) {
        fErrors->RaiseExpectError(token, u"\"%s\" is not a valid %s tag",
                                  {text, std::u16string(u"language")});
    }
    if (text == u"DFLT") {
        fErrors->RaiseSyntaxError(token, u"\"DFLT\" is not a valid language tag; use \"dflt\" instead");
    }
    uint32_t tag = 0;
    if (!StringToTag(text, tag)) {
        fErrors->RaiseSyntaxError(token, u"\"%s\" is not a valid <language tag> identifier", {text});
    }
    if (!IsKnownLanguage(tag) && text != u"dflt") {
        if (fOptions.Contains(TOTLFCompilerOption::loUnknownTagIsHint)) {
            fErrors->RaiseHint(token, u"\"%s\" is not a known language tag", {text});
        } else {
            fErrors->RaiseWarning(token, u"\"%s\" is not a known language tag", {text});
        }
    }
    // "dflt" is returned as written; AddLanguageSystem turns it into the internal default tag.
    return tag;
}

void TFEAParser::AddLanguageSystem(TFEAToken* aToken, uint32_t aScriptTag, uint32_t aLanguageTag) {
    // Kept for the duplicate warning, which should show the tag as the user wrote it, not the
    // internal value substituted below.
    const uint32_t writtenTag = aLanguageTag;
    // ParseLanguage makes the same substitution. Both must agree, or a "language dflt" statement
    // would not match the declared default language.
    if (aLanguageTag == FeatureTag("dflt")) {
        aLanguageTag = DefaultLanguageTag;
    }
    // The script is looked up before it is created, so "latn dflt" followed by "latn TRK" yields
    // one script holding two languages.
    TOpenTypeFeatureScript* script = fFeatureSet->Scripts()->FindByEnum(aScriptTag);
    if (script == nullptr) {
        script = fFeatureSet->AddScript(TOpenTypeScriptTag(aScriptTag));
    }
    // The test is against the feature set, so a language that was there before the parse counts as
    // a duplicate too. In either case fLanguageSystems and the recorded declaration stay
    // unchanged.
    if (script->ContainsLanguage(aLanguageTag)) {
        fErrors->RaiseWarning(fWalker->Pivot(), u"Duplicate declaration of language system \"%s %s\"",
                              {FeatureTagToTrimmedString(aScriptTag), FeatureTagToTrimmedString(writtenTag)});
        return;
    }
    TOpenTypeFeatureLanguage* language = fFeatureSet->AddLanguage(script, TOpenTypeLanguageTag(aLanguageTag));
    fLanguageSystems.Add(language);
    AttachDeclaration(language, aToken);
}

void TFEAParser::ParseLanguage() {
    TFEAToken* keyword = fWalker->Pivot();
    // Dropped before the language changes; rules that went on filling the old lookup would end up
    // under the previous language.
    ClearLookupData();
    // SetActiveLanguage needs an active script, so one is settled here: first the block's own
    // first script, then DFLT. After this step fActiveScript can be dereferenced.
    if (fProvider.fActiveScript == nullptr) {
        fProvider.ForceActiveScript();
        if (fProvider.fActiveScript == nullptr) {
            // No language system reached the block (all were in the feature set before the parse):
            // the default script stands in.
            fProvider.SetActiveScript(keyword, ScriptTag("DFLT"));
        }
        const uint32_t scriptTag = fProvider.fActiveScript->fScript->Tag().Signature;
        fErrors->RaiseWarning(
            fWalker->Pivot(),
            u"No script statement found, so use first script from defined language systems \"%s\"",
            {FeatureTagToTrimmedString(scriptTag)});
    }
    fWalker->NextExpectType(TFEATokenType::ttIdentifier, u"<language tag>");
    TFEAToken* token = fWalker->Pivot();
    const std::u16string text = token->GetValue();
    if (!IsValidVOLTName(text)) {
        fErrors->RaiseSyntaxError(token, u"\"%s\" is not a valid language name", {text});
    }
    uint32_t tag = 0;
    if (!StringToTag(text, tag)) {
        fErrors->RaiseSyntaxError(token, u"\"%s\" is not a valid <language tag> identifier", {text});
    }
    if (!IsKnownLanguage(tag) && text != u"dflt") {
        if (fOptions.Contains(TOTLFCompilerOption::loUnknownTagIsHint)) {
            fErrors->RaiseHint(token, u"\"%s\" is not a known language tag", {text});
        } else {
            fErrors->RaiseWarning(token, u"\"%s\" is not a known language tag", {text});
        }
    }
    // Defaults are inherited unless a word says otherwise. The words may repeat and the last one
    // wins: "exclude_dflt include_dflt" ends with true.
    bool includeDefaults = true;
    for (;;) {
        fWalker->NextCheckEOF();
        TFEAToken* word = fWalker->Pivot();
        if (word->fTokenType == TFEATokenType::ttSemicolon) {
            break;
        }
        if (word->IsKeyword(TFEAKeyword::kwinclude_dflt) || word->IsKeyword(TFEAKeyword::kwincludeDFLT)) {
            includeDefaults = true;
        } else if (word->IsKeyword(TFEAKeyword::kwexclude_dflt) ||
                   word->IsKeyword(TFEAKeyword::kwexcludeDFLT)) {
            includeDefaults = false;
        } else if (word->IsKeyword(TFEAKeyword::kwrequired)) {
            fErrors->RaiseWarning(word, u"The keyword required is currently not implemented");
            continue;
        } else {
            fErrors->RaiseUnExpectError(word);
        }
        if (word->IsKeyword(TFEAKeyword::kwincludeDFLT) || word->IsKeyword(TFEAKeyword::kwexcludeDFLT)) {
            fErrors->RaiseWarning(word,
                                  u"Use of includeDFLT and excludeDFLT keywords has been deprecated; it "
                                  u"will work, but please use \"include_dflt\" and \"exclude_dflt\" instead");
        }
    }
    if (tag == FeatureTag("dflt")) {
        tag = DefaultLanguageTag;
    }
    // Called after the semicolon, because the choice about defaults is not final until the whole
    // statement has been read.
    fProvider.SetActiveLanguage(keyword, tag, includeDefaults);
}

// ---- script and subtable

void TFEAParser::ParseScript() {
    // A script statement also resets the lookup flags, a call ParseLanguage does not make.
    ResetLookupFlags();
    ClearLookupData();
    // Taken before ParseScriptTag moves the pivot onto the tag; SetActiveScript is given the
    // keyword token.
    TFEAToken* keyword = fWalker->Pivot();
    const uint32_t tag = ParseScriptTag();
    fProvider.SetActiveScript(keyword, tag);
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
}

void TFEAParser::ParseSubtable() {
    TFEAToken* keyword = fWalker->Pivot();
    // Without a current lookup there is nothing to split. The statement is then reported and still
    // read through its semicolon, so parsing resumes at the next one.
    if (fActiveLookup.Available()) {
        StartSubTable(fActiveLookup, nullptr);
    } else {
        fErrors->RaiseWarning(keyword, u"Subtable break not allowed here");
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
}

// ---- feature blocks

void TFEAParser::ParseFeature() {
    TFEAToken* keyword = fWalker->Pivot();
    // Flags set ahead of the block must not affect its rules. The matching reset at the end keeps
    // the block's own flags from reaching what follows.
    ResetLookupFlags();
    // With no languagesystem statement so far, "DFLT dflt" is declared implicitly. Setting the
    // keyword's bit makes this happen once: later blocks find it set and skip the step. The mask
    // has 64 bits, so the keyword's ordinal must stay below 64.
    if (!KeywordProcessed(TFEAKeyword::kwlanguagesystem)) {
        fProcessedKeywords |= uint64_t{1} << static_cast<uint32_t>(TFEAKeyword::kwlanguagesystem);
        AddLanguageSystem(keyword, ScriptTag("DFLT"), FeatureTag("dflt"));
    }
    fWalker->NextCheckEOF();
    TFEAToken* tagToken = fWalker->Pivot();
    const uint32_t tag = ParseFeatureTag();
    // An unknown tag does not stop the block from being parsed. Deprecation is asked about only
    // for known tags, so at most one of these messages appears.
    if (!IsKnownFeature(tag)) {
        if (fOptions.Contains(TOTLFCompilerOption::loUnknownTagIsHint)) {
            fErrors->RaiseHint(tagToken, u"\"%s\" is not a known feature tag", {tagToken->GetValue()});
        } else {
            fErrors->RaiseWarning(tagToken, u"\"%s\" is not a known feature tag", {tagToken->GetValue()});
        }
    } else if (IsFeatureDeprecated(tag)) {
        fErrors->RaiseHint(tagToken, u"Feature \"%s\" is deprecated", {tagToken->GetValue()});
    }
    // Must come before the body, whose script and language statements and lookups are registered
    // with the provider. The tag token also marks the block as open, since InFeature tests for it.
    fProvider.FeatureStart(tagToken, tag);
    if (fWalker->NextIfKeyword(TFEAKeyword::kwuseExtension)) {
        // Other compilers accept the keyword on any feature; no extension lookups are made here.
        fErrors->RaiseWarning(fWalker->Pivot(), u"useExtension is silently ignored \"%s\"",
                              {FeatureTagToTrimmedString(tag)});
    }
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    // Moves onto the first token of the body, which ParseFeatureBody inspects before advancing.
    // The body parser has to stop on the closing bracket, because the next advance is expected to
    // reach the closing tag.
    fWalker->NextCheckEOF();
    if (tag == kTagSize) {
        ParseSizeFeature();
    } else if (tag == kTagAalt) {
        ParseAaltFeature();
    } else {
        ParseFeatureBody(tagToken, tag);
    }
    fWalker->NextCheckEOF();
    TFEAToken* closeToken = fWalker->Pivot();
    // A different closing tag gives a hint only; the opening tag remains the one the feature is
    // filed under.
    if (ParseFeatureTag() != tag) {
        fErrors->RaiseHint(closeToken, u"Feature tag mismatch \"%s\" vs \"%s\"",
                           {FeatureTagToTrimmedString(tag), closeToken->GetValue()});
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
    // Order matters here: the subtables are closed while the lookup data still refers to them,
    // FeatureEnd then commits the collected lookups, and the data is cleared last.
    CloseSubTable(fActiveLookup);
    CloseSubTable(fHelperLookup);
    fProvider.FeatureEnd();
    ResetLookupFlags();
    ClearLookupData();
}

void TFEAParser::ParseFeatureBody(TFEAToken* aTagToken, uint32_t aTag) {
    // Cleared by any token ahead of the closing bracket, including a word that is merely passed
    // over, so the warning appears only for a body with no tokens.
    bool empty = true;
    const bool namedParameters = HasNamedParameters(aTag);
    for (;;) {
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttCurlyBracketClose) {
            if (empty) {
                fErrors->RaiseWarning(aTagToken, u"Empty feature declared");
            }
            return;
        }
        // Outside the features with named parameters a word is passed over.
        if (token->fTokenType != TFEATokenType::ttIdentifier || namedParameters) {
            ParseStatement(TFEABlockKind::bkFeature);
        }
        // A statement parser stops on the last token of its statement, such as the semicolon in
        // ParseScript, so this single advance reaches the start of the next one.
        fWalker->NextCheckEOF();
        empty = false;
    }
}

void TFEAParser::SkipIfDefSection() {
    fErrors->RaiseWarning(fWalker->Pivot(), u"ifdef and ifndef not supported yet");
    // Advances before testing, since the pivot starts on the opening directive. It stops on the
    // closing one, and the advance in ParseFeatureBody then steps past it. Tokens in between reach
    // no statement handler.
    do {
        fWalker->NextCheckEOF();
    } while (fWalker->Pivot()->fTokenType != TFEATokenType::ttEndIf);
}

} // namespace qm
