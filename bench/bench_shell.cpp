// The application shell's start-up costs: the language files of the "Lang" folder (20 languages of
// 5,000 entries each, the target is under 100 ms for all of them).
#include "shell/language_files.h"

#include "rtl/strings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder of language files in the exporters' form: snippets, form texts with hints and list items,
// and number snippets with their plural forms.
class TLanguageFolder {
public:
    TLanguageFolder(int aLanguages, int aEntries) {
        std::string pattern = (fs::temp_directory_path() / "qm_bench_lang_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        fFolder = pattern;
        for (int language = 0; language < aLanguages; ++language) {
            const std::string code = "l" + std::to_string(language) + "-XY";
            std::ofstream out(fFolder / ("lang." + code), std::ios::binary);
            out << "; Language file\n_meta.locale = \"" << code << "\";\n_meta.language = \"Language "
                << language << "\";\n_meta.pluralforms = \"form3e\";\n";
            // One entry a line, in the mix of the exporters' files.
            for (int entry = 0; entry < aEntries; ++entry) {
                const int form = entry % 91;
                switch (entry % 5) {
                case 0:
                    out << "Snippets.Category" << entry % 37 << ".Text" << entry << " = \"Übersetzter Text "
                        << entry << " mit %s und \\\"Zitat\\\"\";\n";
                    break;
                case 1:
                    out << "Forms.Form" << form << ".Control" << entry << " = \"Beschriftung " << entry
                        << "\";\n";
                    break;
                case 2:
                    out << "Forms.Form" << form << ".Control" << entry - 1 << ".Hint = \"Hinweis\\nzwei\";\n";
                    break;
                case 3:
                    out << "Forms.Form" << form << ".List" << entry << ".Items[0] = \"Eins\";\n";
                    break;
                default:
                    out << "NumberSnippets.Count" << entry << ".Forms[0] = \"%d Ding\";\n";
                }
            }
        }
    }
    ~TLanguageFolder() {
        std::error_code ec;
        fs::remove_all(fFolder, ec);
    }
    std::u16string Path() const { return qm::Utf8ToUtf16(fFolder.string()); }

private:
    fs::path fFolder;
};

void BM_LoadLanguageFiles(benchmark::State& state) {
    const TLanguageFolder folder(20, 5000);
    for (auto _ : state) {
        auto translations = std::make_unique<qm::TTranslations>();
        translations->Load(folder.Path(), u"de-DE");
        benchmark::DoNotOptimize(translations->Count());
        // Only the loading counts: the list lives for the rest of the run.
        state.PauseTiming();
        translations.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLanguageFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
