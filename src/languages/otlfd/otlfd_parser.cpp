/*
 * Reads otlfd tokens into the open feature set by recursive descent. The walker's pivot is the one
 * reading position: the script, feature and class methods begin on their keyword and end on their
 * last token, "}" or ";", so the calling loop steps on with one more move. A reference to a
 * feature or lookup not yet there makes a placeholder with a reference token and no declaration
 * token, which the later block finds by name. A whole source loops over statements with a class
 * name index switched on; a single lookup runs inside a catch that undoes its work.
 */
#include "languages/otlfd/otlfd_parser.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/script_tags.h"
#include "languages/framework/compiler_lookups.h"
#include "languages/framework/glyph_range_text.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"

#include <optional>

namespace qm {

namespace {

using TT = TOTLFTokenType;
using KW = TOTLFKeyword;

bool IsType(const TOTLFDToken* aToken, TOTLFTokenType aType) {
    return aToken != nullptr && aToken->fTokenType == aType;
}

} // namespace

// fWalkerErrors must stay declared before fWalker in the class: members are built in that order,
// and the walker is given the handler's address here.
TOTLFDParser::TOTLFDParser(TTokenList<TOTLFDToken>* aTokens, TCompilerOutput<TOTLFDToken>* aOutput)
    : TAbstractOTLFParser<TOTLFDToken>(aTokens, aOutput), fWalkerErrors(aOutput),
      fWalker(std::make_unique<TOTLFDTokenWalker>(aTokens, &fWalkerErrors)) {
    RemoveCommentTokens();
}

TOTLFDParser::~TOTLFDParser() {
    fWalker.reset();
}

TOTLFDToken* TOTLFDParser::GetCurrentToken() {
    return fWalker->Pivot();
}

void TOTLFDParser::RemoveCommentTokens() {
    TOTLFDToken* token = fTokens->First();
    while (token != nullptr) {
        TOTLFDToken* next = TTokenList<TOTLFDToken>::NextOf(token);
        if (token->fTokenType == TT::ttLineComment) {
            delete token;
        }
        token = next;
    }
}

void TOTLFDParser::SkipCommentTokens() {
    while (IsType(fWalker->Pivot(), TT::ttLineComment)) {
        fWalker->Next();
    }
}

std::u16string TOTLFDParser::GetTokenText(const TOTLFDToken* aToken) {
    if (aToken->fTokenType == TT::ttQuotedText) {
        return GetQuotedText(aToken);
    }
    return aToken->fValue;
}

TGlyphContainer* TOTLFDParser::FindPivotGlyph() {
    return FindGlyph(GetTokenText(fWalker->Pivot()));
}

// Null has two meanings for the caller: "<delete>", which is silent, and a glyph that was reported
// as not found. A real glyph name is tried before the other readings, so a glyph named "12" wins
// over the glyph at index 12.
TGlyphContainer* TOTLFDParser::FindGlyph(const std::u16string& aName) {
    if (aName == u"<delete>") {
        return nullptr;
    }
    TFontContainer* font = fFeatureSet != nullptr ? fFeatureSet->FontContainer() : nullptr;
    TGlyphContainer* glyph = nullptr;
    if (font != nullptr && font->GlyphByNameView(aName, nullptr, glyph)) {
        return glyph;
    }
    int32_t value = 0;
    if (aName.size() > 3 && TryUniNameToCode(aName, value)) {
        if (font != nullptr && font->GlyphByCodepoint(value, glyph) && glyph != nullptr) {
            return glyph;
        }
        // A text that reads as a code point ends here even when the font lacks it; it is not tried
        // as an index.
        ReportNotFound(aName, TNotFoundKind::nfCodepoint, false);
        return nullptr;
    }
    // An empty text and digits beyond 32 bits are no index; they fall through to the plain report.
    if (TryStrToUInt16(aName, value)) {
        if (font != nullptr && font->ValidGlyphId(value)) {
            return font->Items(value);
        }
        ReportNotFound(aName, TNotFoundKind::nfGlyphIndex, false);
        return nullptr;
    }
    ReportNotFound(aName, TNotFoundKind::nfGlyph, false);
    return nullptr;
}

std::u16string TOTLFDParser::NextName(std::u16string_view aExpected, std::u16string_view aInvalidFormat) {
    fWalker->NextCheckEOF();
    TOTLFDToken* token = fWalker->Pivot();
    // Quoted names return before the format test below, so quotes admit names that
    // IsValidOTLFDName would refuse.
    if (token->fTokenType == TT::ttQuotedText) {
        std::u16string name = GetQuotedText(token);
        token->SetValue(name);
        return name;
    }
    if (token->fTokenType != TT::ttIdentifier) {
        fErrors->RaiseExpectError(token, aExpected);
    }
    if (!aInvalidFormat.empty() && !IsValidOTLFDName(token->fValue)) {
        fErrors->RaiseSyntaxError(token, aInvalidFormat, {token->fValue});
    }
    return token->fValue;
}

uint32_t TOTLFDParser::TagOf(const TOTLFDToken* aToken, const std::u16string& aName,
                             std::u16string_view aFormat) {
    uint32_t tag = 0;
    if (!StringToTag(aName, tag)) {
        fErrors->RaiseSyntaxError(aToken, aFormat, {aName});
    }
    return tag;
}

void TOTLFDParser::ReportUnknownTag(const TOTLFDToken* aToken, std::u16string_view aFormat,
                                    const std::u16string& aName) {
    if (fOptions.Contains(TOTLFCompilerOption::loUnknownTagIsHint)) {
        fErrors->RaiseHint(aToken, aFormat, {aName});
    } else {
        fErrors->RaiseWarning(aToken, aFormat, {aName});
    }
}

// The index compares names with exact letter case, and a miss is final: the base search is not
// asked. A user class added during a feature-set parse must therefore be entered in fClassesByName
// too, as ParseClass does.
TGlyphClass* TOTLFDParser::ClassByName(const std::u16string& aName) {
    if (!fClassIndexReady || aName == u"class0") {
        return TAbstractOTLFParser<TOTLFDToken>::ClassByName(aName);
    }
    const auto found = fClassesByName.find(aName);
    return found != fClassesByName.end() ? found->second : nullptr;
}

bool TOTLFDParser::DoParseFeatureSet(TTokenList<TOTLFDToken>* aTokens, TOpenTypeFeatureSet* aFeatureSet) {
    (void)aTokens;
    (void)aFeatureSet;
    // Glyph names are looked up through the font's name index while the source is read.
    std::optional<TFastGlyphNameSearchScope> fastNames;
    if (TFontContainer* font = fFeatureSet->FontContainer()) {
        fastNames.emplace(*font);
    }
    // Classes already in the set go in first, so a declaration in the source that repeats one of
    // their names is caught as a duplicate. Single-glyph classes are left out.
    fClassesByName.clear();
    for (TGlyphClass* glyphClass : *fFeatureSet->GlyphClasses()) {
        if (glyphClass != nullptr && !glyphClass->IsSingleClass()) {
            fClassesByName.try_emplace(glyphClass->Name(), glyphClass);
        }
    }
    fClassIndexReady = true;
    // Switches the index off on return and on a throw, so that no later lookup can follow a stale
    // class pointer; from then on ClassByName uses the base search.
    struct TIndexOff {
        TOTLFDParser* Parser;
        ~TIndexOff() {
            Parser->fClassIndexReady = false;
            Parser->fClassesByName.clear();
        }
    } indexOff{this};
    fWalker->Next();
    if (fWalker->Pivot() == nullptr || IsType(fWalker->Pivot(), TT::ttEndOfData)) {
        throw ETokenWalkerEOFException(u"Unexpected EOF");
    }
    // Each turn starts on a statement's keyword, and the Next at its foot leaves the statement's
    // last token.
    while (!IsType(fWalker->Pivot(), TT::ttEndOfData)) {
        SkipCommentTokens();
        fWalker->CheckPivotKeyword();
        ParseStatement();
        CheckAbort();
        UpdateProgress(fWalker->GetProgress());
        fWalker->Next();
    }
    // Until now a class left empty could still be found by name by later statements. The index
    // goes on pointing at the removed ones, so no class may be looked up between this call and the
    // return.
    RemoveEmptyClasses();
    return true;
}

// On success aLookup receives the lookup; on a throw the font is put back and the exception goes
// on to the caller. A backup handed in through SetAnchorBackup is not owned and must outlive the
// parse.
bool TOTLFDParser::DoParseLookup(TTokenList<TOTLFDToken>* aTokens, TAbstractFeatureSetLookup*& aLookup) {
    (void)aTokens;
    if (fAnchorBackup == nullptr) {
        fOwnAnchorBackup = std::make_unique<TOTLFDAnchorBackup>(fFeatureSet);
        fAnchorBackup = fOwnAnchorBackup.get();
    }
    fPendingLookup = nullptr;
    std::optional<TFastGlyphNameSearchScope> fastNames;
    if (TFontContainer* font = fFeatureSet->FontContainer()) {
        fastNames.emplace(*font);
    }
    try {
        return ParseOneLookup(aLookup);
    } catch (...) {
        // A failed parse leaves the open font as it found it: no half-made lookup, the anchors as they were.
        if (fPendingLookup != nullptr) {
            TAbstractFeatureSetLookup* lookup = fPendingLookup;
            fPendingLookup = nullptr;
            // ParseOneLookup has already set aLookup when text after the block is refused, so the
            // caller's pointer is cleared before the object it names is deleted.
            if (aLookup == lookup) {
                aLookup = nullptr;
            }
            fFeatureSet->DeleteLookup(lookup);
        }
        // Restore leaves nothing noted, so a second Restore by the compiler on the same backup
        // finds no glyph to change.
        fAnchorBackup->Restore();
        throw;
    }
}

bool TOTLFDParser::ParseOneLookup(TAbstractFeatureSetLookup*& aLookup) {
    fWalker->Next();
    if (fWalker->Pivot() == nullptr || IsType(fWalker->Pivot(), TT::ttEndOfData)) {
        throw ETokenWalkerEOFException(u"Unexpected EOF");
    }
    fWalker->CheckPivotKeyword(KW::kwLookup);
    TAbstractFeatureSetLookup* lookup = ParseLookupBlock();
    if (lookup == nullptr) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Failed to recompile the lookup");
    }
    aLookup = lookup;
    fWalker->Next();
    if (!IsType(fWalker->Pivot(), TT::ttEndOfData)) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Only 1 lookup may be defined");
    }
    // Clearing the pending lookup is the last step: a throw before it, such as for a second lookup
    // in the text, makes DoParseLookup delete the lookup.
    fPendingLookup = nullptr;
    return true;
}

