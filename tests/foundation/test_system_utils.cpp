/*
 * Checks folder lookup, file operations, launching, machine identity, time conversion and shell
 * services against fixed values and independent oracles such as Python's hashlib, uname and
 * systemd-id128. Small scope objects carry most tests: one makes a temporary folder and removes
 * it, another changes an environment variable and restores it, and a third captures message
 * dialogs. The fixture combines the first two, so per-user paths resolve inside a throwaway home.
 * Environment variables and the clock, dialog and shell hooks belong to the whole process, so
 * tests that change them must undo the change before they end and cannot share a process with
 * tests on other threads.
 */
#include "foundation/system_info.h"
#include "foundation/system_utils.h"
#include "foundation/unix_time.h"
#include "platform/build_stamp.h"
#include "platform/registry_store.h"
#include "platform/shell_services.h"

#include "rtl/datetime.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

std::string U8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

std::u16string U16(const std::string& text) {
    return Utf8ToUtf16(text);
}

// Sets (or, with nullopt, removes) an environment variable and puts the old value back.
class TEnvSetting {
public:
    // The old value is saved before the new one is applied. A variable that was not set leaves
    // fOld empty, so the destructor removes it again instead of leaving it set to an empty string.
    TEnvSetting(const char* name, std::optional<std::string> value) : fName(name) {
        if (const char* old = std::getenv(name)) {
            fOld = old;
        }
        Apply(value);
    }
    // Two settings of the same variable must end in reverse order of their creation, as nested
    // scopes do; otherwise the outer value would be restored too early.
    ~TEnvSetting() { Apply(fOld); }
    TEnvSetting(const TEnvSetting&) = delete;
    TEnvSetting& operator=(const TEnvSetting&) = delete;

private:
    // nullopt removes the variable, while an empty string sets it to empty; the tests need both
    // cases. tzset runs after every change because the C library caches the time zone, and a new
    // TZ would otherwise not reliably reach local time conversions.
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(fName.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(fName.c_str());
        }
        ::tzset();
    }
    // An owned copy of the name, since the destructor needs it after the caller's pointer may have
    // gone.
    std::string fName;
    std::optional<std::string> fOld;
};

class TTempFolder {
public:
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
    // pattern holds the real folder name only after the call. A failure throws, so no test runs
    // with an unusable path.
    TTempFolder() {
        std::string pattern = (fs::temp_directory_path() / "qm-sysutils-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        fPath = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the program.
    ~TTempFolder() {
        std::error_code ignored;
        fs::remove_all(fPath, ignored);
    }
    // A copy would remove the same folder a second time, and while the other object still uses it.
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::string& Path() const { return fPath; }
    std::u16string Path16() const { return U16(fPath); }
    // Plain joining with a slash, unlike the operator of std::filesystem::path, where an absolute
    // right side replaces the left. The name may hold several levels, such as "a.b/file".
    std::string operator/(const std::string& name) const { return fPath + "/" + name; }

private:
    std::string fPath;
};

// Creates missing parent folders and overwrites an existing file. The stream is a temporary,
// closed at the end of its statement, so the text is in the file when the function returns.
void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// without a separate error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Trailing line ends removed.
std::string WithoutLineEnd(std::string output) {
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output;
}

// The output of a command that is the oracle of a test; a command that cannot run or fails fails the test.
std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char buffer[256];
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    // pclose gives the wait status, which is 0 only when the command exited normally with code 0.
    // A non-fatal check is used because GoogleTest's fatal assertions cannot stand in a function
    // that returns a value.
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return WithoutLineEnd(output);
}

// Every per-user folder moved into a temporary home.
class SystemUtilsHome : public ::testing::Test {
protected:
    // Declared before fMovedHome because members are built in declaration order and that setting
    // reads the folder's path. Destruction runs the other way: QM_HOME is restored first, then the
    // folder is removed.
    TTempFolder fHome;
    TEnvSetting fMovedHome{"QM_HOME", fHome.Path()};
};

// A message dialog that records what it was asked to show.
struct TDialogRecorder {
    // The hook keeps a pointer to this object, so the recorder must stay in place for as long as
    // the hook is installed; the destructor takes the hook out. Answering mrOk at once lets the
    // code under test go on without a user.
    TDialogRecorder() {
        SetShowMessageDialogHook(
            [this](std::u16string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext) {
                Texts.emplace_back(text);
                Type = type;
                Buttons = buttons;
                HelpContext = helpContext;
                return mrOk;
            });
    }
    ~TDialogRecorder() { SetShowMessageDialogHook(nullptr); }
    std::vector<std::u16string> Texts;
    // The starting type and help context differ from the values the launch test expects (mtError
    // and 0), so a hook that was never called cannot pass for a correct one.
    TMsgDlgType Type = TMsgDlgType::mtCustom;
    TMsgDlgButtons Buttons;
    int32_t HelpContext = -1;
};

} // namespace

// --- Folders ------------------------------------------------------------------------------------------

