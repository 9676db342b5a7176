#include "layout/model/chained_context_lookups.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/model/class_definition.h"
#include "layout/model/context_subtable_support.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/glyph_id_list.h"
#include "rtl/format.h"

#include <vector>

namespace qm {

namespace {

// The three kinds of rule position, in the order the binary forms store them.
enum class TChainedSequenceKind : uint8_t { Backtrack, Input, Lookahead };
constexpr TChainedSequenceKind kChainedSequenceKinds[] = {
    TChainedSequenceKind::Backtrack, TChainedSequenceKind::Input, TChainedSequenceKind::Lookahead};
// The ClassDef offsets of ChainedSequenceContextFormat2 and their fields' names, in that order.
constexpr uint16_t TChainedContextFormat2Head::*kChainedClassDefOffsets[] = {
    &TChainedContextFormat2Head::backtrackClassDefOffset, &TChainedContextFormat2Head::inputClassDefOffset,
    &TChainedContextFormat2Head::lookaheadClassDefOffset};
constexpr const char16_t* kChainedClassDefFields[] = {u"backtrackClassDefOffset", u"inputClassDefOffset",
                                                      u"lookaheadClassDefOffset"};

TGlyphClassReferenceList& RuleSequence(const TContextRule& aRule, TChainedSequenceKind aKind) {
    switch (aKind) {
    case TChainedSequenceKind::Backtrack:
        return aRule.BackTrack();
    case TChainedSequenceKind::Input:
        return aRule.Input();
    default:
        return aRule.LookAhead();
    }
}

TGlyphClassReferenceList& HelperSequence(const TChainedContextFormat2Helper& aHelper,
                                         TChainedSequenceKind aKind) {
    switch (aKind) {
    case TChainedSequenceKind::Backtrack:
        return *aHelper.fBackTrack;
    case TChainedSequenceKind::Input:
        return *aHelper.fInput;
    default:
        return *aHelper.fLookahead;
    }
}

} // namespace

// The lookup.

TAbstractChainedContextLookup::TAbstractChainedContextLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractContextBaseLookup(aFeatureSet) {}

TAbstractChainedContextLookup::~TAbstractChainedContextLookup() = default;

TFeatureSetLookupSubClass TAbstractChainedContextLookup::GetSubTableClass() const {
    return &TAbstractChainedContextLookupSub::Create;
}

// The subtable.

TAbstractChainedContextLookupSub::TAbstractChainedContextLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                                   TAbstractFeatureSetLookup* aParent)
    : TAbstractContextBaseLookupSub(aFeatureSet, aParent) {}

TAbstractChainedContextLookupSub::~TAbstractChainedContextLookupSub() = default;

std::unique_ptr<TAbstractFeatureSetLookupSub>
TAbstractChainedContextLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet,
                                         TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TAbstractChainedContextLookupSub>(aFeatureSet, aParent);
}

// Reading.

void TAbstractChainedContextLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    fReadBudget.Reset(aStream.Size());
    TAbstractContextBaseLookupSub::LoadFromFontStream(aStream);
}

bool TAbstractChainedContextLookupSub::ReadGlyphSequence(TOpenTypeFeatureFontStream& aStream,
                                                         TGlyphClassReferenceList& aList,
                                                         bool aStartWithSecondGlyph, uint16_t aFirstGlyph) {
    // The count and the ids are the body of a format 1 Coverage table; they are checked against the
    // table first, since that reader leaves a short body unread without a word.
    const int64_t at = aStream.Position();
    const uint16_t count = ReadContextUInt16(aStream, u"ChainedSequenceRule glyphCount");
    const int32_t stored = aStartWithSecondGlyph && count > 0 ? count - 1 : count;
    RequireContextWords(aStream, stored, u"ChainedSequenceRule glyph sequence");
    aStream.SetPosition(at);
    TOpenTypeCoverageTable ids(FeatureSet());
    ids.LoadFromStreamFormat1(aStream, aStartWithSecondGlyph);
    if (aStartWithSecondGlyph) {
        ids.Insert(0, aFirstGlyph);
    }
    TFontContainer* font = FeatureSet()->FontContainer();
    TGlyphClassList& classes = *FeatureSet()->GlyphClasses();
    bool result = true;
    for (int32_t id : ids) {
        if (font == nullptr || !font->ValidGlyphId(id)) {
            result = false;
            id = 0;
        }
        aList.Add(classes.ForceByGlyphId(id));
    }
    return result;
}

