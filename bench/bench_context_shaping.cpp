// Shaping a long run with many chained context rules, beside hb-shape on the same font and text.
//
// fontTools feaLib builds a font (the glyphs of tests/support/context_lookup_fonts.py) whose ss01 feature
// holds two chained context lookups: about 1,600 glyph rules (ChainedSequenceContext format 1, marks
// ignored) and about 400 rules over six classes of letters (format 2), 2,000 rules in all, each applying a
// single substitution. The lookups are read from their subtable bytes into the layout model and the
// feature set's ApplyToRun shapes a run of 100,000 glyphs (letters, now and then an acute accent) with
// ss01, in the plain order and with the trace off. The nested single substitution is the test double of
// the layout tests, set to change a record's glyph in place: what is timed is the matching of the rules,
// not the engine's handling of the records.
//
// hb-shape shapes the same text from a file. Its shaping alone is the processor time of a run with N
// iterations less that of a run with one, divided by N - 1, so that starting the process, loading the
// font and printing the glyphs do not count against it; the whole process of one shaping is given too.
// The glyph ids of both are compared first.

#include "child_process_time.h"
#include "layout/model/context_font_model.h"
#include "python_peer.h"

#include "layout/shaping/run/script_segment.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qm;
using qm::bench::ChildSeconds;
using qm::bench::Median;
using namespace qm::layout_test;
using qm::bench::ReadCommandOutput;

constexpr int32_t kGlyphRules = 1600;
constexpr int32_t kClassRules = 400;
constexpr int32_t kRunLength = 100000;
constexpr const char* kAcute = "\xcc\x81";

std::string Letter(std::mt19937& aRandom) {
    return std::string(1, static_cast<char>('a' + aRandom() % 26));
}

// The feature file: lookup ALT (every letter to its .alt), CTX (glyph rules: one or two input glyphs,
// up to two glyphs of backtrack and of lookahead, two at least in all; marks ignored) and CLS (class
// rules: one or two classes of backtrack, two of lookahead), both in ss01.
std::string ContextFeatureFile() {
    std::mt19937 random(20);
    std::string fea = "lookup ALT {\n  sub [";
    for (char c = 'a'; c <= 'z'; ++c) {
        fea += std::string(c == 'a' ? "" : " ") + c;
    }
    fea += "] by [";
    for (char c = 'a'; c <= 'z'; ++c) {
        fea += std::string(c == 'a' ? "" : " ") + c + ".alt";
    }
    fea += "];\n} ALT;\n";

    fea += "lookup CTX {\n  lookupflag IgnoreMarks;\n";
    std::set<std::string> rules;
    while (static_cast<int32_t>(rules.size()) < kGlyphRules) {
        std::string rule;
        // At least two glyphs of context, so that a rule fires at a few glyphs in a hundred.
        const uint32_t backtrack = random() % 3;
        const uint32_t lookahead = std::max<uint32_t>(random() % 3, 2 - backtrack);
        for (uint32_t i = 0; i < backtrack; ++i) {
            rule += Letter(random) + " ";
        }
        rule += Letter(random) + "' lookup ALT ";
        if (random() % 8 == 0) {
            rule += Letter(random) + "' lookup ALT ";
        }
        for (uint32_t i = 0; i < lookahead; ++i) {
            rule += Letter(random) + " ";
        }
        rules.insert(rule);
    }
    for (const std::string& rule : rules) {
        fea += "  sub " + rule + ";\n";
    }
    fea += "} CTX;\n";

    const char* const classes[] = {"@V", "@C1", "@C2", "@C3", "@C4", "@C5"};
    fea = "@V = [a e i o u y];\n@C1 = [b c d f];\n@C2 = [g h j k];\n@C3 = [l m n p];\n@C4 = [q r s t];\n"
          "@C5 = [v w x z];\n" +
          fea + "lookup CLS {\n";
    rules.clear();
    while (static_cast<int32_t>(rules.size()) < kClassRules) {
        std::string rule;
        const uint32_t backtrack = 1 + random() % 2;
        const uint32_t lookahead = 2;
        for (uint32_t i = 0; i < backtrack; ++i) {
            rule += std::string(classes[random() % 6]) + " ";
        }
        rule += std::string(classes[random() % 6]) + "' lookup ALT ";
        for (uint32_t i = 0; i < lookahead; ++i) {
            rule += std::string(classes[random() % 6]) + " ";
        }
        rules.insert(rule);
    }
    for (const std::string& rule : rules) {
        fea += "  sub " + rule + ";\n";
    }
    fea += "} CLS;\nfeature ss01 { lookup CTX; lookup CLS; } ss01;\n";
    return fea;
}

// kRunLength glyphs: letters, and after one letter in 25 an acute accent.
std::string RunText() {
    std::mt19937 random(7);
    std::string text;
    for (int32_t glyphs = 0; glyphs < kRunLength; ++glyphs) {
        if (glyphs > 0 && random() % 25 == 0) {
            text += kAcute;
        } else {
            text += Letter(random);
        }
    }
    return text;
}

