#pragma once
// TdmGlobal, the global module: the program's taskbar identity and jump list, and the taskbar button's
// progress, which follows the application progress.

#include "foundation/app_progress.h"
#include "ui/shell/taskbar.h"

#include <memory>
#include <string_view>

namespace qm {

inline constexpr std::u16string_view kApplicationUserModelId = u"Zantrel.Quillmoor.15";

class TdmGlobal : public IApplicationProcessListener {
public:
    explicit TdmGlobal(TTaskbarProgressSink aProgressSink = {}, TJumpListSink aJumpListSink = {});
    ~TdmGlobal() override;
    TdmGlobal(const TdmGlobal&) = delete;
    TdmGlobal& operator=(const TdmGlobal&) = delete;

    void ProgressBegin(TApplicationProgress* sender) override;
    void ProgressEnd(TApplicationProgress* sender) override;
    void ProgressChanged(TApplicationProgress* sender, const std::u16string& aAction,
                         int32_t aProgress) override;
    void ProgressStateChanged(TApplicationProgress* sender, TApplicationProgressState aState) override;

    TTaskbarProgress TaskbarProgress1;
    std::unique_ptr<TTaskBarJumpList> fJumpList;
};

} // namespace qm
