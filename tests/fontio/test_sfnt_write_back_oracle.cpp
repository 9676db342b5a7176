// Real fonts written by the sfnt writer, judged by ots-sanitize and by fontTools reading them with every
// checksum checked and every table decompiled without a warning (tests/support/sfnt_write_back_oracle.py).
// The tables go through the writer as the original file's bytes: the file layout alone is judged.

#include "fontdata/records/table_base.h"
#include "fontio/sfnt_exporter.h"
#include "rtl/streams.h"
#include "sfnt/font_table_list.h"
#include "sfnt/sfnt_test_fonts.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "write_back_test_fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

using qm::testing::kWriteBackFonts;
using qm::testing::kWriteBackOracle;
using qm::testing::ReadFontBytes;

// Tag and bytes of every table of a font file.
std::vector<std::pair<std::string, std::vector<uint8_t>>> RawTables(const std::vector<uint8_t>& aFile) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> tables;
    for (const TTableRecord& record : qm::testing::TableRecordsOf(aFile)) {
        // Offsets in the table records count from the start of the file, so a table is the
        // half-open range from offset to offset + length: offset 300 and length 54 give bytes 300
        // to 353, without the padding that may follow.
        tables.emplace_back(std::string(record.tableTag.Bytes()),
                            std::vector<uint8_t>(aFile.begin() + long(record.offset),
                                                 aFile.begin() + long(record.offset + record.length)));
    }
    return tables;
}

// The base exporter gets null for its three arguments, so what it writes comes from the version
// and the raw tables handed over here.
class TRawTablesExporter : public TOpenTypeExporter {
public:
    explicit TRawTablesExporter(const std::vector<uint8_t>& aFile)
        : TOpenTypeExporter(nullptr, nullptr, nullptr) {
        // The version is taken from the source header, so a font with CFF outlines keeps its OTTO
        // mark.
        SetVersion(LoadBigEndian<uint32_t>(aFile.data() + kOffsetTableLayout.OffsetOf(u"sfntVersion")));
        fTables = RawTables(aFile);
    }

protected:
    void BuildFontTables() override {
        for (const auto& [tag, bytes] : fTables) {
            auto table = std::make_unique<TStreamTable>(TTag::FromBytes(tag));
            TBytesStream stream(bytes);
            // The byte comparison in the test holds only if this call carries the whole table
            // over.
            table->CopyFrom(stream, 0);
            FontTables().Add(std::move(table));
        }
    }

private:
    std::vector<std::pair<std::string, std::vector<uint8_t>>> fTables;
};

class SfntWriteBackRaw : public qm::testing::TTempFolderTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(SfntWriteBackRaw, TheFontsTablesRewrittenPassOtsAndFontToolsChecksums) {
    const std::vector<uint8_t> original = ReadFontBytes(GetParam());
    // The sfnt header alone takes 12 bytes; the constructor and RawTables read it and the records
    // behind it.
    ASSERT_GT(original.size(), 12u);
    TRawTablesExporter exporter(original);
    TBytesStream stream;
    exporter.SaveToStream(stream);
    const std::vector<uint8_t> written = stream.Bytes();
    const auto before = RawTables(original);
    const auto after = RawTables(written);
    // Has to stop the test on a mismatch, because the loop indexes both lists by the source's
    // count.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        // head holds checkSumAdjustment, which is computed over the whole file and so may change
        // with the layout.
        if (after[i].first != "head") {
            EXPECT_EQ(after[i].second, before[i].second) << after[i].first;
        }
    }
    const std::filesystem::path out = fRoot / "out.font";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(kWriteBackOracle, {out.string(), (fRoot / "sanitized.font").string()}));
    // Compared as a whole list, so an extra line fails as well.
    EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "fonttools ok"}));
}

INSTANTIATE_TEST_SUITE_P(RealFonts, SfntWriteBackRaw, ::testing::ValuesIn(kWriteBackFonts));

} // namespace
} // namespace QM_UNITY_ID
