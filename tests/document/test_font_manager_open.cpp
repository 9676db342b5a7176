// Opening fonts through the font manager: which reader each kind of source goes to, the export settings
// an sfnt source implies (judged by fontTools reading the same font), the project left unmodified, the
// collection and old-backup headers checked before they are trusted, and the messages of the failures.

#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_meta.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

const fs::path kTestData = QM_TEST_DATA;
const fs::path kFixtureScript = kTestData / "gen" / "open_fixture_fonts.py";
// The tests that use these absolute paths do not look for the files first, so the fonts have to be
// installed there: a machine without them fails those tests instead of skipping them.
constexpr char kGentiumPath[] = "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf";
constexpr char kNotoCJKPath[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The manager takes UTF-16 paths and puts them into its messages. Expected texts are built through
// the same conversion, so they can be compared character for character.
std::u16string U(const fs::path& aPath) {
    return Utf8ToUtf16(aPath.string());
}

// Binary mode keeps bytes such as 0x0A as they are. The stream is a temporary, so the file is
// flushed and closed when the statement ends, before a manager opens it. An existing file is
// truncated, which lets a loop write the same name again for its next case.
void WriteBytes(const fs::path& aPath, const std::string& aBytes) {
    std::ofstream(aPath, std::ios::binary) << aBytes;
}

// Each cast keeps the low eight bits, so 0x00010000 becomes the bytes 00 01 00 00. The braces list
// four chars, so zero bytes count towards the length and the string is four bytes long for any
// value.
std::string BigEndian32(uint32_t aValue) {
    return {char(aValue >> 24), char(aValue >> 16), char(aValue >> 8), char(aValue)};
}

// The order of the offset in an old backup's header: 16 becomes 10 00 00 00 in hexadecimal, the
// reverse of what the sfnt and collection headers use.
std::string LittleEndian32(uint32_t aValue) {
    return {char(aValue), char(aValue >> 8), char(aValue >> 16), char(aValue >> 24)};
}

// Gives a test one manager that is wired to fSettings, and a message hook that stores the text and
// answers OK. A test that opens several sources replaces fManager between them, so nothing of an
// earlier open can make a later one pass.
class FontManagerOpen : public testing::TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
        fManager = std::make_unique<TTrueTypeFontManager>();
        fManager->SetAppSettings(&fSettings);
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return mrOk;
        });
    }
    // The hook's lambda holds this, so it is taken out before the fixture goes away. The manager
    // is released before the base class does its own teardown of the temporary folder.
    void TearDown() override {
        SetShowMessageDialogHook(nullptr);
        fManager.reset();
        TTempFolderTest::TearDown();
    }

    TActionStatus Open(const fs::path& aPath) { return fManager->LoadFontFromFileEx(U(aPath)); }
    // The default "-" stands for a key that is absent from the section, so an unwritten key is not
    // mistaken for an empty value.
    std::u16string Key(std::u16string_view aSection, std::u16string_view aKey) {
        return fManager->Project()->ExportSettings().ReadString(std::u16string(aSection),
                                                                std::u16string(aKey), u"-");
    }
    // The keys as open_fixture_fonts.py "expect" prints them; a key it leaves unwritten keeps what a new
    // project has.
    std::string Keys() {
        // A new project supplies the defaults to compare with. A value equal to its default is
        // printed as "-", so an import that writes the default looks the same here as one that
        // leaves the key alone.
        const TQuillmoorProject fresh;
        std::string text;
        for (const char16_t* key : {u"contours", u"psnames", u"kerning", u"outlinefmt", u"color"}) {
            std::u16string value = Key(u"options.ttf", key);
            if (value == fresh.ExportSettings().ReadString(u"options.ttf", key, u"-")) {
                value = u"-";
            }
            // Gives one line such as "contours=0 psnames=- kerning=1 outlinefmt=- color=-". The
            // order of the keys and the single spaces are part of the comparison, because the
            // oracle's line is matched as a whole string.
            text += (text.empty() ? "" : " ") + Utf16ToUtf8(key) + "=" + Utf16ToUtf8(value);
        }
        return text;
    }
    // An open fills in export settings on its own account. This checks that doing so leaves none
    // of the three marks of a change: on the project, on its export settings and in the undo
    // history.
    void ExpectUnmodified() {
        EXPECT_FALSE(fManager->Project()->IsDirty());
        EXPECT_FALSE(fManager->Project()->ExportSettingsDirty());
        EXPECT_FALSE(fManager->UndoRedoRepeat()->Modified());
    }

    // The manager is given this object's address. Members are destroyed in reverse order of
    // declaration, so standing before fManager keeps the settings alive for as long as the
    // manager.
    TAppSettings fSettings;
    std::unique_ptr<TTrueTypeFontManager> fManager;
    std::vector<std::u16string> fMessages;
};

