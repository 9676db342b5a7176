// Reading and writing CFF outlines beside fontTools, processor time, medians of 5 rounds:
// - decoding every glyph of Cantarell-Regular and of DejaVu Sans redrawn as CFF into fresh layers, the
//   table's parse included, beside TTFont and CharStrings[g].draw(RecordingPen()) of every glyph;
// - encoding and writing the DejaVu Sans CFF glyphs as a table, beside T2CharStringPen, setupCFF and the
//   table's compile.
// DejaVu Sans as CFF is built by the CFF tests' fixture script (tests/sfnt/cff/cff_fixture_fonts.py).
#include "python_peer.h"

#include <sys/resource.h>

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "sfnt/cff/cff_font.h"
#include "sfnt/cff/cff_table.h"
#include "variation/font_masters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using qm::bench::Median5;
using qm::bench::PythonPeerSeconds;

namespace {

// Raw font files are cut into tables by a small directory reader, and the CFF bytes are decoded
// into a new font container, which is then timed, hashed or encoded again. main builds the DejaVu
// fixture first, because every mode reads it, then handles both fonts in one loop and goes on to
// the encoding half unless only decoding was asked for. Advance widths come from hhea and hmtx and
// are set on the decoded font before it is encoded. The temporary folder has to outlast the
// fontTools script, which opens the fixture by path.
std::vector<uint8_t> ReadFileBytes(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads up to four bytes, most significant first: 03 E8 gives 3 * 256 + 232 = 1000. Bytes past the
// end count as zero, so an empty file shows zero tables and TableBytes returns an empty result.
uint32_t BigEndianAt(const std::vector<uint8_t>& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        v = v << 8 | (at + static_cast<size_t>(i) < b.size() ? b[at + static_cast<size_t>(i)] : 0);
    }
    return v;
}

std::vector<uint8_t> TableBytes(const std::vector<uint8_t>& aFile, uint32_t aTag) {
    for (uint32_t t = 0; t < BigEndianAt(aFile, 4, 2); ++t) {
        // The sfnt directory starts after a 12-byte header and has 16 bytes per table, with the
        // offset at byte 8 and the length at byte 12. For t = 2 the record is at 44, the offset at
        // 52 and the length at 56.
        const size_t record = 12 + 16 * static_cast<size_t>(t);
        if (BigEndianAt(aFile, record, 4) == aTag) {
            const size_t offset = BigEndianAt(aFile, record + 8, 4);
            return {aFile.begin() + static_cast<std::ptrdiff_t>(offset),
                    aFile.begin() + static_cast<std::ptrdiff_t>(offset + BigEndianAt(aFile, record + 12, 4))};
        }
    }
    return {};
}

// Every glyph of the font's CFF table drawn into the default-master layers of a new font.
std::unique_ptr<qm::TFontContainer> DecodeAll(const std::vector<uint8_t>& aCFF, int32_t aUnitsPerEm) {
    qm::TTableCFF table(qm::Tag("CFF "));
    // The em size is stored in the head table, not among these bytes, so the caller passes it in
    // and it is set before loading.
    table.fUnitsPerEm = aUnitsPerEm;
    qm::TBytesStream stream(aCFF);
    table.LoadFromStream(stream);
    auto font = std::make_unique<qm::TFontContainer>();
    font->FontMasters()->AddDefault();
    font->SetCapacity(table.GlyphCount());
    for (int32_t g = 0; g < table.GlyphCount(); ++g) {
        qm::TGlyphContainer* glyph = font->AddGlyph();
        glyph->fName = table.GetGlyphName(g);
        table.GetGlyphOutlines(g, nullptr, glyph->Layers()->DefaultMaster());
    }
    return font;
}

// A hash of every glyph's name and outline (bit patterns of the coordinates, on-curve flags, components),
// so that a change to the reader can be shown to leave every drawn glyph as it was.
uint64_t OutlineChecksum(qm::TFontContainer& aFont) {
    uint64_t h = 1469598103934665603ull;
    // Always feeds eight bytes, lowest first, so the result depends on the order of values as well
    // as on the values themselves.
    auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
        }
    };
    auto mixDouble = [&mix](double d) {
        uint64_t bits = 0;
        // Copies the bits instead of converting the number, so even 0.0 turning into -0.0 changes
        // the hash.
        std::memcpy(&bits, &d, sizeof bits);
        mix(bits);
    };
    for (int32_t g = 0; g < aFont.Count(); ++g) {
        qm::TGlyphContainer* glyph = aFont.Items(g);
        for (char16_t c : glyph->fName) {
            mix(c);
        }
        qm::TOutlineElements& elements = glyph->Layers()->DefaultMaster()->Outline()->Elements();
        // The element count goes in before the elements; an element that is neither a path nor a
        // component adds nothing beyond this count.
        mix(static_cast<uint64_t>(elements.Count()));
        for (int32_t e = 0; e < elements.Count(); ++e) {
            qm::TOutlineElement* element = elements.Items(e);
            if (qm::TOutlinePath* path = element->AsPath()) {
                const qm::TContour& contour = path->Contour();
                // The curve kind fills the upper 32 bits and the point count the lower 32, so
                // neither can disturb the other: kind 1 with 12 points gives 0x10000000C.
                mix(static_cast<uint64_t>(contour.BezierCurve()) << 32 |
                    static_cast<uint32_t>(contour.Count()));
                mix(contour.Closed() ? 1 : 0);
                for (const qm::TTrueTypePoint* p : contour) {
                    mixDouble(p->Coordinate.X);
                    mixDouble(p->Coordinate.Y);
                    mix(p->OnCurve ? 1 : 0);
                    mix(p->Flags.Contains(qm::TTrueTypePointFlag::ttpfSelected) ? 1 : 0);
                }
            } else if (qm::TOutlineComponent* component = element->AsComponent()) {
                mix(component->CompositeMember().GlyphIndexOrg);
                mixDouble(component->CompositeMember().offsetX);
                mixDouble(component->CompositeMember().offsetY);
            }
        }
    }
    return h;
}

