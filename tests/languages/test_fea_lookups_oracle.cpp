// Lookup blocks, lookupflag and the substitution rules judged by feaLib (fontTools 4.38): texts compiled
// by feaLib into the generated fixture font and by us (the compiler front on the imported fixture, written
// back by the exporter) give the same canonical layout and shape alike; texts both refuse are refused at
// the token feaLib blames.
#include "fea_fixture_oracle.h"
#include "fealib_verdicts.h"
#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/fea/compiler_front.h"
#include "layout/model/feature_set.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// These are references to the shared test constants, not copies, so the paths are defined in one
// place and read here under short names.
const std::filesystem::path& kGenFolder = qm::testing::kFeaGenFolder;
const std::filesystem::path& kFixtureFont = qm::testing::kFeaFixtureFont;
const std::filesystem::path& kOracles = qm::testing::kLayoutOracles;
// Despite its name this is no font path: it is passed to RunPythonScript in the same place as the
// script text kRealLayout below, and the font it writes goes to the last path in its argument
// list.
constexpr const char* kFeaLibFont = qm::testing::kFeaLibFixtureBuild;
using qm::testing::ReadFileBytes;

// One feature text that both compilers have to accept. Name becomes the last part of the test's
// name and the stem of any kept font file, so it must be unique and hold only letters, digits and
// underscores, as gtest demands of parameter names.
struct TRoundTripCase {
    const char* Name;
    const char* Source;
};

// Every text here must compile with our front, since the test asserts success before it compares
// anything; a text that is meant to be refused belongs in kVerdictCases. The glyph names have to
// exist in the fixture font.
const TRoundTripCase kRoundTripCases[] = {
    {"SimpleForms",
     "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
     "feature liga { sub f f i by f_f_i; sub f i by f_i; } liga;\n"
     "feature ccmp { sub [a b c] by [a.sc b.sc c.sc]; sub d by NULL; sub e by e.sc acutecomb; } ccmp;\n"
     "feature smcp { sub [g-k] by [g.sc-k.sc]; sub l by l.sc; } smcp;\n"},
    {"Alternates", "feature salt { sub a from [a.sc b c]; sub x from [x.sc y]; } salt;\n"},
    {"SingleThenLigatureInAFeature",
     "feature liga { sub a by a.sc; sub f i by f_i; sub b by b.sc; } liga;\n"},
    {"LookupBlocksAndReferences",
     "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK ;\n"
     "lookup SC { sub [a-e] by [a.sc-e.sc]; } SC;\n"
     "lookup LIG { sub f i by f_i; } LIG;\n"
     "feature smcp { lookup SC; script latn; language TRK; lookup LIG; } smcp;\n"
     "feature liga { lookup IN { sub f f i by f_f_i; } IN; lookup LIG; sub x by y; } liga;\n"},
    {"ContextWithNamedLookups", "lookup LIG { sub f i by f_i; } LIG;\n"
                                "lookup SC { sub [a b c] by [a.sc b.sc c.sc]; } SC;\n"
                                "feature calt { sub f' lookup LIG i' c' lookup SC; sub x a' lookup SC b' "
                                "lookup SC y; sub z f' lookup LIG i'; "
                                "} calt;\n"},
    {"ContextInLine",
     "feature calt { sub x a' by a.sc; sub y b' by b.sc; sub z a' by b; sub [p q] f' i' by f_i; "
     "sub w c' d by c.sc acutecomb; } calt;\n"},
    {"IgnoreRules", "feature calt { ignore sub x a', a' y; sub a' by a.sc; ignore sub [b c] d' e; sub d' e "
                    "by d.sc; } calt;\n"
                    "lookup I { ignore sub m n'; sub n' by n.sc; } I;\nfeature rlig { lookup I; } rlig;\n"},
    {"ReverseChaining", "feature rclt { rsub a b' c by b.sc; rsub [d e]' f by [d.sc e.sc]; rsub a b' c by "
                        "b.sc; rsub g' by g.sc; "
                        "} rclt;\n"},
    {"LookupFlags",
     "@M = [acutecomb gravecomb];\n"
     "feature liga { lookupflag IgnoreMarks; sub f i by f_i; lookupflag 0; sub f f i by f_f_i; } liga;\n"
     "feature ccmp { lookupflag UseMarkFilteringSet @M; sub a' acutecomb by a.sc; } ccmp;\n"
     "feature calt { lookupflag RightToLeft IgnoreLigatures; sub b' c by b.sc; lookupflag 8; sub c' d by "
     "c.sc; "
     "} calt;\n"
     "lookup F { lookupflag UseMarkFilteringSet [dotbelowcomb]; sub e' dotbelowcomb by e.sc; } F;\n"
     "feature rlig { lookup F; } rlig;\n"
     "feature clig { lookupflag IgnoreMarks; sub x a' by a.sc; lookupflag 0; sub y b' by b.sc; } clig;\n"
     "lookup LONE { ignore sub x c'; } LONE;\nfeature dlig { lookup LONE; sub c' by c.sc; } dlig;\n"},
    {"MarkAttachmentType",
     "@M = [acutecomb gravecomb];\n"
     "feature ccmp { lookupflag MarkAttachmentType @M; sub a' acutecomb by a.sc; } ccmp;\n"},
    {"ScriptsAndLanguages",
     "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nlanguagesystem latn TRK ;\n"
     "lookup SC { sub i by i.sc; } SC;\n"
     "feature locl { script latn; language TRK exclude_dflt; lookup SC; } locl;\n"
     "feature smcp { sub a by a.sc; script latn; sub b by b.sc; language TRK; sub c by c.sc; } smcp;\n"},
};

