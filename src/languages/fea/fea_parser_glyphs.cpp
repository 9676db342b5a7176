// The feature-file parser's glyph references, glyph classes and markClass statements, with the plain
// anchor coordinates markClass needs and the name index of the feature set's classes.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/fea/fea_parser.h"
#include "languages/framework/glyph_range_text.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "outline/anchor_classes.h"
#include "outline/anchor_sets.h"
#include "outline/glyph_anchors.h"
#include "outline/var_anchor_layers.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <limits>

namespace qm {

namespace {

// Turns glyph names, bracketed classes, markClass statements and anchors into objects of the
// feature set, working from the token the walker stands on, its pivot. The element parsers leave
// the pivot on the last token they used, so a caller steps on with Next or peeks with TokenAfter;
// ParseGlyphSequence instead stops one token further. ClassByName and SingleGlyphClassOf share an
// index of list positions that SyncClassNameIndex extends as the class list grows. ParseMarkClass
// joins both halves: it reads glyphs, then an anchor, then feeds the anchor sets and the named
// class. The code relies on the error calls not returning, while warnings let it go on.
bool IsAnyDash(TFEATokenType aType) {
    return aType == TFEATokenType::ttDash || aType == TFEATokenType::ttDashSALeft ||
           aType == TFEATokenType::ttDashSARight || aType == TFEATokenType::ttDashSABoth;
}

// Keywords count as names too, so a glyph or class spelled like a keyword can still be used where
// the grammar leaves no doubt. Null gives false, which lets callers pass the result of TokenAfter
// unchecked.
bool IsNameToken(const TFEAToken* aToken) {
    return aToken != nullptr && (aToken->fTokenType == TFEATokenType::ttIdentifier ||
                                 aToken->fTokenType == TFEATokenType::ttKeyword);
}

// Peeks without moving the pivot. It gives null for a null token, so look-aheads can be chained
// past the end of the list.
TFEAToken* TokenAfter(const TFEAToken* aToken) {
    return aToken != nullptr ? TTokenList<TFEAToken>::NextOf(aToken) : nullptr;
}

} // namespace

// Statements are dispatched by block kind and first token. Class definitions and includes work in
// all four kinds listed here, while markClass gets no handler for table blocks.
void TFEAParser::RegisterGlyphStatements(TFEAParser& aParser) {
    const auto classDefinition = [](TFEAParser& aSelf) { aSelf.ParseGlyphClassDefinition(); };
    const auto include = [](TFEAParser& aSelf) { aSelf.ParseInclude(); };
    const auto markClass = [](TFEAParser& aSelf) { aSelf.ParseMarkClass(); };
    for (TFEABlockKind kind : {TFEABlockKind::bkTopLevel, TFEABlockKind::bkFeature, TFEABlockKind::bkLookup,
                               TFEABlockKind::bkTable}) {
        aParser.SetStatementHandler(kind, TFEATokenType::ttAt, classDefinition);
        aParser.SetStatementHandler(kind, TFEAKeyword::kwinclude, include);
    }
    for (TFEABlockKind kind :
         {TFEABlockKind::bkTopLevel, TFEABlockKind::bkFeature, TFEABlockKind::bkLookup}) {
        aParser.SetStatementHandler(kind, TFEAKeyword::kwmarkClass, markClass);
    }
}

// Removes one leading backslash at most, so "\NULL" gives "NULL" and "\\a" keeps its second
// backslash. Empty text comes back empty.
std::u16string TFEAParser::StripEscape(std::u16string_view aText) {
    if (!aText.empty() && aText.front() == u'\\') {
        aText.remove_prefix(1);
    }
    return std::u16string(aText);
}

// Judges the first character only: a leading period or digit is refused, so "a.alt" passes while
// "1a" and ".alt" fail. The two exceptions are ".notdef", accepted silently, and ".null", accepted
// with a warning unless aQuiet is set. Callers that merely probe a token pass aQuiet, so that
// looking ahead reports nothing.
bool TFEAParser::IsValidGlyphName(std::u16string_view aName, bool aQuiet) {
    if (aName.empty()) {
        return false;
    }
    if (aName == u".notdef") {
        return true;
    }
    const char16_t first = aName.front();
    if (first != u'.' && (first < u'0' || first > u'9')) {
        return true;
    }
    if (aName == u".null") {
        if (!aQuiet) {
            fErrors->RaiseWarning(
                fWalker->Pivot(),
                u"Invalid glyph name, but since it is a very special name, we will accept it.");
        }
        return true;
    }
    return false;
}

// The silent look-up: a missing feature set, font or glyph all give null. ParseGlyphName needs
// this silence to try a hyphenated name before it falls back to the short one; FindGlyph is the
// variant that reports.
TGlyphContainer* TFEAParser::FindGlyphByDefinition(const std::u16string& aText) {
    TFontContainer* font = fFeatureSet != nullptr ? fFeatureSet->FontContainer() : nullptr;
    TGlyphContainer* glyph = nullptr;
    if (font == nullptr || !font->GlyphFromDefinition(aText, glyph)) {
        return nullptr;
    }
    return glyph;
}

TGlyphContainer* TFEAParser::FindGlyph(const std::u16string& aName) {
    TGlyphContainer* glyph = FindGlyphByDefinition(aName);
    if (glyph == nullptr) {
        ReportNotFound(aName, TNotFoundKind::nfGlyph, false);
    }
    return glyph;
}

// On success the pivot is on the last token of the name; if only the short name is used, it stays
// on the first. aName is filled in even when the glyph is missing, and the result is then null
// after a report.
TGlyphContainer* TFEAParser::ParseGlyphName(std::u16string* aName) {
    TFEAToken* first = fWalker->Pivot();
    const std::u16string name = GetUnescapedValue(first);
    // A glyph name may hold hyphens: "a-b" written without spaces is that glyph when the font has it,
    // and only otherwise the range from a to b.
    std::u16string joined = name;
    TFEAToken* last = first;
    // Collects the whole chain before any look-up, and tries only the full chain. For "a-b-c" the
    // candidates are "a-b-c" and "a"; a glyph "a-b" is not considered. A hyphen with a space
    // beside it has another token type and ends the chain, so "a - b" cannot be read as one name.
    for (;;) {
        TFEAToken* dash = TokenAfter(last);
        if (dash == nullptr || dash->fTokenType != TFEATokenType::ttDash) {
            break;
        }
        TFEAToken* part = TokenAfter(dash);
        if (!IsNameToken(part)) {
            break;
        }
        joined += u'-';
        joined += part->fValue;
        last = part;
    }
    if (last != first) {
        if (TGlyphContainer* glyph = FindGlyphByDefinition(joined)) {
            if (!IsValidGlyphName(joined)) {
                fErrors->RaiseWarning(first, u"Invalid glyph name \"%s\"", {joined});
            }
            // The pivot moves only once the joined glyph is known to exist. Otherwise the hyphen
            // stays unread, and ParseClassBody finds it as the sign of a range.
            fWalker->SetPivot(last);
            if (aName != nullptr) {
                *aName = joined;
            }
            return glyph;
        }
    }
    if (aName != nullptr) {
        *aName = name;
    }
    TGlyphContainer* glyph = FindGlyphByDefinition(name);
    if (glyph == nullptr) {
        ReportNotFound(name, TNotFoundKind::nfGlyph, false);
        return nullptr;
    }
    if (!IsValidGlyphName(name)) {
        fErrors->RaiseWarning(first, u"Invalid glyph name \"%s\"", {name});
    }
    return glyph;
}

// Puts together names the tokenizer has split at hyphens and colons. For "A-b:c" it starts with
// "A", adds "-" and "b", then ":" and "c", and leaves the pivot on "c". A name may also end in a
// separator: "A-" followed by "=" gives "A-".
std::u16string TFEAParser::ParseCompoundName() {
    std::u16string name = GetUnescapedValue(fWalker->Pivot());
    for (;;) {
        bool joined = false;
        for (;;) {
            const TFEAToken* next = TokenAfter(fWalker->Pivot());
            if (next == nullptr) {
                break;
            }
            if (next->fTokenType == TFEATokenType::ttDash) {
                name += u'-';
                joined = true;
            } else if (next->fTokenType == TFEATokenType::ttColon) {
                name += u':';
                joined = true;
            } else if (next->fTokenType == TFEATokenType::ttDashSARight) {
                // "a- b": the hyphen ends the name; what follows the space is not part of it.
                name += u'-';
                joined = false;
            } else {
                break;
            }
            fWalker->Next();
        }
        const TFEAToken* next = TokenAfter(fWalker->Pivot());
        // Only an identifier directly after a joining separator continues the name. Without the
        // joined flag, "A- b" would swallow the "b", which belongs to whatever comes next.
        if (!joined || next == nullptr || next->fTokenType != TFEATokenType::ttIdentifier) {
            return name;
        }
        fWalker->Next();
        name += next->fValue;
    }
}

TGlyphClass* TFEAParser::FindClassReference(bool aForceError) {
    return FindClass(ParseCompoundName(), aForceError);
}

// Indexes just the entries added since the last call, so repeated look-ups do not walk the whole
// list. With 10 classes indexed and 12 in the list, only positions 10 and 11 are read. A negative
// count asks for a full rebuild, and a count above the list's size means that the list shrank, so
// the stored positions cannot be kept.
void TFEAParser::SyncClassNameIndex() {
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    if (fClassNameIndexCount < 0 || fClassNameIndexCount > classes->Count()) {
        fClassNameIndex.clear();
        fSingleClassIndex.clear();
        fClassNameIndexCount = 0;
    }
    for (int32_t i = fClassNameIndexCount; i < classes->Count(); ++i) {
        const TGlyphClass* glyphClass = classes->GetItem(i);
        if (glyphClass == nullptr) {
            continue;
        }
        // The first class of a name (or of a glyph) is the one a look-up of the list finds.
        if (!glyphClass->IsSingleClass()) {
            fClassNameIndex.try_emplace(glyphClass->Name(), i);
        } else if (glyphClass->GlyphCount() > 0) {
            fSingleClassIndex.try_emplace(glyphClass->Glyphs().First(), i);
        }
    }
    fClassNameIndexCount = classes->Count();
}

// The count of -1 makes the next SyncClassNameIndex start from position 0. Clearing the maps alone
// would leave the old entries out, because the sync would begin after them.
void TFEAParser::ForgetClassNameIndex() {
    fClassNameIndex.clear();
    fSingleClassIndex.clear();
    fClassNameIndexCount = -1;
}

// Returns the list's shared class for one glyph, which the caller does not own. A hit is used only
// if the class at that position still matches the glyph; a stale hit drops the index before the
// list is asked.
TGlyphClass* TFEAParser::SingleGlyphClassOf(TGlyphContainer* aGlyph) {
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    SyncClassNameIndex();
    const auto found = fSingleClassIndex.find(aGlyph);
    if (found != fSingleClassIndex.end() && found->second < classes->Count()) {
        TGlyphClass* glyphClass = classes->GetItem(found->second);
        if (glyphClass != nullptr && glyphClass->Matches(aGlyph)) {
            return glyphClass;
        }
        ForgetClassNameIndex();
    }
    // A glyph met for the first time (or an index that had to start over): the list's own walk, once.
    return classes->ForceByGlyph(aGlyph);
}

// Class0 is compared first, apart from the index. Null means that the index has no such name, and
// nothing is reported, so callers can use this to test whether a name is free.
TGlyphClass* TFEAParser::ClassByName(const std::u16string& aName) {
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    if (aName == classes->Class0()->Name()) {
        return classes->Class0();
    }
    // The index holds positions, checked on every hit: a list changed behind its back (a class
    // removed or renamed) makes it start over instead of answering wrong.
    for (int32_t attempt = 0; attempt < 2; ++attempt) {
        SyncClassNameIndex();
        const auto found = fClassNameIndex.find(aName);
        if (found == fClassNameIndex.end()) {
            return nullptr;
        }
        if (found->second < classes->Count()) {
            TGlyphClass* glyphClass = classes->GetItem(found->second);
            if (glyphClass != nullptr && !glyphClass->IsSingleClass() && glyphClass->Name() == aName) {
                return glyphClass;
            }
        }
        ForgetClassNameIndex();
    }
    return nullptr;
}

// Expects the pivot on the opening bracket and leaves it on the closing one. Each turn begins by
// stepping on, so each branch must stop on its element's last token; stopping one later would skip
// an element. Glyphs are added to whatever aClass already holds, and the emptiness and duplicate
// checks look at the finished class.
void TFEAParser::ParseClassBody(const TFEAToken* aOpenToken, TGlyphClass* aClass, bool aAllowDuplicates,
                                bool aCheckEmpty) {
    for (;;) {
        fWalker->NextCheckEOF();
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttBracketClose) {
            break;
        }
        if (token->fTokenType == TFEATokenType::ttAt) {
            TFEAToken* next = TokenAfter(token);
            TGlyphClass* referenced = nullptr;
            if (next != nullptr && next->fTokenType == TFEATokenType::ttQuotedText) {
                fWalker->SetPivot(next);
                referenced = FindClass(GetQuotedText(next), false);
            } else {
                fWalker->NextCheckEOF();
                if (!IsNameToken(fWalker->Pivot())) {
                    fWalker->CheckPivotType(TFEATokenType::ttIdentifier);
                }
                referenced = FindClassReference(false);
            }
            // An unresolved reference adds nothing and the loop goes on, so the remaining elements
            // are still read. The emptiness check below then decides whether enough was found.
            if (referenced != nullptr) {
                aClass->AddByClass(referenced);
            }
            continue;
        }
        if (!IsNameToken(token)) {
            fErrors->RaiseUnExpectError(token);
        }
        std::u16string firstName;
        TGlyphContainer* firstGlyph = ParseGlyphName(&firstName);
        // ParseGlyphName has already taken any hyphen that belongs to a glyph name, so a dash
        // found here means a range. All four spacings are accepted, so "a-c" and "a - c" both get
        // this far.
        const TFEAToken* dash = TokenAfter(fWalker->Pivot());
        if (dash == nullptr || !IsAnyDash(dash->fTokenType)) {
            if (firstGlyph != nullptr) {
                aClass->AddGlyphByID(firstGlyph->GlyphIndex());
            }
            continue;
        }
        fWalker->Next();
        fWalker->NextCheckEOF();
        if (!IsNameToken(fWalker->Pivot())) {
            fErrors->RaiseUnExpectError(fWalker->Pivot());
        }
        std::u16string lastName;
        TGlyphContainer* lastGlyph = ParseGlyphName(&lastName);
        // Both ends are parsed before either is tested. Leaving earlier would keep the dash and
        // the second name for the next turn, where the dash would be an unexpected token.
        if (firstGlyph == nullptr || lastGlyph == nullptr) {
            continue;
        }
        const TLoopInfo range = AnalyseGlyphRange(firstName, lastName);
        if (range.vLoopType == TLoopType::ltNone) {
            continue;
        }
        // Both ends are included. Each number is turned back into a glyph name, and FindGlyph
        // reports the members the font lacks, which are then left out while the others are added.
        for (int32_t value = range.vFirst; value <= range.vLast; ++value) {
            if (TGlyphContainer* glyph = FindGlyph(range.MemberName(value))) {
                aClass->AddGlyphByID(glyph->GlyphIndex());
            }
        }
    }
    if (aCheckEmpty && aClass->GlyphCount() == 0) {
        if (fOptions.Contains(TOTLFCompilerOption::loMissingGlyphIsWarning)) {
            fErrors->RaiseWarning(aOpenToken, u"Class is empty as it does not contain known glyphs");
        } else {
            fErrors->RaiseSyntaxError(aOpenToken, u"Class cannot be empty");
        }
    }
    std::u16string repeated;
    if (!aAllowDuplicates && !aClass->GetIsUnique(repeated)) {
        fErrors->RaiseSyntaxError(
            aOpenToken, u"Class does not contain unique glyphs, duplicates are not allowed: " + repeated);
    }
}

