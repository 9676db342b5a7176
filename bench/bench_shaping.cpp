// The shaping engine on lines of about 100 characters, beside hb-shape on the same fonts and lines.
//
// Latin: 100 KB of words from the names of Latin letters in UnicodeData.txt (a fixed seed) on DejaVu
// Sans. Arabic: 20,000 characters of U+0628 .. U+064A, a fifth of them harakat, on Noto Sans Arabic.
// Our font holds the real font's glyphs, code points, advance widths and GDEF classes, and no features
// (hb-shape gets every letter-only feature of the font switched off); then the same lines again with the
// fonts' own GDEF, GSUB and GPOS read into our feature set, and hb-shape's default features on both sides
// ("real lookups"). Per line we do what every caller
// does: ClearAndInit, AddString, Prepare(2000), ApplyToRun for every segment in layout mode (with the
// script preparation), CalcPositions, the trace on.
//
// hb-shape's shaping alone is the processor time of a run with 21 iterations over the line file less
// that of a run with one, divided by 20, so that starting the process and loading the font do not
// count. hb-shape shapes each line its 21 times one after the other, so that figure is of a line shaped
// again at once, its first shaping left out. Ours is counted the same way: each line shaped once
// uncounted, then 20 times, with the trace recording and without. Ours is also given for passes that
// shape each line once (after a first pass that is not counted), beside the same hb-shape figure: each
// line's first shaping then counts on our side alone. Medians of 5 rounds of each; every round times
// our passes and hb-shape's runs one after the other.
// The whole run keeps to the processor it started on, and so do the hb-shape processes it starts: on a
// shared machine the scheduler otherwise moves both sides from core to core, and the figures of either
// side move by up to twice from run to run. --unpinned leaves the placing to the scheduler.
//
//   bench_shaping                   the timings
//   bench_shaping --dump FILE       no timing: every line's glyphs (name, x, y) into FILE, trace on
//   bench_shaping --tree FILE       no timing: every line's whole trace (each node's class, index and
//                                   text, the flat records, each glyph's actions) into FILE
//   bench_shaping --dump-off FILE   the same with the trace off
//   bench_shaping --agree N         no timing: with the real lookups, how many lines agree with hb-shape
//                                   (glyph names in logical order and origins), the first N that do not
//                                   among the lines without a stray haraka (our dotted circle)
//   bench_shaping --profile on|off  no timing, no hb-shape: every line shaped once, for a profiler
//                                   (ShapeLines alone is what to collect)
//   bench_shaping --profile-real on|off   the same with the real lookups only
//   bench_shaping --profile-plain on|off  the same with the features off only
//   bench_shaping --only latin|arabic     the timings or the profile of one text alone
//   bench_shaping --repeat N        with --profile: every line shaped N times (for a sampling profiler)
//   bench_shaping --unpinned        the timings without keeping to one processor
//   bench_shaping --phases on|off   no hb-shape: each step's time per round (ClearAndInit, AddString,
//                                   Prepare and ApplyToRun, CalcPositions), the trace on or off, over
//                                   --repeat rounds; --profile-real/--profile-plain pick the lines
//   bench_shaping --texts FOLDER    the text files of FOLDER (bench/shaping_texts: one file per script,
//                                   one line a run) on the fonts of their scripts, each with its own
//                                   GDEF, GSUB and GPOS: per font how many lines are hb-shape's to the
//                                   glyph (names, origins, advances) and ours / hb-shape with the trace
//                                   off and on, counted as above; with --dump, --dump-off, --tree,
//                                   --profile, --phases or --agree N those instead, over these lines;
//                                   --only picks one font by the name it prints

#include "child_process_time.h"
#include "python_peer.h"
#include "shaping_oracle_font.h"

#include "fontdata/unicode/unicode_names.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "rtl/strings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sched.h>

