// The substitution rules: single, multiple, alternate and ligature substitutions, chained contextual
// substitutions with named lookups or an in-line replacement, ignore rules of both tables, and reverse
// chaining single substitutions.
//
// A rule that lost a glyph or class to a missing name (missing glyphs being warnings) is dropped after
// the not-found warning, contextual rules included: a shorter context would match where the source never
// meant it to.
#include "languages/fea/fea_parser.h"

#include "languages/framework/compiler_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_subtable.h"

namespace qm {

namespace {

// Parses the substitution statements and stores what they make as items or context rules in the
// current lookups. ParseSubstitution reads glyphs up to the first token that is none and lets that
// token choose the kind of rule. Plain items go to fActiveLookup; a contextual or reverse rule
// goes there too, while its in-line replacement goes to fHelperLookup and is linked from the rule.
// Rules are read to their end even when a glyph is missing, so the walker stays in step with the
// source, and are stored only if all their parts were found.
constexpr std::u16string_view kRuleDropped = u"Rule dropped: one of its glyphs or classes was not found";

// The last element of the sequence becomes the rule's first input, the ones before it its backtrack,
// nearest first.
void AppendAll(TGlyphClassReferenceList& aTarget, const TGlyphClassReferenceList& aSource) {
    // Keeps the order of the source and adds behind what the target already holds, so marked
    // glyphs read in several steps build up one input list.
    for (int32_t i = 0; i < aSource.Count(); ++i) {
        aTarget.Add(aSource.Items(i));
    }
}

} // namespace

// Installs the same handlers for feature and lookup blocks, so a rule is parsed alike in both. The
// short and long spellings of a keyword share one handler.
void TFEAParser::RegisterSubstitutionStatements(TFEAParser& aParser) {
    for (TFEABlockKind kind : {TFEABlockKind::bkFeature, TFEABlockKind::bkLookup}) {
        for (TFEAKeyword keyword : {TFEAKeyword::kwsub, TFEAKeyword::kwsubstitute}) {
            aParser.SetStatementHandler(kind, keyword, [](TFEAParser& aSelf) { aSelf.ParseSubstitution(); });
        }
        for (TFEAKeyword keyword : {TFEAKeyword::kwrsub, TFEAKeyword::kwreversesub}) {
            aParser.SetStatementHandler(kind, keyword,
                                        [](TFEAParser& aSelf) { aSelf.ParseReverseSubstitution(); });
        }
        aParser.SetStatementHandler(kind, TFEAKeyword::kwignore,
                                    [](TFEAParser& aSelf) { aSelf.ParseIgnore(); });
    }
}

// Sends the question to the active or the helper lookup when the subtable is the current one of
// either, and to the base class for other subtables.
bool TFEAParser::SubTableInputExists(const TAbstractGSUBSimpleLookupSub* aSubTable,
                                     const TGSUBSimpleItem* aItem) {
    // The null test keeps a null subtable from being taken for the current one while a lookup has
    // no simple subtable and LookupSimple is null too.
    if (aSubTable != nullptr && aSubTable == fActiveLookup.LookupSimple()) {
        return fActiveLookup.InputExists(aItem);
    }
    if (aSubTable != nullptr && aSubTable == fHelperLookup.LookupSimple()) {
        return fHelperLookup.InputExists(aItem);
    }
    return TAbstractOTLFParser<TFEAToken>::SubTableInputExists(aSubTable, aItem);
}

// ---- adding what the rules make

void TFEAParser::AddSubstItem(TFEAToken* aToken, std::unique_ptr<TGSUBSimpleItem> aItem) {
    // Comes first because it makes sure the active lookup has a simple subtable for this item; the
    // subtable is fetched only afterwards, since this call may change it.
    ForceSimpleSubstLookup(fActiveLookup, aItem.get());
    TAbstractGSUBSimpleLookupSub* sub = fActiveLookup.LookupSimple();
    if (sub == nullptr) {
        fErrors->RaiseInternalError(u"AddSubstItem: no substitution subtable");
    }
    // A true result means the item is not to be added, and it is freed on return. The check has to
    // come before Add, or the item would be compared with itself.
    if (CheckSubstitution(aToken, sub, aItem.get(), false)) {
        return;
    }
    sub->Items().Add(std::move(aItem));
}

// Puts the in-line replacement of a contextual rule into the helper lookup, which several rules
// share as long as their items fit together. Callers link fHelperLookup.fLookup after this call,
// since the call may replace the helper.
void TFEAParser::AddHelperSubstItem(TFEAToken* aToken, std::unique_ptr<TGSUBSimpleItem> aItem) {
    switch (fHelperLookup.HasSimpleInputConflict(aItem.get())) {
    case TEntryFitValue::fvRefuse:
        // The item cannot join the current helper, so the helper is let go and the call below
        // provides another one. Rules linked earlier keep their own lookup.
        fHelperLookup.Clear();
        break;
    case TEntryFitValue::fvDuplicate:
        // An equal item is already in the current helper, so the caller can link that lookup
        // without anything being added.
        return;
    case TEntryFitValue::fvAllow:
        break;
    }
    ForceSimpleSubstLookup(fHelperLookup, aItem.get());
    TAbstractGSUBSimpleLookupSub* sub = fHelperLookup.LookupSimple();
    if (sub == nullptr) {
        fErrors->RaiseInternalError(u"AddHelperSubstItem: no substitution subtable");
    }
    if (CheckSubstitution(aToken, sub, aItem.get(), false)) {
        return;
    }
    sub->Items().Add(std::move(aItem));
}

// Takes over a finished rule and stores it in the active lookup's context subtable. The kind says
// whether a GSUB or a GPOS lookup is needed, which a rule without lookups, as from an ignore
// statement, cannot tell by itself.
void TFEAParser::AddContextRule(std::unique_ptr<TContextRule> aRule, TLookupContextType aKind) {
    ForceContextLookup(fActiveLookup, aRule.get(), aKind);
    TAbstractContextBaseLookupSub* sub = fActiveLookup.LookupContext();
    if (sub == nullptr) {
        fErrors->RaiseInternalError(u"AddContextRule: no context subtable");
    }
    sub->Rules().Add(std::move(aRule));
}

// ---- sub and substitute

void TFEAParser::ParseSubstitution() {
    // Kept as the place for warnings, since the walker is far past it by the time the rule is
    // judged.
    TFEAToken* keyword = fWalker->Pivot();
    fWalker->NextCheckEOF();
    TGlyphClassReferenceList input(fFeatureSet);
    const bool inputFound = ParseGlyphSequence(input, true);
    TFEAToken* token = fWalker->Pivot();
    // The glyph sequence ends at the first mark, so in a b' c the input is [a b] here and b is the
    // first marked glyph. StartContextRule splits the list accordingly.
    if (token->fTokenType == TFEATokenType::ttContextual) {
        ParseContextSubstitution(input, inputFound);
        return;
    }
    if (token->IsKeyword(TFEAKeyword::kwfrom)) {
        // Parsed even when the input is incomplete, so that the walker reaches the semicolon.
        std::unique_ptr<TGSUBSimpleItem> item = ParseAlternates(input);
        if (inputFound && item != nullptr) {
            AddSubstItem(keyword, std::move(item));
        } else if (inputFound) {
            fErrors->RaiseWarning(keyword, u"Rule dropped: the alternates are no glyph class");
        }
        fWalker->CheckPivotType(TFEATokenType::ttSemicolon);
        return;
    }
    if (!token->IsKeyword(TFEAKeyword::kwby)) {
        fErrors->RaiseUnExpectError(token);
    }
    fWalker->NextCheckEOF();
    // Single, multiple and ligature substitutions are built alike and differ only in their counts:
    // f i by f_i has two inputs and one output, f_i by f i the reverse.
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    AppendAll(item->Input(), input);
    const bool outputFound = ParseGlyphSequence(item->Output(), true);
    // No warning of its own is raised here; the item is simply freed, and the semicolon is still
    // checked.
    if (inputFound && outputFound) {
        AddSubstItem(keyword, std::move(item));
    }
    fWalker->CheckPivotType(TFEATokenType::ttSemicolon);
}

// Builds the item for "from": one input and one output per alternate. Returns null when the input
// is empty or no class was read, and leaves the walker after the class in either case.
std::unique_ptr<TGSUBSimpleItem> TFEAParser::ParseAlternates(const TGlyphClassReferenceList& aInput) {
    // An input lost to a missing glyph is no count to judge: the rule is read and dropped.
    const bool judged = aInput.Count() > 0;
    if (judged && aInput.Count() != 1) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"A single glyph class expected");
    }
    fWalker->NextCheckEOF();
    TGlyphClass* alternates = nullptr;
    // Must live until the loop below is done, because it may hold the class that alternates points
    // to.
    std::unique_ptr<TGlyphClass> owned;
    ParseGlyphOrClass(true, true, false, true, alternates, &owned);
    fWalker->Next();
    if (!judged || alternates == nullptr) {
        return nullptr;
    }
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    // One input with several outputs is also the shape of a multiple substitution, and one with a
    // single output that of a single substitution, so only this flag tells alternates apart.
    item->SetFlags(TGSUBSimpleItemFlags{TGSUBSimpleItemFlag::sifMarkedAsAlternate});
    item->Input().Add(aInput.Items(0));
    // Each glyph becomes an output of its own, in class order: a from [a.1 a.2 a.3] gives three
    // outputs. Adding the class itself would give only one.
    for (TGlyphContainer* glyph : alternates->Glyphs()) {
        item->Output().Add(SingleGlyphClassOf(glyph));
    }
    return item;
}