// The temporary folder base supplies fRoot, where each case keeps its text and both fonts, so the
// fixed file names such as ours.ttf can be the same for all cases.
class FEALookupsRoundTrip : public qm::testing::TTempFolderTest,
                            public ::testing::WithParamInterface<TRoundTripCase> {};

// Both builds start from the same fixture font and the same text, so a difference in the result
// comes from the compilers or from our import and export. feaLib's font is written first, ours
// then goes through import, compile, assign and export, and the judge compares a dump of ours with
// feaLib's file.
TEST_P(FEALookupsRoundTrip, OurTablesJudgedAgainstFeaLibs) {
    const TRoundTripCase& c = GetParam();
    const std::filesystem::path text = fRoot / "case.fea";
    const std::filesystem::path feaLibFont = fRoot / "fealib.ttf";
    const std::filesystem::path ourFont = fRoot / "ours.ttf";
    // The stream is a temporary that dies at the end of this statement, which flushes and closes
    // the file before Python opens it. Binary mode keeps the bytes equal to the c.Source that our
    // front compiles below.
    std::ofstream(text, std::ios::binary) << c.Source;
    qm::testing::RunPythonScript(
        kFeaLibFont, {kGenFolder.string(), kFixtureFont.string(), text.string(), feaLibFont.string()});

    // The plain fixture is imported here, not feaLib's result, so the layout compared later has to
    // come from our own compilation.
    TFontContainer font;
    // The importer must outlive the import: ExportImportedFont takes it together with the font
    // when the tables are written back.
    TOpenTypeImporter importer(&font);
    TBytesStream input(ReadFileBytes(kFixtureFont));
    importer.ImportFromStream(input, TImportContext::Normal);
    TOpenTypeCompiler front(font.FeatureSet());
    // The front gets the feature set through its constructor but the container through this field,
    // so the field has to be set before CompileFeatureSet runs.
    front.fFontContainer = &font;
    std::vector<std::string> errors;
    // The handler keeps errors only and drops messages of other levels. It captures the vector by
    // reference, so the vector must stay alive as long as the front can still report. The
    // collected lines serve just as the failure text of the status check.
    front.Output()->SetOnMessage([&errors](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                           int32_t aLine, int32_t aCol, const std::u16string&) {
        if (aLevel == TCompilerMessageLevel::cmlError) {
            errors.push_back(std::to_string(aLine) + ":" + std::to_string(aCol) + " " +
                             Utf16ToUtf8(aMessage));
        }
    });
    // CompileFeatureSet hands its result back through this pointer, and the test owns it from then
    // on.
    std::unique_ptr<TOpenTypeFeatureSet> compiled;
    front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, Utf8ToUtf16(c.Source), compiled);
    // These two checks are ASSERTs because the next step uses the compiled set; going on after a
    // failure would pass a null or unfinished set to the font.
    ASSERT_EQ(front.CompileStatus(), TCompileStatus::csSucceeded) << ::testing::PrintToString(errors);
    ASSERT_NE(compiled, nullptr);
    // The call gets a raw pointer while the test keeps ownership; the compiled set lives to the
    // end of the test, past the export. The assignment has to precede the export, or the written
    // font would not hold the compiled layout.
    font.FeatureSet()->AssignQM14(compiled.get());

    const std::vector<uint8_t> written = qm::testing::ExportImportedFont(importer, font);
    // As with the text file, the temporary stream closes the file at the end of the statement,
    // before the dump script reads it.
    std::ofstream(ourFont, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));

    // With QM_KEEP_FONTS set to an existing folder, both fonts survive the temporary folder. The
    // copy is made before the judging, so the fonts of a failing case are kept too.
    if (const char* keep = std::getenv("QM_KEEP_FONTS")) {
        // All cases share the one folder, so the case name goes in front, as in
        // SimpleForms.ours.ttf. Without overwrite_existing a second run would throw on the file
        // left by the first.
        std::filesystem::copy_file(ourFont, std::filesystem::path(keep) / (std::string(c.Name) + ".ours.ttf"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(feaLibFont,
                                   std::filesystem::path(keep) / (std::string(c.Name) + ".fealib.ttf"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Only the dump's lines that begin with "table " are passed to the judge; other output of the
    // script is dropped. The newline is added again because the lines arrive split and the judge
    // gets them as one text.
    std::string tables;
    for (const std::string& line : qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
             (kOracles / "otl_roundtrip.py").string(), {"dump", ourFont.string()}))) {
        if (line.starts_with("table ")) {
            tables += line + "\n";
        }
    }
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
        (kOracles / "otl_roundtrip.py").string(), {"judge", feaLibFont.string(), "300"}, tables));
    // The verdict is read by index, so the count must be asserted first. Printing the whole list
    // shows what the script said instead when it did not give its three lines.
    ASSERT_EQ(verdict.size(), 3u) << ::testing::PrintToString(verdict);
    EXPECT_EQ(verdict[0], "ots ok");
    EXPECT_EQ(verdict[1], "canonical same");
    // Only the beginning is compared because the line may carry more after these words; the full
    // line is printed on failure.
    EXPECT_TRUE(verdict[2].starts_with("shape same")) << verdict[2];
}

