// The layout structure of real fonts, as fontTools reads it (scripts, language systems, features and
// lookup shells of GSUB and GPOS), built through the feature set's Add operations, then written, read
// and written again: the bytes, the content and the structure must survive unchanged.
#include "layout/registered_test_lookups.h"
#include "support/python_oracle.h"

#include "fontcontainer/font_container.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/features.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Per font and table: "T <table>", then "L <lookupType>" per lookup (an extension lookup gives the type
// it wraps), "F <tag> <lookup indices>" per feature, "S <tag>" per script in tag order, followed by
// "D <feature indices>" for its default language system (required feature first) and "G <tag>
// <feature indices>" per other language system in file order.
constexpr const char* kLayoutStructureOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
out = []
for path in sys.argv[1:]:
    font = TTFont(path)
    for table in ('GSUB', 'GPOS'):
        out.append('T %s %s' % (path.rsplit('/', 1)[-1], table))
        if table not in font:
            continue
        t = font[table].table
        ext = 7 if table == 'GSUB' else 9
        for lookup in (t.LookupList.Lookup if t.LookupList else []):
            kind = lookup.LookupType
            if kind == ext:
                kind = lookup.SubTable[0].ExtensionLookupType
            out.append('L %d' % kind)
        for record in (t.FeatureList.FeatureRecord if t.FeatureList else []):
            out.append(' '.join(['F', record.FeatureTag] + [str(i) for i in record.Feature.LookupListIndex]))
        def langsys(ls):
            indices = list(ls.FeatureIndex)
            if ls.ReqFeatureIndex != 0xFFFF:
                indices.insert(0, ls.ReqFeatureIndex)
            return [str(i) for i in indices]
        records = sorted(t.ScriptList.ScriptRecord if t.ScriptList else [], key=lambda r: r.ScriptTag.encode('latin-1'))
        for record in records:
            out.append('S ' + record.ScriptTag)
            if record.Script.DefaultLangSys is not None:
                out.append(' '.join(['D'] + langsys(record.Script.DefaultLangSys)))
            for ls in record.Script.LangSysRecord:
                out.append(' '.join(['G', ls.LangSysTag] + langsys(ls.LangSys)))
print('\n'.join(out))
)PY";

// The lookup kind the model gives the class of an OpenType lookup type.
int32_t ExpectedLookupKind(bool aGSUB, int32_t aType) {
    static const std::map<int32_t, int32_t> gsub{{1, 11}, {2, 12}, {3, 13}, {4, 14},
                                                 {5, 15}, {6, 15}, {8, 17}};
    static const std::map<int32_t, int32_t> gpos{{1, 1}, {2, 2}, {3, 7}, {4, 3},
                                                 {5, 6}, {6, 4}, {7, 5}, {8, 5}};
    const auto& table = aGSUB ? gsub : gpos;
    auto it = table.find(aType);
    return it == table.end() ? -1 : it->second;
}

uint32_t TagValueOfText(const std::string& aText) {
    std::string text = aText;
    text.resize(4, ' ');
    uint32_t tag = 0;
    for (int i = 3; i >= 0; --i) {
        tag = tag << 8 | static_cast<uint8_t>(text[static_cast<size_t>(i)]);
    }
    return tag;
}

std::string TagText(uint32_t aTag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += static_cast<char>((aTag >> (8 * i)) & 0xFF);
    }
    return text;
}

// One table of one font as the oracle gave it.
struct TOracleTable {
    std::string Name;
    bool GSUB = true;
    std::vector<std::string> Lines;
};

std::vector<TOracleTable> SplitByTable(const std::vector<std::string>& aLines) {
    std::vector<TOracleTable> tables;
    for (const std::string& line : aLines) {
        if (line.rfind("T ", 0) == 0) {
            tables.push_back({line.substr(2), line.ends_with("GSUB"), {}});
        } else if (!tables.empty()) {
            tables.back().Lines.push_back(line);
        }
    }
    return tables;
}