namespace {

using namespace qm;
using qm::bench::ChildSeconds;
using qm::bench::Median;
using namespace qm::layout_test;

constexpr int32_t kLineLength = 100;
constexpr int32_t kRounds = 5;
constexpr int32_t kIterations = 21;
// The text-file mode times at least this many characters per font.
constexpr size_t kTimedCharacters = 20000;

// Lines of about kLineLength code points.
std::vector<std::u16string> LatinLines() {
    std::set<std::u16string> words;
    const TUnicodeNames& names = *GlobalUnicodeNames;
    for (int32_t i = 0; i < names.Count(); ++i) {
        const std::u16string& name = names.Items(i).UnicodeName;
        if (name.find(u"LATIN") == std::u16string::npos) {
            continue;
        }
        size_t start = 0;
        while (start < name.size()) {
            size_t end = name.find(u' ', start);
            end = end == std::u16string::npos ? name.size() : end;
            std::u16string word = name.substr(start, end - start);
            if (word.size() > 1 &&
                std::all_of(word.begin(), word.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; })) {
                for (char16_t& c : word) {
                    c = static_cast<char16_t>(c - u'A' + u'a');
                }
                words.insert(word);
            }
            start = end + 1;
        }
    }
    const std::vector<std::u16string> list(words.begin(), words.end());
    std::mt19937 random(24);
    std::vector<std::u16string> lines;
    std::u16string line;
    size_t total = 0;
    while (total < 100 * 1024) {
        const std::u16string& word = list[random() % list.size()];
        line += (line.empty() ? u"" : u" ") + word;
        if (line.size() >= kLineLength) {
            total += line.size();
            lines.push_back(line);
            line.clear();
        }
    }
    return lines;
}

