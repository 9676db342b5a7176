#pragma once
// TLookupEditSuspension: the data under edit set aside while a modal tool (the subtable and rule
// managers, the code editor, the class manager) may free subtables and rules of the lookup. From its
// creation to its end the data shows no lookup, so whatever draws from it meanwhile draws nothing; at its
// end the lookup is selected again with the subtable and rule that were under edit when they still belong
// to it, else with its first ones. The item selection is dropped: it may name freed items.

#include <cstdint>

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TActiveData;
class TContextRule;

class TLookupEditSuspension {
public:
    explicit TLookupEditSuspension(TActiveData& aData);
    TLookupEditSuspension(const TLookupEditSuspension&) = delete;
    TLookupEditSuspension& operator=(const TLookupEditSuspension&) = delete;
    ~TLookupEditSuspension();

    TAbstractFeatureSetLookup* Lookup() const { return fLookup; }
    TAbstractFeatureSetLookupSub* LookupSub() const { return fLookupSub; }

private:
    void Reselect();

    TActiveData& fData;
    TAbstractFeatureSetLookup* fLookup;
    // Compared with the lookup's live subtables and rules only; never followed, as it may have been freed.
    TAbstractFeatureSetLookupSub* fLookupSub;
    TContextRule* fRule = nullptr;
};

} // namespace qm