INSTANTIATE_TEST_SUITE_P(Texts, FEALookupsRoundTrip, ::testing::ValuesIn(kRoundTripCases),
                         [](const ::testing::TestParamInfo<TRoundTripCase>& aInfo) {
                             // The case name replaces gtest's running number, so a single text can
                             // be picked with a filter, and adding a case in the middle does not
                             // rename the others.
                             return aInfo.param.Name;
                         });

// argv: the dumper, a real font, the folder. Writes the font without GPOS and kern (the text holds its GSUB
// alone) as stripped.ttf, its GSUB as text (gsub.fea) and its glyph classes as a table GDEF block, and
// feaLib's font of the text as fealib.ttf; prints what the dumper left out.
constexpr const char* kRealLayout = R"PY(
import os, subprocess, sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
dumper, source, folder = sys.argv[1:4]
stripped = os.path.join(folder, "stripped.ttf")
font = TTFont(source)
for tag in ("GPOS", "kern"):
    if tag in font:
        del font[tag]
font.save(stripped)
fea, gdef = os.path.join(folder, "gsub.fea"), os.path.join(folder, "gdef.fea")
run = subprocess.run([sys.executable, dumper, stripped, fea, gdef], capture_output=True, text=True, check=True)
print(run.stderr, end="")
font = TTFont(stripped)
addOpenTypeFeaturesFromString(font, open(gdef).read() + open(fea).read(), filename=fea, tables=["GSUB", "GDEF"])
font.save(os.path.join(folder, "fealib.ttf"))
)PY";