std::vector<std::u16string> ArabicLines() {
    std::mt19937 random(24);
    std::vector<std::u16string> lines;
    std::u16string line;
    for (int32_t i = 0; i < 20000; ++i) {
        const bool haraka = random() % 5 == 0;
        line += haraka ? static_cast<char16_t>(0x064B + random() % 8)
                       : static_cast<char16_t>(0x0628 + random() % 35);
        if (static_cast<int32_t>(line.size()) >= kLineLength) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// How a run of the benchmark is to go.
struct TBenchMode {
    std::string DumpPath;
    std::string TreePath;
    bool DumpTrace = true;
    // 0: time; 1: profile with the trace on; 2: with it off.
    int32_t Profile = 0;
    // Profile the lines with the real lookups only, or with the features off only.
    bool ProfileRealOnly = false;
    bool ProfilePlainOnly = false;
    // At least 0: count the lines that agree with hb-shape, print this many that do not.
    int32_t Agree = -1;
    // Not empty: the one text to time or profile.
    std::string Only;
    // How often a profile shapes the lines.
    int32_t Repeat = 1;
    // 0: no; 1: time each step of shaping, the trace on; 2: the same with it off.
    int32_t Phases = 0;
    // Not empty: the folder of text files to shape on the fonts of their scripts.
    std::string Texts;
};

std::string Described(const std::vector<TPlacedGlyph>& aGlyphs) {
    std::ostringstream out;
    for (const TPlacedGlyph& glyph : aGlyphs) {
        out << ' ' << glyph.Name << '@' << glyph.X << ',' << glyph.Y;
    }
    return out.str();
}

// A haraka at a word's start or right after another haraka: we put a dotted circle before it, which
// HarfBuzz does not do for Arabic.
bool HasStrayHaraka(const std::u16string& aLine) {
    for (size_t i = 0; i < aLine.size(); ++i) {
        const bool haraka = aLine[i] >= 0x064B && aLine[i] <= 0x0652;
        if (haraka && (i == 0 || aLine[i - 1] < 0x0628 || aLine[i - 1] > 0x064A)) {
            return true;
        }
    }
    return false;
}

// Every line shaped by us beside hb-shape's glyphs of it (aFont.HarfBuzz, in the lines' order).
int ReportAgreement(TOracleFont& aFont, const char* aTitle, const std::vector<std::u16string>& aLines,
                    int32_t aShown) {
    if (aFont.HarfBuzz.size() != aLines.size()) {
        std::fprintf(stderr, "%s: hb-shape gave %zu results for %zu lines\n", aTitle, aFont.HarfBuzz.size(),
                     aLines.size());
        return 1;
    }
    int32_t agreeing = 0;
    int32_t sameNames = 0;
    int32_t plain = 0;
    int32_t plainAgreeing = 0;
    for (size_t k = 0; k < aLines.size(); ++k) {
        bool leftToRight = true;
        const std::vector<TPlacedGlyph> ours = aFont.Shape(aLines[k], leftToRight);
        std::vector<TPlacedGlyph> theirs = aFont.HarfBuzz[k];
        if (!leftToRight) {
            std::reverse(theirs.begin(), theirs.end());
        }
        const bool namesEqual =
            ours.size() == theirs.size() &&
            std::equal(ours.begin(), ours.end(), theirs.begin(),
                       [](const TPlacedGlyph& a, const TPlacedGlyph& b) { return a.Name == b.Name; });
        sameNames += namesEqual ? 1 : 0;
        const bool stray = HasStrayHaraka(aLines[k]);
        plain += stray ? 0 : 1;
        plainAgreeing += !stray && ours == theirs ? 1 : 0;
        if (ours == theirs) {
            ++agreeing;
        } else if (!stray && aShown-- > 0) {
            std::printf("  line %zu: %s\n    ours:%s\n    hb:  %s\n", k, Utf16ToUtf8(aLines[k]).c_str(),
                        Described(ours).c_str(), Described(theirs).c_str());
        }
    }
    std::printf("%s, real lookups: %d of %zu lines agree with hb-shape (%d with the same glyphs); without a "
                "stray haraka: %d of %d\n",
                aTitle, agreeing, aLines.size(), sameNames, plainAgreeing, plain);
    return 0;
}

// Shapes every line once; kept out of line so that a profiler can collect it alone.
[[gnu::noinline]] void ShapeLines(TOracleFont& aFont, TGlyphRun& aRun,
                                  const std::vector<std::u16string>& aLines, bool aTrace) {
    for (const std::u16string& line : aLines) {
        aFont.ShapeInto(aRun, line, aTrace);
    }
}

// Each step's share of shaping every line, in seconds of the clock.
void TimePhases(const char* aTitle, TOracleFont& aFont, TGlyphRun& aRun,
                const std::vector<std::u16string>& aLines, bool aTrace, int32_t aRepeat) {
    using TClock = std::chrono::steady_clock;
    double sums[5] = {};
    for (int32_t r = 0; r < aRepeat; ++r) {
        for (const std::u16string& line : aLines) {
            auto t0 = TClock::now();
            aRun.ClearAndInit(false);
            auto t1 = TClock::now();
            aRun.AddString(line, nullptr);
            auto t2 = TClock::now();
            aRun.Prepare(2000);
            TOpenTypeFeatureTagRecList tags;
            tags.Assign(aFont.Tags);
            for (TScriptSegment* segment : aRun) {
                segment->DebugData()->SetRecordsEnabled(aTrace);
                aFont.F.Font.FeatureSet()->ApplyToRun(segment, tags, 0, true);
            }
            auto t3 = TClock::now();
            aRun.CalcPositions({0, 0, 1000000, 1000000}, 1.0, {0, 0}, true, false,
                               TWritingMode::wmHorizontalTB, aFont.Metrics, false, true,
                               TGlyphDrawMode::gdmMonochrome);
            auto t4 = TClock::now();
            const TClock::time_point t[] = {t0, t1, t2, t3, t4};
            for (int k = 0; k < 4; ++k) {
                sums[k] += std::chrono::duration<double>(t[k + 1] - t[k]).count();
            }
        }
    }
    std::printf("%s: clear %.1f us, fill %.1f us, prepare+apply %.1f us, positions %.1f us\n", aTitle,
                sums[0] * 1e6 / aRepeat, sums[1] * 1e6 / aRepeat, sums[2] * 1e6 / aRepeat,
                sums[3] * 1e6 / aRepeat);
}

void DumpLines(TOracleFont& aFont, TGlyphRun& aRun, const std::vector<std::u16string>& aLines, bool aTrace,
               std::ostream& aOut) {
    for (const std::u16string& line : aLines) {
        aFont.ShapeInto(aRun, line, aTrace);
        for (const TScriptSegment* segment : aRun) {
            for (const TGlyphPositioning* record : *segment) {
                aOut << Utf8(record->GlyphName()) << ' ' << record->Left() << ' ' << -record->Base() << ' '
                     << record->Top() << ' ' << record->Right() << ' ' << record->Bottom() << ';';
            }
            aOut << '|';
        }
        aOut << '\n';
    }
}

void DumpNode(const TOTLFDebugBase& aNode, int32_t aDepth, std::ostream& aOut) {
    aOut << std::string(static_cast<size_t>(aDepth), ' ') << Utf8(aNode.ClassName()) << ' '
         << aNode.InternalIndex() << ' ' << static_cast<int>(aNode.BreakPointState()) << ' '
         << aNode.GetIcon() << ' ' << (aNode.IsEmpty() ? 'e' : 'f') << ' ' << Utf8(aNode.DisplayName())
         << '\n';
    if (const auto* actions = dynamic_cast<const TOTLFDebugActions*>(&aNode)) {
        for (const auto& child : actions->Actions()) {
            if (child->Parent() != &aNode) {
                aOut << "!parent\n";
            }
            DumpNode(*child, aDepth + 1, aOut);
        }
    }
}

// The whole trace of every line, before the view's pruning, and then after it.
void DumpTrees(TOracleFont& aFont, TGlyphRun& aRun, const std::vector<std::u16string>& aLines,
               std::ostream& aOut) {
    for (const std::u16string& line : aLines) {
        aFont.ShapeInto(aRun, line);
        DumpNode(*aRun.DebugRoot(), 0, aOut);
        for (const TScriptSegment* segment : aRun) {
            const TOTLFDebugData& data = *segment->DebugData();
            for (const TOTLFDebugRecord& record : data.Records()) {
                aOut << "r " << static_cast<int>(record.Kind) << ' ' << (record.Object != nullptr) << ' '
                     << (record.Object2 != nullptr) << ' ' << record.Index << ' ' << record.Tag << ' '
                     << Utf8(record.Text) << '\n';
            }
            for (const TGlyphPositioning* glyph : *segment) {
                aOut << 'g';
                for (int32_t i = 0; i < glyph->Actions().Count(); ++i) {
                    aOut << ' ' << glyph->Actions().Items(i)->InternalIndex();
                }
                aOut << '\n';
            }
        }
        aRun.DebugRoot()->RemoveUnused();
        DumpNode(*aRun.DebugRoot(), 0, aOut);
    }
}

// The processor seconds of one pass over the lines.
double TimeOurs(TOracleFont& aFont, TGlyphRun& aRun, const std::vector<std::u16string>& aLines, bool aTrace) {
    const double start = qm::bench::ProcessSeconds();
    ShapeLines(aFont, aRun, aLines, aTrace);
    return qm::bench::ProcessSeconds() - start;
}

// The processor seconds of shaping every line once, counted as hb-shape's figure counts itself: hb-shape
// --num-iterations shapes each line that many times one after the other, and a run with one iteration
// less a run with 21, over 20, leaves out each line's first shaping. So here: each line shaped once
// uncounted, then 20 times counted.
double TimeOursAsHarfBuzz(TOracleFont& aFont, TGlyphRun& aRun, const std::vector<std::u16string>& aLines,
                          bool aTrace) {
    double seconds = 0;
    for (const std::u16string& line : aLines) {
        aFont.ShapeInto(aRun, line, aTrace);
        const double start = qm::bench::ProcessSeconds();
        for (int32_t i = 1; i < kIterations; ++i) {
            aFont.ShapeInto(aRun, line, aTrace);
        }
        seconds += qm::bench::ProcessSeconds() - start;
    }
    return seconds / (kIterations - 1);
}

// The processor seconds hb-shape takes to shape every line of its command once, counted as its own figure
// counts: a run of kIterations shapings less a run of one, over kIterations - 1; -1 when either run fails.
double HarfBuzzSeconds(const std::vector<std::string>& aOnce) {
    std::vector<std::string> repeated = aOnce;
    repeated.insert(repeated.begin() + 1, "--num-iterations=" + std::to_string(kIterations));
    const double single = ChildSeconds(aOnce);
    const double many = ChildSeconds(repeated);
    return single < 0 || many < 0 ? -1 : (many - single) / (kIterations - 1);
}

// aRealLookups: the font's own GDEF, GSUB and GPOS, hb-shape's default features on both sides.
int Compare(const TBenchMode& aMode, const char* aTitle, const std::string& aFont, uint32_t aScript,
            const std::vector<std::u16string>& aLines, const std::filesystem::path& aFolder,
            bool aRealLookups) {
    if (((aMode.Agree >= 0 || aMode.ProfileRealOnly) && !aRealLookups) ||
        (aMode.ProfilePlainOnly && aRealLookups) || (!aMode.Only.empty() && aMode.Only != aTitle)) {
        return 0;
    }
    const std::filesystem::path oracle = aFolder / "oracle.py";
    {
        std::ofstream out(oracle);
        out << kShapingOracle;
    }
    // hb-shape's glyphs of every line, when they are to be compared.
    std::string input = "/dev/null";
    if (aMode.Agree >= 0) {
        input = (aFolder / "lines.json").string();
        std::ofstream out(input);
        for (const std::u16string& line : aLines) {
            out << JsonString(line) << '\n';
        }
    }
    const std::string dump =
        qm::bench::ReadCommandOutput(std::string(QM_PYTHON) + " " + oracle.string() + " " + aFont +
                                     (aRealLookups ? " real" : "") + " < " + input);
    std::vector<std::string> lines;
    std::istringstream stream(dump);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    TOracleFont font(lines, aScript);
    if (aMode.Agree >= 0) {
        return ReportAgreement(font, aTitle, aLines, aMode.Agree);
    }
    // The features hb-shape is to leave off, by the oracle's own rule: the letter-only tags of GSUB and GPOS.
    const std::filesystem::path tagsScript = aFolder / "tags.py";
    {
        std::ofstream out(tagsScript);
        out << "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1], fontNumber=0)\ntags "
               "= set()\n"
               "for t in ('GSUB', 'GPOS'):\n    if t in f and f[t].table.FeatureList:\n"
               "        tags.update(r.FeatureTag for r in f[t].table.FeatureList.FeatureRecord)\n"
               "print(','.join('-' + t for t in sorted(tags) if t.isalpha()))\n";
    }
    const std::string features =
        qm::bench::ReadCommandOutput(std::string(QM_PYTHON) + " " + tagsScript.string() + " " + aFont);
    const std::filesystem::path textPath = aFolder / (std::string(aTitle) + ".txt");
    {
        std::ofstream out(textPath);
        for (const std::u16string& line : aLines) {
            out << Utf16ToUtf8(line) << "\n";
        }
    }
    size_t characters = 0;
    for (const std::u16string& line : aLines) {
        characters += line.size();
    }

    TGlyphRun run(&font.F.Font);
    if (!aMode.DumpPath.empty()) {
        std::ofstream out(aMode.DumpPath, std::ios::app);
        out.precision(17);
        out << aTitle << '\n';
        DumpLines(font, run, aLines, aMode.DumpTrace, out);
        return out ? 0 : 1;
    }
    if (!aMode.TreePath.empty()) {
        std::ofstream out(aMode.TreePath, std::ios::app);
        out << aTitle << (aRealLookups ? " real" : "") << '\n';
        DumpTrees(font, run, aLines, out);
        return out ? 0 : 1;
    }
    if (aMode.Phases != 0) {
        const std::string title = std::string(aTitle) + (aRealLookups ? ", real lookups" : "");
        TimePhases(title.c_str(), font, run, aLines, aMode.Phases == 1, aMode.Repeat);
        return 0;
    }
    if (aMode.Profile != 0) {
        for (int32_t i = 0; i < aMode.Repeat; ++i) {
            ShapeLines(font, run, aLines, aMode.Profile == 1);
        }
        return 0;
    }
    // With the real lookups hb-shape keeps its default features, as our staged order does.
    const std::string off =
        aRealLookups ? "--features=" : "--features=" + features.substr(0, features.find('\n'));
    const std::vector<std::string> once = {"hb-shape", off, "--text-file=" + textPath.string(), aFont};
    // Each round times both sides one after the other, so that the machine's speed drifting between
    // rounds moves both alike.
    std::vector<double> ours;
    std::vector<double> oursUntraced;
    std::vector<double> oursOnce;
    std::vector<double> oursOnceUntraced;
    std::vector<double> theirs;
    // The passes that shape each line once leave out a first pass, as hb-shape's figure leaves out its
    // first shaping of each line.
    ShapeLines(font, run, aLines, true);
    ShapeLines(font, run, aLines, false);
    for (int32_t round = 0; round < kRounds; ++round) {
        oursOnce.push_back(TimeOurs(font, run, aLines, true));
        oursOnceUntraced.push_back(TimeOurs(font, run, aLines, false));
        ours.push_back(TimeOursAsHarfBuzz(font, run, aLines, true));
        oursUntraced.push_back(TimeOursAsHarfBuzz(font, run, aLines, false));
        const double hbSeconds = HarfBuzzSeconds(once);
        if (hbSeconds < 0) {
            std::fprintf(stderr, "hb-shape could not be timed\n");
            return 1;
        }
        theirs.push_back(hbSeconds);
    }
    const double ourMedian = Median(ours);
    const double ourUntracedMedian = Median(oursUntraced);
    const double theirMedian = Median(theirs);
    std::printf("%s%s: %zu lines, %zu characters\n", aTitle, aRealLookups ? ", real lookups" : "",
                aLines.size(), characters);
    std::printf("  each line shaped %d times one after the other, the first left out, on both sides\n",
                kIterations);
    std::printf("  ours (fill, prepare, ApplyToRun, CalcPositions, trace on)  %8.2f ms\n", ourMedian * 1000);
    std::printf("  ours, the trace off                                        %8.2f ms\n",
                ourUntracedMedian * 1000);
    std::printf("  hb-shape, one of %d shapings                               %8.2f ms\n", kIterations,
                theirMedian * 1000);
    std::printf("  ours / hb-shape                                            %8.2f\n",
                ourMedian / theirMedian);
    std::printf("  ours (trace off) / hb-shape                                %8.2f\n",
                ourUntracedMedian / theirMedian);
    const double onceMedian = Median(oursOnce);
    const double onceUntracedMedian = Median(oursOnceUntraced);
    std::printf("  ours, each line once per pass: trace on %.2f ms (%.2f of hb-shape), off %.2f ms (%.2f)\n",
                onceMedian * 1000, onceMedian / theirMedian, onceUntracedMedian * 1000,
                onceUntracedMedian / theirMedian);
    return 0;
}

// A font of the text-file mode and the scripts of the text files it shapes.
struct TTextFont {
    const char* Title;
    const char* Path;
    std::vector<const char*> Scripts;
};

const std::vector<TTextFont>& TextFonts() {
    static const std::vector<TTextFont> fonts = {
        {"DejaVu Sans",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         {"latin", "greek", "cyrillic", "vietnamese"}},
        {"Noto Sans",
         "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
         {"latin", "greek", "cyrillic", "vietnamese"}},
        {"Noto Serif",
         "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf",
         {"latin", "greek", "cyrillic", "vietnamese"}},
        {"Gentium Plus",
         "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
         {"latin", "greek", "cyrillic", "vietnamese"}},
        {"Noto Sans Arabic", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", {"arabic"}},
        {"Noto Naskh Arabic", "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", {"arabic"}},
        {"Noto Sans Hebrew", "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", {"hebrew"}},
        {"Noto Sans Thai", "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", {"thai"}},
        {"Noto Sans CJK", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", {"cjk"}},
    };
    return fonts;
}

// The lines of a UTF-8 text file, blank ones left out.
std::vector<std::u16string> TextFileLines(const std::filesystem::path& aPath) {
    std::ifstream in(aPath);
    if (!in) {
        throw std::runtime_error("cannot read " + aPath.string());
    }
    std::vector<std::u16string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(Utf8ToUtf16(line));
        }
    }
    return lines;
}

// A glyph as both sides place it: the origin (as TPlacedGlyph) and the advance.
struct TPlacedAdvance {
    TPlacedGlyph Glyph;
    int32_t Advance = 0;
    bool operator==(const TPlacedAdvance&) const = default;
};

// hb-shape's glyphs of every text, in its order, from the oracle's "hb name x y advance cluster" lines.
std::vector<std::vector<TPlacedAdvance>> HarfBuzzAdvances(const std::vector<std::string>& aOracleLines) {
    std::vector<std::vector<TPlacedAdvance>> texts;
    std::vector<TPlacedAdvance> pending;
    for (const std::string& line : aOracleLines) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "hb") {
            TPlacedAdvance placed;
            words >> placed.Glyph.Name >> placed.Glyph.X >> placed.Glyph.Y >> placed.Advance;
            pending.push_back(placed);
        } else if (kind == "end") {
            texts.push_back(std::move(pending));
            pending.clear();
        }
    }
    return texts;
}

