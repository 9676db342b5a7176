// otlfd judged by feaLib (fontTools 4.38): each source of
// tests/data/gen/otlfd_pairs.py is compiled by us (the compiler front on the
// imported fixture font, written back by the exporter) and its feature-file
// twin by feaLib into the same fixture; both fonts must pass ots and shape
// alike (hb-shape's JSON on every short string of the case's characters and on
// random ones). The parameter cases compare our feature parameters with what
// feaLib builds from the twin text.
#include "fontcontainer/font_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/unicode/character_selection.h"
#include "fontio/sfnt_importer.h"
#include "languages/fea/compiler_front.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_set.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// The next two paths are built from this one. Objects in one source file are initialised in the
// order they are written, so this line has to stay first.
const std::filesystem::path kGenFolder = std::filesystem::path(QM_TEST_DATA) / "gen";
const std::filesystem::path kFixtureFont = kGenFolder / "fea_fixture" / "gdef.ttf";
const std::filesystem::path kPairs = kGenFolder / "otlfd_pairs.py";

std::vector<uint8_t> ReadFixture() {
    std::ifstream in(kFixtureFont, std::ios::binary);
    // The braces call the vector's range constructor, because stream iterators cannot be elements
    // of a byte list. If the file cannot be opened, the result is empty and no error is raised
    // here.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns two hex digits into one byte, so "4f4b" gives "OK". Hex lets a source with spaces and line
// breaks travel as one field of one output line. A pair that does not start with a hex digit makes
// stoi throw.
std::string FromHex(const std::string& aHex) {
    std::string text;
    // Writing i + 1 < size instead of i < size - 1 keeps the unsigned arithmetic from wrapping on
    // an empty string. An odd last digit is dropped.
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        text += static_cast<char>(std::stoi(aHex.substr(i, 2), nullptr, 16));
    }
    return text;
}

// One entry of the script's list. Kind selects the test that uses it, "case" or "params"; Name is
// the key handed back to the script, which finds the twin text by it; Source is the decoded otlfd
// text.
struct TPair {
    std::string Kind;
    std::string Name;
    std::string Source;
};

// Runs the script on each call, so both tests fetch the list for themselves and filter it by Kind.
std::vector<TPair> Pairs() {
    std::vector<TPair> pairs;
    for (const std::string& line :
         qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kPairs.string(), {"list"}))) {
        // For "case liga 7375" the spaces are at 4 and 9, which gives Kind "case", Name "liga" and
        // Source "su". A name can therefore hold no space. Lines with fewer than two spaces are
        // skipped.
        const size_t first = line.find(' ');
        const size_t second = line.find(' ', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        pairs.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                         FromHex(line.substr(second + 1))});
    }
    return pairs;
}

class OTLFDOracle : public qm::testing::TTempFolderTest {
protected:
    // Compiles the otlfd source on the imported fixture; the compiled set
    // replaces the font's layout. False (with the errors recorded as failures)
    // when the compile did not succeed.
    bool Compile(TOpenTypeImporter& aImporter, TFontContainer& aFont, const std::string& aSource) {
        TBytesStream input(ReadFixture());
        aImporter.ImportFromStream(input, TImportContext::Normal);
        TOpenTypeCompiler front(aFont.FeatureSet());
        front.fFontContainer = &aFont;
        std::vector<std::string> errors;
        // Messages are collected for the failure text alone: a warning is shown if the compile
        // fails, but does not fail a pair by itself.
        front.Output()->SetOnMessage([&errors](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                               int32_t aLine, int32_t aCol, const std::u16string&) {
            if (aLevel == TCompilerMessageLevel::cmlError || aLevel == TCompilerMessageLevel::cmlWarning) {
                errors.push_back(std::to_string(aLine) + ":" + std::to_string(aCol) + " " +
                                 Utf16ToUtf8(aMessage));
            }
        });
        front.CompileFeatureSet(TOpenTypeCompilerType::dcOTLFD, Utf8ToUtf16(aSource), fCompiled);
        // EXPECT is used because gtest's fatal assertions work only in functions that return void;
        // the caller learns of the failure from the return value.
        EXPECT_EQ(front.CompileStatus(), TCompileStatus::csSucceeded) << ::testing::PrintToString(errors);
        if (front.CompileStatus() != TCompileStatus::csSucceeded || fCompiled == nullptr) {
            return false;
        }
        aFont.FeatureSet()->AssignQM14(fCompiled.get());
        return true;
    }

    // Held by the fixture so that it outlives Compile: the parameter test reads the result from
    // here. The next Compile replaces it.
    std::unique_ptr<TOpenTypeFeatureSet> fCompiled;
};