void TOTLFDParser::ParseStatement() {
    const TOTLFDToken* token = fWalker->Pivot();
    // The caller has checked that the pivot is a keyword, so fTokenData can be read as one.
    switch (static_cast<KW>(token->fTokenData)) {
    case KW::kwScript:
        ParseScript();
        break;
    case KW::kwFeature:
        ParseFeature();
        break;
    case KW::kwFParams:
        ParseFeatureParams();
        break;
    case KW::kwLookup:
        ParseLookupBlock();
        break;
    case KW::kwClass:
        ParseClass();
        break;
    case KW::kwGroup:
        ParseGroup();
        break;
    default:
        fErrors->RaiseUnExpectError(token);
    }
}

void TOTLFDParser::ParseScript() {
    const std::u16string name = NextName(u"<scripttag>", u"\"%s\" is not a valid script name");
    TOTLFDToken* nameToken = fWalker->Pivot();
    const uint32_t tag = TagOf(nameToken, name, u"\"%s\" is not a valid <script tag> identifier");
    if (!ScriptCodeExists(tag)) {
        ReportUnknownTag(nameToken, u"\"%s\" is not a known script tag", name);
    }
    if (fFeatureSet->Scripts()->FindByTag(TOpenTypeScriptTag(tag)) != nullptr) {
        fErrors->RaiseSyntaxError(nameToken, u"Duplicate declaration of script \"%s\"", {name});
    }
    TOpenTypeFeatureScript* script = fFeatureSet->AddScript(TOpenTypeScriptTag(tag));
    AttachDeclaration(script, nameToken);
    fWalker->NextExpectType(TT::ttCurlyBracketOpen);
    for (;;) {
        fWalker->NextCheckEOF();
        TOTLFDToken* token = fWalker->Pivot();
        if (token->fTokenType == TT::ttCurlyBracketClose) {
            break;
        }
        if (token->IsKeyword(KW::kwFeature)) {
            // Features listed directly under the script belong to its default language, so they
            // must all stand before the first `language` block.
            if (script->Languages()->Count() > 0) {
                fErrors->RaiseSyntaxError(token,
                                          u"Default language feature references not allowed after languages");
            }
            // The default language is made by the first such reference; a script that lists only
            // `language` blocks gets none here.
            if (script->DefaultLanguage() == nullptr) {
                TOpenTypeFeatureLanguage* language =
                    fFeatureSet->AddLanguage(script, TOpenTypeLanguageTag(DefaultLanguageTag));
                AttachDeclaration(language, token);
            }
            ParseFeatureReference(script->DefaultLanguage());
        } else if (token->IsKeyword(KW::kwLanguage)) {
            ParseLanguage(script);
        } else {
            fErrors->RaiseUnExpectError(token);
        }
    }
}