TEST_F(SystemUtilsHome, EveryPerUserFolderLiesUnderTheMovedHome) {
    TEnvSetting config("XDG_CONFIG_HOME", "/elsewhere/config"); // ignored while QM_HOME is set
    const std::string home = fHome.Path();
    EXPECT_EQ(U8(TSystemUtils::GetUserAppDataFolder()), home + "/.config");
    EXPECT_EQ(U8(TSystemUtils::GetSettingsFolder()), home + "/.config/Zantrel/Quillmoor/15.0");
    EXPECT_EQ(TSystemUtils::GetProductDataFolder(), TSystemUtils::GetSettingsFolder());
    EXPECT_EQ(U8(TSystemUtils::GetPublicPath()), home + "/.local/state");
    EXPECT_EQ(U8(TSystemUtils::GetPublicSettingsFolder()), home + "/.local/state/Zantrel/Quillmoor/15.0");
    // The error folder has no product or version level and ends with a slash, unlike the settings
    // folders above.
    EXPECT_EQ(U8(TSystemUtils::ErrorFolder()), home + "/.local/state/Zantrel/Errors/");
    EXPECT_EQ(U8(TSystemUtils::PersonalFontsFolder()), home + "/Documents/Fonts");
    EXPECT_EQ(U8(TSystemUtils::FontsFolderEx()), home + "/.local/share/fonts");
    EXPECT_EQ(U8(TSystemUtils::FontsFolderPath(u"a.ttf")), home + "/.local/share/fonts/a.ttf");
    // There is no such folder on this platform, and the answer is an empty string rather than an
    // error.
    EXPECT_EQ(TSystemUtils::GetWindowsDirectory(), u"");
    EXPECT_EQ(TSystemUtils::GetSystemDirectory(), u"");
}

// With QM_HOME removed, the XDG variables decide, and HOME is the base for the fallbacks. HOME
// points to a temporary folder, so the expected paths do not depend on the account that runs the
// test.
TEST(SystemUtils, XdgVariablesHoldOnlyAsAbsolutePaths) {
    TTempFolder home;
    TEnvSetting moved("QM_HOME", std::nullopt);
    TEnvSetting homeVar("HOME", home.Path());
    TEnvSetting documents("XDG_DOCUMENTS_DIR", std::nullopt);
    {
        TEnvSetting config("XDG_CONFIG_HOME", "/xdg/config");
        // The trailing slash must not be doubled: "/xdg/state/" and "Zantrel/Errors/" join to
        // "/xdg/state/Zantrel/Errors/".
        TEnvSetting state("XDG_STATE_HOME", "/xdg/state/");
        EXPECT_EQ(TSystemUtils::GetSettingsFolder(), u"/xdg/config/Zantrel/Quillmoor/15.0");
        EXPECT_EQ(TSystemUtils::ErrorFolder(), u"/xdg/state/Zantrel/Errors/");
    }
    {
        // A relative value and an empty one are both ignored, and the default below HOME is used
        // instead, as if neither variable were set.
        TEnvSetting config("XDG_CONFIG_HOME", "relative/config");
        TEnvSetting state("XDG_STATE_HOME", "");
        EXPECT_EQ(U8(TSystemUtils::GetSettingsFolder()), home.Path() + "/.config/Zantrel/Quillmoor/15.0");
        EXPECT_EQ(U8(TSystemUtils::GetPublicPath()), home.Path() + "/.local/state");
        EXPECT_EQ(U8(TSystemUtils::PersonalFontsFolder()), home.Path() + "/Documents/Fonts");
    }
}

// The last argument of GetDataPath tells whether the file itself must exist. With false, the call
// creates the folder and succeeds for a file not yet written; with true, the same call fails until
// the file is there.
TEST_F(SystemUtilsHome, DataPathsCreateTheFolderAndPreferTheSettingsFolder) {
    std::u16string path;
    EXPECT_TRUE(TSystemUtils::GetDataPath(u"Sub/Deeper", u"x.dat", path, false));
    EXPECT_EQ(U8(path), fHome.Path() + "/.config/Zantrel/Quillmoor/15.0/Sub/Deeper/x.dat");
    EXPECT_TRUE(fs::is_directory(fHome / ".config/Zantrel/Quillmoor/15.0/Sub/Deeper"));
    EXPECT_FALSE(TSystemUtils::GetDataPath(u"Sub/Deeper", u"x.dat", path, true));
    // Writes through the path that the failed call left behind: a missing file gives false but
    // keeps the path, whereas a folder that cannot be made clears it.
    WriteText(U8(path), "x");
    EXPECT_TRUE(TSystemUtils::GetDataPath(u"Sub/Deeper", u"x.dat", path, true));

    // A folder that cannot be made (a file is in the way) gives no path.
    WriteText(fHome / ".config/Zantrel/Quillmoor/15.0/Blocked", "");
    EXPECT_FALSE(TSystemUtils::GetDataPath(u"Blocked/Inner", u"y.dat", path, false));
    EXPECT_EQ(path, u"");

    // Finds the file written above, starting from the path that the blocked call emptied.
    EXPECT_TRUE(TSystemUtils::GetBestDataPath(u"Sub/Deeper", u"x.dat", path));
    EXPECT_EQ(U8(path), fHome.Path() + "/.config/Zantrel/Quillmoor/15.0/Sub/Deeper/x.dat");

    // Not in the settings folder, no installed editor: the program's candidate, not found.
    EXPECT_FALSE(TSystemUtils::GetBestDataPath(u"Nowhere", u"missing.dat", path));
    EXPECT_EQ(path, TSystemUtils::ProgramDataFolder() + u"/Nowhere/missing.dat");
}

