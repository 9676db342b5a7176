/*
 * Owns the start-up modules through unique_ptr members and publishes raw, non-owning pointers to
 * five of them as globals. Each publishing setter takes ownership first and then copies the
 * pointer from the member, so a null argument leaves the global null too. The module passed to
 * SetGlobalNon has no global and is reached through GlobalNon().
 */
#include "ui/shell/shell_modules.h"

#include "fontdata/unicode/global_font_data.h"
#include "ui/shell/global_module.h"
#include "ui/shell/image_module.h"
#include "ui/shell/indicator_module.h"
#include "ui/shell/media_module.h"
#include "ui/shell/resource_module.h"

namespace qm {

TdmMedia* dmMedia = nullptr;
TResourceModule* ResourceModule = nullptr;
TdmGlobal* dmGlobal = nullptr;
Tdm* dm = nullptr;
TDMFMX* DMFMX = nullptr;

TShellModules::TShellModules() = default;

TShellModules::~TShellModules() {
    // Each global is cleared before its module is freed, so code running during that destruction
    // finds null there, not a pointer to a dying object.
    DMFMX = nullptr;
    fIndicators.reset();
    dm = nullptr;
    fImages.reset();
    dmGlobal = nullptr;
    fGlobal.reset();
    fGlobalNon.reset();
    ResourceModule = nullptr;
    fResources.reset();
    dmMedia = nullptr;
    fMedia.reset();
}

void TShellModules::SetMedia(std::unique_ptr<TdmMedia> aModule) {
    fMedia = std::move(aModule);
    dmMedia = fMedia.get();
}

void TShellModules::SetResources(std::unique_ptr<TResourceModule> aModule) {
    fResources = std::move(aModule);
    ResourceModule = fResources.get();
}

void TShellModules::SetGlobalNon(std::unique_ptr<TdmGlobalNon> aModule) {
    fGlobalNon = std::move(aModule);
}

void TShellModules::SetGlobal(std::unique_ptr<TdmGlobal> aModule) {
    fGlobal = std::move(aModule);
    dmGlobal = fGlobal.get();
}

void TShellModules::SetImages(std::unique_ptr<Tdm> aModule) {
    fImages = std::move(aModule);
    dm = fImages.get();
}

void TShellModules::SetIndicators(std::unique_ptr<TDMFMX> aModule) {
    fIndicators = std::move(aModule);
    DMFMX = fIndicators.get();
}

} // namespace qm