TEST_F(FontManagerOpen, SfntFontsRecordWhatTheyImplyForExportsAndStayUnmodified) {
    // The script has to run first in its "fixtures" mode: it writes into the temporary folder the
    // colour.ttf that heads the list below.
    testing::RunPythonFile(kFixtureScript, {"fixtures", fRoot.string()});
    const std::vector<std::string> fonts = {(fRoot / "colour.ttf").string(), testing::kDejaVuSansPath,
                                            testing::kNotoSansPath, testing::kCantarellPath, kGentiumPath};
    std::vector<std::string> arguments = {"expect"};
    arguments.insert(arguments.end(), fonts.begin(), fonts.end());
    const std::vector<std::string> expected =
        testing::OracleOutputLines(testing::RunPythonFile(kFixtureScript, arguments));
    // The oracle's lines are matched to the fonts by position. The assertion stops the test here
    // on a differing count, since expected[i] would otherwise run past the end or judge a font by
    // another one's line.
    ASSERT_EQ(expected.size(), fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
        SCOPED_TRACE(fonts[i]);
        // The manager made in SetUp is replaced, so the settings have to be attached again by
        // hand.
        fManager = std::make_unique<TTrueTypeFontManager>();
        fManager->SetAppSettings(&fSettings);
        const TActionStatus status = Open(fonts[i]);
        ASSERT_EQ(status.fResult, TActionResult::arSucceeded) << Utf16ToUtf8(status.fInfo);
        EXPECT_EQ(Keys(), expected[i]);
        // The font-wide switches go to the web section as well.
        for (const char16_t* key : {u"contours", u"outlinefmt", u"color"}) {
            EXPECT_EQ(Key(u"options.woff", key), Key(u"options.ttf", key)) << Utf16ToUtf8(key);
        }
        EXPECT_EQ(fManager->Filename(), Utf8ToUtf16(fonts[i]));
        EXPECT_EQ(fManager->Project()->State(), TQMProjectState::psProjectFromFont);
        // The bound fits the small colour fixture, whose web forms open with 4 glyphs in the next
        // test; the system fonts hold far more.
        EXPECT_GT(fManager->FontContainer()->Count(), 3);
        ExpectUnmodified();
    }
}

// Both wrappers are held to the same literal keys and the same glyph count, so anything one of the
// two unpackers loses shows as a difference. These managers get no settings object, so the open
// has to succeed without one.
TEST_F(FontManagerOpen, WebFontsFromFontToolsOpenAsTheirFont) {
    testing::RunPythonFile(kFixtureScript, {"fixtures", fRoot.string()});
    for (const char* name : {"colour.woff", "colour.woff2"}) {
        SCOPED_TRACE(name);
        fManager = std::make_unique<TTrueTypeFontManager>();
        const TActionStatus status = Open(fRoot / name);
        ASSERT_EQ(status.fResult, TActionResult::arSucceeded) << Utf16ToUtf8(status.fInfo);
        EXPECT_EQ(Keys(), "contours=0 psnames=0 kerning=1 outlinefmt=- color=1");
        EXPECT_EQ(fManager->FontContainer()->Count(), 4);
        ExpectUnmodified();
    }
}