TEST_F(SystemUtilsHome, InstalledEditorIsFoundThroughTheRegistryStore) {
    // The store is opened on the file inside the moved settings folder, where the lookups below
    // read it, so nothing from a real installation takes part. Before the first write both editors
    // are unknown and their names are empty.
    TRegistryStore store(TSystemUtils::GetSettingsFolder() + u"/" + std::u16string(kRegistryStoreFileName));
    EXPECT_EQ(TSystemUtils::GetQuillmoorExeFileName(), u"");
    EXPECT_EQ(TSystemUtils::GetTessalineExeFileName(), u"");

    const std::string install = fHome / "opt/Zantrel Apps/bin";
    // The stored folder has a ".." step and a trailing slash. The answer is the tidied form:
    // "lib/../bin/" becomes "bin", and the program name follows after one slash.
    store.WriteString(TRegistryRoot::rrLocalMachine, u"\\SOFTWARE\\Zantrel\\Quillmoor\\Settings", u"Path",
                      U16(fHome / "opt/Zantrel Apps/lib/../bin/"));
    EXPECT_EQ(U8(TSystemUtils::GetQuillmoorExeFileName()), install + "/quillmoor");
    // A Path directly under the product key wins over the one under its Settings key, which is
    // still stored at this point. For Tessaline only the Settings value exists, and that one is
    // used.
    store.WriteString(TRegistryRoot::rrLocalMachine, u"\\SOFTWARE\\Zantrel\\Quillmoor", u"Path", u"/first");
    EXPECT_EQ(TSystemUtils::GetQuillmoorExeFileName(), u"/first/quillmoor");
    store.WriteString(TRegistryRoot::rrLocalMachine, u"\\SOFTWARE\\Zantrel\\Tessaline\\Settings", u"Path",
                      u"/t");
    EXPECT_EQ(TSystemUtils::GetTessalineExeFileName(), u"/t/tessaline");

    // The installed editor's data folder answers what the program's own does not have.
    store.WriteString(TRegistryRoot::rrLocalMachine, u"\\SOFTWARE\\Zantrel\\Quillmoor", u"Path",
                      U16(install));
    // Data lies beside the program folder, not in it: an editor installed in ".../bin" has its
    // data in ".../share/quillmoor". This needs the registry path moved back from "/first" to the
    // install folder just before.
    WriteText(fHome / "opt/Zantrel Apps/share/quillmoor/Composites/CompositeData.xml", "<x/>");
    std::u16string path;
    EXPECT_TRUE(TSystemUtils::GetBestSourceDataPath(u"Composites", u"CompositeData.xml", path));
    EXPECT_EQ(U8(path), fHome / "opt/Zantrel Apps/share/quillmoor/Composites/CompositeData.xml");
}

TEST(SystemUtils, ProgramDataFolderIsTheSourceTreesResourcesInABuildTree) {
    // The resources folder is found two levels above the test data path. Both sides are made
    // canonical before comparison, since the same folder may be spelled with links or ".." steps.
    const fs::path resources = fs::path(QM_TEST_DATA).parent_path().parent_path() / "resources";
    ASSERT_TRUE(fs::is_directory(resources)) << resources;
    EXPECT_EQ(fs::weakly_canonical(U8(TSystemUtils::ProgramDataFolder())), fs::weakly_canonical(resources));
    std::u16string path;
    // The path is filled in whether or not the folder exists; only the result tells which, so it
    // is compared with what is on disk instead of a fixed answer.
    const bool exists = TSystemUtils::GetAppResourceFolder(u"data", path);
    EXPECT_EQ(path, TSystemUtils::ProgramDataFolder() + u"/data");
    EXPECT_EQ(exists, fs::is_directory(resources / "data"));
}

// --- Program identity ---------------------------------------------------------------------------------

TEST(SystemUtils, ProgramFileAndItsDigest) {
    const std::u16string file = TSystemUtils::AppFileName();
    ASSERT_FALSE(file.empty());
    // Compares the identity of the files, not their names, so a link on the way to the program
    // does no harm.
    EXPECT_TRUE(fs::equivalent(U8(file), "/proc/self/exe"));
    EXPECT_EQ(TSystemUtils::AppPath(), U16(fs::path(U8(file)).parent_path().string() + "/"));
    EXPECT_EQ(TSystemUtils::ModuleFileName(), file);
    EXPECT_EQ(TSystemUtils::AppName(), u"Quillmoor");

    // Python computes the MD5 digest of the same file independently. The length check of 32 hex
    // digits stops the test when the script gave no usable answer, before that could be taken for
    // the expected digest.
    const std::string expected = WithoutLineEnd(qm::testing::RunPythonScript(
        "import hashlib,sys;print(hashlib.md5(open(sys.argv[1],'rb').read()).hexdigest())", {U8(file)}));
    ASSERT_EQ(expected.size(), 32u);
    EXPECT_EQ(U8(TSystemUtils::ModuleHash()), expected);
}

