#include "languages/writers/volt_writer.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/lookup_kinds.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include <vector>

namespace qm {

namespace {

// Equal pointers match without a content check, which also makes two null classes equal; null
// against a real class is a mismatch.
bool SameClass(const TGlyphClass* aLeft, const TGlyphClass* aRight) {
    return aLeft == aRight || (aLeft != nullptr && aRight != nullptr && aLeft->Matches(aRight));
}

// Compares position by position, so the same classes in another order differ, and two empty inputs
// are the same.
bool SameInput(const TContextRule* aRule, const TContextRule* aOther) {
    const TGlyphClassReferenceList& left = aRule->Input();
    const TGlyphClassReferenceList& right = aOther->Input();
    if (left.Count() != right.Count()) {
        return false;
    }
    for (int32_t i = 0; i < left.Count(); ++i) {
        if (!SameClass(left.Items(i), right.Items(i))) {
            return false;
        }
    }
    return true;
}

// The 1-based position of the class in the list by content, appended when new.
int32_t PositionOfClass(std::vector<const TGlyphClass*>& aClasses, const TGlyphClass* aClass) {
    // Matches by content, so equal classes held in different objects share one number: adding A, B
    // and a copy of A gives 1, 2 and 1.
    for (size_t i = 0; i < aClasses.size(); ++i) {
        if (SameClass(aClasses[i], aClass)) {
            return static_cast<int32_t>(i) + 1;
        }
    }
    aClasses.push_back(aClass);
    return static_cast<int32_t>(aClasses.size());
}

} // namespace

// ---- text pieces

std::u16string TVOLTDecompiler::ClassReference(const TGlyphClass* aClass) {
    // A missing class still gives a well-formed reference, to a group with an empty name.
    if (aClass == nullptr) {
        return u" GROUP \"\"";
    }
    TGlyphContainer* glyph = nullptr;
    // Only a single class whose glyph can be found is written as a glyph; if either test fails,
    // the class is named as a group.
    if (aClass->IsSingleClass() && aClass->TryGetPrimaryGlyph(glyph) && glyph != nullptr) {
        return u" GLYPH " + Quoted(glyph->Name());
    }
    return u" GROUP " + Quoted(aClass->Name());
}

// Zero fields are left out, and a null record counts as all zero. An x advance of -40 with a y
// placement of 10 gives " POS ADV -40 DY 10 END_POS"; a null record gives " POS END_POS". The
// leading space lets callers append the text directly.
std::u16string TVOLTDecompiler::ValueRecord(const TOTGPOSValue* aValue) {
    const TOTGPOSValue zero;
    const TOTGPOSValue& value = aValue != nullptr ? *aValue : zero;
    std::u16string text = u" POS";
    if (value.fXAdvance.Get() != 0) {
        text += Format(u" ADV %d", {static_cast<int32_t>(value.fXAdvance.Get())});
    }
    if (value.fYAdvance.Get() != 0) {
        // VOLT has no y advance: the explanation stands where the value would.
        text += u"Bummer; no support for YAdvance";
    }
    if (value.fXPlacement.Get() != 0) {
        text += Format(u" DX %d", {static_cast<int32_t>(value.fXPlacement.Get())});
    }
    if (value.fYPlacement.Get() != 0) {
        text += Format(u" DY %d", {static_cast<int32_t>(value.fYPlacement.Get())});
    }
    return text + u" END_POS";
}

std::u16string TVOLTDecompiler::LookupFlagsText(const TAbstractFeatureSetLookup* aLookup) {
    const TOTLFLookupFlags flags = aLookup->Flags();
    std::u16string text = (flags & lfIgnoreBaseGlyphs) != 0 ? u" SKIP_BASE" : u" PROCESS_BASE";
    // Ignoring all marks takes precedence: a filter class is named only when marks are processed
    // at all.
    if ((flags & lfIgnoreMarks) != 0) {
        text += u" SKIP_MARKS";
    } else if (aLookup->FilterClass() != nullptr) {
        text += u" PROCESS_MARKS MARK_GLYPH_SET " + Quoted(aLookup->FilterClass()->Name());
    } else {
        text += u" PROCESS_MARKS ALL";
    }
    text += (flags & lfRightToLeft) != 0 ? u" DIRECTION RTL" : u" DIRECTION LTR";
    // Type 17 is set apart here and in BeginSubTable, which leaves out its AS_ line.
    if (aLookup->GetLookupType() == 17) {
        text += u" REVERSAL";
    }
    return text;
}

// ---- names

std::u16string TVOLTDecompiler::SubTableName(TAbstractFeatureSetLookup* aLookup,
                                             TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) {
    // A lookup with one subtable gives it its own name. With several, the name gets a backslash
    // and a 1-based number: "kern" gives "kern\1" and "kern\2", while a subtable already named
    // "kern\latin" keeps that name. The index must therefore be the subtable's real position in
    // the lookup, for definitions and references alike.
    std::u16string name = aLookup->Name();
    if (aLookup->SubTables().Count() > 1) {
        name += u'\\';
        // Subtables grouped from VOLT lookups by the backslash convention keep their names.
        if (aSubTable->Name().find(name) != std::u16string::npos) {
            name = aSubTable->Name();
        } else {
            name += IntToStr(aIndex + 1);
        }
    }
    if (auto* pairs = dynamic_cast<TGPOSPairLookupSub*>(aSubTable)) {
        // The format is determined before it is read, because the suffix depends on it. The suffix
        // comes after the number, as in "kern\2_PPF1".
        pairs->DetermineFormat();
        name += pairs->SaveFormat() == TPairLookupSaveFormat::plsfClasses ? u"_PPF2" : u"_PPF1";
    }
    return name;
}

// Gives one LOOKUP reference for each definition the lookup is written as. A contextual lookup is
// split by rule and not by subtable, so its names come from the naming pass of
// WriteContextLookups. A lookup of another kind without subtables gives an empty string.
std::u16string TVOLTDecompiler::LookupReferences(TAbstractFeatureSetLookup* aLookup) {
    std::u16string references;
    if (IsContextLookupKind(aLookup->GetLookupType())) {
        WriteContextLookups(aLookup, false, &references);
        return references;
    }
    TFeatureSetLookupSubList& subTables = aLookup->SubTables();
    for (int32_t i = 0; i < subTables.Count(); ++i) {
        references += u" LOOKUP " + Quoted(SubTableName(aLookup, subTables.Items(i), i));
    }
    return references;
}

// ---- the lookup walk

void TVOLTDecompiler::BeginLookup(TAbstractFeatureSetLookup* aLookup) {
    TAbstractOpenTypeDecompiler::BeginLookup(aLookup);
}

void TVOLTDecompiler::EndLookup(TAbstractFeatureSetLookup* aLookup) {
    TAbstractOpenTypeDecompiler::EndLookup(aLookup);
}

void TVOLTDecompiler::BeginSubTable(TAbstractFeatureSetLookup* aLookup,
                                    TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) {
    Line(u"DEF_LOOKUP " + Quoted(SubTableName(aLookup, aSubTable, aIndex)) + LookupFlagsText(aLookup));
    if (aLookup->GetLookupType() != 17) {
        Line(aLookup->IsGPOS() ? u"AS_POSITION" : u"AS_SUBSTITUTION");
    }
}

void TVOLTDecompiler::EndSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub*,
                                  int32_t) {
    // Closes what BeginSubTable opened. Reverse lookups are left out because their rule writer
    // ends its own block, and contextual ones because WriteCalledLookup does.
    if (!IsContextOrReverseLookupKind(aLookup->GetLookupType())) {
        Line(aLookup->IsGPOS() ? u"END_POSITION" : u"END_SUBSTITUTION");
    }
}

