// The exporter's working copy and table building on small fonts made here: the forced .notdef glyph, the
// glyphs an export excludes, the glyph-count limits, the glyf padding and loca form, the character map's
// subtables, the name platforms, the style bits, the layout-dependent DSIG and usMaxContext, the
// overlap-removal progress and aborting. The source font is never changed.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/names/name_table.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "outline/composite_member.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/datetime.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/cmap/cmap_subtable.h"
#include "sfnt/cmap/cmap_table.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/font_table_list.h"
#include "sfnt/metrics_tables.h"
#include "sfnt/os2_table.h"
#include "sfnt/raw_table_holders.h"
#include "sfnt/sfnt_test_fonts.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/variable_font_subsets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// An installed system font, not test data: the tests that import it check the path first and skip
// when it is absent.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A new font (.notdef with its drawing, space), with a glyph "a" for U+0061 that has a drawing too.
void MakeFont(TFontContainer& aFont, bool aSymbol = false) {
    // Leaves .notdef at index 0 and the space at 1, so the glyph "a" added below is index 2. Later
    // tests rely on these numbers, for instance when they map further characters to glyph 2.
    aFont.Init(aSymbol, 0);
    aFont.RunInsideUpdate(false, [&] {
        // A symbol font's characters sit in the private range from U+F000, so "a" is 0xF000 + 0x61
        // = 0xF061 there.
        TGlyphContainer* a = aFont.AddCharacterEx(aSymbol ? 0xF061 : 0x61);
        a->SetName(u"a");
        aFont.ForceNotdefOutline(a);
    });
}

// The exporter keeps pointers to Options and Settings, so a test can change either after
// construction and before preparing, and the change takes effect. They are declared before
// Exporter so that they are destroyed after it. Keep the object where it was built: moving it
// would leave the exporter pointing into the old one.
struct TExport {
    TCustomTTFExportOptions Options;
    TAppSettings Settings;
    std::unique_ptr<TOpenTypeExporter> Exporter;
    TBytesStream Output;

    explicit TExport(TFontContainer& aFont) {
        Options.ExportVar = TExportVar::evSingleInstance;
        Options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
        // Keeps the platform 1 subtable and names in the output. The cmap cases set this option
        // themselves.
        Options.ExcludeLegacyFontData = false;
        // Many tests add glyphs that no character or composite uses; with exclusion on, these
        // would drop out of the copy and the expected counts and orders would change.
        Settings.FontExportExcludeUnusedGlyphs = false;
        Exporter = std::make_unique<TOpenTypeExporter>(&aFont, &Options, nullptr);
        Exporter->SetAppSettings(&Settings);
    }
    TOpenTypeExporter& operator*() { return *Exporter; }
    TOpenTypeExporter* operator->() { return Exporter.get(); }
    // The order matters: preparing builds the working copy, and saving then fills the tables and
    // Output from it. Tests that look at tables or bytes use this; those that look only at the
    // copy call PrepareSingleInstance alone.
    void Save() {
        Exporter->PrepareSingleInstance();
        Exporter->SaveToStream(Output);
    }
};

// The names come in glyph order, so one comparison checks which glyphs are present and at which
// index each one stands.
std::vector<std::u16string> GlyphNames(TFontContainer& aFont) {
    std::vector<std::u16string> names;
    for (TGlyphContainer* glyph : aFont) {
        names.push_back(glyph->Name());
    }
    return names;
}

