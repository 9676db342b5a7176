// Feature parameters judged by fontTools: the size, ss01 and cv01 tables feaLib
// builds from one feature file against ours for the same content, and
// GentiumPlus' cvNN and ssNN parameters read as the font reader and the
// importer hand them over, before and after they are written into an empty name
// table.

#include "layout/model/feature_params.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/names/name_table.h"
#include "fontdata/unicode/character_selection.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The texts by name id, then by language.
using TParamNameTexts = std::map<int32_t, std::map<int32_t, std::string>>;

// The tag of four characters as the model keeps it.
TOpenTypeFeatureTagRec ParamFeatureTag(std::string_view aTag) {
    uint32_t signature = 0;
    for (size_t i = 0; i < 4 && i < aTag.size(); ++i) {
        // The first character goes into the lowest byte, so "size" becomes 0x657A6973. The inner
        // cast to uint8_t keeps a character above 0x7F from being sign-extended over the other
        // bytes. A tag shorter than four characters leaves the upper bytes 0.
        signature |= static_cast<uint32_t>(static_cast<uint8_t>(aTag[i])) << (8 * i);
    }
    return TOpenTypeFeatureTagRec(signature);
}

// Reads the pairs as Python's hex(" ") prints them: "00 8b" gives the bytes 0x00 and 0x8B. Empty
// text gives no bytes.
std::vector<uint8_t> ParamHexBytes(const std::string& aHex) {
    std::vector<uint8_t> bytes;
    std::istringstream in(aHex);
    for (std::string pair; in >> pair;) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(pair, nullptr, 16)));
    }
    return bytes;
}

// The inverse of ParamHexBytes, in the same lower-case form with single spaces.
std::string ParamBytesHex(const std::vector<uint8_t>& aBytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : aBytes) {
        if (!hex.empty()) {
            hex += ' ';
        }
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// The texts come from Python as hex without spaces, so that blanks and line breaks in a name
// cannot break up the oracle's lines. Each pair of digits is one UTF-8 byte; a single digit left
// at the end is ignored.
std::string ParamTextFromHex(const std::string& aHex) {
    std::string text;
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        text += static_cast<char>(std::stoi(aHex.substr(i, 2), nullptr, 16));
    }
    return text;
}

// The uint16 at aAt; 0xFFFFFFFF past the end.
uint32_t ParamWord(const std::vector<uint8_t>& aBytes, size_t aAt) {
    // The result is wider than the value read, so the mark for a missing word cannot be mistaken
    // for a stored 0xFFFF.
    uint16_t value = 0;
    return TBoundedReader(aBytes).TryRead(static_cast<int64_t>(aAt), value) ? value : 0xFFFFFFFF;
}

// "0" for no id, else the id's texts as {language:text,...}.
std::string ParamNamesOfId(const TParamNameTexts& aNames, uint32_t aId) {
    if (aId == 0) {
        return "0";
    }
    std::string out = "{";
    // An id without a text gives "{}", which differs from the "0" of an unused id. The map sorts
    // by language, so the order of the name records has no influence on the result.
    if (auto it = aNames.find(static_cast<int32_t>(aId)); it != aNames.end()) {
        for (const auto& [language, text] : it->second) {
            out += std::to_string(language) + ":" + text + ",";
        }
    }
    return out + "}";
}

