// Layout source text of imported fonts beside fontTools writing the same layout as XML (saveXML of
// GDEF, GSUB and GPOS, the tables decompiled outside the timing). Each side counts processor time, the
// median of five rounds; each of our rounds writes the whole feature set of the font imported once.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/writers/otlfd_writer.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using qm::bench::Median5;
using qm::bench::PythonPeerSeconds;

namespace {

using namespace qm;

constexpr const char* kFonts[] = {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                  "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"};

std::unique_ptr<TFontContainer> ImportFont(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto font = std::make_unique<TFontContainer>();
    TOpenTypeImporter importer(font.get());
    TBytesStream input(bytes);
    importer.ImportFromStream(input, TImportContext::Normal);
    return font;
}

// One language's writer over the whole set; the characters written.
struct TWriterCase {
    const char* Name;
    std::function<size_t(TOpenTypeFeatureSet*)> Write;
};

const std::vector<TWriterCase> kCases{
    {"otlfd text",
     [](TOpenTypeFeatureSet* aSet) {
         TOTLFDDecompiler writer(aSet, u"", u"");
         return writer.DecompileAll().size();
     }},
};

} // namespace

int main() {
    bool allRan = true;
    for (const char* path : kFonts) {
        std::unique_ptr<TFontContainer> font = ImportFont(path);
        TOpenTypeFeatureSet* set = font->FeatureSet();
        const double peer = PythonPeerSeconds(std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                              "/layout_writers_peer.py' '" + path + "'");
        allRan = allRan && peer > 0;
        std::printf("%s: %d lookups; median of 5 rounds (processor time)\n", path, set->Lookups()->Count());
        for (const TWriterCase& c : kCases) {
            size_t characters = 0;
            const double ours = Median5([&]() { characters = c.Write(set); });
            std::printf("  %-12s %8zu characters   ours %9.3f ms   fontTools saveXML %9.3f ms   "
                        "fontTools/ours %7.1f\n",
                        c.Name, characters, ours * 1e3, peer * 1e3, ours > 0 ? peer / ours : 0.0);
        }
    }
    return allRan ? 0 : 1;
}
