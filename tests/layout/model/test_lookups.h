#pragma once
// Test-only single, multiple and ligature substitution lookups, for the tests of context rules and of
// applying features to runs until the real lookups are built. They match as the real ones will and
// change the segment only through the shaping engine's store operations: a substituted glyph gets a new
// record in place of the old one, a ligature's record takes the place of its first component and the
// components go (marks that lay between them stay, after the ligature), and the last index touched is
// reported to the run index.
//
// Each subtable also notes the glyph positions it was applied at (Applied), so a test can see where a
// context rule's records went.

#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_name_data.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/script_segment.h"
#include "outline/gpos_anchor.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace qm::layout_test {

// The glyphs of the segment's records, in order.
inline std::vector<TGlyphContainer*> SegmentGlyphs(const TScriptSegment& aSegment) {
    std::vector<TGlyphContainer*> glyphs;
    for (const TGlyphPositioning* positioning : aSegment) {
        glyphs.push_back(positioning->fGlyph);
    }
    return glyphs;
}

// The part the three test subtables share: no classes to break or remove, nothing to show.
class TTestSubstitutionSub : public TAbstractFeatureSetLookupSub {
    QM_CLASS(TTestSubstitutionSub, TAbstractFeatureSetLookupSub)
public:
    TTestSubstitutionSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
        : TAbstractFeatureSetLookupSub(aFeatureSet, aParent) {}
    void BreakClass(TGlyphClass*) override {}
    void RemoveClass(TGlyphClass*) override {}
    void BuildExplorer(TOTLFExplorerGroup*, TGlyphContainer*, TGlyphClass*) override {}

    // The indexes the subtable applied at, in order.
    std::vector<int32_t> Applied;

protected:
    uint16_t LookupFlags() const { return Parent() != nullptr ? Parent()->Flags() : 0; }
    const TGlyphClass* LookupFilterClass() const {
        return Parent() != nullptr ? Parent()->FilterClass() : nullptr;
    }
};

// Single substitution: glyph to glyph.
class TTestSingleSub : public TTestSubstitutionSub {
    QM_CLASS(TTestSingleSub, TTestSubstitutionSub)
public:
    using TTestSubstitutionSub::TTestSubstitutionSub;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TTestSingleSub>(aFeatureSet, aParent);
    }

    std::vector<std::pair<TGlyphContainer*, TGlyphContainer*>> Items;
    // The record keeps its place and takes the new glyph, instead of giving way to a new record: for a
    // benchmark that times the matching of context rules over a long run, not the records' list.
    bool InPlace = false;

    bool Empty() const override { return Items.empty(); }
    int32_t ItemCount() const override { return static_cast<int32_t>(Items.size()); }
    // One naming source per substitution that produces the glyph: the replaced glyph.
    bool GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) override {
        bool found = false;
        for (const auto& [input, output] : Items) {
            if (aGlyphNameData != nullptr && output == aGlyphNameData->Glyph()) {
                aGlyphNameData->AddFromSingle()->Glyphs.Add(input);
                found = true;
            }
        }
        return found;
    }
    bool ApplyToRun(TScriptSegment* aSegment, int32_t aIndex, int32_t) override {
        if (aSegment->AtBreakPoint() || !aSegment->ValidIndex(aIndex)) {
            return false;
        }
        for (const auto& [input, output] : Items) {
            if (aSegment->Items(aIndex)->fGlyph == input) {
                Applied.push_back(aIndex);
                if (InPlace) {
                    aSegment->Items(aIndex)->fGlyph = output;
                    aSegment->UpdateRunIndex(aIndex);
                } else {
                    aSegment->StoreSubstitutionSingle(aIndex, nullptr, input, output);
                }
                return true;
            }
        }
        return false;
    }
};

// Multiple substitution: glyph to a sequence (an empty one deletes the glyph).
class TTestMultipleSub : public TTestSubstitutionSub {
    QM_CLASS(TTestMultipleSub, TTestSubstitutionSub)
public:
    using TTestSubstitutionSub::TTestSubstitutionSub;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TTestMultipleSub>(aFeatureSet, aParent);
    }

    std::vector<std::pair<TGlyphContainer*, std::vector<TGlyphContainer*>>> Items;

    bool Empty() const override { return Items.empty(); }
    int32_t ItemCount() const override { return static_cast<int32_t>(Items.size()); }
    bool ApplyToRun(TScriptSegment* aSegment, int32_t aIndex, int32_t) override {
        if (aSegment->AtBreakPoint() || !aSegment->ValidIndex(aIndex)) {
            return false;
        }
        for (const auto& [input, outputs] : Items) {
            if (aSegment->Items(aIndex)->fGlyph != input) {
                continue;
            }
            Applied.push_back(aIndex);
            aSegment->StoreSubstitutionMultiple(aIndex, nullptr, input, outputs);
            return true;
        }
        return false;
    }
};

