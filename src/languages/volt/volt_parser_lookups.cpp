// The VOLT parser's lookups: flags, contexts, substitution and positioning bodies, and the rebuilding
// of lookup groups and alternate substitutions after the parse.

#include "fontcontainer/glyph_container.h"
#include "languages/framework/compiler_lookups.h"
#include "languages/volt/volt_parser.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "rtl/format.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qm {

namespace {

using VKW = TVOLTKeyword;
using VTT = TVoltTokenType;

// Added to a lookup's name to get the name of the body that its context lookup calls: a contextual
// lookup "swash" keeps "swash" for the contexts, and its substitutions or positions are declared
// as "swash_ref". MergeLookupGroups tests for the same suffix to leave such bodies alone, so the
// places that build the name and the places that test it have to agree.
constexpr std::u16string_view kVOLTRefSuffix = u"_ref";

} // namespace

// Scans from the end and renames one entry, the last that matches. When ParseAdjustPair calls it,
// the wanted name is the one PrepareLookup has just appended, so the first step finds it. A name
// that is not in the list changes nothing.
void TVOLTParser::RenameInOrderList(const std::u16string& aOld, const std::u16string& aNew) {
    for (int32_t i = fLookupOrderList.Count() - 1; i >= 0; --i) {
        if (SameText(fLookupOrderList.Strings(i), aOld)) {
            fLookupOrderList.SetStrings(i, aNew);
            return;
        }
    }
}

// Reads the settings in the fixed order base, marks, direction, then the optional REVERSAL and
// COMMENTS. It is entered with the pivot on the lookup's name and looks ahead for the optional
// parts, so the pivot ends on the last token that belongs to the settings and ParseContexts can go
// on from there.
void TVOLTParser::ParseLookupFlags(uint16_t& aFlags, TGlyphClass*& aFilter, bool& aReversal) {
    aFlags = 0;
    aFilter = nullptr;
    aReversal = false;
    fWalker->NextCheckEOF();
    if (fWalker->Pivot()->IsKeyword(VKW::kwSkipBase)) {
        aFlags |= lfIgnoreBaseGlyphs;
    } else if (!fWalker->Pivot()->IsKeyword(VKW::kwProcessBase)) {
        fErrors->RaiseExpectError(fWalker->Pivot(), u"PROCESS_BASE or SKIP_BASE");
    }
    fWalker->NextCheckEOF();
    if (fWalker->Pivot()->IsKeyword(VKW::kwSkipMarks)) {
        aFlags |= lfIgnoreMarks;
    } else if (fWalker->Pivot()->IsKeyword(VKW::kwProcessMarks)) {
        // PROCESS_MARKS takes one of three forms: MARK_GLYPH_SET with a quoted class name, the
        // keyword ALL, or a quoted text alone. ALL sets neither a flag nor a filter. In the quoted
        // form "NONE" has the same effect as SKIP_MARKS, and "*TOP" makes the class TOP the
        // filter, exactly as MARK_GLYPH_SET "TOP" would.
        if (fWalker->NextIfKeyword(VKW::kwMarkGlyphSet)) {
            fWalker->NextExpectType(VTT::ttQuotedText);
            aFilter = FindClass(fWalker->Pivot()->fValue, false);
        } else if (fWalker->NextIfKeyword(VKW::kwAll)) {
        } else {
            fWalker->NextExpectType(VTT::ttQuotedText);
            const std::u16string& text = fWalker->Pivot()->fValue;
            if (text == u"NONE") {
                aFlags |= lfIgnoreMarks;
            } else if (text.starts_with(u'*')) {
                aFilter = FindClass(text.substr(1), false);
            } else {
                // A mark attachment class: looked up, not kept.
                FindClass(text, false);
            }
        }
    } else {
        fErrors->RaiseExpectError(fWalker->Pivot(), u"PROCESS_MARKS or SKIP_MARKS");
    }
    fWalker->NextExpectKeyword(VKW::kwDirection);
    fWalker->NextCheckEOF();
    if (fWalker->Pivot()->IsKeyword(VKW::kwRTL)) {
        aFlags |= lfRightToLeft;
    } else if (!fWalker->Pivot()->IsKeyword(VKW::kwLTR)) {
        fErrors->RaiseExpectError(fWalker->Pivot(), u"LTR or RTL");
    }
    if (fWalker->NextIfKeyword(VKW::kwReversal)) {
        aReversal = true;
    }
    if (fWalker->NextIfKeyword(VKW::kwComments)) {
        // The comment text is consumed and dropped; COMMENTS without a text is accepted as well.
        fWalker->NextIfType(VTT::ttQuotedText);
    }
}

// Callers must switch to aNew at once, as PrepareLookup does by reassigning its local pointer, and
// must have moved out of aOld whatever they still need.
void TVOLTParser::TakeOver(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) {
    ReplacePlaceholder(aOld, aNew);
}

