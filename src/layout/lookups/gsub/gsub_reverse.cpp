// Reverse chaining single substitution (ReverseChainSingleSubstFormat1).

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_subtable_reading.h"
#include "layout/model/context_rules.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/layout_explorer.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <vector>

namespace qm {

namespace {

// Nested rules stop applying their substitutions at this depth.
constexpr int32_t kMaxReverseRuleDepth = 100;

// Looks for this very class object, not for a class with the same glyphs. The cast only fits the
// parameter type of Contains.
bool RefersToClassObject(const TGlyphClassReferenceList& aList, const TGlyphClass* aClass) {
    return aList.Contains(const_cast<TGlyphClass*>(aClass));
}

// Gives null for a table without a lookup as well as for a lookup of another type, so callers need
// just one test.
const TGSUBSingleLookup* SingleLookupOf(const TContextSubstTable* aTable) {
    return dynamic_cast<const TGSUBSingleLookup*>(aTable->Table());
}

// The heading appears only if there are names: " Input:" with the name a gives " Input: a", while
// an empty list gives no text at all.
std::u16string NamesText(const std::u16string& aPart, const std::vector<std::u16string>& aNames) {
    if (aNames.empty()) {
        return {};
    }
    std::u16string text = aPart;
    for (const std::u16string& name : aNames) {
        text += u" " + name;
    }
    return text;
}

} // namespace

// ---- the subtable

TGSUBRevChainingContextLookupSub::TGSUBRevChainingContextLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                                   TAbstractFeatureSetLookup* aParent)
    : TAbstractFeatureSetLookupSub(aFeatureSet, aParent), fRule(std::make_unique<TContextRule>(aFeatureSet)),
      fList(std::make_unique<TFlatItemList>()) {}

TGSUBRevChainingContextLookupSub::~TGSUBRevChainingContextLookupSub() = default;

std::unique_ptr<TAbstractFeatureSetLookupSub>
TGSUBRevChainingContextLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet,
                                         TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TGSUBRevChainingContextLookupSub>(aFeatureSet, aParent);
}

// Turns the nested single lookups into the flat pair list that SaveToFontStream writes. It is
// meant to run once: a second call would clear the list and find no tables to fill it from. After
// it, ApplyToRun returns false, since the rule has no substitution tables left.
void TGSUBRevChainingContextLookupSub::PrepareForExport() {
    fPreparedForExport = true;
    fList->Clear();
    // The nested lookup only ever meets the glyphs of the rule's input: its pairs for other glyphs (of
    // the other rules sharing it) are no part of this subtable.
    const TGlyphClass* input = fRule->Input().Count() > 0 ? fRule->Input().Items(0) : nullptr;
    // Collects the pairs of all nested lookups before any filtering, so that the input class is
    // applied in one place.
    TFlatItemList pairs;
    for (const TContextSubstTable* table : fRule->SubstTables()) {
        const TGSUBSingleLookup* lookup = SingleLookupOf(table);
        if (lookup == nullptr) {
            continue;
        }
        for (const TAbstractFeatureSetLookupSub* subTable : lookup->SubTables()) {
            if (const auto* single = dynamic_cast<const TGSUBSingleLookupSub*>(subTable)) {
                single->GetFlatList(pairs);
            }
        }
    }
    // Without an input class every pair is kept. With input [a c], the pairs a to x, b to y and c
    // to z leave a to x and c to z.
    for (const TFlatListItem* pair : pairs) {
        if (input == nullptr || input->HasGlyph(pair->Left)) {
            fList->AddUnique(pair->Left, pair->Right);
        }
    }
    // The coverage table needs ascending glyph ids, and the substitutes are written in the same
    // order, so the pairs are sorted as a whole.
    fList->SortByGlyphId();
    // Has to come last, since the pairs were gathered through these tables. From here on the
    // subtable no longer depends on the nested lookups.
    fRule->SubstTables().Clear();
}

bool TGSUBRevChainingContextLookupSub::Empty() const {
    // A rule without context is still a valid subtable (OTS and HarfBuzz accept it): after the
    // preparation only a subtable without glyph pairs has nothing to write.
    return fPreparedForExport ? fList->Count() == 0 : fRule->SubstTables().Count() == 0;
}

int32_t TGSUBRevChainingContextLookupSub::ItemCount() const {
    return fRule->GetItemCount();
}