// With aRegister the list takes the class over and the result is null; aClass then points to the
// class the list settled on. Without it the caller gets the ownership, and aClass is valid only as
// long as the returned pointer is kept.
std::unique_ptr<TGlyphClass> TFEAParser::ParseBracketClass(bool aRegister, bool aAllowDuplicates,
                                                           TGlyphClass*& aClass) {
    const TFEAToken* open = fWalker->Pivot();
    std::unique_ptr<TGlyphClass> glyphClass =
        fFeatureSet->GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsFont, std::u16string());
    ParseClassBody(open, glyphClass.get(), aAllowDuplicates, true);
    if (!aRegister) {
        aClass = glyphClass.get();
        return glyphClass;
    }
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    // ForceByClass takes the ownership and may set aClass to another object than the one just
    // parsed. The generated name and the declaration are given only when it returns true, so
    // otherwise the class keeps the ones it has.
    if (classes->ForceByClass(std::move(glyphClass), aClass)) {
        classes->CreateUniqueContextClassName(aClass);
        TCompilerData<TFEAToken>* data = AttachDeclaration(aClass, fWalker->Pivot());
        data->fRefToken = fWalker->Pivot();
    }
    return nullptr;
}

// Without aCopy the shared class of the glyph is used and the returned owner is null, so success
// must be read from aClass. With aCopy a new unnamed class is made that the caller may change
// freely. An unknown glyph leaves both null.
std::unique_ptr<TGlyphClass> TFEAParser::ParseSingleGlyphClass(bool aCopy, TGlyphClass*& aClass) {
    aClass = nullptr;
    TGlyphContainer* glyph = ParseGlyphName();
    if (glyph == nullptr) {
        return nullptr;
    }
    if (!aCopy) {
        aClass = SingleGlyphClassOf(glyph);
        return nullptr;
    }
    std::unique_ptr<TGlyphClass> glyphClass =
        fFeatureSet->GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsSingle, std::u16string());
    glyphClass->AddGlyphByID(glyph->GlyphIndex());
    aClass = glyphClass.get();
    return glyphClass;
}