// Gives the lookup to fill for a declaration. A name seen for the first time gets a new lookup of
// the wanted class. A name that so far was only referenced already has a lookup, which is reused
// or swapped for one of the wanted class, so that the references made earlier stay connected. The
// name comes from the token's current value, which ParseLookups changes for the body of a
// contextual lookup.
TAbstractFeatureSetLookup* TVOLTParser::PrepareLookup(TVOLTToken* aNameToken, uint16_t aFlags,
                                                      TFeatureSetLookupClass aLookupClass,
                                                      bool aPlaceholder) {
    const std::u16string name = aNameToken->Value();
    // The order list grows at each declaration, not at a reference, so it follows the order of the
    // definitions. For a contextual lookup the context's name comes first and the "_ref" name
    // after it.
    fLookupOrderList.Add(name);
    TAbstractFeatureSetLookup* lookup = fFeatureSet->Lookups()->FindByName(name);
    if (lookup != nullptr) {
        TCompilerData<TVOLTToken>* data = EnsureCompilerData(lookup);
        // A record without a declaration token means that the lookup has only been referenced. One
        // that has the token was declared before, and a second declaration is an error.
        if (data->fDeclToken != nullptr) {
            fErrors->RaiseSyntaxError(aNameToken, u"Duplicate declaration of lookup \"%s\"", {name});
        }
        // Token and flags are written to the lookup found by name before a possible swap, because
        // TakeOver carries the record and the flags on to the new lookup.
        data->fDeclToken = aNameToken;
        lookup->SetFlags(aFlags);
        // A substitution body asks for TCompilerLookup itself, so the placeholder can stay and be
        // filled. The other callers ask for another class, and there a placeholder has to give way
        // to a real lookup.
        const bool wantsPlaceholder = aPlaceholder && aLookupClass == &TCompilerLookup::Create;
        if (dynamic_cast<TCompilerLookup*>(lookup) != nullptr && !wantsPlaceholder) {
            TAbstractFeatureSetLookup* real = fFeatureSet->AddLookup(aLookupClass);
            TakeOver(lookup, real);
            lookup = real;
        }
        return lookup;
    }
    lookup = fFeatureSet->AddLookup(aLookupClass);
    lookup->SetName(name);
    lookup->SetFlags(aFlags);
    AttachDeclaration(lookup, aNameToken);
    return lookup;
}

// Finds the lookup that a context record should call, or makes a placeholder for it. The body is
// parsed after the contexts, so the first record normally meets no lookup of that name;
// PrepareLookup later finds the placeholder by its name and declares it. An existing lookup keeps
// its flags and its first reference token.
TAbstractFeatureSetLookup* TVOLTParser::ForceRefLookup(const std::u16string& aName, uint16_t aFlags) {
    TAbstractFeatureSetLookup* lookup = fFeatureSet->Lookups()->FindByName(aName);
    if (lookup != nullptr) {
        TCompilerData<TVOLTToken>* data = EnsureCompilerData(lookup);
        if (data->fRefToken == nullptr) {
            data->fRefToken = fWalker->Pivot();
        }
        return lookup;
    }
    auto* placeholder = static_cast<TCompilerLookup*>(fFeatureSet->AddLookup(&TCompilerLookup::Create));
    placeholder->SetName(aName);
    placeholder->SetFlags(aFlags);
    placeholder->SetCompilerLookupType(TCompilerLookupType::cltReference);
    AttachReference(placeholder, fWalker->Pivot());
    return placeholder;
}

// Reads LEFT and RIGHT entries up to END_CONTEXT, which it consumes. Each glyph reference becomes
// a position of its own. With LEFT a, LEFT b, RIGHT c, RIGHT d the backtrack becomes b, a and the
// lookahead c, d, so both lists run outwards from the input. The input itself is not known yet and
// is added by FinishContextLookup.
void TVOLTParser::ParseContextSides(TContextRule* aRule) {
    for (;;) {
        fWalker->NextExpectKeyword();
        TVOLTToken* token = fWalker->Pivot();
        if (token->IsKeyword(VKW::kwEndContext)) {
            return;
        }
        if (token->IsKeyword(VKW::kwLeft)) {
            TGlyphClass* glyphClass = nullptr;
            while (ReadGlyphReference(false, glyphClass)) {
                if (glyphClass != nullptr) {
                    // The backtrack holds the nearest glyph first.
                    aRule->BackTrack().Insert(0, glyphClass);
                }
            }
        } else if (token->IsKeyword(VKW::kwRight)) {
            TGlyphClass* glyphClass = nullptr;
            while (ReadGlyphReference(false, glyphClass)) {
                if (glyphClass != nullptr) {
                    aRule->LookAhead().Add(glyphClass);
                }
            }
        } else {
            fErrors->RaiseUnExpectError(token);
        }
    }
}

// Builds the context lookup from the EXCEPT_CONTEXT blocks and then the IN_CONTEXT blocks. It
// returns none when no block has content, and the body then keeps the plain name as an ordinary
// lookup. Every rule gets a subtable of its own; since a lookup stops at its first matching
// subtable, the order in which the rules are added decides which one wins.
TAbstractFeatureSetLookup* TVOLTParser::ParseContexts(TVOLTToken* aNameToken, const std::u16string& aName,
                                                      uint16_t aFlags) {
    TAbstractFeatureSetLookup* context = nullptr;
    const std::u16string refName = aName + std::u16string(kVOLTRefSuffix);
    const auto addRule = [&]() -> TContextRule* {
        // The context lookup is created with the first rule, not earlier, so that a lookup without
        // contexts does not use up its name here; the body could otherwise not be declared under
        // it.
        if (context == nullptr) {
            context = PrepareLookup(aNameToken, aFlags, &TCompilerLookupContext::Create, true);
        }
        auto* subTable = dynamic_cast<TAbstractContextBaseLookupSub*>(context->AddSubTable(u""));
        // The raise has to leave the method, because the subtable is used right after it. The same
        // holds for the like tests in the other parsing methods.
        if (subTable == nullptr) {
            fErrors->RaiseSyntaxError(aNameToken, u"Duplicate declaration of lookup \"%s\"",
                                      {aNameToken->Value()});
        }
        AttachDeclaration(subTable, fWalker->Pivot());
        TContextRule* rule =
            subTable->Rules().Items(subTable->Rules().Add(std::make_unique<TContextRule>(fFeatureSet)));
        AttachDeclaration(rule, fWalker->Pivot());
        return rule;
    };
    // Makes the rule call the body lookup at sequence index 0, the first input glyph. The target
    // may still be a placeholder at this point.
    const auto addRecord = [&](TContextRule* aRule) {
        TAbstractFeatureSetLookup* target = ForceRefLookup(refName, aFlags);
        TContextSubstTable* record = aRule->SubstTables().Add(target, 0);
        AttachDeclaration(record, fWalker->Pivot());
    };
    bool exceptions = false;
    while (fWalker->NextIfKeyword(VKW::kwExceptContext)) {
        // A block that is closed at once adds no rule and does not count as an exception.
        if (fWalker->NextIfKeyword(VKW::kwEndContext)) {
            continue;
        }
        // An exception rule gets no record: when it matches, nothing is applied and the subtables
        // after it are not tried.
        TContextRule* rule = addRule();
        ParseContextSides(rule);
        exceptions = true;
    }
    bool contexts = false;
    while (fWalker->NextIfKeyword(VKW::kwInContext)) {
        // An empty IN_CONTEXT sets no condition. Alone it leaves the lookup without a context;
        // after exceptions, contexts stays false and the rule below takes its part.
        if (fWalker->NextIfKeyword(VKW::kwEndContext)) {
            continue;
        }
        TContextRule* rule = addRule();
        addRecord(rule);
        ParseContextSides(rule);
        contexts = true;
    }
    if (exceptions && !contexts) {
        // The catch-all rule after the exceptions, whose rules match first and do nothing.
        addRecord(addRule());
    }
    return context;
}

