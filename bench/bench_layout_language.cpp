// Tokenizing feature files: the feature-file tokenizer beside feaLib's Lexer (fontTools) on the same
// text, the kern feature of 20,000 pairs that tests/data/gen/kern_feature_text.py writes, repeated
// to 5 MB. Both sides count processor time, the median of 5 rounds; ours tokenizes the UTF-16 text
// into a token list (freeing the list between rounds is not timed), feaLib iterates its Lexer over a
// string read beforehand.
//
// A second section times the indexed checks of the parser base over one pair lookup of 10,000, 20,000
// and 40,000 pairs (a third of them all empty, an earlier class subtable in front) and over feature sets
// of as many lookups: linear work grows with the size, quadratic work with its square.
//
// A third section times otlfd compiles of 12,500, 25,000 and 50,000 class declarations the same way.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "languages/framework/otlf_parser.h"
#include "languages/otlfd/otlfd_compiler.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "variation/font_masters.h"

#include <chrono>
#include <memory>

#include "languages/fea/fea_tokenizer.h"
#include "rtl/strings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>

namespace {

constexpr size_t kTargetBytes = 5'000'000;
constexpr double kSecondsLimit = 0.3;
constexpr double kRatioTarget = 5.0;

std::string ReadFile(const std::filesystem::path& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Quoted(const std::string& aWord) {
    return "'" + aWord + "'";
}

// Builds a pair lookup (lookup mode) or single-substitution lookups (feature-set mode) with a record per
// object; the checks of the base then run over them.
class TCheckBenchParser : public qm::TAbstractOTLFParser<qm::TAbstractToken> {
public:
    TCheckBenchParser(qm::TTokenList<qm::TAbstractToken>* aTokens,
                      qm::TCompilerOutput<qm::TAbstractToken>* aOutput, qm::TFontMaster* aMaster,
                      int32_t aCount)
        : TAbstractOTLFParser(aTokens, aOutput), fMaster(aMaster), fCount(aCount) {}

protected:
    bool DoParseLookup(qm::TTokenList<qm::TAbstractToken>*,
                       qm::TAbstractFeatureSetLookup*& aLookup) override {
        using namespace qm;
        aLookup = fFeatureSet->AddLookup(&TGPOSPairLookup::Create);
        AttachDeclaration(aLookup, &fToken)->fRefToken = &fToken;
        auto* classes = static_cast<TGPOSPairLookupSub*>(aLookup->AddSubTable());
        auto first = std::make_unique<TGlyphClass>(fFeatureSet, TGlyphClassSource::gcsFont);
        auto second = std::make_unique<TGlyphClass>(fFeatureSet, TGlyphClassSource::gcsFont);
        for (int32_t g = 1; g <= 20; ++g) {
            first->AddGlyphByID(g);
            second->AddGlyphByID(g + 20);
        }
        auto classPair = std::make_unique<TGPOSPair>(fFeatureSet, first.get(), second.get());
        classPair->fLayersFirst->AddMaster(fMaster)->fValue->fXAdvance = -10;
        AttachDeclaration(classPair.get(), &fToken);
        classes->Items().Add(std::move(classPair));
        fFeatureSet->GlyphClasses()->Add(std::move(first));
        fFeatureSet->GlyphClasses()->Add(std::move(second));
        auto* glyphs = static_cast<TGPOSPairLookupSub*>(aLookup->AddSubTable());
        for (int32_t i = 0; i < fCount; ++i) {
            TGlyphClass* left = fFeatureSet->GlyphClasses()->ForceByGlyphId(1 + i % 400);
            TGlyphClass* right = fFeatureSet->GlyphClasses()->ForceByGlyphId(1 + (i / 400) % 400);
            auto pair = std::make_unique<TGPOSPair>(fFeatureSet, left, right);
            if (i % 3 != 0) {
                pair->fLayersFirst->AddMaster(fMaster)->fValue->fXAdvance = -5;
            }
            AttachDeclaration(pair.get(), &fToken);
            glyphs->Items().Add(std::move(pair));
        }
        return true;
    }
    bool DoParseFeatureSet(qm::TTokenList<qm::TAbstractToken>*, qm::TOpenTypeFeatureSet*) override {
        using namespace qm;
        for (int32_t i = 0; i < fCount; ++i) {
            TAbstractFeatureSetLookup* lookup = fFeatureSet->AddLookup(&TGSUBSingleLookup::Create);
            lookup->SetName(u"L" + Utf8ToUtf16(std::to_string(i)));
            AttachDeclaration(lookup, &fToken)->fRefToken = &fToken;
            auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
            TGSUBSimpleItem* item = sub->Items().AddItem();
            item->Input().Add(fFeatureSet->GlyphClasses()->ForceByGlyphId(1 + i % 400));
            item->Output().Add(fFeatureSet->GlyphClasses()->ForceByGlyphId(1 + (i / 400) % 400));
        }
        return true;
    }
    qm::TAbstractToken* GetCurrentToken() override { return &fToken; }

private:
    qm::TAbstractToken fToken;
    qm::TFontMaster* fMaster;
    int32_t fCount;
};

// Seconds of one parse of aCount objects, the median of 5 (the font is built anew each round, untimed).
double CheckSeconds(bool aPairs, int32_t aCount, int32_t& aMessages) {
    using namespace qm;
    std::unique_ptr<TFontContainer> font;
    TBaseCompilerOptions options = DefaultBaseCompilerOptions();
    TCompilerOutput<TAbstractToken> output(&options);
    output.SetOnMessage([&](TCompilerMessageLevel, const std::u16string&, int32_t, int32_t,
                            const std::u16string&) { ++aMessages; });
    TTokenList<TAbstractToken> tokens;
    return bench::Median5(
        [&] {
            aMessages = 0;
            TCheckBenchParser parser(&tokens, &output, font->FontMasters()->DefaultMaster(), aCount);
            if (aPairs) {
                TAbstractFeatureSetLookup* lookup = nullptr;
                parser.ParseLookup(&tokens, font->FeatureSet(), lookup);
            } else {
                parser.ParseFeatureSet(&tokens, font->FeatureSet());
            }
        },
        [&] {
            font = std::make_unique<TFontContainer>();
            font->FontMasters()->AddDefault();
            for (int32_t g = 0; g <= 400; ++g) {
                font->AddGlyph()->fName = u"g" + Utf8ToUtf16(std::to_string(g));
            }
        });
}

// Times 1x, 2x and 4x the base size; linear work gives about 2 and 4 (quadratic about 4 and 16).
bool ReportScaling(const char* aTitle, const char* aUnit, bool aPairs, int32_t aBase) {
    std::printf("%s\n", aTitle);
    double seconds[3] = {};
    for (int k = 0; k < 3; ++k) {
        int32_t messages = 0;
        seconds[k] = CheckSeconds(aPairs, aBase << k, messages);
        std::printf("  %7d %s  %8.4f s  (%d messages)\n", aBase << k, aUnit, seconds[k], messages);
    }
    const double twice = seconds[0] > 0 ? seconds[1] / seconds[0] : 0.0;
    const double fourfold = seconds[0] > 0 ? seconds[2] / seconds[0] : 0.0;
    std::printf("  2x / 1x %6.2f, 4x / 1x %6.2f   (linear: about 2 and 4; quadratic: about 4 and 16)\n",
                twice, fourfold);
    return fourfold > 0 && fourfold < 6.0;
}

int ParserCheckSection() {
    const bool pairs =
        ReportScaling("parser checks, pair lookup (empty and unreachable pairs)", "pairs", true, 10'000);
    const bool lookups =
        ReportScaling("parser checks, feature set (identical lookups)", "lookups", false, 10'000);
    std::printf("  %s\n", pairs && lookups ? "linear" : "NOT linear");
    return pairs && lookups ? 0 : 1;
}

// Seconds of one otlfd compile of aCount classes of two glyphs each, the median of 5.
double OTLFDClassSeconds(int32_t aCount) {
    using namespace qm;
    TFontContainer font;
    for (const char16_t* name : {u".notdef", u"a", u"b"}) {
        font.AddGlyph()->fName = name;
    }
    std::u16string source;
    for (int32_t i = 0; i < aCount; ++i) {
        source += u"class @c" + Utf8ToUtf16(std::to_string(i)) + u" [a b];\n";
    }
    std::unique_ptr<TOpenTypeFeatureSet> result;
    std::unique_ptr<TOTLFDCompiler> compiler;
    return bench::Median5([&] { compiler->CompileFeatureSet(source, result); },
                          [&] {
                              result.reset();
                              compiler = std::make_unique<TOTLFDCompiler>(font.FeatureSet());
                          });
}

int OTLFDClassSection() {
    std::printf("otlfd compile, class declarations\n");
    double seconds[3] = {};
    for (int k = 0; k < 3; ++k) {
        seconds[k] = OTLFDClassSeconds(12'500 << k);
        std::printf("  %7d classes  %8.4f s\n", 12'500 << k, seconds[k]);
    }
    const double fourfold = seconds[0] > 0 ? seconds[2] / seconds[0] : 0.0;
    std::printf("  2x / 1x %6.2f, 4x / 1x %6.2f   (linear: about 2 and 4; quadratic: about 4 and 16)\n",
                seconds[0] > 0 ? seconds[1] / seconds[0] : 0.0, fourfold);
    // The name index outgrows the caches at these sizes, which lifts 4x above 4; quadratic work gives 16.
    const bool linear = fourfold > 0 && fourfold < 10.0;
    std::printf("  %s\n", linear ? "linear" : "NOT linear");
    return linear ? 0 : 1;
}

} // namespace

int main() {
    const int checks = ParserCheckSection() | OTLFDClassSection();
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_bench_fea_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path dir(pattern);
    const std::string kernPath = (dir / "kern.fea").string();
    const std::string generate = std::string(QM_PYTHON) + " " +
                                 Quoted(QM_TESTS_DIR "/data/gen/kern_feature_text.py") + " 20000 " +
                                 Quoted(kernPath);
    if (std::system(generate.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", generate.c_str());
        return 1;
    }
    const std::string kern = ReadFile(kernPath);
    std::string text;
    while (text.size() < kTargetBytes) {
        text += kern;
    }
    const std::string textPath = (dir / "repeated.fea").string();
    std::ofstream(textPath, std::ios::binary) << text;
    const std::u16string source = qm::Utf8ToUtf16(text);

    qm::TTokenList<qm::TFEAToken> tokens;
    const double ours = qm::bench::Median5(
        [&] {
            qm::TFEATokenizer tokenizer;
            tokenizer.Tokenize(source, &tokens);
        },
        [&] { tokens.Clear(); });
    const int32_t ourTokens = tokens.Count();
    tokens.Clear();

    const double fealib = qm::bench::PythonPeerSeconds(
        std::string(QM_PYTHON) + " " + Quoted(QM_BENCH_SOURCE_DIR "/layout_language_peer.py") + " " +
        Quoted(textPath));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    const double ratio = ours > 0 ? fealib / ours : 0.0;
    std::printf("feature-file tokenizing, %.2f MB (%d tokens of ours, end of data included)\n",
                static_cast<double>(text.size()) / 1e6, ourTokens);
    std::printf("  TFEATokenizer.Tokenize  %8.3f s   (limit %.1f s)\n", ours, kSecondsLimit);
    std::printf("  feaLib Lexer            %8.3f s\n", fealib);
    std::printf("  feaLib / ours           %8.2f    (target at least %.0f; processor time, medians of 5)\n",
                ratio, kRatioTarget);
    const bool met = fealib > 0 && ours < kSecondsLimit && ratio >= kRatioTarget;
    std::printf("  %s\n", met ? "targets met" : "targets NOT met");
    return met && checks == 0 ? 0 : 1;
}