bool TAbstractChainedContextLookupSub::ReadRule(TOpenTypeFeatureFontStream& aStream, TContextRule* aRule,
                                                uint16_t aFirstGlyph) {
    fReadBudget.SpendRule(u"ChainedSequenceRule");
    const TFontContainer* font = FeatureSet()->FontContainer();
    if (font == nullptr || !font->ValidGlyphId(aFirstGlyph)) {
        // Every rule of a coverage glyph the font does not have is dropped: nothing to read.
        return false;
    }
    // All three sequences are read whatever the first ones held, so that the records are read where the
    // rule stores them: a glyph the font lacks drops this rule and not the whole subtable.
    const bool backtrack = ReadGlyphSequence(aStream, aRule->BackTrack(), false, 0);
    const bool input = ReadGlyphSequence(aStream, aRule->Input(), true, aFirstGlyph);
    const bool lookahead = ReadGlyphSequence(aStream, aRule->LookAhead(), false, 0);
    ReadCountedLookupRecords(aStream, aRule);
    return backtrack && input && lookahead;
}

void TAbstractChainedContextLookupSub::ReadContextFormat2(TOpenTypeFeatureFontStream& aStream) {
    const int64_t start = aStream.Position();
    TChainedContextFormat2Head head;
    ReadContextRecord(aStream, kChainedContextFormat2HeadLayout, head);
    const uint16_t setCount = head.chainedClassSeqRuleSetCount;
    const std::vector<uint16_t> setOffsets =
        ReadContextWords(aStream, setCount, u"chainedClassSeqRuleSetOffsets");

    TChainedContextFormat2Helper helper(FeatureSet());
    for (int k = 0; k < 3; ++k) {
        TOTClassDef classDef;
        if (head.*kChainedClassDefOffsets[k] != 0) {
            aStream.SeekOffset(start, head.*kChainedClassDefOffsets[k], kChainedClassDefFields[k]);
            classDef.LoadFromStream(aStream);
        }
        NormalizeClassDefinition(*this, classDef);
        ReadClassDefinition(classDef, HelperSequence(helper, kChainedSequenceKinds[k]));
    }

    const int32_t classCount = helper.fInput->Count();
    for (int32_t i = 0; i < setCount; ++i) {
        if (setOffsets[static_cast<size_t>(i)] == 0) {
            continue;
        }
        if (i >= classCount) {
            // Its rules would start with a class the input ClassDef does not define.
            LogWarning(
                u"Class set %d lies beyond the %d classes of the input ClassDef; its rules are dropped",
                {i, classCount});
            continue;
        }
        aStream.SeekOffset(start, setOffsets[static_cast<size_t>(i)], u"chainedClassSeqRuleSetOffsets");
        ReadClassSet(aStream, &helper, i);
    }
    ComputeExclusionClasses(helper);
    WarnNarrowContextCoverage(*this, aStream, start, head.coverageOffset, *helper.fInput);
}

bool TAbstractChainedContextLookupSub::ReadClassSequence(TOpenTypeFeatureFontStream& aStream,
                                                         const TGlyphClassReferenceList& aClassList,
                                                         TGlyphClassReferenceList& aList, int32_t aFirst) {
    const uint16_t count = ReadContextUInt16(aStream, u"ChainedClassSequenceRule glyphCount");
    const int32_t stored = aFirst != -1 && count > 0 ? count - 1 : count;
    RequireContextWords(aStream, stored, u"ChainedClassSequenceRule class sequence");
    bool result = true;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t value = i == 0 && aFirst != -1
                                  ? aFirst
                                  : ReadContextUInt16(aStream, u"ChainedClassSequenceRule class sequence");
        if (!aClassList.ValidIndex(value)) {
            // The rest of the values are still read, so that the records are found where they are.
            result = false;
            continue;
        }
        aList.Add(aClassList.Items(value));
    }
    return result;
}