void TGSUBRevChainingContextLookupSub::Clear() {
    TAbstractFeatureSetLookupSub::Clear();
    fRule->Clear();
}

void TGSUBRevChainingContextLookupSub::AssignQM14(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetLookupSub::AssignQM14(aSource);
    // A source of another type leaves the rule untouched; only the base class part is taken over.
    if (auto* source = dynamic_cast<TGSUBRevChainingContextLookupSub*>(aSource)) {
        fRule->AssignQM14(source->fRule.get());
    }
}

void TGSUBRevChainingContextLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TAbstractFeatureSetLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
    // The integer tells whether a rule follows. Saving writes 1 every time; any other value leaves
    // the rule as it was and reads no further.
    if (StreamReadInteger(aStream) == 1) {
        fRule->LoadFromProjectStreamQM13(aStream, aVersion);
    }
}

void TGSUBRevChainingContextLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractFeatureSetLookupSub::SaveToProjectStreamQM14(aStream);
    StreamWriteInteger(aStream, 1);
    fRule->SaveToProjectStreamQM14(aStream);
}

void TGSUBRevChainingContextLookupSub::SaveToUndoStream(TStream& aStream) {
    SaveToProjectStreamQM14(aStream);
}

// Undo data is written by SaveToProjectStreamQM14 and read back by LoadFromProjectStreamQM13 with
// a fixed version. A change to the layout on one side therefore needs its match on the other.
void TGSUBRevChainingContextLookupSub::LoadFromUndoStream(TStream& aStream) {
    constexpr int32_t kUndoVersion = 12;
    LoadFromProjectStreamQM13(aStream, kUndoVersion);
}

// Turns one context coverage table into a glyph class held by the feature set's class list. The
// result is a plain pointer that the rule refers to and does not own.
TGlyphClass* TGSUBRevChainingContextLookupSub::ReadContextClass(TOpenTypeFeatureFontStream& aStream,
                                                                int64_t aStart, uint16_t aOffset) {
    TOpenTypeCoverageTable coverage(FeatureSet());
    ReadSubstCoverage(aStream, aStart, aOffset, coverage, u"context coverageOffset");
    TGlyphClassList& classes = *FeatureSet()->GlyphClasses();
    // Glyphs the font lacks never occur in a run; read as glyph 0 they would match .notdef.
    TOpenTypeCoverageTable glyphs(FeatureSet());
    // With no font container no glyph can be checked, and none is taken over.
    for (const uint16_t glyph : coverage) {
        if (FeatureSet()->FontContainer() != nullptr && FeatureSet()->FontContainer()->ValidGlyphId(glyph)) {
            glyphs.Add(glyph);
        }
    }
    // A single glyph uses the class the list keeps for that glyph id, so no named class is made
    // for it. Zero glyphs take the longer way below, like two or more.
    if (glyphs.Count() == 1) {
        return classes.ForceByGlyphId(glyphs.Items(0));
    }
    std::unique_ptr<TGlyphClass> created = classes.AddGlyphClass(TGlyphClassSource::gcsFont, u"");
    created->BuildFromCoverageTable(glyphs);
    TGlyphClass* found = nullptr;
    // Ownership of the new class passes to the list, so only the pointer in found may be used from
    // here on. A name is generated only when the call returns true.
    if (classes.ForceByClass(std::move(created), found)) {
        classes.CreateUniqueContextClassName(found);
    }
    return found;
}

