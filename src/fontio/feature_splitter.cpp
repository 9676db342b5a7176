/*
 * Splits a feature set into a GSUB and a GPOS set, and reads facts from the bytes of layout
 * tables. During the split, fStack is the cursor: the walking methods set its fields, and
 * CopyToSet creates in the target set whatever they name, so a stale field would attach things in
 * the wrong place. fSplitHelper remembers which copy stands for which source object in each set,
 * so repeated visits extend one copy. Glyph classes come last because they depend on the final
 * lookup lists. The functions on table bytes need no splitter.
 */
#include "fontio/feature_splitter.h"

#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/layout_table_records.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/naming_helpers.h"
#include "layout/model/virtual_feature_set.h"
#include "rtl/streams.h"

#include <span>

namespace qm {

namespace {

constexpr uint32_t kSizeFeatureTag = FeatureTag("size");

} // namespace

// The lists the split fills are asked for membership once per lookup of every feature: a set per list
// keeps that from costing a pass over the list each time. A list that grew by other hands since is read
// again.
template <class TList, class TItem>
void TOpenTypeFeatureSplitter::AddUnlessListed(TList& aList, TItem* aItem) {
    // Kept per list address. A new record's count of -1 equals no real count, so the first use
    // reads the list. Later only the counts are compared: if 3 items were seen and the list now
    // has 4, it is read again. The lists may therefore only grow while the split runs.
    TListedItems& listed = fListed[&aList];
    if (listed.Count != aList.Count()) {
        listed.Items.clear();
        for (int32_t i = 0; i < aList.Count(); ++i) {
            listed.Items.insert(aList.Items(i));
        }
        listed.Count = aList.Count();
    }
    // The insert reports whether the item was new. Updating the count along with the list spares
    // the next call a second reading.
    if (listed.Items.insert(aItem).second) {
        aList.Add(aItem);
        listed.Count = aList.Count();
    }
}

// The feature set is dereferenced here for its font container, so it must not be null.
TOpenTypeFeatureSplitter::TOpenTypeFeatureSplitter(TOpenTypeFeatureSet* aFeatureSet)
    : fFeatureSet(aFeatureSet),
      fGPOSSet(std::make_unique<TVirtualOpenTypeFeatureSet>(aFeatureSet->FontContainer())),
      fGSUBSet(std::make_unique<TVirtualOpenTypeFeatureSet>(aFeatureSet->FontContainer())),
      fSplitHelper(std::make_unique<TJoinSplitHelper>()) {}

TOpenTypeFeatureSplitter::~TOpenTypeFeatureSplitter() = default;

void TOpenTypeFeatureSplitter::Split() {
    // Goes first, with nothing but a lookup on the stack, so that each set lists its lookups in
    // the model's order. When the later steps meet the same lookups through features, they find
    // them listed and add nothing.
    SplitLookups();
    SplitScripts();
    SplitVariations();
    // Nothing reads the class lists while the sets are filled, so each is made once from the final
    // lookups.
    AssignGlyphClasses(fGSUBSet.get());
    AssignGlyphClasses(fGPOSSet.get());
}

void TOpenTypeFeatureSplitter::AssignGlyphClasses(TVirtualOpenTypeFeatureSet* aSet) {
    // The references are kept on the source's own class list, which both sets share in turn.
    // Without clearing them, the classes counted for the first set would also be assigned to the
    // second.
    fFeatureSet->GlyphClasses()->ClearReferences();
    aSet->Lookups()->ReferenceClasses(true);
    aSet->GlyphClasses()->Clear();
    aSet->GlyphClasses()->AssignReferenced(*fFeatureSet->GlyphClasses());
}

TOpenTypeFeature* TOpenTypeFeatureSplitter::CopyFeature(TVirtualOpenTypeFeatureSet* aSet,
                                                        TOpenTypeFeature* aFeature, bool aAsSubstitute) {
    TAbstractFeatureSetObject* found = nullptr;
    // A source feature has at most one copy per set. The kind of copy is settled by the call that
    // makes it: when one exists already, aAsSubstitute has no effect.
    if (fSplitHelper->Find(aSet, aFeature, found)) {
        return static_cast<TOpenTypeFeature*>(found);
    }
    TOpenTypeFeature* copy =
        aAsSubstitute ? aSet->AddVarFeature(aFeature->Tag()) : aSet->AddFeature(aFeature->Tag());
    copy->SetName(aFeature->Name());
    TMemoryStream* params = aFeature->FeatureParams();
    if (params->Size() > 0) {
        copy->FeatureParams()->WriteBuffer(params->Memory(), params->Size());
        // Writing leaves the position at the end of the stream, so it is set back for whoever
        // reads the parameters next.
        copy->FeatureParams()->SetPosition(0);
    }
    fSplitHelper->Add(aSet, aFeature, copy);
    return copy;
}

void TOpenTypeFeatureSplitter::CopyToSet(TVirtualOpenTypeFeatureSet* aSet) {
    // Null fields skip their part: a lookup alone is just listed, and a feature without a script
    // is made without joining any language system. Where Script is set, Language must be set too,
    // because its tag is read without a test.
    const TSplitterStack& s = fStack;
    if (s.Lookup != nullptr) {
        AddUnlessListed(*aSet->Lookups(), s.Lookup);
    }
    TOpenTypeFeatureLanguage* language = nullptr;
    if (s.Script != nullptr) {
        TOpenTypeFeatureScript* script = aSet->Scripts()->FindByTag(s.Script->Tag());
        if (script == nullptr) {
            script = aSet->AddScript(s.Script->Tag());
        }
        if (s.DefLang) {
            language = script->DefaultLanguage();
            // The default language system is created under DefaultLanguageTag and then takes the
            // tag that the source's one carries.
            if (language == nullptr) {
                language = script->AddLanguage(DefaultLanguageTag);
                language->SetTag(s.Language->Tag());
            }
        } else {
            language = script->Languages()->ForceByEnum(s.Language->Tag().Signature);
        }
    }
    if (s.Feature == nullptr) {
        return;
    }
    // Only the To side of a substitution is made as a substitute feature. While the F side is
    // copied, Variation is set too but FeatureTo is false, so F becomes an ordinary feature.
    TOpenTypeFeature* feature = CopyFeature(aSet, s.Feature, s.Variation != nullptr && s.FeatureTo);
    if (language != nullptr) {
        AddUnlessListed(*language->Features(), feature);
        const TLayoutTableKind table =
            aSet == fGSUBSet.get() ? TLayoutTableKind::ltkGSUB : TLayoutTableKind::ltkGPOS;
        // The test compares source objects, but the copy is what gets stored: the new language
        // system must refer to features of its own set.
        if (s.Language->RequiredFeature(table) == s.Feature) {
            language->SetRequiredFeature(table, feature);
        }
    }
    if (s.Lookup != nullptr) {
        AddUnlessListed(*feature->Lookups(), s.Lookup);
    }
    if (s.Variation == nullptr) {
        return;
    }
    TAbstractFeatureSetObject* found = nullptr;
    TOpenTypeFeatureVariation* variation = nullptr;
    // The variation's copy is made when the first piece of it reaches this set. Later pieces find
    // it, so its conditions are assigned once.
    if (fSplitHelper->Find(aSet, s.Variation, found)) {
        variation = static_cast<TOpenTypeFeatureVariation*>(found);
    } else {
        variation = aSet->Variations()->AddVariation();
        variation->Conditions()->Assign(*s.Variation->Conditions());
        fSplitHelper->Add(aSet, s.Variation, variation);
    }
    // The substitution is recorded on the first visit from its To side; further lookups of the
    // substitute only extend the feature's copy. CopyFeature finds the F feature's copy here, or
    // makes one without lookups.
    if (s.FeatureTo && !fSplitHelper->Find(aSet, s.VarSub, found)) {
        TOpenTypeFeature* from = CopyFeature(aSet, s.VarSub->FeatureFrom(), false);
        fSplitHelper->Add(aSet, s.VarSub, variation->Substitutions()->AddSubstitution(from, feature));
    }
}

void TOpenTypeFeatureSplitter::SplitLookup(TAbstractFeatureSetLookup* aLookup) {
    fStack.Lookup = aLookup;
    // The decision is made per lookup, so a feature with lookups of both tables gets a copy in
    // both sets, each with its own share. A lookup of neither table reaches no set.
    if (aLookup->IsGPOS()) {
        CopyToSet(fGPOSSet.get());
    } else if (aLookup->IsGSUB()) {
        CopyToSet(fGSUBSet.get());
    }
}

void TOpenTypeFeatureSplitter::SplitLookups() {
    fStack = TSplitterStack();
    for (TAbstractFeatureSetLookup* lookup : *fFeatureSet->Lookups()) {
        SplitLookup(lookup);
    }
}

void TOpenTypeFeatureSplitter::SplitScripts() {
    for (TOpenTypeFeatureScript* script : *fFeatureSet->Scripts()) {
        SplitScript(script);
    }
}

void TOpenTypeFeatureSplitter::SplitScript(TOpenTypeFeatureScript* aScript) {
    fStack.Script = aScript;
    SplitLanguage(aScript->DefaultLanguage(), true);
    for (TOpenTypeFeatureLanguage* language : *aScript->Languages()) {
        SplitLanguage(language, false);
    }
}

void TOpenTypeFeatureSplitter::SplitLanguage(TOpenTypeFeatureLanguage* aLanguage, bool aDefault) {
    // A script may have no default language system.
    if (aLanguage == nullptr) {
        return;
    }
    fStack.Language = aLanguage;
    fStack.DefLang = aDefault;
    for (TOpenTypeFeature* feature : *aLanguage->Features()) {
        SplitFeature(feature);
    }
}

void TOpenTypeFeatureSplitter::SplitFeature(TOpenTypeFeature* aFeature) {
    fStack.Feature = aFeature;
    // The last lookup handled is still on the stack. Left there, it would be attached to this
    // feature by the copy for "size" just below.
    fStack.Lookup = nullptr;
    // A "size" feature carries its data in its parameters and may have no lookups, so the loop
    // below alone might never copy it.
    if (aFeature->Tag().Signature == kSizeFeatureTag && aFeature->FeatureParams()->Size() > 0) {
        CopyToSet(fGPOSSet.get());
    }
    for (TAbstractFeatureSetLookup* lookup : *aFeature->Lookups()) {
        SplitLookup(lookup);
    }
}

void TOpenTypeFeatureSplitter::SplitVariations() {
    fStack.Script = nullptr;
    for (TOpenTypeFeatureVariation* variation : *fFeatureSet->Variations()) {
        for (TVarFeatureSubstitution* substitution : *variation->Substitutions()) {
            SplitVarSubstitution(variation, substitution);
        }
    }
    for (TVirtualOpenTypeFeatureSet* set : {fGSUBSet.get(), fGPOSSet.get()}) {
        TOpenTypeFeatureVariationList& variations = *set->Variations();
        variations.CleanUp();
        // A record whose substitutions all act in the other table substitutes nothing here, yet as the
        // first record that matches it would keep a later one of this table from applying.
        for (int32_t i = variations.Count() - 1; i >= 0; --i) {
            if (variations.Items(i)->Substitutions()->Count() == 0) {
                variations.Delete(i);
            }
        }
    }
}

void TOpenTypeFeatureSplitter::PlaceReplacedFeature(TOpenTypeFeature* aFrom, TOpenTypeFeature* aTo) {
    // Either side counts. If F has only GSUB lookups and its substitute only GPOS ones, F is
    // placed in both sets, so that the GPOS set also has a feature for the substitution to
    // replace.
    const auto has = [&](TLookupType aType) {
        return aFrom->Lookups()->ContainsLookupType(aType) || aTo->Lookups()->ContainsLookupType(aType);
    };
    if (has(TLookupType::ltGSUB)) {
        CopyToSet(fGSUBSet.get());
    }
    if (has(TLookupType::ltGPOS)) {
        CopyToSet(fGPOSSet.get());
    }
}

void TOpenTypeFeatureSplitter::SplitVarSubstitution(TOpenTypeFeatureVariation* aVariation,
                                                    TVarFeatureSubstitution* aSubstitution) {
    TOpenTypeFeature* from = aSubstitution->FeatureFrom();
    TOpenTypeFeature* to = aSubstitution->FeatureTo();
    // A substitution that lacks either side is skipped.
    if (from == nullptr || to == nullptr) {
        return;
    }
    // With no variation and no lookup on the stack, the placing calls below create only scripts,
    // language systems and the F feature.
    fStack = TSplitterStack();
    fStack.Feature = from;
    // F goes into the language systems that list it, in every set where the variation can act, also
    // when F itself has no lookups of that table.
    for (TOpenTypeFeatureScript* script : *fFeatureSet->Scripts()) {
        fStack.Script = script;
        TOpenTypeFeatureLanguage* defaultLanguage = script->DefaultLanguage();
        if (defaultLanguage != nullptr && defaultLanguage->Features()->IndexOf(from) >= 0) {
            fStack.Language = defaultLanguage;
            fStack.DefLang = true;
            PlaceReplacedFeature(from, to);
        }
        for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
            if (language->Features()->IndexOf(from) >= 0) {
                fStack.Language = language;
                fStack.DefLang = false;
                PlaceReplacedFeature(from, to);
            }
        }
    }
    // With the script cleared, the copies that follow join no language system. The substitute must
    // not be listed in one, since it is reached only through the variation.
    fStack.Script = nullptr;
    fStack.Language = nullptr;
    fStack.DefLang = false;
    fStack.Variation = aVariation;
    fStack.VarSub = aSubstitution;
    fStack.FeatureTo = false;
    SplitFeature(from);
    fStack.FeatureTo = true;
    SplitFeature(to);
    fStack = TSplitterStack();
}