void TAbstractChainedContextLookupSub::ReadClassRule(TOpenTypeFeatureFontStream& aStream,
                                                     TChainedContextFormat2Helper* aHelper,
                                                     int32_t aClassIndex, TContextRule* aRule) {
    fReadBudget.SpendRule(u"ChainedClassSequenceRule");
    const bool backtrack = ReadClassSequence(aStream, *aHelper->fBackTrack, aRule->BackTrack(), -1);
    const bool input = ReadClassSequence(aStream, *aHelper->fInput, aRule->Input(), aClassIndex);
    const bool lookahead = ReadClassSequence(aStream, *aHelper->fLookahead, aRule->LookAhead(), -1);
    ReadCountedLookupRecords(aStream, aRule);
    if (!(backtrack && input && lookahead)) {
        // A rule cut short where a value leaves its ClassDef would match more than the font's rule.
        LogWarning(u"A rule of class set %d uses a class value outside its ClassDef; the rule is dropped",
                   {aClassIndex});
        // The rule is the one ReadClassSet appended last and holds no other reference.
        Rules().Remove(aRule);
    } else if (aRule->IsEmpty() || UsesClassWithoutGlyphs(*aRule, *FeatureSet())) {
        // It can never match, and no format writes it as it stands: a rule without input is left out of
        // the rule sets, an empty class would be an empty coverage, which reads as no rule at all.
        Rules().Remove(aRule);
    }
}

bool TAbstractChainedContextLookupSub::ReadCoverageSequence(TOpenTypeFeatureFontStream& aStream,
                                                            int64_t aSubTableStart,
                                                            TGlyphClassReaderOptimizer& aOptimizer,
                                                            TGlyphClassReferenceList& aList) {
    const uint16_t count = ReadContextUInt16(aStream, u"ChainedSequenceContextFormat3 glyphCount");
    if (count == 0) {
        return true;
    }
    const std::vector<uint16_t> offsets =
        ReadContextWords(aStream, count, u"ChainedSequenceContextFormat3 coverageOffsets");
    fReadBudget.SpendValues(count, u"ChainedSequenceContextFormat3 coverageOffsets");
    const int64_t afterOffsets = aStream.Position();
    bool result = true;
    for (uint16_t offset : offsets) {
        aStream.SeekOffset(aSubTableStart, offset, u"ChainedSequenceContextFormat3 coverageOffsets");
        const int64_t position = aStream.Position();
        TGlyphClass* glyphClass = nullptr;
        if (auto found = aOptimizer.find(position); found != aOptimizer.end()) {
            glyphClass = found->second;
        } else {
            glyphClass = ContextClassOfCoverage(*this, aStream, true, fReadBudget);
            aOptimizer[position] = glyphClass;
        }
        if (glyphClass == nullptr) {
            result = false;
            continue;
        }
        aList.Add(glyphClass);
    }
    aStream.SetPosition(afterOffsets);
    return result;
}

void TAbstractChainedContextLookupSub::ReadContextFormat3(TOpenTypeFeatureFontStream& aStream) {
    // The format, then three counted coverage sequences.
    const int64_t start = aStream.Position();
    TSubtableFormat format;
    ReadContextRecord(aStream, kContextFormatLayout, format);
    auto rule = std::make_unique<TContextRule>(FeatureSet());
    TGlyphClassReaderOptimizer optimizer;
    // All three sequences are read, so that the records are read where the subtable stores them.
    const bool backtrack = ReadCoverageSequence(aStream, start, optimizer, rule->BackTrack());
    const bool input = ReadCoverageSequence(aStream, start, optimizer, rule->Input());
    const bool lookahead = ReadCoverageSequence(aStream, start, optimizer, rule->LookAhead());
    ReadCountedLookupRecords(aStream, rule.get());
    // A rule without input never matches (and no format could write it back).
    if (backtrack && input && lookahead && !rule->IsEmpty()) {
        Rules().Add(std::move(rule));
    }
}

// Before writing.

void TAbstractChainedContextLookupSub::PrepareForFontSave() {
    if (!UsesClass0()) {
        BackTrackExcl().Clear();
        InputExcl().Clear();
        LookAheadExcl().Clear();
    }
}

void TAbstractChainedContextLookupSub::MoveRulesTo(TAbstractChainedContextLookupSub* aSubTable,
                                                   int32_t aFrom) {
    TContextRuleList& rules = Rules();
    while (rules.Count() > aFrom) {
        aSubTable->Rules().Add(rules.ExtractItem(aFrom));
    }
}