// Reads the subtable into a context rule: the coverages become context classes and the glyph pairs
// go into a nested single substitution lookup. No input class is added, so the pairs alone say
// which glyphs are replaced.
void TGSUBRevChainingContextLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    const int64_t start = aStream.Position();
    if (PeekSubstFormat(aStream) != 1) {
        RaiseError(u"Unsupported ReverseChainSingleSubstFormat");
    }
    TReverseChainSingleSubstHead head;
    ReadSubstRecord(aStream, kReverseChainSingleSubstFormat1HeadLayout, head);
    // The arrays have variable length and follow one another, each after its own count. They are
    // read strictly in this order, and all of them before the first coverage offset is followed.
    const std::vector<uint16_t> backtrack =
        ReadSubstWords(aStream, head.backtrackGlyphCount, u"backtrackCoverageOffsets");
    TSubtableArrayHead lookaheadCount;
    ReadSubstRecord(aStream, kReverseChainLookaheadCountLayout, lookaheadCount);
    const std::vector<uint16_t> lookahead =
        ReadSubstWords(aStream, lookaheadCount.count, u"lookaheadCoverageOffsets");
    TSubtableArrayHead substitutes;
    ReadSubstRecord(aStream, kReverseChainGlyphCountLayout, substitutes);
    const uint16_t glyphCount = substitutes.count;
    const std::vector<uint16_t> substituteGlyphIDs =
        ReadSubstWords(aStream, glyphCount, u"substituteGlyphIDs");
    TOpenTypeCoverageTable coverage(FeatureSet());
    ReadSubstCoverage(aStream, start, head.coverageOffset, coverage, u"coverageOffset");
    // Substitute i replaces coverage glyph i, so unequal counts would leave glyphs without a
    // partner and the loop below would index past the substitutes.
    if (coverage.Count() != glyphCount) {
        RaiseError(u"ReverseChainingContext: Coverage(%d) and substition(%d) counts do not match!",
                   {coverage.Count(), static_cast<int32_t>(glyphCount)});
    }
    // OpenType stores backtrack coverages from the nearest glyph outwards. That order is kept,
    // because ApplyToRun walks away from the current glyph in the same way.
    for (const uint16_t offset : backtrack) {
        fRule->BackTrack().Add(ReadContextClass(aStream, start, offset));
    }
    for (const uint16_t offset : lookahead) {
        fRule->LookAhead().Add(ReadContextClass(aStream, start, offset));
    }
    // The rule only refers to lookups, so the pairs need a lookup of their own, which the feature
    // set creates.
    TAbstractFeatureSetLookup* lookup = FeatureSet()->AddTempRevLookup(&TGSUBSingleLookup::Create);
    // The cast relies on the lookup having just been created by TGSUBSingleLookup::Create.
    auto* single = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    fRule->SubstTables().Add(lookup, -1);
    const TFontContainer* font = FeatureSet()->FontContainer();
    for (int32_t i = 0; i < coverage.Count(); ++i) {
        const uint16_t glyph = coverage.Items(i);
        const uint16_t substitute = substituteGlyphIDs[static_cast<size_t>(i)];
        // A glyph the font lacks would be read as glyph 0: the pair is dropped.
        if (font == nullptr || !font->ValidGlyphId(glyph) || !font->ValidGlyphId(substitute)) {
            LogWarning(
                u"Reverse chaining substitution of glyph %d by glyph %d dropped: glyph id not in the font",
                {glyph, substitute});
            continue;
        }
        // One item per pair: coverage 5, 9 with substitutes 20, 21 gives the items 5 to 20 and 9
        // to 21. If glyph 21 is not in the font, only the first is added.
        TGSUBSimpleItem* item = single->Items().AddItem();
        item->Input().Add(FeatureSet()->GlyphClasses()->ForceByGlyphId(glyph));
        item->Output().Add(FeatureSet()->GlyphClasses()->ForceByGlyphId(substitute));
    }
}

// Expects PrepareForExport to have run, as the pairs come from the flat list and not from the
// nested lookups. With one backtrack class, two lookahead classes and three pairs it writes 6 + 2
// + 2 + 4 + 2 + 6 = 22 bytes, not counting the coverage tables.
void TGSUBRevChainingContextLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    auto writeContextCoverages = [&](const TGlyphClassReferenceList& aContext) {
        for (const TGlyphClass* glyphClass : aContext) {
            // A null class still gets an empty coverage, so the number of offsets agrees with the
            // count written ahead of them.
            TOpenTypeCoverageTable classCoverage(FeatureSet());
            if (glyphClass != nullptr) {
                glyphClass->BuildCoverageTable(classCoverage);
            }
            WriteUInt16BE(aStream,
                          static_cast<uint16_t>(aOptimizer->OptStoreCoverage(
                              aStream, aStream.Position(), TOffsetFormat::ofuint16, &classCoverage)));
        }
    };
    TOpenTypeCoverageTable coverage(FeatureSet());
    // The list is already sorted by glyph id. The substitutes at the end are written from the same
    // list, which keeps pair i at coverage index i.
    for (const TFlatListItem* pair : *fList) {
        coverage.Add(static_cast<uint16_t>(pair->Left->GlyphIndex()));
    }
    TReverseChainSingleSubstHead head;
    head.substFormat = 1;
    // Must be called before the head is written: the stream still stands at the start of the head,
    // and the position of the offset field is worked out from there.
    head.coverageOffset = aOptimizer->OptStoreCoverageField(
        aStream, aStream.Position(), kReverseChainSingleSubstFormat1HeadLayout, u"coverageOffset", &coverage);
    head.backtrackGlyphCount = static_cast<uint16_t>(fRule->BackTrack().Count());
    kReverseChainSingleSubstFormat1HeadLayout.Write(aStream, head);
    writeContextCoverages(fRule->BackTrack());
    WriteUInt16BE(aStream, static_cast<uint16_t>(fRule->LookAhead().Count()));
    writeContextCoverages(fRule->LookAhead());
    WriteUInt16BE(aStream, static_cast<uint16_t>(fList->Count()));
    // No glyph ids of the replaced glyphs here: a reader finds the substitute through the index in
    // the coverage table.
    for (const TFlatListItem* pair : *fList) {
        WriteUInt16BE(aStream, static_cast<uint16_t>(pair->Right->GlyphIndex()));
    }
}