struct TRealLayoutCase {
    const char* Name;
    // Absolute path of a font installed on the machine; the script opens it directly and writes
    // its stripped copy into the temporary folder.
    const char* Path;
    // What the dumper leaves out of the font's GSUB.
    std::vector<std::string> LeftOut;
};

// LeftOut is compared as a whole list, so order and count matter as well as the wording. Tags keep
// their padding to four characters, which is why "nko " has a blank before the slash. An installed
// font with other features can change these lines.
const TRealLayoutCase kRealLayouts[] = {
    {"DejaVuSans",
     "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     {"left out: feature 'aalt'", "left out: required feature of DFLT/dflt",
      "left out: required feature of nko /dflt"}},
    {"NotoSans", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", {"left out: feature 'aalt'"}},
    {"NotoSansArabic",
     "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
     {"left out: feature 'aalt'"}},
    {"GentiumPlus",
     "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
     {"left out: feature 'aalt'"}},
};

class FEARealLayouts : public qm::testing::TTempFolderTest,
                       public ::testing::WithParamInterface<TRealLayoutCase> {};

// The GSUB of a real font as feature text, compiled by feaLib and by us on the imported font: the same
// canonical layout, shaped alike.
TEST_P(FEARealLayouts, TheGSUBTextCompilesAsFeaLibCompilesIt) {
    // The script has to run first, as it creates stripped.ttf, gsub.fea and fealib.ttf, which the
    // steps below read. Its arguments stand in the order the script unpacks them: dumper, font,
    // folder.
    const TRealLayoutCase& c = GetParam();
    const std::vector<std::string> leftOut = qm::testing::OracleOutputLines(qm::testing::RunPythonScript(
        kRealLayout, {(kGenFolder / "fea_from_font.py").string(), c.Path, fRoot.string()}));
    // An EXPECT, so a changed list is reported while the comparison of the layouts still takes
    // place.
    EXPECT_EQ(leftOut, c.LeftOut);
    // Only gsub.fea is read for our side. feaLib compiles the glyph class text in front of it,
    // while our font brings its glyph classes along from the import. Line numbers in our errors
    // therefore count from the start of gsub.fea, and those of feaLib from the start of the joined
    // text.
    std::ifstream textFile(fRoot / "gsub.fea", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(textFile), std::istreambuf_iterator<char>()};

    TFontContainer font;
    TOpenTypeImporter importer(&font);
    // The stripped copy is imported, not the font at c.Path: otherwise our export could carry GPOS
    // or kern data that feaLib's font does not have.
    TBytesStream input(ReadFileBytes(fRoot / "stripped.ttf"));
    importer.ImportFromStream(input, TImportContext::Normal);
    TOpenTypeCompiler front(font.FeatureSet());
    front.fFontContainer = &font;
    std::vector<std::string> errors;
    front.Output()->SetOnMessage([&errors](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                           int32_t aLine, int32_t aCol, const std::u16string&) {
        if (aLevel == TCompilerMessageLevel::cmlError) {
            errors.push_back(std::to_string(aLine) + ":" + std::to_string(aCol) + " " +
                             Utf16ToUtf8(aMessage));
        }
    });
    std::unique_ptr<TOpenTypeFeatureSet> compiled;
    // From here the steps are those of the round trip test and depend on the same order: compile,
    // check, assign, export, judge.
    front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, Utf8ToUtf16(text), compiled);
    ASSERT_EQ(front.CompileStatus(), TCompileStatus::csSucceeded) << ::testing::PrintToString(errors);
    ASSERT_NE(compiled, nullptr);
    font.FeatureSet()->AssignQM14(compiled.get());
    const std::vector<uint8_t> written = qm::testing::ExportImportedFont(importer, font);
    const std::filesystem::path ourFont = fRoot / "ours.ttf";
    std::ofstream(ourFont, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
    if (const char* keep = std::getenv("QM_KEEP_FONTS")) {
        // The feature text is kept along with the fonts because it is generated during the run and
        // appears nowhere in the sources; the positions in our error messages refer to it.
        for (const char* file : {"ours.ttf", "fealib.ttf", "gsub.fea"}) {
            std::filesystem::copy_file(fRoot / file,
                                       std::filesystem::path(keep) / (std::string(c.Name) + "." + file),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    std::string tables;
    for (const std::string& line : qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
             (kOracles / "otl_roundtrip.py").string(), {"dump", ourFont.string()}))) {
        if (line.starts_with("table ")) {
            tables += line + "\n";
        }
    }
    // Ours is again judged from its dumped table lines, and feaLib's build is passed as a file, so
    // the two sides take different routes into the judge.
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile((kOracles / "otl_roundtrip.py").string(),
                                   {"judge", (fRoot / "fealib.ttf").string(), "3000"}, tables));
    ASSERT_EQ(verdict.size(), 3u) << ::testing::PrintToString(verdict);
    EXPECT_EQ(verdict[0], "ots ok");
    EXPECT_EQ(verdict[1], "canonical same");
    EXPECT_TRUE(verdict[2].starts_with("shape same")) << verdict[2];
}