// A FeatureParams table with every name id replaced by the texts it names.
std::string ParamTableWithTexts(const std::string& aTag, const std::vector<uint8_t>& aBytes,
                                const TParamNameTexts& aNames) {
    // feaLib and our writer may number their names differently, so tables can only be compared
    // once the ids are replaced by texts. The ss01 bytes 00 00 01 01 carry id 257 and become "ss01
    // 0 {1031:Anderes a,1033:Alternate a,}".
    std::ostringstream out;
    out << aTag << ' ';
    // Fields are found by their name in the layout, so no offset is repeated here.
    const auto field = [&aBytes](const auto& aLayout, std::u16string_view aName) {
        return ParamWord(aBytes, aLayout.OffsetOf(aName));
    };
    // The size and set tables must have exactly the length of their layout. One with missing or
    // extra bytes falls through to the raw form below and so cannot equal a well-formed table.
    if (aTag == "size" && aBytes.size() == kFeatureParamsSizeLayout.Size) {
        const auto& size = kFeatureParamsSizeLayout;
        out << field(size, u"designSize") << ' ' << field(size, u"subfamilyIdentifier") << ' '
            << ParamNamesOfId(aNames, field(size, u"subfamilyNameID")) << ' ' << field(size, u"rangeStart")
            << ' ' << field(size, u"rangeEnd");
    } else if (aTag.rfind("ss", 0) == 0 && aBytes.size() == kFeatureParamsStylisticSetLayout.Size) {
        const auto& set = kFeatureParamsStylisticSetLayout;
        out << field(set, u"version") << ' ' << ParamNamesOfId(aNames, field(set, u"uiNameID"));
    } else if (aTag.rfind("cv", 0) == 0 && aBytes.size() >= kFeatureParamsCharacterVariantHeadLayout.Size) {
        // Only a minimum length is asked for, because the characters follow the head. It also
        // guarantees that the range of character bytes printed below starts inside the table or at
        // its end.
        const auto& variant = kFeatureParamsCharacterVariantHeadLayout;
        out << field(variant, u"Format");
        for (const char16_t* name : {u"FeatUILabelNameID", u"FeatUITooltipTextNameID", u"SampleTextNameID"}) {
            out << ' ' << ParamNamesOfId(aNames, field(variant, name));
        }
        const uint32_t count = field(variant, u"NumNamedParameters");
        out << " params " << count << " [";
        // The table stores just the first parameter id and the number of them; parameter k has the
        // first id plus k. A writer that left a gap in the run would show up here as a wrong text
        // or "{}".
        for (uint32_t k = 0; k < count; ++k) {
            out << ParamNamesOfId(aNames, field(variant, u"FirstParamUILabelNameID") + k);
        }
        // Characters contain no name ids, so their bytes are compared as they are. With the count
        // printed beside them, a count that does not fit the bytes is noticed too.
        out << "] chars " << field(variant, u"CharCount") << ' '
            << ParamBytesHex({aBytes.begin() + variant.Size, aBytes.end()});
    } else {
        // An unknown tag or length is printed byte for byte, which keeps a difference visible.
        out << "raw " << ParamBytesHex(aBytes);
    }
    return out.str();
}

TParamNameTexts WindowsParamNameTexts(const TNameList& aTable) {
    TParamNameTexts texts;
    for (const TNamePlatformList* platform : aTable.NamePlatformList()) {
        // Only Windows records with encoding 1 are taken, the same choice as the Python scripts
        // make. Records for other platforms would add texts that the oracle does not print.
        if (platform->PlatformID != 3 || platform->PlatformSpecificEncodingID != 1) {
            continue;
        }
        for (int32_t l = 0; l < platform->Count(); ++l) {
            const TNameLanguageList* language = platform->Get(l);
            for (int32_t f = 0; f < language->Count(); ++f) {
                const TNameField* field = language->Get(f);
                // Each id and language has one place, so a later record for the same pair would
                // replace the earlier text.
                texts[field->NameID][language->LanguageID] = Utf16ToUtf8(field->NameString);
            }
        }
    }
    return texts;
}