void TOTLFDParser::ParseLanguage(TOpenTypeFeatureScript* aScript) {
    TOTLFDToken* languageToken = fWalker->Pivot();
    const std::u16string name = NextName(u"<languagetag>", u"\"%s\" is not a valid language name");
    TOTLFDToken* nameToken = fWalker->Pivot();
    const uint32_t tag = TagOf(nameToken, name, u"\"%s\" is not a valid <language tag> identifier");
    if (!IsKnownLanguage(tag)) {
        ReportUnknownTag(nameToken, u"\"%s\" is not a known language tag", name);
    }
    TOpenTypeFeatureLanguage* language = fFeatureSet->AddLanguage(aScript, TOpenTypeLanguageTag(tag));
    AttachDeclaration(language, languageToken);
    fWalker->NextExpectType(TT::ttCurlyBracketOpen);
    for (;;) {
        fWalker->NextCheckEOF();
        if (IsType(fWalker->Pivot(), TT::ttCurlyBracketClose)) {
            break;
        }
        fWalker->CheckPivotKeyword(KW::kwFeature);
        ParseFeatureReference(language);
    }
    if (language->Features()->Count() == 0) {
        fErrors->RaiseHint(languageToken, u"Empty language declared");
    }
}

// Links a feature to the language by name, whether or not its block has been read. A name met for
// the first time makes a feature with tag 0 and a reference token only; ParseFeature later finds
// it by that name and fills in the tag and the declaration token.
void TOTLFDParser::ParseFeatureReference(TOpenTypeFeatureLanguage* aLanguage) {
    TOTLFDToken* featureToken = fWalker->Pivot();
    const std::u16string name = NextName(u"<identifier>", u"");
    TOTLFDToken* nameToken = fWalker->Pivot();
    TOpenTypeFeature* feature = fFeatureSet->Features()->FindByName(name);
    if (feature != nullptr) {
        if (aLanguage->Features()->FindByName(name) != nullptr) {
            fErrors->RaiseSyntaxError(nameToken, u"Duplicate reference to feature \"%s\"", {name});
        }
        // Each later reference overwrites the token here, so the last one stands;
        // ParseLookupReference keeps the first instead.
        EnsureCompilerData(feature)->fRefToken = featureToken;
    } else {
        feature = fFeatureSet->AddFeature(TOpenTypeFeatureTagRec(0));
        feature->SetName(name);
        AttachReference(feature, featureToken);
    }
    aLanguage->Features()->Add(feature);
    fWalker->NextExpectType(TT::ttSemicolon);
}