void TAbstractChainedContextLookupSub::SplitOversized() {
    TContextRuleList& rules = Rules();
    if (rules.Count() < 2) {
        return;
    }
    TGlyphClassReferenceList collections[] = {TGlyphClassReferenceList(FeatureSet()),
                                              TGlyphClassReferenceList(FeatureSet()),
                                              TGlyphClassReferenceList(FeatureSet())};
    // Per kind and glyph index: the position in the collection of the class that holds the glyph, so that
    // a class joining the collection is checked against the others through its own glyphs alone.
    const int32_t glyphCount =
        FeatureSet()->FontContainer() != nullptr ? FeatureSet()->FontContainer()->Count() : 0;
    std::vector<int32_t> holders[3];
    for (std::vector<int32_t>& holder : holders) {
        holder.assign(static_cast<size_t>(glyphCount), -1);
    }
    bool overlap = false;
    for (int32_t i = 0; i < rules.Count(); ++i) {
        for (int k = 0; k < 3; ++k) {
            for (TGlyphClass* glyphClass : RuleSequence(*rules.Items(i), kChainedSequenceKinds[k])) {
                if (glyphClass == nullptr) {
                    continue;
                }
                const int32_t countBefore = collections[k].Count();
                const int32_t position = collections[k].AddUnique(glyphClass);
                if (position < countBefore) {
                    continue;
                }
                // A new class of the collection overlaps an earlier one when they share a glyph. The flag
                // stays set for the rest of the call: an overlap within the first rule moves every later
                // rule.
                for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
                    const int32_t index = glyph != nullptr ? glyph->GlyphIndex() : -1;
                    if (index < 0 || index >= glyphCount) {
                        continue;
                    }
                    int32_t& holder = holders[k][static_cast<size_t>(index)];
                    if (holder >= 0 && holder != position) {
                        overlap = true;
                    }
                    holder = position;
                }
            }
        }
        if (overlap && i > 0) {
            TAbstractFeatureSetLookup* parent = Parent();
            std::unique_ptr<TAbstractFeatureSetLookupSub> created = parent->CreateSubTable();
            auto* split = CheckedCast<TAbstractChainedContextLookupSub>(created.get());
            if (split == nullptr) {
                RaiseError(u"A chained context subtable can only be split into another one");
            }
            TFeatureSetLookupSubList& subTables = parent->SubTables();
            subTables.Insert(subTables.IndexOf(this) + 1, created.release());
            // "class0" of a rule accepts no glyph that a class of the subtable holds at that kind of
            // position: each half keeps excluding what the whole subtable excluded, which the other half's
            // rules and the exclusion classes took part in.
            TGlyphClassReferenceList* const exclusions[] = {&BackTrackExcl(), &InputExcl(), &LookAheadExcl()};
            TGlyphClassReferenceList* const splitExclusions[] = {&split->BackTrackExcl(), &split->InputExcl(),
                                                                 &split->LookAheadExcl()};
            for (int k = 0; k < 3; ++k) {
                for (TGlyphClass* glyphClass : *exclusions[k]) {
                    splitExclusions[k]->AddUnique(glyphClass);
                }
            }
            MoveRulesTo(split, i);
            KeepClass0Exclusions(*split);
            split->KeepClass0Exclusions(*this);
            // A half without "class0" needs no exclusion classes, as before a save.
            PrepareForFontSave();
            split->PrepareForFontSave();
            return;
        }
    }
}