// Reads a run of lookups, entered on DEF_LOOKUP. For each one the contexts are parsed before the
// body, since their presence decides the body's name. For "swash" with an IN_CONTEXT block,
// ParseContexts declares "swash" and refers to "swash_ref"; the body is then declared as
// "swash_ref", and FinishContextLookup gives the context rules their input.
void TVOLTParser::ParseLookups() {
    do {
        fWalker->NextExpectType(VTT::ttQuotedText);
        TVOLTToken* nameToken = fWalker->Pivot();
        const std::u16string name = nameToken->fValue;
        uint16_t flags = 0;
        TGlyphClass* filter = nullptr;
        bool reversal = false;
        ParseLookupFlags(flags, filter, reversal);
        TAbstractFeatureSetLookup* context = ParseContexts(nameToken, name, flags);
        fWalker->NextExpectKeyword();
        if (context != nullptr) {
            // PrepareLookup reads the name from the token, so changing the token's value is what
            // sends the body to the placeholder "_ref". This must come after ParseContexts, which
            // declares the context under the plain name, and before the body is parsed.
            nameToken->SetValue(name + std::u16string(kVOLTRefSuffix));
            context->SetFilterClass(filter);
        }
        TAbstractFeatureSetLookup* lookup = nullptr;
        if (fWalker->Pivot()->IsKeyword(VKW::kwAsSubstitution)) {
            lookup = ParseSubstitution(nameToken, flags);
        } else if (fWalker->Pivot()->IsKeyword(VKW::kwAsPosition)) {
            lookup = ParsePositioning(nameToken, flags);
        } else {
            fErrors->RaiseExpectError(fWalker->Pivot(), u"AS_SUBSTITUTION or AS_POSITION");
        }
        // ATTACH_CARET_ON yields no lookup, so there may be nothing to finish here.
        if (lookup != nullptr) {
            lookup->SetFilterClass(filter);
            if (context != nullptr) {
                FinishContextLookup(lookup, context, reversal);
            }
        }
    } while (fWalker->NextIfKeyword(VKW::kwDefLookup));
}

// Tells a group that is empty only because its definition has not been read from one that really
// has no glyphs: a class that is not a single glyph and has no declaration token is still to come.
// ParseSubstitution uses it so as not to drop an item whose glyph count is 0 just for now.
bool TVOLTParser::HoldsForwardGroup(TGlyphClassReferenceList& aList) {
    for (TGlyphClass* glyphClass : aList) {
        if (glyphClass != nullptr && !glyphClass->IsSingleClass() &&
            EnsureCompilerData(glyphClass)->fDeclToken == nullptr) {
            return true;
        }
    }
    return false;
}

