// The write path of an imported font: imported into a container, written back with the tables the import
// kept (each by its class), the container's hinting and unknown tables and GSUB, GPOS and GDEF from the
// imported feature set. Judged by ots-sanitize and by fontTools reading the file with every checksum
// checked and every table decompiled without a warning (tests/support/sfnt_write_back_oracle.py).

#include "fontcontainer/font_container.h"
#include "fontio/kern_conversion.h"
#include "fontio/sfnt_importer.h"
#include "fontio/sfnt_write_back.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"
#include "sfnt/font_table_list.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "write_back_test_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qm;

using qm::testing::kWriteBackFonts;
using qm::testing::kWriteBackOracle;
using qm::testing::ReadFontBytes;

std::vector<std::string> TagsOf(const std::vector<uint8_t>& aFont) {
    std::vector<std::string> tags;
    const size_t count = (size_t(aFont[4]) << 8) | aFont[5];
    for (size_t i = 0; i < count; ++i) {
        tags.emplace_back(reinterpret_cast<const char*>(&aFont[12 + 16 * i]), 4);
    }
    return tags;
}

class SfntWriteBackImported : public qm::testing::TTempFolderTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(SfntWriteBackImported, AnImportedFontWrittenBackPassesOtsAndFontToolsChecksums) {
    const std::vector<uint8_t> original = ReadFontBytes(GetParam());
    ASSERT_GT(original.size(), 12u);
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(original);
    importer.ImportFromStream(input, TImportContext::Normal);
    const bool kernBecameLookup =
        font.FeatureSet()->Lookups()->FindByName(TKerningConverter::kKernTableLookupName) != nullptr;

    TImportedFontExporter exporter(importer, font);
    TBytesStream output;
    exporter.SaveToStream(output);
    const std::vector<uint8_t> written = output.Bytes();
    const std::vector<std::string> tags = TagsOf(written);
    for (const char* tag : {"head", "hhea", "maxp", "OS/2", "name", "cmap", "post", "hmtx"}) {
        EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
    }
    const std::vector<std::string> originalTags = TagsOf(original);
    for (const char* tag : {"GSUB", "GPOS", "GDEF"}) {
        if (std::find(originalTags.begin(), originalTags.end(), tag) != originalTags.end()) {
            EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
        }
    }
    if (kernBecameLookup) {
        EXPECT_EQ(std::find(tags.begin(), tags.end(), "kern"), tags.end());
    }

    const std::filesystem::path out = fRoot / "out.font";
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(kWriteBackOracle, {out.string(), (fRoot / "sanitized.font").string()}));
    EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "fonttools ok"}))
        << ::testing::PrintToString(tags);
}

INSTANTIATE_TEST_SUITE_P(RealFonts, SfntWriteBackImported, ::testing::ValuesIn(kWriteBackFonts));

const std::string kKernPairsOracle = std::string(QM_TEST_DATA) + "/../support/kern_pairs_oracle.py";

class SfntWriteBackKern : public qm::testing::TTempFolderTest {};

// The legacy pairs become the lookup "KerningFromKernTable", which GPOS carries instead of the kern table.
TEST_F(SfntWriteBackKern, TwentyThousandLegacyPairsWrittenAsGPOSShapeAsTheOriginal) {
    const std::filesystem::path original = fRoot / "kern.ttf";
    qm::testing::RunPythonFile(kKernPairsOracle, {"make", original.string(), "20000"});
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(ReadFontBytes(original.string()));
    importer.ImportFromStream(input, TImportContext::Normal);
    ASSERT_NE(font.FeatureSet()->Lookups()->FindByName(TKerningConverter::kKernTableLookupName), nullptr);

    TImportedFontExporter exporter(importer, font);
    TBytesStream output;
    exporter.SaveToStream(output);
    const std::vector<uint8_t> written = output.Bytes();
    const std::vector<std::string> tags = TagsOf(written);
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "kern"), tags.end());
    EXPECT_NE(std::find(tags.begin(), tags.end(), "GPOS"), tags.end());
    const std::filesystem::path out = fRoot / "out.ttf";
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(kKernPairsOracle, {"judge", original.string(), out.string()}));
    EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "shape same"}));
}

} // namespace
