// The WOFF writer and reader judged by OTS, fontTools and the woff2 reference tools (see
// tests/support/woff_oracle.py): our WOFF and WOFF2 files of real fonts pass ots-sanitize and read, in
// fontTools and through woff2_decompress, as the source font table by table; our reader's sfnt of
// woff2_compress's and fontTools' files (and of ours) equals the source table by table with clean
// checksums. A small font of the records that need care (tests/support/woff_fixture_font.py), DejaVu
// Sans and Cantarell run here; QM_ORACLE_FULL=1 adds Noto Sans, Noto Sans Arabic,
// Inter's variable font and DejaVu Sans hinted by ttfautohint.
#include "fontio/sfnt_importer.h"
#include "fontio/woff_reader.h"
#include "fontio/woff_writer.h"

#include "fontcontainer/font_container.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

struct TOracleFont {
    const char* Name;
    const char* Path;
    bool Hinted;
    bool FullOnly;
};

std::ostream& operator<<(std::ostream& os, const TOracleFont& f) {
    return os << f.Name;
}

std::filesystem::path WoffOracleScript() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "support" / "woff_oracle.py";
}

bool FullOracleRun() {
    const char* value = std::getenv("QM_ORACLE_FULL");
    return value != nullptr && std::string(value) == "1";
}

class WOFFOracleTest : public qm::testing::TTempFolderTest,
                       public ::testing::WithParamInterface<TOracleFont> {};

TEST_P(WOFFOracleTest, OursPassTheJudgesAndTheirsReadAsTheSource) {
    const TOracleFont& font = GetParam();
    if (font.FullOnly && !FullOracleRun()) {
        GTEST_SKIP() << "QM_ORACLE_FULL=1 runs this font";
    }
    const std::string dir = fRoot.string();
    std::vector<std::string> prepare = {"prepare", font.Path, dir};
    if (font.Hinted) {
        prepare.push_back("hinted");
    }
    qm::testing::RunPythonFile(WoffOracleScript(), prepare);
    std::filesystem::path source;
    for (const auto& entry : std::filesystem::directory_iterator(fRoot)) {
        if (entry.path().stem() == "source") {
            source = entry.path();
        }
    }
    ASSERT_FALSE(source.empty());
    TWOFFExporter writer;
    writer.LoadTTFFromFile(Utf8ToUtf16(source.string()));
    writer.SaveWOFFToFileWoff(Utf8ToUtf16((fRoot / "our.woff").string()));
    writer.SaveWOFFToFileWoff2(Utf8ToUtf16((fRoot / "our.woff2").string()));
    for (const char* peer : {"wc.woff2", "ft.woff", "ft.woff2", "fthmtx.woff2", "our.woff", "our.woff2"}) {
        SCOPED_TRACE(peer);
        TWOFFImporter reader;
        reader.LoadWOFFFromFile(Utf8ToUtf16((fRoot / peer).string()));
        const std::u16string sfnt = Utf8ToUtf16((fRoot / (std::string(peer) + ".sfnt")).string());
        reader.SaveTTFToFile(sfnt);
        // The font manager's path: the sfnt opens in the importer.
        TFontContainer container;
        TOpenTypeImporter importer(&container);
        importer.ImportFromFile(sfnt);
    }
    EXPECT_EQ(qm::testing::RunPythonFile(WoffOracleScript(), {"judge", dir}), "done\n");
}

std::vector<TOracleFont> OracleFonts() {
    const TOracleFont all[] = {
        {"Fixture", "fixture", false, false},
        {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, false},
        {"Cantarell", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", false, false},
        {"NotoSans", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", false, true},
        {"NotoSansArabic", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", false, true},
        {"InterVariable", "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf", false, true},
        {"DejaVuSansHinted", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true, true}};
    return std::vector<TOracleFont>(std::begin(all), std::end(all));
}

INSTANTIATE_TEST_SUITE_P(Fonts, WOFFOracleTest, ::testing::ValuesIn(OracleFonts()),
                         [](const ::testing::TestParamInfo<TOracleFont>& aInfo) {
                             return std::string(aInfo.param.Name);
                         });

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
