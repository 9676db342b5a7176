// The orders of the whole glyph list at full size: member 0 of Noto Sans CJK Regular (65,535 glyphs),
// imported with automatic glyph names as the editor opens fonts, sorted by each of the six orders. The
// recommended order builds every glyph's key (twice, with the colour-layer pass) and sorts twice; the
// goal is under 0.3 s. Each figure is the median processor time of five rounds; every round starts from
// the font's own glyph order (restored by the explicit reorder, untimed), the explicit reorder itself
// from the recommended order.

#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/view_states.h"
#include "fontdata/records/table_records.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontio/sfnt_importer.h"
#include "foundation/system_utils.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr char kNotoSansCJK[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The offset of the collection's first member's table directory; -1 when it lists none.
int64_t FirstMemberOffset(qm::TMemoryStream& aStream) {
    aStream.SetPosition(0);
    if (!qm::IsCollectionAt(aStream)) {
        return 0;
    }
    qm::TCollectionDirectory collection;
    if (!qm::ReadCollectionDirectory(aStream, collection).empty() ||
        collection.TableDirectoryOffsets.empty()) {
        return -1;
    }
    return collection.TableDirectoryOffsets[0];
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qm::TdmGlobalNon module({qm::TSystemUtils::ProgramDataFolder() + u"/data"});
    module.InitFontData();

    qm::TMemoryStream stream;
    stream.LoadFromFile(qm::Utf8ToUtf16(kNotoSansCJK));
    const int64_t offset = FirstMemberOffset(stream);
    if (offset < 0) {
        std::fprintf(stderr, "%s: no first member\n", kNotoSansCJK);
        return 1;
    }
    qm::TFontContainer font;
    qm::TOpenTypeImporter importer(&font);
    importer.SetFixGlyphNames(qm::TFixGlyphNames::fgnAlways);
    stream.SetPosition(offset);
    importer.ImportFromStream(stream, qm::TImportContext::Normal);

    // The font's own order, to come back to before every round.
    for (int32_t i = 0; i < font.Count(); ++i) {
        font.Items(i)->fGlyphReorderIndex = i;
    }
    const auto ownOrder = [&] { font.SortGlyphs(qm::TGlyphSortBy::gsbGlyphReorderIndex); };
    std::printf("%s member 0: %d glyphs\n", kNotoSansCJK, font.Count());

    struct TOrder {
        const char* Name;
        qm::TGlyphSortBy SortBy;
    };
    const TOrder orders[] = {
        {"recommended (keys + two sorts)", qm::TGlyphSortBy::gsbRecommended},
        {"code point", qm::TGlyphSortBy::gsbCodepoint},
        {"name", qm::TGlyphSortBy::gsbName},
        {"glyph type", qm::TGlyphSortBy::gsbGlyphType},
        {"alphanumeric", qm::TGlyphSortBy::gsbAlphanumeric},
    };
    double recommended = 0;
    for (const TOrder& order : orders) {
        const double seconds = qm::bench::Median5([&] { font.SortGlyphs(order.SortBy); }, ownOrder);
        if (order.SortBy == qm::TGlyphSortBy::gsbRecommended) {
            recommended = seconds;
        }
        std::printf("SortGlyphs %-32s %9.3f ms\n", order.Name, seconds * 1e3);
    }
    const double keys = qm::bench::Median5([&] { font.BuildRecommendedSortNames(); }, ownOrder);
    std::printf("BuildRecommendedSortNames alone            %9.3f ms\n", keys * 1e3);
    const double reorder =
        qm::bench::Median5(ownOrder, [&] { font.SortGlyphs(qm::TGlyphSortBy::gsbRecommended); });
    std::printf("SortGlyphs %-32s %9.3f ms\n", "explicit reorder index", reorder * 1e3);
    std::printf("recommended order of %d glyphs: %.3f s (goal < 0.3 s): %s\n", font.Count(), recommended,
                recommended < 0.3 ? "met" : "missed");
    return 0;
}