TEST(SystemUtils, VersionOfTheProgramIsTheBuildsAndOtherFilesHaveNone) {
    const TBuildVersion v = BuildVersion();
    // Starts at -1, which no valid version part has, so an output that is left unwritten shows up
    // in the comparison.
    int32_t major = -1, minor = -1, release = -1, build = -1;
    ASSERT_TRUE(TSystemUtils::GetFileVersionEx(TSystemUtils::AppFileName(), major, minor, release, build));
    EXPECT_EQ(std::vector<int32_t>({major, minor, release, build}),
              std::vector<int32_t>({v.Major, v.Minor, v.Release, v.Build}));
    EXPECT_EQ(U8(TSystemUtils::AppVersion()), std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." +
                                                  std::to_string(v.Release) + "." + std::to_string(v.Build));
    // This overload gives major, minor and build and leaves out the release number.
    TSystemUtils::AppVersion(major, minor, build);
    EXPECT_EQ(std::vector<int32_t>({major, minor, build}), std::vector<int32_t>({v.Major, v.Minor, v.Build}));
    // A minor version of 0 is dropped from the name: 15.0 gives "Quillmoor 15", while 15.2 gives
    // "Quillmoor 15.2".
    const std::string nameVersion = "Quillmoor " + std::to_string(v.Major) +
                                    (v.Minor != 0 ? "." + std::to_string(v.Minor) : std::string());
    EXPECT_EQ(U8(TSystemUtils::AppNameVersion()), nameVersion);

    // An existing file that is not this program and a missing file give the same answer, false.
    EXPECT_FALSE(TSystemUtils::GetFileVersionEx(u"/bin/sh", major, minor, release, build));
    EXPECT_FALSE(TSystemUtils::GetFileVersionEx(u"/no/such/file", major, minor, release, build));
}

TEST(SystemUtils, LinkerTimestampIsThisBuildsTime) {
    const TDateTime stamp = TSystemUtils::LinkerTimestamp();
    // A TDateTime counts days, and 25569 is its value for 1970-01-01. A build time of 86400
    // seconds, for example, would be 1 + 25569 = 25570.
    EXPECT_DOUBLE_EQ(stamp, static_cast<double>(BuildTimeUnixSeconds()) / 86400 + 25569);
    EXPECT_LE(stamp, NowUTC() + 1.0 / 1440); // built before this run (a minute of clock skew allowed)
    EXPECT_GT(stamp, EncodeDate(2024, 1, 1));
}

TEST(SystemUtils, PlatformAndArchitecture) {
    EXPECT_EQ(TSystemUtils::GetOSPlatform(), u"linux");
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    const std::string machine = names.machine;
    const std::u16string arch = TSystemUtils::GetOSArchitecture();
    // Machines other than these two are left unchecked, because the test has no expected name for
    // them.
    if (machine == "x86_64") {
        EXPECT_EQ(arch, u"x64");
    } else if (machine == "aarch64") {
        EXPECT_EQ(arch, u"arm64");
    }
    // The platform name is expected to be x64 whatever uname reports, unlike the architecture
    // above.
    EXPECT_EQ(GetPlatformName(), u"x64");
}

TEST(SystemUtils, ClockHookReplacesTheSystemClock) {
    const TDateTime fixed = EncodeDateTime(2030, 5, 6, 7, 8, 9, 10);
    SetClockHook([fixed] { return fixed; });
    EXPECT_EQ(ClockNowUTC(), fixed);
    {
        // "EST5" means five hours behind UTC with no daylight time, so 07:08:09.010 UTC reads as
        // 02:08:09.010. The tolerance of 1e-9 days is under a tenth of a millisecond and covers
        // rounding in the day fraction.
        TEnvSetting tz("TZ", "EST5");
        EXPECT_NEAR(ClockNow(), fixed - 5.0 / 24, 1e-9);
    }
    // The hook outlives the test unless it is cleared, and later tests would then see the fixed
    // time. Both clocks are read one after the other, hence the allowance of five seconds.
    SetClockHook(nullptr);
    EXPECT_NEAR(ClockNowUTC(), NowUTC(), 1.0 / 86400 * 5);
}

// --- Machine identity ---------------------------------------------------------------------------------

TEST(SystemInfo, MachineGuidIsAnAppSpecificHashOfTheMachineId) {
    TTempFolder folder;
    const std::string idFile = folder / "machine-id";
    // Digits in both cases and the final line end are accepted, and the letter case does not
    // change the resulting bytes.
    WriteText(idFile, "0123456789abcdef0123456789ABCDEF\n");
    // The derivation of systemd's app-specific ids: HMAC-SHA256(machine id, app id), first 16 bytes,
    // marked as a version 4 UUID.
    const std::string expected = WithoutLineEnd(qm::testing::RunPythonScript(
        "import hmac,hashlib,uuid;m=bytes.fromhex('0123456789abcdef0123456789ABCDEF');"
        "a=bytes.fromhex('1ca065ace67b4413a2b2c72d4f06f41f');"
        "d=bytearray(hmac.new(m,a,hashlib.sha256).digest()[:16]);d[6]=d[6]&15|64;d[8]=d[8]&63|128;"
        "print(uuid.UUID(bytes=bytes(d)))"));
    // The text form of a UUID has 32 hex digits and 4 hyphens. Any other length means the script
    // failed, and the comparison would say nothing.
    ASSERT_EQ(expected.size(), 36u);
    EXPECT_EQ(U8(GetMachineGuidFromFile(U16(idFile))), expected);

    // Among the refused contents are 31 digits, 33 digits and 32 characters with a "g" at the end.
    // A refused file gives an empty string, the same answer as a missing one.
    for (const char* bad : {"0123456789abcdef0123456789abcde\n", "0123456789abcdef0123456789abcdefa",
                            "0123456789abcdef0123456789abcdeg", "00000000000000000000000000000000", ""}) {
        WriteText(idFile, bad);
        EXPECT_EQ(GetMachineGuidFromFile(U16(idFile)), u"") << bad;
    }
    EXPECT_EQ(GetMachineGuidFromFile(U16(folder / "missing")), u"");
}

