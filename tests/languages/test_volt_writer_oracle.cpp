// The VOLT writer judged by fontTools' voltLib: the layout of imported fonts written as VOLT text
// parses, or fails first on its first line of what VOLT cannot hold; the glyph definitions match the
// font's glyph order, cmap and GDEF glyph classes; the groups and the features' lookup names read back
// as the model has them.

#include "languages/writers/volt_writer.h"

#include "sfnt/sfnt_test_fonts.h"
#include "support/python_oracle.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/sfnt_importer.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Reads the text on stdin: "parse ok" or "parse error LINE: message" for the whole text; then, from
// the text before its first lookup (with "END"), "glyphs ok" or the first mismatches against the font,
// a "group" line per group and a "feature" line per feature of every language system.
constexpr const char* kVoltLibJudge = R"PY(
import io, sys
from fontTools.ttLib import TTFont
from fontTools.voltLib.parser import Parser
from fontTools.voltLib.error import VoltLibError
from fontTools.voltLib import ast
text = sys.stdin.buffer.read().decode("utf-8")
try:
    Parser(io.StringIO(text)).parse()
    print("parse ok")
except VoltLibError as e:
    print("parse error %d: %s" % (e.location[1], str(e).replace("\n", " ")[:200]))
cut = text.find("\r\nDEF_LOOKUP ")
prefix = (text[:cut] if cut >= 0 else text[:text.find("\r\nCOMPILER_USEEXTENSIONLOOKUPS")]) + "\r\nEND"
doc = Parser(io.StringIO(prefix)).parse()
font = TTFont(sys.argv[1])
order = font.getGlyphOrder()
codes = {}
for table in font["cmap"].tables:
    # The control characters of a Mac Roman subtable are taken as the same Unicode code points.
    mac = table.platformID == 1 and table.platEncID == 0
    if table.isUnicode() or mac:
        for cp, name in table.cmap.items():
            if not mac or cp < 0x20:
                codes.setdefault(name, set()).add(cp)
classes = {}
if "GDEF" in font and font["GDEF"].table.GlyphClassDef:
    classes = font["GDEF"].table.GlyphClassDef.classDefs
types = {1: "BASE", 2: "LIGATURE", 3: "MARK", 4: "COMPONENT"}
glyphs = [s for s in doc.statements if isinstance(s, ast.GlyphDefinition)]
bad = []
# The importer names glyphs 1 and 2 ".null" and "nonmarkingreturn" when they are empty, and a glyph
# whose name it cannot take "glyph" and its index; every other name is the font's.
def renamed(i, name):
    return (i == 1 and name == ".null") or (i == 2 and name == "nonmarkingreturn") or name == "glyph%d" % i
if [g.id for g in glyphs] != list(range(len(order))):
    bad.append("glyph ids")
else:
    firsts = [(g.id, g.name, order[g.id]) for g in glyphs if g.name != order[g.id] and not renamed(g.id, g.name)]
    if firsts:
        bad.append("glyph order %s" % firsts[:5])
for g in glyphs:
    name = order[g.id] if g.id < len(order) else g.name
    if set(g.unicode or []) != codes.get(name, set()):
        bad.append("cmap %s %s %s" % (g.name, g.unicode, sorted(codes.get(name, set()))))
    if name in classes and classes[name] in types and types[classes[name]] != g.type:
        bad.append("class %s %s %s" % (g.name, g.type, classes[name]))
print("glyphs ok" if not bad else "glyphs bad " + "; ".join(bad[:5]))
for s in doc.statements:
    if isinstance(s, ast.GroupDefinition):
        print("group %s\t%s" % (s.name, " ".join(g.glyph for g in s.enum.enum)))
    elif isinstance(s, ast.ScriptDefinition):
        for lang in s.langs:
            for f in lang.features:
                print("feature %s %s %s\t%s" % (s.tag, lang.tag, f.tag, "|".join(f.lookups)))
)PY";

std::vector<std::string> Lines(const std::string& aText) {
    std::vector<std::string> lines;
    for (size_t at = 0; at <= aText.size();) {
        const size_t end = aText.find("\r\n", at);
        lines.push_back(aText.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) {
            break;
        }
        at = end + 2;
    }
    return lines;
}