INSTANTIATE_TEST_SUITE_P(Fonts, FEARealLayouts, ::testing::ValuesIn(kRealLayouts),
                         [](const ::testing::TestParamInfo<TRealLayoutCase>& aInfo) {
                             return aInfo.param.Name;
                         });

// feaLib's verdict on each text compiled into the fixture font: "ok", "error LINE COLUMN" of its
// FeatureLibError, or "refused" with the exception's type.
constexpr const char* kFeaLibVerdicts = R"PY(
import os, re, sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.feaLib.error import FeatureLibError
fixture = os.environ["QM_FEA_FIXTURE"]
for path in sys.argv[1:]:
    font = TTFont(fixture)
    try:
        addOpenTypeFeaturesFromString(font, open(path).read(), filename=path)
        print("ok")
    except FeatureLibError as e:
        if e.location is not None:
            print("error %d %d" % (e.location.line, e.location.column))
        else:
            # Missing glyphs are reported together, the first one's place in the text.
            found = re.search(r"first found at .*:(\d+):(\d+)\)", str(e))
            print("error %s %s" % found.groups() if found else "refused " + str(e).splitlines()[0])
    except Exception as e:
        print("refused " + type(e).__name__)
)PY";

// Ok is what our front must do, FeaLibOk what feaLib must do. Members are initialised in order, so
// a case that leaves FeaLibOk out gets the value of its own Ok. The text with lookup L gives true,
// false, false: we accept it and feaLib does not.
struct TVerdictCase {
    const char* Source;
    bool Ok;
    // Both blame the same token: our error stands where feaLib's does.
    bool SamePosition;
    // feaLib's verdict differs for the reason given with the case.
    bool FeaLibOk = Ok;
};

const TVerdictCase kVerdictCases[] = {
    {"feature liga {\n lookupflag IgnoreMarks IgnoreMarks; sub f i by f_i; } liga;", false, true},
    {"feature liga {\n  sub a b by zz; } liga;", false, true},
    // An undeclared lookup: feaLib blames the label, we the keyword (as for a duplicate declaration).
    {"feature liga { lookup A; } liga;", false, false},
    {"feature liga { lookup A; } liga;\nlookup A { sub a by b; } A;", false, false},
    {"lookup A { sub a by b; } A;\nlookup A { sub c by d; } A;", false, true},
    {"lookup A { sub a by b; } B;", false, true},
    // feaLib fails an assertion on a nested lookup block.
    {"lookup A { lookup B { sub a by b; } B; } A;", false, false},
    {"feature liga { lookupflag RightToLeft 1; sub a by b; } liga;", false, false},
    {"feature liga { lookupflag UseMarkFilteringSet @M; sub a by b; } liga;", false, false},
    {"feature liga { sub a b by c d; } liga;", false, false},
    {"feature calt { sub x a' lookup Q; } calt;", false, true},
    {"feature rclt { rsub a' b' by c; } rclt;", false, false},
    {"feature rclt { rsub a' by b c; } rclt;", false, false},
    {"feature liga { ignore liga a'; } liga;", false, true},
    // feaLib reads the rule on and blames the ";" where "by" is missing; we stop at the missing glyph.
    {"feature liga { sub a bx c; } liga;", false, false},
    {"feature calt { sub x a' by b; sub y a' by c; } calt;", true, false},
    // A lookup block holds single and ligature substitutions together (the ligature lookup takes the
    // single ones); feaLib wants one kind per block.
    {"lookup L { sub a by b; sub f i by f_i; } L;\nfeature liga { lookup L; } liga;", true, false, false},
    {"feature liga { lookupflag 8; sub f i by f_i; lookupflag 0; } liga;", true, false},
    {"feature rclt { rsub a b' c by b.sc; } rclt;", true, false},
    {"feature calt { ignore sub x a', a' y; } calt;", true, false},
};

