#pragma once
// The feature generators of bench_autobuild: a full generation (every Add operation of the feature
// builder, in the order the designer runs them) on NotoSans-Regular, whose own substitution lookups are
// deleted first. Each round works on a fresh copy of the imported font (the copy is not timed); the
// median of 5 rounds of processor time is printed, against the target of 0.2 s.
#include "python_peer.h"

#include "autobuild/features/feature_builder.h"
#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <cstdio>
#include <memory>

namespace qm::bench {

// Every Add operation of a full generation, in its calling order.
inline void RunFullFeatureGeneration(TFontContainer& aFont) {
    TOpenTypeFeatureBuilder builder(&aFont);
    builder.AddLoclCustom();
    builder.AddLoclCommon();
    builder.AddLigaturesLiga(true);
    builder.AddHist(true);
    builder.AddLigaturesHlig(true);
    builder.AddLigaturesDlig();
    builder.AddAnchorBased();
    builder.AddFractions(false);
    builder.AddAltFractions();
    builder.AddOrnaments();
    builder.AddCapitalSpacing(0, 0.05);
    static constexpr char kCapitals[][5] = {"c2sc", "smcp", "c2pc", "pcap"};
    for (const auto& tag : kCapitals) {
        builder.AddCapitals(FeatureTag(tag));
    }
    builder.AddStylisticSets();
    builder.AddSalt();
    builder.AddCharacterVariants();
    builder.AddOrdinals(true);
    builder.AddSwash();
    static constexpr char kGeneric[][5] = {"sinf", "zero", "nalt", "case", "subs", "sups",
                                           "titl", "lnum", "onum", "pnum", "tnum"};
    for (const auto& tag : kGeneric) {
        builder.AddGenericSubst(FeatureTag(tag));
    }
    builder.AddCursivePositioning();
    static constexpr char kPositional[][5] = {"init", "medi", "med2", "fina", "fin2", "fin3", "isol"};
    for (const auto& tag : kPositional) {
        builder.AddIMF(FeatureTag(tag));
    }
    builder.AddAalt();
}

inline std::unique_ptr<TFontContainer> ImportWithoutSubstitutions(const char* aPath) {
    auto font = std::make_unique<TFontContainer>();
    TOpenTypeImporter importer(font.get());
    TMemoryStream stream;
    stream.LoadFromFile(Utf8ToUtf16(aPath));
    stream.SetPosition(0);
    importer.ImportFromStream(stream, TImportContext::Normal);
    TOpenTypeFeatureSet* set = font->FeatureSet();
    for (int32_t i = set->Lookups()->Count() - 1; i >= 0; --i) {
        if (set->Lookups()->Items(i)->IsGSUB()) {
            set->DeleteLookup(set->Lookups()->Items(i));
        }
    }
    return font;
}

// Prints the generators' line; false when the target is missed.
inline bool BenchFeatureGenerators() {
    constexpr char kNoto[] = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    std::unique_ptr<TFontContainer> font;
    int32_t lookups = 0;
    const double seconds = Median5(
        [&] {
            RunFullFeatureGeneration(*font);
            lookups = font->FeatureSet()->Lookups()->Count();
        },
        [&] { font = ImportWithoutSubstitutions(kNoto); });
    std::printf(
        "generators: full generation on NotoSans-Regular %.3f s (median of 5; target 0.2 s), %d lookups "
        "after\n",
        seconds, lookups);
    return seconds < 0.2;
}

} // namespace qm::bench
