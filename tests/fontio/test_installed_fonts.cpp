// Installed fonts: the file list as fc-list gives it, the collection on its thread with the list kept
// between collections, and the look-ups of the list.

#include "fontio/installed_fonts.h"

#include "rtl/strings.h"
#include "rtl/threading.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The expected values below are tied to these two files, so the tests need both installed at
// exactly these paths. The first is a single-font file, the second a collection of ten fonts;
// between them they cover both shapes a font file can have.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kNotoCJKCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Every font file fontconfig lists; with aSfntOnly only those of the formats our reader takes (TrueType
// and CFF in an sfnt wrapper), not Type 1 or bitmap fonts.
std::set<std::string> FcListFiles(bool aSfntOnly = false) {
    // A set because fontconfig prints one line per font, not per file: the ten fonts of a
    // collection come as ten lines with one path.
    std::set<std::string> files;
    // The doubled backslashes leave \t and \n in the command for fc-list's own format parser to
    // expand, and the single quotes keep the shell from touching them or the braces.
    FILE* pipe = ::popen("fc-list --format '%{fontformat}\\t%{file}\\n'", "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "fc-list cannot be started";
        return files;
    }
    std::string text;
    char buffer[4096];
    // Reads until fread returns 0, so the pipe is drained before pclose waits for the command to
    // end.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, n);
    }
    EXPECT_EQ(::pclose(pipe), 0) << "fc-list failed";
    for (const std::string& line : testing::OracleOutputLines(text)) {
        const size_t tab = line.find('\t');
        // A line without a tab or with nothing after it names no file and is passed over.
        if (tab == std::string::npos || tab + 1 == line.size()) {
            continue;
        }
        const std::string format = line.substr(0, tab);
        if (!aSfntOnly || format == "TrueType" || format == "CFF") {
            files.insert(line.substr(tab + 1));
        }
    }
    return files;
}

TEST(InstalledFontsTest, TheActiveFilesAreFcListsSortedOnce) {
    TActiveFontFiles files;
    files.ReadAll();
    std::set<std::string> ours;
    for (int32_t i = 0; i < files.Count(); ++i) {
        if (i > 0) {
            // Strictly less means sorted and free of duplicates at once. The set built below would
            // swallow a duplicate, so only this line can notice one.
            EXPECT_LT(files[i - 1], files[i]);
        }
        ours.insert(Utf16ToUtf8(files[i]));
    }
    EXPECT_EQ(ours, FcListFiles());
    // Without this, two empty lists would compare equal and the test would pass having seen no
    // font.
    EXPECT_TRUE(ours.contains(kDejaVuSans));
}

TEST(InstalledFontsTest, InFontsRegistryComparesPathsExactly) {
    EXPECT_TRUE(TInstalledFonts::InFontsRegistry(Utf8ToUtf16(kDejaVuSans)));
    EXPECT_FALSE(TInstalledFonts::InFontsRegistry(UpperCase(Utf8ToUtf16(kDejaVuSans))));
    // The file name is that of an installed font but the folder is not, so a match by name alone
    // would fail here.
    EXPECT_FALSE(TInstalledFonts::InFontsRegistry(u"/nowhere/DejaVuSans.ttf"));
}

TEST(InstalledFontsTest, FontTypeTextsAndSortKeys) {
    struct TCase {
        TFontDataType Type;
        const char16_t* Text;
        const char16_t* Sort;
    };
    const TCase cases[] = {
        {TFontDataType::fdtRaster, u"Raster", u"F"},
        {TFontDataType::fdtVector, u"Vector", u"G"},
        {TFontDataType::fdtPostScript, u"PostScript Type 1", u"E"},
        {TFontDataType::fdtTrueTypeCollectionTT, u"OpenType Collection TT", u"D"},
        {TFontDataType::fdtTrueTypeCollectionCFF, u"OpenType Collection CFF", u"D"},
        {TFontDataType::fdtTrueType, u"TrueType", u"C"},
        {TFontDataType::fdtOpenTypeTT, u"OpenType TT", u"A"},
        {TFontDataType::fdtOpenTypeTTVar, u"OpenType TT (VAR)", u"AV"},
        {TFontDataType::fdtOpenTypeCFF, u"OpenType CFF", u"B"},
        {TFontDataType::fdtOpenTypeCFFVar, u"OpenType CFF (VAR)", u"BV"},
        {TFontDataType::fdtPostScriptMM, u"Multiple master", u"H"},
        {TFontDataType::fdtUnknown, u"Unknown type", u"H"},
        {TFontDataType::fdtError, u"Unknown type", u"H"},
    };
    // The sort keys put a variable font directly behind the static one of its kind, as "A" < "AV"
    // < "B" < "BV" < "C". Both collection kinds share "D", and multiple master, unknown and error
    // share "H".
    for (const TCase& c : cases) {
        // A fresh item with only its type set, so both texts have to come from FVFontType alone.
        TBaseFontItem item;
        item.FVFontType = c.Type;
        EXPECT_EQ(item.FontTypeToString(), c.Text);
        EXPECT_EQ(item.FontTypeToSortString(), c.Sort);
    }
}