void TOTLFDParser::ParseFeature() {
    const std::u16string name = NextName(u"<identifier>", u"\"%s\" is not a valid feature name");
    TOTLFDToken* nameToken = fWalker->Pivot();
    fWalker->NextCheckEOF();
    TOTLFDToken* tagToken = fWalker->Pivot();
    std::u16string tagText;
    // `mark` is a keyword of the language and also a feature tag, so it arrives as a keyword token
    // and is turned back into its text. Other keywords are refused as tags.
    if (tagToken->IsKeyword(KW::kwMark)) {
        tagText = OTLFKeywordText(KW::kwMark);
    } else if (tagToken->fTokenType == TT::ttIdentifier) {
        tagText = tagToken->fValue;
    } else {
        fErrors->RaiseUnExpectError(tagToken);
    }
    const uint32_t tag = TagOf(tagToken, tagText, u"\"%s\" is not a valid <feature tag> identifier");
    if (!IsKnownFeature(tag)) {
        ReportUnknownTag(tagToken, u"\"%s\" is not a known feature tag", tagText);
    }
    if (IsFeatureDeprecated(tag)) {
        fErrors->RaiseHint(tagToken, u"Feature \"%s\" is deprecated", {tagText});
    }
    TOpenTypeFeature* feature = fFeatureSet->Features()->FindByName(name);
    if (feature != nullptr) {
        TCompilerData<TOTLFDToken>* data = EnsureCompilerData(feature);
        // A feature can be here because it was only referenced. The declaration token tells the
        // cases apart: null means this is its first block, set means a second block of the same
        // name.
        if (data->fDeclToken != nullptr) {
            fErrors->RaiseSyntaxError(nameToken, u"Feature \"%s\" already declared at: %d:%d",
                                      {name, data->fDeclToken->fLine, data->fDeclToken->fCol});
        }
        data->fDeclToken = nameToken;
    } else {
        feature = fFeatureSet->AddFeature(TOpenTypeFeatureTagRec(tag));
        feature->SetName(name);
        AttachDeclaration(feature, nameToken);
    }
    feature->SetTag(TOpenTypeFeatureTagRec(tag));
    // The features stand in the order of their blocks, as the text was written from the list, not in
    // the order the language systems first name them.
    TOpenTypeFeatureList* features = fFeatureSet->Features();
    // With a and b referenced in that order and the blocks written b, then a, the list stays [a,
    // b] after b's block and becomes [b, a] after a's.
    features->Move(features->IndexOf(feature), features->Count() - 1);
    fWalker->NextExpectType(TT::ttCurlyBracketOpen);
    bool empty = true;
    for (;;) {
        fWalker->NextCheckEOF();
        TOTLFDToken* token = fWalker->Pivot();
        if (token->fTokenType == TT::ttCurlyBracketClose) {
            break;
        }
        if (token->IsKeyword(KW::kwFParams)) {
            ParseFeatureParamsReference(feature);
        } else if (token->IsKeyword(KW::kwLookup)) {
            ParseLookupReference(feature);
        } else {
            fErrors->RaiseUnExpectError(token);
        }
        empty = false;
    }
    if (empty) {
        fErrors->RaiseWarning(nameToken, u"Empty feature declared");
    }
}

