// The import sequence: what each context leaves out, abort check points, progress, the table objects
// the properties answer with, and a glyph whose outline data the reader refuses.

#include "sfnt_import_test_support.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_name_data.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_metrics.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::fontio_test;

TEST(SfntImporterSteps, AGlyphWhoseRecordRaisesStaysEmptyWithAWarningNamingIt) {
    auto imported = ImportFile(SfntFixturePath("glyph_raises.ttf"));
    int named = 0;
    for (const std::string& line : ImportWarnings()) {
        named += line.rfind("Glyph 1 could not be read and is left empty: ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(named, 1);
    TGlyphContainer* glyph = imported->Font->Items(1);
    EXPECT_TRUE(glyph->Layers()->MainOutline()->IsEmpty());
    EXPECT_EQ(Utf16ToUtf8(glyph->Name()), "A");
    EXPECT_EQ(glyph->Layers()->DefaultMaster()->Metrics()->IntValueAW(), 600);
    EXPECT_FALSE(imported->Font->Items(2)->Layers()->MainOutline()->IsEmpty());
}

TEST(SfntImporterSteps, ACancelAtTheFirstCheckPointLeavesNoGlyphs) {
    int asked = 0;
    auto imported =
        ImportFile(SfntFixturePath("base.ttf"), TImportContext::Normal, [&asked](TOpenTypeImporter& i) {
            i.SetOnCheckAbortEx([&asked](TObjectEx*, bool& aAbort) {
                ++asked;
                aAbort = true;
            });
        });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(imported->Font->Count(), 0);
    EXPECT_FALSE(imported->Font->IsUpdating());
    // The tables read stay for the properties.
    EXPECT_NE(imported->Importer->FontTableHead(), nullptr);
}

TEST(SfntImporterSteps, ProgressStartsAtOnePercentAndTheDirectoryEndsAtTwenty) {
    std::vector<int32_t> percentages;
    std::u16string activity;
    ImportFile(SfntFixturePath("base.ttf"), TImportContext::Normal, [&](TOpenTypeImporter& i) {
        i.SetOnProgress([&](TObjectEx*, const std::u16string& aActivity, int32_t aPercentage, bool) {
            activity = aActivity;
            percentages.push_back(aPercentage);
        });
    });
    ASSERT_GE(percentages.size(), 12u);
    EXPECT_EQ(percentages.front(), 1);
    // One report per table record (ten tables), the last at 20 percent, then per glyph.
    EXPECT_EQ(percentages[10], 20);
    EXPECT_EQ(Utf16ToUtf8(activity), "Loading Font...");
}

// After the name import the font keeps its family as the typographic family.
std::u16string FamilyName(TFontContainer& aFont) {
    return aFont.GlobalMetrics()->FontName().DefaultName();
}

TEST(SfntImporterSteps, WoffExportContextReadsNoNamesAndNormalDoes) {
    auto normal = ImportFile(SfntFixturePath("base.ttf"));
    EXPECT_EQ(Utf16ToUtf8(FamilyName(*normal->Font)), "Fixture");
    auto woff = ImportFile(SfntFixturePath("base.ttf"), TImportContext::ForWoffExport);
    EXPECT_TRUE(FamilyName(*woff->Font).empty());
    EXPECT_EQ(woff->Font->Characters()->Count(), 3);
    EXPECT_FALSE(woff->Font->Items(1)->Layers()->MainOutline()->IsEmpty());
}

TEST(SfntImporterSteps, DefaultMasterMetricsComeFromHheaOs2AndTheEm) {
    auto imported = ImportFile(SfntFixturePath("base.ttf"));
    TFontMaster* master = imported->Font->FontMasters()->DefaultMaster();
    const TVariationMetrics& m = *master->Metrics();
    EXPECT_EQ(master->MetricsEx()->fAscender, 800);
    EXPECT_EQ(master->MetricsEx()->fDescender, -200);
    EXPECT_EQ(m.f_hasc, 800);
    EXPECT_EQ(m.f_hcla, 800);
    EXPECT_EQ(m.f_hcld, -200);
    // No vhea: half the em up and down.
    EXPECT_EQ(m.f_vasc, 500);
    EXPECT_EQ(m.f_vdsc, -500);
    // OS/2's x-height and cap height are 0: half the em and 0.7 em.
    EXPECT_EQ(m.f_xhgt, 500);
    EXPECT_EQ(m.f_cpht, 700);
}

// The VOLT compiler's hook gets the TSIV text with glyph ids and copied glyph names asked for; a result
// with a script replaces the layout, none leaves it.
TEST(SfntImporterSteps, VoltSourceGoesThroughTheCompileHook) {
    std::u16string source;
    uint32_t options = 0;
    bool giveScript = false;
    TOpenTypeImporter::SetVOLTSourceCompileHook([&](TOpenTypeFeatureSet& aFeatureSet,
                                                    const std::u16string& aSource, uint32_t aOptions) {
        source = aSource;
        options = aOptions;
        auto compiled = std::make_unique<TOpenTypeFeatureSet>(aFeatureSet.FontContainer());
        if (giveScript) {
            compiled->AddScript(TOpenTypeScriptTag(FeatureTag("latn")))->ForceLanguage(DefaultLanguageTag);
        }
        return compiled;
    });
    auto empty = ImportFile(SfntFixturePath("tsiv.ttf"));
    EXPECT_EQ(Utf16ToUtf8(source).rfind("DEF_GLYPH \"A\" ID 1", 0), 0u);
    EXPECT_EQ(options, 3u);
    EXPECT_EQ(empty->Font->FeatureSet()->Scripts()->Count(), 0);
    giveScript = true;
    auto compiled = ImportFile(SfntFixturePath("tsiv.ttf"));
    TOpenTypeImporter::SetVOLTSourceCompileHook(nullptr);
    EXPECT_EQ(compiled->Font->FeatureSet()->Scripts()->Count(), 1);
    EXPECT_FALSE(TOpenTypeImporter::HasVOLTSourceCompileHook());
}

// One glyph-name source as text: "single" or "ligature" and its glyphs' indexes.
std::string SourceText(bool aSingle, std::span<TGlyphContainer* const> aGlyphs) {
    std::string text = aSingle ? "single" : "ligature";
    for (const TGlyphContainer* glyph : aGlyphs) {
        text += ' ' + std::to_string(glyph->GlyphIndex());
    }
    return text;
}

// The single and ligature substitutions of real fonts list, for all glyphs at once, the very sources
// they give each glyph when asked glyph by glyph (automatic naming walks them once that way).
TEST(SfntImporterSteps, RealSubstitutionsListTheNameSourcesTheyGiveGlyphByGlyph) {
    for (const char* path : {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"}) {
        SCOPED_TRACE(path);
        auto imported = ImportFile(path, TImportContext::Normal, [](TOpenTypeImporter& aImporter) {
            aImporter.SetFixGlyphNames(TFixGlyphNames::fgnNever);
        });
        TFontContainer& font = *imported->Font;
        font.UpdateIndexes();
        int listedSubTables = 0;
        int sources = 0;
        for (TAbstractFeatureSetLookup* lookup : *font.FeatureSet()->Lookups()) {
            for (TAbstractFeatureSetLookupSub* subTable : lookup->SubTables()) {
                std::map<const TGlyphContainer*, std::vector<std::string>> listed;
                if (!subTable->ListSuggestedGlyphNames([&listed](const TGlyphContainer* aNamed, bool aSingle,
                                                                 std::span<TGlyphContainer* const> aSources) {
                        listed[aNamed].push_back(SourceText(aSingle, aSources));
                    })) {
                    continue;
                }
                ++listedSubTables;
                for (TGlyphContainer* glyph : font) {
                    TGlyphNameData data(glyph);
                    const bool asked = subTable->GetSuggestedGlyphNameInfo(&data);
                    std::vector<std::string> given;
                    for (int32_t i = 0; i < data.Count(); ++i) {
                        const TGNDSubst* source = data.Sources(i);
                        std::vector<TGlyphContainer*> glyphs(source->Glyphs.begin(), source->Glyphs.end());
                        given.push_back(SourceText(source->Single, glyphs));
                    }
                    sources += static_cast<int>(given.size());
                    const auto found = listed.find(glyph);
                    EXPECT_EQ(given, found != listed.end() ? found->second : std::vector<std::string>{})
                        << glyph->GlyphIndex();
                    EXPECT_EQ(asked, !given.empty());
                }
            }
        }
        EXPECT_GT(listedSubTables, 5);
        EXPECT_GT(sources, 100);
    }
}

} // namespace
} // namespace QM_UNITY_ID
