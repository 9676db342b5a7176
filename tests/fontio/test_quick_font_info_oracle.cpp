// Quick font information over the installed single font files: family and style as fontTools reads
// name IDs 1 and 2 (getDebugName), and the family (or the typographic family, which fontconfig prefers)
// among those fontconfig's fc-scan gives.

#include "fontio/quick_font_info.h"

#include "platform/installed_font_files.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace qm {
namespace QM_UNITY_ID {
namespace {

std::filesystem::path QuickInfoOracleScript() {
    return std::filesystem::path(QM_TEST_DATA).parent_path() / "support" / "quick_font_info_oracle.py";
}

std::vector<std::string> SplitOn(const std::string& aText, char aDelimiter) {
    std::vector<std::string> parts;
    std::istringstream in(aText);
    for (std::string part; std::getline(in, part, aDelimiter);) {
        parts.push_back(part);
    }
    return parts;
}

TEST(QuickFontInfoOracleTest, InstalledFontsNamesAreFontToolsAndFontconfigs) {
    std::vector<std::string> files;
    for (const std::u16string& file : ListInstalledFontFiles()) {
        const std::string path = Utf16ToUtf8(file);
        if (path.ends_with(".ttf") || path.ends_with(".otf")) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    // The test fonts of install-deps at least: DejaVu, Noto, Cantarell, Gentium, Inter.
    ASSERT_GE(files.size(), 20u);
    const std::vector<std::string> lines =
        testing::RunPythonOracle(testing::ReadOracleFile(QuickInfoOracleScript()).c_str(), files);
    ASSERT_EQ(lines.size(), files.size());
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = SplitOn(line, '\t');
        ASSERT_EQ(fields.size(), 4u) << line;
        const std::u16string path = Utf8ToUtf16(fields[0]);
        ASSERT_TRUE(TOpenTypeLight::IsValidOpenTypeFont(path)) << fields[0];
        TOpenTypeLight light;
        light.ExtractFontInfoFromFile(path);
        const TGeneralFontInfoItem& item = light.GeneralFontInfoItem();
        const std::string family = Utf16ToUtf8(item.FontFamilyName());
        EXPECT_EQ(family, fields[1]) << fields[0];
        EXPECT_EQ(Utf16ToUtf8(item.FontStyle()), fields[2]) << fields[0];
        // fontconfig names a font by its typographic family (name ID 16) where it has one.
        const std::vector<std::string> fcFamilies = SplitOn(fields[3], '|');
        const std::string typographic = Utf16ToUtf8(item.PreferredFontFamilyName());
        const bool listed = std::find(fcFamilies.begin(), fcFamilies.end(), family) != fcFamilies.end() ||
                            (!typographic.empty() && std::find(fcFamilies.begin(), fcFamilies.end(),
                                                               typographic) != fcFamilies.end());
        EXPECT_TRUE(listed) << fields[0] << ": " << family << " / " << typographic << " not in " << fields[3];
        EXPECT_NE(item.FVFontType, TFontDataType::fdtUnknown) << fields[0];
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
