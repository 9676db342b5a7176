// The variable-font statements and the STAT block judged by feaLib (fontTools 4.38) on Inter's variable
// fonts: condition sets and variation blocks compiled by both shape alike at four weights, and a STAT
// block gives feaLib's STAT and our style attributes the same content.
#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/fea/compiler_front.h"
#include "layout/model/feature_set.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Compiles one feature text twice, with feaLib through a Python script and with this library's
// compiler into an imported font, and compares the two results. The source path has to be set
// before either build, because both read the font from it. The variation test exports the edited
// font and gives both files to a judging script. The STAT test needs no export: the script prints
// feaLib's table as sorted lines, and the test prints the container's axes and style attributes in
// the same line format, so that comparing two lists of strings is enough.
const std::filesystem::path kInterFolder = "/usr/share/fonts/truetype/inter-vf";
// The scripts lie in a sibling of the test data folder, hence the step up from QM_TEST_DATA.
const std::filesystem::path kOracleFolder = std::filesystem::path(QM_TEST_DATA) / ".." / "oracles";

// argv: font, text file, output font.
constexpr const char* kFeaLibBuild = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
font = TTFont(sys.argv[1])
addOpenTypeFeaturesFromString(font, open(sys.argv[2]).read(), filename=sys.argv[2])
font.save(sys.argv[3])
)PY";

// argv: font. Prints the STAT content, one sorted line per design axis, axis value and the elided name.
constexpr const char* kStatContent = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
stat, names = font["STAT"].table, font["name"]
def name(i):
    record = names.getName(i, 3, 1, 0x409)
    return record.toUnicode() if record else "-"
def num(v):
    return "%g" % v
tags = [a.AxisTag for a in stat.DesignAxisRecord.Axis]
lines = ["axis %s %d %s" % (a.AxisTag, a.AxisOrdering, name(a.AxisNameID)) for a in stat.DesignAxisRecord.Axis]
for v in stat.AxisValueArray.AxisValue if stat.AxisValueArray else []:
    if v.Format == 4:
        where = ";".join("%s=%s" % (tags[r.AxisIndex], num(r.Value)) for r in v.AxisValueRecord)
    else:
        where = "%s=%s" % (tags[v.AxisIndex], num(v.NominalValue if v.Format == 2 else v.Value))
    extra = "- - -"
    if v.Format == 2:
        extra = "%s %s -" % (num(v.RangeMinValue), num(v.RangeMaxValue))
    elif v.Format == 3:
        extra = "- - %s" % num(v.LinkedValue)
    lines.append("value %d %d %s %s %s" % (v.Format, v.Flags, where, extra, name(v.ValueNameID)))
lines.append("elided %s" % name(stat.ElidedFallbackNameID))
print("\n".join(sorted(lines)))
)PY";

// Binary mode keeps the bytes as they are where text mode would change line ends. A file that does
// not open yields an empty vector and no error.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Formats like num() in the STAT script, so 400.0 gives "400" and -10.0 gives "-10" on both sides.
// Six significant digits are kept, and the longest "%g" result fits well within 32 bytes.
std::string Num(double aValue) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", aValue);
    return text;
}

