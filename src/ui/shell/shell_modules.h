#pragma once
// The process-wide modules of the editor, made in a fixed order at start-up (the media module first, the
// others one per tick of the splash window) and freed together when the program ends. Each global
// reference is null until its module exists.

#include <memory>

namespace qm {

class TdmMedia;
class TResourceModule;
class TdmGlobalNon;
class TdmGlobal;
class Tdm;
class TDMFMX;

extern TdmMedia* dmMedia;
extern TResourceModule* ResourceModule;
extern TdmGlobal* dmGlobal;
extern Tdm* dm;
extern TDMFMX* DMFMX;

// Owns the modules; its destructor frees them last to first and clears the global references.
class TShellModules {
public:
    TShellModules();
    ~TShellModules();
    TShellModules(const TShellModules&) = delete;
    TShellModules& operator=(const TShellModules&) = delete;

    void SetMedia(std::unique_ptr<TdmMedia> aModule);
    void SetResources(std::unique_ptr<TResourceModule> aModule);
    void SetGlobalNon(std::unique_ptr<TdmGlobalNon> aModule);
    void SetGlobal(std::unique_ptr<TdmGlobal> aModule);
    void SetImages(std::unique_ptr<Tdm> aModule);
    void SetIndicators(std::unique_ptr<TDMFMX> aModule);

    TdmMedia* Media() const { return fMedia.get(); }
    TResourceModule* Resources() const { return fResources.get(); }
    TdmGlobalNon* GlobalNon() const { return fGlobalNon.get(); }
    TdmGlobal* Global() const { return fGlobal.get(); }
    Tdm* Images() const { return fImages.get(); }
    TDMFMX* Indicators() const { return fIndicators.get(); }

private:
    std::unique_ptr<TdmMedia> fMedia;
    std::unique_ptr<TResourceModule> fResources;
    std::unique_ptr<TdmGlobalNon> fGlobalNon;
    std::unique_ptr<TdmGlobal> fGlobal;
    std::unique_ptr<Tdm> fImages;
    std::unique_ptr<TDMFMX> fIndicators;
};

} // namespace qm