// The same lookup twice in one feature is skipped with a warning, where a feature repeated in one
// language is an error. The ";" is read in either case.
void TOTLFDParser::ParseLookupReference(TOpenTypeFeature* aFeature) {
    TOTLFDToken* lookupToken = fWalker->Pivot();
    const std::u16string name = NextName(u"<identifier>", u"");
    TOTLFDToken* nameToken = fWalker->Pivot();
    TAbstractFeatureSetLookup* lookup = fFeatureSet->Lookups()->FindByName(name);
    bool add = true;
    if (lookup != nullptr) {
        if (aFeature->Lookups()->FindByName(name) != nullptr) {
            fErrors->RaiseWarning(nameToken, u"Skip duplicate reference to lookup \"%s\"", {name});
            add = false;
        } else {
            TCompilerData<TOTLFDToken>* data = EnsureCompilerData(lookup);
            if (data->fRefToken == nullptr) {
                data->fRefToken = lookupToken;
            }
        }
    } else {
        // The static cast relies on AddLookup being given TCompilerLookup::Create. This
        // placeholder stands for the lookup in the feature until PrepareLookup puts a real one in
        // its place.
        auto* placeholder = static_cast<TCompilerLookup*>(fFeatureSet->AddLookup(&TCompilerLookup::Create));
        placeholder->SetName(name);
        placeholder->SetCompilerLookupType(TCompilerLookupType::cltContextRef);
        AttachReference(placeholder, lookupToken);
        lookup = placeholder;
    }
    if (add) {
        aFeature->Lookups()->Add(lookup);
    }
    fWalker->NextExpectType(TT::ttSemicolon);
}

void TOTLFDParser::ParseGroup() {
    fErrors->RaiseHint(fWalker->Pivot(), u"Use of keyword \"group\" is deprecated. Use \"class\" instead.");
    ParseClass();
}

