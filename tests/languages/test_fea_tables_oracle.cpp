// Feature parameters, the aalt feature and table blocks judged by feaLib (fontTools 4.38): each text is
// built by feaLib into a copy of a real font and compiled by us into the imported font (the compiler
// front, written back by the exporter); the parameters with their name strings, the aalt feature's
// alternates per glyph and the table fields read from the two fonts are the same.
#include "fontcontainer/font_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/unicode/character_selection.h"
#include "fontio/sfnt_importer.h"
#include "languages/fea/compiler_front.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_set.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Judge runs this script three times per case: "fealib" with the base, text and output paths, then
// "dump" with a kind and a font path for each of the two fonts.
const std::filesystem::path kOracleScript =
    std::filesystem::path(QM_TEST_DATA) / ".." / "oracles" / "fea_params_tables.py";
// The case texts name glyphs of this font, such as a.SngStory and f_i, so another font here would
// need other texts.
constexpr const char* kGentiumPath = "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf";

// Name becomes the suffix of the gtest test name, so it has to be unique within its table and made
// of letters, digits and underscores. Both pointers refer to string literals, which live as long
// as the program.
struct TJudgedCase {
    const char* Name;
    const char* Source;
};

// Base of the judged suites. A test calls Judge once and then compares what it left in fTheirs
// with fOurs, or with lines that its inspect callback took from our model.
class FEAJudgedTexts : public qm::testing::TTempFolderTest {
protected:
    // Our font of the text compiled into the imported base font, written to aOut.
    static void CompileOurs(const std::filesystem::path& aBase, const std::string& aSource,
                            const std::filesystem::path& aOut,
                            const std::function<void(TFontContainer& aFont)>& aInspect) {
        std::ifstream in(aBase, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        TFontContainer font;
        // The exporter at the end takes this importer as well as the font, so both have to live
        // through the whole function.
        TOpenTypeImporter importer(&font);
        TBytesStream input(bytes);
        importer.ImportFromStream(input, TImportContext::Normal);
        TOpenTypeCompiler front(font.FeatureSet());
        front.fFontContainer = &font;
        std::vector<std::string> errors;
        // Errors are kept as "line:column text" so that a failed status check below can print the
        // reason; messages of other levels are dropped.
        front.Output()->SetOnMessage([&errors](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                               int32_t aLine, int32_t aCol, const std::u16string&) {
            if (aLevel == TCompilerMessageLevel::cmlError) {
                errors.push_back(std::to_string(aLine) + ":" + std::to_string(aCol) + " " +
                                 Utf16ToUtf8(aMessage));
            }
        });
        std::unique_ptr<TOpenTypeFeatureSet> compiled;
        front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, Utf8ToUtf16(aSource), compiled);
        // A failed ASSERT returns from this function only, before anything is written to aOut. The
        // caller has to look for the fatal failure itself.
        ASSERT_EQ(front.CompileStatus(), TCompileStatus::csSucceeded) << ::testing::PrintToString(errors);
        ASSERT_NE(compiled, nullptr);
        // From here on the font carries the rules of the text. The inspection and the export both
        // come after this step, so they see the compiled set and not just the imported one.
        font.FeatureSet()->AssignQM14(compiled.get());
        // The inspection runs before the export, so a test can read values from the model that
        // never pass through the written file.
        if (aInspect) {
            aInspect(font);
        }
        const std::vector<uint8_t> written = qm::testing::ExportImportedFont(importer, font);
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before Python opens it.
        std::ofstream(aOut, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()),
                   static_cast<std::streamsize>(written.size()));
    }

    // The dump of aKind of feaLib's font and of ours.
    void Judge(const std::filesystem::path& aBase, const std::string& aSource, const std::string& aKind,
               const std::vector<std::string>& aExtra = {},
               const std::function<void(TFontContainer& aFont)>& aInspect = {}) {
        // The file names are fixed, so a second call in the same test would overwrite the first
        // one's files. Both fonts start from the same aBase, which leaves the compilation as the
        // difference between them.
        const std::filesystem::path text = fRoot / "case.fea";
        const std::filesystem::path feaLibFont = fRoot / "fealib.ttf";
        const std::filesystem::path ourFont = fRoot / "ours.ttf";
        // As a temporary, this stream too is closed before the script reads the text.
        std::ofstream(text, std::ios::binary) << aSource;
        qm::testing::RunPythonFile(kOracleScript,
                                   {"fealib", aBase.string(), text.string(), feaLibFont.string()});
        CompileOurs(aBase, aSource, ourFont, aInspect);
        // Without this check a failed compilation would go on to dump a font that was never
        // written, and the Python error would hide the real one. fTheirs and fOurs stay empty in
        // that case.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        // The two argument lists differ in the font path alone, so both fonts are read by the same
        // code with the same filter. With the extra "7,8,11" our call is: dump tables, path of
        // ours.ttf, 7,8,11.
        std::vector<std::string> theirArgs{"dump", aKind, feaLibFont.string()};
        std::vector<std::string> ourArgs{"dump", aKind, ourFont.string()};
        theirArgs.insert(theirArgs.end(), aExtra.begin(), aExtra.end());
        ourArgs.insert(ourArgs.end(), aExtra.begin(), aExtra.end());
        fTheirs = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kOracleScript, theirArgs));
        fOurs = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kOracleScript, ourArgs));
    }

    std::vector<std::string> fTheirs;
    std::vector<std::string> fOurs;
};