// The glyphs of aFont encoded and written as a CFF table.
void EncodeAll(qm::TFontContainer& aFont, qm::TMemoryStream& aOut) {
    qm::TTableCFF table(qm::Tag("CFF "));
    qm::TCFFFontEntry* entry = table.CFFFont().AddEntry();
    entry->fFontName = u"DejaVuSans";
    entry->fFontContainer = &aFont;
    // Maps the 2048-unit em of DejaVu Sans to 1, so 1024 units become 0.5. The scale is fixed
    // here, so a font with another em size needs another value.
    qm::ScaleMatrix(entry->Matrix2, 1.0 / 2048, 1.0 / 2048);
    for (int32_t g = 0; g < aFont.Count(); ++g) {
        // Names are added in glyph order, so that entry g of the character set belongs to glyph g.
        entry->fCharSet->Add(aFont.Items(g)->fName);
    }
    table.SaveToStream(aOut);
}

// Applies the step of OutlineChecksum once per byte; empty data returns the starting value.
uint64_t BytesChecksum(const uint8_t* aData, int64_t aSize) {
    uint64_t h = 1469598103934665603ull;
    for (int64_t i = 0; i < aSize; ++i) {
        h = (h ^ aData[i]) * 1099511628211ull;
    }
    return h;
}

std::string Peer(const char* aMode, const std::string& aFont) {
    // The quotes keep paths with spaces as single arguments in the shell.
    return std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/cff_peer.py' " + aMode + " '" + aFont +
           "'";
}

} // namespace

