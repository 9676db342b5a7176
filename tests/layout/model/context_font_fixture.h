#pragma once
// Test fonts with contextual GSUB lookups, built by fontTools feaLib from a feature file (see
// tests/support/context_lookup_fonts.py for the glyphs and the modes), read into the layout model, and
// the model's context lookups written back and judged by fontTools, ots-sanitize and hb-shape.
//
//   TContextFontDump dump = BuildContextFont(fea, folder / "case.ttf");   // the font and its lookups
//   TContextFontModel model(dump);     // a font of the same glyphs (GDEF types as OTType), its feature
//                                      // set with the lookups in LookupList order: types 5 and 6 read
//                                      // from their subtable bytes by the model's own classes, types 1
//                                      // and 4 as the test single and ligature lookups of model/
//   auto written = model.WriteContextLookups();   // PrepareBeforeSplit, then every context lookup's
//                                                 // subtables prepared, split and written one by one
//   TContextFontCheck check = CheckWrittenContextLookups(dump, "text", written);

#include "context_font_model.h"
#include "support/python_oracle.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qm::layout_test {

inline std::filesystem::path ContextFontScript() {
    return std::filesystem::path(QM_TEST_DATA) / ".." / "support" / "context_lookup_fonts.py";
}

// Builds the font from the feature file (or "otformat2", "otplain2") and reads back what the script printed.
inline TContextFontDump BuildContextFont(const std::string& aFea, const std::filesystem::path& aFontPath) {
    return ParseContextFontDump(
        qm::testing::RunPythonFile(ContextFontScript(), {"build", aFontPath.string()}, aFea), aFontPath);
}

// What context_lookup_fonts.py check says of written lookups.
struct TContextFontCheck {
    // By lookup index: the formats fontTools decompiled, and whether the rule expansion is the source's.
    std::map<int32_t, std::string> Formats;
    std::map<int32_t, bool> SameExpansion;
    bool OtsOk = false;
    std::string Ots;
    std::string ShapeSource;
    std::string ShapeWritten;
    std::string Output;
};

inline TContextFontCheck
CheckWrittenContextLookups(const TContextFontDump& aDump, const std::string& aText,
                           const std::map<int32_t, std::vector<std::vector<uint8_t>>>& aWritten) {
    std::string input;
    for (const auto& [index, subTables] : aWritten) {
        input += "lookup " + std::to_string(index);
        for (const std::vector<uint8_t>& bytes : subTables) {
            input += " " + ContextBytesHex(bytes);
        }
        input += "\n";
    }
    TContextFontCheck check;
    check.Output =
        qm::testing::RunPythonFile(ContextFontScript(), {"check", aDump.FontPath.string(), aText}, input);
    for (const std::string& line : qm::testing::OracleOutputLines(check.Output)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "decompiled") {
            int32_t index = 0;
            words >> index;
            std::string rest;
            std::getline(words, rest);
            check.Formats[index] = rest.empty() ? rest : rest.substr(1);
        } else if (kind == "expansion") {
            int32_t index = 0;
            std::string verdict;
            words >> index >> verdict;
            check.SameExpansion[index] = verdict == "same";
        } else if (kind == "ots") {
            std::string verdict;
            words >> verdict;
            check.OtsOk = verdict == "ok";
            check.Ots = line;
        } else if (kind == "shape") {
            words >> check.ShapeSource >> check.ShapeWritten;
        }
    }
    return check;
}

} // namespace qm::layout_test