// The fixture on a fontBuilder font: "F tag hex" per feature with
// FeatureParams, "N id language text" per Windows name record from 256 up (the
// text as UTF-8 hex).
constexpr const char* kFeaLibFeatureParamsOracle = R"PY(
from fontTools.fontBuilder import FontBuilder
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib.tables.otBase import OTTableWriter
from fontTools.pens.ttGlyphPen import TTGlyphPen
fb = FontBuilder(1000, isTTF=True)
glyphs = [".notdef", "a", "b"]
fb.setupGlyphOrder(glyphs)
fb.setupCharacterMap({0x61: "a", 0x62: "b"})
fb.setupGlyf({g: TTGlyphPen(None).glyph() for g in glyphs})
fb.setupHorizontalMetrics({g: (500, 0) for g in glyphs})
fb.setupHorizontalHeader()
fb.setupNameTable({"familyName": "Params", "styleName": "Regular"})
fb.setupOS2()
fb.setupPost()
addOpenTypeFeaturesFromString(fb.font, r'''
feature size {
  parameters 10.0 3 80 139;
  sizemenuname "Small text";
  sizemenuname 3 1 0x0407 "Kleiner Text";
} size;
feature ss01 {
  featureNames {
    name "Alternate a";
    name 3 1 0x0407 "Anderes a";
  };
  sub a by b;
} ss01;
feature cv01 {
  cvParameters {
    FeatUILabelNameID { name "Single-storey a"; };
    ParamUILabelNameID { name "Open"; };
    ParamUILabelNameID { name "Closed"; };
    Character 0x61;
    Character 0x10FFFF;
  };
  sub a by b;
} cv01;
''')
font = fb.font
for tableTag in ("GSUB", "GPOS"):
    if tableTag in font:
        for rec in font[tableTag].table.FeatureList.FeatureRecord:
            params = rec.Feature.FeatureParams
            if params is not None:
                w = OTTableWriter(localState={"FeatureTag": rec.FeatureTag}, tableTag=tableTag)
                params.compile(w, font)
                print("F", rec.FeatureTag, w.getAllData().hex(" "))
for n in font["name"].names:
    if n.platformID == 3 and n.platEncID == 1 and n.nameID >= 256:
        print("N", n.nameID, n.langID, n.toUnicode().encode("utf-8").hex())
)PY";

// What one oracle run printed. Features keeps each table in order, repeated tags included, while
// Hex keeps the last table of a tag.
struct TParamOracleFont {
    std::map<std::string, std::string> Hex;                    // by tag
    std::vector<std::pair<std::string, std::string>> Features; // tag, hex in feature order
    TParamNameTexts Names;
    // Name records in the font's order: language, id, text.
    std::vector<std::tuple<int32_t, int32_t, std::string>> Records;
    // Expected texts: "kind number role language text".
    std::set<std::string> Texts;
};

// The first word of a line selects its kind, F, N or T, and other lines are ignored.
TParamOracleFont ParseParamOracle(const std::string& aOut) {
    TParamOracleFont font;
    for (const std::string& line : qm::testing::OracleOutputLines(aOut)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "F") {
            std::string tag, hex;
            in >> tag;
            // The rest of the line is taken as a whole, since the table bytes are separated by
            // blanks and reading one word would return just the first byte.
            std::getline(in >> std::ws, hex);
            font.Hex[tag] = hex;
            font.Features.emplace_back(tag, hex);
        } else if (kind == "N") {
            int32_t id = 0, language = 0;
            std::string hex;
            in >> id >> language >> hex;
            // A name record is stored twice: by id for looking up what a table refers to, and in
            // the font's order for feeding the records to the parameters one by one.
            font.Names[id][language] = ParamTextFromHex(hex);
            font.Records.emplace_back(language, id, ParamTextFromHex(hex));
        } else if (kind == "T") {
            std::string rest;
            std::getline(in >> std::ws, rest);
            std::istringstream fields(rest);
            std::string holder, number, role, language, hex;
            fields >> holder >> number >> role >> language >> hex;
            // This must match the strings of ParamTextsOf character for character, because the two
            // sets are compared directly. The label of cv01 in English reads "cv 1 1 1033 "
            // followed by the text.
            font.Texts.insert(holder + " " + number + " " + role + " " + language + " " +
                              ParamTextFromHex(hex));
        }
    }
    return font;
}