// False means that the glyph or class was not found. True with a null aClass is the NULL keyword,
// so callers must test the pointer as well as the result. With aCopy the class lives in aOwned,
// and aClass is a plain pointer to it that stays valid when the owner is moved.
bool TFEAParser::ParseGlyphOrClass(bool aCopy, bool aAllowClassReference, bool aAllowClass0,
                                   bool aAllowDuplicates, TGlyphClass*& aClass,
                                   std::unique_ptr<TGlyphClass>* aOwned) {
    aClass = nullptr;
    if (aCopy && aOwned == nullptr) {
        fErrors->RaiseInternalError(u"ParseGlyphOrClass: a copy needs an owner");
    }
    TFEAToken* token = fWalker->Pivot();
    switch (token->fTokenType) {
    case TFEATokenType::ttBracketOpen: {
        std::unique_ptr<TGlyphClass> owned = ParseBracketClass(!aCopy, aAllowDuplicates, aClass);
        if (aCopy) {
            *aOwned = std::move(owned);
        }
        return aClass != nullptr;
    }
    case TFEATokenType::ttAt: {
        if (!aAllowClassReference) {
            fErrors->RaiseSyntaxError(token, u"Class reference not allowed here");
        }
        TFEAToken* next = TokenAfter(token);
        TGlyphClass* found = nullptr;
        if (next != nullptr && next->fTokenType == TFEATokenType::ttQuotedText) {
            fWalker->SetPivot(next);
            found = FindClass(GetQuotedText(next), false);
        } else {
            fWalker->NextCheckEOF();
            found = FindClassReference(false);
        }
        if (found == nullptr) {
            return false;
        }
        if (!aAllowClass0 && found == fFeatureSet->GlyphClasses()->Class0()) {
            fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Class0 reference not allowed here");
        }
        if (found != fFeatureSet->GlyphClasses()->Class0() && fParseMode == TParseMode::pmFeatureSet) {
            TCompilerData<TFEAToken>* data = EnsureCompilerData(found);
            // Keeps the first place where the class is referenced; later references do not replace
            // it.
            if (data->fRefToken == nullptr) {
                data->fRefToken = fWalker->Pivot();
            }
        }
        if (aCopy) {
            *aOwned = fFeatureSet->GlyphClasses()->AddGlyphClass(found->Source(), std::u16string());
            (*aOwned)->AddByClass(found);
            aClass = aOwned->get();
        } else {
            aClass = found;
        }
        return true;
    }
    case TFEATokenType::ttIdentifier: {
        std::unique_ptr<TGlyphClass> owned = ParseSingleGlyphClass(aCopy, aClass);
        if (aCopy) {
            *aOwned = std::move(owned);
        }
        return aClass != nullptr;
    }
    case TFEATokenType::ttKeyword:
        // NULL is the one keyword accepted here. Other keywords fall through to the error,
        // although ParseClassBody would take them as glyph names inside brackets.
        if (token->IsKeyword(TFEAKeyword::kwNULL)) {
            return true;
        }
        [[fallthrough]];
    default:
        fErrors->RaiseUnExpectError(token);
    }
}