// The names of the DEF_LOOKUP lines of the lookup written alone.
std::string DefinedNames(TOpenTypeFeatureSet* aSet, TAbstractFeatureSetLookup* aLookup) {
    TVOLTDecompiler writer(aSet, u"", u"");
    std::string names;
    for (const std::string& line : Lines(Utf16ToUtf8(writer.DecompileLookup(aLookup)))) {
        if (line.starts_with("DEF_LOOKUP \"")) {
            const size_t end = line.find('"', 12);
            names += (names.empty() ? "" : "|") + line.substr(12, end - 12);
        }
    }
    return names;
}

class VOLTWriterOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(VOLTWriterOracle, VoltLibReadsWhatTheFontHas) {
    const std::string path = GetParam();
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing";
    }
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(path));
    TOpenTypeFeatureSet* set = font.FeatureSet();
    ASSERT_GT(set->Lookups()->Count(), 5) << path;
    TVOLTDecompiler writer(set, u"", u"");
    const std::string text = Utf16ToUtf8(writer.DecompileAll());
    const std::vector<std::string> lines = Lines(text);
    int32_t firstBummer = 0;
    for (size_t i = 0; i < lines.size() && firstBummer == 0; ++i) {
        if (lines[i].find("Bummer;") != std::string::npos) {
            firstBummer = static_cast<int32_t>(i) + 1;
        }
    }

    // What the text should read back as: the groups under their names of the run, and per feature the
    // lookups each lookup written alone defines.
    std::vector<std::string> expected;
    expected.push_back(firstBummer == 0 ? "parse ok" : "parse error " + std::to_string(firstBummer));
    expected.push_back("glyphs ok");
    std::vector<std::string> features;
    for (const TOpenTypeFeatureScript* script : *set->Scripts()) {
        const std::string scriptTag =
            Utf16ToUtf8(TOpenTypeFeatureTagRec(script->Tag().Signature).ToWideString());
        auto addLanguage = [&](const std::string& aTag, const TOpenTypeFeatureLanguage* aLanguage) {
            for (const TOpenTypeFeature* feature : *aLanguage->Features()) {
                std::string names;
                // A lookup the feature lists twice is written once.
                std::set<const TAbstractFeatureSetLookup*> seen;
                for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                    if (!seen.insert(lookup).second) {
                        continue;
                    }
                    const std::string defined = DefinedNames(set, lookup);
                    if (!defined.empty()) {
                        names += (names.empty() ? "" : "|") + defined;
                    }
                }
                features.push_back("feature " + scriptTag + " " + aTag + " " +
                                   Utf16ToUtf8(feature->Tag().ToWideString()) + "\t" + names);
            }
        };
        if (script->DefaultLanguage() != nullptr) {
            addLanguage("dflt", script->DefaultLanguage());
        }
        for (const TOpenTypeFeatureLanguage* language : *script->Languages()) {
            addLanguage(Utf16ToUtf8(language->Tag().ToWideString()), language);
        }
    }
    expected.insert(expected.end(), features.begin(), features.end());
    set->GlyphClasses()->ForceUniqueCI();
    for (const TGlyphClass* glyphClass : *set->GlyphClasses()) {
        if (glyphClass->IsSingleClass()) {
            continue;
        }
        std::string glyphs;
        for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
            glyphs += (glyphs.empty() ? "" : " ") + Utf16ToUtf8(glyph->Name());
        }
        expected.push_back("group " + Utf16ToUtf8(glyphClass->Name()) + "\t" + glyphs);
    }

    std::vector<std::string> verdict =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kVoltLibJudge, {path}, text));
    ASSERT_FALSE(verdict.empty());
    // The parse error's message is for the reader of a failure.
    if (verdict[0].starts_with("parse error ")) {
        EXPECT_EQ(verdict[0].substr(0, verdict[0].find(':')), expected[0]) << verdict[0];
        verdict[0] = expected[0];
    }
    EXPECT_EQ(verdict, expected);
}

INSTANTIATE_TEST_SUITE_P(Fonts, VOLTWriterOracle,
                         ::testing::Values(qm::testing::kDejaVuSansPath, qm::testing::kNotoSansPath,
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"));

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