TEST(SystemInfo, MachineGuidAgreesWithSystemd) {
    if (!fs::exists("/etc/machine-id") || !fs::exists("/usr/bin/systemd-id128")) {
        GTEST_SKIP() << "no machine id or no systemd-id128";
    }
    // A machine whose id is not set (an image not yet booted) has none to derive from.
    const std::string machineId = WithoutLineEnd(ReadText("/etc/machine-id"));
    if (machineId.size() != 32 ||
        machineId.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
        machineId.find_first_not_of('0') == std::string::npos) {
        GTEST_SKIP() << "the machine id is not set";
    }
    // Uses the same application id as the derivation in the test above, and -u asks for the
    // hyphenated form, so the two strings can be compared directly.
    const std::string expected =
        RunCommand("/usr/bin/systemd-id128 machine-id --app-specific=1ca065ace67b4413a2b2c72d4f06f41f -u");
    ASSERT_EQ(expected.size(), 36u) << expected;
    EXPECT_EQ(U8(GetMachineGuid()), expected);
}

// --- Unix times ---------------------------------------------------------------------------------------

TEST(DateTimeUnix, Conversions) {
    EXPECT_EQ(DateTimeToUnixTime(25569.0), 0);
    EXPECT_EQ(UnixTimeToDateTime(86400), 25570.0);
    // Times before 1970 count backwards: half a day is 43200 seconds, so the result is 25569 - 0.5
    // = 25568.5.
    EXPECT_EQ(UnixTimeToDateTime(-43200), 25568.5);
    struct Case {
        double seconds; // after 1970-01-01
        int64_t expected;
    };
    // Seconds are rounded to the nearest whole number, not cut off: 0.6 gives 1 and -0.6 gives -1,
    // and 86399.7 carries into the next day as 86400. The last case is 25567 days before 1970,
    // TDateTime 2, and its seconds do not fit in 32 bits.
    for (const Case& c : {Case{0.4, 0}, Case{0.6, 1}, Case{-0.6, -1}, Case{-1.4, -1}, Case{86399.7, 86400},
                          Case{1e9, 1000000000}, Case{-2208988800.0, -2208988800}}) {
        EXPECT_EQ(DateTimeToUnixTime(25569.0 + c.seconds / 86400), c.expected) << c.seconds;
    }
    // A value past the end of the date range is held at MaxDateTime, so the conversion to a 64-bit
    // integer cannot overflow. Not-a-number has no nearest date and raises instead.
    EXPECT_EQ(DateTimeToUnixTime(1e300), DateTimeToUnixTime(MaxDateTime));
    EXPECT_THROW(DateTimeToUnixTime(std::nan("")), EConvertError);

    // The zone string carries its own daylight rule, from the second Sunday in March to the first
    // Sunday in November, so no time zone database is needed. 1970-01-01 falls in winter time,
    // five hours behind.
    TEnvSetting tz("TZ", "EST5EDT,M3.2.0,M11.1.0");
    EXPECT_DOUBLE_EQ(UnixTimeToLocalDateTime(0), 25569.0 - 5.0 / 24);
    // 2021-07-01 12:00 UTC is 08:00 daylight time.
    EXPECT_NEAR(UnixTimeToLocalDateTime(1625140800), EncodeDateTime(2021, 7, 1, 8, 0, 0, 0), 1e-9);
}

// --- File names ---------------------------------------------------------------------------------------

TEST(SystemUtils, ValidFileNames) {
    struct Case {
        std::u16string in, out;
    };
    // Forbidden and control characters are removed, not replaced, and a name with nothing left
    // becomes "file". Trimming has to come after removal: " : x" would otherwise keep the space
    // behind the colon. Inner spaces stay. The literal with \x1F is split because a directly
    // following "c" would be read as another hex digit.
    for (const Case& c :
         {Case{u"a:b?c", u"abc"}, Case{u"?", u"file"}, Case{u"a~b", u"ab"}, Case{u"", u"file"},
          Case{u"  Font  Name  ", u"Font  Name"}, Case{u"\"*/:<>?\\|~", u"file"}, Case{u" : x", u"x"},
          Case{u"a\tb\x1F"
               u"c",
               u"abc"},
          Case{u"Grüße.ttf", u"Grüße.ttf"}}) {
        EXPECT_EQ(TSystemUtils::GetValidFileName(c.in), c.out) << U8(c.in);
    }
}

TEST(SystemUtils, UniqueFileNames) {
    TTempFolder folder;
    WriteText(folder / "font.ttf", "");
    WriteText(folder / "font(1).ttf", "");
    WriteText(folder / "notes", "");
    // A folder with a dot in its name, holding a file without an extension. The number must go to
    // the end of "a.b/file", not in front of the folder's dot.
    fs::create_directories(folder / "a.b");
    WriteText(folder / "a.b/file", "");
    // The number counts up until a name is free: "font.ttf" and "font(1).ttf" exist, so the result
    // is "font(2).ttf". A name not in use comes back unchanged.
    EXPECT_EQ(U8(TSystemUtils::ForceUniqueFileName(U16(folder / "font.ttf"))), folder / "font(2).ttf");
    EXPECT_EQ(U8(TSystemUtils::ForceUniqueFileName(U16(folder / "new.ttf"))), folder / "new.ttf");
    EXPECT_EQ(U8(TSystemUtils::ForceUniqueFileName(U16(folder / "notes"))), folder / "notes(1)");
    EXPECT_EQ(U8(TSystemUtils::ForceUniqueFileName(U16(folder / "a.b/file"))), folder / "a.b/file(1)");
    // An existing folder takes a name just as a file does, and its last part is split at the dot:
    // "a.b" gives "a(1).b".
    EXPECT_EQ(U8(TSystemUtils::ForceUniqueFileName(U16(folder / "a.b"))), folder / "a(1).b");
}