// Collects the SUB ... WITH ... END_SUB items in one subtable of a TCompilerLookup. Whether they
// form a single, a multiple or another substitution is not decided here: the lookup is marked
// cltSimpleGSUB and ResolveUnknownSimpleLookup settles its kind later.
TAbstractFeatureSetLookup* TVOLTParser::ParseSubstitution(TVOLTToken* aNameToken, uint16_t aFlags) {
    auto* lookup =
        dynamic_cast<TCompilerLookup*>(PrepareLookup(aNameToken, aFlags, &TCompilerLookup::Create, true));
    if (lookup == nullptr) {
        fErrors->RaiseSyntaxError(aNameToken, u"Duplicate declaration of lookup \"%s\"",
                                  {aNameToken->Value()});
    }
    lookup->SetCompilerLookupType(TCompilerLookupType::cltSimpleGSUB);
    auto* subTable = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable(u""));
    if (subTable == nullptr) {
        fErrors->RaiseSyntaxError(aNameToken, u"Duplicate declaration of lookup \"%s\"",
                                  {aNameToken->Value()});
    }
    AttachDeclaration(subTable, fWalker->Pivot());
    while (fWalker->NextIfKeyword(VKW::kwSub)) {
        TVOLTToken* itemToken = fWalker->Pivot();
        auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
        AttachDeclaration(item.get(), itemToken);
        TGlyphClass* glyphClass = nullptr;
        while (ReadGlyphReference(false, glyphClass)) {
            // A reference to a missing glyph has been read but gives no class, so it is left out
            // while the rest of the item is still parsed.
            if (glyphClass != nullptr) {
                item->Input().Add(glyphClass);
            }
        }
        fWalker->NextExpectKeyword(VKW::kwWith);
        while (ReadGlyphReference(false, glyphClass)) {
            if (glyphClass != nullptr) {
                item->Output().Add(glyphClass);
            }
        }
        fWalker->NextExpectKeyword(VKW::kwEndSub);
        // An item without input could never match and is dropped, with a warning if it has output
        // and a hint if it has none. It is destroyed with its unique_ptr, and END_SUB has already
        // been consumed, so the loop goes on with the next SUB.
        if (item->Input().GetTotalGlyphCount() == 0 && !HoldsForwardGroup(item->Input())) {
            if (item->Output().GetTotalGlyphCount() > 0) {
                fErrors->RaiseWarning(itemToken, u"Incomplete substitution declaration");
            } else {
                fErrors->RaiseHint(itemToken, u"Empty substitution declaration");
            }
            continue;
        }
        // An empty output is kept as an item; the hint does not stop it. The same goes for the
        // test below, where input and output are equal.
        if (item->Output().GetTotalGlyphCount() == 0) {
            fErrors->RaiseHint(itemToken, u"Glyph deletion is not recommended");
        }
        if (item->Input().Matches(&item->Output())) {
            fErrors->RaiseWarning(
                itemToken, std::u16string_view(u"Possible useless entry as input and output are the same: " +
                                               item->Input().Description()));
        }
        subTable->Items().Add(std::move(item));
    }
    fWalker->NextExpectKeyword(VKW::kwEndSubstitution);
    return lookup;
}

// Chooses the method by the keyword after AS_POSITION. Each of them consumes its own END_ADJUST or
// END_ATTACH, so that END_POSITION is next for all of them. The result stays none for
// ATTACH_CARET_ON.
TAbstractFeatureSetLookup* TVOLTParser::ParsePositioning(TVOLTToken* aNameToken, uint16_t aFlags) {
    TAbstractFeatureSetLookup* lookup = nullptr;
    fWalker->NextCheckEOF();
    TVOLTToken* token = fWalker->Pivot();
    if (token->IsKeyword(VKW::kwAdjustSingle)) {
        lookup = ParseAdjustSingle(aNameToken, aFlags);
    } else if (token->IsKeyword(VKW::kwAdjustPair)) {
        lookup = ParseAdjustPair(aNameToken, aFlags);
    } else if (token->IsKeyword(VKW::kwAttachCursive)) {
        lookup = ParseAttachCursive(aNameToken, aFlags);
    } else if (token->IsKeyword(VKW::kwAttach)) {
        lookup = ParseAttach(aNameToken, aFlags);
    } else if (token->IsKeyword(VKW::kwAttachCaretOn)) {
        ParseAttachCaret();
    } else {
        fErrors->RaiseUnExpectError(aNameToken);
    }
    fWalker->NextExpectKeyword(VKW::kwEndPosition);
    return lookup;
}

TAbstractFeatureSetLookup* TVOLTParser::ParseAdjustSingle(TVOLTToken* aNameToken, uint16_t aFlags) {
    TAbstractFeatureSetLookup* lookup = PrepareLookup(aNameToken, aFlags, &TGPOSSingleLookup::Create, false);
    auto* subTable = dynamic_cast<TGPOSSingleLookupSub*>(lookup->AddSubTable(u""));
    if (subTable == nullptr) {
        fErrors->RaiseSyntaxError(aNameToken, u"Duplicate declaration of lookup \"%s\"",
                                  {aNameToken->Value()});
    }
    AttachDeclaration(subTable, fWalker->Pivot());
    while (!fWalker->NextIfKeyword(VKW::kwEndAdjust)) {
        TGlyphClass* glyphClass = nullptr;
        if (!ReadGlyphReference(false, glyphClass)) {
            // The failed read left the offending token unconsumed, so the error points at the next
            // token, or at the current one when the list ends here.
            const TVOLTToken* next = fWalker->PeekNext();
            fErrors->RaiseUnExpectError(next != nullptr ? next : fWalker->Pivot());
        }
        fWalker->NextExpectKeyword(VKW::kwBy);
        // The value has to be read even if the glyph is missing, or the next pass would start in
        // the middle of it. It goes into a local that is thrown away.
        if (glyphClass == nullptr) {
            TOTGPOSValue ignored;
            ParsePosValue(ignored);
            continue;
        }
        auto item = std::make_unique<TGPOSSingle>(fFeatureSet, glyphClass);
        TGPOSValueLayerMasterPrimary* layer = item->Layers().AddMaster(DefaultMaster());
        ParsePosValue(*layer->Value());
        subTable->Items().Add(std::move(item));
    }
    return lookup;
}