// "lang:text" of each name of the list with the name index, sorted and joined as the oracle joins them;
// "-" for none.
std::string JoinedNames(const TNameInfoList& aNames, int32_t aNameId) {
    std::vector<std::string> entries;
    for (const TNameInfo* name : aNames) {
        if (name->NameID == aNameId) {
            // The language is written in decimal: a name given for 0x0407 comes out as
            // "1031:Normal".
            entries.push_back(std::to_string(name->LanguageID) + ":" + Utf16ToUtf8(name->NameString));
        }
    }
    if (entries.empty()) {
        return "-";
    }
    // The order is that of the text, not of the number or of the list. Names added in another
    // order therefore still give the same string.
    std::sort(entries.begin(), entries.end());
    std::string result;
    for (size_t i = 0; i < entries.size(); ++i) {
        result += (i > 0 ? "|" : "") + entries[i];
    }
    return result;
}

// The oracle's lines of the feature parameters in our model.
std::vector<std::string> ModelParamLines(TFontContainer& aFont) {
    std::vector<std::string> lines;
    const TFeatureParams& params = *aFont.FeatureSet()->FeatureParams();
    const TFeatureParamOpticalSize& size = *params.OTLFFeatureParamOpticalSize();
    char buffer[32];
    // Sizes are printed in tenths of a point, the unit of the font table: "parameters 10.0 3 80
    // 139" gives design=100 subfamily=3 and range=80..139. The menu names are those stored under
    // index 0.
    if (size.IncludesContent()) {
        lines.push_back(
            "size design=" + std::to_string(size.DesignSize) +
            " subfamily=" + std::to_string(size.SubfamilyValue) + " name=" + JoinedNames(*size.Names(), 0) +
            " range=" + std::to_string(size.RangeStartAfter) + ".." + std::to_string(size.RangeEndAt));
    }
    // Sets are numbered from 1, and the names of set n are stored under index n, so n serves both
    // as the set and as the name index. The two-digit tag keeps ss04 ahead of ss10 when the lines
    // are sorted as text.
    for (int32_t n = 1; n <= kStylisticSetCount; ++n) {
        if (params.OTLFFeatureParamStylisticSets()->IncludesStylisticSet(n)) {
            TNameInfoList names;
            params.OTLFFeatureParamStylisticSets()->GetNamesByStylisticSet(n, names);
            std::snprintf(buffer, sizeof(buffer), "ss%02d", n);
            lines.push_back(std::string(buffer) + " name=" + JoinedNames(names, n));
        }
    }
    const TCharacterVariants& variants = *params.OTLFFeatureParamCharacterVariants()->Items();
    // Items count from 0 but the tags from 01, so item 0 is printed as cv01. Empty items give no
    // line, and they don't shift the numbers of those after them.
    for (int32_t i = 0; i < variants.Count(); ++i) {
        const TCharacterVariant& variant = *variants.Items(i);
        if (variant.IsEmpty()) {
            continue;
        }
        std::snprintf(buffer, sizeof(buffer), "cv%02d", i + 1);
        // Within a variant the name index tells the role: 1 is the label, 2 the tooltip, 3 the
        // sample text. A role without names prints "-", so the fields stay in place.
        std::string line = std::string(buffer) + " label=" + JoinedNames(*variant.Names(), 1) +
                           " tooltip=" + JoinedNames(*variant.Names(), 2) +
                           " sample=" + JoinedNames(*variant.Names(), 3) + " params=";
        // Each parameter label has an index of its own, counted up from kFirstParamLabelRole, and
        // the first index without names ends the loop. The indexes must therefore run without a
        // gap. The labels "First" and "Second" give "1033:First,1033:Second": a comma parts
        // labels, while "|" parts the languages of one label.
        for (int32_t k = 0; JoinedNames(*variant.Names(), kFirstParamLabelRole + k) != "-"; ++k) {
            line += (k > 0 ? "," : "") + JoinedNames(*variant.Names(), kFirstParamLabelRole + k);
        }
        line += " chars=";
        // Characters are written in stored order as bare upper-case hex, so 0x61, 0x67 and 0x1E9E
        // become "61,67,1E9E".
        for (int32_t c = 0; c < variant.Characters()->Count(); ++c) {
            std::snprintf(buffer, sizeof(buffer), "%s%X", c > 0 ? "," : "", variant.Characters()->Items(c));
            line += buffer;
        }
        lines.push_back(line);
    }
    // The test compares the vectors element by element, so the order counts: as text, cv lines
    // come first, then size, then ss.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// An empty subclass gives these tests a suite name of their own, so they can be instantiated with
// their own table of texts.
class FEAParamsJudged : public FEAJudgedTexts, public ::testing::WithParamInterface<TJudgedCase> {};

const TJudgedCase kParamCases[] = {
    {"SizeSetsAndVariants",
     "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
     "feature size { parameters 10.0 3 80 139; sizemenuname \"Regular\";\n"
     " sizemenuname 3 1 0x0407 \"Normal\"; sizemenuname 3 1 1033 \"Text\"; } size;\n"
     "feature ss01 { featureNames { name \"Single-story a\"; name 3 1 0x0407 \"Einst\\00F6ckiges a\"; };\n"
     " sub a by a.SngStory; } ss01;\n"
     "feature ss04 { featureNames { name \"Bowl g\"; }; sub g by g.SngBowl; } ss04;\n"
     "feature cv01 { cvParameters {\n FeatUILabelNameID { name \"Label\"; name 3 1 0x040C "
     "\"\\00C9tiquette\"; };\n"
     " FeatUITooltipTextNameID { name \"Tip\"; };\n SampleTextNameID { name \"Sample\"; };\n"
     " ParamUILabelNameID { name \"First\"; };\n ParamUILabelNameID { name \"Second\"; };\n"
     " Character 0x61;\n Character 0x67;\n Character 0x1E9E; };\n sub a by a.sc; } cv01;\n"},
    {"SizeRoundsHalvesToEven", "feature size { parameters 9.25 0; } size;\n"},
    {"SizeInDecipoints", "feature size { parameters 120 1 95 145; sizemenuname \"Caption\"; } size;\n"},
};

TEST_P(FEAParamsJudged, ParametersAndTheirNamesAsFeaLibs) {
    // Our side is the model: the parameters and the name strings the feature set holds.
    std::vector<std::string> model;
    // The callback fills model while Judge runs. If our compilation fails before the inspection,
    // model stays empty and the comparison below fails as well.
    Judge(kGentiumPath, GetParam().Source, "params", {},
          [&model](TFontContainer& aFont) { model = ModelParamLines(aFont); });
    // Two empty lists would be equal, so this makes sure that the oracle found something to
    // compare.
    EXPECT_FALSE(fTheirs.empty());
    EXPECT_EQ(model, fTheirs);
}

INSTANTIATE_TEST_SUITE_P(Texts, FEAParamsJudged, ::testing::ValuesIn(kParamCases),
                         [](const ::testing::TestParamInfo<TJudgedCase>& aInfo) { return aInfo.param.Name; });

class FEAAaltJudged : public FEAJudgedTexts, public ::testing::WithParamInterface<TJudgedCase> {};

const TJudgedCase kAaltCases[] = {
    {"BeforeSaltAndSwsh", "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                          "feature aalt { feature salt; feature swsh; } aalt;\n"
                          "feature salt { sub a from [a.SngStory a.sc]; sub g by g.SngBowl; } salt;\n"
                          "feature swsh { sub a by a.2StorySItal; sub f i by f_i; sub b by b.sc; } swsh;\n"},
    {"OwnRules", "feature aalt { sub b by b.sc; sub c from [c.sc]; feature smcp; } aalt;\n"
                 "feature smcp { sub [a g] by [a.sc g.sc]; sub b by b.sc; } smcp;\n"},
    {"TagTwice", "feature aalt { feature smcp; feature smcp; feature c2sc; } aalt;\n"
                 "feature smcp { sub [a g] by [a.sc g.sc]; } smcp;\nfeature c2sc { sub A by a.sc; } c2sc;\n"},
    {"Context", "feature aalt { feature calt; } aalt;\n"
                "feature calt { sub f a' by a.sc; sub [x y] g' by g.SngBowl; } calt;\n"},
    {"TopLevelLookupsReferenced",
     "lookup SC { sub [a g] by [a.sc g.sc]; } SC;\nlookup ALT { sub a from [a.SngStory a.2StorySItal]; } "
     "ALT;\n"
     "lookup CTX { sub x a' lookup SC; } CTX;\n"
     "feature aalt { feature smcp; feature salt; } aalt;\n"
     "feature smcp { lookup SC; } smcp;\nfeature salt { lookup ALT; lookup CTX; } salt;\n"},
};

TEST_P(FEAAaltJudged, AlternatesPerGlyphAsFeaLibs) {
    Judge(kGentiumPath, GetParam().Source, "aalt");
    EXPECT_FALSE(fTheirs.empty());
    // The order of the lines and of the alternates within them counts too, as the vectors are
    // compared as they were printed.
    EXPECT_EQ(fOurs, fTheirs);
}

INSTANTIATE_TEST_SUITE_P(Texts, FEAAaltJudged, ::testing::ValuesIn(kAaltCases),
                         [](const ::testing::TestParamInfo<TJudgedCase>& aInfo) { return aInfo.param.Name; });

// The lines the oracle prints for the container's name records, font revision and OS/2 fields.
std::vector<std::string> ContainerLines(TFontContainer& aFont) {
    std::vector<std::string> lines;
    char buffer[64];
    const TGlobalMetrics& metrics = *aFont.GlobalMetrics();
    // These three name IDs are the ones the test passes to the oracle as "7,8,11"; a name added
    // here has to be added there as well.
    const std::pair<int32_t, const TSingleNameList*> names[] = {
        {7, &metrics.NameTrademark()}, {8, &metrics.NameVendor()}, {11, &metrics.NameVendorURL()}};
    for (const auto& [id, list] : names) {
        std::vector<std::string> entries;
        for (const TSingleName* name : *list) {
            entries.push_back(std::to_string(name->Language) + ":" + Utf16ToUtf8(name->Value));
        }
        // Sorted as text, so the order in which the names were set makes no difference.
        std::sort(entries.begin(), entries.end());
        std::string line = "name " + std::to_string(id) + " ";
        for (size_t i = 0; i < entries.size(); ++i) {
            line += (i > 0 ? "|" : "") + entries[i];
        }
        lines.push_back(line);
    }
    // The revision is printed with five decimals, so 2.5 reads "2.50000" and the comparison is one
    // of text, not of doubles.
    std::snprintf(buffer, sizeof(buffer), "head fontRevision %.5f", FixedRecToDouble(metrics.fFontRevision));
    lines.emplace_back(buffer);
    const TFontMaster& master = *aFont.FontMasters()->DefaultMaster();
    const TVariationMetrics& m = *master.Metrics();
    const TMetricsExtended& ex = *master.MetricsEx();
    // The caret fields come from the variation metrics but the ascent, descent and line gap from
    // the extended ones, so this one line covers both stores.
    lines.push_back("hhea caretOffset=" + std::to_string(m.f_hcof) +
                    " caretSlopeRise=" + std::to_string(m.f_hcrs) +
                    " caretSlopeRun=" + std::to_string(m.f_hcrn) + " ascent=" + std::to_string(ex.fAscender) +
                    " descent=" + std::to_string(ex.fDescender) + " lineGap=" + std::to_string(ex.fLineGap));
    // feaLib reads no vhea caret fields; the line holds the three it sets.
    lines.push_back("vhea ascent=" + std::to_string(m.f_vasc) + " descent=" + std::to_string(m.f_vdsc) +
                    " lineGap=" + std::to_string(m.f_vlgp));
    // The model keeps winDescent below the baseline negative; the table holds the distance.
    const std::pair<const char*, int32_t> os2Metrics[] = {
        {"sTypoAscender", m.f_hasc}, {"sTypoDescender", m.f_hdsc}, {"sTypoLineGap", m.f_hlgp},
        {"usWinAscent", m.f_hcla},   {"usWinDescent", -m.f_hcld},  {"sxHeight", m.f_xhgt},
        {"sCapHeight", m.f_cpht}};
    // For the test's text, winDescent 490 is held as -490 and negated back to 490, while
    // TypoDescender -500 is printed with its sign as stored.
    for (const auto& [field, value] : os2Metrics) {
        lines.push_back(std::string("OS/2 ") + field + "=" + std::to_string(value));
    }
    const TVarInstance& instance = *aFont.GetDefaultVarInstance();
    lines.push_back("OS/2 fsType=" + std::to_string(metrics.fFontEmbedding));
    lines.push_back("OS/2 usWeightClass=" + std::to_string(instance.fWeightClass));
    lines.push_back("OS/2 usWidthClass=" + std::to_string(instance.fWidthClass));
    lines.push_back("OS/2 achVendID=" + std::string(metrics.fVendID.Bytes()));
    const TPanose& p = instance.fPanose;
    // In the oracle's order of the field names.
    const int fields[] = {p.ArmStyle,   p.Contrast,   p.FamilyType,      p.Letterform, p.Midline,
                          p.Proportion, p.SerifStyle, p.StrokeVariation, p.Weight,     p.XHeight};
    // The text lists the digits in PANOSE order, starting with the family type, and this line
    // lists them by field name: "2 11 6 3 5 4 2 2 2 4" becomes "2,5,2,2,2,3,11,4,6,4".
    std::string panose = "OS/2 panose=";
    for (size_t i = 0; i < std::size(fields); ++i) {
        panose += (i > 0 ? "," : "") + std::to_string(fields[i]);
    }
    lines.push_back(panose);
    const uint32_t ranges[] = {metrics.fUnicodeRange1, metrics.fUnicodeRange2, metrics.fUnicodeRange3,
                               metrics.fUnicodeRange4};
    // Each word holds 32 of the range bits. For "UnicodeRange 0 1 2 57 122", bits 0 to 2 give
    // 00000007 in the first word, 57 is bit 25 of the second (02000000), the third stays 00000000,
    // and 122 is bit 26 of the fourth (04000000).
    for (size_t i = 0; i < std::size(ranges); ++i) {
        std::snprintf(buffer, sizeof(buffer), "OS/2 ulUnicodeRange%zu=%08X", i + 1, ranges[i]);
        lines.emplace_back(buffer);
    }
    return lines;
}

// The oracle's lines that start as one of aLines does up to its "=" or its second blank.
std::vector<std::string> SameKeys(const std::vector<std::string>& aAll,
                                  const std::vector<std::string>& aLines) {
    // "OS/2 fsType=4" has the key "OS/2 fsType", and "head fontRevision 2.50000", having no "=",
    // has "head fontRevision". The "=" is looked for first, so a name's text must not contain one,
    // or the key would take in part of the value.
    auto key = [](const std::string& aLine) {
        const size_t equals = aLine.find('=');
        if (equals != std::string::npos) {
            return aLine.substr(0, equals);
        }
        return aLine.substr(0, aLine.find(' ', aLine.find(' ') + 1));
    };
    std::vector<std::string> result;
    // The result keeps the oracle's order and drops lines whose key we don't print. A key missing
    // on the oracle's side makes the result shorter, which the comparison then shows.
    for (const std::string& line : aAll) {
        for (const std::string& wanted : aLines) {
            if (key(line) == key(wanted)) {
                result.push_back(line);
                // Stopping at the first match keeps a line from being added twice when several
                // wanted lines share its key.
                break;
            }
        }
    }
    return result;
}

TEST_F(FEAJudgedTexts, TableBlocksSetTheFieldsFeaLibSets) {
    // The name IDs are written in three bases: 010 is octal for 8 and 0x0B is 11. ID 8 thus gets
    // two names, "Firma" for 1031 and "Vendor" for 1033, which have to end up together in one
    // line.
    const char* source =
        "table GDEF {\n GlyphClassDef [a b c f], [uniFB03 fi], [acutecomb gravecomb], ;\n"
        " LigatureCaretByPos uniFB03 400 800;\n LigatureCaretByPos fi 300;\n} GDEF;\n"
        "table name {\n nameid 7 \"Trade\\00E9 mark\";\n nameid 8 3 1 0x0407 \"Firma\";\n"
        " nameid 010 \"Vendor\";\n nameid 0x0B \"https://example.org\";\n} name;\n"
        "table head { FontRevision 2.5; } head;\n"
        "table hhea { CaretOffset 3; Ascender 1850; Descender -450; LineGap 20; } hhea;\n"
        "table vhea { VertTypoAscender 1024; VertTypoDescender -1024; VertTypoLineGap 100; } vhea;\n"
        "table OS/2 {\n TypoAscender 1500; TypoDescender -500; TypoLineGap 300; winAscent 1950;\n"
        " winDescent 490; XHeight 1100; CapHeight 1450;\n FSType 4;\n Panose 2 11 6 3 5 4 2 2 2 4;\n "
        "UnicodeRange 0 1 2 57 122;\n"
        " WeightClass 600;\n WidthClass 4;\n Vendor \"QMTS\";\n} OS/2;\n";
    std::vector<std::string> container;
    // The test judges by two routes: glyph classes and carets are compared between the two written
    // fonts, the other fields between our container and feaLib's font.
    Judge(qm::testing::kDejaVuSansPath, source, "tables", {"7,8,11"},
          [&container](TFontContainer& aFont) { container = ContainerLines(aFont); });
    // The glyph classes and carets as written into our font's GDEF.
    std::vector<std::string> written;
    for (const std::string& line : fOurs) {
        if (line.starts_with("class ") || line.starts_with("caret ")) {
            written.push_back(line);
        }
    }
    std::vector<std::string> theirs;
    for (const std::string& line : fTheirs) {
        if (line.starts_with("class ") || line.starts_with("caret ")) {
            theirs.push_back(line);
        }
    }
    // Guards against a pass on two empty lists, should the dump hold no class or caret line.
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, theirs);
    std::vector<std::string> judged = SameKeys(fTheirs, container);
    // ContainerLines builds its list in its own order, so both sides are sorted before they are
    // compared.
    std::sort(container.begin(), container.end());
    std::sort(judged.begin(), judged.end());
    // The count is 3 names, 1 head, 1 hhea, 1 vhea and 16 OS/2 lines (7 metrics, 4 single fields,
    // the panose and 4 ranges). A line added to ContainerLines changes it.
    EXPECT_EQ(container.size(), 22u);
    EXPECT_EQ(container, judged);
}

} // namespace
} // namespace QM_UNITY_ID