// Reads one or more elements and leaves the pivot on the first token after them. A missing element
// makes the result false, but reading goes on, so later ones are also looked up; the list is then
// shorter than the written sequence. NULL adds no entry and does not count as missing.
bool TFEAParser::ParseGlyphSequence(TGlyphClassReferenceList& aList, bool aAllowDuplicates) {
    aList.Clear();
    bool allFound = true;
    for (;;) {
        TGlyphClass* glyphClass = nullptr;
        if (!ParseGlyphOrClass(false, true, false, aAllowDuplicates, glyphClass)) {
            allFound = false;
        }
        if (glyphClass != nullptr) {
            aList.Add(glyphClass);
        }
        fWalker->Next();
        const TFEAToken* next = fWalker->Pivot();
        // Numbers arrive as identifiers too, so the name check is what ends a sequence: in "f i
        // 20" the "20" begins with a digit and is left for the caller.
        const bool continues =
            next->fTokenType == TFEATokenType::ttBracketOpen || next->fTokenType == TFEATokenType::ttAt ||
            (next->fTokenType == TFEATokenType::ttIdentifier && IsValidGlyphName(next->fValue, true));
        if (!continues) {
            return allFound;
        }
    }
}

// Handles a statement such as "markClass [acute grave] <anchor 150 500> @TOP;". The name serves
// twice: it selects the anchor class, in which both glyphs get a mark anchor at 150, 500, and the
// glyph class, which gains them as members. If no marks were found, the rest is still parsed and
// both classes are still made.
void TFEAParser::ParseMarkClass() {
    TFEAToken* keyword = fWalker->Pivot();
    fWalker->NextCheckEOF();
    TGlyphClass* marks = nullptr;
    std::unique_ptr<TGlyphClass> ownedMarks;
    // A copy is asked for because the marks are only needed during this statement; registering
    // them would leave an extra class in the list.
    ParseGlyphOrClass(true, true, false, true, marks, &ownedMarks);
    fWalker->NextCheckEOF();
    TVarAnchorLayers anchor(fFeatureSet);
    ParseAnchorElement(anchor);
    fWalker->NextExpectType(TFEATokenType::ttAt);
    fWalker->NextCheckEOF();
    if (!IsNameToken(fWalker->Pivot())) {
        fWalker->CheckPivotType(TFEATokenType::ttIdentifier);
    }
    const std::u16string name = ParseCompoundName();
    TAnchorClass* anchorClass = fFeatureSet->AnchorClasses()->ForceClass(name);
    if (marks != nullptr) {
        for (TGlyphContainer* glyph : marks->Glyphs()) {
            SetGlyphAnchor(glyph, anchorClass, true, 0, anchor, false);
        }
    }
    TGlyphClass* glyphClass = ClassByName(name);
    if (glyphClass == nullptr) {
        glyphClass = fFeatureSet->GlyphClasses()->ForceByName(name);
        AttachDeclaration(glyphClass, keyword);
    }
    if (marks != nullptr) {
        // A mark class grows a statement at a time, often by one glyph: its members are kept in a set
        // of the parser's, so that each statement costs its own glyphs only.
        auto [entry, added] = fMarkClassMembers.try_emplace(glyphClass);
        std::unordered_set<const TGlyphContainer*>& members = entry->second;
        // Differing sizes show that the class was changed elsewhere or holds a glyph twice, so the
        // set is refilled from the class. Normally they agree: with 3 members and a statement
        // naming one old and one new glyph, both grow to 4.
        if (added || members.size() != static_cast<size_t>(glyphClass->GlyphCount())) {
            members.clear();
            members.insert(glyphClass->Glyphs().begin(), glyphClass->Glyphs().end());
        }
        for (TGlyphContainer* glyph : marks->Glyphs()) {
            if (members.insert(glyph).second) {
                glyphClass->AddGlyphByID(glyph->GlyphIndex());
            }
        }
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
}

void TFEAParser::ParseAnchorElement(TVarAnchorLayers& aAnchor) {
    if (fWalker->Pivot()->fTokenType != TFEATokenType::ttLesserThan) {
        fErrors->RaiseUnExpectError(fWalker->Pivot());
    }
    fWalker->NextExpectKeyword(TFEAKeyword::kwanchor);
    fWalker->NextCheckEOF();
    ParseAnchor(aAnchor, true);
    fWalker->NextExpectType(TFEATokenType::ttGreaterThan);
}

// The target is emptied first, so NULL simply returns and leaves an empty anchor. Only look-ahead
// is used after the coordinates, which keeps the pivot on the last anchor token for the caller's
// check of the closing sign. With aAllowNamed false, NULL is refused along with names.
void TFEAParser::ParseAnchor(TVarAnchorLayers& aAnchor, bool aAllowNamed) {
    aAnchor.SetEmpty();
    TFEAToken* token = fWalker->Pivot();
    if (IsNumberToken() || token->fTokenType == TFEATokenType::ttParenthesisOpen) {
        ParseAnchorCoordinates(aAnchor);
        const TFEAToken* next = TokenAfter(fWalker->Pivot());
        if (next != nullptr && next->IsKeyword(TFEAKeyword::kwcontourpoint)) {
            fWalker->Next();
            fErrors->RaiseWarning(fWalker->Pivot(), u"Anchor format B not supported");
            fWalker->NextCheckEOF();
            // The point number must be read and in range, but it is dropped; the anchor keeps its
            // plain coordinates.
            ParseInteger(-32768, 32767);
        } else if (next != nullptr && next->fTokenType == TFEATokenType::ttLesserThan) {
            fWalker->Next();
            const TFEAToken* after = TokenAfter(fWalker->Pivot());
            if (after != nullptr && after->IsKeyword(TFEAKeyword::kwcontourpoint)) {
                fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Anchor format C not supported");
            }
            fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Failed to parse anchor");
        }
        return;
    }
    if (!aAllowNamed) {
        fErrors->RaiseSyntaxError(token, u"Failed to parse anchor");
    }
    if (token->IsKeyword(TFEAKeyword::kwNULL)) {
        return;
    }
    const std::u16string name = ParseCompoundName();
    TAnchorDef* def = fAnchorDefs.ByName(name);
    if (def == nullptr) {
        fErrors->RaiseSyntaxError(token, u"Named anchor \"%s\" not found", {name});
    }
    NoteNamedReference(def, token);
    aAnchor.Assign(*def->AnchorsLayers());
}

// Reads x and then y, each a number or a parenthesised list of values per master, or one list of
// pairs that gives both. For "100 (50 ...)" the number makes the state 1, and the list then
// supplies y. Numbers without a location go to the default master, which must therefore exist.
void TFEAParser::ParseAnchorCoordinates(TVarAnchorLayers& aLayers) {
    TFontMasters* masters = aLayers.FontMasters();
    TFontMaster* master = masters != nullptr ? masters->DefaultMaster() : nullptr;
    if (master == nullptr) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"The font has no default master for the anchor");
    }
    TOTGPOSAnchor* anchor = aLayers.ForceMaster(master, false)->Anchors()->ForceAnchor(0);
    // The entries point at anchors inside aLayers, so they must not outlast this call. Clearing at
    // the start as well removes what an earlier call left if an error cut it short.
    fLocatedCoordinates.clear();
    // 0: nothing read, 1: x read, 2: y read, 3: pairs read.
    int32_t state = 0;
    for (;;) {
        const TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttParenthesisOpen) {
            // The state moves on before the list is read, because the list uses it to choose the
            // coordinate: in state 2 its numbers are stored as y.
            if (state == 1) {
                state = 2;
            }
            ParseAnchorMasterList(aLayers, anchor, state);
        } else {
            const int32_t value = ParseInteger(-32768, 32767);
            if (state == 0) {
                anchor->fXCoord = static_cast<int16_t>(value);
                state = 1;
            } else if (state == 1) {
                anchor->fYCoord = static_cast<int16_t>(value);
                state = 2;
            } else {
                fErrors->RaiseSyntaxError(token, u"Invalid format");
            }
        }
        if (state >= 2) {
            break;
        }
        fWalker->NextCheckEOF();
    }
    // A coordinate a master was not given is the default's: it does not vary.
    for (const auto& [located, given] : fLocatedCoordinates) {
        if (located == anchor) {
            continue;
        }
        if ((given & 1) == 0) {
            located->fXCoord = anchor->fXCoord;
        }
        if ((given & 2) == 0) {
            located->fYCoord = anchor->fYCoord;
        }
    }
    fLocatedCoordinates.clear();
}