// Arguments: none (the comparison with fontTools), "checksum" (the outline hash of both fonts and the
// hash of the written DejaVu Sans CFF table),
// "decode N [PART]" (N decoding rounds of both fonts, or of the one whose path holds PART, and nothing
// else, for a profiler).
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm_bench_cff";
    std::filesystem::create_directories(folder);
    const std::string dejaVuCFF = (folder / "DejaVuSansCFF.otf").string();
    const std::string build = std::string(QM_PYTHON) + " '" + QM_TESTS_DIR +
                              "/sfnt/cff/cff_fixture_fonts.py' dejavu '" + dejaVuCFF +
                              "' /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (std::system(build.c_str()) != 0) {
        std::fprintf(stderr, "cannot build %s\n", dejaVuCFF.c_str());
        return 1;
    }
    // Table tags are their four ASCII characters packed into one number; "CFF" is padded with a
    // space, the final 0x20.
    constexpr uint32_t kCFF = 0x43464620, kHead = 0x68656164, kHhea = 0x68686561, kHmtx = 0x686D7478;
    bool ok = true;
    for (const std::string& path :
         {std::string("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"), dejaVuCFF}) {
        const std::vector<uint8_t> file = ReadFileBytes(path);
        const std::vector<uint8_t> cff = TableBytes(file, kCFF);
        const int32_t unitsPerEm = static_cast<int32_t>(BigEndianAt(TableBytes(file, kHead), 18, 2));
        if (mode == "checksum") {
            std::printf("checksum %-62s %016llx\n", path.c_str(),
                        static_cast<unsigned long long>(OutlineChecksum(*DecodeAll(cff, unitsPerEm))));
            continue;
        }
        if (mode == "decode") {
            if (argc > 3 && path.find(argv[3]) == std::string::npos) {
                continue;
            }
            // Without a count there is one round; atoi gives 0 for text that is not a number, so
            // then none runs.
            for (int k = argc > 2 ? std::atoi(argv[2]) : 1; k > 0; --k) {
                rusage before{}, after{};
                ::getrusage(RUSAGE_SELF, &before);
                // The returned font is dropped at the end of this statement, so freeing it is
                // counted in the round too.
                DecodeAll(cff, unitsPerEm);
                ::getrusage(RUSAGE_SELF, &after);
                auto ms = [](const timeval& a, const timeval& b) {
                    // The microsecond part may be negative and still adds up: from 1.999900 s to
                    // 2.000100 s is 1000 - 999.8 = 0.2 ms.
                    return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_usec - a.tv_usec) * 1e-3;
                };
                std::fprintf(stderr, "round: user %.3f ms, system %.3f ms, %ld page faults\n",
                             ms(before.ru_utime, after.ru_utime), ms(before.ru_stime, after.ru_stime),
                             after.ru_minflt - before.ru_minflt);
            }
            continue;
        }
        const double ours = Median5([&] { DecodeAll(cff, unitsPerEm); });
        const double fontTools = PythonPeerSeconds(Peer("decode", path));
        std::printf("decode %-62s ours %8.3f ms   fontTools %8.3f ms   fontTools/ours %.1f\n", path.c_str(),
                    ours * 1e3, fontTools * 1e3, ours > 0 ? fontTools / ours : 0.0);
        // A peer without a positive time makes the exit code 1, but the remaining measurements are
        // still made and printed.
        ok = ok && fontTools > 0;
    }
    if (mode == "decode") {
        std::filesystem::remove_all(folder);
        return 0;
    }
    const std::vector<uint8_t> file = ReadFileBytes(dejaVuCFF);
    const std::vector<uint8_t> hhea = TableBytes(file, kHhea);
    const std::vector<uint8_t> hmtx = TableBytes(file, kHmtx);
    std::unique_ptr<qm::TFontContainer> font =
        DecodeAll(TableBytes(file, kCFF), static_cast<int32_t>(BigEndianAt(TableBytes(file, kHead), 18, 2)));
    const int32_t metrics = static_cast<int32_t>(BigEndianAt(hhea, 34, 2));
    for (int32_t g = 0; g < font->Count(); ++g) {
        // An hmtx record is four bytes, the advance first. Glyphs beyond the last record share its
        // advance: with 3 records, glyph 7 uses record 2, at byte 8.
        font->Items(g)->Layers()->DefaultMaster()->Metrics()->InitAW(
            BigEndianAt(hmtx, 4 * static_cast<size_t>(std::min(g, metrics - 1)), 2));
    }
    if (mode == "checksum") {
        qm::TMemoryStream out;
        EncodeAll(*font, out);
        std::printf("written  %-62s %016llx (%lld bytes)\n", dejaVuCFF.c_str(),
                    static_cast<unsigned long long>(BytesChecksum(out.Memory(), out.Size())),
                    static_cast<long long>(out.Size()));
        std::filesystem::remove_all(folder);
        return 0;
    }
    int64_t written = 0;
    const double ours = Median5([&] {
        // A new stream each round, so every round pays for growing its memory and none appends to
        // the output of the last.
        qm::TMemoryStream out;
        EncodeAll(*font, out);
        written = out.Size();
    });
    const double fontTools = PythonPeerSeconds(Peer("encode", dejaVuCFF));
    std::printf(
        "encode and write %-52s ours %8.3f ms   fontTools %8.3f ms   fontTools/ours %.1f   (%lld bytes)\n",
        dejaVuCFF.c_str(), ours * 1e3, fontTools * 1e3, ours > 0 ? fontTools / ours : 0.0,
        static_cast<long long>(written));
    std::filesystem::remove_all(folder);
    // Only missing fontTools times fail the run; a slow result of our own does not.
    return ok && fontTools > 0 ? 0 : 1;
}
