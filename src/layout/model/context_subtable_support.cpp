/*
 * Helps turn the context subtables of a font into rules over glyph classes. A budget, set from the
 * table size by Reset, is drawn down as rules and values are read and ends the read with an
 * exception once overspent. Raw glyph ids are brought to sorted, unique ids that the font has
 * before classes are built or looked up from them. Class 0 has no glyph list here: its members are
 * worked out as the glyphs that no input class from position 1 on holds, both to widen a coverage
 * and to check one against the rules.
 */
#include "layout/model/context_subtable_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/class_definition.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/glyph_id_list.h"
#include "rtl/format.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// Without a font container the count is 0, so normalizing drops every id and the per-glyph vectors
// are empty.
int32_t FontGlyphCount(const TAbstractContextBaseLookupSub& aSubTable) {
    const TFontContainer* font = aSubTable.FeatureSet()->FontContainer();
    return font != nullptr ? font->Count() : 0;
}

// Per glyph index of the font: whether a class of aInputClasses from position 1 on holds the glyph.
std::vector<bool> GlyphsInInputClasses(const TAbstractContextBaseLookupSub& aSubTable,
                                       const TGlyphClassReferenceList& aInputClasses) {
    std::vector<bool> held(static_cast<size_t>(FontGlyphCount(aSubTable)), false);
    // Position 0 stands for class 0, which callers derive as the complement of this result, so it
    // must not be marked here.
    for (int32_t i = 1; i < aInputClasses.Count(); ++i) {
        const TGlyphClass* glyphClass = aInputClasses.Items(i);
        if (glyphClass == nullptr) {
            continue;
        }
        for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
            const int32_t index = glyph != nullptr ? glyph->GlyphIndex() : -1;
            if (index >= 0 && index < static_cast<int32_t>(held.size())) {
                held[static_cast<size_t>(index)] = true;
            }
        }
    }
    return held;
}

} // namespace

void TContextReadBudget::Reset(int64_t aTableSize) {
    // A table of 1000 bytes gets the floor of 65536 rules, one of 200000 bytes gets 100000.
    fRulesLeft = std::max<int64_t>(65536, aTableSize / 2);
    // The floor is 4194304 values; the table size takes over above 262144 bytes.
    fValuesLeft = std::max<int64_t>(int64_t{1} << 22, 16 * aTableSize);
}

void TContextReadBudget::SpendRule(std::u16string_view aField) {
    // The count drops before the test, so with 65536 rules left the 65536th call still passes and
    // the next one throws.
    if (--fRulesLeft < 0) {
        throw EOTLFTableReaderException(
            Format(u"Failed to read context subtable: %s: the subtable reaches more rules than its table can "
                   u"hold",
                   {aField}));
    }
}

void TContextReadBudget::SpendValues(int64_t aCount, std::u16string_view aField) {
    // The remainder carries over between calls; using it up exactly is allowed.
    fValuesLeft -= aCount;
    if (fValuesLeft < 0) {
        throw EOTLFTableReaderException(
            Format(u"Failed to read context subtable: %s: the subtable reaches more glyphs, classes and "
                   u"records than its table can hold",
                   {aField}));
    }
}

// Rewrites the list in place: with 500 glyphs in the font, the ids 7, 3, 900, 7 become 3, 7.
void NormalizeContextGlyphIds(const TAbstractContextBaseLookupSub& aSubTable, TGlyphIdList& aIds) {
    const int32_t glyphCount = FontGlyphCount(aSubTable);
    // Equal ids cannot be told apart, so the order the sort leaves them in is of no matter.
    std::vector<uint16_t> ids(aIds.begin(), aIds.end());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    aIds.Clear();
    for (uint16_t id : ids) {
        if (id < glyphCount) {
            aIds.Add(id);
        }
    }
}

// Gives each glyph to one class at most, the lowest value winning: glyph 5 listed in classes 1 and
// 3 stays only in 1. Class 0 is left untouched.
void NormalizeClassDefinition(const TAbstractContextBaseLookupSub& aSubTable, TOTClassDef& aClassDef) {
    std::vector<bool> taken(static_cast<size_t>(FontGlyphCount(aSubTable)), false);
    for (int32_t value = 1; value < aClassDef.ClassCount(); ++value) {
        TGlyphIdList& ids = aClassDef.GetClass(value);
        NormalizeContextGlyphIds(aSubTable, ids);
        TGlyphIdList own;
        for (uint16_t id : ids) {
            // The id is a valid index because normalizing has just dropped those at or above the
            // glyph count.
            if (!taken[id]) {
                taken[id] = true;
                own.Add(id);
            }
        }
        ids = own;
    }
}