// Googletest makes a new fixture for each test, so the edits Compile makes to the font do not
// reach the next test. fRoot, the folder for temporary files, comes from the base class.
class FEAVariableFontOracle : public qm::testing::TTempFolderTest {
protected:
    // Compiles the text into the imported font (the table edits made); the errors, if any.
    std::vector<std::string> Compile(const std::string& aText) {
        TBytesStream input(ReadFileBytes(fSource));
        // The importer is a member and not a local because the export helper takes it again,
        // together with the font, after the compile.
        fImporter.ImportFromStream(input, TImportContext::Normal);
        TOpenTypeCompiler front(fFont.FeatureSet());
        // Set before the compile starts: the STAT test reads its results from this container and
        // not from the feature set.
        front.fFontContainer = &fFont;
        std::vector<std::string> errors;
        front.Output()->SetOnMessage([&errors](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                               int32_t aLine, int32_t aCol, const std::u16string&) {
            // Messages of another level are dropped, so they cannot fail a test. An error is kept
            // as "line:column message".
            if (aLevel == TCompilerMessageLevel::cmlError) {
                errors.push_back(std::to_string(aLine) + ":" + std::to_string(aCol) + " " +
                                 Utf16ToUtf8(aMessage));
            }
        });
        std::unique_ptr<TOpenTypeFeatureSet> compiled;
        front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, Utf8ToUtf16(aText), compiled);
        // The added entry makes the list non-empty even when the compiler reported no message, so
        // the callers' check for an empty list also catches a silent failure. The null test guards
        // the pointer passed on below, and the early return leaves the font's feature set as
        // imported.
        if (front.CompileStatus() != TCompileStatus::csSucceeded || compiled == nullptr) {
            errors.emplace_back("compile failed");
            return errors;
        }
        // The raw pointer hands over no ownership: compiled still destroys its set when this
        // method returns.
        fFont.FeatureSet()->AssignQM14(compiled.get());
        return errors;
    }

    void BuildWithFeaLib(const std::string& aText, const std::filesystem::path& aOut) {
        const std::filesystem::path text = fRoot / "case.fea";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Python opens it. A named stream would still be open during the run.
        std::ofstream(text, std::ios::binary) << aText;
        qm::testing::RunPythonScript(kFeaLibBuild, {fSource.string(), text.string(), aOut.string()});
    }

    std::filesystem::path fSource;
    TFontContainer fFont;
    // Holds the address of fFont, so it is declared after it: built later and destroyed first.
    TOpenTypeImporter fImporter{&fFont};
};

// Inter names its glyphs uniXXXX: the rules turn lower-case letters into capitals. The kerning pair
// gives both fonts a GPOS: without one HarfBuzz places marks by itself.
constexpr const char* kVariationText =
    "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
    "conditionset heavy { wght 700 900; } heavy;\n"
    "conditionset light { wght 100 300; } light;\n"
    "feature rvrn { sub [uni006E uni006F uni0070] by [uni004E uni004F uni0050]; } rvrn;\n"
    "variation rvrn heavy { sub [uni0061 uni0062 uni0063 uni0064 uni0065 uni0066 uni0067 uni0068] by "
    "[uni0041 uni0042 uni0043 uni0044 uni0045 uni0046 uni0047 uni0048]; sub uni006E by uni0061; } rvrn;\n"
    "feature kern { pos uni0041 uni0056 -50; } kern;\n"
    "variation rvrn light { sub [uni0069 uni006A uni006B uni006C uni006D] by [uni0049 uni004A uni004B "
    "uni004C uni004D]; } rvrn;\n";

// The text has a default rvrn for n, o and p, and adds substitutions for a to h under one
// condition set and for i to m under the other, so the two sets change different letters.
TEST_F(FEAVariableFontOracle, VariationBlocksShapeAsFeaLibsAtFourWeights) {
    fSource = kInterFolder / "Inter-roman.var.ttf";
    const std::filesystem::path feaLibFont = fRoot / "fealib.ttf";
    BuildWithFeaLib(kVariationText, feaLibFont);
    const std::vector<std::string> errors = Compile(kVariationText);
    ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    const std::vector<uint8_t> written = qm::testing::ExportImportedFont(fImporter, fFont);
    const std::filesystem::path ourFont = fRoot / "ours.ttf";
    // Again an unnamed stream, closed before the dump script below reads the file.
    std::ofstream(ourFont, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
    std::string tables;
    for (const std::string& line : qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
             (kOracleFolder / "otl_roundtrip.py").string(), {"dump", ourFont.string()}))) {
        // The glyph classes stay feaLib's: the judge is the layout the variation blocks make.
        if (line.starts_with("table GSUB ") || line.starts_with("table GPOS ")) {
            tables += line + "\n";
        }
    }
    // The weights cover each case of the two sets: 100 lies in light (100 to 300), 400 in neither,
    // so the default rvrn applies there, and 700 and 900 are the bounds of heavy.
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
        (kOracleFolder / "otl_roundtrip.py").string(),
        {"judge", feaLibFont.string(), "300", "wght=100", "wght=400", "wght=700", "wght=900"}, tables));
    // Must stop the test on failure, since the next lines index three entries.
    ASSERT_EQ(verdict.size(), 3u) << ::testing::PrintToString(verdict);
    EXPECT_EQ(verdict[0], "ots ok");
    EXPECT_EQ(verdict[1], "canonical same");
    EXPECT_TRUE(verdict[2].starts_with("shape same")) << verdict[2];
}