namespace {

// The longest glyph context a written GSUB or GPOS table's lookups look at (OS/2 usMaxContext), read
// from the table's bytes so that it describes exactly what was written: 1 for single positioning and
// single, multiple and alternate substitution, 2 for pair positioning, the component count of
// ligatures, the input (plus lookahead for chained and reverse rules) of contextual rules; extension
// subtables count as what they wrap, and the attachment lookups (cursive and mark) not at all. An
// offset that leads outside the table adds nothing.
class TMaxContextReader {
public:
    // Size is not const, hence the cast; the bytes are only read. The span does not own them, so
    // the stream must outlive the reader and stay unchanged.
    TMaxContextReader(const TMemoryStream& aTable, bool aGPOS)
        : fTable(std::span<const uint8_t>(static_cast<const uint8_t*>(aTable.Memory()),
                                          static_cast<size_t>(const_cast<TMemoryStream&>(aTable).Size()))),
          fGPOS(aGPOS) {}

    int32_t MaxContext() const {
        int64_t lookupList = 0;
        int32_t result = 0;
        // The header holds the lookup list's offset at byte 8, in GSUB and GPOS alike.
        if (!Offset16(0, 8, lookupList)) {
            return 0;
        }
        const int32_t lookupCount = U16OrZero(lookupList);
        for (int32_t i = 0; i < lookupCount; ++i) {
            int64_t lookup = 0;
            // A lookup starts with six bytes: type, flags and subtable count, with the subtable
            // offsets after them. One bad lookup is passed over and the others still count. The
            // index is widened to 64 bits before the address is computed.
            if (!Offset16(lookupList, 2 + 2 * int64_t(i), lookup) || !Inside(lookup, 6)) {
                continue;
            }
            const int32_t type = U16OrZero(lookup);
            const int32_t subTableCount = U16OrZero(lookup + 4);
            for (int32_t k = 0; k < subTableCount; ++k) {
                int64_t subTable = 0;
                if (Offset16(lookup, 6 + 2 * int64_t(k), subTable)) {
                    result = std::max(result, OfSubTable(type, subTable));
                }
            }
        }
        return result;
    }

private:
    bool Inside(int64_t aAt, int64_t aLength) const { return fTable.Fits(aAt, aLength); }
    // The uint16 at aAt, or 0 where the table does not hold one.
    int32_t U16OrZero(int64_t aAt) const {
        // Since a failed read gives 0, a count that lies outside the table simply ends its loop.
        uint16_t value = 0;
        fTable.TryRead(aAt, value);
        return value;
    }
    // The non-NULL 16-bit offset at aBase + aField, counted from aBase.
    bool Offset16(int64_t aBase, int64_t aField, int64_t& aTarget) const {
        if (!Inside(aBase + aField, 2)) {
            return false;
        }
        // For a base of 100 and a field of 8, a stored 20 is read at 108 and leads to 120. The
        // target is set even when the result is false, so callers must test the result first.
        const int32_t offset = U16OrZero(aBase + aField);
        aTarget = aBase + offset;
        return offset != 0 && Inside(aTarget, 2);
    }