TGlyphClass* ContextClassOfCoverage(TAbstractContextBaseLookupSub& aSubTable,
                                    TOpenTypeFeatureFontStream& aStream, bool aSingleGlyphClass,
                                    TContextReadBudget& aBudget) {
    TOpenTypeCoverageTable coverage(aSubTable.FeatureSet());
    coverage.LoadFromStream(aStream);
    // Charged on the raw count, before duplicates and ids outside the font are dropped.
    aBudget.SpendValues(coverage.Count(), u"Coverage");
    NormalizeContextGlyphIds(aSubTable, coverage);
    // A coverage with no glyph of this font yields no class, so callers must handle nullptr.
    if (coverage.Count() == 0) {
        return nullptr;
    }
    TGlyphClassList& classes = *aSubTable.FeatureSet()->GlyphClasses();
    if (aSingleGlyphClass && coverage.Count() == 1) {
        return classes.ForceByGlyphId(coverage.Items(0));
    }
    std::unique_ptr<TGlyphClass> built = classes.AddGlyphClass(TGlyphClassSource::gcsFont, std::u16string());
    built->BuildFromCoverageTable(coverage);
    TGlyphClass* found = nullptr;
    // Ownership of the built class passes on here, so only found may be used afterwards. The class
    // was made with an empty name; one is generated only when the call returns true.
    if (classes.ForceByClass(std::move(built), found)) {
        classes.CreateUniqueContextClassName(found);
    }
    return found;
}

bool UsesClassWithoutGlyphs(const TContextRule& aRule, const TOpenTypeFeatureSet& aFeatureSet) {
    const TGlyphClass* class0 = aFeatureSet.GlyphClasses()->Class0();
    for (const TGlyphClassReferenceList* sequence :
         {&aRule.BackTrack(), &aRule.Input(), &aRule.LookAhead()}) {
        for (const TGlyphClass* glyphClass : *sequence) {
            // Class 0 is exempt whatever its own glyph count, and nil entries are passed over.
            if (glyphClass != nullptr && glyphClass != class0 && glyphClass->GlyphCount() == 0) {
                return true;
            }
        }
    }
    return false;
}

// In a font of 6 glyphs whose listed classes hold 1 and 2, a coverage of 1 becomes 0, 1, 3, 4, 5.
void AddClass0InputGlyphs(const TAbstractContextBaseLookupSub& aSubTable,
                          const TGlyphClassReferenceList& aInputClasses, TOpenTypeCoverageTable& aCoverage) {
    std::vector<bool> listed = GlyphsInInputClasses(aSubTable, aInputClasses);
    std::vector<bool> covered(listed.size(), false);
    for (uint16_t id : aCoverage) {
        if (id < covered.size()) {
            covered[id] = true;
        }
    }
    // Stops at 0xFFFF because a larger index would wrap in the cast to a 16-bit id.
    for (size_t id = 0; id < listed.size() && id <= 0xFFFF; ++id) {
        if (!listed[id] && !covered[id]) {
            aCoverage.Add(static_cast<uint16_t>(id));
        }
    }
    // The new ids were appended behind the existing ones, so the order has to be restored.
    aCoverage.SortByGlyphIndex();
}

// Compares the glyphs the rules can start with to the stored coverage and only logs the
// difference; rules and coverage stay as they are.
void WarnNarrowContextCoverage(TAbstractContextBaseLookupSub& aSubTable, TOpenTypeFeatureFontStream& aStream,
                               int64_t aSubTableStart, uint16_t aCoverageOffset,
                               const TGlyphClassReferenceList& aInputClasses) {
    // Loading the coverage moves the stream, so the caller's position is kept and put back.
    const int64_t resume = aStream.Position();
    aStream.SeekOffset(aSubTableStart, aCoverageOffset, u"coverageOffset");
    TOpenTypeCoverageTable coverage(aSubTable.FeatureSet());
    coverage.LoadFromStream(aStream);
    aStream.SetPosition(resume);

    const std::vector<bool> listed = GlyphsInInputClasses(aSubTable, aInputClasses);
    std::vector<bool> starts(listed.size(), false);
    const TGlyphClass* class0 = aSubTable.FeatureSet()->GlyphClasses()->Class0();
    for (const TContextRule* rule : aSubTable.Rules()) {
        // The empty test comes first, since a rule without input has no item 0.
        if (rule->IsEmpty() || rule->Input().Items(0) == nullptr) {
            continue;
        }
        const TGlyphClass* first = rule->Input().Items(0);
        if (first == class0) {
            // A rule starting with class 0 can start at each glyph that is in none of the listed
            // classes.
            for (size_t id = 0; id < listed.size(); ++id) {
                starts[id] = starts[id] || !listed[id];
            }
            continue;
        }
        for (const TGlyphContainer* glyph : first->Glyphs()) {
            const int32_t index = glyph != nullptr ? glyph->GlyphIndex() : -1;
            if (index >= 0 && index < static_cast<int32_t>(starts.size())) {
                starts[static_cast<size_t>(index)] = true;
            }
        }
    }
    // What stays marked is what the coverage lacks: starts 2, 3, 4 against a coverage of 3, 4
    // leave one missing glyph. The ids are not normalized here, hence the range test.
    for (uint16_t id : coverage) {
        if (id < starts.size()) {
            starts[id] = false;
        }
    }
    int32_t missing = 0;
    for (bool start : starts) {
        missing += start ? 1 : 0;
    }
    if (missing > 0) {
        aSubTable.LogWarning(u"Coverage table leaves out %d glyphs that the subtable's rules start with; the "
                             u"rules are read as starting at them too",
                             {missing});
    }
}

} // namespace qm