// Asks the nested single lookups and not the context classes. Once PrepareForExport has emptied
// the tables the answer is false.
bool TGSUBRevChainingContextLookupSub::IncludedBySubstitutions(const TGlyphContainer* aGlyph) const {
    for (const TContextSubstTable* table : fRule->SubstTables()) {
        if (const TGSUBSingleLookup* lookup = SingleLookupOf(table)) {
            for (const TAbstractFeatureSetLookupSub* subTable : lookup->SubTables()) {
                const auto* single = dynamic_cast<const TGSUBSingleLookupSub*>(subTable);
                if (single != nullptr && single->IncludesGlyph(aGlyph)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Describes a match for the debug output by repeating the walk of ApplyToRun with the same flags
// and filter. Names are listed from the nearest glyph outwards: in the run a b c, a match at index
// 2 with two backtrack classes gives "Match index 2 : BackTrack: b a Input: c".
std::u16string TGSUBRevChainingContextLookupSub::MatchText(TScriptSegment* aScriptSegment,
                                                           int32_t aIndex) const {
    const uint16_t flags = Parent()->Flags();
    const TGlyphClass* filter = Parent()->FilterClass();
    std::vector<std::u16string> backtrack;
    for (int32_t j = 0, at = aIndex; j < fRule->BackTrack().Count(); ++j) {
        at = aScriptSegment->GetPrevCompGlyph(at, flags, filter);
        // A negative index means that the run has no further glyph in this direction; the names
        // found so far are kept.
        if (at < 0) {
            break;
        }
        backtrack.push_back(aScriptSegment->Items(at)->fGlyph->Name());
    }
    std::vector<std::u16string> lookahead;
    for (int32_t j = 0, at = aIndex; j < fRule->LookAhead().Count(); ++j) {
        at = aScriptSegment->GetNextCompGlyph(at, flags, filter);
        if (at < 0) {
            break;
        }
        lookahead.push_back(aScriptSegment->Items(at)->fGlyph->Name());
    }
    const std::u16string parts = NamesText(u" BackTrack:", backtrack) +
                                 NamesText(u" Input:", {aScriptSegment->Items(aIndex)->fGlyph->Name()}) +
                                 NamesText(u" LookAhead:", lookahead);
    return Format(u"Match index %d :%s", {aIndex, parts});
}

// Tests the glyph against the nested lookups, then its surroundings against the context classes,
// and substitutes only if both agree. The result tells whether the rule matched, even where no
// table changed anything.
bool TGSUBRevChainingContextLookupSub::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aIndex,
                                                  int32_t aAlternateIndex) {
    TOTLFDebugData* debug = aScriptSegment->DebugData();
    if (debug != nullptr) {
        debug->StoreBeginContextRuleRev();
    }
    // Every return goes through here, so that the begin record stored above always gets its end
    // record.
    auto finish = [&](bool aResult) {
        if (debug != nullptr) {
            debug->StoreEndContextRule();
        }
        return aResult;
    };
    const uint16_t flags = Parent() != nullptr ? Parent()->Flags() : 0;
    const TGlyphClass* filter = Parent() != nullptr ? Parent()->FilterClass() : nullptr;
    // Quick rejection before any class is searched. With two backtrack classes and one lookahead
    // class in a run of five glyphs, only indexes 2 and 3 pass. The counts include glyphs that the
    // flags skip, so the walks below can still run out of glyphs.
    if (aScriptSegment->AtBreakPoint() || aScriptSegment->IgnoreGlyph(aIndex, flags, filter) ||
        aIndex < fRule->BackTrack().Count() ||
        aScriptSegment->Count() < aIndex + 1 + fRule->LookAhead().Count() ||
        (aScriptSegment->OperateRangeActive() && aScriptSegment->OperateRangeLength() < 1) ||
        fRule->SubstTables().Count() == 0) {
        return finish(false);
    }
    const TGlyphContainer* glyph = aScriptSegment->Items(aIndex)->fGlyph;
    bool matched = false;
    for (const TContextSubstTable* table : fRule->SubstTables()) {
        const TGSUBSingleLookup* lookup = SingleLookupOf(table);
        // A table of another kind is reported and passed over; it does not stop the other tables
        // from matching.
        if (lookup == nullptr) {
            if (debug != nullptr) {
                debug->StoreError(Format(
                    u"Invalid substitution table %s as only single substitution tables are supported here",
                    {table->Table() != nullptr ? table->Table()->Name() : std::u16string()}));
            }
            continue;
        }
        for (const TAbstractFeatureSetLookupSub* subTable : lookup->SubTables()) {
            const auto* single = dynamic_cast<const TGSUBSingleLookupSub*>(subTable);
            // One subtable that knows the glyph is enough, and once it is found the others are not
            // asked.
            matched = matched || (single != nullptr && single->IncludesGlyph(glyph));
        }
    }
    struct TContextWalk {
        const TGlyphClassReferenceList* Classes;
        bool Backwards;
    };
    // Both directions share one loop. Each walk starts again at the current glyph and steps to the
    // next glyph not ignored by the flags and filter, so class 0 is compared with the nearest one.
    for (const TContextWalk walk :
         {TContextWalk{&fRule->BackTrack(), true}, TContextWalk{&fRule->LookAhead(), false}}) {
        int32_t at = aIndex;
        for (int32_t j = 0; j < walk.Classes->Count(); ++j) {
            at = walk.Backwards ? aScriptSegment->GetPrevCompGlyph(at, flags, filter)
                                : aScriptSegment->GetNextCompGlyph(at, flags, filter);
            // The run ended before all classes were met, so the rule cannot match.
            if (at < 0) {
                return finish(false);
            }
            if (!walk.Classes->ClassContainsGlyph(j, nullptr, aScriptSegment->Items(at)->fGlyph)) {
                // The walk goes on after a mismatch, but nothing below sets the value back to
                // true.
                matched = false;
            }
        }
    }
    if (matched) {
        // The rule replaces a single glyph, so the matched sequence is started anew and holds just
        // this index. The tables are then applied to sequence position 0.
        aScriptSegment->ResetSequence();
        aScriptSegment->InSequence(aIndex);
        aScriptSegment->SetDepth(aScriptSegment->Depth() + 1);
        // Entering at depth 98 gives 99 and still substitutes; entering at 99 gives 100 and does
        // not, though the match is still returned as true. The depth is lowered again in both
        // cases.
        if (aScriptSegment->Depth() < kMaxReverseRuleDepth) {
            if (debug != nullptr) {
                // Must come before the substitution, because the text takes the glyph names from
                // the run.
                debug->StoreRuleMatch(MatchText(aScriptSegment, aIndex));
            }
            for (TContextSubstTable* table : fRule->SubstTables()) {
                table->SetSequence(0);
                // The first table that applies ends the loop, so the glyph is not replaced again
                // by a later table of the same rule.
                if (table->ApplyToRun(aScriptSegment, aIndex, 1, aAlternateIndex)) {
                    break;
                }
            }
        }
        aScriptSegment->SetDepth(aScriptSegment->Depth() - 1);
    }
    return finish(matched);
}

// Copies only the delete mark of the rule to the subtable. The lookup reads that copy when it
// saves undo data and deletes subtables, so this has to run before either.
void TGSUBRevChainingContextLookupSub::CalculateDeletionFlags() {
    fRule->CalculateDeletionFlags();
    fFlags = fRule->Flags().Contains(TContextFlag::ccfDelete) ? TContextFlags{TContextFlag::ccfDelete}
                                                              : TContextFlags{};
}

void TGSUBRevChainingContextLookupSub::DeleteMarkedItems() {
    TAbstractFeatureSetLookupSub::DeleteMarkedItems();
    // Checks the mark on the rule, while the lookup decides by the subtable's own copy whether the
    // whole subtable goes.
    if (fRule->Flags().Contains(TContextFlag::ccfDelete)) {
        fRule->Clear();
    }
}

// Nothing to split: a context class is written as one coverage table, whatever its number of
// glyphs.
void TGSUBRevChainingContextLookupSub::BreakClass(TGlyphClass*) {}

// Losing a context class clears the whole rule. Dropping just that position would make the context
// shorter and let the rule match in more places.
void TGSUBRevChainingContextLookupSub::RemoveClass(TGlyphClass* aClass) {
    if (RefersToClassObject(fRule->LookAhead(), aClass) || RefersToClassObject(fRule->BackTrack(), aClass)) {
        fRule->Clear();
    }
}

void TGSUBRevChainingContextLookupSub::ReferenceClasses(bool aIncludeSingle) {
    TAbstractFeatureSetLookupSub::ReferenceClasses(aIncludeSingle);
    fRule->ReferenceClasses(aIncludeSingle);
}

// References to the nested lookups are passed on only when the caller asks for those of reverse
// rules too.
void TGSUBRevChainingContextLookupSub::ReferenceLookups(bool aIncludeRev) {
    if (aIncludeRev) {
        fRule->ReferenceLookups(true);
    }
}

void TGSUBRevChainingContextLookupSub::ReplaceLookup(TAbstractFeatureSetLookup* aOld,
                                                     TAbstractFeatureSetLookup* aNew) {
    TAbstractFeatureSetLookupSub::ReplaceLookup(aOld, aNew);
    fRule->ReplaceLookup(aOld, aNew);
}

void TGSUBRevChainingContextLookupSub::ResolveLookupReferences(TLookupList* aLookupList) {
    TAbstractFeatureSetLookupSub::ResolveLookupReferences(aLookupList);
    fRule->ResolveLookupReferences(aLookupList);
}

void TGSUBRevChainingContextLookupSub::BuildExplorer(TOTLFExplorerGroup* aOTLFExplorerGroup,
                                                     TGlyphContainer* aGlyph, TGlyphClass* aGlyphClass) {
    if (aOTLFExplorerGroup == nullptr) {
        return;
    }
    bool qualifies = false;
    // A class takes precedence over a glyph. It qualifies only if the context refers to that very
    // object, whereas a glyph also qualifies through the nested substitutions.
    if (aGlyphClass != nullptr) {
        qualifies = RefersToClassObject(fRule->BackTrack(), aGlyphClass) ||
                    RefersToClassObject(fRule->LookAhead(), aGlyphClass);
    } else if (aGlyph != nullptr) {
        qualifies = fRule->BackTrack().ContainsGlyph(aGlyph) || fRule->LookAhead().ContainsGlyph(aGlyph) ||
                    IncludedBySubstitutions(aGlyph);
    }
    if (qualifies) {
        // The node gets a plain pointer to the rule, which this subtable goes on owning.
        aOTLFExplorerGroup->AddNode<TOTLFExplorerContextRule>(fRule.get());
    }
}

// ---- the lookup

TGSUBRevChainingContextLookup::TGSUBRevChainingContextLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetLookup(aFeatureSet) {}

std::unique_ptr<TAbstractFeatureSetLookup>
TGSUBRevChainingContextLookup::Create(TOpenTypeFeatureSet* aFeatureSet) {
    return std::make_unique<TGSUBRevChainingContextLookup>(aFeatureSet);
}

uint8_t TGSUBRevChainingContextLookup::GetLookupType() const {
    return 17;
}

TFeatureSetLookupSubClass TGSUBRevChainingContextLookup::GetSubTableClass() const {
    return &TGSUBRevChainingContextLookupSub::Create;
}

// OpenType processes this lookup type from the end of the run to its start. The lookahead glyphs
// have then already been through the lookup, and the backtrack glyphs have not.
bool TGSUBRevChainingContextLookup::IsReverse() const {
    return true;
}

int32_t TGSUBRevChainingContextLookup::ItemCount() const {
    return -1;
}

void TGSUBRevChainingContextLookup::DeleteMarkedItems() {
    TAbstractFeatureSetLookup::DeleteMarkedItems();
    // Counts down, so that a deletion does not move the subtables still to be checked.
    for (int32_t i = SubTables().Count() - 1; i >= 0; --i) {
        const auto* sub = dynamic_cast<const TGSUBRevChainingContextLookupSub*>(SubTables().Items(i));
        if (sub != nullptr && sub->Flags().Contains(TContextFlag::ccfDelete)) {
            SubTables().Delete(i);
        }
    }
}

void TGSUBRevChainingContextLookup::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
    TAbstractFeatureSetLookup::RemoveLookup(aLookup);
    for (int32_t i = SubTables().Count() - 1; i >= 0; --i) {
        const auto* sub = dynamic_cast<const TGSUBRevChainingContextLookupSub*>(SubTables().Items(i));
        if (sub == nullptr) {
            continue;
        }
        for (const TContextSubstTable* table : sub->Rule().SubstTables()) {
            // One reference to the removed lookup costs the whole subtable. The loop must be left
            // at once, as it runs over a table list belonging to the subtable just deleted.
            if (table->Table() == aLookup) {
                SubTables().Delete(i);
                break;
            }
        }
    }
}

// Saves the subtables marked for deletion, each with its index, so it has to run while they are
// still in the list. With A B C D and marks on B and D, the records carry the indexes 1 and 3.
void TGSUBRevChainingContextLookup::SaveToUndoStream(TStream& aStream) {
    SaveFilterClass(aStream);
    const int64_t countAt = aStream.Position();
    // Holds the place of the record count, which is known only after the loop.
    StreamWriteInteger(aStream, 0);
    int32_t records = 0;
    for (int32_t i = 0; i < SubTables().Count(); ++i) {
        auto* sub = dynamic_cast<TGSUBRevChainingContextLookupSub*>(SubTables().Items(i));
        if (sub == nullptr || !sub->Flags().Contains(TContextFlag::ccfDelete)) {
            continue;
        }
        StreamWriteInteger(aStream, i);
        // Tells LoadFromUndoStream to create the subtable anew and not to fill one that is still
        // there.
        WriteBooleanByte(aStream, 1);
        sub->SaveToUndoStream(aStream);
        ++records;
    }
    const int64_t endAt = aStream.Position();
    aStream.SetPosition(countAt);
    StreamWriteInteger(aStream, records);
    // Back to the end, so that whatever is written next does not overwrite the records.
    aStream.SetPosition(endAt);
}

// Puts subtables back in ascending order of index. With A C left, B goes in at 1 and gives A B C;
// then D goes in at 3, which is the end of the list by that time.
void TGSUBRevChainingContextLookup::LoadFromUndoStream(TStream& aStream) {
    LoadFilterClass(aStream);
    const int32_t records = StreamReadInteger(aStream);
    for (int32_t r = 0; r < records; ++r) {
        const int32_t index = StreamReadInteger(aStream);
        // An index equal to the count is accepted here, because inserting at the end is valid.
        // Loading into an existing subtable needs a smaller one, which is checked once the flag is
        // known.
        if (index < 0 || index > SubTables().Count()) {
            throw Exception(Format(u"Undo/Redo stream error: Chain index out of bounds (%d)", {index}));
        }
        const bool recreate = ReadBooleanByte(aStream) != 0;
        if (!recreate && index == SubTables().Count()) {
            throw Exception(Format(u"Undo/Redo stream error: Chain index out of bounds (%d)", {index}));
        }
        TAbstractFeatureSetLookupSub* sub = nullptr;
        if (recreate) {
            std::unique_ptr<TAbstractFeatureSetLookupSub> created = CreateSubTable();
            sub = created.get();
            // The list takes ownership through release, so the pointer is copied beforehand to
            // load the contents afterwards.
            SubTables().Insert(index, created.release());
        } else {
            sub = SubTables().Items(index);
        }
        sub->LoadFromUndoStream(aStream);
    }
    // Done once after all records are in, so that the references of every restored rule are
    // resolved together.
    if (records > 0) {
        ResolveLookupReferences(nullptr);
    }
}

// Writes no data itself. It flattens each subtable for SaveToFontStream, which also makes Empty
// judge by the glyph pairs from then on.
void TGSUBRevChainingContextLookup::SaveToInternalStream() {
    for (TAbstractFeatureSetLookupSub* subTable : SubTables()) {
        if (auto* sub = dynamic_cast<TGSUBRevChainingContextLookupSub*>(subTable)) {
            sub->PrepareForExport();
        }
    }
}

} // namespace qm