TEST(FeatureParamsOracle, TheFeaLibTablesEqualOursOnceTheirIdsAreTexts) {
    const TParamOracleFont feaLib =
        ParseParamOracle(qm::testing::RunPythonScript(kFeaLibFeatureParamsOracle));
    // A missing or additional feature would make the comparison below meaningless, so the test
    // stops here.
    ASSERT_EQ(feaLib.Hex.size(), 3u);
    // The fixture's 10.0 points are stored in tenths as 0x64 = 100, followed by subfamily 3, name
    // id 0x100 = 256 and the range 80 to 139. The numbering goes on with 257 for ss01 and 258 for
    // the label of cv01, then 259 and 260 for its two parameters. Two languages of one name share
    // an id.
    EXPECT_EQ(feaLib.Hex.at("size"), "00 64 00 03 01 00 00 50 00 8b");
    EXPECT_EQ(feaLib.Hex.at("ss01"), "00 00 01 01");
    EXPECT_EQ(feaLib.Hex.at("cv01"), "00 00 01 02 00 00 00 00 00 02 01 03 00 02 00 00 61 10 ff ff");

    // The same content as the project holds it.
    TFeatureParams params;
    // These values and texts repeat the feature file in the script above, and a change to one
    // needs the same change in the other. 1033 is the language feaLib uses when none is given, and
    // 1031 is the 0x0407 written there.
    TFeatureParamOpticalSize& size = *params.OTLFFeatureParamOpticalSize();
    size.DesignSize = 100;
    size.SubfamilyValue = 3;
    size.RangeStartAfter = 80;
    size.RangeEndAt = 139;
    size.AddNaming(1033, 0, u"Small text");
    size.AddNaming(1031, 0, u"Kleiner Text");
    params.OTLFFeatureParamStylisticSets()->AddNaming(1033, 1, u"Alternate a");
    params.OTLFFeatureParamStylisticSets()->AddNaming(1031, 1, u"Anderes a");
    TCharacterVariant& cv01 = *params.OTLFFeatureParamCharacterVariants()->Items()->Items(0);
    // Role 1 is the label, and 100 and 101 are the first and second parameter label.
    cv01.Names()->AddName(1033, 1, u"Single-storey a");
    cv01.Names()->AddName(1033, 100, u"Open");
    cv01.Names()->AddName(1033, 101, u"Closed");
    cv01.Characters()->Add(0x61);
    cv01.Characters()->Add(0x10FFFF);

    TOpenTypeFeatureSet set(nullptr);
    TOpenTypeFeatureList features(&set);
    // AddToName puts the tables on the features of this list, so each tag needs its feature before
    // the call.
    for (const char* tag : {"size", "ss01", "cv01"}) {
        features.Add(std::make_unique<TOpenTypeFeature>(&set, ParamFeatureTag(tag)));
    }
    TNameList table;
    // One call does both halves: the texts go into the name table and the finished FeatureParams,
    // with the ids chosen for them, go to the features. The bytes below can only be understood
    // together with this table.
    params.AddToName(table, &features);
    const TParamNameTexts ours = WindowsParamNameTexts(table);
    for (const TOpenTypeFeature* feature : features) {
        const std::array<char, 4> chars = feature->Tag().Tag();
        const std::string tag(chars.begin(), chars.end());
        SCOPED_TRACE(tag);
        // Each side is resolved with its own names: feaLib's bytes with feaLib's records, ours
        // with the table just filled.
        const std::string theirs = ParamTableWithTexts(tag, ParamHexBytes(feaLib.Hex.at(tag)), feaLib.Names);
        EXPECT_EQ(ParamTableWithTexts(tag, feature->FeatureParams()->ToBytes(), ours), theirs);
        // Without this check, ids that name nothing on both sides would both print as "{}" and
        // compare as equal.
        EXPECT_EQ(theirs.find("{}"), std::string::npos) << "every id names a text";
    }
}

