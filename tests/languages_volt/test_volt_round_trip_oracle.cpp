// Whole fonts through VOLT and back: the layout of an imported font written as VOLT text and compiled
// again (by glyph id) over the same font gives the same lookups, classes and features; written into the
// font in place of its own tables, it shapes the sample words as the original does (hb-shape).

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_import_test_support.h"
#include "fontio/sfnt_importer.h"
#include "languages/volt/volt_compiler.h"
#include "languages/writers/otlfd_writer.h"
#include "languages/writers/volt_writer.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

const std::filesystem::path kRoundTripJudge =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "otl_roundtrip.py";

std::vector<std::string> TextLines(const std::u16string& aText) {
    std::vector<std::string> lines;
    const std::string text = Utf16ToUtf8(aText);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// For a look at a failure: with QM_KEEP_FONTS naming a folder, the text and the font go there too.
void Keep(const std::filesystem::path& aFile) {
    if (const char* keep = std::getenv("QM_KEEP_FONTS")) {
        std::filesystem::copy_file(aFile, std::filesystem::path(keep) / aFile.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// The lines of an otlfd text as a round trip through VOLT keeps them: the classes and the lookups, without
// blank lines; a lookup only contextual rules call (aCalledOnly) is written inside its callers and left
// out. Scripts and features are compared through FeatureTree. Contextual lookups, their context
// classes (CG_) and the bodies a compile makes of them ("_ref") are left out: VOLT holds one context per
// lookup and the rules of the lookup it calls, so a context lookup comes back as one subtable per rule over
// a body of its own (the shaping judges those).
std::vector<std::string> RoundTripLines(const std::vector<std::string>& aLines,
                                        const std::set<std::string>& aCalledOnly) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < aLines.size(); ++i) {
        const std::string& line = aLines[i];
        if (line.empty() || line.starts_with("class @CG_")) {
            continue;
        }
        const bool lookup = line.starts_with("lookup ");
        if (!lookup && !line.starts_with("feature ") && !line.starts_with("script ")) {
            lines.push_back(line);
            continue;
        }
        std::vector<std::string> block;
        bool context = line.find("_ref ") != std::string::npos ||
                       (lookup && aCalledOnly.contains(line.substr(7, line.size() - 9)));
        for (; i < aLines.size() && aLines[i] != "}"; ++i) {
            std::string item = aLines[i];
            // VOLT writes an alternate set of one glyph as a single substitution.
            if (item.starts_with("  sub ") && item.ends_with("];") &&
                item.find(" -> [") != std::string::npos &&
                item.find(' ', item.find(" -> [") + 5) == std::string::npos) {
                const size_t open = item.find(" -> [") + 4;
                item = item.substr(0, open) + item.substr(open + 1, item.size() - open - 3) + ";";
            }
            // Subtables are named after their lookup; a pair subtable's format is named for the compile.
            if (item.starts_with("  subtable ")) {
                item = "  subtable {";
            }
            if (item.find("option PairPosFormat") != std::string::npos) {
                item.clear();
            }
            // VOLT attaches to a ligature only when the glyph is one: a mark-to-ligature lookup over base
            // glyphs (one component each) comes back as mark-to-base.
            if (const size_t at = item.find(" index 1 mark ");
                item.starts_with("  pos ") && at != std::string::npos) {
                item.erase(at, 8);
            }
            // VOLT has no flag that skips ligatures.
            if (item.starts_with("  lookupflags ")) {
                const size_t at = item.find(" IgnoreLigatures");
                if (at != std::string::npos) {
                    item.erase(at, 16);
                }
                if (item == "  lookupflags;") {
                    item.clear();
                }
            }
            if (!item.empty()) {
                block.push_back(item);
            }
            context = context || aLines[i].find("context ") != std::string::npos;
        }
        if (lookup && !context) {
            lines.insert(lines.end(), block.begin(), block.end());
            lines.emplace_back("}");
        }
    }
    return lines;
}

// Per script and language system, each feature's tag and the names of its lookups, each once (a feature
// applies a lookup it lists twice once).
std::string FeatureTree(const TOpenTypeFeatureSet* aSet) {
    std::string text;
    auto language = [&text](const std::string& aName, const TOpenTypeFeatureLanguage* aLanguage) {
        text += "  " + aName + "\n";
        for (const TOpenTypeFeature* feature : *aLanguage->Features()) {
            text += "    " + Utf16ToUtf8(feature->Tag().ToWideString()) + ":";
            std::set<const TAbstractFeatureSetLookup*> seen;
            for (const TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                if (seen.insert(lookup).second) {
                    text += " " + Utf16ToUtf8(lookup->Name());
                }
            }
            text += "\n";
        }
    };
    for (const TOpenTypeFeatureScript* script : *aSet->Scripts()) {
        text += Utf16ToUtf8(TOpenTypeFeatureTagRec(script->Tag().Signature).ToWideString()) + "\n";
        if (script->DefaultLanguage() != nullptr) {
            language("dflt", script->DefaultLanguage());
        }
        for (const TOpenTypeFeatureLanguage* item : *script->Languages()) {
            language(Utf16ToUtf8(item->Tag().ToWideString()), item);
        }
    }
    return text;
}

// The first line where the otlfd texts of the two sets part, with its neighbours; empty when they agree.
// The names of the lookups no feature lists and another lookup calls.
std::set<std::string> CalledOnly(TOpenTypeFeatureSet* aSet) {
    std::set<std::string> names;
    for (TAbstractFeatureSetLookup* lookup : *aSet->Lookups()) {
        TLookupList used;
        lookup->GetUsedLookups(&used, 2);
        for (const TAbstractFeatureSetLookup* callee : used) {
            if (!aSet->Features()->IncludesLookup(callee)) {
                names.insert(Utf16ToUtf8(OTLFDNameText(callee->Name())));
            }
        }
    }
    return names;
}

std::string FirstDifference(TOpenTypeFeatureSet* aExpected, TOpenTypeFeatureSet* aActual) {
    const std::u16string expected = TOTLFDDecompiler(aExpected, u"", u"").DecompileAll();
    const std::u16string actual = TOTLFDDecompiler(aActual, u"", u"").DecompileAll();
    if (const char* keep = std::getenv("QM_KEEP_FONTS")) {
        std::ofstream(std::filesystem::path(keep) / "imported.otlfd", std::ios::binary)
            << Utf16ToUtf8(expected);
        std::ofstream(std::filesystem::path(keep) / "compiled.otlfd", std::ios::binary)
            << Utf16ToUtf8(actual);
    }
    const std::vector<std::string> a = RoundTripLines(TextLines(expected), CalledOnly(aExpected));
    const std::vector<std::string> b = RoundTripLines(TextLines(actual), {});
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    if (i == a.size() && i == b.size()) {
        return "";
    }
    std::string text = "line " + std::to_string(i + 1) + "\n";
    for (size_t k = i > 2 ? i - 2 : 0; k < i + 3; ++k) {
        text += "  imported: " + (k < a.size() ? a[k] : "<end>") + "\n";
        text += "  compiled: " + (k < b.size() ? b[k] : "<end>") + "\n";
    }
    return text;
}

class VOLTRoundTripOracle : public qm::testing::TTempFolderTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(VOLTRoundTripOracle, WrittenTextCompilesToTheImportedLayoutAndShapesAlike) {
    const std::string path = GetParam();
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing";
    }
    auto imported = qm::fontio_test::ImportFile(path);
    TFontContainer& font = *imported->Font;
    TOpenTypeFeatureSet* set = font.FeatureSet();
    const std::u16string text = TVOLTDecompiler(set, u"", u"").DecompileAll();
    const std::filesystem::path stem = fRoot / std::filesystem::path(path).stem();
    std::ofstream(stem.string() + ".vtp", std::ios::binary) << Utf16ToUtf8(text);
    Keep(stem.string() + ".vtp");
    ASSERT_EQ(text.find(u"Bummer;"), std::u16string::npos);

    TVOLTCompiler compiler(set);
    compiler.fVOLTOptions.Include(TVOLTParserOption::vpoUseGlyphIds);
    compiler.fApplyGlyphData = false;
    std::vector<std::string> errors;
    compiler.Output()->SetOnMessage([&errors](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                              int32_t aLine, int32_t aCol, const std::u16string&) {
        if (aLevel == TCompilerMessageLevel::cmlError) {
            errors.push_back(std::to_string(aLine) + ":" + std::to_string(aCol) + " " +
                             Utf16ToUtf8(aMessage));
        }
    });
    std::unique_ptr<TOpenTypeFeatureSet> compiled;
    compiler.CompileFeatureSet(text, compiled);
    ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded) << ::testing::PrintToString(errors);
    ASSERT_NE(compiled, nullptr);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    // The text names the groups as they are unique without regard to case.
    set->GlyphClasses()->ForceUniqueCI();
    EXPECT_EQ(FirstDifference(set, compiled.get()), "");
    EXPECT_EQ(FeatureTree(set), FeatureTree(compiled.get()));

    set->AssignQM14(compiled.get());
    const std::vector<uint8_t> bytes = qm::testing::ExportImportedFont(*imported->Importer, font);
    const std::filesystem::path ours = fRoot / std::filesystem::path(path).filename();
    std::ofstream(ours, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Keep(ours);
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(kRoundTripJudge, {"samples", path, ours.string()}));
    ASSERT_EQ(verdict.size(), 1u) << ::testing::PrintToString(verdict);
    EXPECT_TRUE(verdict[0].starts_with("shape same")) << verdict[0];
}

INSTANTIATE_TEST_SUITE_P(Fonts, VOLTRoundTripOracle,
                         ::testing::Values(qm::testing::kDejaVuSansPath, qm::testing::kNotoSansPath));

} // namespace
} // namespace QM_UNITY_ID
