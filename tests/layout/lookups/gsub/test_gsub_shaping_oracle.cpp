// Substitution subtables that feaLib built in small fonts, read and written back by ours: the written
// bytes, framed unchanged into a one-lookup GSUB, must pass OTS, and HarfBuzz must shape a run in that
// font as it shapes it in the feaLib font and as our preview of the read lookup does.

#include "layout/gsub_test_font.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {
namespace gsub_shaping {

using namespace qm;
using namespace qm::gsub_test;

const std::filesystem::path kOracle =
    std::filesystem::path(QM_TEST_DATA) / ".." / "support" / "gsub_shaping_fonts.py";

struct TShapingCase {
    const char* Name;
    const char* Tag;
    const char* Rules; // inside "feature Tag { ... }"
    int32_t Type;      // the lookup type feaLib must build
    const char* Run;   // glyph names joined by commas
};

const TShapingCase kCases[] = {
    // Equal deltas: format 1.
    {"single1", "ss01", "sub [a b c] by [a.1 b.1 c.1];", 1, "a,x,b,c,a"},
    // Unequal deltas: format 2.
    {"single2", "ss01", "sub a by x; sub b by a.2; sub c by b;", 1, "c,b,a,d"},
    {"multiple", "ss01", "sub a by x y; sub b by NULL; sub c by c.1 c.2 z;", 2, "b,a,c,b,d,a"},
    // HarfBuzz gives alternate 0 for the feature's default value, as our preview's index 0.
    {"alternate", "salt", "sub a from [a.1 a.2]; sub b from [b.2 b.1 x];", 3, "a,b,c,b"},
    // Ligatures sharing their first glyph, the longer one first in the font.
    {"ligature", "liga",
     "sub f i by f_i; sub f f by f_f; sub f f i by f_f_i; sub F i by F_i; sub F I by F_I;", 4,
     "f,f,i,f,i,f,F,I,F,i,f,f,f"},
    {"reverse", "ss01", "rsub [a b]' c by [x y];", 8, "a,b,c,a,c,b,b"},
    // Without context: a valid subtable that must survive writing.
    {"reversefree", "ss01", "rsub [a b]' by [c d];", 8, "a,b,c,b"},
};

TFeatureSetLookupClass LookupClassOfType(int32_t aType) {
    switch (aType) {
    case 1:
        return &TGSUBSingleLookup::Create;
    case 2:
        return &TGSUBMultipleLookup::Create;
    case 3:
        return &TGSUBAlternateLookup::Create;
    case 4:
        return &TGSUBLigatureLookup::Create;
    default:
        return &TGSUBRevChainingContextLookup::Create;
    }
}

std::vector<uint8_t> BytesOfHex(const std::string& aHex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(aHex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string HexOfBytes(const std::vector<uint8_t>& aBytes) {
    std::string hex;
    char digits[3];
    for (uint8_t byte : aBytes) {
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        hex += digits;
    }
    return hex;
}

std::vector<std::u16string> RunGlyphs(const std::string& aRun) {
    std::vector<std::u16string> glyphs;
    std::stringstream in(aRun);
    for (std::string name; std::getline(in, name, ',');) {
        glyphs.emplace_back(name.begin(), name.end());
    }
    return glyphs;
}

std::string Joined(const std::vector<std::u16string>& aGlyphs) {
    std::string text;
    for (const std::u16string& glyph : aGlyphs) {
        text += (text.empty() ? "" : "|") + std::string(glyph.begin(), glyph.end());
    }
    return text;
}

std::map<std::string, std::vector<std::string>> LinesByName(const std::string& aOutput) {
    std::map<std::string, std::vector<std::string>> lines;
    for (const std::string& line : qm::testing::OracleOutputLines(aOutput)) {
        std::stringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;) {
            words.push_back(word);
        }
        if (!words.empty()) {
            lines[words[0]] = words;
        }
    }
    return lines;
}

class GSUBShapingOracle : public qm::testing::TTempFolderTest {};

TEST_F(GSUBShapingOracle, OurWrittenSubtablesShapeAsFeaLibsAndAsOurPreview) {
    std::string rules;
    for (const TShapingCase& test : kCases) {
        rules += std::string(test.Name) + " " + test.Tag + " " + test.Rules + "\n";
    }
    const auto built = LinesByName(qm::testing::RunPythonFile(kOracle, {"build", fRoot.string()}, rules));
    std::string written;
    std::map<std::string, std::string> previews;
    for (const TShapingCase& test : kCases) {
        SCOPED_TRACE(test.Name);
        const auto found = built.find(test.Name);
        ASSERT_NE(found, built.end());
        ASSERT_EQ(found->second.size(), 3u);
        ASSERT_EQ(std::stoi(found->second[1]), test.Type);
        TGSUBTestFont font;
        TAbstractFeatureSetLookup* lookup = font.Set->AddLookup(LookupClassOfType(test.Type));
        TAbstractFeatureSetLookupSub* sub = font.Read(lookup, BytesOfHex(found->second[2]));
        previews[test.Name] = Joined(font.Shape(lookup, RunGlyphs(test.Run)));
        if (auto* reverse = dynamic_cast<TGSUBRevChainingContextLookupSub*>(sub)) {
            reverse->PrepareForExport();
        } else {
            sub->PrepareForFontSave();
        }
        written += std::string(test.Name) + " " + test.Tag + " " + std::to_string(test.Type) + " " +
                   HexOfBytes(TGSUBTestFont::Write(sub)) + " " + test.Run + "\n";
    }
    const auto judged = LinesByName(qm::testing::RunPythonFile(kOracle, {"judge", fRoot.string()}, written));
    for (const TShapingCase& test : kCases) {
        SCOPED_TRACE(test.Name);
        const auto found = judged.find(test.Name);
        ASSERT_NE(found, judged.end());
        ASSERT_EQ(found->second.size(), 4u);
        EXPECT_EQ(found->second[1], "ok");
        EXPECT_EQ(found->second[3], found->second[2]) << "ours against feaLib's font in HarfBuzz";
        EXPECT_EQ(previews[test.Name], found->second[3]) << "our preview against HarfBuzz";
    }
}

} // namespace gsub_shaping
} // namespace
} // namespace QM_UNITY_ID