void TAbstractChainedContextLookupSub::KeepClass0Exclusions(const TAbstractChainedContextLookupSub& aOther) {
    if (!UsesClass0()) {
        return;
    }
    TGlyphClassReferenceList* const exclusions[] = {&BackTrackExcl(), &InputExcl(), &LookAheadExcl()};
    const int32_t glyphCount =
        FeatureSet()->FontContainer() != nullptr ? FeatureSet()->FontContainer()->Count() : 0;
    for (int k = 0; k < 3; ++k) {
        const TChainedSequenceKind kind = kChainedSequenceKinds[k];
        // The glyphs this half excludes already: those of its own classes and exclusion classes.
        std::vector<bool> excluded(static_cast<size_t>(glyphCount), false);
        auto mark = [](const TGlyphClass* aClass, std::vector<bool>& aSet) {
            if (aClass == nullptr) {
                return;
            }
            for (const TGlyphContainer* glyph : aClass->Glyphs()) {
                const int32_t index = glyph != nullptr ? glyph->GlyphIndex() : -1;
                if (index >= 0 && index < static_cast<int32_t>(aSet.size())) {
                    aSet[static_cast<size_t>(index)] = true;
                }
            }
        };
        for (const TContextRule* rule : Rules()) {
            for (const TGlyphClass* glyphClass : RuleSequence(*rule, kind)) {
                mark(glyphClass, excluded);
            }
        }
        for (const TGlyphClass* glyphClass : *exclusions[k]) {
            mark(glyphClass, excluded);
        }
        std::vector<bool> other(excluded.size(), false);
        for (const TContextRule* rule : aOther.Rules()) {
            for (const TGlyphClass* glyphClass : RuleSequence(*rule, kind)) {
                mark(glyphClass, other);
            }
        }
        // What the other half's classes hold beyond that becomes one more exclusion class, apart from every
        // class of this half so that the ClassDef written can hold it.
        TGlyphIdList missing;
        for (size_t id = 0; id < other.size(); ++id) {
            if (other[id] && !excluded[id]) {
                missing.Add(static_cast<uint16_t>(id));
            }
        }
        if (missing.Count() == 0) {
            continue;
        }
        TGlyphClassList& classes = *FeatureSet()->GlyphClasses();
        TGlyphClass* found = nullptr;
        if (classes.ForceByGlyphIds(missing, found)) {
            classes.CreateUniqueContextClassName(found);
        }
        exclusions[k]->AddUnique(found);
    }
}

// Writing.

void TAbstractChainedContextLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    TAbstractContextBaseLookupSub::SaveToFontStream(aStream, aOptimizer);
    if (aOptimizer == nullptr) {
        throw EFeatureSetException(u"A chained context subtable is written through a table optimizer");
    }
    if (UsesClass0()) {
        WriteFormat2(aStream, aOptimizer);
    } else if (AllClassesSingle()) {
        const TContextRuleList& rules = Rules();
        if (rules.Count() == 1 && rules.Items(0)->BackTrack().Count() + rules.Items(0)->Input().Count() +
                                          rules.Items(0)->LookAhead().Count() <
                                      4) {
            WriteFormat3(aStream, aOptimizer);
        } else {
            WriteFormat1(aStream, aOptimizer);
        }
    } else if (Rules().Count() == 1) {
        WriteFormat3(aStream, aOptimizer);
    } else {
        WriteFormat2(aStream, aOptimizer);
    }
}

void TAbstractChainedContextLookupSub::WriteFormat1(TStream& aStream, TTableOptimizer* aOptimizer) {
    TContextRuleList& rules = Rules();
    rules.SortByClass();
    const int64_t start = aStream.Position();
    TClassTree tree;
    rules.GetClassTree(tree);
    // Rule set i belongs to coverage glyph i: both follow the first input glyphs in ascending order.
    // The coverage is made from the tree rather than with the input exclusion class, which no rule of
    // this format can use ("class0" would have chosen format 2).
    TOpenTypeCoverageTable coverage(FeatureSet());
    for (TClassTreeItem* node : tree) {
        coverage.Add(static_cast<uint16_t>(node->GlyphClass->PrimaryGlyphIndex()));
    }
    kContextFormat1HeadLayout.Write(
        aStream,
        TContextFormat1Head{.format = 1,
                            .coverageOffset = aOptimizer->OptStoreCoverageField(
                                aStream, start, kContextFormat1HeadLayout, u"coverageOffset", &coverage),
                            .ruleSetCount = static_cast<uint16_t>(tree.Count())});
    for (TClassTreeItem* node : tree) {
        WriteUInt16BE(aStream, static_cast<uint16_t>(aOptimizer->OptStoreChainedSequenceRuleSet(
                                   aStream, aStream.Position(), TOffsetFormat::ofuint16, &node->Rules)));
    }
}