std::string Quoted(const std::string& aWord) {
    return "'" + aWord + "'";
}

} // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm_bench_context_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path fontPath = folder / "context.ttf";
    const std::filesystem::path feaPath = folder / "context.fea";
    const std::filesystem::path textPath = folder / "text.txt";
    std::ofstream(feaPath) << ContextFeatureFile();
    const std::string text = RunText();
    std::ofstream(textPath) << text << "\n";

    TContextFontDump dump;
    try {
        dump = ParseContextFontDump(
            ReadCommandOutput(Quoted(QM_PYTHON) + " " + Quoted(QM_CONTEXT_FONTS_SCRIPT) + " build " +
                              Quoted(fontPath.string()) + " < " + Quoted(feaPath.string())),
            fontPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the font could not be built: %s\n", e.what());
        return 1;
    }
    TContextFontModel model(dump);
    if (!model.ReadErrors.empty()) {
        std::fprintf(stderr, "a subtable could not be read: %s\n", model.ReadErrors.front().c_str());
        return 1;
    }
    int32_t rules = 0;
    std::string formats;
    for (TAbstractFeatureSetLookup* lookup : *model.Set->Lookups()) {
        if (auto* single = dynamic_cast<TTestSingleLookup*>(lookup)) {
            single->Sub().InPlace = true;
        }
        for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
            if (auto* context = dynamic_cast<TAbstractContextBaseLookupSub*>(sub)) {
                rules += context->Rules().Count();
            }
        }
    }
    for (const TContextFontLookup& lookup : dump.Lookups) {
        for (const std::vector<uint8_t>& bytes : lookup.SubTables) {
            formats += (formats.empty() ? "" : " ") + std::to_string(bytes.size() > 1 ? bytes[1] : 0);
        }
    }

    const std::string hbShape = "/usr/bin/hb-shape";
    const std::string hbOptions = "--features=ss01 --no-positions --no-clusters --no-glyph-names";
    std::string theirs;
    try {
        theirs = ReadCommandOutput(hbShape + " " + hbOptions + " --text-file=" + Quoted(textPath.string()) +
                                   " " + Quoted(fontPath.string()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hb-shape failed: %s\n", e.what());
        return 1;
    }
    while (!theirs.empty() && (theirs.back() == '\n' || theirs.back() == '\r')) {
        theirs.pop_back();
    }

    TOpenTypeFeatureTagRecList tags;
    tags.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("ss01")));
    // The seconds of one ApplyToRun over a fresh segment of the text; with aGlyphIds its glyph ids in
    // hb-shape's form and the number of glyphs substituted (the .alt glyphs, ids 27 to 52).
    auto shapeOnce = [&](std::string* aGlyphIds, int32_t* aSubstituted) {
        std::unique_ptr<TScriptSegment> segment = model.Segment(text);
        segment->DebugData()->SetRecordsEnabled(false);
        TOpenTypeFeatureTagRecList switchedOn = tags;
        const double start = qm::bench::ProcessSeconds();
        model.Set->ApplyToRun(segment.get(), switchedOn, 0, false);
        const double seconds = qm::bench::ProcessSeconds() - start;
        if (aGlyphIds != nullptr) {
            *aGlyphIds = TContextFontModel::GlyphIdsText(*segment);
            *aSubstituted = 0;
            for (const TGlyphPositioning* positioning : *segment) {
                const int32_t id = positioning->fGlyph->GlyphIndex();
                *aSubstituted += id >= 27 && id <= 52 ? 1 : 0;
            }
        }
        return seconds;
    };
    std::string ours;
    int32_t substituted = 0;
    shapeOnce(&ours, &substituted);
    std::printf("%d rules in %zu lookups (subtable formats %s), a run of %d glyphs, %d substituted\n", rules,
                dump.Lookups.size(), formats.c_str(), kRunLength, substituted);
    std::printf("glyph ids: %s\n", ours == theirs ? "the same as hb-shape's" : "DIFFER from hb-shape's");
    if (ours != theirs) {
        return 1;
    }

    const int32_t rounds = 9;
    std::vector<double> oursSeconds;
    for (int32_t i = 0; i < rounds; ++i) {
        oursSeconds.push_back(shapeOnce(nullptr, nullptr));
    }
    const int32_t iterations = 21;
    const std::vector<std::string> once = {
        hbShape,          "--features=ss01",  "--no-positions",
        "--no-clusters",  "--no-glyph-names", "--text-file=" + textPath.string(),
        fontPath.string()};
    std::vector<std::string> repeated = once;
    repeated.insert(repeated.begin() + 1, "--num-iterations=" + std::to_string(iterations));
    std::vector<double> hbShaping;
    std::vector<double> hbProcess;
    for (int32_t i = 0; i < rounds; ++i) {
        const double single = ChildSeconds(once);
        const double many = ChildSeconds(repeated);
        if (single < 0 || many < 0) {
            std::fprintf(stderr, "hb-shape could not be timed\n");
            return 1;
        }
        hbProcess.push_back(single);
        hbShaping.push_back((many - single) / (iterations - 1));
    }
    const double ourMedian = Median(oursSeconds);
    const double hbMedian = Median(hbShaping);
    const double hbProcessMedian = Median(hbProcess);
    std::printf("medians of %d rounds (processor time):\n", rounds);
    std::printf("  ApplyToRun, plain order, trace off       %8.2f ms\n", ourMedian * 1000);
    std::printf("  hb-shape, one of %d shapings             %8.2f ms\n", iterations, hbMedian * 1000);
    std::printf("  hb-shape, whole process of one shaping   %8.2f ms\n", hbProcessMedian * 1000);
    // The process does more than shape, and the iterations are timed less exactly: the smaller of the
    // two is the ratio to quote.
    std::printf("  hb-shape / ApplyToRun                    %8.2fx (%.2fx by the whole process)\n",
                hbMedian / ourMedian, hbProcessMedian / ourMedian);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