// Returns true once the whole lookup has been written here, and false, with nothing written, for
// kinds that go through the subtable walk.
bool TVOLTDecompiler::DecompileLookupDirect(TAbstractFeatureSetLookup* aLookup) {
    if (!IsContextLookupKind(aLookup->GetLookupType())) {
        return false;
    }
    WriteContextLookups(aLookup, true, nullptr);
    return true;
}

// Writes the rules of a lookup called from a context, without the DEF_LOOKUP, AS_ and END_ lines
// around them. The rule writers ignore their index argument, so 0 is passed. Contextual and
// reverse kinds have no case because WriteCalledLookup turns them away first; an unlisted kind
// writes nothing.
void TVOLTDecompiler::WriteSubTableRules(uint8_t aKind, TAbstractFeatureSetLookupSub* aSubTable) {
    switch (aKind) {
    case 1:
        DecompileGPOSSingle(aSubTable, 0);
        break;
    case 2:
        DecompileGPOSPair(aSubTable, 0);
        break;
    case 3:
    case 4:
    case 6:
        DecompileGPOSMarkToXXX(aSubTable, 0);
        break;
    case 7:
        DecompileGPOSCursive(aSubTable, 0);
        break;
    case 11:
    case 12:
    case 14:
        DecompileGSUBSimple(aSubTable, 0);
        break;
    case 13:
        DecompileGSUBAlternate(aSubTable, 0);
        break;
    default:
        break;
    }
}