// Splits the glyphs read up to the first mark: [a b c] gives the input c and the backtrack b, a.
// With one glyph the backtrack stays empty, and an empty sequence leaves the rule untouched.
void TFEAParser::StartContextRule(TContextRule& aRule, const TGlyphClassReferenceList& aSequence) {
    if (aSequence.Count() == 0) {
        return;
    }
    for (int32_t i = aSequence.Count() - 2; i >= 0; --i) {
        aRule.BackTrack().Add(aSequence.Items(i));
    }
    aRule.Input().Add(aSequence.Items(aSequence.Count() - 1));
}

// Continues a substitution from its first mark. Further marked glyphs join the input, unmarked
// ones after them the lookahead, and the action is either named lookups or one "by" replacement.
// The rule is stored only after the whole statement is read.
void TFEAParser::ParseContextSubstitution(const TGlyphClassReferenceList& aSequence, bool aAllFound) {
    TFEAToken* markToken = fWalker->Pivot();
    fWalker->NextCheckEOF();
    TFEAToken* ruleToken = fWalker->Pivot();
    auto rule = std::make_unique<TContextRule>(fFeatureSet);
    StartContextRule(*rule, aSequence);
    bool complete = aAllFound;
    bool namedLookup = false;
    int32_t nullCount = 0;
    for (;;) {
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttSemicolon) {
            break;
        }
        if (token->IsKeyword(TFEAKeyword::kwlookup)) {
            TAbstractFeatureSetLookup* lookup = FindLookupReference();
            if (!lookup->IsGSUB()) {
                fErrors->RaiseSyntaxError(fWalker->Pivot(), u"lookup \"%s\" is not GSUB based",
                                          {DisplayName(lookup->Name())});
            }
            // The lookup acts on the marked glyph just read, so its position is the input count
            // less one: in a' lookup X b' lookup Y, X gets 0 and Y gets 1. Each marked NULL before
            // it moves the position on by one, though it adds nothing to the input.
            rule->SubstTables().Add(lookup, rule->Input().Count() - 1 + nullCount);
            // A lookup the rule calls comes before the rule's own lookup in the list.
            if (fProvider.InFeature()) {
                AddToLookupOrder(lookup);
            }
            if (fParseMode == TParseMode::pmFeatureSet) {
                TCompilerData<TFEAToken>* data = EnsureCompilerData(lookup);
                // Only the first reference is recorded; later ones to the same lookup leave it as
                // it is.
                if (data->fRefToken == nullptr) {
                    data->fRefToken = fWalker->Pivot();
                }
            }
            namedLookup = true;
            fWalker->NextCheckEOF();
            continue;
        }
        if (token->IsKeyword(TFEAKeyword::kwNULL)) {
            fWalker->NextExpectType(TFEATokenType::ttContextual);
            fWalker->NextCheckEOF();
            ++nullCount;
            continue;
        }
        if (token->IsKeyword(TFEAKeyword::kwby)) {
            // A rule has one kind of action: after a named lookup, "by" is a syntax error.
            if (namedLookup) {
                fErrors->RaiseSyntaxError(token,
                                          u"Mixing reference named lookups with in-line is not allowed");
            }
            fWalker->NextCheckEOF();
            auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
            // The helper item replaces the whole marked sequence, so all the inputs gathered so
            // far are its input: f' i' by f_i becomes an item with the inputs f and i.
            AppendAll(item->Input(), rule->Input());
            // The call stands on the left so that it runs even when the rule is already
            // incomplete. With the operands swapped, the output would be left unread and the
            // semicolon check would fail.
            complete = ParseGlyphSequence(item->Output(), true) && complete;
            fWalker->CheckPivotType(TFEATokenType::ttSemicolon);
            // An incomplete rule must not leave a context lookup or a helper item behind, as it is
            // dropped below.
            if (complete) {
                // The contextual lookup comes before its helper in the lookup list, as in other
                // compilers' output.
                ForceContextLookup(fActiveLookup, rule.get(), TLookupContextType::ctGSUB);
                AddHelperSubstItem(markToken, std::move(item));
                // Position 0, because the replacement starts at the first marked glyph, however
                // many inputs it covers.
                rule->SubstTables().Add(fHelperLookup.fLookup, 0);
            }
            break;
        }
        if (token->fTokenType == TFEATokenType::ttKeyword) {
            fErrors->RaiseUnExpectError(token);
        }
        TGlyphClassReferenceList sequence(fFeatureSet);
        complete = ParseGlyphSequence(sequence, true) && complete;
        // The token after the sequence decides where it belongs: in a' b' c d; the b is followed
        // by a mark and joins the input, while c d ends at the semicolon and becomes lookahead.
        if (fWalker->Pivot()->fTokenType == TFEATokenType::ttContextual) {
            AppendAll(rule->Input(), sequence);
            fWalker->NextCheckEOF();
        } else {
            AppendAll(rule->LookAhead(), sequence);
        }
    }
    // Tested before the missing action, so a rule with a name that was not found ends in a warning
    // and does not stop the compile.
    if (!complete) {
        fErrors->RaiseWarning(markToken, kRuleDropped);
        return;
    }
    // Neither a lookup nor "by" was given, as in sub a' b; which is refused, since a rule without
    // an action is what an ignore statement is for.
    if (rule->SubstTables().Count() == 0) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Missing contextual statements");
    }
    // Has to precede the move in the next line, after which rule is null.
    AttachDeclaration(rule.get(), ruleToken)->fRefToken = ruleToken;
    AddContextRule(std::move(rule), TLookupContextType::ctGSUB);
}