// Reads the FIRST entries, then the SECOND entries, then rows that pick one of each by number and
// give two values. A row "2 1 BY" with two POS values pairs the second FIRST entry with the first
// SECOND entry.
TAbstractFeatureSetLookup* TVOLTParser::ParseAdjustPair(TVOLTToken* aNameToken, uint16_t aFlags) {
    TAbstractFeatureSetLookup* lookup = PrepareLookup(aNameToken, aFlags, &TGPOSPairLookup::Create, false);
    auto* subTable = dynamic_cast<TGPOSPairLookupSub*>(lookup->AddSubTable(u""));
    if (subTable == nullptr) {
        fErrors->RaiseSyntaxError(aNameToken, u"Duplicate declaration of lookup \"%s\"",
                                  {aNameToken->Value()});
    }
    AttachDeclaration(subTable, fWalker->Pivot());
    // EMPTY entries are kept as none, so that the row numbers count them.
    const auto readEntries = [this](TVOLTKeyword aKeyword, std::vector<TGlyphClass*>& aEntries) {
        while (fWalker->NextIfKeyword(aKeyword)) {
            if (fWalker->NextIfKeyword(VKW::kwEmpty)) {
                aEntries.push_back(nullptr);
                continue;
            }
            TGlyphClass* glyphClass = nullptr;
            while (ReadGlyphReference(false, glyphClass)) {
                if (glyphClass != nullptr) {
                    aEntries.push_back(glyphClass);
                }
            }
        }
    };
    std::vector<TGlyphClass*> firsts;
    std::vector<TGlyphClass*> seconds;
    readEntries(VKW::kwFirst, firsts);
    readEntries(VKW::kwSecond, seconds);
    std::vector<std::pair<TGlyphClass*, size_t>> seenFirsts;
    std::vector<std::pair<TGlyphClass*, size_t>> seenSeconds;
    while (!fWalker->NextIfKeyword(VKW::kwEndAdjust)) {
        TVOLTToken* before = fWalker->Pivot();
        fWalker->NextCheckEOF();
        TVOLTToken* firstToken = fWalker->Pivot();
        // The numbers in the source start at 1 and the vectors at 0: 1 becomes index 0, while 0
        // becomes -1 and is caught by the range test below.
        const int32_t i = ReadBoundedInteger(firstToken, 0, 65536) - 1;
        fWalker->NextCheckEOF();
        TVOLTToken* secondToken = fWalker->Pivot();
        const int32_t j = ReadBoundedInteger(secondToken, 0, 65536) - 1;
        if (i < 0 || i >= static_cast<int32_t>(firsts.size())) {
            fErrors->RaiseSyntaxError(firstToken, u"Column ID is out of bounds (%d)", {i});
        }
        if (j < 0 || j >= static_cast<int32_t>(seconds.size())) {
            fErrors->RaiseSyntaxError(secondToken, u"Row ID is out of bounds (%d)", {j});
        }
        TGlyphClass* first = firsts[static_cast<size_t>(i)];
        TGlyphClass* second = seconds[static_cast<size_t>(j)];
        fWalker->NextExpectKeyword(VKW::kwBy);
        if (first == nullptr || second == nullptr) {
            // A row that selects an EMPTY entry names no class: nothing to kern.
            fErrors->RaiseWarning(firstToken, u"Pair row selects an EMPTY entry - Ignored");
            // Both values of the row are consumed, so that the next pass starts on a row number or
            // on END_ADJUST.
            TOTGPOSValue ignored;
            ParsePosValue(ignored);
            ParsePosValue(ignored);
            continue;
        }
        auto pair = std::make_unique<TGPOSPair>(fFeatureSet, first, second);
        // The earlier pairs in order, the first warning ending the comparison; the relation depends on
        // the classes alone, so each distinct class is compared once, at its earliest pair.
        const auto earliest = [](std::vector<std::pair<TGlyphClass*, size_t>>& aSeen, TGlyphClass* aNew,
                                 TGlyphClass*& aOverlapping) {
            // SIZE_MAX stands for no overlap. Classes with equal content are passed over by the
            // Matches test, as repeating a class in several pairs is normal; what counts is a
            // different class that shares glyphs.
            size_t best = SIZE_MAX;
            for (const auto& [seen, index] : aSeen) {
                if (index < best && !seen->Matches(aNew) && seen->OverlapsWith(aNew)) {
                    best = index;
                    aOverlapping = seen;
                }
            }
            return best;
        };
        TGlyphClass* overlapFirst = nullptr;
        TGlyphClass* overlapSecond = nullptr;
        const size_t atFirst = earliest(seenFirsts, first, overlapFirst);
        const size_t atSecond = earliest(seenSeconds, second, overlapSecond);
        // At most one warning is given per pair, for the overlap with the earlier partner. With
        // atFirst 4 and atSecond 2 the second class is reported; with 2 and 2 the first class is.
        // If neither overlaps, both are SIZE_MAX and nothing is reported.
        if (atFirst != SIZE_MAX && atFirst <= atSecond) {
            fErrors->RaiseWarning(before, u"Class overlap detected in first of pair \"%s\", \"%s\"",
                                  {first->DisplayName(), overlapFirst->DisplayName()});
        } else if (atSecond != SIZE_MAX) {
            fErrors->RaiseWarning(before, u"Class overlap detected in second of pair \"%s\", \"%s\"",
                                  {second->DisplayName(), overlapSecond->DisplayName()});
        }
        // The count before the pair is added is the index it will get. The classes are remembered
        // after the comparison, so a pair is not compared with itself.
        const size_t pairIndex = static_cast<size_t>(subTable->Items().Count());
        const auto remember = [pairIndex](std::vector<std::pair<TGlyphClass*, size_t>>& aSeen,
                                          TGlyphClass* aClass) {
            // A class that is already listed keeps its old index, which is the earliest because
            // the pairs come in rising order.
            for (const auto& entry : aSeen) {
                if (entry.first == aClass) {
                    return;
                }
            }
            aSeen.emplace_back(aClass, pairIndex);
        };
        remember(seenFirsts, first);
        remember(seenSeconds, second);
        AttachDeclaration(pair.get(), before);
        ParsePosValue(*pair->fLayersFirst->AddMaster(DefaultMaster())->Value());
        ParsePosValue(*pair->fLayersSecond->AddMaster(DefaultMaster())->Value());
        subTable->Items().Add(std::move(pair));
    }
    const std::u16string name = lookup->Name();
    // Both suffixes are five characters long: "KERN_PPF1" becomes "KERN" and asks for format 1,
    // while "KERN_PPF2" also becomes "KERN" and leaves the format setting alone. The order list is
    // changed along with the lookup, since its entries refer to lookups by name.
    if (EndsText(u"_PPF1", name) || EndsText(u"_PPF2", name)) {
        const std::u16string shorter = name.substr(0, name.size() - 5);
        RenameInOrderList(name, shorter);
        if (EndsText(u"_PPF1", name)) {
            subTable->SetPairPosFormat1(true);
        }
        lookup->SetName(shorter);
    }
    return lookup;
}

