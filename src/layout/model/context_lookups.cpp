#include "layout/model/context_lookups.h"

#include "fontcontainer/font_container.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/class_definition.h"
#include "layout/model/context_subtable_support.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"

#include <vector>

namespace qm {

TAbstractContextLookup::TAbstractContextLookup(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractContextBaseLookup(aFeatureSet) {}

TAbstractContextLookup::~TAbstractContextLookup() = default;

TAbstractContextLookupSub::TAbstractContextLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                     TAbstractFeatureSetLookup* aParent)
    : TAbstractContextBaseLookupSub(aFeatureSet, aParent) {}

TAbstractContextLookupSub::~TAbstractContextLookupSub() = default;

void TAbstractContextLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
    TAbstractContextBaseLookupSub::SaveToFontStream(aStream, aOptimizer);
    // Writing nothing would leave the lookup's offset pointing at whatever follows: the table would be
    // corrupt without a word.
    throw EFeatureSetException(u"Not implemented, should have been converted to Chained Context!");
}

void TAbstractContextLookupSub::LoadFromFontStream(TOpenTypeFeatureFontStream& aStream) {
    fReadBudget.Reset(aStream.Size());
    TAbstractContextBaseLookupSub::LoadFromFontStream(aStream);
}

bool TAbstractContextLookupSub::ReadRule(TOpenTypeFeatureFontStream& aStream, TContextRule* aRule,
                                         uint16_t aFirstGlyph) {
    fReadBudget.SpendRule(u"SequenceRule");
    const TFontContainer* font = FeatureSet()->FontContainer();
    if (font == nullptr || !font->ValidGlyphId(aFirstGlyph)) {
        // Every rule of a coverage glyph the font does not have is dropped: nothing to read.
        return false;
    }
    TContextRuleHead head;
    ReadContextRecord(aStream, kContextRuleHeadLayout, head, u"SequenceRule");
    const int32_t stored = head.glyphCount > 0 ? head.glyphCount - 1 : 0;
    const TBoundedReader inputSequence = TakeContextWords(aStream, stored, u"SequenceRule inputSequence");
    TGlyphClassList& classes = *FeatureSet()->GlyphClasses();
    bool result = true;
    for (int32_t i = 0; i < head.glyphCount; ++i) {
        int32_t id = i == 0 ? aFirstGlyph : inputSequence.ReadUnchecked<uint16_t>(2 * (i - 1));
        // As in the chained form: a glyph the font does not have drops the rule instead of matching
        // glyph 0; and every glyph is its single-glyph class, so two rules share the class of a glyph.
        if (!font->ValidGlyphId(id)) {
            result = false;
            id = 0;
        }
        aRule->Input().Add(classes.ForceByGlyphId(id));
    }
    ReadLookupRecords(aStream, aRule, head.seqLookupCount);
    // A glyphCount of 0 leaves the rule without input: it never matches, and no format writes it back.
    return result && head.glyphCount > 0;
}

void TAbstractContextLookupSub::ReadContextFormat2(TOpenTypeFeatureFontStream& aStream) {
    const int64_t start = aStream.Position();
    TContextFormat2Head head;
    ReadContextRecord(aStream, kContextFormat2HeadLayout, head);
    const uint16_t setCount = head.classSeqRuleSetCount;
    const std::vector<uint16_t> setOffsets = ReadContextWords(aStream, setCount, u"classSeqRuleSetOffsets");
    if (head.classDefOffset == 0) {
        RaiseError(u"ClassDef table offset is 0 ?");
    }
    TChainedContextFormat2Helper helper(FeatureSet());
    aStream.SeekOffset(start, head.classDefOffset, u"classDefOffset");
    TOTClassDef classDef;
    classDef.LoadFromStream(aStream);
    NormalizeClassDefinition(*this, classDef);
    ReadClassDefinition(classDef, *helper.fInput);
    for (int32_t i = 0; i < setCount; ++i) {
        if (setOffsets[static_cast<size_t>(i)] != 0) {
            aStream.SeekOffset(start, setOffsets[static_cast<size_t>(i)], u"classSeqRuleSetOffsets");
            ReadClassSet(aStream, &helper, i);
        }
    }
    // A class no rule uses still keeps its glyphs out of "class0": written again, a rule of "class0"
    // must not come to match them.
    ComputeExclusionClasses(helper);
    WarnNarrowContextCoverage(*this, aStream, start, head.coverageOffset, *helper.fInput);
}

void TAbstractContextLookupSub::ReadClassRule(TOpenTypeFeatureFontStream& aStream,
                                              TChainedContextFormat2Helper* aHelper, int32_t aClassIndex,
                                              TContextRule* aRule) {
    fReadBudget.SpendRule(u"ClassSequenceRule");
    TContextRuleHead head;
    ReadContextRecord(aStream, kContextRuleHeadLayout, head, u"ClassSequenceRule");
    const int32_t stored = head.glyphCount > 0 ? head.glyphCount - 1 : 0;
    const TBoundedReader inputSequence =
        TakeContextWords(aStream, stored, u"ClassSequenceRule inputSequence");
    const TGlyphClassReferenceList& classes = *aHelper->fInput;
    bool valid = true;
    for (int32_t i = 0; i < head.glyphCount; ++i) {
        const int32_t value = i == 0 ? aClassIndex : inputSequence.ReadUnchecked<uint16_t>(2 * (i - 1));
        if (!classes.ValidIndex(value)) {
            valid = false;
            continue;
        }
        aRule->Input().Add(classes.Items(value));
    }
    ReadLookupRecords(aStream, aRule, head.seqLookupCount);
    if (!valid) {
        // Failing the whole subtable for one bad value would lose its good rules; keeping a rule without
        // the position would match where the font's rule does not.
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

bool TAbstractContextLookupSub::ReadCoverageSequence(TOpenTypeFeatureFontStream& aStream,
                                                     int64_t aSubTableStart, TContextRule* aRule,
                                                     int32_t aCount) {
    RequireContextWords(aStream, aCount, u"SequenceContextFormat3 coverageOffsets");
    fReadBudget.SpendValues(aCount, u"SequenceContextFormat3 coverageOffsets");
    const std::vector<uint16_t> offsets =
        ReadContextWords(aStream, aCount, u"SequenceContextFormat3 coverageOffsets");
    const int64_t afterOffsets = aStream.Position();
    bool result = true;
    for (uint16_t offset : offsets) {
        aStream.SeekOffset(aSubTableStart, offset, u"SequenceContextFormat3 coverageOffsets");
        TGlyphClass* glyphClass = ContextClassOfCoverage(*this, aStream, false, fReadBudget);
        if (glyphClass == nullptr) {
            result = false;
            continue;
        }
        aRule->Input().Add(glyphClass);
    }
    aStream.SetPosition(afterOffsets);
    return result;
}

void TAbstractContextLookupSub::ReadContextFormat3(TOpenTypeFeatureFontStream& aStream) {
    const int64_t start = aStream.Position();
    TContextFormat3Head head;
    ReadContextRecord(aStream, kContextFormat3HeadLayout, head);
    auto rule = std::make_unique<TContextRule>(FeatureSet());
    // A coverage left without glyphs, or no coverage at all, gives no rule, as in the chained form: the
    // rule could never match.
    const bool valid = ReadCoverageSequence(aStream, start, rule.get(), head.glyphCount);
    ReadLookupRecords(aStream, rule.get(), head.seqLookupCount);
    if (valid && !rule->IsEmpty()) {
        Rules().Add(std::move(rule));
    }
}

} // namespace qm