// Builds the table into aSet through the Add operations.
void BuildTable(TOpenTypeFeatureSet& aSet, const TOracleTable& aTable) {
    TOpenTypeFeatureScript* script = nullptr;
    for (const std::string& line : aTable.Lines) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "L") {
            int32_t type = 0;
            in >> type;
            aSet.AddLookup(aTable.GSUB ? TOpenTypeFeatureSet::GetGSUBLookupType(type)
                                       : TOpenTypeFeatureSet::GetGPOSLookupType(type))
                ->SetName(u"lookup" + IntToStr(aSet.Lookups()->Count() - 1));
        } else if (kind == "F") {
            std::string tag;
            in >> tag;
            TOpenTypeFeature* feature = aSet.AddFeature(TOpenTypeFeatureTagRec(TagValueOfText(tag)));
            aSet.Features()->ForceUniqueName(feature);
            for (int32_t index = 0; in >> index;) {
                feature->Lookups()->Add(aSet.Lookups()->Items(index));
            }
        } else if (kind == "S") {
            std::string tag;
            in >> tag;
            script = aSet.AddScript(TOpenTypeScriptTag(TagValueOfText(tag)));
        } else if (kind == "D" || kind == "G") {
            std::string tag;
            if (kind == "G") {
                in >> tag;
            }
            TOpenTypeFeatureLanguage* language = aSet.AddLanguage(
                script, TOpenTypeLanguageTag(kind == "D" ? DefaultLanguageTag : TagValueOfText(tag)));
            for (int32_t index = 0; in >> index;) {
                language->Features()->Add(aSet.Features()->Items(index));
            }
        }
    }
}

// The structure of aSet in the oracle's form, lookups by the kind of their class.
std::vector<std::string> TableLines(TOpenTypeFeatureSet& aSet) {
    aSet.RebuildIds();
    std::vector<std::string> lines;
    for (TAbstractFeatureSetLookup* lookup : *aSet.Lookups()) {
        lines.push_back("K " + std::to_string(lookup->GetLookupType()));
    }
    for (TOpenTypeFeature* feature : *aSet.Features()) {
        std::string line = "F " + TagText(feature->Tag().Signature);
        for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
            line += " " + std::to_string(lookup->Id234());
        }
        lines.push_back(line);
    }
    auto languageLine = [](std::string aLine, TOpenTypeFeatureLanguage* aLanguage) {
        for (TOpenTypeFeature* feature : *aLanguage->Features()) {
            aLine += " " + std::to_string(feature->Id234());
        }
        return aLine;
    };
    for (TOpenTypeFeatureScript* script : *aSet.Scripts()) {
        lines.push_back("S " + TagText(script->Tag().Signature));
        if (script->DefaultLanguage() != nullptr) {
            lines.push_back(languageLine("D", script->DefaultLanguage()));
        }
        for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
            lines.push_back(languageLine("G " + TagText(language->Tag().Signature), language));
        }
    }
    return lines;
}

// The oracle's lines with each lookup type given as the kind our class reports.
std::vector<std::string> ExpectedLines(const TOracleTable& aTable) {
    std::vector<std::string> lines;
    for (const std::string& line : aTable.Lines) {
        if (line.rfind("L ", 0) == 0) {
            lines.push_back("K " +
                            std::to_string(ExpectedLookupKind(aTable.GSUB, std::stoi(line.substr(2)))));
        } else {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<uint8_t> CurrentBody(TOpenTypeFeatureSet& aSet) {
    TMemoryStream stream;
    aSet.SaveToProjectStreamEx(stream);
    return stream.ToBytes();
}

TEST(FeatureSetOracle, RealFontStructuresSurviveTheProjectStream) {
    const std::vector<std::string> lines = qm::testing::OracleOutputLines(qm::testing::RunPythonScript(
        kLayoutStructureOracle, {"/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
                                 "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"}));
    const std::vector<TOracleTable> tables = SplitByTable(lines);
    ASSERT_EQ(tables.size(), 4u);
    TFontContainer font;
    for (const TOracleTable& table : tables) {
        SCOPED_TRACE(table.Name);
        TOpenTypeFeatureSet set(&font);
        BuildTable(set, table);
        ASSERT_GT(set.Lookups()->Count(), 0);
        ASSERT_GT(set.Scripts()->Count(), 0);
        EXPECT_EQ(TableLines(set), ExpectedLines(table));

        const std::vector<uint8_t> first = CurrentBody(set);
        TMemoryStream stream;
        stream.WriteBuffer(first.data(), static_cast<int64_t>(first.size()));
        stream.SetPosition(0);
        TOpenTypeFeatureSet copy(&font);
        copy.LoadFromProjectStreamEx(stream);
        EXPECT_EQ(CurrentBody(copy), first);
        EXPECT_TRUE(copy.EqualContent(&set));
        EXPECT_EQ(TableLines(copy), ExpectedLines(table));
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