    int32_t OfSubTable(int32_t aType, int64_t aAt) const {
        const int32_t format = U16OrZero(aAt);
        // Type numbers mean different things in the two tables, which is why each test also looks
        // at fGPOS.
        if (fGPOS ? aType == 1 : (aType >= 1 && aType <= 3)) {
            return 1;
        }
        if (fGPOS && aType == 2) {
            return 2;
        }
        if (!fGPOS && aType == 4) {
            return Ligatures(aAt);
        }
        if (aType == (fGPOS ? 7 : 5)) {
            return Contextual(aAt, format, false);
        }
        if (aType == (fGPOS ? 8 : 6)) {
            return Contextual(aAt, format, true);
        }
        if (aType == (fGPOS ? 9 : 7)) {
            // An extension subtable takes eight bytes: format, wrapped type and a 32-bit offset
            // counted from the subtable itself.
            if (format != 1 || !Inside(aAt, 8)) {
                return 0;
            }
            // The offset is joined from two 16-bit halves: 1 and 16 give 65552.
            const int64_t offset = int64_t(U16OrZero(aAt + 4)) << 16 | U16OrZero(aAt + 6);
            const int32_t wrapped = U16OrZero(aAt + 2);
            // An extension never wraps another extension.
            return offset != 0 && wrapped != aType && Inside(aAt + offset, 2)
                       ? OfSubTable(wrapped, aAt + offset)
                       : 0;
        }
        if (!fGPOS && aType == 8 && format == 1) {
            // The substitute count and the lookahead count.
            const int64_t lookaheadAt = aAt + 4 + 2 * int64_t(U16OrZero(aAt + 4)) + 2;
            const int32_t lookahead = U16OrZero(lookaheadAt);
            return U16OrZero(lookaheadAt + 2 + 2 * int64_t(lookahead)) + lookahead;
        }
        return 0;
    }