// Our glyphs of aText in logical order, with the trace off; aLeftToRight as the first segment runs.
std::vector<TPlacedAdvance> OursWithAdvances(TOracleFont& aFont, TGlyphRun& aRun, const std::u16string& aText,
                                             bool& aLeftToRight) {
    aFont.ShapeInto(aRun, aText, false);
    std::vector<TPlacedAdvance> glyphs;
    aLeftToRight = aRun.Count() == 0 || aRun[0]->LTR();
    for (const TScriptSegment* segment : aRun) {
        for (const TGlyphPositioning* record : *segment) {
            glyphs.push_back(
                {{Utf8(record->GlyphName()), RoundToInt(record->Left()), RoundToInt(-record->Base())},
                 record->TotalBaseWidth()});
        }
    }
    return glyphs;
}

// One font of the text-file mode: the lines of its scripts' files, compared with hb-shape and timed.
int CompareTextFile(const TBenchMode& aMode, const TTextFont& aTextFont,
                    const std::filesystem::path& aFolder) {
    if (!aMode.Only.empty() && aMode.Only != aTextFont.Title) {
        return 0;
    }
    std::vector<std::u16string> lines;
    std::vector<std::pair<std::string, size_t>> scriptEnds;
    for (const char* script : aTextFont.Scripts) {
        const std::vector<std::u16string> scriptLines =
            TextFileLines(std::filesystem::path(aMode.Texts) / (std::string(script) + ".txt"));
        lines.insert(lines.end(), scriptLines.begin(), scriptLines.end());
        scriptEnds.emplace_back(script, lines.size());
    }
    const bool timing = aMode.DumpPath.empty() && aMode.TreePath.empty() && aMode.Profile == 0 &&
                        aMode.Phases == 0 && aMode.Agree < 0;
    if (!timing) {
        return Compare(aMode, aTextFont.Title, aTextFont.Path, ScriptTag("latn"), lines, aFolder, true);
    }
    const std::filesystem::path oracle = aFolder / "oracle.py";
    {
        std::ofstream out(oracle);
        out << kShapingOracle;
    }
    const std::filesystem::path input = aFolder / "lines.json";
    {
        std::ofstream out(input);
        out << JsonLines(lines);
    }
    const std::string dump = qm::bench::ReadCommandOutput(std::string(QM_PYTHON) + " " + oracle.string() +
                                                          " " + aTextFont.Path + " real < " + input.string());
    std::vector<std::string> oracleLines;
    std::istringstream stream(dump);
    for (std::string line; std::getline(stream, line);) {
        oracleLines.push_back(line);
    }
    TOracleFont font(oracleLines, ScriptTag("latn"));
    const std::vector<std::vector<TPlacedAdvance>> harfBuzz = HarfBuzzAdvances(oracleLines);
    if (harfBuzz.size() != lines.size()) {
        std::fprintf(stderr, "%s: hb-shape gave %zu results for %zu lines\n", aTextFont.Title,
                     harfBuzz.size(), lines.size());
        return 1;
    }
    TGlyphRun run(&font.F.Font);
    std::string perScript;
    int32_t equal = 0;
    size_t k = 0;
    for (const auto& [script, end] : scriptEnds) {
        int32_t scriptEqual = 0;
        const size_t start = k;
        for (; k < end; ++k) {
            bool leftToRight = true;
            const std::vector<TPlacedAdvance> ours = OursWithAdvances(font, run, lines[k], leftToRight);
            std::vector<TPlacedAdvance> theirs = harfBuzz[k];
            if (!leftToRight) {
                std::reverse(theirs.begin(), theirs.end());
            }
            // A line whose first mark hangs before the line's start is moved right by our line layout,
            // which keeps the ink inside the line; the whole line moved alike is the same shaping.
            if (!ours.empty() && ours.size() == theirs.size()) {
                const int32_t shift = theirs[0].Glyph.X - ours[0].Glyph.X;
                for (TPlacedAdvance& glyph : theirs) {
                    glyph.Glyph.X -= shift;
                }
            }
            if (ours == theirs) {
                ++scriptEqual;
            } else {
                std::fprintf(stderr, "%s: %s line %zu differs from hb-shape: %s\n", aTextFont.Title,
                             script.c_str(), k - start + 1, Utf16ToUtf8(lines[k]).c_str());
            }
        }
        equal += scriptEqual;
        perScript += " " + script + " " + std::to_string(scriptEqual) + "/" + std::to_string(end - start);
    }
    // The timing shapes the lines again and again until they are long enough for hb-shape's figure to
    // stand well above the noise of its processor time.
    std::vector<std::u16string> timed;
    for (size_t characters = 0; characters < kTimedCharacters;) {
        for (const std::u16string& line : lines) {
            timed.push_back(line);
            characters += line.size();
        }
    }
    const std::filesystem::path textPath = aFolder / "lines.txt";
    {
        std::ofstream out(textPath);
        for (const std::u16string& line : timed) {
            out << Utf16ToUtf8(line) << "\n";
        }
    }
    const std::vector<std::string> once = {"hb-shape", "--features=", "--text-file=" + textPath.string(),
                                           aTextFont.Path};
    std::vector<double> ours;
    std::vector<double> oursUntraced;
    std::vector<double> theirs;
    ShapeLines(font, run, timed, true);
    ShapeLines(font, run, timed, false);
    for (int32_t round = 0; round < kRounds; ++round) {
        ours.push_back(TimeOursAsHarfBuzz(font, run, timed, true));
        oursUntraced.push_back(TimeOursAsHarfBuzz(font, run, timed, false));
        const double hbSeconds = HarfBuzzSeconds(once);
        if (hbSeconds < 0) {
            std::fprintf(stderr, "hb-shape could not be timed\n");
            return 1;
        }
        theirs.push_back(hbSeconds);
    }
    const double theirMedian = Median(theirs);
    std::printf("%-18s %3d of %3zu lines equal to hb-shape (%s); ours / hb-shape: trace off %5.2f, on %5.2f "
                "(%zu lines: ours %.2f / %.2f ms, hb-shape %.2f ms)\n",
                aTextFont.Title, equal, lines.size(), perScript.substr(1).c_str(),
                Median(oursUntraced) / theirMedian, Median(ours) / theirMedian, timed.size(),
                Median(oursUntraced) * 1000, Median(ours) * 1000, theirMedian * 1000);
    std::fflush(stdout);
    return 0;
}

