// Contextual, chained and reverse chaining rules of otlfd lookup blocks. One
// syntax serves GSUB and GPOS, plain and chained context: a run builds a
// context lookup of undetermined table and format, which the base settles after
// parsing from the lookups its rules call and from the reverse mark.
#include "languages/framework/compiler_lookups.h"
#include "languages/otlfd/otlfd_parser.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"

#include <memory>
#include <utility>
#include <vector>

namespace qm {

namespace {

using TT = TOTLFTokenType;
using KW = TOTLFKeyword;

// Answers false for a null token.
bool IsContextToken(const TOTLFDToken* aToken, TOTLFTokenType aType) {
    return aToken != nullptr && aToken->fTokenType == aType;
}

} // namespace

// Resolves an `@name` class or a plain glyph name and leaves the pivot on the element's last
// token, so the caller does the advancing. Null means that the name did not resolve; other kinds
// of token raise an error.
TGlyphClass* TOTLFDParser::ParseContextElement() {
    TOTLFDToken* token = fWalker->Pivot();
    if (token->fTokenType == TT::ttAt) {
        const std::u16string name = NextName(u"<identifier>", u"");
        TOTLFDToken* nameToken = fWalker->Pivot();
        TGlyphClass* glyphClass = FindClass(name, false);
        // Only the first use of a class is recorded as its reference, and only when a whole
        // feature set is parsed. Class0 gets no reference token.
        if (glyphClass != nullptr && ParseMode() == TParseMode::pmFeatureSet &&
            glyphClass != fFeatureSet->GlyphClasses()->Class0()) {
            TCompilerData<TOTLFDToken>* data = EnsureCompilerData(glyphClass);
            if (data->fRefToken == nullptr) {
                data->fRefToken = nameToken;
            }
        }
        return glyphClass;
    }
    if (token->fTokenType == TT::ttIdentifier || token->fTokenType == TT::ttQuotedText) {
        return FindGlyphClass(GetTokenText(token));
    }
    fErrors->RaiseUnExpectError(token);
}

// Reads the optional parenthesised list before the input and returns the number of elements
// written, including unresolved ones. Without a `(` it returns 0 and does not move. `(a b c)` is
// stored as c, b, a.
int32_t TOTLFDParser::ParseBacktrack(TContextRule& aRule, bool& aComplete) {
    int32_t written = 0;
    if (!IsContextToken(fWalker->Pivot(), TT::ttParenthesisOpen)) {
        return written;
    }
    for (;;) {
        // Advancing at the top steps over the `(` first and later over each element, which is why
        // the `continue` below cannot stall the loop.
        fWalker->NextCheckEOF();
        if (IsContextToken(fWalker->Pivot(), TT::ttParenthesisClose)) {
            break;
        }
        TGlyphClass* glyphClass = ParseContextElement();
        // Counted before the null check, so that a list of unknown glyphs is not mistaken for an
        // empty one.
        ++written;
        if (glyphClass == nullptr) {
            aComplete = false;
            continue;
        }
        // Stored from the glyph nearest the input outwards.
        aRule.BackTrack().Insert(0, glyphClass);
    }
    fWalker->NextCheckEOF();
    return written;
}

// The input has no parentheses of its own: it runs up to the lookahead's `(` or the closing
// semicolon, and may be empty. As the first group of a rule is read as backtrack, lookahead alone
// is written with an empty group before it, as in `context () (b);`.
int32_t TOTLFDParser::ParseInput(TContextRule& aRule, bool& aComplete) {
    int32_t written = 0;
    while (!IsContextToken(fWalker->Pivot(), TT::ttParenthesisOpen) &&
           !IsContextToken(fWalker->Pivot(), TT::ttSemicolon)) {
        TGlyphClass* glyphClass = ParseContextElement();
        ++written;
        if (glyphClass == nullptr) {
            aComplete = false;
        } else {
            aRule.Input().Add(glyphClass);
        }
        fWalker->NextCheckEOF();
    }
    return written;
}

// Works like ParseBacktrack but keeps the written order, so `(x y)` is stored as x, y with the
// glyph nearest the input first.
int32_t TOTLFDParser::ParseLookAhead(TContextRule& aRule, bool& aComplete) {
    int32_t written = 0;
    if (!IsContextToken(fWalker->Pivot(), TT::ttParenthesisOpen)) {
        return written;
    }
    for (;;) {
        fWalker->NextCheckEOF();
        if (IsContextToken(fWalker->Pivot(), TT::ttParenthesisClose)) {
            break;
        }
        TGlyphClass* glyphClass = ParseContextElement();
        ++written;
        if (glyphClass == nullptr) {
            aComplete = false;
            continue;
        }
        aRule.LookAhead().Add(glyphClass);
    }
    fWalker->NextCheckEOF();
    return written;
}

// Starts on the list's keyword and returns on the semicolon, leaving that for the caller to step
// over. An empty list is accepted.
void TOTLFDParser::ParseExclusionList(TGlyphClassReferenceList& aList) {
    for (;;) {
        fWalker->NextCheckEOF();
        if (IsContextToken(fWalker->Pivot(), TT::ttSemicolon)) {
            return;
        }
        // An element that does not resolve (its glyph was reported) is left out.
        if (TGlyphClass* glyphClass = ParseContextElement()) {
            aList.Add(glyphClass);
        }
    }
}

// Turns the whole run up to the `}` into one new subtable and leaves the pivot on that brace for
// ParseLookupBody. Each pass reads one rule, along with any `include` lists in front of it.
void TOTLFDParser::ParseContextRules(TLookupBlock& aBlock) {
    PrepareLookup(aBlock, &TCompilerLookupContext::Create);
    auto* lookup = static_cast<TAbstractContextBaseLookup*>(aBlock.Lookup);
    // Taken from the lookup, because an earlier subtable section of the same block may already
    // have made it reverse.
    bool reverse = lookup->ParserIsReverse();
    TOTLFDToken* runToken = fWalker->Pivot();
    auto* subTable = static_cast<TAbstractContextBaseLookupSub*>(lookup->AddSubTable(aBlock.SectionName));
    AttachDeclaration(subTable, runToken);

    while (!IsContextToken(fWalker->Pivot(), TT::ttCurlyBracketClose)) {
        fWalker->CheckPivotKeyword();
        TOTLFDToken* ruleToken = fWalker->Pivot();
        if (ruleToken->IsKeyword(KW::kwReverse)) {
            if (!reverse) {
                // Only the lookup's first rule can make it reverse: rules read before as plain context
                // rules would turn into reverse rules that keep their input and their indexes.
                if (lookup->SubTables().Count() != 1 || subTable->Rules().Count() > 0) {
                    fErrors->RaiseSyntaxError(ruleToken, u"Reverse not expected");
                }
                lookup->SetParserIsReverse(true);
                reverse = true;
            }
            fWalker->NextExpectKeyword(KW::kwContext);
        } else if (reverse) {
            // Once a lookup is reverse, every further rule must say so itself.
            fErrors->RaiseSyntaxError(ruleToken, u"Reverse expected");
        }
        // The exclusion lists belong to the subtable and not to the rule that follows them, so
        // they are gathered for the whole run.
        while (fWalker->Pivot()->IsKeyword(KW::kwInclude)) {
            fWalker->NextCheckEOF();
            fWalker->CheckPivotKeyword();
            TOTLFDToken* listToken = fWalker->Pivot();
            TGlyphClassReferenceList* list = nullptr;
            if (listToken->IsKeyword(KW::kwBackTrack)) {
                list = &subTable->BackTrackExcl();
            } else if (listToken->IsKeyword(KW::kwInput)) {
                list = &subTable->InputExcl();
            } else if (listToken->IsKeyword(KW::kwLookAhead)) {
                list = &subTable->LookAheadExcl();
            } else {
                fErrors->RaiseUnExpectError(listToken);
            }
            ParseExclusionList(*list);
            fWalker->NextCheckEOF();
            fWalker->CheckPivotKeyword();
        }
        // The rule's own first keyword (`reverse`, `ignore` or `context`), after the run's exclusions.
        TOTLFDToken* startToken = reverse ? ruleToken : fWalker->Pivot();
        bool ignore = false;
        if (!reverse && fWalker->Pivot()->IsKeyword(KW::kwIgnore)) {
            ignore = true;
            fWalker->NextExpectKeyword(KW::kwContext);
        }
        if (!fWalker->Pivot()->IsKeyword(KW::kwContext)) {
            fErrors->RaiseUnExpectError(fWalker->Pivot());
        }
        fWalker->NextCheckEOF();

        auto rule = std::make_unique<TContextRule>(fFeatureSet);
        // Cleared by the three list readers as soon as one element does not resolve. The rest of
        // the rule is still read, so that parsing goes on at the next one.
        bool complete = true;
        int32_t written = ParseBacktrack(*rule, complete);
        int32_t inputWritten = 0;
        // A reverse rule has no input list in its text; its backtrack is followed directly by its
        // lookahead.
        if (!reverse) {
            inputWritten = ParseInput(*rule, complete);
        }
        written += inputWritten + ParseLookAhead(*rule, complete);
        // Tests what was written and not what was resolved: a rule made only of unknown glyphs
        // passes here and is dropped further down with a warning.
        if (written == 0) {
            fErrors->RaiseExpectError(fWalker->Pivot(), u"Class reference");
        }
        fWalker->CheckPivotType(TT::ttSemicolon);

        // The records and their name tokens: attached only when the rule is kept.
        std::vector<std::pair<std::unique_ptr<TContextSubstTable>, TOTLFDToken*>> calls;
        fWalker->NextCheckEOF();
        // An `ignore` rule takes no `sub` lines, while any other rule needs at least one.
        if (!ignore) {
            fWalker->CheckPivotKeyword(KW::kwSub);
            while (fWalker->Pivot()->IsKeyword(KW::kwSub)) {
                // Reverse rules have no index in their `sub` lines and keep -1.
                int32_t sequence = -1;
                if (!reverse) {
                    fWalker->NextExpectType(TT::ttIdentifier);
                    TOTLFDToken* indexToken = fWalker->Pivot();
                    if (!TryStrToInt(indexToken->fValue, sequence)) {
                        fErrors->RaiseSyntaxError(indexToken, u"Not a valid sequence index");
                    }
                    // Indexes count from 0: with the input `a b`, 0 and 1 fit, while 2 draws a
                    // warning and is kept. The written count is used so that an unknown glyph does
                    // not cause this warning as well.
                    if (sequence >= inputWritten) {
                        fErrors->RaiseWarning(indexToken, u"Possible sequence index out of bounds");
                    }
                }
                const std::u16string name = NextName(u"<identifier>", u"");
                TOTLFDToken* nameToken = fWalker->Pivot();
                TAbstractFeatureSetLookup* target = fFeatureSet->Lookups()->FindByName(name);
                // While a whole feature set is parsed, a rule may call a lookup that is declared
                // further down. A named placeholder stands in until PrepareLookup meets the
                // declaration, and later calls find it by the same name. When a single lookup is
                // parsed, the called lookup must already exist.
                if (target == nullptr) {
                    if (ParseMode() == TParseMode::pmLookup) {
                        fErrors->RaiseSyntaxError(nameToken, u"Undeclared lookup \"%s\"", {name});
                    }
                    auto* placeholder =
                        static_cast<TCompilerLookup*>(fFeatureSet->AddLookup(&TCompilerLookup::Create));
                    placeholder->SetName(name);
                    placeholder->SetCompilerLookupType(TCompilerLookupType::cltContextRef);
                    AttachReference(placeholder, runToken);
                    target = placeholder;
                } else if (ParseMode() == TParseMode::pmFeatureSet) {
                    TCompilerData<TOTLFDToken>* data = EnsureCompilerData(target);
                    // The first call wins; later calls leave the reference token alone.
                    if (data->fRefToken == nullptr) {
                        data->fRefToken = runToken;
                    }
                }
                auto record = std::make_unique<TContextSubstTable>(fFeatureSet);
                record->SetSequence(sequence);
                record->SetTable(target);
                calls.emplace_back(std::move(record), nameToken);
                fWalker->NextExpectType(TT::ttSemicolon);
                fWalker->NextCheckEOF();
            }
        }
        if (!complete) {
            // A glyph of the rule was not found (reported as a warning): the rule
            // without it would match other text, so it is left out.
            fErrors->RaiseWarning(startToken, u"Skipping entry, as rule is not complete");
            // The rule and its call records are freed here, as neither has been handed to the
            // subtable. Placeholders added for the calls stay in the feature set.
            continue;
        }
        TCompilerData<TOTLFDToken>* ruleData = AttachDeclaration(rule.get(), runToken);
        ruleData->fRefToken = runToken;
        for (auto& [record, nameToken] : calls) {
            // Attached before the move below, after which record.get() would be null.
            AttachReference(record.get(), nameToken);
            rule->SubstTables().Add(std::move(record));
        }
        subTable->Rules().Add(std::move(rule));
    }
}

} // namespace qm
