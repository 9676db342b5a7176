// Context lookups of small feaLib fonts read into the model and written back: fontTools decompiles every
// written subtable as a ChainContextSubst and finds the same rules, and with the written bytes in place of
// the font's own the font passes ots-sanitize and hb-shape shapes the test text as before. The model
// shapes the text as hb-shape does, before and after the lookups were prepared and written.

#include "context_font_fixture.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::layout_test;

struct TContextFontCase {
    const char* Name;
    const char* Fea;
    // UTF-8. Marks that follow one another share their combining class, so that hb-shape's
    // normalisation leaves their order alone (the segment the model shapes is not normalised).
    const char* Text;
    // The formats of the source font's context subtables, lookup by lookup, as "lookup: formats".
    const char* SourceFormats;
};

void PrintTo(const TContextFontCase& aCase, std::ostream* aStream) {
    *aStream << aCase.Name;
}

// The formats of the font's own context subtables, e.g. "1: 3 3" for lookup 1 with two format 3
// subtables; lookups separated by "; ".
std::string SourceFormatsOf(const TContextFontDump& aDump) {
    std::string text;
    for (const TContextFontLookup& lookup : aDump.Lookups) {
        if (lookup.SubTables.empty()) {
            continue;
        }
        text += (text.empty() ? "" : "; ") + std::to_string(lookup.Index) + ":";
        for (const std::vector<uint8_t>& bytes : lookup.SubTables) {
            text += " " + std::to_string(bytes.size() >= 2 ? bytes[1] : -1);
        }
    }
    return text;
}

const TContextFontCase kContextFontCases[] = {
    {"ChainedFormat1",
     "lookup ALT { sub a by a.alt; sub b by b.alt; sub c by c.alt; } ALT;\n"
     "lookup CTX {\n  sub x y a' lookup ALT z;\n  sub x b' lookup ALT c;\n  sub y b' lookup ALT z y;\n"
     "  sub c' lookup ALT a b c;\n} CTX;\nfeature ss01 { lookup CTX; } ss01;\n",
     "xyazxbcybzycabc", "1: 1"},
    {"ChainedFormat2",
     "@A = [a b e g];\n@B = [c d h k];\n@X = [x y u v];\n"
     "lookup ALT { sub [a b c d e g h k] by [a.alt b.alt c.alt d.alt e.alt g.alt h.alt k.alt]; } ALT;\n"
     "lookup CTX {\n  sub @X @A' lookup ALT @B;\n  sub @A @B' lookup ALT @X;\n  sub @B' lookup ALT @B @A;\n"
     "  sub @X @B' lookup ALT @A;\n  sub @A' lookup ALT @X @X;\n  sub @X' @A' lookup ALT @B;\n} CTX;\n"
     "feature ss01 { lookup CTX; } ss01;\n",
     "xacbdyxbdcdbuevkhg", "1: 2"},
    {"ChainedFormat3",
     "lookup ALT { sub a by a.alt; } ALT;\n"
     "lookup CTX { sub [x y] [c d] a' lookup ALT [b c] [d e]; } CTX;\nfeature ss01 { lookup CTX; } ss01;\n",
     "xcabdydace", "1: 3"},
    {"Ignore",
     "lookup ALT { sub a by a.alt; } ALT;\n"
     "lookup CTX {\n  ignore sub x a';\n  sub a' lookup ALT b;\n} CTX;\nfeature ss01 { lookup CTX; } ss01;\n",
     "xabab", "1: 1"},
    // A rule of input alone and no records: where it matches, the later rules must not apply.
    {"IgnoreInputOnly",
     "lookup ALT { sub a by a.alt; sub b by b.alt; } ALT;\n"
     "lookup CTX {\n  ignore sub a' b';\n  sub a' lookup ALT;\n  sub b' lookup ALT;\n} CTX;\n"
     "feature ss01 { lookup CTX; } ss01;\n",
     "abacbab", "1: 1"},
    {"IgnoreMarksWithMarksBetween",
     "lookup ALT { sub a by a.alt; } ALT;\n"
     "lookup CTX {\n  lookupflag IgnoreMarks;\n  sub x a' lookup ALT b;\n} CTX;\nfeature ss01 { lookup CTX; "
     "} ss01;\n",
     "x\xcc\x81"
     "a\xcc\x80\xcc\x81"
     "bxab",
     "1: 1"},
    {"MarkFilteringSet",
     "@M = [acutecomb];\nlookup ALT { sub a by a.alt; } ALT;\n"
     "lookup CTX {\n  lookupflag UseMarkFilteringSet @M;\n  sub a' lookup ALT b;\n} CTX;\n"
     "feature ss01 { lookup CTX; } ss01;\n",
     "a\xcc\x81"
     "ba\xcc\x80"
     "b",
     "1: 3"},
    {"LigatureThenLaterRecord",
     "lookup LIG { sub f i by f_i; } LIG;\nlookup ALT { sub x by x.alt; } ALT;\n"
     "lookup CTX { sub f' lookup LIG i' x' lookup ALT; } CTX;\nfeature ss01 { lookup CTX; } ss01;\n",
     "fixfiy", "2: 1"},
    {"NestedContextThenLaterRecord",
     "lookup ALT { sub b by b.alt; sub c by c.alt; } ALT;\nlookup INNER { sub a' b' lookup ALT; } INNER;\n"
     "lookup CTX { sub a' lookup INNER b' c' lookup ALT; } CTX;\nfeature ss01 { lookup CTX; } ss01;\n",
     "abcabd", "1: 3; 2: 1"},
    {"SelfRecursion",
     "lookup DUMMY { sub z by z.alt; } DUMMY;\nlookup ALT { sub a by a.alt; } ALT;\n#! retarget DUMMY SELF\n"
     "lookup SELF { sub a' lookup ALT a' lookup DUMMY; } SELF;\nfeature ss01 { lookup SELF; } ss01;\n"
     // DUMMY stays referenced, so dropping unreferenced lookups before splitting keeps the numbering.
     "feature ss02 { lookup DUMMY; } ss02;\n",
     "aaaaa", "2: 3"},
    {"Format2Class0LookaheadBeforeClassRule", "otformat2", "xbxaxz", "2: 2"},
    // A plain format 2 class that no rule uses keeps its glyphs out of the class 0 of a rule.
    {"PlainFormat2ClassWithoutRules", "otplain2", "xaxbxcxdx", "2: 2"},
};

