// The OS/2 range words of Gentium Plus: AutoCalcCharRanges (the four Unicode range words and the two
// code-page words, with the program's Unicode data and code-page tables) beside fontTools'
// recalcUnicodeRanges (the Unicode range bits alone) on the same font, its cmap decompiled before the
// clock starts. Both sides count processor time, the median of 5 rounds of one run each, after a first
// call (timed on its own) that reads the code-page tables.
#include "python_peer.h"

#include "fontcontainer/code_page_ranges.h"
#include "fontcontainer/font_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/table_records.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontio/sfnt_importer.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kFont[] = "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf";

} // namespace

int main() {
    qm::TdmGlobalNon data(
        std::vector<std::u16string>{qm::Utf8ToUtf16(QM_BENCH_SOURCE_DIR "/../resources/data")});
    data.InitFontData();

    qm::TFontContainer font;
    {
        qm::TOpenTypeImporter importer(&font);
        qm::TMemoryStream stream;
        stream.LoadFromFile(qm::Utf8ToUtf16(kFont));
        stream.SetPosition(0);
        importer.ImportFromStream(stream, qm::TImportContext::Normal);
    }
    const uint32_t storedCodePages = font.GlobalMetrics()->fCodePageRange1;
    // The first call reads the code-page tables; later ones reuse them while their bytes stay the same.
    const double firstStart = qm::bench::ProcessSeconds();
    font.AutoCalcCharRanges();
    const double first = qm::bench::ProcessSeconds() - firstStart;
    const double ours = qm::bench::Median5([&] {
        font.GlobalMetrics()->fCodePageRange1 = storedCodePages;
        font.AutoCalcCharRanges();
    });
    const qm::TGlobalMetrics& m = *font.GlobalMetrics();
    const double unicodeRanges = qm::bench::Median5([&] { font.CalculatedUnicodeRanges(); });
    const double codePages = qm::bench::Median5([&] {
        qm::CodePages().CalculatedCodePageRange1(font, storedCodePages);
        qm::CodePages().CalculatedCodePageRange2(font);
    });

    const std::string peerCommand =
        std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/char_ranges_peer.py' '" + kFont + "'";
    const double fonttools = qm::bench::PythonPeerSeconds(peerCommand);

    std::printf("%d glyphs; Unicode ranges %08X %08X %08X %08X, code pages %08X %08X\n", font.Count(),
                m.fUnicodeRange1, m.fUnicodeRange2, m.fUnicodeRange3, m.fUnicodeRange4, m.fCodePageRange1,
                m.fCodePageRange2);
    std::printf("AutoCalcCharRanges vs recalcUnicodeRanges   ours %8.3f ms   fontTools %8.3f ms   "
                "ours/fontTools %.2f (processor time, medians of 5)\n",
                ours * 1e3, fonttools * 1e3, fonttools > 0 ? ours / fonttools : 0.0);
    std::printf("  of which the Unicode range words %.3f ms, the code-page words %.3f ms; the first call, "
                "reading the code-page tables, %.3f ms\n",
                unicodeRanges * 1e3, codePages * 1e3, first * 1e3);
    return fonttools > 0 ? 0 : 1;
}