void TOTLFDParser::ParseClass() {
    fWalker->NextExpectType(TT::ttAt);
    const std::u16string name = NextName(u"<identifier>", u"");
    TOTLFDToken* nameToken = fWalker->Pivot();
    // Letter case is ignored here, so "Class0" is refused as well.
    if (SameText(name, u"class0")) {
        fErrors->RaiseSyntaxError(nameToken, u"Class 0 is a system class and cannot be user-defined");
    }
    fWalker->NextExpectType(TT::ttBracketOpen);
    if (ClassByName(name) != nullptr) {
        fErrors->RaiseSyntaxError(nameToken, u"Duplicate declaration of class %s", {name});
    }
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    std::unique_ptr<TGlyphClass> owned = classes.AddGlyphClass(TGlyphClassSource::gcsFont, name);
    TGlyphClass* glyphClass = owned.get();
    classes.Add(std::move(owned));
    if (fClassIndexReady) {
        fClassesByName.try_emplace(name, glyphClass);
    }
    AttachDeclaration(glyphClass, nameToken);
    ParseClassGlyphs(glyphClass);
    // The count is zero for "[]" and also when none of the listed glyphs was found. With
    // loMissingGlyphIsWarning the empty class stays in the set until RemoveEmptyClasses takes it
    // out.
    if (glyphClass->GlyphCount() == 0) {
        if (fOptions.Contains(TOTLFCompilerOption::loMissingGlyphIsWarning)) {
            fErrors->RaiseWarning(nameToken, u"Class is empty as it does not contain known glyphs");
        } else {
            fErrors->RaiseSyntaxError(nameToken, u"Class cannot be empty");
        }
    }
    std::u16string info;
    if (!glyphClass->GetIsUnique(info)) {
        fErrors->RaiseWarning(nameToken,
                              std::u16string_view(u"Class does not contain unique glyphs: " + info));
    }
    fWalker->NextExpectType(TT::ttSemicolon);
}

// Fills the class up to the "]", which the pivot ends on. An entry that does not resolve adds
// nothing and the reading goes on, so later entries still count.
void TOTLFDParser::ParseClassGlyphs(TGlyphClass* aClass) {
    for (;;) {
        fWalker->NextCheckEOF();
        TOTLFDToken* token = fWalker->Pivot();
        if (token->fTokenType == TT::ttBracketClose) {
            return;
        }
        if (token->fTokenType == TT::ttAt) {
            const std::u16string name = NextName(u"<identifier>", u"");
            if (TGlyphClass* found = FindClass(name, false)) {
                aClass->AddByClass(found);
            }
            continue;
        }
        // A dash is met here only when no glyph directly before it took it as a range: "a - c - e"
        // reads as the range a to c, then this dash, then the single glyph e.
        if (token->fTokenType == TT::ttDash) {
            continue;
        }
        const std::u16string firstText = GetTokenText(token);
        TGlyphContainer* first = FindGlyph(firstText);
        const TOTLFDToken* next = TTokenList<TOTLFDToken>::NextOf(token);
        if (!IsType(next, TT::ttDash)) {
            if (first != nullptr) {
                aClass->AddGlyphByID(first->GlyphIndex());
            }
            continue;
        }
        fWalker->Next();
        fWalker->NextCheckEOF();
        const std::u16string lastText = GetTokenText(fWalker->Pivot());
        TGlyphContainer* last = FindGlyph(lastText);
        if (first == nullptr || last == nullptr) {
            continue;
        }
        const TLoopInfo info = AnalyseGlyphRange(firstText, lastText);
        // A pair of names that forms no range, or one written backwards, adds nothing, not even
        // its two ends, and no message is raised here.
        if (info.vLoopType == TLoopType::ltNone || info.vLast < info.vFirst) {
            continue;
        }
        // Both ends are included: vFirst 3 and vLast 5 look up the names for 3, 4 and 5. A member
        // the font lacks is reported by FindGlyph and left out, while the others are added.
        for (int32_t value = info.vFirst; value <= info.vLast; ++value) {
            if (TGlyphContainer* glyph = FindGlyph(info.MemberName(value))) {
                aClass->AddGlyphByID(glyph->GlyphIndex());
            }
        }
    }
}

void TOTLFDParser::RemoveEmptyClasses() {
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    // Counts down because removal closes the gap: taking out class 2 of classes 0 to 3 moves class
    // 3 to place 2, and that class has been visited already.
    for (int32_t i = classes.Count() - 1; i >= 0; --i) {
        TGlyphClass* glyphClass = classes.Items(i);
        if (glyphClass->GlyphCount() == 0) {
            fFeatureSet->RemoveClass(glyphClass);
        }
    }
}

} // namespace qm