// ---- rules by kind

void TVOLTDecompiler::DecompileGPOSSingle(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGPOSSingleLookupSub>(aSubTable);
    Line(u"ADJUST_SINGLE");
    for (const TGPOSSingle* item : subTable->Items()) {
        // A glyph a with an x advance of 10 gives the line " GLYPH "a" BY POS ADV 10 END_POS".
        Line(ClassReference(item->GlyphClass()) + u" BY" + ValueRecord(DefaultValue(item->Layers())));
    }
    Line(u"END_ADJUST");
}

void TVOLTDecompiler::DecompileGPOSPair(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGPOSPairLookupSub>(aSubTable);
    Line(u"ADJUST_PAIR");
    // VOLT lists the first and second classes once and then refers to them by number, so the pairs
    // are walked twice: first to number the classes, then to write the values. For the pairs A V,
    // A W and T V the numbers are 1 1, 1 2 and 2 1.
    std::vector<const TGlyphClass*> firsts;
    std::vector<const TGlyphClass*> seconds;
    std::vector<std::pair<int32_t, int32_t>> positions;
    for (const TGPOSPair* pair : subTable->Items()) {
        // Each side has its own list, so the order in which the two arguments are evaluated does
        // not change the numbers.
        positions.emplace_back(PositionOfClass(firsts, pair->ClassFirst()),
                               PositionOfClass(seconds, pair->ClassSecond()));
    }
    for (const TGlyphClass* glyphClass : firsts) {
        Line(u" FIRST" + ClassReference(glyphClass));
    }
    for (const TGlyphClass* glyphClass : seconds) {
        Line(u" SECOND" + ClassReference(glyphClass));
    }
    int32_t i = 0;
    for (const TGPOSPair* pair : subTable->Items()) {
        // The numbers were stored in item order, so this loop must walk the same items in the same
        // order and advance the index once for each pair, skipping none.
        const auto [first, second] = positions[static_cast<size_t>(i++)];
        Line(Format(u" %d %d BY", {first, second}) + ValueRecord(DefaultValue(*pair->fLayersFirst)) +
             ValueRecord(DefaultValue(*pair->fLayersSecond)));
    }
    Line(u"END_ADJUST");
}

void TVOLTDecompiler::DecompileGPOSCursive(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGPOSXXXLookupSub>(aSubTable);
    Line(u"ATTACH_CURSIVE");
    // The base classes carry the exit side and the mark classes the entry side, each on a line of
    // its own.
    for (const TGlyphClass* glyphClass : subTable->Bases()) {
        Line(u"EXIT" + ClassReference(glyphClass));
    }
    for (const TGlyphClass* glyphClass : subTable->Marks()) {
        Line(u"ENTER" + ClassReference(glyphClass));
    }
    Line(u"END_ATTACH");
}

