#pragma once
// TSystemUtils: where things are, what the program and the system are, launching documents and
// programs, deleting and replacing files, and valid or unique file names.
//
// Folders follow the XDG base directories, each with the product's own folder names under it:
//   application data (settings)          $XDG_CONFIG_HOME or ~/.config
//   all users' data, error reports       $XDG_STATE_HOME or ~/.local/state
//   documents (personal fonts)           $XDG_DOCUMENTS_DIR or ~/Documents
//   fonts                                ~/.local/share/fonts
// When QM_HOME is set, every one of them lies under it instead of the home folder (the XDG variables
// are then ignored), so that tests run in a folder of their own.
//
// The program's data folder is "resources" beside the program file, or a "resources" folder found
// walking up from it (a build tree), or "../share/quillmoor" (an installation).
//
// Paths use "/"; AppPath and ErrorFolder end in "/", every other folder does not. The queries never
// raise: they answer the empty text, the fallback version, -1 or False. Programs are started with an
// argument array, never through a shell; documents, folders and addresses open through xdg-open.
//
// Every operation keeps no state of its own and may be called from any thread, except the launching
// ones, which may show a message dialog and belong on the main thread.

#include "platform/shell_services.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The run-time library's error for a file that does not exist.
QM_DECLARE_EXCEPTION(EFileNotFoundException, Exception)

// Folder names of the product.
inline constexpr std::u16string_view kOrbMakerFolder = u"Zantrel";
inline constexpr std::u16string_view kOrbProductFolder = u"Quillmoor";
inline constexpr std::u16string_view kOrbVersionFolder = u"15.0";

class TSystemUtils {
public:
    TSystemUtils() = delete;

    // Program identity.
    static std::u16string AppFileName();
    static std::u16string AppPath();
    static std::u16string AppName();
    // "%d.%d.%d.%d", or "15.0" when the program has no version.
    static std::u16string AppVersion();
    // Major, minor and build; 15, 0, 0 when the program has no version.
    static void AppVersion(int32_t& aMajor, int32_t& aMinor, int32_t& aBuild);
    static std::u16string AppNameVersion();
    // True for the program's own file, whose version is the build's; other files carry none here.
    static bool GetFileVersionEx(const std::u16string& AFileName, int32_t& AMajor, int32_t& AMinor,
                                 int32_t& ARelease, int32_t& ABuild);
    static std::u16string ModuleFileName();
    // MD5 of the program file as 32 lowercase hexadecimal digits; empty when it cannot be read.
    static std::u16string ModuleHash();
    // The build's time stamp (UTC) as a date-time value.
    static TDateTime LinkerTimestamp();
    static std::u16string GetOSPlatform();
    static std::u16string GetOSArchitecture();

    // Folders.
    static std::u16string GetUserAppDataFolder();
    static std::u16string GetProductDataFolder();
    static std::u16string GetSettingsFolder();
    static std::u16string GetPublicSettingsFolder();
    static std::u16string GetPublicPath();
    static std::u16string ErrorFolder();
    static std::u16string PersonalFontsFolder();
    static std::u16string FontsFolderEx();
    static std::u16string FontsFolderPath(const std::u16string& aFileName);
    // There is no Windows or system folder here: both are empty.
    static std::u16string GetWindowsDirectory();
    static std::u16string GetSystemDirectory();
    // The program's data folder (see above); "resources" beside the program when none exists.
    static std::u16string ProgramDataFolder();
    static bool GetAppResourceFolder(const std::u16string& aFolder, std::u16string& aPath);
    static bool GetDataPath(const std::u16string& aFolder, const std::u16string& aFileName,
                            std::u16string& aPath, bool aCheck);
    static bool GetBestDataPath(const std::u16string& aFolder, const std::u16string& aFileName,
                                std::u16string& aPath);
    static bool GetBestSourceDataPath(const std::u16string& aFolder, const std::u16string& aFileName,
                                      std::u16string& aPath);
    static bool TryGetTempFileName(std::u16string& aFileName);

    // Installed programs of the maker, from the registry store; empty when not installed.
    static std::u16string GetQuillmoorExeFileName();
    static std::u16string GetTessalineExeFileName();

    // Launching.
    static bool LaunchFile(const std::u16string& aFilePath);
    static bool ExecuteApplication(const std::u16string& aFilePath,
                                   const std::vector<std::u16string>& aParams);
    static void LaunchExternal(const std::u16string& aFileName, const std::u16string& aTitle = u"");
    static void LaunchCharMap();
    static void LaunchWindowsFontsFolder();
    static void LaunchTessaline();
    static void OpenUserManualPDF();

    // Files and names.
    static int64_t GetFileSize(const std::u16string& aFileName);
    static void DeleteFile(const std::u16string& aPath);
    static bool TryDeleteFile(const std::u16string& aPath);
    static void DeleteFileEx(const std::u16string& aPath);
    static void ReplaceFile(const std::u16string& aFrom, const std::u16string& aTo);
    static void ReplaceFileEx(const std::u16string& aFrom, const std::u16string& aTo);
    static std::u16string GetValidFileName(std::u16string_view aFileName);
    static std::u16string ForceUniqueFileName(const std::u16string& aFileName);
    static std::u16string ExcludeFontsFolder(const std::u16string& aFileName);
    static std::u16string IncludeFontsFolder(const std::u16string& aValue);
    static bool IsFontsFolder(const std::u16string& aFolder);
    static std::u16string ExtractFileNameFromURL(std::u16string_view aURL);
    static bool IncludesCtrlCommand(TShiftState aShift);
};

// Waits up to timeoutMs for every program launched so far to end and be reaped; true when none is
// left. Launched programs are reaped in the background; this is for tests and for shutdown.
bool WaitForLaunchedChildren(uint32_t timeoutMs);

} // namespace qm
