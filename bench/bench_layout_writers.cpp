// The layout source writers.
//
// Layout source text (otlfd, feature file) of imported fonts beside fontTools writing the same layout
// as XML (saveXML of GDEF, GSUB and GPOS, the tables decompiled outside the timing). Each side counts
// processor time, the median of five rounds; each of our rounds writes the whole feature set of the
// font imported once.
//
// Usage analysis of the feature-file writer (TFEAUsageAnalysis::PrepareUsage) on a synthetic feature
// set of 3,000 lookups and 60 language systems (6 scripts of a default and 9 other languages), and on
// the same set doubled (6,000 lookups, the features doubled, the language systems the same): the work
// is linear in the set's size, so the doubled set must take at most 2.2 times as long (processor time,
// medians of 5).

#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/writers/fea_usage.h"
#include "languages/writers/fea_writer.h"
#include "languages/writers/otlfd_writer.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kUsageRatioLimit = 2.2;

uint32_t Tag4(const char* aText) {
    return static_cast<uint32_t>(static_cast<uint8_t>(aText[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(aText[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(aText[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(aText[3])) << 24;
}

// aLookups lookups in features of 10 (every tenth a chaining context lookup calling the next one), each
// feature also using the first lookup of the next feature; 40 feature tags, so features of one tag
// merge. Language system j of the 60 uses every odd feature i and the even ones with (i + j) % 3 != 0,
// so half the lookups differ between language systems.
void BuildUsageSet(qm::TOpenTypeFeatureSet& aSet, int32_t aLookups) {
    using namespace qm;
    std::vector<TAbstractFeatureSetLookup*> lookups;
    for (int32_t i = 0; i < aLookups; ++i) {
        if (i % 10 == 0 && i + 1 < aLookups) {
            auto* lookup =
                static_cast<TAbstractContextBaseLookup*>(aSet.AddLookup(&TGSUBChainedContextLookup::Create));
            lookups.push_back(lookup);
        } else {
            lookups.push_back(i % 2 == 0 ? aSet.AddLookup(&TGSUBSingleLookup::Create)
                                         : aSet.AddLookup(&TGPOSPairLookup::Create));
        }
    }
    for (int32_t i = 0; i + 1 < aLookups; i += 10) {
        auto* caller = static_cast<TAbstractContextBaseLookup*>(lookups[static_cast<size_t>(i)]);
        auto* sub = static_cast<TAbstractContextBaseLookupSub*>(caller->AddSubTable());
        auto rule = std::make_unique<TContextRule>(&aSet);
        rule->Input().Add(aSet.GlyphClasses()->Class0());
        rule->SubstTables().Add(lookups[static_cast<size_t>(i + 1)], 0);
        sub->Rules().Add(std::move(rule));
    }
    static const char* const kTags[] = {"aalt", "ccmp", "locl", "subs", "sups", "frac", "ordn", "smcp",
                                        "c2sc", "case", "liga", "dlig", "hlig", "calt", "salt", "swsh",
                                        "titl", "onum", "lnum", "pnum", "tnum", "zero", "ss01", "ss02",
                                        "ss03", "ss04", "ss05", "ss06", "ss07", "ss08", "cv01", "cv02",
                                        "kern", "mark", "mkmk", "dist", "cpsp", "init", "medi", "fina"};
    std::vector<TOpenTypeFeature*> features;
    for (int32_t i = 0; i * 10 < aLookups; ++i) {
        TOpenTypeFeature* feature = aSet.AddFeature(TOpenTypeFeatureTagRec(Tag4(kTags[i % 40])));
        for (int32_t k = i * 10; k < i * 10 + 10 && k < aLookups; ++k) {
            feature->Lookups()->Add(lookups[static_cast<size_t>(k)]);
        }
        if ((i + 1) * 10 < aLookups) {
            feature->Lookups()->Add(lookups[static_cast<size_t>((i + 1) * 10)]);
        }
        features.push_back(feature);
    }
    static const char* const kScripts[] = {"DFLT", "latn", "cyrl", "grek", "arab", "hebr"};
    static const char* const kLanguages[] = {"AZE ", "CAT ", "DEU ", "ESP ", "FRA ",
                                             "MOL ", "NLD ", "ROM ", "TRK "};
    int32_t j = 0;
    for (const char* scriptTag : kScripts) {
        TOpenTypeFeatureScript* script = aSet.Scripts()->ForceByEnum(Tag4(scriptTag));
        std::vector<TOpenTypeFeatureLanguage*> systems{script->ForceLanguage(DefaultLanguageTag)};
        for (const char* language : kLanguages) {
            systems.push_back(script->ForceLanguage(Tag4(language)));
        }
        for (TOpenTypeFeatureLanguage* system : systems) {
            for (size_t i = 0; i < features.size(); ++i) {
                if (i % 2 == 1 || (static_cast<int32_t>(i) + j) % 3 != 0) {
                    system->Features()->Add(features[i]);
                }
            }
            ++j;
        }
    }
}

double UsageSeconds(int32_t aLookups, int32_t& aGlobals) {
    using namespace qm;
    TFontContainer font;
    TOpenTypeFeatureSet& set = *font.FeatureSet();
    BuildUsageSet(set, aLookups);
    std::unique_ptr<TFEAUsageAnalysis> analysis;
    const double seconds = bench::Median5([&] { analysis->PrepareUsage(&set); },
                                          [&] { analysis = std::make_unique<TFEAUsageAnalysis>(); });
    aGlobals = analysis->GlobalLookups().Count();
    return seconds;
}

int UsageSection() {
    std::printf("feature-file usage analysis (PrepareUsage), 60 language systems\n");
    double seconds[2] = {};
    for (int k = 0; k < 2; ++k) {
        int32_t globals = 0;
        seconds[k] = UsageSeconds(3'000 << k, globals);
        std::printf("  %6d lookups  %8.4f s  (%d global)\n", 3'000 << k, seconds[k], globals);
    }
    const double ratio = seconds[0] > 0 ? seconds[1] / seconds[0] : 0.0;
    std::printf("  doubled / base %6.2f   (limit %.1f; processor time, medians of 5)\n", ratio,
                kUsageRatioLimit);
    const bool met = ratio > 0 && ratio <= kUsageRatioLimit;
    std::printf("  %s\n", met ? "linear" : "NOT linear");
    return met ? 0 : 1;
}

namespace writers {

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
    // A new writer per text: its usage analysis runs once per writer.
    {"feature file",
     [](TOpenTypeFeatureSet* aSet) {
         TFEADecompiler writer(aSet, u"", u"");
         return writer.DecompileAll().size();
     }},
};

int WriterSection() {
    bool allRan = true;
    for (const char* path : kFonts) {
        std::unique_ptr<TFontContainer> font = ImportFont(path);
        TOpenTypeFeatureSet* set = font->FeatureSet();
        const double peer = qm::bench::PythonPeerSeconds(std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                                         "/layout_writers_peer.py' '" + path + "'");
        allRan = allRan && peer > 0;
        std::printf("%s: %d lookups; median of 5 rounds (processor time)\n", path, set->Lookups()->Count());
        for (const TWriterCase& c : kCases) {
            size_t characters = 0;
            const double ours = qm::bench::Median5([&]() { characters = c.Write(set); });
            std::printf("  %-12s %8zu characters   ours %9.3f ms   fontTools saveXML %9.3f ms   "
                        "fontTools/ours %7.1f\n",
                        c.Name, characters, ours * 1e3, peer * 1e3, ours > 0 ? peer / ours : 0.0);
        }
    }
    return allRan ? 0 : 1;
}

} // namespace writers

} // namespace

int main() {
    const int writers = writers::WriterSection();
    const int usage = UsageSection();
    return writers != 0 ? writers : usage;
}