// GentiumPlus: "F tag hex" per ssNN and cvNN feature in FeatureList order, "N
// id language text" per Windows Unicode name record, and what fontTools reads
// the parameters as: "T ss n 0 language text" and "T cv n role language text"
// (roles 1 label, 2 tooltip, 3 sample, 100 + k parameter k) for the first
// feature of each tag.
constexpr const char* kGentiumFeatureParamsOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.otBase import OTTableWriter
font = TTFont(sys.argv[1])
name = font["name"]
langs = sorted({n.langID for n in name.names if n.platformID == 3 and n.platEncID == 1})
def texts(kind, number, role, nameID):
    for lang in langs:
        text = name.getName(nameID, 3, 1, lang)
        if text is not None:
            print("T", kind, number, role, lang, text.toUnicode().encode("utf-8").hex())
seen = set()
for rec in font["GSUB"].table.FeatureList.FeatureRecord:
    tag, params = rec.FeatureTag, rec.Feature.FeatureParams
    if params is None or tag[:2] not in ("ss", "cv") or not tag[2:].isdigit():
        continue
    w = OTTableWriter(localState={"FeatureTag": tag}, tableTag="GSUB")
    params.compile(w, font)
    print("F", tag, w.getAllData().hex(" "))
    if tag in seen:
        continue
    seen.add(tag)
    number = int(tag[2:])
    if tag.startswith("ss"):
        texts("ss", number, 0, params.UINameID)
    else:
        for role, nameID in ((1, params.FeatUILabelNameID), (2, params.FeatUITooltipTextNameID),
                             (3, params.SampleTextNameID)):
            if nameID:
                texts("cv", number, role, nameID)
        for k in range(params.NumNamedParameters):
            texts("cv", number, 100 + k, params.FirstParamUILabelNameID + k)
for n in name.names:
    if n.platformID == 3 and n.platEncID == 1:
        print("N", n.nameID, n.langID, n.toUnicode().encode("utf-8").hex())
)PY";

// "ss05" gives 5 and "cv12" gives 12. The tag needs digits after its first two letters, otherwise
// std::stoi throws; the Gentium script prints only such tags.
int32_t ParamFeatureNumber(const std::string& aTag) {
    return std::stoi(aTag.substr(2));
}

// Feeds a font's ssNN and cvNN tables in as the font reader does: the first
// UINameID of a set, the first table of a variant.
void ReadParamFeatures(TFeatureParams& aParams,
                       const std::vector<std::pair<std::string, std::vector<uint8_t>>>& aFeatures) {
    for (const auto& [tag, bytes] : aFeatures) {
        const int32_t number = ParamFeatureNumber(tag);
        // The four bytes are the version and the name id, so the length check keeps the read below
        // inside the table.
        if (tag.rfind("ss", 0) == 0 && number >= 1 && number <= kStylisticSetCount && bytes.size() >= 4) {
            TIntegerList& ids = *aParams.OTLFFeatureParamStylisticSets()->Ids();
            // -1 means that no feature has supplied an id yet. Later features with the same tag
            // are skipped, which is also what the script does with its set of seen tags; the
            // expected texts depend on both making the same choice.
            if (ids.Items(number - 1) == -1) {
                ids.SetItems(number - 1,
                             LoadBigEndian<uint16_t>(bytes.data() +
                                                     kFeatureParamsStylisticSetLayout.OffsetOf(u"uiNameID")));
            }
        } else if (tag.rfind("cv", 0) == 0 && number >= 1 && number <= kCharacterVariantCount) {
            TFeatureParamCharacterVariants& variants = *aParams.OTLFFeatureParamCharacterVariants();
            // IsAvailable plays the part that -1 plays for the sets: it is set by the first table
            // read, and repeats of the tag are passed over.
            if (!variants.Items()->Items(number - 1)->IsAvailable) {
                TOpenTypeFeatureFontStream stream(bytes);
                // Feature numbers start at 1 and the items at 0, so cv01 goes to index 0.
                variants.LoadFeatureParamsFromStream(number - 1, stream);
            }
        }
    }
}

