/*
 * Works out left and right side bearings group by group and writes them into the creator's result
 * list. Each group is a chain: a mean over values already found is handed to the calculation of
 * the opposite side, whose results supply the mean for the next one. The order of the steps in Run
 * is therefore part of the algorithm. Meanwhile the engine calls back into the thread for progress
 * and stop queries, and a last pass limits extreme values and evens out symmetric glyphs.
 */
#include "autobuild/metrics/optical_metrics_thread.h"

#include "autobuild/metrics/optical_metrics.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontdata/unicode/script_tags.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/shaping/unicode_scripts.h"

#include <utility>

namespace qm {

namespace {

// Progress bands of the steps, in percent.
constexpr double kOpticalStepBands[] = {0, 15, 20, 30, 35, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 100};

// The engine's handlers for the length of a run, the earlier ones restored afterwards.
class TOpticalEngineHandlers {
public:
    // The earlier handlers are copied in the initialiser list, before the body replaces them. Only
    // a reference to the engine is kept, so the engine must outlive this object.
    TOpticalEngineHandlers(TOpticalMetrics& aEngine, TProgressEvent aProgress, TCheckTerminatedEvent aCheck)
        : fEngine(aEngine), fProgress(aEngine.OnProgress()), fCheck(aEngine.OnCheckTerminated()) {
        aEngine.SetOnProgress(std::move(aProgress));
        aEngine.SetOnCheckTerminated(std::move(aCheck));
    }
    TOpticalEngineHandlers(const TOpticalEngineHandlers&) = delete;
    TOpticalEngineHandlers& operator=(const TOpticalEngineHandlers&) = delete;
    ~TOpticalEngineHandlers() {
        fEngine.SetOnProgress(std::move(fProgress));
        fEngine.SetOnCheckTerminated(std::move(fCheck));
    }

private:
    TOpticalMetrics& fEngine;
    TProgressEvent fProgress;
    TCheckTerminatedEvent fCheck;
};

// The Latin letters of the font beyond a-z and A-Z, by the first code point of each glyph in glyph order.
struct TOpticalRunLetters {
    TCharList BasicCapitals;
    TCharList BasicLowercase;
    TCharList BasicLetters;
    TCharList LatinCapitals;
    TCharList LatinLowercase;
};

// Glyphs without a positive first code point are skipped. The ASCII tests come first, so A-Z and
// a-z never reach the Latin lists; U+00C9, for example, passes on to the script test and lands in
// LatinCapitals. Without the global script or name tables both Latin lists stay empty.
void CollectOpticalRunLetters(TFontContainer& aFont, TOpticalRunLetters& aLetters) {
    for (int32_t i = 0; i < aFont.Count(); ++i) {
        const TGlyphContainer* glyph = aFont.Items(i);
        const int32_t c = glyph != nullptr ? glyph->FirstCodePoint() : -1;
        if (c <= 0) {
            continue;
        }
        if (c >= 'A' && c <= 'Z') {
            aLetters.BasicCapitals.Add(c);
            aLetters.BasicLetters.Add(c);
        } else if (c >= 'a' && c <= 'z') {
            aLetters.BasicLowercase.Add(c);
            aLetters.BasicLetters.Add(c);
        } else if (GlobalUnicodeScripts != nullptr &&
                   GlobalUnicodeScripts->GetScript(c) == TOpenTypeScriptTag(ScriptTag("latn"))) {
            const TUnicodeMapping* data =
                GlobalUnicodeNames != nullptr ? GlobalUnicodeNames->GetUnicodeCodePointInfo(c) : nullptr;
            if (data == nullptr) {
                continue;
            }
            // Latin letters of another category, such as the titlecase U+01C5, go into neither
            // list and get no side bearings from the Latin steps.
            if (data->GeneralCategory == TGeneralCategory::gcUppercaseLetter) {
                aLetters.LatinCapitals.Add(c);
            } else if (data->GeneralCategory == TGeneralCategory::gcLowercaseLetter) {
                aLetters.LatinLowercase.Add(c);
            }
        }
    }
}

} // namespace

TOpticalMetricsThread::TOpticalMetricsThread() : TProgressThreadEx(u"TOpticalMetricsThread") {}

// Stopping belongs in this destructor: once the derived part is destroyed, a virtual call to
// DoWork no longer reaches this class.
TOpticalMetricsThread::~TOpticalMetricsThread() {
    StopThread();
}

void TOpticalMetricsThread::DoWork() {
    Run();
}

void TOpticalMetricsThread::ExecuteByPennorim() {
    Run();
}

// The engine asks this before each pair through its stop handler, so it must stay cheap.
bool TOpticalMetricsThread::StopRequested() {
    bool abort = false;
    CheckAbort(this, abort);
    return abort || Terminated();
}

// Both OpticalMetrics and vCharMetricsList must be set beforehand; they are dereferenced without a
// test.
void TOpticalMetricsThread::Run() {
    TOpticalMetrics& engine = *OpticalMetrics;
    TCharMetricsObjectList& list = *vCharMetricsList;
    engine.SetRasterHeight(100);
    engine.SetRasterHeight(400);
    // The lambdas hold this, so they must not stay in the engine after the run; the named object
    // removes them on every way out, including the early return and an exception.
    const TOpticalEngineHandlers handlers(
        engine,
        [this](TOpticalMetrics*, const std::u16string& aAction, double aProgress) {
            ReportProgress(aAction, RoundToInt(aProgress), false);
        },
        [this](TOpticalMetrics*, bool& aDoTerminate) { aDoTerminate = StopRequested(); });
    engine.Clear();

    TFontContainer& font = *engine.FontContainer();
    TOpticalRunLetters letters;
    CollectOpticalRunLetters(font, letters);
    TCharList left;
    TCharList right;

    left.NewRange('a', 'z');
    right.NewRange('a', 'z');
    // No lowercase side is known yet, so the chain starts from the pair values alone: their mean
    // gives the left sides, and the mean of those gives the right sides.
    int32_t avgR =
        engine.CalcAvgRSBByKernMetrics(list, left, right, kOpticalStepBands[0], kOpticalStepBands[1]);
    engine.CalcFreqLSB(list, left, right, avgR, kOpticalStepBands[1], kOpticalStepBands[2]);
    int32_t avgL = engine.CalcAvgLSB(list, right);
    engine.CalcFreqRSB(list, left, right, avgL, kOpticalStepBands[2], kOpticalStepBands[3]);

    left.NewRange('A', 'Z');
    right.NewRange('A', 'Z');
    const int32_t capAvg =
        engine.CalcAvgRSBByKernMetrics(list, left, right, kOpticalStepBands[3], kOpticalStepBands[4]);
    // The right sides of the capitals are measured against both cases, as a capital is often
    // followed by a lowercase letter. The list then shrinks to A-Z again, so that CalcLSB sets
    // only capitals and leaves the finished lowercase left sides alone.
    right.AddRange('a', 'z');
    engine.CalcRSB(list, left, right, capAvg, kOpticalStepBands[4], kOpticalStepBands[5]);
    right.NewRange('A', 'Z');
    avgR = engine.CalcAvgRSB(list, left);
    engine.CalcLSB(list, left, right, avgR, kOpticalStepBands[5], kOpticalStepBands[6]);

    // When the digits are left alone, progress jumps from 50 to 65 percent.
    if (engine.fFigures != 2) {
        left.NewRange('0', '9');
        right.NewRange('0', '9');
        const int32_t avg =
            engine.CalcAvgRSBByKernMetrics(list, left, right, kOpticalStepBands[6], kOpticalStepBands[7]);
        engine.CalcLSB(list, left, right, avg, kOpticalStepBands[7], kOpticalStepBands[8]);
        avgL = engine.CalcAvgLSB(list, right);
        engine.CalcRSB(list, left, right, avgL, kOpticalStepBands[8], kOpticalStepBands[9]);
        // A stopped run leaves the digits as far as they were measured.
        if (engine.fFigures == 0 && !StopRequested()) {
            engine.CalculateTabularFigures(list);
        }
    }

    left.NewRange('a', 'z');
    left.AddRange('A', 'Z');
    right.NewRange(0x21, 0x2F);
    right.AddRange(0x3A, 0x40);
    right.Add(0xA9);
    right.Add(0x20AC);
    const int32_t avg =
        engine.CalcAvgRSBByKernMetrics(list, left, right, kOpticalStepBands[9], kOpticalStepBands[10]);
    engine.CalcLSB(list, left, right, avg, kOpticalStepBands[9], kOpticalStepBands[10]);
    // Here left still holds the letters, whose left sides come from the earlier steps. The swapped
    // lists in the next call put the symbols first in each pair, so their right sides are set and
    // the letters keep theirs.
    avgL = engine.CalcAvgLSB(list, left);
    engine.CalcRSB(list, right, left, avgL, kOpticalStepBands[10], kOpticalStepBands[11]);

    avgR = engine.CalcAvgRSB(list, letters.BasicCapitals);
    engine.CalcLSB(list, letters.BasicCapitals, letters.LatinCapitals, avgR, kOpticalStepBands[11],
                   kOpticalStepBands[12]);
    avgL = engine.CalcAvgLSB(list, letters.BasicLetters);
    engine.CalcRSB(list, letters.LatinCapitals, letters.BasicLetters, avgL, kOpticalStepBands[12],
                   kOpticalStepBands[13]);
    avgR = engine.CalcAvgRSB(list, letters.BasicLetters);
    engine.CalcLSB(list, letters.BasicLetters, letters.LatinLowercase, avgR, kOpticalStepBands[13],
                   kOpticalStepBands[14]);
    avgL = engine.CalcAvgLSB(list, letters.BasicLowercase);
    engine.CalcRSB(list, letters.LatinLowercase, letters.BasicLowercase, avgL, kOpticalStepBands[14],
                   kOpticalStepBands[15]);

    // A half-measured entry may still have 0 on one side; the symmetry rule would turn 40 and 0
    // into 20 and 20.
    if (StopRequested()) {
        return;
    }
    for (int32_t i = 0; i < list.Count(); ++i) {
        TCharMetrics& entry = *list.Items(i);
        const int32_t glyphIndex = font.GlyphIndexByCodepoint(entry.CodePoint);
        const TCharacterRaster* raster = glyphIndex >= 0 ? engine.RasterByGlyphIndex(glyphIndex) : nullptr;
        if (raster == nullptr) {
            continue;
        }
        // Side bearings that would overlap the glyph by more than three quarters of its ink are reset.
        const double limit = 0.75 * raster->fOutlineWidth;
        // With an outline width of 400 the limit is 300: sides of -200 and -150 overlap by 350, so
        // both become 50.
        if (-entry.lsb - entry.rsb > limit) {
            entry.lsb = 50;
            entry.rsb = 50;
        } else {
            // A single side can pass the limit only when the other is positive: -320 and 40 sum to
            // an overlap of 280, so just the left side becomes 50.
            if (entry.lsb < 0 && -entry.lsb > limit) {
                entry.lsb = 50;
            }
            if (entry.rsb < 0 && -entry.rsb > limit) {
                entry.rsb = 50;
            }
        }
        // This comes after the limits so that a reset value enters the mean: 50 and 41 give 45,
        // the integer division dropping the half.
        if (raster->fSymmetric > 0.9) {
            entry.lsb = (entry.lsb + entry.rsb) / 2;
            entry.rsb = entry.lsb;
        }
    }
}

} // namespace qm