// The 32-bit offset at byte 4 of an old backup names where its font begins; one outside the file is
// refused before the stream moves there.
TEST_F(FontManagerOpen, OldBackupsOpenTheFontAtTheirOffsetAndRefuseOneOutside) {
    const std::string font = testing::ReadWholeFile(testing::kDejaVuSansPath);
    // The header is 4 signature bytes, 4 offset bytes and 8 zero bytes. That makes 16, so the
    // offset 16 names the first byte of the font.
    WriteBytes(fRoot / "old.bak", "QMBK" + LittleEndian32(16) + std::string(8, '\0') + font);
    const TActionStatus status = Open(fRoot / "old.bak");
    ASSERT_EQ(status.fResult, TActionResult::arSucceeded) << Utf16ToUtf8(status.fInfo);
    EXPECT_EQ(Keys(), "contours=0 psnames=- kerning=1 outlinefmt=- color=-");
    ExpectUnmodified();

    // 0 and 4 point back into the 16-byte header, and font.size() + 16 is the length of the file,
    // one past its last byte. 0xFFFFFFF0 would be -16 if it were read as a signed number, so it
    // also covers a comparison made with the wrong sign.
    for (const uint32_t offset : {uint32_t(0), uint32_t(4), uint32_t(font.size() + 16), 0xFFFFFFF0u}) {
        SCOPED_TRACE(offset);
        WriteBytes(fRoot / "bad.bak", "QMBK" + LittleEndian32(offset) + std::string(8, '\0') + font);
        fManager = std::make_unique<TTrueTypeFontManager>();
        const TActionStatus bad = Open(fRoot / "bad.bak");
        EXPECT_EQ(bad.fResult, TActionResult::arError);
        // The wording matters as well as the result: a refusal by the sfnt reader would be an
        // error too, but would not show that the offset was what was checked.
        EXPECT_NE(bad.fInfo.find(u"font data offset"), std::u16string::npos) << Utf16ToUtf8(bad.fInfo);
    }
    // The file ends right after the signature, so there is no offset to read. Just the error is
    // required here, not its text.
    WriteBytes(fRoot / "short.bak", "QMBK");
    fManager = std::make_unique<TTrueTypeFontManager>();
    EXPECT_EQ(Open(fRoot / "short.bak").fResult, TActionResult::arError);
}