// ---- ignore

void TFEAParser::ParseIgnore() {
    // The keyword after "ignore" picks the table, and one kind then serves all the rules of the
    // statement.
    fWalker->NextCheckEOF();
    TFEAToken* token = fWalker->Pivot();
    TLookupContextType kind = TLookupContextType::ctUnknown;
    if (token->IsKeyword(TFEAKeyword::kwpos) || token->IsKeyword(TFEAKeyword::kwposition)) {
        kind = TLookupContextType::ctGPOS;
    } else if (token->IsKeyword(TFEAKeyword::kwsub) || token->IsKeyword(TFEAKeyword::kwsubstitute)) {
        kind = TLookupContextType::ctGSUB;
    } else {
        fErrors->RaiseUnExpectError(token);
    }
    ParseIgnoreRules(kind);
}

// Reads rules separated by commas up to the semicolon: ignore sub a b' c, d'; makes two. They get
// no lookups, so a match does nothing, yet it ends the search in that lookup for the position and
// keeps later rules from applying.
void TFEAParser::ParseIgnoreRules(TLookupContextType aKind) {
    for (;;) {
        fWalker->NextCheckEOF();
        TGlyphClassReferenceList start(fFeatureSet);
        bool complete = ParseGlyphSequence(start, false);
        TFEAToken* markToken = fWalker->Pivot();
        // A mark is required here, unlike in ParseSubstitution, because an ignored context needs
        // at least one input glyph.
        fWalker->CheckPivotType(TFEATokenType::ttContextual);
        fWalker->NextCheckEOF();
        TFEAToken* ruleToken = fWalker->Pivot();
        auto rule = std::make_unique<TContextRule>(fFeatureSet);
        StartContextRule(*rule, start);
        for (;;) {
            const TFEATokenType type = fWalker->Pivot()->fTokenType;
            if (type == TFEATokenType::ttComma || type == TFEATokenType::ttSemicolon) {
                break;
            }
            TGlyphClassReferenceList sequence(fFeatureSet);
            // The sequence is read first and combined with the earlier result afterwards, so
            // tokens are consumed in incomplete rules too.
            complete = ParseGlyphSequence(sequence, true) && complete;
            if (fWalker->Pivot()->fTokenType == TFEATokenType::ttContextual) {
                AppendAll(rule->Input(), sequence);
                fWalker->NextCheckEOF();
            } else {
                AppendAll(rule->LookAhead(), sequence);
            }
        }
        // Every rule of the statement, the last one too, is of the statement's table.
        if (complete) {
            AttachDeclaration(rule.get(), ruleToken)->fRefToken = ruleToken;
            AddContextRule(std::move(rule), aKind);
        } else {
            fErrors->RaiseWarning(markToken, kRuleDropped);
        }
        // On a comma the loop goes round again, and its first step passes the comma.
        if (fWalker->Pivot()->fTokenType == TFEATokenType::ttSemicolon) {
            return;
        }
    }
}

