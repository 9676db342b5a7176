#pragma once
// The concrete lookup classes as the feature set creates them: by lookup kind (AddLookup, CloneLookup)
// and by the OpenType lookup type number of a GSUB or GPOS table (the font reader, the extension
// lookups). The feature set reads these tables through its registry; this header is the one place the
// model reaches up into the lookups.

#include <cstdint>
#include <memory>
#include <span>

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeatureSet;

using TFeatureSetLookupClass = std::unique_ptr<TAbstractFeatureSetLookup> (*)(TOpenTypeFeatureSet*);

struct TStandardLookupClass {
    int32_t Kind;
    TFeatureSetLookupClass Class;
};

// The classes created by kind: 1 to 7, 11 to 15 and 17.
std::span<const TStandardLookupClass> StandardLookupClassesByKind();
// The class of a GSUB or GPOS lookup type; any type without a class of its own gives the table's unknown
// lookup class.
TFeatureSetLookupClass GSUBLookupClassOfType(int32_t aType);
TFeatureSetLookupClass GPOSLookupClassOfType(int32_t aType);

} // namespace qm