TEST_F(SystemUtilsHome, FontsFolderNames) {
    const std::u16string fonts = TSystemUtils::FontsFolderEx();
    // The comparison ignores letter case and a trailing slash, but a subfolder or an empty string
    // is not the fonts folder.
    EXPECT_TRUE(TSystemUtils::IsFontsFolder(UpperCase(fonts)));
    EXPECT_TRUE(TSystemUtils::IsFontsFolder(fonts + u"/"));
    EXPECT_FALSE(TSystemUtils::IsFontsFolder(fonts + u"/sub"));
    EXPECT_FALSE(TSystemUtils::IsFontsFolder(u""));

    EXPECT_EQ(TSystemUtils::ExcludeFontsFolder(fonts + u"/a.ttf"), u"a.ttf");
    EXPECT_EQ(TSystemUtils::ExcludeFontsFolder(UpperCase(fonts) + u"/a.ttf"), u"a.ttf");
    // Only a file directly in the fonts folder is shortened to its bare name. One in a subfolder
    // keeps its full path, since the bare name would lead back to a different file.
    EXPECT_EQ(TSystemUtils::ExcludeFontsFolder(fonts + u"/sub/a.ttf"), fonts + u"/sub/a.ttf");
    EXPECT_EQ(TSystemUtils::ExcludeFontsFolder(u"/x/a.ttf"), u"/x/a.ttf");

    // Trailing spaces are cut first; then a bare name gets the fonts folder in front, while a name
    // with a path stays where it is. A blank name gives an empty string, not the folder itself.
    EXPECT_EQ(TSystemUtils::IncludeFontsFolder(u"a.ttf  "), fonts + u"/a.ttf");
    EXPECT_EQ(TSystemUtils::IncludeFontsFolder(u"/x/a.ttf "), u"/x/a.ttf");
    EXPECT_EQ(TSystemUtils::IncludeFontsFolder(u"   "), u"");
}

TEST(SystemUtils, FileNameFromUrlAndCtrlKey) {
    EXPECT_EQ(TSystemUtils::ExtractFileNameFromURL(u"https://example.com/fonts/a.ttf"), u"a.ttf");
    // Nothing follows the last slash, so there is no name; text without a slash is taken as the
    // name whole.
    EXPECT_EQ(TSystemUtils::ExtractFileNameFromURL(u"https://example.com/"), u"");
    EXPECT_EQ(TSystemUtils::ExtractFileNameFromURL(u"plain.ttf"), u"plain.ttf");
    EXPECT_TRUE(
        TSystemUtils::IncludesCtrlCommand(TShiftState{TShiftStateItem::ssShift, TShiftStateItem::ssCtrl}));
    EXPECT_FALSE(TSystemUtils::IncludesCtrlCommand(TShiftState{TShiftStateItem::ssCommand}));
}

// --- Files --------------------------------------------------------------------------------------------

TEST(SystemUtils, FileSizeAndTemporaryFiles) {
    TTempFolder folder;
    WriteText(folder / "five", "12345");
    EXPECT_EQ(TSystemUtils::GetFileSize(U16(folder / "five")), 5);
    // -1 marks a missing file, so it cannot be mistaken for an empty one, whose size is 0.
    EXPECT_EQ(TSystemUtils::GetFileSize(U16(folder / "none")), -1);

    TEnvSetting tmp("TMPDIR", folder.Path());
    std::u16string a, b;
    ASSERT_TRUE(TSystemUtils::TryGetTempFileName(a));
    ASSERT_TRUE(TSystemUtils::TryGetTempFileName(b));
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(U8(a)).parent_path(), fs::path(folder.Path()));
    // The size is 0 and not -1, so the call creates the file instead of merely proposing a name.
    // That is also what keeps a second call from giving the same one.
    EXPECT_EQ(TSystemUtils::GetFileSize(a), 0);
}

TEST(SystemUtils, DeleteFiles) {
    TTempFolder folder;
    WriteText(folder / "x", "x");
    // A NUL inside a name never lets the part before it be deleted.
    EXPECT_THROW(TSystemUtils::DeleteFile(U16(folder / "x") + std::u16string(u"\0/y", 3)), EInOutError);
    EXPECT_TRUE(fs::exists(folder / "x"));
    TSystemUtils::DeleteFile(U16(folder / "x"));
    EXPECT_FALSE(fs::exists(folder / "x"));
    try {
        TSystemUtils::DeleteFile(U16(folder / "x"));
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        // The message must name the file, so the reader of the error knows which deletion failed.
        EXPECT_NE(e.Message().find(U16(folder / "x")), std::u16string::npos);
    }
    EXPECT_FALSE(TSystemUtils::TryDeleteFile(U16(folder / "x")));
    WriteText(folder / "y", "y");
    EXPECT_TRUE(TSystemUtils::TryDeleteFile(U16(folder / "y")));
}