// Keeps the calling thread, and the threads and processes it starts from now on, to the processor it
// runs on.
void KeepToThisProcessor() {
    const int processor = ::sched_getcpu();
    if (processor < 0) {
        return;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    if (::sched_setaffinity(0, sizeof(set), &set) != 0) {
        std::fprintf(stderr, "could not keep to processor %d; timing unpinned\n", processor);
    }
}

} // namespace

int main(int argc, char** argv) {
    TBenchMode mode;
    // The options, but for the flag --unpinned.
    std::vector<char*> options(argv, argv + argc);
    const auto unpinned = std::remove_if(options.begin() + 1, options.end(), [](const char* aOption) {
        return std::string(aOption) == "--unpinned";
    });
    const bool pinned = unpinned == options.end();
    options.erase(unpinned, options.end());
    argc = static_cast<int>(options.size());
    argv = options.data();
    if (pinned) {
        KeepToThisProcessor();
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--dump" || option == "--dump-off") {
            mode.DumpPath = argv[i + 1];
            mode.DumpTrace = option == "--dump";
            std::ofstream truncate(mode.DumpPath);
        } else if (option == "--tree") {
            mode.TreePath = argv[i + 1];
            std::ofstream truncate(mode.TreePath);
        } else if (option == "--agree") {
            mode.Agree = std::stoi(argv[i + 1]);
        } else if (option == "--profile" || option == "--profile-real" || option == "--profile-plain") {
            mode.Profile = std::string(argv[i + 1]) == "off" ? 2 : 1;
            mode.ProfileRealOnly = option == "--profile-real";
            mode.ProfilePlainOnly = option == "--profile-plain";
        } else if (option == "--only") {
            mode.Only = argv[i + 1];
        } else if (option == "--phases") {
            mode.Phases = std::string(argv[i + 1]) == "off" ? 2 : 1;
        } else if (option == "--texts") {
            mode.Texts = argv[i + 1];
        } else if (option == "--repeat") {
            mode.Repeat = std::max(1, std::stoi(argv[i + 1]));
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    TShapingUnicodeScope unicode;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm_bench_shaping_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* notoArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
    int result = 0;
    if (!mode.Texts.empty()) {
        for (const TTextFont& textFont : TextFonts()) {
            result |= CompareTextFile(mode, textFont, folder);
        }
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        return result;
    }
    for (const bool real : {false, true}) {
        result |= Compare(mode, "latin", dejaVu, ScriptTag("latn"), LatinLines(), folder, real);
        result |= Compare(mode, "arabic", notoArabic, ScriptTag("arab"), ArabicLines(), folder, real);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}