TEST(InstalledFontsTest, AFileGivesItsFontsOrNone) {
    TRegistryFontFileItem single(Utf8ToUtf16(kDejaVuSans));
    single.ProcessFiles();
    ASSERT_EQ(single.Count(), 1);
    EXPECT_EQ(single.Items(0)->FontFamilyName, u"DejaVu Sans");
    EXPECT_EQ(single.Items(0)->Style, u"Book");
    // -1 marks a font that is not a member of a collection; members count from 0, as the loop
    // further down checks.
    EXPECT_EQ(single.Items(0)->CollectionIndex, -1);
    EXPECT_EQ(single.Items(0)->FontNameForRegistry, u"DejaVu Sans (TrueType)");
    EXPECT_EQ(single.FileSize(), static_cast<int64_t>(std::filesystem::file_size(kDejaVuSans)));

    TRegistryFontFileItem collection(Utf8ToUtf16(kNotoCJKCollection));
    collection.ProcessFiles();
    ASSERT_EQ(collection.Count(), 10);
    for (int32_t i = 0; i < collection.Count(); ++i) {
        EXPECT_EQ(collection.Items(i)->CollectionIndex, i);
        EXPECT_EQ(collection.Items(i)->FVFontType, TFontDataType::fdtTrueTypeCollectionCFF);
    }
    EXPECT_EQ(collection.Items(1)->FontFamilyName, u"Noto Sans CJK KR");

    TRegistryFontFileItem missing(u"/nowhere/missing.ttf");
    // A file that cannot be opened ends as an item with no fonts; no exception may leave
    // ProcessFiles.
    missing.ProcessFiles();
    EXPECT_EQ(missing.Count(), 0);
}

// Fixture for the tests that run the collector on its thread. The test's own thread plays the main
// thread: it sets up the queue before any collection starts and later has to serve it.
class InstalledFontsFileTest : public testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }

    // Serves the collector's synchronised calls until the collection has ended.
    static void WaitForUpdate(TInstalledFonts& aFonts) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (aFonts.Updating()) {
            // The callbacks and list changes the collector hands over run inside this call, on the
            // test's thread. Merely sleeping here would leave them waiting.
            TMainThreadQueue::CheckSynchronize(20);
            // On a timeout this returns from the helper only, and the calling test carries on with
            // its next line.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        }
    }
};

TEST_F(InstalledFontsFileTest, ACollectionFillsTheListAndASecondOneRefreshesItInPlace) {
    TInstalledFonts fonts;
    // Two entries are planted as if an earlier collection had left them: one whose file is gone,
    // one whose file remains but holds no such font. They must leave the list at different
    // moments.
    auto vanished = std::make_unique<TFontItem>();
    vanished->FileName = u"/nowhere/Vanished.ttf";
    vanished->FontFamilyName = u"Vanished";
    fonts.Add(std::move(vanished));
    // The file is still installed, but it no longer yields this font.
    auto changed = std::make_unique<TFontItem>();
    changed->FileName = Utf8ToUtf16(kDejaVuSans);
    changed->FontFamilyName = u"Not DejaVu";
    fonts.Add(std::move(changed));

    int32_t progressCalls = 0;
    // Both flags start at the value the checks below reject, so the test also fails if the
    // progress callback is never called.
    bool vanishedAtFirstProgress = true;
    bool changedAtFirstProgress = false;
    int32_t updatedCalls = 0;
    fonts.fOnProgress = [&](TInstalledFonts& aList) {
        // Only the first call looks at the list. It resets the flag first, then sets it again if
        // the entry is still there.
        if (progressCalls++ == 0) {
            vanishedAtFirstProgress = false;
            for (int32_t i = 0; i < aList.Count(); ++i) {
                vanishedAtFirstProgress |= aList.Items(i)->FontFamilyName == u"Vanished";
                changedAtFirstProgress |= aList.Items(i)->FontFamilyName == u"Not DejaVu";
            }
        }
    };
    fonts.fOnUpdated = [&](TInstalledFonts&) { ++updatedCalls; };
    fonts.Update();
    EXPECT_TRUE(fonts.Updating());
    WaitForUpdate(fonts);
    EXPECT_EQ(updatedCalls, 1);
    EXPECT_FALSE(vanishedAtFirstProgress) << "the retrieved names remove a file no longer installed";
    EXPECT_TRUE(changedAtFirstProgress) << "a file still installed stays until the collection ends";

    const std::set<std::string> installed = FcListFiles();
    // Found and processed count every file fontconfig lists, also the Type 1 and bitmap ones that
    // yield no font. The files seen in the list are therefore compared with the sfnt files only,
    // further down.
    EXPECT_EQ(fonts.NumberOfFilesFound(), static_cast<int32_t>(installed.size()));
    EXPECT_EQ(fonts.NumberOfFilesProcessed(), fonts.NumberOfFilesFound());
    std::set<std::string> filesWithFonts;
    TFontItem* dejaVu = nullptr;
    int32_t cjkMembers = 0;
    for (int32_t i = 0; i < fonts.Count(); ++i) {
        TFontItem& item = *fonts.Items(i);
        // Each font is touched once per collection. The same value after the second collection
        // shows that the count starts anew instead of growing to 2.
        EXPECT_EQ(item.TouchCount, 1);
        EXPECT_NE(item.FontFamilyName, u"Not DejaVu");
        EXPECT_TRUE(installed.contains(Utf16ToUtf8(item.FileName))) << Utf16ToUtf8(item.FileName);
        filesWithFonts.insert(Utf16ToUtf8(item.FileName));
        if (item.FileName == Utf8ToUtf16(kDejaVuSans)) {
            dejaVu = &item;
        }
        cjkMembers += item.FileName == Utf8ToUtf16(kNotoCJKCollection) ? 1 : 0;
    }
    EXPECT_EQ(filesWithFonts, FcListFiles(true));
    ASSERT_NE(dejaVu, nullptr);
    EXPECT_EQ(dejaVu->FontFamilyName, u"DejaVu Sans");
    EXPECT_EQ(dejaVu->CollectionIndex, -1);
    EXPECT_EQ(cjkMembers, 10);

    const int32_t count = fonts.Count();
    dejaVu->Selected = true;
    // dejaVu points into the list across this second collection. The checks after it expect the
    // same object at the same address and an unchanged count, so items are refreshed, not replaced
    // or added again.
    fonts.Update();
    // The selection is gone as soon as Update returns, before any synchronised call has been
    // served.
    EXPECT_FALSE(dejaVu->Selected);
    WaitForUpdate(fonts);
    EXPECT_EQ(fonts.Count(), count);
    EXPECT_EQ(fonts.FindSimilar(Utf8ToUtf16(kDejaVuSans), -1, *dejaVu), dejaVu);
    EXPECT_EQ(dejaVu->TouchCount, 1);
}