void TVOLTDecompiler::DecompileGPOSMarkToXXX(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGPOSMarkToXXXLookupSub>(aSubTable);
    std::u16string line = u"ATTACH";
    // All bases go on one ATTACH line, and all mark classes with their anchors on one TO line, so
    // the text is collected before it is written.
    for (const TGlyphClass* glyphClass : subTable->Bases()) {
        line += ClassReference(glyphClass);
    }
    Line(line);
    line = u"TO";
    for (const TMarkBaseSetAnchorPair* pair : subTable->Pairs()) {
        const TAnchorClass* anchorClass = pair->AnchorClass();
        // A pair without an anchor class still gets an anchor clause, with an empty name.
        line += ClassReference(pair->MarkClass()) + u" AT ANCHOR " +
                Quoted(anchorClass != nullptr ? anchorClass->Name() : u"");
    }
    Line(line);
    Line(u"END_ATTACH");
}

void TVOLTDecompiler::DecompileGPOSContext(TAbstractFeatureSetLookupSub*, int32_t) {}

void TVOLTDecompiler::DecompileGSUBContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) {
    DecompileGPOSContext(aSubTable, aIndex);
}

void TVOLTDecompiler::DecompileGSUBSimple(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TAbstractGSUBSimpleLookupSub>(aSubTable);
    for (const TGSUBSimpleItem* item : subTable->Items()) {
        // An item without input or output would leave a SUB or WITH line with no glyph on it, so
        // it is passed over.
        if (item->Input().Count() == 0 || item->Output().Count() == 0) {
            continue;
        }
        std::u16string line = u"SUB";
        for (const TGlyphClass* input : item->Input()) {
            line += ClassReference(input);
        }
        Line(line);
        line = u"WITH";
        for (const TGlyphClass* output : item->Output()) {
            line += ClassReference(output);
        }
        Line(line);
        Line(u"END_SUB");
    }
}

void TVOLTDecompiler::DecompileGSUBAlternate(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TAbstractGSUBSimpleLookupSub>(aSubTable);
    for (const TGSUBSimpleItem* item : subTable->Items()) {
        if (item->Input().Count() == 0 || item->Output().Count() == 0) {
            continue;
        }
        // VOLT takes one output for each substitution here, so the input text is built once and
        // repeated for every alternate: a with the alternates a.1 and a.2 gives two SUB, WITH and
        // END_SUB blocks, in the order of the alternates.
        std::u16string inputs = u"SUB";
        for (const TGlyphClass* input : item->Input()) {
            inputs += ClassReference(input);
        }
        for (const TGlyphClass* output : item->Output()) {
            Line(inputs);
            Line(u"WITH" + ClassReference(output));
            Line(u"END_SUB");
        }
    }
}

void TVOLTDecompiler::DecompileGSUBReverseChaining(TAbstractFeatureSetLookupSub* aSubTable, int32_t) {
    const auto* subTable = CheckedCast<TGSUBRevChainingContextLookupSub>(aSubTable);
    const TContextRule& rule = subTable->Rule();
    // The context block is written only when there is something on either side, and before
    // AS_SUBSTITUTION.
    if (rule.BackTrack().Count() + rule.LookAhead().Count() > 0) {
        WriteContextBlock(&rule, false);
    }
    Line(u"AS_SUBSTITUTION");
    for (const TContextSubstTable* record : rule.SubstTables()) {
        TAbstractFeatureSetLookup* called = record->Table();
        // The substitution itself lies in the called lookup, whose subtables are written in place
        // here. Only type 11 fits; a missing lookup or another type gives the explanation instead.
        if (called == nullptr || called->GetLookupType() != 11) {
            Line(u"Reverse chaining context substitution requires a single substitution lookup");
            return;
        }
        for (TAbstractFeatureSetLookupSub* calledSub : called->SubTables()) {
            DecompileGSUBSimple(calledSub, 0);
        }
    }
    Line(u"END_SUBSTITUTION");
}

