// Mark positioning rebuilt from the anchors of a real font: DejaVu Sans imported with its anchors, its
// mark, mark-to-mark and mark-to-ligature lookups deleted and built again from those anchors, then written.
// The sanitizer accepts the font, and every base+mark and mark+mark pair the font's own lookups cover
// shapes as in the original.
#include "autobuild/features/feature_builder.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_import_test_support.h"
#include "fontio/sfnt_write_back.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping_test_font.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kJudge =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "anchor_positioning_judge.py";

class AnchorPositioningOracle : public ::testing::Test {
protected:
    AnchorPositioningOracle() {
        std::string pattern =
            (std::filesystem::path(QM_TEST_BINARY_DIR) / "anchor_positioning_XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    ~AnchorPositioningOracle() override {
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
    // The imported font, written again after aBuild, into aPath.
    template <class TBuild>
    void Rebuild(const std::string& aSource, const std::filesystem::path& aPath, TBuild aBuild) {
        auto imported = fontio_test::ImportFile(aSource);
        TFontContainer& font = *imported->Font;
        aBuild(font);
        font.FeatureSet()->UpdateReferenceCounters();
        TImportedFontExporter exporter(*imported->Importer, font);
        TBytesStream output;
        exporter.SaveToStream(output);
        const std::vector<uint8_t> bytes = output.Bytes();
        std::ofstream(aPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path fDir;
    // The glyphs' scripts and classes come from the program's Unicode data.
    layout_test::TShapingUnicodeScope fUnicode;
};

TEST_F(AnchorPositioningOracle, DejaVuSansMarksShapeAsTheFontsOwnLookups) {
    const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(source)) {
        GTEST_SKIP() << "no " << source;
    }
    int32_t deleted = 0;
    int32_t built = 0;
    Rebuild(source, fDir / "ours.ttf", [&](TFontContainer& aFont) {
        TOpenTypeFeatureSet* set = aFont.FeatureSet();
        for (int32_t i = set->Lookups()->Count() - 1; i >= 0; --i) {
            if (dynamic_cast<TGPOSMarkToXXXLookup*>(set->Lookups()->Items(i)) != nullptr) {
                set->DeleteLookup(set->Lookups()->Items(i));
                ++deleted;
            }
        }
        const int32_t before = set->Lookups()->Count();
        TOpenTypeFeatureBuilder builder(&aFont);
        builder.AddAnchorBased();
        built = set->Lookups()->Count() - before;
        EXPECT_NE(builder.ClassMarkTop(), nullptr);
    });
    EXPECT_GT(deleted, 0);
    EXPECT_GT(built, 0);
    testing::RunPythonFile(kJudge, {"pairs", source, (fDir / "pairs.txt").string()});
    const std::vector<std::string> lines = testing::OracleOutputLines(testing::RunPythonFile(
        kJudge, {"judge", source, (fDir / "ours.ttf").string(), (fDir / "pairs.txt").string()}));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ots ok");
    EXPECT_NE(lines[1], "lines 0");
    EXPECT_EQ(lines[2], "differ 0");
    for (size_t i = 3; i < lines.size(); ++i) {
        ADD_FAILURE() << lines[i];
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