// Starts on the opening parenthesis and ends on the closing one. The first value in state 0
// settles the form: a plain number makes the list one of x values, and an angle bracket makes it
// one of pairs. A pair in a list that began with plain numbers is an error.
void TFEAParser::ParseAnchorMasterList(TVarAnchorLayers& aLayers, TOTGPOSAnchor* aDefault, int32_t& aState) {
    for (;;) {
        fWalker->NextCheckEOF();
        const TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttParenthesisClose) {
            return;
        }
        // A value for a location the font cannot hold is read into a scratch anchor.
        TOTGPOSAnchor dropped;
        TOTGPOSAnchor* target = nullptr;
        if (token->fTokenType == TFEATokenType::ttLesserThan || IsNumberToken()) {
            target = aDefault;
        } else if (token->fTokenType == TFEATokenType::ttAt ||
                   token->fTokenType == TFEATokenType::ttIdentifier) {
            TFontMaster* master = ParseLocatedMaster();
            target =
                master != nullptr ? aLayers.ForceMaster(master, false)->Anchors()->ForceAnchor(0) : &dropped;
        }
        if (target != nullptr) {
            uint8_t given = 0;
            if (fWalker->Pivot()->fTokenType == TFEATokenType::ttLesserThan) {
                if (aState == 0) {
                    aState = 3;
                } else if (aState != 3) {
                    fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Invalid format");
                }
                fWalker->NextCheckEOF();
                target->fXCoord = static_cast<int16_t>(ParseInteger(-32768, 32767));
                fWalker->NextCheckEOF();
                target->fYCoord = static_cast<int16_t>(ParseInteger(-32768, 32767));
                fWalker->NextExpectType(TFEATokenType::ttGreaterThan);
                given = 3;
            } else {
                if (aState == 0) {
                    aState = 1;
                }
                const int32_t value = ParseInteger(-32768, 32767);
                if (aState == 1) {
                    target->fXCoord = static_cast<int16_t>(value);
                    given = 1;
                } else if (aState == 2) {
                    target->fYCoord = static_cast<int16_t>(value);
                    given = 2;
                }
            }
            // Only masters other than the default are noted, since the default is the source of
            // the missing values. The scratch anchor must stay out because it dies at the end of
            // this turn, which would leave a dangling pointer in the notes.
            if (target != aDefault && target != &dropped) {
                NoteLocatedCoordinates(target, given);
            }
        }
        const TFEAToken* next = TokenAfter(fWalker->Pivot());
        if (next != nullptr && next->fTokenType == TFEATokenType::ttParenthesisClose) {
            fWalker->Next();
            return;
        }
    }
}

