// The VOLT source writer.
//
// The VOLT text of DejaVu Sans's layout, as imported: our writer's whole document beside fontTools'
// voltLib parsing the same text. Each side counts processor time, the median of five rounds; each of
// our rounds writes the whole feature set of the font imported once.

#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/writers/volt_writer.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

int main() {
    using namespace qm;
    const char* const path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(path));
    TOpenTypeFeatureSet* set = font.FeatureSet();

    std::u16string text;
    const double ours = bench::Median5([&] {
        TVOLTDecompiler writer(set, u"", u"");
        text = writer.DecompileAll();
    });

    char textPath[] = "/tmp/bench_volt_writer_XXXXXX";
    const int fd = ::mkstemp(textPath);
    if (fd < 0) {
        std::printf("cannot write the text for the peer\n");
        return 1;
    }
    ::close(fd);
    std::ofstream(textPath, std::ios::binary) << Utf16ToUtf8(text);
    const double peer = bench::PythonPeerSeconds(std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                                 "/volt_writer_peer.py' '" + textPath + "'");
    std::remove(textPath);

    std::printf("%s: %d lookups, %zu characters of VOLT text; median of 5 rounds (processor time)\n", path,
                set->Lookups()->Count(), text.size());
    std::printf("  our writer %9.3f ms   voltLib parse %9.3f ms   voltLib/ours %7.1f\n", ours * 1e3,
                peer * 1e3, ours > 0 ? peer / ours : 0.0);
    return peer > 0 ? 0 : 1;
}