    int32_t Ligatures(int64_t aAt) const {
        int32_t result = 0;
        // Set offsets count from the subtable, ligature offsets from their set. In a ligature the
        // component count follows the glyph id, at byte 2, and includes the first glyph, so a
        // ligature of f, f and i gives 3.
        const int32_t setCount = U16OrZero(aAt + 4);
        for (int32_t i = 0; i < setCount; ++i) {
            int64_t set = 0;
            if (!Offset16(aAt, 6 + 2 * int64_t(i), set)) {
                continue;
            }
            const int32_t count = U16OrZero(set);
            for (int32_t k = 0; k < count; ++k) {
                int64_t ligature = 0;
                if (Offset16(set, 2 + 2 * int64_t(k), ligature)) {
                    result = std::max(result, U16OrZero(ligature + 2));
                }
            }
        }
        return result;
    }

    // A rule's length: glyphCount for a plain rule, inputGlyphCount + lookaheadGlyphCount for a chained
    // one.
    int32_t RuleLength(int64_t aAt, bool aChained) const {
        // The count of a plain rule includes the first glyph, although that glyph is not in the
        // rule's own list.
        if (!aChained) {
            return U16OrZero(aAt);
        }
        // With 1 backtrack, 3 input and 2 lookahead glyphs, the input count is at byte 4, the two
        // listed input glyphs at 6 and 8, and the lookahead count at 10; the result is 5.
        const int64_t inputAt = aAt + 2 + 2 * int64_t(U16OrZero(aAt));
        const int32_t input = U16OrZero(inputAt);
        // A rule lists its input from the second glyph on.
        return input + U16OrZero(inputAt + 2 + 2 * int64_t(std::max(input - 1, 0)));
    }