TEST(SystemUtils, DeleteFileExRetriesFor1500MillisecondsThenRaises) {
    TTempFolder folder;
    // The steady clock is not moved by changes of the system time. Only a lower bound is checked,
    // because a busy machine can take longer. A file that never existed also goes through the full
    // retry period.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(TSystemUtils::DeleteFileEx(U16(folder / "never-there")), EInOutError);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

TEST(SystemUtils, ReplaceFiles) {
    TTempFolder folder;
    WriteText(folder / "new", "new");
    WriteText(folder / "old", "old");
    // The target's old content is overwritten and the source name disappears. ReplaceFileEx does
    // the same, and below it also accepts a target that does not exist yet.
    TSystemUtils::ReplaceFile(U16(folder / "new"), U16(folder / "old"));
    EXPECT_EQ(ReadText(folder / "old"), "new");
    EXPECT_FALSE(fs::exists(folder / "new"));

    WriteText(folder / "newer", "newer");
    TSystemUtils::ReplaceFileEx(U16(folder / "newer"), U16(folder / "old"));
    EXPECT_EQ(ReadText(folder / "old"), "newer");
    TSystemUtils::ReplaceFileEx(U16(folder / "old"), U16(folder / "fresh"));
    EXPECT_EQ(ReadText(folder / "fresh"), "newer");

    // The two variants report a missing source differently: this one with EFileNotFoundException,
    // ReplaceFile at the end of the test with EInOutError.
    EXPECT_THROW(TSystemUtils::ReplaceFileEx(U16(folder / "gone"), U16(folder / "fresh")),
                 EFileNotFoundException);
    try {
        TSystemUtils::ReplaceFileEx(U16(folder / "fresh"), U16(folder / "no/such/folder/x"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        // Both paths are appended to the message on lines of their own. Only the end is compared,
        // so the wording in front of them may vary.
        const std::u16string expected = u"\r\nMove source: [" + U16(folder / "fresh") +
                                        u"]\r\nMove destination: [" + U16(folder / "no/such/folder/x") + u"]";
        EXPECT_TRUE(e.Message().ends_with(expected)) << e.what();
    }
    EXPECT_THROW(TSystemUtils::ReplaceFile(U16(folder / "gone"), U16(folder / "fresh")), EInOutError);
}

TEST(SystemUtils, ReplaceFileAcrossFileSystemsCopiesAndRemovesTheSource) {
    TTempFolder folder;
    struct stat tmpInfo {
    }, shmInfo{};
    // Equal device numbers mean one file system, where a plain rename would do and the copying
    // would not be tested.
    if (::stat("/dev/shm", &shmInfo) != 0 || ::stat(folder.Path().c_str(), &tmpInfo) != 0 ||
        shmInfo.st_dev == tmpInfo.st_dev) {
        GTEST_SKIP() << "no second file system";
    }
    // The process id keeps test runs that happen at the same time from using the same source file.
    const std::string source = "/dev/shm/qm-replace-" + std::to_string(::getpid());
    WriteText(source, std::string(100000, 'q'));
    ::chmod(source.c_str(), 0640);
    WriteText(folder / "target", "old");
    TSystemUtils::ReplaceFileEx(U16(source), U16(folder / "target"));
    EXPECT_EQ(ReadText(folder / "target"), std::string(100000, 'q'));
    // The target takes over the mode of the source, 0640, along with its content.
    EXPECT_EQ(fs::status(folder / "target").permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()),
              1); // no temporary left
}

// --- Launching ----------------------------------------------------------------------------------------

TEST(SystemUtils, ExecuteApplicationPassesArgumentsAsTheyAre) {
    TTempFolder folder;
    const std::string out = folder / "args";
    // The script joins the arguments after its output path with "|". The result shows that spaces,
    // "$HOME", the quote and the semicolon arrive without a shell changing them, and the bar at
    // the end shows that the empty last argument arrives too.
    const std::vector<std::u16string> params{
        u"-c",    u"import sys; open(sys.argv[1], 'w').write('|'.join(sys.argv[2:]))",
        U16(out), u"a b",
        u"$HOME", u"c'd;e",
        u""};
    ASSERT_TRUE(TSystemUtils::ExecuteApplication(U16(QM_PYTHON), params));
    // The launch returns without waiting for the program, so the file may be read only after the
    // child has ended.
    ASSERT_TRUE(WaitForLaunchedChildren(30000));
    EXPECT_EQ(ReadText(out), "a b|$HOME|c'd;e|");

    EXPECT_FALSE(TSystemUtils::ExecuteApplication(U16(folder / "no-such-program"), {}));
    EXPECT_FALSE(TSystemUtils::ExecuteApplication(u"", {}));
    // Program arguments end at a NUL, so this one would reach the program as "-c" alone; the
    // launch is refused instead of passing a shortened argument.
    EXPECT_FALSE(TSystemUtils::ExecuteApplication(U16(QM_PYTHON), {std::u16string(u"-c\0rm", 5)}));
}

TEST(SystemUtils, LaunchFileOpensThroughXdgOpen) {
    TTempFolder folder;
    const std::string log = folder / "opened";
    WriteText(folder / "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n");
    ::chmod((folder / "bin/xdg-open").c_str(), 0755);
    {
        TEnvSetting path("PATH", folder / "bin");
        EXPECT_TRUE(TSystemUtils::LaunchFile(u"/some/doc ument.pdf"));
        ASSERT_TRUE(WaitForLaunchedChildren(30000));
        // A name starting with a hyphen would be read as an option, so it is handed over as
        // "./-rf". Waiting after both launches fixes the order of the lines in the log.
        EXPECT_TRUE(TSystemUtils::LaunchFile(u"-rf"));
        ASSERT_TRUE(WaitForLaunchedChildren(30000));
        EXPECT_FALSE(TSystemUtils::LaunchFile(u""));
    }
    EXPECT_EQ(ReadText(log), "/some/doc ument.pdf\n./-rf\n");

    // This folder is never created, so no xdg-open can be found, and the failure is reported
    // through the result.
    TEnvSetting path("PATH", folder / "empty");
    EXPECT_FALSE(TSystemUtils::LaunchFile(u"/some/doc.pdf"));
}

TEST(SystemUtils, LaunchExternalReportsThroughTheMessageDialog) {
    TTempFolder folder;
    TDialogRecorder dialog;
    TSystemUtils::LaunchExternal(U16(folder / "missing.exe"));
    // A fatal check, because the next lines index into the list.
    ASSERT_EQ(dialog.Texts.size(), 1u);
    EXPECT_EQ(dialog.Texts[0],
              u"Can not open external application. File not found. " + U16(folder / "missing.exe"));
    EXPECT_EQ(dialog.Type, TMsgDlgType::mtError);
    EXPECT_EQ(dialog.Buttons, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    EXPECT_EQ(dialog.HelpContext, 0);

    // A document without xdg-open to open it.
    WriteText(folder / "doc.pdf", "%PDF");
    {
        TEnvSetting path("PATH", folder / "empty");
        // The file exists but is not executable, so it is treated as a document. The description
        // given here replaces the path in the message.
        TSystemUtils::LaunchExternal(U16(folder / "doc.pdf"), u"user manual");
    }
    ASSERT_EQ(dialog.Texts.size(), 2u);
    EXPECT_EQ(dialog.Texts[1], u"Can not open user manual.");

    // A program is started itself.
    WriteText(folder / "tool", "#!/bin/sh\ntouch '" + (folder / "ran") + "'\n");
    ::chmod((folder / "tool").c_str(), 0755);
    // The execute permission makes this a program rather than a document. The empty PATH ended
    // with the block above, so the script can find touch, and the unchanged dialog count below
    // shows that success is silent.
    TSystemUtils::LaunchExternal(U16(folder / "tool"), u"tool");
    ASSERT_TRUE(WaitForLaunchedChildren(30000));
    EXPECT_TRUE(fs::exists(folder / "ran"));
    EXPECT_EQ(dialog.Texts.size(), 2u);
}

// --- Shell services -----------------------------------------------------------------------------------

TEST(ShellServices, HeadlessDialogWritesToStderrAndAnswersTheDefaultButton) {
    struct Case {
        TMsgDlgButtons buttons;
        TModalResult expected;
    };
    // The default is not simply the first button listed: OK wins over Cancel although Cancel comes
    // first. Yes wins over No and Cancel, Retry over Abort and Ignore, and an empty set gives
    // mrNone.
    for (const Case& c : {Case{{TMsgDlgBtn::mbOK}, mrOk}, Case{{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, mrYes},
                          Case{{TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbOK}, mrOk},
                          Case{{TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbIgnore}, mrRetry},
                          Case{{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, mrYes},
                          Case{{TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbClose}, mrCancel}, Case{{}, mrNone}}) {
        EXPECT_EQ(DefaultModalResult(c.buttons), c.expected);
    }
    ::testing::internal::CaptureStderr();
    // Works only while no dialog hook is installed, which is one reason why the recorder above
    // must remove its own. The text is written to stderr as UTF-8 with a prefix for the dialog
    // type and a line end.
    const TModalResult result =
        ShowMessageDialog(u"Can not open Grüße.", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Can not open Grüße.\n");
    EXPECT_EQ(result, mrOk);
}

TEST(ShellServices, ApplicationStateIsNoneUntilTheEditorAnswers) {
    // Without hooks every query has a neutral answer: no state, no active form, no monitors and an
    // empty title.
    EXPECT_EQ(GetApplicationState(), TApplicationState::asNone);
    TActiveFormInfo form;
    EXPECT_FALSE(GetActiveFormInfo(form));
    EXPECT_TRUE(GetMonitors().empty());
    EXPECT_EQ(GetApplicationTitle(), u"");

    // Hooks are filled in one by one, and a query whose hook is left empty keeps its headless
    // answer.
    TApplicationShellHooks hooks;
    hooks.State = [] { return TApplicationState::asTerminating; };
    hooks.ActiveForm = [](TActiveFormInfo& info) {
        info.FormClassName = u"TfrmMain";
        info.MonitorNum = 1;
        return true;
    };
    hooks.Monitors = [] { return std::vector<TMonitorInfo>{{0, true, 96}, {1, false, 144}}; };
    SetApplicationShellHooks(hooks);
    EXPECT_EQ(GetApplicationState(), TApplicationState::asTerminating);
    EXPECT_TRUE(GetActiveFormInfo(form));
    EXPECT_EQ(form.FormClassName, u"TfrmMain");
    EXPECT_EQ(GetMonitors().size(), 2u);
    EXPECT_EQ(GetApplicationTitle(), u""); // not answered: headless
    // An empty set takes the hooks out again, so later tests find the headless answers.
    SetApplicationShellHooks({});
    EXPECT_EQ(GetApplicationState(), TApplicationState::asNone);
}

} // namespace QM_UNITY_ID