// Ligature substitution: components (matched under the lookup's flags) to one glyph. Inside a context
// rule it takes no more components than the rule's input has left.
class TTestLigatureSub : public TTestSubstitutionSub {
    QM_CLASS(TTestLigatureSub, TTestSubstitutionSub)
public:
    using TTestSubstitutionSub::TTestSubstitutionSub;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TTestLigatureSub>(aFeatureSet, aParent);
    }

    std::vector<std::pair<std::vector<TGlyphContainer*>, TGlyphContainer*>> Items;

    bool Empty() const override { return Items.empty(); }
    int32_t ItemCount() const override { return static_cast<int32_t>(Items.size()); }
    // One naming source per ligature that produces the glyph: its components in order.
    bool GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) override {
        bool found = false;
        for (const auto& [components, ligature] : Items) {
            if (aGlyphNameData != nullptr && ligature == aGlyphNameData->Glyph()) {
                TGNDSubst* source = aGlyphNameData->AddFromLigature();
                for (TGlyphContainer* component : components) {
                    source->Glyphs.Add(component);
                }
                found = true;
            }
        }
        return found;
    }
    bool ApplyToRun(TScriptSegment* aSegment, int32_t aIndex, int32_t) override {
        if (aSegment->AtBreakPoint() || !aSegment->ValidIndex(aIndex)) {
            return false;
        }
        for (const auto& [components, ligature] : Items) {
            const int32_t count = static_cast<int32_t>(components.size());
            if (count == 0 || (aSegment->OperateRangeActive() && count > aSegment->OperateRangeLength())) {
                continue;
            }
            std::vector<int32_t> positions{aIndex};
            if (aSegment->Items(aIndex)->fGlyph != components[0]) {
                continue;
            }
            for (int32_t k = 1; k < count; ++k) {
                const int32_t next =
                    aSegment->GetNextCompGlyph(positions.back(), LookupFlags(), LookupFilterClass());
                if (next < 0 || aSegment->Items(next)->fGlyph != components[static_cast<size_t>(k)]) {
                    positions.clear();
                    break;
                }
                positions.push_back(next);
            }
            if (positions.empty()) {
                continue;
            }
            Applied.push_back(aIndex);
            std::vector<TGlyphPositioning*> records;
            for (int32_t position : positions) {
                records.push_back(aSegment->Items(position));
            }
            aSegment->StoreSubstitutionLigature(aIndex, nullptr, records, false, ligature);
            return true;
        }
        return false;
    }
};

// Pair adjustment: the first glyph of a pair (the next glyph the lookup's flags do not skip) gets a
// value; no second value record.
class TTestPairSub : public TTestSubstitutionSub {
    QM_CLASS(TTestPairSub, TTestSubstitutionSub)
public:
    using TTestSubstitutionSub::TTestSubstitutionSub;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TTestPairSub>(aFeatureSet, aParent);
    }

    struct TPair {
        TGlyphContainer* First;
        TGlyphContainer* Second;
        TOTGPOSValue Value;
    };
    std::vector<TPair> Items;

    bool Empty() const override { return Items.empty(); }
    int32_t ItemCount() const override { return static_cast<int32_t>(Items.size()); }
    bool ApplyToRun(TScriptSegment* aSegment, int32_t aIndex, int32_t) override {
        if (aSegment->AtBreakPoint() || !aSegment->ValidIndex(aIndex)) {
            return false;
        }
        const int32_t next = aSegment->GetNextCompGlyph(aIndex, LookupFlags(), LookupFilterClass());
        if (next < 0) {
            return false;
        }
        for (const TPair& pair : Items) {
            if (aSegment->Items(aIndex)->fGlyph == pair.First &&
                aSegment->Items(next)->fGlyph == pair.Second) {
                Applied.push_back(aIndex);
                aSegment->StorePair(aIndex, next, &pair, pair.First, pair.Second, pair.Value, TOTGPOSValue(),
                                    false);
                return true;
            }
        }
        return false;
    }
};

// Where an anchor of a test attachment lies; the subtable hands StoreMark a real anchor made from it.
struct TTestAnchor {
    int16_t X = 0;
    int16_t Y = 0;
};

