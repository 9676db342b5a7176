// Lookup blocks and lookup references, the lookupflag statement, and how a rule finds (or starts) the
// lookup and subtable of its kind in a lookup-data slot.
#include "languages/fea/fea_parser.h"

#include "languages/framework/compiler_lookups.h"
#include "languages/framework/volt_names.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"

#include <unordered_set>
#include <vector>

namespace qm {

namespace {

// The lookup flag bits gathered in fActiveFlags while a lookupflag statement is read. Names and
// numbers end up in the same bits: "RightToLeft IgnoreMarks" gives 0x0001 | 0x0008 = 0x0009, the
// same as the number 9.
constexpr uint16_t kFlagRightToLeft = 0x0001;
constexpr uint16_t kFlagIgnoreBaseGlyphs = 0x0002;
constexpr uint16_t kFlagIgnoreLigatures = 0x0004;
constexpr uint16_t kFlagIgnoreMarks = 0x0008;
// Lies above the 0 to 15 that a numeric lookupflag may hold, so a number cannot set it. It must go
// together with a class in fActiveFilterClass.
constexpr uint16_t kFlagUseMarkFilteringSet = 0x0010;

struct TNamedFlag {
    std::u16string_view Name;
    uint16_t Bit;
};

// The flag words that stand alone, compared exactly and with case. UseMarkFilteringSet and
// MarkAttachmentType are not listed because a glyph class follows them, which ParseLookupFlag has
// to read as well.
constexpr TNamedFlag kNamedFlags[] = {{u"RightToLeft", kFlagRightToLeft},
                                      {u"IgnoreBaseGlyphs", kFlagIgnoreBaseGlyphs},
                                      {u"IgnoreLigatures", kFlagIgnoreLigatures},
                                      {u"IgnoreMarks", kFlagIgnoreMarks}};

// The text as a whole decimal number; -1 when it is none (or too large to matter).
int32_t WholeNumber(std::u16string_view aText) {
    // Nine digits give at most 999999999, which fits int32_t, so the loop below cannot overflow.
    // The limit counts characters, so leading zeros use it up too.
    if (aText.empty() || aText.size() > 9) {
        return -1;
    }
    int32_t value = 0;
    for (const char16_t c : aText) {
        // A sign, a decimal point or a hexadecimal prefix makes the whole text no number: "-1" and
        // "0x1" both give -1.
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

// A contextual placeholder or an empty lookup, whose table is decided only after the parse.
bool IsUndecidedPlaceholder(const TAbstractFeatureSetLookup* aLookup) {
    // A type of zero is needed but not enough. A TCompilerLookup must also be marked cltEmpty and
    // a context lookup must still be ctUnknown; a lookup of another class counts as decided.
    if (aLookup->GetLookupType() != 0) {
        return false;
    }
    if (const auto* simple = dynamic_cast<const TCompilerLookup*>(aLookup)) {
        return simple->CompilerLookupType() == TCompilerLookupType::cltEmpty;
    }
    if (const auto* context = dynamic_cast<const TCompilerLookupContext*>(aLookup)) {
        return context->LookupContextType() == TLookupContextType::ctUnknown;
    }
    return false;
}

} // namespace

// Binds the lookup statements to the block kinds they may stand in. The handlers capture nothing
// and get the parser as an argument, so they work on whichever parser runs them.
void TFEAParser::RegisterLookupStatements(TFEAParser& aParser) {
    for (TFEABlockKind kind : {TFEABlockKind::bkTopLevel, TFEABlockKind::bkFeature}) {
        aParser.SetStatementHandler(kind, TFEAKeyword::kwlookup,
                                    [](TFEAParser& aSelf) { aSelf.ParseLookupBlock(); });
    }
    // A lookupflag is registered for feature and lookup bodies only, since it sets state for the
    // rules that follow it there.
    for (TFEABlockKind kind : {TFEABlockKind::bkFeature, TFEABlockKind::bkLookup}) {
        aParser.SetStatementHandler(kind, TFEAKeyword::kwlookupflag,
                                    [](TFEAParser& aSelf) { aSelf.ParseLookupFlag(); });
    }
    // Inside a lookup block of a feature, script and language statements work with a warning; a
    // standalone lookup block has no feature for them.
    aParser.SetStatementHandler(TFEABlockKind::bkLookup, TFEAKeyword::kwlanguage, [](TFEAParser& aSelf) {
        if (!aSelf.fProvider.InFeature()) {
            aSelf.fErrors->RaiseSyntaxError(
                aSelf.fWalker->Pivot(),
                u"Language statements are not allowed within standalone lookup blocks");
        }
        aSelf.fErrors->RaiseWarning(aSelf.fWalker->Pivot(),
                                    u"We recommend to avoid using language statements within lookup blocks");
        // ParseLanguage goes through ParseInLookupBlock because the block's token and label must
        // still be in the slot for the rules after the statement.
        aSelf.ParseInLookupBlock([&aSelf]() { aSelf.ParseLanguage(); });
    });
    aParser.SetStatementHandler(TFEABlockKind::bkLookup, TFEAKeyword::kwscript, [](TFEAParser& aSelf) {
        if (!aSelf.fProvider.InFeature()) {
            aSelf.fErrors->RaiseSyntaxError(
                aSelf.fWalker->Pivot(), u"Script statements are not allowed within standalone lookup blocks");
        }
        aSelf.fErrors->RaiseWarning(aSelf.fWalker->Pivot(),
                                    u"We recommend to avoid using script statements within lookup blocks");
        aSelf.ParseInLookupBlock([&aSelf]() { aSelf.ParseScript(); });
    });
    RegisterSubstitutionStatements(aParser);
}

// Runs a script or language statement in the middle of a lookup block. Only the token and the
// label are put back afterwards; fLookup and fLookupSub stay as the statement left them, so a
// lookup it closed is not taken up again.
void TFEAParser::ParseInLookupBlock(const std::function<void()>& aStatement) {
    // The statement starts the next rule's lookup afresh, still one of the block's.
    TFEAToken* lookupToken = fActiveLookup.fLookupToken;
    // A copy, not a reference, because the statement may change the field it comes from.
    const std::u16string label = fActiveLookup.fLookupLabel;
    aStatement();
    // A non-null fLookupToken is how ParseLookupFlag, ForceContextLookup and
    // ForceSimpleSubstLookup know that they are inside a block. Left null, a rule of another kind
    // would quietly start a new lookup instead of raising an error.
    fActiveLookup.fLookupToken = lookupToken;
    fActiveLookup.fLookupLabel = label;
}

// ---- names

std::u16string TFEAParser::ParseLabel() {
    // Steps to the label itself, so the caller must stand on the token before it.
    fWalker->NextCheckEOF();
    const TFEAToken* token = fWalker->Pivot();
    // Keywords are let through because a label may be spelled like one. For other tokens the check
    // below fails and names "<label>" as what was expected.
    if (token->fTokenType != TFEATokenType::ttIdentifier && token->fTokenType != TFEATokenType::ttKeyword) {
        fWalker->CheckPivotType(TFEATokenType::ttIdentifier, u"<label>");
    }
    return ParseCompoundName();
}

// Looks the name up in an index that grows with the list. fIndexedLookups tells how many entries
// of the list are already in it, so a call adds only the new ones: with five lookups and three
// indexed, it enters positions 3 and 4.
TAbstractFeatureSetLookup* TFEAParser::FindLookupByName(const std::u16string& aName) {
    const TFeatureSetLookupList& lookups = *fFeatureSet->Lookups();
    // A list shorter than the indexed part has lost entries, so the stored positions can no longer
    // be relied on and the index is built again from the start.
    if (fIndexedLookups > lookups.Count()) {
        fLookupNameIndex.clear();
        fIndexedLookups = 0;
    }
    for (; fIndexedLookups < lookups.Count(); ++fIndexedLookups) {
        // try_emplace leaves an existing entry alone, so of two lookups with the same name the one
        // earlier in the list is found.
        fLookupNameIndex.try_emplace(lookups.Items(fIndexedLookups)->Name(), fIndexedLookups);
    }
    const auto found = fLookupNameIndex.find(aName);
    // A hit is checked against the list before it is used, since renaming or moving a lookup does
    // not change the count and goes unnoticed above.
    if (found != fLookupNameIndex.end() && found->second < lookups.Count()) {
        TAbstractFeatureSetLookup* lookup = lookups.Items(found->second);
        if (lookup->Name() == aName) {
            return lookup;
        }
    }
    // Lookups renamed or moved since they were indexed: the index starts over on the next question.
    if (found != fLookupNameIndex.end()) {
        fLookupNameIndex.clear();
        fIndexedLookups = 0;
        return lookups.FindByName(aName);
    }
    return nullptr;
}

// Reads a label and returns its lookup. The result needs no null check as long as RaiseSyntaxError
// does not return, which ParseLookupBlock counts on too.
TAbstractFeatureSetLookup* TFEAParser::FindLookupReference() {
    const std::u16string label = ParseLabel();
    TAbstractFeatureSetLookup* lookup = FindLookupByName(label);
    if (lookup == nullptr) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"lookup \"%s\" is not declared", {label});
    }
    return lookup;
}

namespace {

// The lookups the rules of the lookup call, in the order of the rules.
std::vector<TAbstractFeatureSetLookup*> CalledLookups(const TAbstractFeatureSetLookup* aLookup) {
    // A lookup called by several rules is listed several times; AddReferencedLookupToOrder sorts
    // out the repeats with its set of seen lookups.
    std::vector<TAbstractFeatureSetLookup*> called;
    const auto visit = [&called](const TContextRule& aRule) {
        for (const TContextSubstTable* record : aRule.SubstTables()) {
            // A record that has no lookup attached gives nothing to order and is passed over.
            if (record->Table() != nullptr) {
                called.push_back(record->Table());
            }
        }
    };
    const TFeatureSetLookupSubList& subTables = aLookup->SubTables();
    for (int32_t i = 0; i < subTables.Count(); ++i) {
        // A context subtable holds a list of rules, while a reverse chaining subtable holds a
        // single one. Subtables of other kinds call no lookups and add nothing.
        if (const auto* context = dynamic_cast<const TAbstractContextBaseLookupSub*>(subTables.Items(i))) {
            for (const TContextRule* rule : context->Rules()) {
                visit(*rule);
            }
        } else if (const auto* reverse =
                       dynamic_cast<const TGSUBRevChainingContextLookupSub*>(subTables.Items(i))) {
            visit(reverse->Rule());
        }
    }
    return called;
}

} // namespace

int32_t TFEAParser::LookupPosition(TAbstractFeatureSetLookup* aLookup) {
    // Every lookup made by the parse has a name of its own, so the name index finds it.
    if (FindLookupByName(aLookup->Name()) == aLookup) {
        return fLookupNameIndex[aLookup->Name()];
    }
    // Reached when the name leads to another lookup or to none; the list is then searched for this
    // very object.
    return fFeatureSet->Lookups()->IndexOf(aLookup);
}

// Walks the calls depth first and goes over each list of called lookups twice. Say lookup A at
// position 2 calls B at 0 and C at 5: the first pass enters B and skips C, then A is added, then
// the second pass enters C. AddToLookupOrder is thus called for B, A and C in that order.
void TFEAParser::AddReferencedLookupToOrder(TAbstractFeatureSetLookup* aLookup,
                                            std::unordered_set<const TAbstractFeatureSetLookup*>& aSeen) {
    // The lookups its rules call keep their places around it: one made before it (a lookup block
    // declared earlier) comes before it, one made after it (its in-line helper) after it. Each lookup is
    // walked once, so lookups calling each other end; the walk keeps its own stack, as a source may
    // chain any number of lookups.
    struct TFrame {
        TAbstractFeatureSetLookup* Lookup;
        std::vector<TAbstractFeatureSetLookup*> Called;
        // Taken once on entry; the called lookups are compared with it in both passes.
        int32_t Position;
        // 0: the lookups made before it; 1: the lookup itself, then those made after it.
        int32_t Phase = 0;
        // Index of the next entry of Called to look at. It goes back to zero between the phases,
        // because both read the same list.
        size_t Next = 0;
    };
    std::vector<TFrame> stack;
    const auto enter = [&](TAbstractFeatureSetLookup* aEntered) {
        // Marking a lookup before its calls are followed is what ends a cycle: when B calls back
        // to A, the insert fails and no second frame is pushed.
        if (aSeen.insert(aEntered).second) {
            stack.push_back({aEntered, CalledLookups(aEntered), LookupPosition(aEntered)});
        }
    };
    enter(aLookup);
    while (!stack.empty()) {
        TFrame& frame = stack.back();
        if (frame.Next == frame.Called.size()) {
            // The second pass is through, so the lookup and those made after it are done, and the
            // walk goes on with the caller's frame.
            if (frame.Phase == 1) {
                stack.pop_back();
                continue;
            }
            // The first pass is through: the earlier lookups have been added, so this one may
            // follow. A lookup that calls nothing gets here at once and is popped on the next
            // turn.
            frame.Phase = 1;
            frame.Next = 0;
            AddToLookupOrder(frame.Lookup);
            continue;
        }
        TAbstractFeatureSetLookup* called = frame.Called[frame.Next++];
        const bool before = LookupPosition(called) < frame.Position;
        // Takes earlier lookups in phase 0 and the others in phase 1, so each entry is entered in
        // exactly one pass. A lookup calling itself is not before itself, falls into phase 1 and
        // is then refused by aSeen.
        if (before == (frame.Phase == 0)) {
            // May move the stack's storage: the frame is not used after it.
            enter(called);
        }
    }
}

// ---- lookup blocks

void TFEAParser::ParseLookupBlock() {
    // Both calls run for a reference as well as for a definition, as they come before the token
    // that tells the two apart.
    ClearLookupData();
    ResetLookupFlags();
    // Kept because ParseLabel moves the pivot; later messages about the whole statement point to
    // this token.
    TFEAToken* keyword = fWalker->Pivot();
    const std::u16string label = ParseLabel();
    // Searched before the body is parsed, so the lookup that the block itself makes cannot be
    // taken for an earlier one. A reference needs a result here; a definition under pmFeatureSet
    // must have none.
    TAbstractFeatureSetLookup* existing = FindLookupByName(label);
    TFEAToken* extension = nullptr;
    // Accepted for both forms at this point. A reference then raises an error for it, a definition
    // only a warning.
    if (fWalker->NextIfKeyword(TFEAKeyword::kwuseExtension)) {
        extension = fWalker->Pivot();
    }
    if (fWalker->NextIfType(TFEATokenType::ttSemicolon)) {
        if (fParseMode == TParseMode::pmLookup) {
            fErrors->RaiseSyntaxError(
                keyword, u"lookup reference statement not allowed while editing a single lookup");
        }
        if (extension != nullptr) {
            fErrors->RaiseSyntaxError(extension, u"useExtension not allowed in lookup reference \"%s\"",
                                      {label});
        }
        // The lines after this use the lookup without another check, so they count on
        // RaiseSyntaxError not returning.
        if (existing == nullptr) {
            fErrors->RaiseSyntaxError(keyword, u"lookup name \"%s\" not defined", {label});
        }
        // A reference to an empty or undecided lookup ends here: it is neither put into the lookup
        // order nor handed to the provider.
        if (IsUndecidedPlaceholder(existing)) {
            return;
        }
        // Only a reference within a feature sets the order, and it brings in the lookups called by
        // the referenced one. The set lives for this one reference, so a second reference walks
        // the lookups again.
        if (fProvider.InFeature()) {
            std::unordered_set<const TAbstractFeatureSetLookup*> seen;
            AddReferencedLookupToOrder(existing, seen);
        }
        fProvider.AddLookup(existing);
        return;
    }
    fWalker->NextExpectType(TFEATokenType::ttCurlyBracketOpen);
    if (extension != nullptr) {
        fErrors->RaiseWarning(extension, u"useExtension is silently ignored \"%s\"", {label});
    }
    // In the other parse modes a lookup of this name may already exist without an error.
    if (fParseMode == TParseMode::pmFeatureSet && existing != nullptr) {
        fErrors->RaiseSyntaxError(keyword, u"Duplicate declaration of lookup \"%s\"", {label});
    }
    if (!IsValidVOLTName(label)) {
        fErrors->RaiseWarning(keyword, u"\"%s\" is not a valid label", {label});
    }
    // Has to be set before the body is read. From here on the rules see that they belong to a
    // block, and a kind that does not fit is an error instead of the start of another lookup.
    fActiveLookup.fLookupToken = keyword;
    fActiveLookup.fLookupLabel = label;
    ParseLookupBody();
    // The token after the closing bracket, fetched before ParseLabel moves on, so that a mismatch
    // is reported where the closing label begins.
    TFEAToken* closeToken = TTokenList<TFEAToken>::NextOf(fWalker->Pivot());
    const std::u16string closeLabel = ParseLabel();
    if (closeLabel != label) {
        fErrors->RaiseSyntaxError(closeToken, u"Lookup label mismatch \"%s\" \"%s\"", {label, closeLabel});
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
    // No rule in the body started a lookup. One is made all the same and marked cltEmpty, which is
    // one of the marks IsUndecidedPlaceholder looks for when the label is referenced.
    if (!fActiveLookup.Available()) {
        fErrors->RaiseWarning(keyword, u"Lookup \"%s\" is empty", {label});
        PrepareLookup(keyword, &TCompilerLookup::Create, fActiveLookup);
        // The cast holds because PrepareLookup was given TCompilerLookup::Create just above.
        static_cast<TCompilerLookup*>(fActiveLookup.fLookup)
            ->SetCompilerLookupType(TCompilerLookupType::cltEmpty);
        if (fParseMode == TParseMode::pmLookup) {
            fLookup = fActiveLookup.fLookup;
        }
        // The placeholder leaves the slot without a current subtable, so no "Useless subtable" note.
        fActiveLookup.fLookupSub = nullptr;
        ClearLookupData();
        return;
    }
    // In this mode the lookup of the block is the result of the parse. It is taken while the slot
    // still holds it, before ClearLookupData.
    if (fParseMode == TParseMode::pmLookup) {
        fLookup = fActiveLookup.fLookup;
    }
    // The helper lookup has its own open subtable, so both slots are closed, and both before the
    // slots are cleared.
    CloseSubTable(fActiveLookup);
    CloseSubTable(fHelperLookup);
    ClearLookupData();
}

// Starts on the opening bracket and returns with the pivot on the closing one, which it does not
// pass. ParseLookupBlock depends on this to find the closing label right after the pivot.
void TFEAParser::ParseLookupBody() {
    fWalker->CheckPivotType(TFEATokenType::ttCurlyBracketOpen);
    for (;;) {
        // The check for the end of the source ends the loop for a block that is never closed.
        fWalker->NextCheckEOF();
        const TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttCurlyBracketClose) {
            return;
        }
        // An empty statement is passed over silently in a lookup body.
        if (token->fTokenType == TFEATokenType::ttSemicolon) {
            continue;
        }
        ParseStatement(TFEABlockKind::bkLookup);
    }
}

// ---- lookupflag

TGlyphClass* TFEAParser::ParseLookupFlagClass() {
    TGlyphClass* glyphClass = nullptr;
    if (fWalker->NextIfType(TFEATokenType::ttBracketOpen)) {
        ParseBracketClass(true, true, glyphClass);
        return glyphClass;
    }
    fWalker->NextExpectType(TFEATokenType::ttAt);
    fWalker->NextCheckEOF();
    TFEAToken* token = fWalker->Pivot();
    if (token->fTokenType == TFEATokenType::ttQuotedText) {
        glyphClass = FindClass(GetQuotedText(token), true);
    } else {
        fWalker->CheckPivotType(TFEATokenType::ttIdentifier);
        glyphClass = FindClassReference(true);
    }
    // Notes where a named class is first referred to; later references leave that token as it is.
    // A bracketed class has returned above and is not recorded.
    if (glyphClass != nullptr && fParseMode == TParseMode::pmFeatureSet) {
        TCompilerData<TFEAToken>* data = EnsureCompilerData(glyphClass);
        if (data->fRefToken == nullptr) {
            data->fRefToken = fWalker->Pivot();
        }
    }
    return glyphClass;
}

void TFEAParser::ParseLookupFlag() {
    // Outside a block new flags end the current lookup, so the next rule starts one that carries
    // them. Inside a block the slot is kept with its token and label.
    if (fActiveLookup.fLookupToken == nullptr) {
        fActiveLookup.Clear();
    }
    // The in-line replacements after the statement go to a helper lookup of the new flags: one made
    // before keeps the flags it was made with.
    fHelperLookup.Clear();
    // Each statement starts from no flags and does not add to the last one: "lookupflag
    // RightToLeft;" followed by "lookupflag IgnoreMarks;" leaves 0x0008.
    ResetLookupFlags();
    TFEAToken* attachToken = nullptr;
    // Numbers arrive as identifier tokens too, which is why their text is tested with WholeNumber
    // below. A token of another type ends the loop and has to be the semicolon.
    while (fWalker->NextIfType(TFEATokenType::ttIdentifier)) {
        TFEAToken* token = fWalker->Pivot();
        const std::u16string text = token->GetValue();
        bool named = false;
        for (const TNamedFlag& flag : kNamedFlags) {
            if (text != flag.Name) {
                continue;
            }
            if ((fActiveFlags & flag.Bit) != 0) {
                fErrors->RaiseSyntaxError(token, u"Lookup flag \"%s\" already used", {text});
            }
            fActiveFlags |= flag.Bit;
            named = true;
        }
        if (named) {
            continue;
        }
        if (text == u"UseMarkFilteringSet") {
            // Within the loop only this branch sets the bit. MarkAttachmentType sets it after the
            // semicolon, so the two may come in either order with the same result.
            if ((fActiveFlags & kFlagUseMarkFilteringSet) != 0) {
                fErrors->RaiseSyntaxError(token, u"Lookup flag \"MarkFilteringSet\" already used");
            }
            fActiveFlags |= kFlagUseMarkFilteringSet;
            fActiveFilterClass = ParseLookupFlagClass();
            continue;
        }
        if (text == u"MarkAttachmentType") {
            if (fActiveAttachClass != nullptr) {
                fErrors->RaiseSyntaxError(token, u"Lookup flag \"MarkAttachmentType\" already used");
            }
            attachToken = token;
            fActiveAttachClass = ParseLookupFlagClass();
            continue;
        }
        const int32_t number = WholeNumber(text);
        // Catches unknown words, for which WholeNumber gives -1, as well as numbers such as 16.
        // They draw a warning and are skipped, and the rest of the statement still counts.
        if (number < 0 || number > 15) {
            fErrors->RaiseWarning(token, u"lookup flag value \"%s\" is not supported", {text});
            continue;
        }
        // A number must stand alone. Flags before it raise this error, and the break below leaves
        // anything after it to fail at the expected semicolon.
        if (fActiveFlags != 0 || fActiveAttachClass != nullptr) {
            fErrors->RaiseSyntaxError(token, u"Lookup flag value \"%s\" not allowed here", {text});
        }
        fActiveFlags |= static_cast<uint16_t>(number & 0x000F);
        break;
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
    // The lookups keep no mark attachment class: the class filters the marks as a mark filtering set
    // would, as a lookup read from a font with one has it. A filtering set given as well wins.
    if (fActiveAttachClass != nullptr) {
        if ((fActiveFlags & kFlagUseMarkFilteringSet) != 0) {
            fErrors->RaiseWarning(attachToken,
                                  u"MarkAttachmentType ignored: the lookup has a UseMarkFilteringSet class");
        } else {
            fActiveFlags |= kFlagUseMarkFilteringSet;
            fActiveFilterClass = fActiveAttachClass;
        }
    }
}

// ---- finding the lookup of a rule

void TFEAParser::ForceSingleLookup(TActiveLookupData& aData) {
    if (aData.LookupSingle() == nullptr) {
        PrepareLookup(fWalker->Pivot(), &TGPOSSingleLookup::Create, aData);
    }
}

void TFEAParser::ForcePairLookup(TActiveLookupData& aData) {
    if (aData.LookupPair() == nullptr) {
        PrepareLookup(fWalker->Pivot(), &TGPOSPairLookup::Create, aData);
        // The class source belongs to one pair lookup, so a new lookup must not take over the
        // choice made for the one before.
        aData.LookupPairSource = TGlyphClassSource::gcsUndefined;
    }
}

void TFEAParser::ForceCursiveLookup(TActiveLookupData& aData) {
    if (aData.LookupCursive() == nullptr) {
        PrepareLookup(fWalker->Pivot(), &TGPOSCursiveLookup::Create, aData);
    }
}

void TFEAParser::ForceMarkToBaseLookup(TActiveLookupData& aData) {
    if (aData.LookupMarkToBase() == nullptr) {
        PrepareLookup(fWalker->Pivot(), &TGPOSMarkToXXXLookup::Create, aData);
    }
}

void TFEAParser::ForceMarkToLigatureLookup(TActiveLookupData& aData) {
    if (aData.LookupMarkToLigature() == nullptr) {
        PrepareLookup(fWalker->Pivot(), &TGPOSMarkToLigatureLookup::Create, aData);
    }
}

void TFEAParser::ForceMarkToMarkLookup(TActiveLookupData& aData) {
    if (aData.LookupMarkToMark() == nullptr) {
        PrepareLookup(fWalker->Pivot(), &TGPOSMarkToMarkLookup::Create, aData);
    }
}

// Unlike the other kinds, a rule that finds its lookup already there still starts a new subtable,
// because a reverse chaining subtable holds a single rule.
void TFEAParser::ForceReverseLookup(TActiveLookupData& aData) {
    if (aData.LookupReverseContext() != nullptr) {
        StartSubTable(aData, nullptr);
        return;
    }
    PrepareLookup(fWalker->Pivot(), &TGSUBRevChainingContextLookup::Create, aData);
    // A new reverse lookup drops the helper slot, so in-line replacements after it do not go on
    // filling a helper made earlier.
    fHelperLookup.Clear();
}

void TFEAParser::PrepareContextLookup(TFEAToken* aToken, TActiveLookupData& aData, TLookupContextType aKind) {
    PrepareLookup(aToken, &TCompilerLookupContext::Create, aData);
    // The kind can be set only now, as PrepareLookup creates the lookup; the cast holds because of
    // the Create function passed above.
    static_cast<TCompilerLookupContext*>(aData.fLookup)->SetLookupContextType(aKind);
}

void TFEAParser::ForceContextLookup(TActiveLookupData& aData, TContextRule* aRule, TLookupContextType aKind) {
    (void)aRule;
    // ctUnknown is on neither side of this test, so a rule whose kind is still open fits into a
    // lookup of either table.
    const bool mixes = (aKind == TLookupContextType::ctGSUB && aData.IsLookupContextGPOS()) ||
                       (aKind == TLookupContextType::ctGPOS && aData.IsLookupContextGSUB());
    if (mixes) {
        // Inside a block the rules must share one lookup, so mixing is an error. Outside, the slot
        // is emptied and the rule gets a lookup of its own.
        if (aData.fLookupToken != nullptr) {
            fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Lookup can not mix GSUB and GPOS");
        }
        aData.Clear();
    }
    if (aData.LookupContext() != nullptr) {
        auto* context = dynamic_cast<TCompilerLookupContext*>(aData.fLookup);
        // A known kind settles an open lookup, but an open rule never undoes a known kind. Rules
        // of kind ctUnknown, ctGSUB and ctUnknown in turn leave the lookup at ctGSUB, and a ctGPOS
        // rule after them counts as mixing.
        if (context != nullptr && aKind != TLookupContextType::ctUnknown) {
            context->SetLookupContextType(aKind);
        }
        return;
    }
    PrepareContextLookup(fWalker->Pivot(), aData, aKind);
}

// The strict test accepts whatever MergeGSUBItemTypes can merge and is used inside a block, where
// a refusal is an error. The other test is used outside a block, where a refusal only means that a
// new lookup begins.
bool TFEAParser::AreItemTypesCompatible(TGSUBSimpleItemType aCurrent, TGSUBSimpleItemType aNew,
                                        bool aStrict) {
    if (aStrict) {
        return MergeGSUBItemTypes(aCurrent, aNew) != TGSUBSimpleItemType::sitInvalid;
    }
    if (aCurrent == aNew) {
        return true;
    }
    const auto singleOrMultiple = [](TGSUBSimpleItemType aType) {
        return aType == TGSUBSimpleItemType::sitSingle || aType == TGSUBSimpleItemType::sitMultiple;
    };
    // Single and multiple rules may share a lookup, since a single replacement is a sequence of
    // one glyph.
    return singleOrMultiple(aCurrent) && singleOrMultiple(aNew);
}

void TFEAParser::ForceSimpleSubstLookup(TActiveLookupData& aData, const TGSUBSimpleItem* aItem) {
    const TGSUBSimpleItemType itemType = aItem->ItemType();
    // Checked before the slot is touched, so an invalid rule neither starts a lookup nor changes
    // the current one.
    if (itemType == TGSUBSimpleItemType::sitInvalid) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Invalid ligature rule replacement");
    }
    if (aData.LookupSimple() != nullptr) {
        if (aData.fLookupToken != nullptr) {
            if (!AreItemTypesCompatible(aData.fLookupItemType, itemType, true)) {
                fErrors->RaiseSyntaxError(fWalker->Pivot(),
                                          u"Lookup type different from previous rules in this lookup block");
            }
            // Stores the merged type, so the next rule is compared with all rules so far and not
            // just with the last one.
            aData.fLookupItemType = MergeGSUBItemTypes(aData.fLookupItemType, itemType);
            return;
        }
        if (AreItemTypesCompatible(aData.fLookupItemType, itemType, false)) {
            aData.fLookupItemType = MergeGSUBItemTypes(aData.fLookupItemType, itemType);
            return;
        }
        // Outside a lookup block another kind starts a new lookup.
        aData.fLookup = nullptr;
        aData.fLookupSub = nullptr;
    }
    PrepareLookup(fWalker->Pivot(), &TCompilerLookup::Create, aData);
    static_cast<TCompilerLookup*>(aData.fLookup)->SetCompilerLookupType(TCompilerLookupType::cltSimpleGSUB);
    // A new lookup takes its type from this rule alone; nothing is merged from the lookup that was
    // in the slot before.
    aData.fLookupItemType = itemType;
}

} // namespace qm