// ---- rsub and reversesub

void TFEAParser::ParseReverseSubstitution() {
    TFEAToken* keyword = fWalker->Pivot();
    if (fParseMode == TParseMode::pmLookup) {
        fErrors->RaiseSyntaxError(
            keyword, u"Can not compile reverse chaining single substitution while editing a single lookup");
    }
    fWalker->NextCheckEOF();
    TGlyphClassReferenceList start(fFeatureSet);
    bool complete = ParseGlyphSequence(start, false);
    fWalker->CheckPivotType(TFEATokenType::ttContextual);
    fWalker->NextCheckEOF();
    // Only a holding place on the stack. The stored rule belongs to the reverse subtable, which is
    // not requested until the statement has proved complete.
    TContextRule rule(fFeatureSet);
    StartContextRule(rule, start);
    std::unique_ptr<TGSUBSimpleItem> item;
    for (;;) {
        TFEAToken* token = fWalker->Pivot();
        if (token->fTokenType == TFEATokenType::ttSemicolon) {
            break;
        }
        if (token->IsKeyword(TFEAKeyword::kwby)) {
            fWalker->NextCheckEOF();
            item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
            AppendAll(item->Input(), rule.Input());
            const bool found = ParseGlyphSequence(item->Output(), true);
            // The count is judged only when all the glyphs were found; an output emptied by a
            // missing name leads to the dropped-rule warning instead of a syntax error.
            if (found && item->Output().Count() != 1) {
                fErrors->RaiseSyntaxError(fWalker->Pivot(),
                                          u"Reverse chaining single substitution can specify only single "
                                          u"substitutions");
            }
            complete = found && complete;
            fWalker->CheckPivotType(TFEATokenType::ttSemicolon);
            break;
        }
        if (token->IsKeyword(TFEAKeyword::kwlookup)) {
            fErrors->RaiseSyntaxError(
                token, u"Reverse chaining single substitution does not support reference to a named lookup");
        }
        if (token->fTokenType == TFEATokenType::ttKeyword) {
            fErrors->RaiseUnExpectError(token);
        }
        TGlyphClassReferenceList sequence(fFeatureSet);
        complete = ParseGlyphSequence(sequence, false) && complete;
        // A second mark would mean a second input glyph. Refusing it keeps the input at the one
        // class StartContextRule put there.
        if (fWalker->Pivot()->fTokenType == TFEATokenType::ttContextual) {
            fErrors->RaiseSyntaxError(fWalker->Pivot(),
                                      u"Reverse chaining single substitution can specify only single "
                                      u"substitutions");
        }
        AppendAll(rule.LookAhead(), sequence);
    }
    // Without "by" there is no item. This is tested before completeness, so a missing replacement
    // is an error even in a rule that lost a glyph.
    if (item == nullptr) {
        fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Missing contextual statement");
    }
    if (!complete) {
        fErrors->RaiseWarning(keyword, kRuleDropped);
        return;
    }
    // Must be read before ForceReverseLookup, after which LookupReverseContext gives the subtable
    // meant for the new rule.
    TGSUBRevChainingContextLookupSub* previous = fActiveLookup.LookupReverseContext();
    const TContextRule* previousRule = previous != nullptr ? &previous->Rule() : nullptr;
    ForceReverseLookup(fActiveLookup);
    TGSUBRevChainingContextLookupSub* reverse = fActiveLookup.LookupReverseContext();
    if (reverse == nullptr) {
        fErrors->RaiseInternalError(u"ParseReverseSubstitution: no reverse chaining subtable");
    }
    TContextRule& target = reverse->Rule();
    // The subtable holds its own rule, so the parts are copied into it one list at a time. The
    // backtrack is already nearest first and keeps that order.
    AppendAll(target.BackTrack(), rule.BackTrack());
    AppendAll(target.Input(), rule.Input());
    AppendAll(target.LookAhead(), rule.LookAhead());
    AddHelperSubstItem(keyword, std::move(item));
    // Read after AddHelperSubstItem, which may have changed the helper lookup. Position 0 is the
    // only one, as the input has a single class.
    target.SubstTables().Add(fHelperLookup.fLookup, 0);
    // The same rule written again is stored once.
    if (previousRule != nullptr && previousRule->Matches(&target)) {
        fActiveLookup.DeleteLastSub();
    }
}

} // namespace qm