    int32_t Contextual(int64_t aAt, int32_t aFormat, bool aChained) const {
        // Format 3 holds a single rule in the subtable itself, so there are no sets to walk.
        if (aFormat == 3) {
            if (!aChained) {
                return U16OrZero(aAt + 2);
            }
            // format, backtrackGlyphCount and its coverages, inputGlyphCount and one coverage per input
            // glyph, lookaheadGlyphCount.
            const int64_t inputAt = aAt + 4 + 2 * int64_t(U16OrZero(aAt + 2));
            // With 1 backtrack, 2 input and 1 lookahead coverages, this count is at byte 6 and the
            // lookahead count at 12, which gives 3. The first input glyph has a coverage here, so
            // nothing is subtracted as in RuleLength.
            const int32_t input = U16OrZero(inputAt);
            return input + U16OrZero(inputAt + 2 + 2 * int64_t(input));
        }
        if (aFormat != 1 && aFormat != 2) {
            return 0;
        }
        // The set count follows the coverage and, for format 2, one class definition or three.
        const int64_t countAt = aAt + 4 + (aFormat == 2 ? (aChained ? 6 : 2) : 0);
        int32_t result = 0;
        // This count is at byte 4 in format 1, at 6 in plain format 2 and at 10 in chained format
        // 2.
        const int32_t setCount = U16OrZero(countAt);
        for (int32_t i = 0; i < setCount; ++i) {
            int64_t set = 0;
            // Set offsets count from the subtable, hence the subtraction. A glyph or class without
            // rules may have a NULL offset and is skipped.
            if (!Offset16(aAt, countAt - aAt + 2 + 2 * int64_t(i), set)) {
                continue;
            }
            const int32_t ruleCount = U16OrZero(set);
            for (int32_t k = 0; k < ruleCount; ++k) {
                int64_t rule = 0;
                if (Offset16(set, 2 + 2 * int64_t(k), rule)) {
                    result = std::max(result, RuleLength(rule, aChained));
                }
            }
        }
        return result;
    }