// ---- contextual lookups

void TVOLTDecompiler::WriteContextBlock(const TContextRule* aRule, bool aException) {
    Line(aException ? u"EXCEPT_CONTEXT" : u"IN_CONTEXT");
    const TGlyphClassReferenceList& backTrack = aRule->BackTrack();
    // The backtrack is stored nearest glyph first.
    for (int32_t i = backTrack.Count() - 1; i >= 0; --i) {
        // Walking backwards restores reading order: a backtrack stored as c, b, a is written as a,
        // b, c. The lookahead is stored in reading order and is walked forwards.
        Line(u"LEFT" + ClassReference(backTrack.Items(i)));
    }
    for (const TGlyphClass* glyphClass : aRule->LookAhead()) {
        Line(u"RIGHT" + ClassReference(glyphClass));
    }
    Line(u"END_CONTEXT");
}

std::u16string TVOLTDecompiler::ContextRuleName(TAbstractFeatureSetLookup* aLookup,
                                                TAbstractFeatureSetLookupSub* aSubTable,
                                                const TContextRule* aRule) {
    const std::u16string& lookupName = aLookup->Name();
    const TFeatureSetLookupSubList& subTables = aLookup->SubTables();
    // A subtable that is not contextual counts as having no rules, so it cannot satisfy the tests
    // below.
    auto ruleCount = [&subTables](int32_t aIndex) {
        const auto* subTable = dynamic_cast<const TAbstractContextBaseLookupSub*>(subTables.Items(aIndex));
        return subTable != nullptr ? subTable->Rules().Count() : 0;
    };
    // A rule that calls no lookup is an exception: it names a context in which nothing happens.
    const bool exception = aRule->SubstTables().Count() == 0;
    // An exception and the rule after it form one VOLT lookup, whether both lie in one subtable or
    // each has its own. If they are all the lookup holds, nothing needs telling apart and the
    // plain name will do.
    if (exception && ((subTables.Count() == 1 && ruleCount(0) == 2) ||
                      (subTables.Count() == 2 && ruleCount(0) == 1 && ruleCount(1) == 1))) {
        return lookupName;
    }
    if (!exception && subTables.Count() == 1 && ruleCount(0) == 1) {
        return lookupName;
    }
    // The VOLT compiler names the subtables after the VOLT lookup, with "_" and a number when one VOLT
    // lookup gave several: that gives the VOLT lookup's name back.
    const std::u16string& subName = aSubTable->Name();
    size_t underscore = std::u16string::npos;
    if (subName.size() >= 2) {
        // The search starts at the second character from the end, so it finds an underscore that
        // is last or next to last, as in "liga_2".
        underscore = subName.find(u'_', subName.size() - 2);
    } else if (!subName.empty() && subName[0] == u'_') {
        underscore = 0;
    }
    const size_t u = underscore == std::u16string::npos ? 0 : underscore + 1;
    // For "liga_2" in the lookup "liga", u is 5, which is more than the 4 characters of the name,
    // so the head "liga" is compared and returned. This branch implies u is at least 1, so u - 1
    // cannot wrap around.
    if (u > lookupName.size()) {
        const std::u16string head = subName.substr(0, u - 1);
        if (head.starts_with(lookupName)) {
            return head;
        }
    } else if (subName.starts_with(lookupName)) {
        return subName;
    }
    // Reached only when no name could be recovered. The counter is a member that
    // WriteContextLookups resets, so the defining pass and the reference pass both produce
    // "calt\1", "calt\2" and so on for the same rules.
    ++fSubIndex;
    return lookupName + u"\\" + IntToStr(fSubIndex);
}

