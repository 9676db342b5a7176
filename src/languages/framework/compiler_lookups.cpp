/*
 * Combines the kinds of simple substitutions over items and subtables into the one kind a final
 * lookup needs, and moves the collected items into that lookup. DetermineItemType folds the
 * subtables' results with the same rule that folds the items within a subtable, and AssignTo
 * leaves the placeholder's subtables empty. The context placeholder answers only by the type set
 * on it, and two free functions read glyph indexes and code points from text.
 */
#include "languages/framework/compiler_lookups.h"

#include "layout/model/lookup_subtable.h"
#include "rtl/strings.h"

namespace qm {

namespace {

// The kind that holds both the kinds so far (aState; sitInvalid while there are none) and aNext; false
// when no kind holds both, which ends the combination with sitInvalid.
bool CombineSimpleItemType(TGSUBSimpleItemType& aState, TGSUBSimpleItemType aNext) {
    using enum TGSUBSimpleItemType;
    switch (aNext) {
    case sitInvalid:
        aState = sitInvalid;
        return false;
    // A single substitution fits any kind already found, so it sets the state only when there is
    // none yet: a ligature followed by a single stays sitLigature.
    case sitSingle:
        if (aState == sitInvalid) {
            aState = sitSingle;
        }
        return true;
    case sitMultiple:
    case sitAlternate:
    case sitLigature:
        if (aState != sitInvalid && aState != sitSingle && aState != aNext) {
            aState = sitInvalid;
            return false;
        }
        aState = aNext;
        return true;
    }
    return true;
}

TGSUBSimpleItemType SubTableItemType(const TAbstractGSUBSimpleLookupSub& aSubTable) {
    const TGSUBSimpleList& items = aSubTable.Items();
    // Without this an empty subtable would give sitInvalid, and that would end the combination for
    // the whole lookup.
    if (items.Count() == 0) {
        return TGSUBSimpleItemType::sitSingle;
    }
    TGSUBSimpleItemType state = TGSUBSimpleItemType::sitInvalid;
    for (const TGSUBSimpleItem* item : items) {
        if (!CombineSimpleItemType(state, item->ItemType())) {
            break;
        }
    }
    return state;
}

} // namespace

TCompilerLookupSub::TCompilerLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
    : TAbstractGSUBSimpleLookupSub(aFeatureSet, aParent) {}

std::unique_ptr<TAbstractFeatureSetLookupSub> TCompilerLookupSub::Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                         TAbstractFeatureSetLookup* aParent) {
    return std::make_unique<TCompilerLookupSub>(aFeatureSet, aParent);
}

TCompilerLookup::TCompilerLookup(TOpenTypeFeatureSet* aFeatureSet) : TAbstractGSUBSimpleLookup(aFeatureSet) {}

std::unique_ptr<TAbstractFeatureSetLookup> TCompilerLookup::Create(TOpenTypeFeatureSet* aFeatureSet) {
    return std::make_unique<TCompilerLookup>(aFeatureSet);
}

TFeatureSetLookupSubClass TCompilerLookup::GetSubTableClass() const {
    return &TCompilerLookupSub::Create;
}

TGSUBSimpleItemType TCompilerLookup::DetermineItemType() const {
    TGSUBSimpleItemType state = TGSUBSimpleItemType::sitInvalid;
    const TFeatureSetLookupSubList& subTables = SubTables();
    for (int32_t i = 0; i < subTables.Count(); ++i) {
        const auto* subTable = static_cast<const TAbstractGSUBSimpleLookupSub*>(subTables.Items(i));
        // A subtable with a conflict of its own gives sitInvalid, which the combination refuses in
        // turn, so the state is already sitInvalid when the loop stops early.
        if (!CombineSimpleItemType(state, SubTableItemType(*subTable))) {
            break;
        }
    }
    return state;
}

void TCompilerLookup::AssignTo(TAbstractGSUBSimpleLookup* aLookup) {
    aLookup->Clear();
    aLookup->SetFlags(Flags());
    TFeatureSetLookupSubList& subTables = SubTables();
    for (int32_t i = 0; i < subTables.Count(); ++i) {
        // Neither cast is checked: the subtables that aLookup creates must derive from
        // TAbstractGSUBSimpleLookupSub too.
        auto* source = static_cast<TAbstractGSUBSimpleLookupSub*>(subTables.Items(i));
        auto* target = static_cast<TAbstractGSUBSimpleLookupSub*>(aLookup->AddSubTable());
        target->Items().AssignMove(source->Items());
    }
}

TCompilerLookupContext::TCompilerLookupContext(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractContextBaseLookup(aFeatureSet) {}

std::unique_ptr<TAbstractFeatureSetLookup> TCompilerLookupContext::Create(TOpenTypeFeatureSet* aFeatureSet) {
    return std::make_unique<TCompilerLookupContext>(aFeatureSet);
}

bool TCompilerLookupContext::IsGPOS() const {
    return fLookupContextType == TLookupContextType::ctGPOS;
}

bool TCompilerLookupContext::IsGSUB() const {
    return fLookupContextType == TLookupContextType::ctGSUB;
}

bool TryStrToUInt16(std::u16string_view aText, int32_t& aValue) {
    if (aText.empty()) {
        return false;
    }
    int64_t value = 0;
    for (const char16_t c : aText) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        value = value * 10 + (c - u'0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > INT32_MAX) {
            return false;
        }
    }
    // Written before the range test: 70000 gives false but leaves 70000 in aValue, so only the
    // result tells whether it is an index.
    aValue = static_cast<int32_t>(value);
    return aValue <= 0xFFFF;
}

bool TryUniNameToCode(std::u16string_view aText, int32_t& aValue) {
    if (aText.size() < 3 || !SameText(aText.substr(0, 3), u"uni")) {
        return false;
    }
    const std::u16string_view digits = aText.substr(3);
    const int64_t value = digits.size() > 8 ? -1 : HexDigitsToInt(digits, 0xFFFFFFFF);
    // Eight digits can set the top bit: FFFFFFFF turns into -1 and is refused by the test below,
    // while uni0041 gives 65.
    aValue = value < 0 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(value));
    return aValue >= 0;
}

} // namespace qm