void TAbstractChainedContextLookupSub::FillFormat2Helper(TChainedContextFormat2Helper& aHelper) const {
    TGlyphClass* class0 = FeatureSet()->GlyphClasses()->Class0();
    for (TChainedSequenceKind kind : kChainedSequenceKinds) {
        HelperSequence(aHelper, kind).Add(class0);
    }
    for (TContextRule* rule : Rules()) {
        if (!rule->IsEmpty()) {
            aHelper.fInput->AddUnique(rule->Input().Items(0));
        }
    }
    for (TContextRule* rule : Rules()) {
        for (TChainedSequenceKind kind : kChainedSequenceKinds) {
            for (TGlyphClass* glyphClass : RuleSequence(*rule, kind)) {
                HelperSequence(aHelper, kind).AddUnique(glyphClass);
            }
        }
    }
    const TGlyphClassReferenceList* const exclusions[] = {&BackTrackExcl(), &InputExcl(), &LookAheadExcl()};
    for (int k = 0; k < 3; ++k) {
        for (TGlyphClass* glyphClass : *exclusions[k]) {
            HelperSequence(aHelper, kChainedSequenceKinds[k]).AddUnique(glyphClass);
        }
    }
}

void TAbstractChainedContextLookupSub::WriteFormat2(TStream& aStream, TTableOptimizer* aOptimizer) {
    TContextRuleList& rules = Rules();
    rules.SortByClass();
    const int64_t start = aStream.Position();
    TClassTree tree;
    rules.GetClassTree(tree);
    TChainedContextFormat2Helper helper(FeatureSet());
    FillFormat2Helper(helper);

    TOpenTypeCoverageTable coverage(FeatureSet());
    BuildCoverage(coverage);
    // Rules of class set 0 start at the glyphs "class0" accepts there, which the first input classes do
    // not list: without them in the coverage a shaper never tries those rules.
    if (tree.GetRuleList(helper.fInput->Items(0)) != nullptr) {
        AddClass0InputGlyphs(*this, *helper.fInput, coverage);
    }
    TChainedContextFormat2Head head;
    head.format = 2;
    head.coverageOffset = aOptimizer->OptStoreCoverageField(aStream, start, kChainedContextFormat2HeadLayout,
                                                            u"coverageOffset", &coverage);
    for (int k = 0; k < 3; ++k) {
        TOTClassDef classDef;
        WriteClassDefinition(HelperSequence(helper, kChainedSequenceKinds[k]), classDef);
        head.*kChainedClassDefOffsets[k] = aOptimizer->OptStoreClassDefinitionField(
            aStream, start, kChainedContextFormat2HeadLayout, kChainedClassDefFields[k], &classDef);
    }

    int32_t setCount = 0;
    for (int32_t i = 0; i < helper.fInput->Count(); ++i) {
        if (tree.GetRuleList(helper.fInput->Items(i)) != nullptr) {
            setCount = i + 1;
        }
    }
    head.chainedClassSeqRuleSetCount = static_cast<uint16_t>(setCount);
    kChainedContextFormat2HeadLayout.Write(aStream, head);
    for (int32_t i = 0; i < setCount; ++i) {
        if (TRuleList* setRules = tree.GetRuleList(helper.fInput->Items(i))) {
            aOptimizer->OptStoreInstantFormat2ClassSet(aStream, &helper, setRules);
        } else {
            WriteUInt16BE(aStream, 0);
        }
    }
}

void TAbstractChainedContextLookupSub::WriteFormat3(TStream& aStream, TTableOptimizer* aOptimizer) {
    // Format 3 holds one rule; writing only the first would lose the others without a word.
    if (Rules().Count() != 1) {
        throw EFeatureSetException(u"Cannot store format 3 with multiple rules!");
    }
    WriteFormat3Rule(aStream, aOptimizer, Rules().Items(0));
}

void TAbstractChainedContextLookupSub::WriteFormat3Rule(TStream& aStream, TTableOptimizer* aOptimizer,
                                                        const TContextRule* aRule) {
    kContextFormatLayout.Write(aStream, TSubtableFormat{3});
    for (TChainedSequenceKind kind : kChainedSequenceKinds) {
        const TGlyphClassReferenceList& sequence = RuleSequence(*aRule, kind);
        WriteUInt16BE(aStream, static_cast<uint16_t>(sequence.Count()));
        for (TGlyphClass* glyphClass : sequence) {
            TOpenTypeCoverageTable coverage(FeatureSet());
            glyphClass->BuildCoverageTable(coverage);
            WriteUInt16BE(aStream, static_cast<uint16_t>(aOptimizer->OptStoreCoverage(
                                       aStream, aStream.Position(), TOffsetFormat::ofuint16, &coverage)));
        }
    }
    WriteLookupRecords(aStream, aRule);
}

} // namespace qm
