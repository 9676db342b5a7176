#pragma once
// Placeholder lookups of the layout-language parsers, and the small readers of glyph references they
// share.
//
// While a source is parsed, some lookups cannot have their final class yet: a lookup referenced before
// it is declared, a lookup of simple substitutions whose kind (single, multiple, alternate or ligature)
// follows from all its rules, and a context lookup that may end in GSUB or in GPOS. The parsers put a
// TCompilerLookup or a TCompilerLookupContext into the feature set for these and replace it with a real
// lookup once parsing is done. Both report lookup kind 0, which is how a parser tells a placeholder
// from a settled lookup.

#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_lookup_base.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace qm {

class TOpenTypeFeature;

enum class TCompilerLookupType : uint8_t { cltEmpty, cltReference, cltSimpleGSUB, cltContextRef };

enum class TLookupContextType : uint8_t { ctUnknown, ctGPOS, ctGSUB };

class TCompilerLookupSub : public TAbstractGSUBSimpleLookupSub {
    QM_CLASS(TCompilerLookupSub, TAbstractGSUBSimpleLookupSub)
public:
    TCompilerLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent);
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent);
};

class TCompilerLookup : public TAbstractGSUBSimpleLookup {
    QM_CLASS(TCompilerLookup, TAbstractGSUBSimpleLookup)
public:
    explicit TCompilerLookup(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);

    TFeatureSetLookupSubClass GetSubTableClass() const override;

    TCompilerLookupType CompilerLookupType() const { return fCompilerLookupType; }
    void SetCompilerLookupType(TCompilerLookupType aValue) { fCompilerLookupType = aValue; }

    // The one simple-substitution kind that can hold every item of every subtable: a single
    // substitution fits every kind, multiple, alternate and ligature items exclude one another. A
    // subtable without items counts as single; a lookup without subtables, or with items of two
    // excluding kinds, gives sitInvalid.
    TGSUBSimpleItemType DetermineItemType() const;
    // aLookup is cleared, takes this lookup's flags and gets one new subtable per subtable here, into
    // which that subtable's items move (this lookup's subtables are left empty).
    void AssignTo(TAbstractGSUBSimpleLookup* aLookup);

private:
    TCompilerLookupType fCompilerLookupType = TCompilerLookupType::cltEmpty;
};

class TCompilerLookupContext : public TAbstractContextBaseLookup {
    QM_CLASS(TCompilerLookupContext, TAbstractContextBaseLookup)
public:
    explicit TCompilerLookupContext(TOpenTypeFeatureSet* aFeatureSet);
    static std::unique_ptr<TAbstractFeatureSetLookup> Create(TOpenTypeFeatureSet* aFeatureSet);

    TLookupContextType LookupContextType() const { return fLookupContextType; }
    void SetLookupContextType(TLookupContextType aType) { fLookupContextType = aType; }

    // By the context type alone: before it is set, neither table.
    bool IsGPOS() const override;
    bool IsGSUB() const override;

private:
    TLookupContextType fLookupContextType = TLookupContextType::ctUnknown;
};

// A glyph index written as decimal digits only, 0 to 65535. False for any other text, also an empty
// one or one whose value is beyond 32 bits.
bool TryStrToUInt16(std::u16string_view aText, int32_t& aValue);
// A code point written "uni" (any letter case) and up to eight hexadecimal digits, the value not
// negative. False for any other text; without the prefix aValue is left as it is.
bool TryUniNameToCode(std::u16string_view aText, int32_t& aValue);

// Features as dictionary keys by identity: two distinct features with the same tag are two keys.
struct TTOpenTypeFeatureEqualityComparer {
    static bool Equals(const TOpenTypeFeature* aLeft, const TOpenTypeFeature* aRight) {
        return aLeft == aRight;
    }
    // The low 32 bits of the object's address.
    static uint32_t GetHashCode(const TOpenTypeFeature* aFeature) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(aFeature));
    }
    // As the hash and key-equality functions of a standard unordered container.
    size_t operator()(const TOpenTypeFeature* aFeature) const { return GetHashCode(aFeature); }
    bool operator()(const TOpenTypeFeature* aLeft, const TOpenTypeFeature* aRight) const {
        return Equals(aLeft, aRight);
    }
};

} // namespace qm