void TVOLTDecompiler::WriteCalledLookup(const TContextRule* aRule) {
    const TContextSubstTableList& records = aRule->SubstTables();
    // An exception calls nothing and consists of its context block alone.
    if (records.Count() == 0) {
        return;
    }
    if (records.Count() > 1) {
        Line(u"Bummer; VOLT does not support multiple substitution lookups within a contextual lookup");
        return;
    }
    const TContextSubstTable* record = records.Items(0);
    TAbstractFeatureSetLookup* called = record->Table();
    if (record->Sequence() != 0) {
        Line(u"Bummer; VOLT does not support sequence > 0 within a contextual lookup");
        return;
    }
    // A null lookup passes this test and the next one on purpose: it is reported with the empty
    // lookups further down.
    if (called != nullptr && IsContextOrReverseLookupKind(called->GetLookupType())) {
        Line(u"Bummer; VOLT does not support nested contextual lookups within a contextual lookup");
        return;
    }
    // Must come before the emptiness test, which reads subtable 0 and relies on there being
    // exactly one.
    if (called != nullptr && called->SubTables().Count() != 1) {
        Line(u"Bummer; VOLT does not support lookups with multiple subtables within a contextual lookup");
        return;
    }
    // A record without its lookup calls nothing, as an empty lookup does.
    if (called == nullptr || called->SubTables().Items(0)->Empty()) {
        Line(u"Bummer; VOLT does not support empty lookups within a contextual lookup");
        return;
    }
    const bool gpos = called->IsGPOS();
    Line(gpos ? u"AS_POSITION" : u"AS_SUBSTITUTION");
    WriteSubTableRules(called->GetLookupType(), called->SubTables().Items(0));
    Line(gpos ? u"END_POSITION" : u"END_SUBSTITUTION");
}

// Runs in two modes over the same rules. With aDefine it writes definitions and aReferences may be
// null; without it, nothing is written and the names are appended to aReferences, which must then
// be set. ContextRuleName has to be called for the same rules in both modes, or the generated
// numbers drift apart.
void TVOLTDecompiler::WriteContextLookups(TAbstractFeatureSetLookup* aLookup, bool aDefine,
                                          std::u16string* aReferences) {
    fSubIndex = 0;
    // Kept across subtables, because an exception may end one subtable and the rule it belongs to
    // may start the next.
    const TContextRule* previous = nullptr;
    for (TAbstractFeatureSetLookupSub* sub : aLookup->SubTables()) {
        const auto* subTable = dynamic_cast<const TAbstractContextBaseLookupSub*>(sub);
        if (subTable == nullptr) {
            continue;
        }
        for (const TContextRule* rule : subTable->Rules()) {
            const TContextRule* before = previous;
            previous = rule;
            bool continues = false;
            // A rule joins the definition before it only if that rule was an exception with the
            // same input. An exception on f followed by a rule on f that calls a lookup gives one
            // DEF_LOOKUP with both; a following rule on g starts its own.
            if (before != nullptr && before->SubstTables().Count() == 0) {
                continues = SameInput(rule, before);
                // Reported only while defining, as the reference pass must not write lines.
                if (!continues && aDefine) {
                    Line(u"Bummer; VOLT does not support non-matching exceptions within a contextual lookup");
                }
            }
            if (!continues) {
                const std::u16string name = ContextRuleName(aLookup, sub, rule);
                if (!aDefine) {
                    *aReferences += u" LOOKUP " + Quoted(name);
                    continue;
                }
                Line(u"DEF_LOOKUP " + Quoted(name) + LookupFlagsText(aLookup));
            } else if (!aDefine) {
                // A joined rule has no definition of its own, so it adds no reference.
                continue;
            }
            const bool exception = rule->SubstTables().Count() == 0;
            if (rule->BackTrack().Count() + rule->LookAhead().Count() > 0) {
                WriteContextBlock(rule, exception);
            }
            WriteCalledLookup(rule);
        }
    }
}

} // namespace qm