// Returns a fixed text when nothing is raised, so a passing limit and a refused one can be checked
// by the same comparison. Only Exception and types derived from it are caught; anything else fails
// the test through the framework.
std::u16string MessageOf(const std::function<void()>& aAction) {
    try {
        aAction();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(nothing raised)";
}

// ---- the .notdef glyph

TEST(SfntExportPrepare, AFontWithoutANotdefGetsOneWithADrawingAtIndexZero) {
    TFontContainer font;
    MakeFont(font);
    font.RunInsideUpdate(false, [&] {
        // Renaming is enough to leave the font without a .notdef: the glyph and its drawing stay
        // at index 0 under the name "b".
        font.Items(0)->SetName(u"b");
        font.AddCharacter(0x62, 0);
    });
    TExport exporter(font);
    exporter->PrepareSingleInstance();
    TFontContainer& copy = *exporter->FontContainer();
    // The new glyph goes in front, so each source glyph moves up by one: "b" from 0 to 1, "space"
    // from 1 to 2, "a" from 2 to 3.
    EXPECT_EQ(GlyphNames(copy), (std::vector<std::u16string>{u".notdef", u"b", u"space", u"a"}));
    EXPECT_TRUE(copy.Items(0)->MainOutline()->HasOutlines());
    // The source keeps its glyphs.
    EXPECT_EQ(GlyphNames(font), (std::vector<std::u16string>{u"b", u"space", u"a"}));
}

TEST(SfntExportPrepare, ANotdefElsewhereMovesToIndexZero) {
    TFontContainer font;
    MakeFont(font);
    font.RunInsideUpdate(false, [&] { font.MoveGlyph(0, 2); });
    font.UpdateGlyphIndexes();
    // Confirms the starting order, so that .notdef at index 0 in the copy can only be the
    // exporter's doing.
    ASSERT_EQ(GlyphNames(font), (std::vector<std::u16string>{u"space", u"a", u".notdef"}));
    TExport exporter(font);
    exporter->PrepareSingleInstance();
    EXPECT_EQ(GlyphNames(*exporter->FontContainer()),
              (std::vector<std::u16string>{u".notdef", u"space", u"a"}));
}

TEST(SfntExportPrepare, AnExcludedNotdefIsReplacedByANewOne) {
    TFontContainer font;
    MakeFont(font);
    // The glyph is included in web exports only, so the desktop export below leaves it out.
    font.Items(0)->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
    // The width marks the source's glyph. The replacement has the same name, so the names alone
    // could not tell a new .notdef from the excluded one kept by mistake.
    font.Items(0)->Layers()->DefaultMaster()->Metrics()->InitAW(777);
    TExport exporter(font);
    exporter.Options.ExportOption = TGlyphExportOption::eoDesktop;
    exporter.Save();
    EXPECT_EQ(GlyphNames(*exporter->FontContainer()),
              (std::vector<std::u16string>{u".notdef", u"space", u"a"}));
    auto* hmtx = dynamic_cast<TTableHmtx*>(exporter->FontTableHmtx());
    ASSERT_NE(hmtx, nullptr);
    EXPECT_NE(hmtx->GetHorizontalMetricsWidth(0), 777);
}

TEST(SfntExportPrepare, AFontWithoutGlyphsIsRefused) {
    TFontContainer font;
    TExport exporter(font);
    // With forcing on, a .notdef would be added to the empty copy, which would then hold one glyph
    // and not be refused.
    exporter.Settings.FontExportForceNotdef = false;
    EXPECT_EQ(MessageOf([&] { exporter->PrepareSingleInstance(); }),
              u"Can't save font files with zero glyphs.");
}

TEST(SfntExportPrepare, AnExportOfOnlyExcludedGlyphsIsRefused) {
    TFontContainer font;
    MakeFont(font);
    // .notdef is marked as well, so nothing remains for a desktop export. The source itself still
    // has three glyphs, which is why the message differs from the one for an empty font.
    for (TGlyphContainer* glyph : font) {
        glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
    }
    TExport exporter(font);
    exporter.Settings.FontExportForceNotdef = false;
    exporter.Options.ExportOption = TGlyphExportOption::eoDesktop;
    EXPECT_EQ(MessageOf([&] { exporter->PrepareSingleInstance(); }),
              u"There are no glyphs included for this export. Can't save font files without glyphs.");
}

// 65,535 glyphs is the most a font can hold.
class SfntExportGlyphCount : public ::testing::TestWithParam<std::pair<int32_t, const char16_t*>> {};

// The parameter is the glyph count and the text MessageOf must return for it.
TEST_P(SfntExportGlyphCount, SixtyFiveThousandFiveHundredThirtyFiveGlyphsAtMost) {
    TFontContainer font;
    MakeFont(font);
    font.RunInsideUpdate(false, [&] {
        // MakeFont supplies the first three glyphs. The new glyph is already counted when its name
        // is formed, so the names run from "g4" upwards without duplicates.
        while (font.Count() < GetParam().first) {
            font.AddGlyph()->SetName(u"g" + IntToStr(font.Count()));
        }
    });
    TExport exporter(font);
    EXPECT_EQ(MessageOf([&] { exporter->PrepareSingleInstance(); }), GetParam().second);
}

// The two sides of the limit. The glyph count in maxp is a 16-bit field, so 65,535 (0xFFFF) is the
// last value that fits and 65,536 the first that does not.
INSTANTIATE_TEST_SUITE_P(
    Limits, SfntExportGlyphCount,
    ::testing::Values(std::make_pair(65535, u"(nothing raised)"),
                      std::make_pair(65536, u"Can't save font files with more than 65535 glyphs.")));

// ---- glyphs excluded from an export

TEST(SfntExportPrepare, AComponentOfAnExcludedGlyphIsDecomposedFirst) {
    if (!std::filesystem::exists(kDejaVu)) {
        GTEST_SKIP() << kDejaVu << " is not installed";
    }
    TFontContainer font;
    TOpenTypeImporter(&font).ImportFromFile(Utf8ToUtf16(kDejaVu));
    // DejaVu Sans draws "aacute" from "a" and "acute".
    const int32_t aacute = font.GlyphIndexByName(u"aacute");
    const int32_t acute = font.GlyphIndexByName(u"acute");
    // A name that is not found gives -1, which must not reach Items below.
    ASSERT_GE(aacute, 0);
    ASSERT_GE(acute, 0);
    // The test means something only if "aacute" really draws "acute" as a component; otherwise
    // removing "acute" could not alter it.
    ASSERT_TRUE(font.Items(aacute)->Layers()->UsesGlyph(acute));
    // Taken before the export as the reference: if the accent were lost with its glyph, the top of
    // this box would drop.
    const TDoubleRect before = font.Items(aacute)->BoundingBoxInk(nullptr);
    font.Items(acute)->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
    TExport exporter(font);
    exporter.Options.ExportOption = TGlyphExportOption::eoDesktop;
    exporter->PrepareSingleInstance();
    TFontContainer& copy = *exporter->FontContainer();
    EXPECT_EQ(copy.GlyphIndexByName(u"acute"), -1);
    // Only "acute" goes; composites that used it keep their place with its contours copied in.
    EXPECT_EQ(copy.Count(), font.Count() - 1);
    // Looked up again in the copy, because indexes after the removed glyph are one lower there
    // than in the source.
    TGlyphContainer* written = copy.Items(copy.GlyphIndexByName(u"aacute"));
    const TDoubleRect after = written->BoundingBoxInk(nullptr);
    // A small tolerance, as decomposing recomputes the component's coordinates in floating point.
    EXPECT_NEAR(after.Left, before.Left, 0.01);
    EXPECT_NEAR(after.Right, before.Right, 0.01);
    EXPECT_NEAR(after.Top, before.Top, 0.01);
    EXPECT_NEAR(after.Bottom, before.Bottom, 0.01);
}

// DejaVu Sans keeps a MATH table as bytes, which names glyphs by index; some glyphs only it uses. So no
// glyph counts as unused, and MATH is written as read; once an export leaves a glyph out, MATH would name
// the glyphs after it wrongly and is left out, with a warning.
TEST(SfntExportPrepare, ATableThatNamesGlyphsByIndexKeepsThemOrIsLeftOut) {
    if (!std::filesystem::exists(kDejaVu)) {
        GTEST_SKIP() << kDejaVu << " is not installed";
    }
    // MATH is taken from the font file itself, so the comparison does not depend on what the
    // importer kept.
    const std::vector<uint8_t> source = qm::testing::ReadFileBytes(kDejaVu);
    const std::vector<uint8_t> math = qm::testing::FontTableBytes(source, "MATH");
    ASSERT_FALSE(math.empty());
    // The first pass only asks for unused glyphs to be left out, and none may go. The second also
    // excludes "acute", which shifts the later indexes and makes the bytes of MATH wrong.
    for (const bool excludeOne : {false, true}) {
        SCOPED_TRACE(excludeOne ? "a glyph excluded" : "unused glyphs excluded");
        TFontContainer font;
        TOpenTypeImporter(&font).ImportFromFile(Utf8ToUtf16(kDejaVu));
        if (excludeOne) {
            font.Items(font.GlyphIndexByName(u"acute"))
                ->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
        }
        TExport exporter(font);
        exporter.Settings.FontExportExcludeUnusedGlyphs = true;
        exporter.Options.ExportOption = TGlyphExportOption::eoDesktop;
        // The collector is shared by the whole program. Clearing it after the import and before
        // saving means that the text read below comes from this export alone, not from the
        // previous pass.
        TWarningCollector::Clear();
        exporter.Save();
        const std::vector<uint8_t> written = exporter.Output.Bytes();
        // Even in the second pass exactly one glyph is missing: the unused ones stay although MATH
        // itself is dropped.
        EXPECT_EQ(qm::testing::FontNumGlyphs(written), font.Count() - (excludeOne ? 1 : 0));
        EXPECT_EQ(qm::testing::FontTableBytes(written, "MATH"), excludeOne ? std::vector<uint8_t>{} : math);
        const std::u16string warnings = TWarningCollector::Warnings().Text();
        // Both directions are checked: the warning must appear when the glyph is excluded and must
        // not appear when none is.
        EXPECT_EQ(warnings.find(u"Tables left out, as glyphs they name by index are not exported: MATH") !=
                      std::u16string::npos,
                  excludeOne)
            << Utf16ToUtf8(warnings);
    }
}

// A named instance of a variable font becomes the copy's only location: every glyph keeps one layer, at the
// master made there, which is the default master; the source keeps its masters.
TEST(SfntExportPrepare, ANamedInstanceBecomesTheOnlyLocationOfTheCopy) {
    const char* const inter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
    if (!std::filesystem::exists(inter)) {
        GTEST_SKIP() << inter << " is not installed";
    }
    TFontContainer font;
    TOpenTypeImporter(&font).ImportFromFile(Utf8ToUtf16(inter));
    const int32_t sourceMasters = font.FontMasters()->Count();
    // With a single master, the reduction to one layer and the check that the source keeps its
    // masters would prove nothing.
    ASSERT_GT(sourceMasters, 1);
    TVarInstance* bold = font.VarInstances()->FindBySubfamilyName(u"Bold");
    ASSERT_NE(bold, nullptr);
    TExport exporter(font);
    // The instance passed in belongs to the source font; the exporter works out the location in
    // its own copy.
    exporter->PrepareInstance(bold);
    TFontContainer& copy = *exporter->FontContainer();
    ASSERT_NE(exporter->MasterDst(), nullptr);
    EXPECT_EQ(copy.FontMasters()->DefaultMaster(), exporter->MasterDst());
    for (TGlyphContainer* glyph : copy) {
        // The count is asserted first, so that Items(0) on the next line exists. The glyph name in
        // the message shows where the loop stopped.
        ASSERT_EQ(glyph->Layers()->Count(), 1) << Utf16ToUtf8(glyph->Name());
        ASSERT_EQ(glyph->Layers()->Items(0)->Master(), exporter->MasterDst()) << Utf16ToUtf8(glyph->Name());
    }
    EXPECT_EQ(copy.GetDefaultVarInstance()->fStyleName.DefaultName(), u"Bold");
    EXPECT_EQ(font.FontMasters()->Count(), sourceMasters);
}

// With unused glyphs excluded, a glyph that only an excluded glyph used as a component goes in the next
// round, once the excluded glyph is gone.
TEST(SfntExportPrepare, AGlyphOnlyAnExcludedGlyphUsedGoesInTheNextRound) {
    TFontContainer font;
    MakeFont(font);
    font.RunInsideUpdate(false, [&] {
        // Glyph 3, with a drawing but no character. "whole", glyph 4, is its only user, through
        // the component added below.
        TGlyphContainer* part = font.AddGlyph();
        part->SetName(u"part");
        font.ForceNotdefOutline(part);
        TGlyphContainer* whole = font.AddGlyph();
        whole->SetName(u"whole");
        TOutlineComponent* component = whole->Layers()->DefaultMaster()->Outline()->Elements().AddComponent();
        component->CompositeMember().SetGlyphAndIndex(part);
        whole->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
        // "whole" is used, so that only its exclusion takes it out.
        font.AddCharacter(0x77, whole->GlyphIndex());
    });
    font.InitCompositeConnections();
    TExport exporter(font);
    exporter.Settings.FontExportExcludeUnusedGlyphs = true;
    exporter.Options.ExportOption = TGlyphExportOption::eoDesktop;
    exporter->PrepareSingleInstance();
    // In the first round "whole" goes because of its export options, while "part" still counts as
    // used by it. In the next round nothing uses "part" any more, so it goes too. "space" and "a"
    // stay because characters map to them.
    EXPECT_EQ(GlyphNames(*exporter->FontContainer()),
              (std::vector<std::u16string>{u".notdef", u"space", u"a"}));
    // A web export includes "whole", and "part" with it.
    exporter.Options.ExportOption = TGlyphExportOption::eoWeb;
    // The same exporter is prepared a second time and must start again from the source, since the
    // glyphs dropped from the first copy have to come back.
    exporter->PrepareSingleInstance();
    EXPECT_EQ(GlyphNames(*exporter->FontContainer()),
              (std::vector<std::u16string>{u".notdef", u"space", u"a", u"part", u"whole"}));
}

// The whole design space: the copy keeps every master, and its default master is the location written.
TEST(SfntExportPrepare, TheWholeDesignSpaceKeepsEveryMaster) {
    const char* const inter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
    if (!std::filesystem::exists(inter)) {
        GTEST_SKIP() << inter << " is not installed";
    }
    TFontContainer font;
    TOpenTypeImporter(&font).ImportFromFile(Utf8ToUtf16(inter));
    TExport exporter(font);
    // Replaces the single-instance setting made by TExport's constructor.
    exporter.Options.ExportVar = TExportVar::evVariable;
    // -1 stands for the whole design space; an index from 0 names one of the font's own variable
    // font definitions.
    exporter->PrepareVariableFont(-1);
    TFontContainer& copy = *exporter->FontContainer();
    EXPECT_EQ(copy.FontMasters()->Count(), font.FontMasters()->Count());
    EXPECT_EQ(exporter->MasterDst(), copy.FontMasters()->DefaultMaster());
    EXPECT_TRUE(copy.IsVariable());
    // The index passed is one past the last definition. Searching with rfind from position 0
    // compares only the start of the message, so the rest of its wording may change.
    EXPECT_EQ(MessageOf([&] {
                  exporter->PrepareVariableFont(font.VariableFonts()->Count());
              }).rfind(u"Variable font definition", 0),
              0u);
}

// ---- glyf and loca

// Each record padded to an even length while the padded total is below 0x20000 (short loca); at or above
// it, no padding and the long form.
class SfntExportGlyf : public ::testing::TestWithParam<int32_t> {};

// The expected layout is computed here from the outlines of the copy, then compared with loca, the
// size of glyf and the format in head, which all have to agree.
TEST_P(SfntExportGlyf, OddRecordsArePaddedOnlyWhileShortOffsetsRemainPossible) {
    TFontContainer font;
    MakeFont(font);
    font.RunInsideUpdate(false, [&] {
        while (font.Count() < GetParam()) {
            TGlyphContainer* glyph = font.AddGlyph();
            glyph->SetName(u"g" + IntToStr(font.Count()));
            // The drawing gives the glyph a record of its own; an empty glyph would add nothing to
            // glyf.
            font.ForceNotdefOutline(glyph);
            if (font.Count() % 2 == 0) {
                // One instruction byte makes every other record odd in length.
                TBytesStream instruction(std::vector<uint8_t>{0x4B});
                glyph->MainOutline()->HintingDataCopyFrom(instruction, 1);
            }
        }
    });
    TExport exporter(font);
    exporter.Save();
    TFontContainer& copy = *exporter->FontContainer();
    std::vector<int64_t> lengths;
    int64_t padded = 0;
    for (TGlyphContainer* glyph : copy) {
        TBytesStream record;
        glyph->MainOutline()->SaveToStreamTTF(record, false, true, false);
        lengths.push_back(record.Size());
        // The total as it would be with padding: a record of 37 bytes counts as 38, one of 38
        // stays 38. The choice of form rests on this sum, not on the unpadded one.
        padded += record.Size() + record.Size() % 2;
    }
    // Short loca entries store the offset divided by two in 16 bits, so the largest offset is
    // 65,535 * 2 = 131,070, the last even number below 0x20000 (131,072).
    const bool pad = padded < 0x20000;
    auto* loca = dynamic_cast<TTableLoca*>(exporter->FontTableLoca());
    auto* glyf = dynamic_cast<TTableGlyf*>(exporter->FontTableGlyf());
    ASSERT_NE(loca, nullptr);
    ASSERT_NE(glyf, nullptr);
    // One entry more than there are glyphs: a record's length is the next offset minus its own, so
    // the last glyph needs an end as well.
    ASSERT_EQ(loca->Count(), copy.Count() + 1);
    int64_t offset = 0;
    for (int32_t i = 0; i < copy.Count(); ++i) {
        // Offset is in bytes here even for the short form; the halving concerns only the stored
        // value.
        ASSERT_EQ(loca->Get(i)->Offset, offset) << i;
        // With padding, records of 37 and 40 bytes start at 0 and 38 and end at 78; without it, at
        // 0 and 37 and end at 77. An empty record takes no room, so the next glyph has the same
        // offset.
        offset += lengths[size_t(i)] + (pad && lengths[size_t(i)] > 0 ? lengths[size_t(i)] % 2 : 0);
    }
    EXPECT_EQ(loca->Get(copy.Count())->Offset, offset);
    EXPECT_EQ(glyf->MemoryStream().Size(), offset);
    EXPECT_EQ(loca->indexToLocFormat, pad ? 0 : 1);
    auto* head = dynamic_cast<TTableHead*>(exporter->FontTableHead());
    // A reader learns the width of the loca entries from head, so a mismatch with loca would make
    // it misread the glyph offsets.
    EXPECT_EQ(head->IndexToLocFormat, pad ? 0 : 1);
    // Bits 0 and 1 of the head flags: the baseline is at y = 0 and the left sidebearing point at x
    // = 0.
    EXPECT_EQ(head->Flags() & 3, 3);
}

// The long form is needed once the padded total reaches 131,072 bytes, which for 6,000 glyphs
// means about 22 bytes a record; 20 glyphs stay far below it.
INSTANTIATE_TEST_SUITE_P(Sizes, SfntExportGlyf, ::testing::Values(20, 6000));

TEST(SfntExportTables, AFontWithoutOutlinesGetsAGlyfOfOneZeroByte) {
    TFontContainer font;
    font.Init(false, 0);
    // A new font's .notdef comes with a drawing and the space has none, so clearing this one
    // leaves no outlines at all. Forcing .notdef is switched off below so that it is not drawn
    // again.
    font.RunInsideUpdate(false, [&] { font.Items(0)->MainOutline()->Clear(); });
    TExport exporter(font);
    exporter.Settings.FontExportForceNotdef = false;
    exporter.Save();
    auto* glyf = dynamic_cast<TTableGlyf*>(exporter->FontTableGlyf());
    ASSERT_NE(glyf, nullptr);
    EXPECT_EQ(glyf->MemoryStream().Size(), 1);
}

TEST(SfntExportTables, TheModifiedDateBecomesTheTimeOfTheExport) {
    TFontContainer font;
    MakeFont(font);
    // A value far from the present, so that a current date in the output can only come from the
    // automatic calculation.
    font.GlobalMetrics()->fModified = 0;
    TExport exporter(font);
    exporter.Options.AutoCalcs.Include(TExportAutoCalc::eacModified);
    const int64_t before = DateTimeToLongDateTime(NowUTC());
    exporter.Save();
    const int64_t after = DateTimeToLongDateTime(NowUTC());
    auto* head = dynamic_cast<TTableHead*>(exporter->FontTableHead());
    ASSERT_NE(head, nullptr);
    // Both limits allow a second for rounding, as the time passes through a date value before it
    // becomes whole seconds.
    EXPECT_GE(head->Modified, before - 1);
    EXPECT_LE(head->Modified, after + 1);
    EXPECT_EQ(font.GlobalMetrics()->fModified, 0);
}

// ---- the character map and the name platforms

struct TCmapCase {
    // Also becomes the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    bool Symbol;
    bool ExcludeLegacy;
    // 0 adds no character; any other value is mapped to glyph 2.
    int32_t ExtraCodepoint;
    // Pairs of platform and encoding in the order they must be written, since the comparison is by
    // position as well as by content.
    std::vector<std::pair<int, int>> Subtables;
    std::vector<std::pair<int, int>> NamePlatforms;
};

// GoogleTest finds this through the namespace of TCmapCase and uses it in failure messages;
// without it the case would be printed as raw bytes.
void PrintTo(const TCmapCase& aCase, std::ostream* aOut) {
    *aOut << aCase.Name;
}

class SfntExportCmap : public ::testing::TestWithParam<TCmapCase> {};

TEST_P(SfntExportCmap, SubtablesAndNamePlatformsFollowTheEncoding) {
    const TCmapCase& c = GetParam();
    TFontContainer font;
    MakeFont(font, c.Symbol);
    if (c.ExtraCodepoint != 0) {
        font.RunInsideUpdate(false, [&] { font.AddCharacter(c.ExtraCodepoint, 2); });
    }
    TExport exporter(font);
    exporter.Options.ExcludeLegacyFontData = c.ExcludeLegacy;
    exporter.Save();
    auto* cmap = dynamic_cast<TTableCmap*>(exporter->FontTableCmap());
    ASSERT_NE(cmap, nullptr);
    std::vector<std::pair<int, int>> subtables;
    for (int32_t i = 0; i < cmap->NumberOfEncodingTables(); ++i) {
        const TCmapEncodingTableEntry* entry = cmap->GetCmapEncodingTableEntry(i);
        subtables.emplace_back(entry->PlatFormID, entry->PlatformSpecificEncodingID);
    }
    EXPECT_EQ(subtables, c.Subtables);
    auto* name = dynamic_cast<TTableName*>(exporter->FontTableName());
    ASSERT_NE(name, nullptr);
    std::vector<std::pair<int, int>> platforms;
    for (int32_t i = 0; i < name->PlatformCount(); ++i) {
        platforms.emplace_back(name->GetPlatforms(i)->PlatformID,
                               name->GetPlatforms(i)->PlatformSpecificEncodingID);
    }
    EXPECT_EQ(platforms, c.NamePlatforms);
    // For a character outside the basic plane the subtables' presence is not enough, so its
    // mapping is looked up too.
    if (c.ExtraCodepoint > 0xFFFF) {
        EXPECT_EQ(cmap->GetGlyphIndexFromUnicodeCharMapping(c.ExtraCodepoint), 2);
    }
}

// Leaving out legacy data drops (1, 0) from both tables. U+1F600 does not fit the 16-bit codes of
// the basic subtables, so (0, 4) and (3, 10) join them, while the name platforms stay the same. A
// symbol font has (3, 0) in place of (3, 1) and no platform 0.
const TCmapCase kCmapCases[] = {
    {"Unicode", false, false, 0, {{0, 3}, {1, 0}, {3, 1}}, {{1, 0}, {3, 1}}},
    {"UnicodeWithoutLegacy", false, true, 0, {{0, 3}, {3, 1}}, {{3, 1}}},
    {"AboveTheBasicPlane",
     false,
     false,
     0x1F600,
     {{0, 3}, {0, 4}, {1, 0}, {3, 1}, {3, 10}},
     {{1, 0}, {3, 1}}},
    {"Symbol", true, false, 0, {{1, 0}, {3, 0}}, {{1, 0}, {3, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Encodings, SfntExportCmap, ::testing::ValuesIn(kCmapCases),
                         [](const ::testing::TestParamInfo<TCmapCase>& aInfo) { return aInfo.param.Name; });

// A format 4 subtable holds at most 65,535 bytes: 12,000 characters of one segment each would not fit, so
// the whole repertoire also goes into format 12 subtables, which hold every one of them.
TEST(SfntExportTables, CharactersAFormat4SubtableCannotHoldStayReachable) {
    TFontContainer font;
    MakeFont(font);
    font.RunInsideUpdate(false, [&] {
        for (int32_t i = 0; i < 12000; ++i) {
            // A step of two leaves a gap after each character, so neighbours cannot share a
            // segment. At 8 bytes a segment, format 4 would need 96,000 bytes. The last character
            // is 0x4E00 + 23,998 = U+ABBE, still in the basic plane, so only the size calls for
            // format 12.
            font.AddCharacter(0x4E00 + 2 * i, 1 + i % 2);
        }
    });
    TExport exporter(font);
    exporter.Save();
    auto* cmap = dynamic_cast<TTableCmap*>(exporter->FontTableCmap());
    ASSERT_NE(cmap, nullptr);
    ASSERT_NE(cmap->GetCmapEncodingSubTable(3, 10), nullptr);
    ASSERT_NE(cmap->GetCmapEncodingSubTable(0, 4), nullptr);
    // The first, a middle and the last character: i = 0 expects glyph 1, while 5999 and 11999 are
    // odd and expect glyph 2.
    for (int32_t i : {0, 5999, 11999}) {
        EXPECT_EQ(cmap->GetCmapEncodingSubTable(3, 10)->GetGlyphIndex(0x4E00 + 2 * i), 1 + i % 2) << i;
        EXPECT_EQ(cmap->GetCmapEncodingSubTable(0, 4)->GetGlyphIndex(0x4E00 + 2 * i), 1 + i % 2) << i;
    }
    EXPECT_EQ(cmap->GetCmapEncodingSubTable(3, 10)->GetGlyphIndex(0x61), 2);
}

TEST(SfntExportTables, AVariationSequenceOfTheBaseCharactersOwnGlyphIsADefaultSequence) {
    TFontContainer font;
    MakeFont(font);
    font.RunInsideUpdate(false, [&] {
        // U+0061 already maps to glyph 2, so this sequence asks for the glyph the character has
        // anyway. The one below asks for glyph 1 and must be stored with its glyph.
        font.UniVarSequences()->AddSequence(0x61, 0xFE00, font.Items(2));
        font.UniVarSequences()->AddSequence(0x61, 0xFE01, font.Items(1));
    });
    TExport exporter(font);
    exporter.Save();
    auto* cmap = dynamic_cast<TTableCmap*>(exporter->FontTableCmap());
    ASSERT_NE(cmap, nullptr);
    // Platform 0, encoding 5 is where cmap keeps variation sequences.
    const TCmapEncodingSubTable* uvs = cmap->GetCmapEncodingSubTable(0, 5);
    ASSERT_NE(uvs, nullptr);
    ASSERT_EQ(uvs->fUnicodeVariationSequences.Count(), 2);
    // The third field tells the kinds apart: the negated base character (-0x61) marks a default
    // sequence, while a glyph index, 1 in the next check, marks one with its own glyph.
    EXPECT_EQ(uvs->fUnicodeVariationSequences.Get(0), (TVariationSequence{0x61, 0xFE00, -0x61}));
    EXPECT_EQ(uvs->fUnicodeVariationSequences.Get(1), (TVariationSequence{0x61, 0xFE01, 1}));
}

// ---- style bits

struct TStyleCase {
    const char16_t* Style;
    // The complete expected value, including bit 7, which the test sets itself.
    uint16_t Selection;
};

class SfntExportStyle : public ::testing::TestWithParam<TStyleCase> {};

// USE_TYPO_METRICS (bit 7) is the font's, whatever the style: it stays.
TEST_P(SfntExportStyle, TheStyleNameSetsTheSelectionBits) {
    TFontContainer font;
    MakeFont(font);
    TVarInstance* instance = font.GetDefaultVarInstance();
    // The style is written to both the instance's own name and its subfamily name, so that the two
    // do not contradict each other.
    instance->fStyleName.SetDefaultName(GetParam().Style);
    instance->fNameFontSubfamily.SetDefaultName(GetParam().Style);
    instance->fSelection |= 1u << 7;
    TExport exporter(font);
    exporter.Save();
    // Read from the saved bytes rather than from the table object, so the serialised field is what
    // is checked.
    const std::vector<uint8_t> os2 = qm::testing::FontTableBytes(exporter.Output.Bytes(), "OS/2");
    ASSERT_GE(os2.size(), 64u);
    // The field lies at offset 62 of OS/2 with the high byte first: bytes 0x01 and 0xA1 give
    // 0x1A1. The size check above guarantees that both exist.
    EXPECT_EQ(uint16_t(os2[62] << 8 | os2[63]), GetParam().Selection); // fsSelection
}

// Bits 7 and 8 (0x180) are set in all four. "Bold Italic" adds bit 5 (0x20) and bit 0 (0x01) for
// 0x1A1, "Regular" adds bit 6 (0x40) for 0x1C0, "Italic" adds bit 0 for 0x181, and "Semibold" adds
// nothing, being neither regular nor bold.
INSTANTIATE_TEST_SUITE_P(Styles, SfntExportStyle,
                         ::testing::Values(TStyleCase{u"Bold Italic", 0x1A1}, TStyleCase{u"Regular", 0x1C0},
                                           TStyleCase{u"Italic", 0x181}, TStyleCase{u"Semibold", 0x180}));

// ---- layout tables, DSIG and usMaxContext

TEST(SfntExportTables, WithoutLayoutThereIsNoGDEFNorDSIGAndUsMaxContextIsZero) {
    TFontContainer font;
    MakeFont(font);
    TExport exporter(font);
    exporter.Save();
    // A table that was not built is reported as a null pointer, so these checks need no search
    // through the output.
    EXPECT_EQ(exporter->FontTableGSUB(), nullptr);
    EXPECT_EQ(exporter->FontTableGPOS(), nullptr);
    EXPECT_EQ(exporter->FontTableGDEF(), nullptr);
    EXPECT_EQ(exporter->FontTableByTag(Tag("DSIG")), nullptr);
    EXPECT_EQ(dynamic_cast<TTableOS_2*>(exporter->FontTableOS_2())->usMaxContext, 0);
}

class SfntExportDSIG : public ::testing::TestWithParam<bool> {};

TEST_P(SfntExportDSIG, ADesktopExportWithLayoutGetsAnEmptySignatureAndAWebExportNone) {
    if (!std::filesystem::exists(kDejaVu)) {
        GTEST_SKIP() << kDejaVu << " is not installed";
    }
    TFontContainer font;
    TOpenTypeImporter(&font).ImportFromFile(Utf8ToUtf16(kDejaVu));
    TExport exporter(font);
    // This option alone stands for the destination here; ExportOption is left as it was.
    exporter.Options.ExcludeDSIG = GetParam();
    exporter.Save();
    // Without layout tables no DSIG is written in either case, so their presence has to be certain
    // before the next check means anything.
    ASSERT_NE(exporter->FontTableGSUB(), nullptr);
    EXPECT_EQ(exporter->FontTableByTag(Tag("DSIG")) != nullptr, !GetParam());
    EXPECT_GT(dynamic_cast<TTableOS_2*>(exporter->FontTableOS_2())->usMaxContext, 0);
}

INSTANTIATE_TEST_SUITE_P(Destinations, SfntExportDSIG, ::testing::Bool());

// ---- progress and aborting

TEST(SfntExportPrepare, OverlapRemovalReportsEveryGlyphInOrder) {
    TFontContainer font;
    MakeFont(font);
    TExport exporter(font);
    exporter.Options.ContourAction = TContourAction::conRemoveOverlap;
    std::vector<std::u16string> texts;
    // Called while the copy is being prepared, on the exporter's own path, so the texts arrive in
    // the order of the work.
    exporter->fOnProgress = [&](TObjectEx*, const std::u16string& aText, int32_t aPercentage, bool aForce) {
        // 8 is the percentage reported during overlap removal. As the list is compared exactly, no
        // other step may report at 8.
        if (aPercentage == 8) {
            texts.push_back(aText);
            EXPECT_FALSE(aForce);
        }
    };
    exporter->PrepareSingleInstance();
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Removing overlap glyph 0 (.notdef)",
                                                  u"Removing overlap glyph 1 (space)",
                                                  u"Removing overlap glyph 2 (a)"}));
}

TEST(SfntExportPrepare, AnAbortedExportStopsBeforeTheCopy) {
    TFontContainer font;
    MakeFont(font);
    TExport exporter(font);
    // The request is made before any work starts and must still hold when preparing begins.
    exporter->Abort();
    EXPECT_THROW(exporter->PrepareSingleInstance(), ETTFExportAborted);
    // The working copy exists as an object even now, but no glyph has been put into it.
    EXPECT_EQ(exporter->FontContainer()->Count(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