TAbstractFeatureSetLookup* TVOLTParser::ParseAttachCursive(TVOLTToken* aNameToken, uint16_t aFlags) {
    TAbstractFeatureSetLookup* lookup = PrepareLookup(aNameToken, aFlags, &TGPOSCursiveLookup::Create, false);
    auto* subTable = dynamic_cast<TGPOSCursiveLookupSub*>(lookup->AddSubTable(u""));
    if (subTable == nullptr) {
        fErrors->RaiseSyntaxError(aNameToken, u"Duplicate declaration of lookup \"%s\"",
                                  {aNameToken->Value()});
    }
    AttachDeclaration(subTable, fWalker->Pivot());
    for (;;) {
        fWalker->NextExpectKeyword();
        TVOLTToken* token = fWalker->Pivot();
        if (token->IsKeyword(VKW::kwEndAttach)) {
            break;
        }
        TGlyphClassReferenceList* list = nullptr;
        // The subtable's two general lists are reused for cursive attachment: Bases holds the
        // glyphs with an exit, Marks those with an entry. A glyph may stand in both; the duplicate
        // test below looks at one list at a time.
        if (token->IsKeyword(VKW::kwExit)) {
            list = &subTable->Bases();
        } else if (token->IsKeyword(VKW::kwEnter)) {
            list = &subTable->Marks();
        } else {
            fErrors->RaiseUnExpectError(token);
        }
        TGlyphClass* glyphClass = nullptr;
        ReadGlyphReference(false, glyphClass);
        if (glyphClass == nullptr) {
            continue;
        }
        if (list->Contains(glyphClass)) {
            fErrors->RaiseWarning(fWalker->Pivot(), u"Duplicate glyph entry - Ignored");
        } else {
            list->Add(glyphClass);
        }
    }
    return lookup;
}

// The lookup class must be known before PrepareLookup can create the lookup, so the base
// references are collected first and added to the subtable afterwards. The marks after TO are then
// read straight into it.
TAbstractFeatureSetLookup* TVOLTParser::ParseAttach(TVOLTToken* aNameToken, uint16_t aFlags) {
    // The bases first: the first glyph of the first class with glyphs decides the lookup's kind.
    std::vector<TGlyphClass*> bases;
    std::vector<const TVOLTToken*> baseTokens;
    TMarkType markType = TMarkType::mtMarkToBase;
    bool decided = false;
    TGlyphClass* glyphClass = nullptr;
    while (ReadGlyphReference(false, glyphClass)) {
        if (glyphClass == nullptr || glyphClass->GlyphCount() == 0) {
            continue;
        }
        if (!decided) {
            TGlyphContainer* firstGlyph = glyphClass->Glyphs().Items(0);
            // The glyph's type comes from the linker data, so the glyph definitions must have been
            // read by now. A mark gives mark-to-mark and a ligature gives mark-to-ligature.
            // Anything else, or a list without usable bases, stays mark-to-base.
            if (fLinkerData->IsGlyphMarkGlyph(firstGlyph)) {
                markType = TMarkType::mtMarkToMark;
            } else if (fLinkerData->IsGlyphLigatureGlyph(firstGlyph)) {
                markType = TMarkType::mtMarkToLigature;
            }
            decided = true;
        }
        bases.push_back(glyphClass);
        // Kept in step with bases, so that the warnings below can point at the reference even
        // though the walker has moved on.
        baseTokens.push_back(fWalker->Pivot());
    }
    TFeatureSetLookupClass lookupClass = &TGPOSMarkToXXXLookup::Create;
    if (markType == TMarkType::mtMarkToMark) {
        lookupClass = &TGPOSMarkToMarkLookup::Create;
    } else if (markType == TMarkType::mtMarkToLigature) {
        lookupClass = &TGPOSMarkToLigatureLookup::Create;
    }
    auto* lookup = dynamic_cast<TGPOSMarkToXXXLookup*>(PrepareLookup(aNameToken, aFlags, lookupClass, false));
    if (lookup == nullptr) {
        fErrors->RaiseSyntaxError(aNameToken, u"Duplicate declaration of lookup \"%s\"",
                                  {aNameToken->Value()});
    }
    lookup->SetMarkType(markType);
    auto* subTable = dynamic_cast<TGPOSMarkToXXXLookupSub*>(lookup->AddSubTable(u""));
    if (subTable == nullptr) {
        fErrors->RaiseSyntaxError(aNameToken, u"Duplicate declaration of lookup \"%s\"",
                                  {aNameToken->Value()});
    }
    AttachDeclaration(subTable, fWalker->Pivot());
    for (size_t k = 0; k < bases.size(); ++k) {
        TGlyphClass* base = bases[k];
        bool shared = false;
        bool repeated = false;
        // A single glyph that an earlier base already covers is dropped; a group that merely
        // overlaps is kept, with a warning. For the bases a, the group {a, b}, and a again, the
        // group stays and the second a goes.
        for (TGlyphClass* earlier : subTable->Bases()) {
            if (base->IsSingleClass() && earlier->HasGlyph(base->Glyphs().Items(0))) {
                repeated = true;
                break;
            }
            shared = shared || earlier->OverlapsWith(base);
        }
        if (repeated) {
            fErrors->RaiseWarning(baseTokens[k], u"Duplicate glyph entry - Ignored");
            continue;
        }
        if (shared) {
            fErrors->RaiseWarning(baseTokens[k], u"Duplicate glyph entry in groups");
        }
        subTable->Bases().Add(base);
    }
    fWalker->NextExpectKeyword(VKW::kwTo);
    while (!fWalker->NextIfKeyword(VKW::kwEndAttach)) {
        TGlyphClass* mark = nullptr;
        if (!ReadGlyphReference(false, mark)) {
            const TVOLTToken* next = fWalker->PeekNext();
            fErrors->RaiseUnExpectError(next != nullptr ? next : fWalker->Pivot());
        }
        fWalker->NextExpectKeyword(VKW::kwAt);
        fWalker->NextExpectKeyword(VKW::kwAnchor);
        fWalker->NextExpectType(VTT::ttQuotedText);
        // The test comes after AT ANCHOR and the name have been consumed, so a missing mark costs
        // just its own entry and not the position in the token list.
        if (mark == nullptr) {
            continue;
        }
        subTable->Marks().Add(mark);
        TAnchorClass* anchorClass = fFeatureSet->AnchorClasses()->ForceClass(fWalker->Pivot()->fValue);
        subTable->Pairs().ForceAnchor(mark, anchorClass);
    }
    return lookup;
}

