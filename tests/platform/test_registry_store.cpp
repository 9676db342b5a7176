/*
 * Checks a registry kept in one JSON file, where each full key path holds an object of names and
 * values. Each test works on a path in its own temporary folder. After writing, the tests look at
 * the file through a second store, through Python's JSON reader or as raw bytes, so they judge
 * what reached the disk and not what the first store remembers. Tests that need a damaged file or
 * a blocked folder set it up before they construct the store. A store that could not read its file
 * in full refuses to write, which keeps the file as it was.
 */
#include "platform/registry_store.h"

#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

// GoogleTest constructs a new fixture for each test, so no two tests share a folder or file.
class RegistryStore : public ::testing::Test {
protected:
    RegistryStore() {
        // mkdtemp replaces the X's in place and creates the folder, so it needs a string it can
        // write to.
        std::string pattern = (fs::temp_directory_path() / "qm-registry-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            // ASSERT macros cannot be used in a constructor, so a failure is thrown and GoogleTest
            // reports it.
            throw std::runtime_error("mkdtemp failed");
        }
        fFolder = pattern;
        // Only the outer folder exists at this point. The store has to create "settings" itself on
        // its first write.
        fFile = fFolder + "/settings/registry.json";
    }
    ~RegistryStore() override {
        // The overload with an error code does not throw for file system errors, and an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(fFolder, ignored);
    }

    std::u16string File16() const { return Utf8ToUtf16(fFile); }

    void WriteRaw(const std::string& text) const {
        fs::create_directories(fs::path(fFile).parent_path());
        // Binary mode keeps damaged bytes exactly as given. The stream is a temporary, so the text
        // is flushed and the file closed by the end of the statement, before a store opens it.
        std::ofstream(fFile, std::ios::binary | std::ios::trunc) << text;
    }