// Leaves the pivot on the digits. A minus sign counts only if no space follows it; other dashes
// reach the type check and are refused. Text beginning with "$" gives 0 with a warning, before the
// sign and the bounds are applied.
int32_t TFEAParser::ParseInteger(int32_t aMinimum, int32_t aMaximum) {
    bool negative = false;
    if (fWalker->Pivot()->fTokenType == TFEATokenType::ttDash ||
        fWalker->Pivot()->fTokenType == TFEATokenType::ttDashSALeft) {
        negative = true;
        fWalker->NextExpectType(TFEATokenType::ttIdentifier);
    }
    const TFEAToken* token = fWalker->Pivot();
    const std::u16string& text = token->fValue;
    if (token->fTokenType == TFEATokenType::ttIdentifier && !text.empty() && text.front() == u'$') {
        fErrors->RaiseWarning(token, u"Ignore unoffical fea code \"%s\"", {text});
        return 0;
    }
    if (token->fTokenType != TFEATokenType::ttIdentifier || text.empty()) {
        fErrors->RaiseUnExpectError(token);
    }
    int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            fErrors->RaiseUnExpectError(token);
        }
        // Anything past 32 bits is out of every bound this reads.
        value = std::min<int64_t>(value * 10 + (c - u'0'), int64_t{1} << 40);
    }
    if (negative) {
        value = -value;
    }
    if (value < aMinimum || value > aMaximum) {
        fErrors->RaiseSyntaxError(token, u"Value out of bounds (%d..%d)", {aMinimum, aMaximum});
    }
    return static_cast<int32_t>(value);
}

