// The layout of six real fonts read and written again as the exporter does it: GDEF, GSUB and GPOS read
// into one feature set, PrepareBeforeSplit, the split into a GSUB and a GPOS set, each written, GDEF
// written last from the font's own set. Our three tables, put raw into a copy of the font, pass
// ots-sanitize, normalise (tests/oracles/otl_normalise.py) to the original's content bar the kept
// differences, and shape in hb-shape as the original does on random lines of the font's characters per
// script and LangSys, with the default features and with every feature on; read and written once more
// they give the same bytes. Cursive anchors that differ between lookups come back per lookup. A GPOS that
// fontTools compiled beyond 64 KB is written with extension lookups, and a mark-to-base subtable that fits
// only with its identical anchors shared is written with them shared; both are judged the same way.
//
// 3000 random lines per font and language system (QM_OTL_ROUND_TRIP_LINES asks for another number); the
// shaping takes a small part of the test's time, which goes mostly to fontTools' decompiling.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/gdef_reader.h"
#include "layout/binary/feature_set_reader.h"
#include "layout/binary/lookup_order.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/gdef_records.h"
#include "layout/model/layout_table_records.h"
#include "layout/model/lookup_lists.h"
#include "outline/anchor_classes.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"
#include "support/stream_test_bytes.h"
#include "support/written_layout_tables.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using TTables = qm::testing::TWrittenLayoutTables;

const std::string kOracle = std::string(QM_TEST_DATA) + "/../oracles/otl_roundtrip.py";

// A font of the original's glyphs (names only) on one default master, with the original's tables.
struct TRoundTripFont {
    std::unique_ptr<TFontContainer> Font;
    TTables Tables;
};

// With aWeightAxis the font is variable: a "wght" axis from 400 (the default) to 900.
TRoundTripFont Dump(const std::string& aPath, bool aWeightAxis = false) {
    TRoundTripFont result;
    result.Font = std::make_unique<TFontContainer>();
    if (aWeightAxis) {
        TVariationAxis* axis = result.Font->VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes("wght");
        axis->minValue = 400;
        axis->defaultValue = 400;
        axis->maxValue = 900;
        result.Font->VariationAxes()->RebuildIds();
    }
    result.Font->FontMasters()->AddDefault();
    for (const std::string& line :
         qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kOracle, {"dump", aPath}))) {
        if (line.rfind("glyph ", 0) == 0) {
            const std::string name = line.substr(6);
            result.Font->AddGlyph()->fName = std::u16string(name.begin(), name.end());
        } else if (line.rfind("table ", 0) == 0) {
            result.Tables[line.substr(6, 4)] = qm::testing::Hex(line.size() > 11 ? line.substr(11) : "");
        }
    }
    return result;
}

// GDEF, then GSUB, then GPOS into the font's own feature set, as the importer reads them.
void ReadLayout(TFontContainer& aFont, const TTables& aTables) {
    TOpenTypeFeatureSet* set = aFont.FeatureSet();
    if (auto it = aTables.find("GDEF"); it != aTables.end()) {
        TMemoryStream stream;
        stream.WriteBuffer(it->second.data(), static_cast<int64_t>(it->second.size()));
        stream.SetPosition(0);
        TGDEFOpenTypeFeatureSetReader(set).LoadFromStream(stream);
    }
    if (auto it = aTables.find("GSUB"); it != aTables.end()) {
        TOpenTypeFeatureFontStream stream(it->second);
        TGSUBOpenTypeFeatureSetReader(set).LoadFromStream(stream);
    }
    if (auto it = aTables.find("GPOS"); it != aTables.end()) {
        TOpenTypeFeatureFontStream stream(it->second);
        TGPOSOpenTypeFeatureSetReader(set).LoadFromStream(stream);
    }
}

int32_t LineCount() {
    const char* lines = std::getenv("QM_OTL_ROUND_TRIP_LINES");
    return lines != nullptr ? std::atoi(lines) : 3000;
}

// The oracle's verdict lines on our tables framed into the font.
std::vector<std::string> Judge(const std::string& aPath, const TTables& aTables,
                               const std::vector<std::string>& aVariations) {
    std::string input;
    for (const auto& [tag, bytes] : aTables) {
        input += "table " + tag + " " + qm::testing::HexText(bytes) + "\n";
    }
    std::vector<std::string> args{"judge", aPath, std::to_string(LineCount())};
    args.insert(args.end(), aVariations.begin(), aVariations.end());
    return qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kOracle, args, input));
}