constexpr const char* kStatText =
    "table STAT {\n"
    "  ElidedFallbackName { name \"Regular\"; };\n"
    "  DesignAxis wght 0 { name \"Weight\"; };\n"
    "  DesignAxis slnt 1 { name \"Slant\"; };\n"
    "  AxisValue { location wght 400; name \"Regular\"; flag ElidableAxisValueName; };\n"
    "  AxisValue { location wght 700 400; name \"Bold\"; };\n"
    "  AxisValue { location wght 300 250 350; name \"Light\"; };\n"
    "  AxisValue { location wght 700; location slnt -10; name \"Bold Italic\"; };\n"
    "  AxisValue { location slnt 0; name \"Upright\"; flag OlderSiblingFontAttribute "
    "ElidableAxisValueName; };\n"
    "  AxisValue { location slnt -10; name \"Italic\"; };\n"
    "} STAT;\n";

// The AxisValue statements cover the four STAT formats: one number gives format 1, "700 400" a
// linked value (format 3), "300 250 350" a range (format 2), and two locations in one statement
// format 4.
TEST_F(FEAVariableFontOracle, StatBlockGivesFeaLibsContent) {
    fSource = kInterFolder / "Inter.var.ttf";
    const std::filesystem::path feaLibFont = fRoot / "fealib.ttf";
    BuildWithFeaLib(kStatText, feaLibFont);
    const std::vector<std::string> expected =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kStatContent, {feaLibFont.string()}));
    const std::vector<std::string> errors = Compile(kStatText);
    ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);

    std::vector<std::string> ours;
    const TVariationAxes& axes = *fFont.VariationAxes();
    for (const TVariationAxis* axis : axes) {
        ours.push_back("axis " + Utf16ToUtf8(TagToString(axis->AxisTag)) + " " +
                       std::to_string(axis->axisOrdering) + " " + Utf16ToUtf8(axis->Names.DefaultName()));
    }
    const TStyleAttributes& attributes = *fFont.StyleAttributes();
    for (const TStatAxisValue* value : attributes.StatAxisValues) {
        std::string where;
        // Joined as in the script: the Bold Italic value gives "wght=700;slnt=-10".
        for (const TAxisItem* item : value->axisCombinations) {
            where += (where.empty() ? "" : ";") + Utf16ToUtf8(TagToString(item->axis->AxisTag)) + "=" +
                     Num(item->value);
        }
        std::string extra = "- - -";
        if (value->format == 2) {
            // Range limits are 16.16 fixed-point numbers: 250 is held as 16384000, and dividing by
            // 65536 brings it back. The Light value gives "250 350 -".
            extra = Num(value->rangeMinValue.AsFixed() / 65536.0) + " " +
                    Num(value->rangeMaxValue.AsFixed() / 65536.0) + " -";
        } else if (value->format == 3) {
            extra = "- - " + Num(value->linkedValue);
        }
        // The fields must match the script's "value" line one by one. Bold becomes "value 3 0
        // wght=700 - - 400 Bold".
        ours.push_back("value " + std::to_string(value->format) + " " + std::to_string(value->Flags()) + " " +
                       where + " " + extra + " " + Utf16ToUtf8(value->ValueNames.DefaultName()));
    }
    ours.push_back("elided " + Utf16ToUtf8(attributes.ElidedFallbackNames.DefaultName()));
    // The script sorts its lines too, so the order in which either side stores axes and values
    // does not matter.
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, expected);
}

} // namespace
} // namespace QM_UNITY_ID
