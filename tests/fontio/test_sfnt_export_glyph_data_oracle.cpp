// What the exporter writes of each glyph beyond its outline, judged by fontTools: the glyph names of a
// post table (a font needing more stored names than version 2.0 can index is written as version 3.0, never
// with names wrapped onto others) and the glyf component flags the document kept from the font read.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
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

constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class SfntExportGlyphData : public qm::testing::TTempFolderTest {
protected:
    // The font written as TrueType with production glyph names, every glyph kept.
    std::filesystem::path Export(TFontContainer& aFont) {
        TCustomTTFExportOptions options;
        options.ExportVar = TExportVar::evSingleInstance;
        options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
        TAppSettings settings;
        settings.FontExportExcludeUnusedGlyphs = false;
        TOpenTypeExporter exporter(&aFont, &options, nullptr);
        exporter.SetAppSettings(&settings);
        exporter.PrepareSingleInstance();
        TBytesStream output;
        exporter.SaveToStream(output);
        const std::filesystem::path out = fRoot / "out.ttf";
        const std::vector<uint8_t> written = output.Bytes();
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
        return out;
    }
};

std::string Warnings() {
    const TStringList warnings = TWarningCollector::Warnings();
    std::u16string all;
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        all += warnings[i] + u"\n";
    }
    return Utf16ToUtf8(all);
}

// fontTools' view of the post table: its version, and of the glyph order the names that are not the
// glyphs' own after .notdef and space (the document's "g<index>", or with version 3.0 the "glyph<index>"
// fontTools makes up).
constexpr char kPostNamesOracle[] = R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1], checkChecksums=2)
order = font.getGlyphOrder()
version = font['post'].formatType
wrong = [i for i, n in enumerate(order)
         if i > 1 and n not in ('g%d' % i, 'glyph%05d' % i)]
print(version, len(order), len(set(order)), wrong[:3])
)";

TEST_F(SfntExportGlyphData, GlyphNamesPastWhatPostCanStoreMakeAVersionThreeTable) {
    // 258 standard names plus 65,278 stored ones: after .notdef and space, each glyph "g<index>" needs
    // its own stored name.
    constexpr int32_t kStored = 65535 - 258 + 1;
    for (const auto& [glyphs, expected] : std::vector<std::pair<int32_t, std::string>>{
             {kStored + 2, "2.0 65280 65280 []"}, {kStored + 3, "3.0 65281 65281 []"}}) {
        TWarningCollector::Clear();
        TFontContainer font;
        font.Init(false, 0);
        font.GlobalMetrics()->FontName().SetDefaultName(u"Many Names");
        font.RunInsideUpdate(false, [&] {
            while (font.Count() < glyphs) {
                TGlyphContainer* glyph = font.AddGlyph();
                glyph->SetName(u"g" + IntToStr(glyph->GlyphIndex()));
            }
        });
        ASSERT_EQ(font.Count(), glyphs);
        ASSERT_EQ(font.Items(1)->Name(), u"space");
        const std::filesystem::path out = Export(font);
        const std::vector<std::string> verdict =
            qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kPostNamesOracle, {out.string()}));
        EXPECT_EQ(verdict, std::vector<std::string>{expected}) << glyphs << " glyphs";
        const bool warned =
            Warnings().find("The font \"Many Names\" has 65279 glyph names that a 'post' "
                            "table must store, more than the 65278 it can") != std::string::npos;
        EXPECT_EQ(warned, glyphs > kStored + 2) << Warnings();
    }
}

// The component flags fontTools reads, glyph by glyph, that the document keeps from the font read:
// ROUND_XY_TO_GRID, SCALED_COMPONENT_OFFSET and UNSCALED_COMPONENT_OFFSET (USE_MY_METRICS the export
// sets anew, from the metrics).
constexpr char kComponentFlagsOracle[] = R"(
import sys
from fontTools.ttLib import TTFont
KEPT = 0x0004 | 0x0800 | 0x1000
def flags(path):
    font = TTFont(path)
    glyf = font['glyf']
    return {i: [c.flags & KEPT for c in glyf[n].components]
            for i, n in enumerate(font.getGlyphOrder()) if glyf[n].isComposite()}
source, ours = flags(sys.argv[1]), flags(sys.argv[2])
rounded = sum(1 for v in source.values() for f in v if f & 0x0004)
differ = [i for i in source if source[i] != ours.get(i)]
print('composites %d, rounded components %s, differ %d %s' %
      (len(source), 'some' if rounded > 0 else 'none', len(differ), differ[:5]))
)";

TEST_F(SfntExportGlyphData, ComponentFlagsAreThoseRead) {
    if (!std::filesystem::exists(kDejaVu)) {
        GTEST_SKIP() << kDejaVu << " is not installed";
    }
    // DejaVu Sans rounds the offsets of most of its components to the grid and marks some offsets as
    // unscaled.
    TFontContainer font;
    TOpenTypeImporter(&font).ImportFromFile(Utf8ToUtf16(kDejaVu));
    const std::filesystem::path out = Export(font);
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonScript(kComponentFlagsOracle, {kDejaVu, out.string()}));
    ASSERT_EQ(verdict.size(), 1u);
    EXPECT_NE(verdict[0].find("rounded components some, differ 0 []"), std::string::npos) << verdict[0];
}

} // namespace
} // namespace QM_UNITY_ID