    std::string ReadRaw() const {
        std::ifstream in(fFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What Python's json module reads from the file, as one line of Python's repr.
    std::string PythonView() const {
        // Python's repr tells a number from a string, so -7 written as text would show up with
        // quotes.
        std::string output = qm::testing::RunPythonScript(
            "import json,sys;print(repr(json.load(open(sys.argv[1], encoding='utf-8'))))", {fFile});
        if (!output.empty() && output.back() == '\n') {
            output.pop_back();
        }
        return output;
    }

    std::string fFolder;
    std::string fFile;
};

constexpr auto HKLM = TRegistryRoot::rrLocalMachine;
constexpr auto HKCU = TRegistryRoot::rrCurrentUser;

} // namespace

TEST_F(RegistryStore, MissingFileIsAnEmptyRegistry) {
    TRegistryStore store(File16());
    EXPECT_TRUE(store.IsValid());
    std::u16string text;
    EXPECT_FALSE(store.KeyExists(HKLM, u"SOFTWARE"));
    EXPECT_FALSE(store.ReadString(HKLM, u"SOFTWARE\\Zantrel", u"Path", text));
    EXPECT_FALSE(fs::exists(fFile)); // reading creates nothing
}

TEST_F(RegistryStore, ValuesRoundTripThroughTheFileAndPythonReadsIt) {
    {
        TRegistryStore store(File16());
        // One key is written with a backslash in front and then with one at the end; Python must
        // see a single key holding both values. The text has letters beyond ASCII and quotes,
        // which need encoding and escaping.
        store.WriteString(HKLM, u"\\SOFTWARE\\Zantrel\\Quillmoor", u"Path", u"/opt/Grüße \"q\"");
        store.WriteInteger(HKLM, u"SOFTWARE\\Zantrel\\Quillmoor\\", u"Build", -7);
        // An empty name is a value like the others and is stored under an empty JSON name.
        store.WriteString(HKCU, u"Software\\Zantrel", u"", u"default value");
    }
    EXPECT_EQ(PythonView(),
              "{'HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Zantrel\\\\Quillmoor': {'Path': '/opt/Grüße \"q\"', "
              "'Build': -7}, 'HKEY_CURRENT_USER\\\\Software\\\\Zantrel': {'': 'default value'}}");

    TRegistryStore store(File16());
    std::u16string text;
    int32_t number = 0;
    // Keys and names ignore letter case; empty parts and outer backslashes do not count.
    ASSERT_TRUE(store.ReadString(HKLM, u"software\\\\ZANTREL\\quillmoor", u"path", text));
    EXPECT_EQ(text, u"/opt/Grüße \"q\"");
    ASSERT_TRUE(store.ReadInteger(HKLM, u"SOFTWARE\\Zantrel\\Quillmoor", u"BUILD", number));
    EXPECT_EQ(number, -7);
    EXPECT_FALSE(store.ReadString(HKLM, u"SOFTWARE\\Zantrel\\Quillmoor", u"Build", text)); // not a string
    EXPECT_FALSE(store.ReadInteger(HKLM, u"SOFTWARE\\Zantrel\\Quillmoor", u"Path", number));
    EXPECT_FALSE(store.ReadString(HKCU, u"SOFTWARE\\Zantrel\\Quillmoor", u"Path", text)); // other root
    EXPECT_TRUE(store.ReadString(HKCU, u"Software\\Zantrel", u"", text));
    // Names come back in the order they were written and with the letter case they were written
    // in.
    EXPECT_EQ(store.GetValueNames(HKLM, u"SOFTWARE\\Zantrel\\Quillmoor"),
              (std::vector<std::u16string>{u"Path", u"Build"}));
    EXPECT_EQ(TRegistryStore::KeyPath(HKLM, u"\\a\\\\b\\"), u"HKEY_LOCAL_MACHINE\\a\\b");
}

TEST_F(RegistryStore, DeletingValuesAndKeysWithTheirSubKeys) {
    TRegistryStore store(File16());
    store.WriteString(HKLM, u"SOFTWARE\\Zantrel", u"a", u"1");
    store.WriteString(HKLM, u"SOFTWARE\\Zantrel\\Quillmoor", u"b", u"2");
    // This key begins with the same text as the deleted one but is not below it. A prefix test
    // that left out the backslash would delete it too.
    store.WriteString(HKLM, u"SOFTWARE\\ZantrelOther", u"c", u"3");
    // Value names ignore letter case when deleting as well; the second try returns false because
    // the value is gone.
    EXPECT_TRUE(store.DeleteValue(HKLM, u"SOFTWARE\\Zantrel", u"A"));
    EXPECT_FALSE(store.DeleteValue(HKLM, u"SOFTWARE\\Zantrel", u"a"));
    EXPECT_TRUE(store.KeyExists(HKLM, u"SOFTWARE\\Zantrel"));

    EXPECT_TRUE(store.DeleteKey(HKLM, u"software\\zantrel"));
    EXPECT_FALSE(store.DeleteKey(HKLM, u"SOFTWARE\\Zantrel"));
    // A second store reads the file afresh, so this proves the deletion was written out.
    TRegistryStore reread(File16());
    EXPECT_FALSE(reread.KeyExists(HKLM, u"SOFTWARE\\Zantrel"));
    EXPECT_FALSE(reread.KeyExists(HKLM, u"SOFTWARE\\Zantrel\\Quillmoor"));
    EXPECT_TRUE(reread.ValueExists(HKLM, u"SOFTWARE\\ZantrelOther", u"c"));
}

TEST_F(RegistryStore, DamagedFilesReadAsEmptyAndAreNeverOverwritten) {
    // In turn: broken JSON, valid JSON whose top level is not an object, bytes that are not UTF-8,
    // and brackets nested 100000 deep, which could exhaust the stack of a reader that recurses
    // without a limit.
    const std::vector<std::string> damagedFiles{"{not json", "[1, 2]", "\xFF\xFE{}",
                                                std::string(100000, '[')};
    for (const std::string& damaged : damagedFiles) {
        WriteRaw(damaged);
        TRegistryStore store(File16());
        EXPECT_FALSE(store.IsValid());
        EXPECT_FALSE(store.KeyExists(HKLM, u"SOFTWARE"));
        // The write must fail before the file is opened for writing, or the comparison of its
        // bytes below would find it changed.
        EXPECT_THROW(store.WriteString(HKLM, u"SOFTWARE", u"x", u"y"), EInOutError);
        EXPECT_EQ(ReadRaw(), damaged);
    }

    // A value of a type the registry does not hold: the rest is read, but nothing is written.
    WriteRaw(
        R"({"HKEY_LOCAL_MACHINE\\SOFTWARE": {"Path": "/p", "List": [1], "Big": 4294967296, "Huge": 18446744073709551615}})");
    TRegistryStore store(File16());
    EXPECT_FALSE(store.IsValid());
    std::u16string text;
    EXPECT_TRUE(store.ReadString(HKLM, u"SOFTWARE", u"Path", text));
    // Integers are 32 bits wide, so 4294967296, which is 2 to the power of 32, does not fit and is
    // left out instead of being cut down to 0.
    EXPECT_FALSE(store.ValueExists(HKLM, u"SOFTWARE", u"List"));
    EXPECT_FALSE(store.ValueExists(HKLM, u"SOFTWARE", u"Big"));
    EXPECT_FALSE(store.ValueExists(HKLM, u"SOFTWARE", u"Huge"));
    // Path itself was read well, but writing the file again would lose the values that were
    // skipped, so even a deletion is refused.
    EXPECT_THROW(store.DeleteValue(HKLM, u"SOFTWARE", u"Path"), EInOutError);
}

TEST_F(RegistryStore, UnwritableFolderRaises) {
    // A plain file in the folder's place stops the write even for root, whom permission bits would
    // not hold back.
    std::ofstream(fFolder + "/settings") << "a file where the folder should be";
    TRegistryStore store(File16());
    // The registry file is merely missing, which counts as an empty registry; the trouble shows
    // only at the first write.
    EXPECT_TRUE(store.IsValid());
    EXPECT_THROW(store.WriteString(HKLM, u"SOFTWARE", u"x", u"y"), EInOutError);
}

} // namespace QM_UNITY_ID