// Caret attachment produces no lookup here: the references are read and discarded so that the
// walker reaches END_ATTACH.
void TVOLTParser::ParseAttachCaret() {
    TGlyphClass* glyphClass = nullptr;
    while (ReadGlyphReference(false, glyphClass)) {
    }
    fWalker->NextExpectKeyword(VKW::kwEndAttach);
}

// Runs once the body is parsed, because a rule's input is derived from the glyphs the body acts
// on. For a reversed lookup it marks the context as reverse instead and returns before the inputs
// are built.
void TVOLTParser::FinishContextLookup(TAbstractFeatureSetLookup* aTarget, TAbstractFeatureSetLookup* aContext,
                                      bool aReversal) {
    if (aTarget->ItemCount() == 0) {
        fErrors->RaiseSyntaxError(GetCompilerData(aTarget)->fDeclToken, u"No context items");
    }
    if (aReversal) {
        // ResolveUnknownSimpleLookup may replace the lookup and delete the old one, so from here
        // on the local pointer is used and aTarget is not. A body that turns into an alternate
        // substitution no longer has the type tested below and gets the warning.
        TAbstractFeatureSetLookup* target = aTarget;
        if (target->GetLookupType() == 0) {
            ResolveUnknownSimpleLookup(target);
        }
        if (target->GetLookupType() == 11) {
            static_cast<TAbstractContextBaseLookup*>(aContext)->SetParserIsReverse(true);
        } else {
            fErrors->RaiseWarning(
                GetCompilerData(target)->fDeclToken,
                u"Reverse Chaining Context does not contain single substitutions - Ignoring");
        }
        return;
    }
    const int32_t inputCount = aTarget->ContextInputCount();
    TGlyphClassList& classes = *fFeatureSet->GlyphClasses();
    // Input position i of every rule gets the class of the body's input i, exceptions included, so
    // that an exception is tested at the same glyphs as the contexts it blocks. If the body
    // reports 2 inputs, each rule ends up with two input classes in that order.
    for (int32_t i = 0; i < inputCount; ++i) {
        std::unique_ptr<TGlyphClass> owned =
            classes.AddGlyphClass(TGlyphClassSource::gcsFont, std::u16string());
        if (!aTarget->GetInputClass(i, owned.get())) {
            fErrors->RaiseSyntaxError(fWalker->Pivot(), u"Failed to get input class!");
        }
        TGlyphClass* found = nullptr;
        // The class built for this position is handed over here, so owned must not be used
        // afterwards; found is the class to work with. A true result leads to a generated name for
        // it.
        if (classes.ForceByClass(std::move(owned), found)) {
            classes.CreateUniqueContextClassName(found);
        }
        TCompilerData<TVOLTToken>* data = EnsureCompilerData(found);
        // Existing tokens are left as they are, so a class that came from the source still points
        // to its own place there.
        if (data->fDeclToken == nullptr) {
            data->fDeclToken = fWalker->Pivot();
        }
        if (data->fRefToken == nullptr) {
            data->fRefToken = fWalker->Pivot();
        }
        TFeatureSetLookupSubList& subTables = aContext->SubTables();
        for (int32_t s = 0; s < subTables.Count(); ++s) {
            auto* subTable = static_cast<TAbstractContextBaseLookupSub*>(subTables.Items(s));
            if (subTable->Rules().Count() == 0) {
                fErrors->RaiseWarning(fWalker->Pivot(), u"Context needs at least 1 rule");
            }
            for (TContextRule* rule : subTable->Rules()) {
                rule->Input().Add(found);
            }
        }
    }
    fFeatureSet->ReplaceLookup(aTarget, aContext, false, true);
}