TEST_F(InstalledFontsFileTest, StopLeavesTheListAsFarAsItCame) {
    TInstalledFonts fonts;
    int32_t updated = 0;
    fonts.fOnUpdated = [&](TInstalledFonts&) { ++updated; };
    fonts.Update();
    fonts.Stop();
    // How many fonts have arrived by now depends on timing, so the test only asks that the number
    // no longer changes.
    const int32_t count = fonts.Count();
    // Serves whatever the stopped collector may have left in the queue; none of it may add a font
    // or report the update as done.
    for (int i = 0; i < 5; ++i) {
        TMainThreadQueue::CheckSynchronize(10);
    }
    EXPECT_EQ(fonts.Count(), count);
    EXPECT_EQ(updated, 0);
    EXPECT_FALSE(fonts.fOnProgress);
    EXPECT_EQ(fonts.InstalledFontsThread(), nullptr);
}

TEST(InstalledFontsListTest, LookUpsOfTheList) {
    TInstalledFonts fonts;
    // Indexes below 0 and at or past Count() give null, so on the empty list even 0 does.
    EXPECT_EQ(fonts.GetSafeItem(-1), nullptr);
    EXPECT_EQ(fonts.GetSafeItem(0), nullptr);
    auto item = std::make_unique<TFontItem>();
    item->FileName = u"/fonts/A.ttf";
    item->FontFamilyName = u"A";
    item->Weight = 700;
    item->Regular = false;
    item->Italic = true;
    item->CollectionIndex = 2;
    item->Selected = true;
    // Taken before the move, which leaves item null; the list owns the object from then on.
    TFontItem* a = item.get();
    fonts.Add(std::move(item));
    EXPECT_EQ(fonts.GetSafeItem(0), a);
    EXPECT_EQ(fonts.GetSafeItem(fonts.Count()), nullptr);

    TBaseFontItem probe;
    // The probe carries only the base fields. File name and collection index are not among them
    // and go to FindSimilar as separate arguments.
    probe.Assign(*a);
    EXPECT_EQ(fonts.FindSimilar(u"/fonts/A.ttf", 2, probe), a);
    // Each field that tells fonts apart, changed alone.
    EXPECT_EQ(fonts.FindSimilar(u"/fonts/a.ttf", 2, probe), nullptr);
    EXPECT_EQ(fonts.FindSimilar(u"/fonts/A.ttf", 1, probe), nullptr);
    for (int field = 0; field < 4; ++field) {
        // Starts from a fresh copy of the matching probe each round, so exactly one field differs.
        // The last case changes only the letter case of the family name, which must be enough to
        // miss.
        TBaseFontItem other = probe;
        switch (field) {
        case 0:
            other.Weight = 400;
            break;
        case 1:
            other.Regular = true;
            break;
        case 2:
            other.Italic = false;
            break;
        default:
            other.FontFamilyName = u"a";
        }
        EXPECT_EQ(fonts.FindSimilar(u"/fonts/A.ttf", 2, other), nullptr) << field;
    }
    // The style and the kind of font do not count.
    probe.Style = u"Other";
    probe.FVFontType = TFontDataType::fdtError;
    EXPECT_EQ(fonts.FindSimilar(u"/fonts/A.ttf", 2, probe), a);

    fonts.ClearSelection();
    EXPECT_FALSE(a->Selected);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