// Puts the collected names into the form of the oracle's T lines. As the result is a set, repeated
// entries and their order do not matter.
std::set<std::string> ParamTextsOf(const TFeatureParams& aParams) {
    std::set<std::string> texts;
    for (const TNameInfo* entry : *aParams.OTLFFeatureParamStylisticSets()->Names()) {
        // For a set the NameID is the set number and the role is a fixed 0, so a text of ss04
        // starts with "ss 4 0".
        texts.insert("ss " + std::to_string(entry->NameID) + " 0 " + std::to_string(entry->LanguageID) + " " +
                     Utf16ToUtf8(entry->NameString));
    }
    const TCharacterVariants& variants = *aParams.OTLFFeatureParamCharacterVariants()->Items();
    for (int32_t i = 0; i < variants.Count(); ++i) {
        for (const TNameInfo* entry : *variants.Items(i)->Names()) {
            // For a variant the number comes from its position and the NameID is the role, the
            // other way round from the sets.
            texts.insert("cv " + std::to_string(i + 1) + " " + std::to_string(entry->NameID) + " " +
                         std::to_string(entry->LanguageID) + " " + Utf16ToUtf8(entry->NameString));
        }
    }
    return texts;
}

TEST(FeatureParamsOracle, GentiumPlusParametersKeepFontToolsTextsThroughAWrittenNameTable) {
    const TParamOracleFont gentium = ParseParamOracle(qm::testing::RunPythonScript(
        kGentiumFeatureParamsOracle, {"/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"}));
    // These lower bounds make sure that the font really supplied parameters. With an empty oracle
    // result the later comparisons would hold without testing anything.
    ASSERT_GE(gentium.Features.size(), 30u);
    ASSERT_GE(gentium.Texts.size(), 100u);

    // As read: the tables, then every Windows Unicode name record.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> read;
    for (const auto& [tag, hex] : gentium.Features) {
        read.emplace_back(tag, ParamHexBytes(hex));
    }
    TFeatureParams params;
    // The tables have to be read first. ProcessNaming recognises a record by the ids they supply,
    // so a name offered earlier would find no holder.
    ReadParamFeatures(params, read);
    // Each Windows Unicode record of the font is offered, including the family name and others
    // that no parameter refers to. Those must be refused, or the comparison below would find texts
    // too many.
    for (const auto& [language, id, text] : gentium.Records) {
        params.ProcessNaming(language, id, Utf8ToUtf16(text));
    }
    EXPECT_EQ(ParamTextsOf(params), gentium.Texts);

    // Written into an empty name table for features with the same tags, then read
    // back the same way.
    TOpenTypeFeatureSet set(nullptr);
    TOpenTypeFeatureList features(&set);
    // Repeated tags get a feature each, as in the font, so the writer has to supply every one of
    // them with parameters.
    for (const auto& [tag, bytes] : read) {
        features.Add(std::make_unique<TOpenTypeFeature>(&set, ParamFeatureTag(tag)));
    }
    TNameList table;
    params.AddToName(table, &features);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> written;
    for (const TOpenTypeFeature* feature : features) {
        const std::array<char, 4> chars = feature->Tag().Tag();
        // The bytes are taken only after AddToName, since the features receive their parameters
        // there.
        written.emplace_back(std::string(chars.begin(), chars.end()), feature->FeatureParams()->ToBytes());
    }
    // A new object is used, so nothing from the first reading can stand in for a text that was
    // lost in writing.
    TFeatureParams reread;
    ReadParamFeatures(reread, written);
    for (const auto& [id, byLanguage] : WindowsParamNameTexts(table)) {
        for (const auto& [language, text] : byLanguage) {
            reread.ProcessNaming(language, id, Utf8ToUtf16(text));
        }
    }
    // The ids may have changed on the way through the new table. Only the texts with their
    // feature, role and language must be the same as those fontTools read from the font.
    EXPECT_EQ(ParamTextsOf(reread), gentium.Texts);
}

} // namespace
} // namespace QM_UNITY_ID