void ExpectSameAsOriginal(const std::string& aPath, const TTables& aWritten,
                          const std::vector<std::string>& aVariations = {}) {
    const std::vector<std::string> verdict = Judge(aPath, aWritten, aVariations);
    ASSERT_EQ(verdict.size(), 3u) << ::testing::PrintToString(verdict);
    EXPECT_EQ(verdict[0], "ots ok");
    EXPECT_EQ(verdict[1], "canonical same");
    EXPECT_EQ(verdict[2].rfind("shape same", 0), 0u) << verdict[2];
}

class LayoutRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(LayoutRoundTrip, WrittenTablesSanitizeNormaliseAndShapeAsTheOriginalAndWriteAgainTheSame) {
    const std::string path = GetParam();
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    TRoundTripFont original = Dump(path);
    ASSERT_FALSE(original.Tables.empty());
    ReadLayout(*original.Font, original.Tables);
    const TTables written = qm::testing::WriteLayoutHalves(*original.Font->FeatureSet());
    ExpectSameAsOriginal(path, written);

    TRoundTripFont again = Dump(path);
    ReadLayout(*again.Font, written);
    const TTables rewritten = qm::testing::WriteLayoutHalves(*again.Font->FeatureSet());
    for (const auto& [tag, bytes] : written) {
        ASSERT_TRUE(rewritten.count(tag)) << tag;
        EXPECT_TRUE(rewritten.at(tag) == bytes) << tag << " differs when written again";
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, LayoutRoundTrip,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
                                           // A mark-to-base subtable whose anchors fit only shared.
                                           "/usr/share/fonts/truetype/noto/NotoSerifTibetan-Regular.ttf"),
                         [](const ::testing::TestParamInfo<const char*>& aInfo) {
                             std::string name = std::filesystem::path(aInfo.param).stem().string();
                             for (char& c : name) {
                                 if (c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST(LayoutRoundTripLarge, AGPOSBeyond64KBFromFontToolsIsWrittenWithExtensionLookups) {
    const std::string path = (std::filesystem::path(QM_TEST_BINARY_DIR) / "bigpos.ttf").string();
    const std::string built = qm::testing::RunPythonFile(kOracle, {"bigpos", path});
    ASSERT_NE(built.find("gpos "), std::string::npos) << built;
    TRoundTripFont font = Dump(path);
    ASSERT_GT(font.Tables.at("GPOS").size(), 65535u);
    ReadLayout(*font.Font, font.Tables);
    const TTables written = qm::testing::WriteLayoutHalves(*font.Font->FeatureSet());
    ASSERT_TRUE(written.count("GPOS"));
    const qm::TBoundedReader gpos(written.at("GPOS"));
    qm::TLayoutTableHeader header;
    gpos.ReadRecord(0, qm::kLayoutTableHeaderLayout, header);
    const int64_t lookupList = header.lookupListOffset;
    qm::TLayoutListHead list;
    gpos.ReadRecord(lookupList, qm::kLookupListHeadLayout, list);
    int32_t extensions = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        const int64_t at = lookupList + qm::kLookupListHeadLayout.Size + 2 * i;
        qm::TLookupTableHead lookup;
        gpos.ReadRecord(lookupList + gpos.Read<uint16_t>(at, u"lookupOffset"), qm::kLookupTableHeadLayout,
                        lookup);
        extensions += lookup.lookupType == 9 ? 1 : 0;
    }
    EXPECT_GT(extensions, 0);
    ExpectSameAsOriginal(path, written);
    std::filesystem::remove(path);
}

// One mark-to-base subtable whose 12,000 anchors, 8 of them different, lie beyond its 16-bit offsets when
// each is stored apart: written with the identical anchors stored once, as fontTools compiled it.
TEST(LayoutRoundTripLarge, AMarkToBaseSubtableWhoseAnchorsFitOnlySharedIsWrittenWithThemShared) {
    const std::string path = (std::filesystem::path(QM_TEST_BINARY_DIR) / "sharedanchors.ttf").string();
    const std::string built = qm::testing::RunPythonFile(kOracle, {"sharedanchors", path});
    ASSERT_NE(built.find("gpos "), std::string::npos) << built;
    TRoundTripFont font = Dump(path);
    ReadLayout(*font.Font, font.Tables);
    const TTables written = qm::testing::WriteLayoutHalves(*font.Font->FeatureSet());
    ASSERT_TRUE(written.count("GPOS"));
    EXPECT_LT(written.at("GPOS").size(), 65535u);
    ExpectSameAsOriginal(path, written);
    std::filesystem::remove(path);
}

// Cursive lookups that give one glyph different entry and exit anchors (JOIN2 against JOIN1, and its
// second subtable against its first) keep them per subtable, in a further cursive class each, while
// JOIN3, which agrees with JOIN1, shares the entry/exit class: fontTools reads the anchors of every
// lookup as they were and hb-shape positions as before. A project stream of the model (version 13)
// brings the classes back and writes the same GPOS.
TEST(LayoutRoundTripCursive, CursiveAnchorsThatDifferBetweenSubtablesAreKeptPerSubtable) {
    const std::string path = (std::filesystem::path(QM_TEST_BINARY_DIR) / "cursiveperlookup.ttf").string();
    const std::string built = qm::testing::RunPythonFile(kOracle, {"cursiveperlookup", path});
    ASSERT_NE(built.find("gpos "), std::string::npos) << built;
    TRoundTripFont font = Dump(path);
    ReadLayout(*font.Font, font.Tables);
    TOpenTypeFeatureSet* set = font.Font->FeatureSet();
    TAnchorClassList* classes = set->AnchorClasses();
    ASSERT_EQ(classes->FurtherCursiveClassCount(), 2);
    std::vector<int32_t> classIds;
    for (TAbstractFeatureSetLookup* lookup : *set->Lookups()) {
        for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
            classIds.push_back(CheckedCast<TGPOSCursiveLookupSub>(sub)->AnchorClass()->Id());
        }
    }
    EXPECT_EQ(classIds, (std::vector<int32_t>{-1, -2, -3, -1}));
    const TTables written = qm::testing::WriteLayoutHalves(*set);
    ExpectSameAsOriginal(path, written);

    TRoundTripFont again = Dump(path);
    ReadLayout(*again.Font, written);
    EXPECT_TRUE(qm::testing::WriteLayoutHalves(*again.Font->FeatureSet()).at("GPOS") == written.at("GPOS"));

    TMemoryStream project;
    set->SaveToProjectStreamEx(project);
    project.SetPosition(0);
    EXPECT_EQ(StreamReadInteger(project), TOpenTypeFeatureSet::ProjectStreamVersionCursiveClasses);
    project.SetPosition(0);
    TRoundTripFont loaded = Dump(path);
    loaded.Font->FeatureSet()->LoadFromProjectStreamEx(project);
    EXPECT_EQ(loaded.Font->FeatureSet()->AnchorClasses()->FurtherCursiveClassCount(), 2);
    EXPECT_TRUE(loaded.Font->FeatureSet()->EqualContent(set));
    EXPECT_TRUE(qm::testing::WriteLayoutHalves(*loaded.Font->FeatureSet()).at("GPOS") == written.at("GPOS"));
    std::filesystem::remove(path);
}

// A two-master varLib font with a moving kerning pair, mark anchor and ligature caret and a feature
// variation: GSUB 1.1 and GDEF 1.3 come back, normalised equal, shaping as the original at both masters.
TEST(LayoutRoundTripVariable, ATwoMasterFontKeepsItsVariationsFeatureVariationsAndCaret) {
    const std::string path = (std::filesystem::path(QM_TEST_BINARY_DIR) / "varlayout.ttf").string();
    const std::string built = qm::testing::RunPythonFile(kOracle, {"varfont", path});
    ASSERT_NE(built.find("axis wght"), std::string::npos) << built;
    TRoundTripFont font = Dump(path, true);
    ASSERT_TRUE(font.Font->IsVariable());
    ReadLayout(*font.Font, font.Tables);
    const TTables written = qm::testing::WriteLayoutHalves(*font.Font->FeatureSet());
    ASSERT_TRUE(written.count("GDEF") && written.count("GSUB"));
    qm::TGDEFHeader gdef;
    qm::TBoundedReader(written.at("GDEF")).ReadRecord(0, qm::kGDEFHeaderV10Layout, gdef);
    EXPECT_EQ(gdef.minorVersion, 3) << "GDEF 1.3";
    qm::TLayoutTableHeader gsub;
    qm::TBoundedReader(written.at("GSUB")).ReadRecord(0, qm::kLayoutTableHeaderLayout, gsub);
    EXPECT_EQ(gsub.minorVersion, 1) << "GSUB 1.1";
    ExpectSameAsOriginal(path, written, {"wght=400", "wght=900", "wght=650"});
    std::filesystem::remove(path);
}

} // namespace
} // namespace QM_UNITY_ID
