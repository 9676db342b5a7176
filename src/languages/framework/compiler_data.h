#pragma once
// The record a layout parser attaches to each layout-model object it creates or meets by name: the
// source tokens that declared it and that first referred to it, so that the checks after parsing can
// point back into the source.
//
// The tokens die with the compiler's token list, while the objects live on in the returned feature set
// or in the open font. Every record therefore registers with the parser that made it, and the parser
// detaches and frees all that are left at the end of each parse; a record whose object is destroyed
// before (a placeholder lookup replaced by its real lookup) leaves the registry on its own.

#include "foundation/base_object.h"
#include "layout/model/feature_set_object.h"
#include "rtl/sets.h"

#include <cstdint>
#include <unordered_set>

namespace qm {

enum class TOTLFCompilerOption : uint8_t {
    loUnknownTagIsHint,
    loMissingGlyphIsWarning,
    loRemoveEmptyLookups,
    loRemoveEmptyFeatures,
    loUnreferencedItemIsWarning,
    loKeepUnreferencedLookups,
    loKeepUnreferencedFeatures,
    loKeepUnreferencedGroups,
    loGlyphNamesToFont
};
using TOTLFCompilerOptions = TSet<TOTLFCompilerOption, 16>;

enum class TCompilerDataState : uint8_t { udsReference, udsDeclared };

class TCompilerDataRegistry;

// The part of a record that does not depend on the language's token class.
class TCompilerDataBase : public TObjectEx {
    QM_CLASS(TCompilerDataBase, TObjectEx)
    friend class TCompilerDataRegistry;

public:
    TCompilerDataBase(TCompilerDataRegistry* aRegistry, TObjectExData* aSetObject);
    TCompilerDataBase(const TCompilerDataBase&) = delete;
    TCompilerDataBase& operator=(const TCompilerDataBase&) = delete;
    // Leaves the registry.
    ~TCompilerDataBase() override;

    // The model object whose user data this record is.
    TObjectExData* fSetObject;

private:
    TCompilerDataRegistry* fRegistry;
};

// Every record a parser made that is still alive.
class TCompilerDataRegistry {
public:
    TCompilerDataRegistry() = default;
    TCompilerDataRegistry(const TCompilerDataRegistry&) = delete;
    TCompilerDataRegistry& operator=(const TCompilerDataRegistry&) = delete;
    ~TCompilerDataRegistry() { ReleaseAll(); }

    // Each record is taken from its object's user data (where it still is the user data) and freed.
    void ReleaseAll();
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }

private:
    friend class TCompilerDataBase;
    std::unordered_set<TCompilerDataBase*> fItems;
};

template <class T> class TCompilerData : public TCompilerDataBase {
public:
    TCompilerData(TCompilerDataRegistry* aRegistry, T* aToken, TCompilerDataState aState,
                  TObjectExData* aSetObject)
        : TCompilerDataBase(aRegistry, aSetObject) {
        if (aState == TCompilerDataState::udsReference) {
            fRefToken = aToken;
        } else {
            fDeclToken = aToken;
        }
    }

    // The first reference to the object, and its declaration; either may be missing.
    T* fRefToken = nullptr;
    T* fDeclToken = nullptr;
};

} // namespace qm