// The new anchor is stored in each case, so the last one given for a glyph, class and component
// wins; the check before it only decides on a warning. aSilentDuplicates hides repeats with equal
// values, while differing ones are still reported. ParseMarkClass passes false, so it reports both
// kinds.
void TFEAParser::SetGlyphAnchor(TGlyphContainer* aGlyph, TAnchorClass* aAnchorClass, bool aMark,
                                int32_t aComponentIndex, const TVarAnchorLayers& aAnchor,
                                bool aSilentDuplicates) {
    TGlyphAnchors* anchors = fFeatureSet->Anchors();
    if (fParseMode == TParseMode::pmFeatureSet) {
        TVarAnchorSet* existing = anchors->FindAnchorSet(aGlyph, aAnchorClass, aMark);
        if (existing != nullptr && existing->AnchorsLayers()->ContainsAnchor(aComponentIndex)) {
            const bool same = aAnchor.MatchesComponent(*existing->AnchorsLayers(), aComponentIndex);
            if (!same || !aSilentDuplicates) {
                fErrors->RaiseWarning(fWalker->Pivot(),
                                      same ? u"duplicate anchor point \"%s\" for glyph \"%s\""
                                           : u"overriding anchor point \"%s\" for glyph \"%s\"",
                                      {aAnchorClass->Name(), aGlyph->fName});
            }
        }
    }
    anchors->ForceAnchorSet(aGlyph, aAnchorClass, aMark)
        ->AnchorsLayers()
        ->AssignToComponent(aAnchor, aComponentIndex);
}

} // namespace qm