// The environment variable must be set before the verdicts are fetched: the Python process
// inherits it and opens the fixture font from there, since its arguments hold nothing but the
// paths of the texts.
TEST(FEALookupsFeaLib, AcceptsAndRefusesAlike) {
    ::setenv("QM_FEA_FIXTURE", kFixtureFont.c_str(), 1);
    // The script handles a whole list of texts and prints one verdict for each, so all are sent
    // together. The order must stay that of kVerdictCases, as verdict and case are matched by
    // index.
    std::vector<std::string> sources;
    for (const TVerdictCase& c : kVerdictCases) {
        sources.push_back(c.Source);
    }
    const std::vector<std::string> verdicts = qm::testing::FeaLibVerdicts(kFeaLibVerdicts, sources);
    // Asserted, since the loop below indexes verdicts with the positions of the case table.
    ASSERT_EQ(verdicts.size(), std::size(kVerdictCases));

    // One imported font serves all cases. The compiled sets are never assigned to it, unlike in
    // the tests above, so the layout of an accepted text is not carried into the next case.
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(ReadFileBytes(kFixtureFont));
    importer.ImportFromStream(input, TImportContext::Normal);
    for (size_t i = 0; i < std::size(kVerdictCases); ++i) {
        const TVerdictCase& c = kVerdictCases[i];
        // Adds the feature text to each failure message raised in this pass of the loop, since the
        // cases have no names.
        SCOPED_TRACE(c.Source);
        // Both "error LINE COLUMN" and "refused" count as a refusal here; the verdict is printed
        // to tell them apart.
        EXPECT_EQ(verdicts[i] == "ok", c.FeaLibOk) << verdicts[i];
        // A new front and an empty firstError for each text, so that the status and messages of a
        // refused text cannot colour the next one.
        TOpenTypeCompiler front(font.FeatureSet());
        front.fFontContainer = &font;
        std::string firstError;
        front.Output()->SetOnMessage([&firstError](TCompilerMessageLevel aLevel,
                                                   const std::u16string& aMessage, int32_t aLine,
                                                   int32_t aCol, const std::u16string&) {
            // Only the first error is kept, because feaLib's verdict gives a single position;
            // errors that our front reports afterwards are ignored.
            if (aLevel == TCompilerMessageLevel::cmlError && firstError.empty()) {
                // The leading "error " and the colon between line and column are what
                // FeaLibErrorPrefix is compared with below, so this format and that helper have to
                // change together.
                firstError = "error " + std::to_string(aLine) + ":" + std::to_string(aCol) + " " +
                             Utf16ToUtf8(aMessage);
            }
        });
        std::unique_ptr<TOpenTypeFeatureSet> compiled;
        front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, Utf8ToUtf16(c.Source), compiled);
        // An EXPECT is enough here, as the compiled set is not used afterwards, and the remaining
        // texts are still checked.
        EXPECT_EQ(front.CompileStatus() == TCompileStatus::csSucceeded, c.Ok) << firstError;
        if (c.SamePosition) {
            const std::string prefix = qm::testing::FeaLibErrorPrefix(verdicts[i]);
            // The test for an empty prefix is needed because every string starts with the empty
            // one: without it, a verdict that yields no prefix would pass whatever our error says.
            EXPECT_TRUE(!prefix.empty() && firstError.starts_with(prefix))
                << firstError << " / feaLib " << verdicts[i];
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