    TBoundedReader fTable;
    bool fGPOS;
};

} // namespace

int32_t WrittenLayoutMaxContext(const TMemoryStream& aTable, bool aGPOS) {
    return TMaxContextReader(aTable, aGPOS).MaxContext();
}

bool LayoutTableListsDefaultScript(const TMemoryStream& aTable) {
    TMemoryStream& data = const_cast<TMemoryStream&>(aTable);
    if (data.Size() == 0) {
        return false;
    }
    const TBoundedReader table(std::span<const uint8_t>(data.Memory(), static_cast<size_t>(data.Size())));
    TLayoutTableHeader header;
    TLayoutListHead list;
    // TryReadRecord returns an empty result on success. The header has to be read first, because
    // it supplies the script list's offset.
    if (!table.TryReadRecord(0, kLayoutTableHeaderLayout, header).empty() ||
        !table.TryReadRecord(header.scriptListOffset, kScriptListHeadLayout, list).empty()) {
        return false;
    }
    for (int64_t i = 0; i < list.count; ++i) {
        TLayoutTagRecord record;
        const int64_t at =
            header.scriptListOffset + kScriptListHeadLayout.Size + i * kScriptRecordLayout.Size;
        // A record beyond the end stops the search, whatever the count promises; a DFLT record
        // before that point has already been found.
        if (!table.TryReadRecord(at, kScriptRecordLayout, record).empty()) {
            return false;
        }
        if (TagSortKey(record.tag) == ScriptTag("DFLT")) {
            return true;
        }
    }
    return false;
}

void KeepDefaultScript(TOpenTypeFeatureSet& aSplit, const TMemoryStream* aRead) {
    // The null test must come before the bytes are read. A DFLT script that survived the split is
    // left as it is.
    if (aRead == nullptr || !LayoutTableListsDefaultScript(*aRead) ||
        aSplit.Scripts()->FindByEnum(ScriptTag("DFLT")) != nullptr) {
        return;
    }
    aSplit.Scripts()->ForceByEnum(ScriptTag("DFLT"))->ForceLanguage(DefaultLanguageTag);
    // OpenType keeps script records in tag order, so the list is sorted again after the addition.
    aSplit.Scripts()->SortByName();
}

} // namespace qm