class ContextLookupFontOracle : public ::testing::TestWithParam<TContextFontCase> {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_context_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(fFolder, ec);
    }
    std::filesystem::path fFolder;
};

TEST_P(ContextLookupFontOracle, WrittenLookupsDecompileWithTheSameRulesAndShapeAlike) {
    const TContextFontCase& c = GetParam();
    const TContextFontDump dump = BuildContextFont(c.Fea, fFolder / (std::string(c.Name) + ".ttf"));
    ASSERT_FALSE(dump.Lookups.empty());
    // The case holds the subtable formats it is named for.
    EXPECT_EQ(SourceFormatsOf(dump), c.SourceFormats);

    TContextFontModel model(dump);
    EXPECT_TRUE(model.ReadErrors.empty()) << model.ReadErrors.front();
    // Every font holds its lookups in ss01 only (ss02 is never switched on), so the staged order runs
    // them in its last GSUB stage, in lookup order, just as the plain order does: both must give what
    // hb-shape gives, with the trace recording and without.
    auto shapeEveryWay = [&model, &c]() {
        std::vector<std::string> shaped;
        for (bool layoutMode : {false, true}) {
            for (bool recording : {false, true}) {
                shaped.push_back(model.Shape(c.Text, layoutMode, recording));
            }
        }
        return shaped;
    };
    const std::vector<std::string> shapedRead = shapeEveryWay();
    const auto written = model.WriteContextLookups();
    ASSERT_FALSE(written.empty());
    // Sorted, split and stripped of what nothing reaches, the lookups still shape alike.
    const std::vector<std::string> shapedWritten = shapeEveryWay();

    const TContextFontCheck check = CheckWrittenContextLookups(dump, c.Text, written);
    ASSERT_FALSE(check.ShapeSource.empty()) << check.Output;
    for (const std::string& shaped : shapedRead) {
        EXPECT_EQ(shaped, check.ShapeSource) << "as read";
    }
    for (const std::string& shaped : shapedWritten) {
        EXPECT_EQ(shaped, check.ShapeSource) << "as written";
    }
    for (const auto& [index, subTables] : written) {
        EXPECT_EQ(check.Formats.count(index), 1u) << "lookup " << index << "\n" << check.Output;
        EXPECT_TRUE(check.SameExpansion.count(index) == 1 && check.SameExpansion.at(index))
            << "lookup " << index << "\n"
            << check.Output;
    }
    EXPECT_TRUE(check.OtsOk) << check.Output;
    EXPECT_EQ(check.ShapeWritten, check.ShapeSource) << check.Output;
}

INSTANTIATE_TEST_SUITE_P(Fonts, ContextLookupFontOracle, ::testing::ValuesIn(kContextFontCases),
                         [](const ::testing::TestParamInfo<TContextFontCase>& aInfo) {
                             return std::string(aInfo.param.Name);
                         });

} // namespace
} // namespace QM_UNITY_ID