TEST_F(OTLFDOracle, RulesShapeAsFeaLibsTwinTexts) {
    int32_t cases = 0;
    for (const TPair& pair : Pairs()) {
        if (pair.Kind != "case") {
            continue;
        }
        // Adds the pair's name to any failure until the end of this turn of the loop, since all
        // pairs share one test.
        SCOPED_TRACE(pair.Name);
        ++cases;
        // A new font and importer for each pair keep the layout of one from reaching the next.
        TFontContainer font;
        TOpenTypeImporter importer(&font);
        if (!Compile(importer, font, pair.Source)) {
            continue;
        }
        const std::vector<uint8_t> written = qm::testing::ExportImportedFont(importer, font);
        const std::filesystem::path ours = fRoot / (pair.Name + ".ttf");
        std::ofstream(ours, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()),
                   static_cast<std::streamsize>(written.size()));
        const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
            qm::testing::RunPythonFile(kPairs.string(), {"judge", pair.Name, ours.string()}));
        // An ASSERT would end the test for the remaining pairs too, so a short verdict is recorded
        // and the loop goes on.
        if (verdict.size() != 3u) {
            ADD_FAILURE() << ::testing::PrintToString(verdict);
            continue;
        }
        EXPECT_EQ(verdict[0], "fealib ok");
        EXPECT_EQ(verdict[1], "ots ok");
        EXPECT_TRUE(verdict[2].starts_with("shape same")) << verdict[2];
    }
    // Keeps the test from passing on an empty or cut list. Pairs are counted before they compile,
    // so failing ones count as well.
    EXPECT_GE(cases, 10);
}

// Our feature parameters in the oracle's line form.
std::vector<std::string> ParamLines(const TFeatureParams& aParams) {
    std::vector<std::string> lines;
    const TFeatureParamOpticalSize* size = aParams.OTLFFeatureParamOpticalSize();
    // Without optical size content no size line is written, so a font that lacks the feature does
    // not yield a row of zeros.
    if (size->IncludesContent()) {
        lines.push_back(Utf16ToUtf8(Format(u"size %d %d %d %d", {size->DesignSize, size->SubfamilyValue,
                                                                 size->RangeStartAfter, size->RangeEndAt})));
        for (const TNameInfo* name : *size->Names()) {
            lines.push_back("size-name " + std::to_string(name->LanguageID) + " " +
                            Utf16ToUtf8(name->NameString));
        }
    }
    // Set numbers start at 1 and include the last. The list is declared inside the loop so that
    // each set starts empty. Set 3 with language 1033 gives a line that begins "ss 03 1033 ".
    for (int32_t number = 1; number <= kStylisticSetCount; ++number) {
        TNameInfoList names;
        aParams.OTLFFeatureParamStylisticSets()->GetNamesByStylisticSet(number, names);
        for (const TNameInfo* name : names) {
            lines.push_back(Utf16ToUtf8(Format(u"ss %.2d %d ", {number, name->LanguageID})) +
                            Utf16ToUtf8(name->NameString));
        }
    }
    const TCharacterVariants* variants = aParams.OTLFFeatureParamCharacterVariants()->Items();
    for (int32_t number = 1; number <= variants->Count(); ++number) {
        // Variant numbers start at 1, list positions at 0.
        const TCharacterVariant* variant = variants->Items(number - 1);
        const std::string prefix = Utf16ToUtf8(Format(u"cv %.2d ", {number}));
        for (const TNameInfo* name : *variant->Names()) {
            std::string role;
            // NameID holds a role here, not an index into the name table. Roles past the three
            // fixed ones are parameter labels, counted from kFirstParamLabelRole, so the first
            // prints as "param 0".
            switch (name->NameID) {
            case 1:
                role = "label";
                break;
            case 2:
                role = "tooltip";
                break;
            case 3:
                role = "sample";
                break;
            default:
                role = "param " + std::to_string(name->NameID - kFirstParamLabelRole);
            }
            lines.push_back(prefix + role + " " + std::to_string(name->LanguageID) + " " +
                            Utf16ToUtf8(name->NameString));
        }
        // The characters go on one line as decimal code points in their stored order: 65 and 66 in
        // the first variant give "cv 01 chars 65 66".
        if (variant->Characters()->Count() > 0) {
            std::string chars = prefix + "chars";
            for (int32_t i = 0; i < variant->Characters()->Count(); ++i) {
                chars += " " + std::to_string(variant->Characters()->Items(i));
            }
            lines.push_back(chars);
        }
    }
    // Sorting makes the result independent of the order in which names are stored. The script's
    // lines are compared as they come, so it has to print them in the same byte order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(OTLFDOracle, ParametersEqualFeaLibsOfTheTwinTexts) {
    int32_t cases = 0;
    for (const TPair& pair : Pairs()) {
        if (pair.Kind != "params") {
            continue;
        }
        SCOPED_TRACE(pair.Name);
        ++cases;
        TFontContainer font;
        TOpenTypeImporter importer(&font);
        if (!Compile(importer, font, pair.Source)) {
            continue;
        }
        const std::vector<std::string> theirs = qm::testing::OracleOutputLines(
            qm::testing::RunPythonFile(kPairs.string(), {"params", pair.Name}));
        // Two empty lists would compare equal, so the twin must yield at least one line for the
        // comparison to mean anything.
        EXPECT_FALSE(theirs.empty());
        // Reads the compiled set directly; nothing is exported in this test, so it covers the
        // compiler's model and not the written tables.
        EXPECT_EQ(ParamLines(*fCompiled->FeatureParams()), theirs);
    }
    EXPECT_GE(cases, 1);
}

} // namespace
} // namespace QM_UNITY_ID
