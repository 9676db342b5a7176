/*
 * Keeps records and their registry in step: a record enters on construction and leaves on
 * destruction, and ReleaseAll frees what is left.
 */
#include "languages/framework/compiler_data.h"

#include <vector>

namespace qm {

TCompilerDataBase::TCompilerDataBase(TCompilerDataRegistry* aRegistry, TObjectExData* aSetObject)
    : fSetObject(aSetObject), fRegistry(aRegistry) {
    if (fRegistry != nullptr) {
        fRegistry->fItems.insert(this);
    }
}

TCompilerDataBase::~TCompilerDataBase() {
    if (fRegistry != nullptr) {
        fRegistry->fItems.erase(this);
    }
}

void TCompilerDataRegistry::ReleaseAll() {
    std::vector<TCompilerDataBase*> items(fItems.begin(), fItems.end());
    fItems.clear();
    for (TCompilerDataBase* data : items) {
        // Without this the destructor would go back to the registry for a record it has already
        // dropped.
        data->fRegistry = nullptr;
        if (data->fSetObject != nullptr && data->fSetObject->UserData() == data) {
            data->fSetObject->SetUserData(nullptr);
        }
        delete data;
    }
}

} // namespace qm
