// One fuzz input as settings.json, loaded into the application settings (which restore the recent-file
// lists from their Base64 member as they load).
//
// Loading never raises. Settings that loaded completely must save to a file that loads again to the same
// settings, so that a second save writes the same bytes as the first (the session count, which every
// load counts up, is set back first). A load that stopped (text that is no JSON object) skips the step
// after loading, which the next load runs; from that save on, the bytes must not change. A finding is an
// exception that escapes, a save that writes no file, or a save that differs. QM_HOME is moved into a folder
// of the process, so the dialog folders that a load fills in and creates lie there.
#pragma once

#include "fuzz_reader_support.h"

#include "foundation/application_settings.h"
#include "rtl/strings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qm::fuzz {

inline std::u16string FuzzSettingsPath(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.string());
}

inline std::string FuzzSettingsInput(const uint8_t* data, size_t size) {
    static const bool homeMoved = [] {
        const std::filesystem::path home = TFuzzFolder::Path() / "home";
        std::filesystem::create_directories(home);
        return ::setenv("QM_HOME", home.c_str(), 1) == 0;
    }();
    if (!homeMoved) {
        return "QM_HOME cannot be set";
    }
    const std::filesystem::path input = TFuzzFolder::WriteFile("settings.json", data, size);
    std::string saves[3];
    bool loadCompleted = false;
    try {
        std::filesystem::path from = input;
        int32_t sessions = 0;
        for (int round = 0; round < 3; ++round) {
            TAppSettings settings;
            settings.LoadFromFile(FuzzSettingsPath(from));
            if (round == 0) {
                // The step after a load always fills this folder; it stays empty when the load stopped.
                loadCompleted = !settings.OpenDialogInitialDirTransform.empty();
                sessions = settings.SessionCount;
            }
            settings.SessionCount = sessions;
            const std::filesystem::path saved =
                TFuzzFolder::Path() / ("saved" + std::to_string(round) + ".json");
            std::error_code error;
            std::filesystem::remove(saved, error);
            settings.SaveToFile(FuzzSettingsPath(saved));
            saves[round] = TFuzzFolder::ReadFile(saved);
            if (saves[round].empty()) {
                return "saving the loaded settings wrote no file";
            }
            from = saved;
        }
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    if (loadCompleted && saves[1] != saves[0]) {
        return "the saved settings load to settings that save other bytes";
    }
    if (saves[2] != saves[1]) {
        return "a saved file of completely loaded settings loads to settings that save other bytes";
    }
    return {};
}

} // namespace qm::fuzz