// Mark-to-base attachment: a mark on the base before it, anchor on anchor.
class TTestMarkBaseSub : public TTestSubstitutionSub {
    QM_CLASS(TTestMarkBaseSub, TTestSubstitutionSub)
public:
    using TTestSubstitutionSub::TTestSubstitutionSub;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TTestMarkBaseSub>(aFeatureSet, aParent);
    }

    struct TAttachment {
        TGlyphContainer* Base;
        TTestAnchor BaseAnchor;
        TGlyphContainer* Mark;
        TTestAnchor MarkAnchor;
    };
    std::vector<TAttachment> Items;

    bool Empty() const override { return Items.empty(); }
    int32_t ItemCount() const override { return static_cast<int32_t>(Items.size()); }
    bool ApplyToRun(TScriptSegment* aSegment, int32_t aIndex, int32_t) override {
        if (aSegment->AtBreakPoint() || !aSegment->ValidIndex(aIndex)) {
            return false;
        }
        constexpr uint8_t kMarkToBase = 3;
        const int32_t base =
            aSegment->GetPrecedingBaseGlyph(aIndex, LookupFlags(), LookupFilterClass(), kMarkToBase);
        if (base < 0) {
            return false;
        }
        for (const TAttachment& item : Items) {
            if (aSegment->Items(aIndex)->fGlyph == item.Mark && aSegment->Items(base)->fGlyph == item.Base) {
                Applied.push_back(aIndex);
                TOTGPOSAnchor baseAnchor;
                baseAnchor.fXCoord = item.BaseAnchor.X;
                baseAnchor.fYCoord = item.BaseAnchor.Y;
                TOTGPOSAnchor markAnchor;
                markAnchor.fXCoord = item.MarkAnchor.X;
                markAnchor.fYCoord = item.MarkAnchor.Y;
                aSegment->StoreMark(base, aIndex, &item, &item, item.Base, item.Mark, 0, &baseAnchor,
                                    &markAnchor, false, false);
                return true;
            }
        }
        return false;
    }
};

// A lookup of a given kind whose subtables are of one test class.
template <class TSub, uint8_t Kind> class TTestSubstitutionLookup : public TAbstractFeatureSetLookup {
public:
    explicit TTestSubstitutionLookup(TOpenTypeFeatureSet* aFeatureSet)
        : TAbstractFeatureSetLookup(aFeatureSet) {}
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet) {
        return std::make_unique<TTestSubstitutionLookup>(aFeatureSet);
    }
    uint8_t GetLookupType() const override { return Kind; }
    TFeatureSetLookupSubClass GetSubTableClass() const override { return &TSub::Create; }

    // The first subtable, made when there is none.
    TSub& Sub() {
        if (SubTables().Count() == 0) {
            AddSubTable();
        }
        return static_cast<TSub&>(*SubTables().Items(0));
    }
};

using TTestSingleLookup = TTestSubstitutionLookup<TTestSingleSub, 11>;
using TTestMultipleLookup = TTestSubstitutionLookup<TTestMultipleSub, 12>;
using TTestLigatureLookup = TTestSubstitutionLookup<TTestLigatureSub, 14>;
using TTestPairLookup = TTestSubstitutionLookup<TTestPairSub, 2>;
using TTestMarkBaseLookup = TTestSubstitutionLookup<TTestMarkBaseSub, 3>;

// Lookups of the test classes appended to the feature set's lookups.
inline TTestSingleLookup*
AddTestSingleLookup(TOpenTypeFeatureSet& aSet,
                    std::initializer_list<std::pair<TGlyphContainer*, TGlyphContainer*>> aItems) {
    auto* lookup = static_cast<TTestSingleLookup*>(aSet.AddLookup(&TTestSingleLookup::Create));
    lookup->Sub().Items.assign(aItems.begin(), aItems.end());
    return lookup;
}

inline TTestMultipleLookup* AddTestMultipleLookup(TOpenTypeFeatureSet& aSet, TGlyphContainer* aInput,
                                                  std::vector<TGlyphContainer*> aOutputs) {
    auto* lookup = static_cast<TTestMultipleLookup*>(aSet.AddLookup(&TTestMultipleLookup::Create));
    lookup->Sub().Items.emplace_back(aInput, std::move(aOutputs));
    return lookup;
}

inline TTestLigatureLookup* AddTestLigatureLookup(TOpenTypeFeatureSet& aSet,
                                                  std::vector<TGlyphContainer*> aComponents,
                                                  TGlyphContainer* aLigature) {
    auto* lookup = static_cast<TTestLigatureLookup*>(aSet.AddLookup(&TTestLigatureLookup::Create));
    lookup->Sub().Items.emplace_back(std::move(aComponents), aLigature);
    return lookup;
}

} // namespace qm::layout_test