// A well-formed collection is opened first, which proves that the bytes built here are right. The
// bad cases then vary its version, count, index or offsets, so a refusal can be put down to what
// was varied.
TEST_F(FontManagerOpen, CollectionHeadersAreCheckedBeforeTheMemberIsRead) {
    const std::string font = testing::ReadWholeFile(testing::kDejaVuSansPath);
    // A one-member collection whose member is DejaVuSans: its table offsets move by the header's 16
    // bytes.
    std::string member = font;
    // The number of tables is a big-endian 16-bit value at byte 4 of an sfnt. The uint8_t casts
    // keep a byte above 0x7F from being sign-extended where char is signed.
    const uint16_t numTables = uint16_t(uint8_t(font[4]) << 8 | uint8_t(font[5]));
    for (uint16_t t = 0; t < numTables; ++t) {
        // Table records start at byte 12 and take 16 bytes each, with the offset at byte 8 of the
        // record. The field for table 0 is therefore at 20 and for table 1 at 36.
        const size_t at = 12 + 16 * size_t(t) + 8;
        uint32_t offset = 0;
        for (size_t b = 0; b < 4; ++b) {
            offset = offset << 8 | uint8_t(member[at + b]);
        }
        // Table offsets in a collection count from the start of the file, not of the member. With
        // 16 bytes of header in front, a table at 300 has to be recorded at 316.
        member.replace(at, 4, BigEndian32(offset + 16));
    }
    // The count is written as given and is not taken from the number of offsets, so a case can
    // promise more members than the header lists.
    const auto collection = [&](uint32_t aVersion, uint32_t aCount, std::vector<uint32_t> aOffsets) {
        std::string bytes = "ttcf" + BigEndian32(aVersion) + BigEndian32(aCount);
        for (uint32_t offset : aOffsets) {
            bytes += BigEndian32(offset);
        }
        return bytes;
    };
    WriteBytes(fRoot / "one.ttc", collection(0x00010000, 1, {16}) + member);
    TActionStatus status = fManager->LoadFontFromCollection(U(fRoot / "one.ttc"), 0);
    ASSERT_EQ(status.fResult, TActionResult::arSucceeded) << Utf16ToUtf8(status.fInfo);
    EXPECT_EQ(fManager->FontIndex(), 0);
    EXPECT_EQ(fManager->Project()->FileName(), U(fRoot / "one.ttc"));
    EXPECT_EQ(fManager->Project()->State(), TQMProjectState::psProjectFromFont);

    const std::u16string name = U(fRoot / "bad.ttc");
    // The message tells the two kinds of refusal apart. A version or count that is not accepted,
    // or an offset that leads nowhere, gives "Failed to load font". A good header with an index
    // outside 0 to count - 1 gives "out of bounds". A count of 0 belongs to the first kind, even
    // for index 0. For index 3999999 the offset would be at 12 + 4 * 3999999 = 16000008, in a file
    // of 16 bytes.
    const struct {
        std::string Bytes;
        int32_t Index;
        std::u16string Message;
    } cases[] = {
        {collection(0x00030000, 1, {16}) + member, 0,
         u"Failed to load font 0 from collection " + name + u"."},
        {collection(0x00010000, 0, {}) + member, 0, u"Failed to load font 0 from collection " + name + u"."},
        {collection(0x00010000, 1, {16}) + member, 1, u"Font collection index out of bounds 1"},
        {collection(0x00020000, 2, {16}) + member, -1, u"Font collection index out of bounds -1"},
        // The count promises more offsets than the file holds.
        {collection(0x00010000, 4000000, {16}), 3999999,
         u"Failed to load font 3999999 from collection " + name + u"."},
        // The member's offset lies beyond the end.
        {collection(0x00010000, 2, {16, 0x7FFFFFF0}) + member, 1,
         u"Failed to load font 1 from collection " + name + u"."},
        {"ttc", 0, u"Failed to load font 0 from collection " + name + u"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Message));
        WriteBytes(fRoot / "bad.ttc", c.Bytes);
        fManager = std::make_unique<TTrueTypeFontManager>();
        const TActionStatus bad = fManager->LoadFontFromCollection(name, c.Index);
        EXPECT_EQ(bad.fResult, TActionResult::arError);
        EXPECT_EQ(bad.fInfo, c.Message);
    }
    // A missing collection is reported as one that cannot be identified, unlike
    // LoadFontFromFileEx, which says "File not found" for a missing .ttf.
    fManager = std::make_unique<TTrueTypeFontManager>();
    EXPECT_EQ(fManager->LoadFontFromCollection(U(fRoot / "missing.ttc"), 0).fInfo,
              U(fRoot / "missing.ttc") + u" cannot be identified as a font collection file.");
}

TEST_F(FontManagerOpen, NotoSansCJKMembersZeroAndThree) {
    // Member 3 shows that the index really selects a member and that FontIndex follows it; with
    // member 0 alone, a reader that ignored the index would pass.
    for (const int32_t index : {0, 3}) {
        SCOPED_TRACE(index);
        fManager = std::make_unique<TTrueTypeFontManager>();
        const TActionStatus status = fManager->LoadFontFromCollection(Utf8ToUtf16(kNotoCJKPath), index);
        ASSERT_EQ(status.fResult, TActionResult::arSucceeded) << Utf16ToUtf8(status.fInfo);
        EXPECT_EQ(fManager->FontIndex(), index);
        EXPECT_EQ(Key(u"options.ttf", u"outlinefmt"), u"1");
        EXPECT_EQ(Key(u"options.woff", u"outlinefmt"), u"1");
        // More than 60000 glyphs is beyond the 32767 of a signed 16-bit number, so a count or
        // index kept in one would show here.
        EXPECT_GT(fManager->FontContainer()->Count(), 60000);
        ExpectUnmodified();
    }
}

// Which reader a name goes to: by extension first, then by the content of a file or folder.
TEST_F(FontManagerOpen, SourcesGoToTheirReadersByNameThenContent) {
    const std::string font = testing::ReadWholeFile(testing::kDejaVuSansPath);
    // A project name opens as a project whatever it holds.
    WriteBytes(fRoot / "font.qmp", font);
    // The bytes are a font that opens well under its own name. The arFailed therefore comes from
    // the extension, which sends the file to the project reader before its content is looked at.
    EXPECT_EQ(Open(fRoot / "font.qmp").fResult, TActionResult::arFailed);
    fManager = std::make_unique<TTrueTypeFontManager>();
    // The upper-case extension shows that case is ignored: taken for an unknown name, the file
    // would have been opened by its content, as a font.
    WriteBytes(fRoot / "font.BCK", font);
    EXPECT_EQ(Open(fRoot / "font.BCK").fResult, TActionResult::arFailed);

    // 99 bytes that begin with a WOFF signature are too short for the WOFF reader: the sfnt reader says
    // what they are. 100 bytes go to the WOFF reader, whose empty font then fails.
    fManager = std::make_unique<TTrueTypeFontManager>();
    WriteBytes(fRoot / "short.woff", "wOFF" + std::string(95, '\0'));
    const TActionStatus shortWoff = Open(fRoot / "short.woff");
    EXPECT_NE(shortWoff.fInfo.find(u"not a single TrueType or OpenType font"), std::u16string::npos)
        << Utf16ToUtf8(shortWoff.fInfo);
    fManager = std::make_unique<TTrueTypeFontManager>();
    WriteBytes(fRoot / "long.woff", "wOFF" + std::string(96, '\0'));
    const TActionStatus longWoff = Open(fRoot / "long.woff");
    // The open has to fail without the sfnt reader's sentence. Its absence is what shows that the
    // extra byte moved the file to the other reader.
    EXPECT_FALSE(longWoff.Succeeded());
    EXPECT_EQ(longWoff.fInfo.find(u"not a single TrueType or OpenType font"), std::u16string::npos)
        << Utf16ToUtf8(longWoff.fInfo);

    // A ".plist" file opens the folder that holds it: a UFO, whatever the file's name.
    fs::copy(kTestData / "ufo" / "basic.ufo", fRoot / "Sans.ufo", fs::copy_options::recursive);
    // The file is empty and is no part of the copied UFO. Its extension, in upper case, is all
    // that can lead the manager to the folder.
    WriteBytes(fRoot / "Sans.ufo" / "Font.PLIST", "");
    fManager = std::make_unique<TTrueTypeFontManager>();
    TActionStatus ufo = Open(fRoot / "Sans.ufo" / "Font.PLIST");
    ASSERT_EQ(ufo.fResult, TActionResult::arSucceeded) << Utf16ToUtf8(ufo.fInfo);
    // The manager's file name is the folder, not the .plist that was asked for.
    EXPECT_EQ(fManager->Filename(), U(fRoot / "Sans.ufo"));
    ExpectUnmodified();

    // Folders: a UFO needs its metainfo.plist.
    fs::create_directory(fRoot / "Empty.ufo");
    fManager = std::make_unique<TTrueTypeFontManager>();
    EXPECT_EQ(Open(fRoot / "Empty.ufo").fInfo,
              U(fRoot / "Empty.ufo") + u" cannot be identified as a font folder.");
    fManager = std::make_unique<TTrueTypeFontManager>();
    ufo = Open(fRoot / "Sans.ufo");
    ASSERT_EQ(ufo.fResult, TActionResult::arSucceeded) << Utf16ToUtf8(ufo.fInfo);

    // Texts that are no font.
    fManager = std::make_unique<TTrueTypeFontManager>();
    EXPECT_EQ(Open(fRoot / "none.ttf").fInfo, u"File not found: " + U(fRoot / "none.ttf"));
    // Project-like content under a font's name. The test asks for a failure with some text and
    // leaves open which reader gives it.
    WriteBytes(fRoot / "project.ttf", "QMPF" + std::string(200, 'x'));
    fManager = std::make_unique<TTrueTypeFontManager>();
    const TActionStatus text = Open(fRoot / "project.ttf");
    EXPECT_FALSE(text.Succeeded());
    EXPECT_FALSE(text.fInfo.empty());
}

TEST_F(FontManagerOpen, GlyphsFilesAndPackagesDesignspacesAndProjects) {
    testing::RunPythonFile(kTestData / "gen" / "make_glyphs.py",
                           {"font", testing::kDejaVuSansPath, fRoot.string(), "AB"});
    testing::RunPythonFile(kTestData / "gen" / "make_designspace.py", {(fRoot / "ds").string()});
    // The fontinfo.plist inside the package is listed as a source of its own: like the .plist in a
    // UFO, it has to open the folder around it.
    for (const fs::path& source :
         {fRoot / "DejaVuSans-v3.glyphs", fRoot / "DejaVuSans-v2.glyphs",
          fRoot / "DejaVuSans-v3.glyphspackage", fRoot / "DejaVuSans-v3.glyphspackage" / "fontinfo.plist",
          fRoot / "ds" / "Test.designspace", kTestData / "glyphs" / "bracket-v3.glyphs"}) {
        SCOPED_TRACE(source.string());
        fManager = std::make_unique<TTrueTypeFontManager>();
        const TActionStatus status = Open(source);
        ASSERT_EQ(status.fResult, TActionResult::arSucceeded) << Utf16ToUtf8(status.fInfo);
        EXPECT_GE(fManager->FontContainer()->Count(), 2);
        EXPECT_EQ(fManager->Project()->State(), TQMProjectState::psProjectFromFont);
        ExpectUnmodified();
        // The value 0 is required of the Glyphs files and packages alone; nothing is claimed about
        // the key for a designspace.
        if (source.extension() != ".designspace") {
            EXPECT_EQ(Key(u"options.ttf", u"contours"), u"0");
        }
    }

    // Our own project: saved, then opened again as a project.
    fManager = std::make_unique<TTrueTypeFontManager>();
    ASSERT_TRUE(Open(testing::kDejaVuSansPath).Succeeded());
    // The name has to be set before the save, because this path is where the file is looked for
    // below.
    fManager->Project()->SetFileName(U(fRoot / "Saved.qmp"));
    ASSERT_TRUE(fManager->SaveFontToProject(false));
    // Taken now, since the next line destroys the manager that holds the font.
    const int32_t glyphs = fManager->FontContainer()->Count();
    fManager = std::make_unique<TTrueTypeFontManager>();
    const TActionStatus project = Open(fRoot / "Saved.qmp");
    ASSERT_EQ(project.fResult, TActionResult::arSucceeded) << Utf16ToUtf8(project.fInfo);
    EXPECT_EQ(fManager->FontContainer()->Count(), glyphs);
    EXPECT_EQ(fManager->Project()->State(), TQMProjectState::psSavedProject);
    ExpectUnmodified();
}

// Feature code that does not compile leaves the import standing; what went wrong is told once.
TEST_F(FontManagerOpen, GlyphsImportWarningsAreShownOnce) {
    std::string text = testing::ReadWholeFile(kTestData / "glyphs" / "small-v3.glyphs");
    const std::string good = "code = \"sub A B by B;\";";
    // Guards the replacement below. If the fixture no longer held this text, find would give npos
    // and replace would throw instead of breaking the feature code.
    ASSERT_NE(text.find(good), std::string::npos);
    text.replace(text.find(good), good.size(), "code = \"sub A B by @@@ ;;\";");
    WriteBytes(fRoot / "broken.glyphs", text);
    const TActionStatus status = Open(fRoot / "broken.glyphs");
    ASSERT_EQ(status.fResult, TActionResult::arSucceeded) << Utf16ToUtf8(status.fInfo);
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_FALSE(fMessages[0].empty());
    // Emptied so that the silence checked below belongs to the unbroken file alone.
    fMessages.clear();
    fManager = std::make_unique<TTrueTypeFontManager>();
    ASSERT_TRUE(Open(kTestData / "glyphs" / "small-v3.glyphs").Succeeded());
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(FontManagerOpen, NewProjectsAreNamedAfterTheirFamilyAndStyle) {
    std::unique_ptr<TMemoryStream> templateFont = std::make_unique<TMemoryStream>();
    templateFont->LoadFromFile(Utf8ToUtf16(testing::kDejaVuSansPath));
    // The position is set explicitly, so that the font is read from the first byte of the stream.
    templateFont->SetPosition(0);
    fManager->LoadFontFromStream(*templateFont, 0, false);
    EXPECT_EQ(Key(u"options.ttf", u"hinting"), u"1");
    fSettings.DefaultNamingCopyrightIncluded = true;
    // Covers both placeholders, with the year in upper and in lower case: each form has to be
    // replaced, and the surrounding text and commas kept.
    fSettings.DefaultNamingCopyrightText = u"(c) <YEAR> by the <Font Family> team, <year>";
    fSettings.DefaultNamingTrademarkIncluded = false;
    // The style 4 appears as "Bold Italic" in both file names, while the font name stays the bare
    // family, "Sans".
    fManager->InitializeNewProjectProperties(u"Sans", 4);
    EXPECT_EQ(fManager->Filename(), u"Sans Bold Italic.ttf");
    EXPECT_EQ(fManager->Project()->FileName(), u"Sans Bold Italic.qmp");
    TGlobalMetrics& metrics = *fManager->FontContainer()->GlobalMetrics();
    EXPECT_EQ(metrics.FontName().DefaultName(), u"Sans");
    // tm_year counts from 1900, so 100 stands for 2000. The call uses local time, and the expected
    // text has the year in it twice.
    const std::u16string year = Utf8ToUtf16(std::to_string(1900 + [] {
        const std::time_t now = std::time(nullptr);
        return std::localtime(&now)->tm_year;
    }()));
    EXPECT_EQ(metrics.NameCopyright().DefaultName(), u"(c) " + year + u" by the Sans team, " + year);
    EXPECT_EQ(metrics.fFontEmbedding, 8);
    // The revision is a 16.16 fixed-point number: 0x00010000 is 65536 / 65536, or 1.0.
    EXPECT_EQ(metrics.fFontRevision.AsFixed(), 0x00010000);
    EXPECT_EQ(metrics.fCreated, metrics.fModified);
    EXPECT_GT(metrics.fCreated, 0);
    TVarInstance* instance = fManager->FontContainer()->GetDefaultVarInstance();
    ASSERT_NE(instance, nullptr);
    // The PostScript and full names have to be empty after the renaming, so that neither can still
    // name the template font.
    EXPECT_EQ(instance->fNamePostScript.DefaultName(), u"");
    EXPECT_EQ(instance->fNameFullFontName.DefaultName(), u"");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