// Walks the lookups in list order and joins runs with the same text before the first backslash.
// For "kern\a", "kern\b", "mark" the first is renamed "kern", the second is merged into it and
// deleted, and "mark" ends the run. Members have to follow one another: after a lookup with
// another prefix a new group begins.
void TVOLTParser::MergeLookupGroups() {
    TFeatureSetLookupList& lookups = *fFeatureSet->Lookups();
    int32_t index = 0;
    while (index < lookups.Count()) {
        TAbstractFeatureSetLookup* lookup = lookups.Items(index);
        const std::u16string name = lookup->Name();
        const size_t slash = name.find(u'\\');
        if (slash == std::u16string::npos || EndsText(kVOLTRefSuffix, name)) {
            ++index;
            continue;
        }
        // The prefix includes the backslash, so "kern\" does not match a lookup named "kerning\a".
        const std::u16string prefix = name.substr(0, slash + 1);
        lookup->MergeWith(lookup);
        const std::u16string groupName = name.substr(0, slash);
        lookup->SetName(groupName);
        RenameInOrderList(name, groupName);
        int32_t next = index + 1;
        while (next < lookups.Count()) {
            TAbstractFeatureSetLookup* member = lookups.Items(next);
            if (!member->Name().starts_with(prefix)) {
                break;
            }
            // A body called from a context stays itself; so does a member of another kind, whose
            // subtables the first lookup could not hold.
            if (EndsText(kVOLTRefSuffix, member->Name()) || typeid(*member) != typeid(*lookup)) {
                ++next;
                continue;
            }
            lookup->MergeWith(member);
            // The entry in the order list is looked up before the member is deleted, while its
            // name can still be read. next stays as it is, because the lookup after the deleted
            // one moves to this index.
            const int32_t order = fLookupOrderList.IndexOf(member->Name());
            if (order >= 0) {
                fLookupOrderList.Delete(order);
            }
            fFeatureSet->DeleteLookup(member);
        }
        // Continues behind the whole run. The members passed over in it keep their full names and
        // do not start groups of their own.
        index = next;
    }
}

// Lets the base class decide the kind, then looks for repeated inputs. aLookup may point to a
// different lookup on return, so callers must go on with the returned pointer.
void TVOLTParser::ResolveUnknownSimpleLookup(TAbstractFeatureSetLookup*& aLookup) {
    TAbstractFeatureSetLookup* resolved = aLookup;
    TOTLFParserCore::ResolveUnknownSimpleLookup(resolved);
    aLookup = resolved;
    if (resolved->GetLookupType() != 11) {
        return;
    }
    // Sorting brings equal inputs together, so comparing neighbours is enough: the inputs a, b, a
    // become a, a, b and the repeat shows at i = 1.
    resolved->SortItems();
    // Any subtable whose items repeat an input glyph makes the lookup an alternate substitution.
    TFeatureSetLookupSubList& subTables = resolved->SubTables();
    for (int32_t s = 0; s < subTables.Count(); ++s) {
        const TGSUBSimpleList& items =
            static_cast<TAbstractGSUBSimpleLookupSub*>(subTables.Items(s))->Items();
        for (int32_t i = 1; i < items.Count(); ++i) {
            if (items.Items(i)->Input().FirstGlyph() == items.Items(i - 1)->Input().FirstGlyph()) {
                // The conversion deletes resolved, and with it the subtables and items this loop
                // refers to, hence the immediate return. One repeat is enough, since the whole
                // lookup is converted.
                aLookup = ConvertToAlternate(resolved);
                return;
            }
        }
    }
}

// Moves the items into new subtables, one item per input glyph with all its outputs. It relies on
// items with the same input standing next to each other, which the sorting in
// ResolveUnknownSimpleLookup provides. The source is emptied only in part; what remains goes with
// the old lookup.
TAbstractFeatureSetLookup* TVOLTParser::ConvertToAlternate(TAbstractFeatureSetLookup* aLookup) {
    TAbstractFeatureSetLookup* alternate = fFeatureSet->AddLookup(&TGSUBAlternateLookup::Create);
    TFeatureSetLookupSubList& subTables = aLookup->SubTables();
    for (int32_t s = 0; s < subTables.Count(); ++s) {
        auto* source = static_cast<TAbstractGSUBSimpleLookupSub*>(subTables.Items(s));
        auto* target = static_cast<TAbstractGSUBSimpleLookupSub*>(alternate->AddSubTable(source->Name()));
        TGSUBSimpleList& items = source->Items();
        TGSUBSimpleItem* current = nullptr;
        // Owns the extracted items until they are added to the target. current points at an item
        // and not into the vector, so it stays valid when the vector grows.
        std::vector<std::unique_ptr<TGSUBSimpleItem>> sets;
        // From the last item to the first, so that each input glyph keeps its outputs in item order.
        for (int32_t i = items.Count() - 1; i >= 0; --i) {
            TGSUBSimpleItem* item = items.Items(i);
            // For a to x, a to y, b to z the loop extracts b, then a with y, and puts x in front
            // of y at the last step, giving a the outputs x, y. An item without an output class
            // adds nothing to the set.
            if (current != nullptr && item->Input().FirstGlyph() == current->Input().FirstGlyph()) {
                if (item->FirstOutputClass() != nullptr) {
                    current->Output().Insert(0, item->FirstOutputClass());
                }
                continue;
            }
            // Extracting from the end leaves the lower indices unchanged, so the loop can keep
            // counting down.
            sets.push_back(items.ExtractItem(i));
            current = sets.back().get();
            TGSUBSimpleItemFlags flags = current->Flags();
            flags.Include(TGSUBSimpleItemFlag::sifMarkedAsAlternate);
            current->SetFlags(flags);
        }
        // The sets were gathered last to first, so adding them in reverse restores the item order.
        for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
            target->Items().Add(std::move(*it));
        }
        target->SortItems();
    }
    // Done last, because the old lookup and its remaining items do not survive it. The new lookup
    // was created without a name or flags and receives them here.
    TakeOver(aLookup, alternate);
    return alternate;
}

} // namespace qm
