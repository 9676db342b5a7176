// A copy of a whole font takes every glyph's layers as their project record carries them, without
// writing and reading the record. Over real fonts (TrueType, CFF, variable, colour), a copy must write
// the project stream of a copy whose layers went through the record, byte for byte, and its components
// must name the copy's own glyphs. A layer the direct copy cannot take raises what the record raises.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontio/sfnt_importer.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/sfnt_test_fonts.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qm::testing {
namespace QM_UNITY_ID {
namespace {

using TByteVector = std::vector<uint8_t>;

// Writes the whole font to memory, so that two fonts can be compared byte by byte without files.
TByteVector ProjectStream(TFontContainer& aFont) {
    TMemoryStream out;
    aFont.SaveToProjectStreamEx(out);
    return out.ToBytes();
}

void Import(const std::string& aPath, TFontContainer& aFont) {
    TOpenTypeImporter importer(&aFont);
    // Keeps the glyph names as the font file has them.
    importer.SetFixGlyphNames(TFixGlyphNames::fgnNever);
    importer.ImportFromFile(Utf8ToUtf16(aPath));
}

// The copy as it was made before: every glyph's layers read back from the source's project record.
void CopyThroughRecords(TFontContainer& aSource, TFontContainer& aCopy) {
    // Sets up the copy's glyphs at the source's indexes; the loop then replaces the layers of each
    // with what the record at the same index holds.
    aCopy.AssignQM14(aSource);
    aSource.UpdateIndexes();
    aCopy.RunInsideUpdate(false, [&] {
        TMemoryStream record;
        for (int32_t i = 0; i < aSource.Count(); ++i) {
            // The stream is reused for every glyph. Emptying it keeps the tail of a longer record
            // from staying behind a shorter one, and the rewind before reading is needed because
            // writing leaves the position at the end.
            record.SetSize(0);
            aSource.Items(i)->Layers()->SaveToStreamQM14(record);
            record.SetPosition(0);
            aCopy.Items(i)->Layers()->LoadGlyphFromStreamQM14(record, TGlyphLayers::kLayerRecordVersion);
        }
        // Runs after the loop because a component may name a glyph with a higher index, whose
        // layers are read later than the component itself.
        aCopy.InitCompositeConnections();
    });
}

// The layer must have at least one contour, which LayerWithContours ensures. The reference stays
// the layer's own, so edits through it change the font.
TContour& FirstContour(TGlyphLayerMaster& aLayer) {
    return *aLayer.Outline()->Elements().OutlineContours().Items(0);
}

// Searches upwards from aFrom and skips glyphs without a default layer as well as those that are
// empty or purely composite. It throws when nothing is found, since a reference cannot stand for
// "none".
TGlyphLayerMaster& LayerWithContours(TFontContainer& aFont, int32_t aFrom) {
    for (int32_t i = aFrom; i < aFont.Count(); ++i) {
        TGlyphLayerMaster* layer = aFont.Items(i)->Layers()->DefaultMaster();
        if (layer != nullptr && layer->Outline()->Elements().OutlineContours().Count() > 0) {
            return *layer;
        }
    }
    throw Exception(u"The font has no glyph with contours");
}

// What the record carries beyond the plain outlines of an imported font: a tag, a mask (made empty on
// one layer, which the record leaves out), a point and an advance between whole units and singles.
void EditBeyondTheImport(TFontContainer& aFont) {
    aFont.RunInsideUpdate(false, [&] {
        TGlyphLayerMaster& tagged = LayerWithContours(aFont, 1);
        tagged.TagObject()->SetTagIndex(2);
        auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
        contour->AddNewPointDouble(10, 0, true);
        contour->AddNewPointDouble(10, 700, true);
        contour->AddNewPointDouble(400, 700, false);
        // The contour passes to the mask here, so the local pointer must not be used afterwards.
        tagged.Mask()->Elements().AddPath(std::move(contour));
        tagged.Mask()->InstructionStream().WriteBuffer("\xB0\x01", 2);
        // Starting behind the tagged glyph guarantees a second, different layer, so the filled
        // mask and the empty one are tested apart.
        TGlyphLayerMaster& moved = LayerWithContours(aFont, tagged.GlyphIndex() + 1);
        // The result is dropped on purpose: asking for the mask is what makes an empty one.
        moved.Mask();
        // Neither 0.1 nor the 0.3 below has an exact binary form, so rounding to a single changes
        // the value. An advance of 600.3, for instance, becomes about 600.29999, and a direct copy
        // that kept the double would differ.
        FirstContour(moved).Items(0)->Coordinate.X += 0.1;
        // The coordinate was written straight into the point, so the outline has to be told of the
        // change.
        moved.Outline()->Changed();
        moved.Metrics()->InitAW(moved.Metrics()->ValueAW() + 0.3);
        moved.Owner()->Changed();
    });
}

// Every component of the copy names a glyph of the copy, at the index of the source's.
void ExpectComponentsOfTheCopy(TFontContainer& aSource, TFontContainer& aCopy, const std::string& aName) {
    for (int32_t i = 0; i < aSource.Count(); ++i) {
        TGlyphLayers& source = *aSource.Items(i)->Layers();
        TGlyphLayers& copy = *aCopy.Items(i)->Layers();
        // A failed ASSERT leaves this helper only, not the calling test. It is needed before the
        // inner loop, which uses one index for the layers of both fonts.
        ASSERT_EQ(copy.Count(), source.Count()) << aName << " glyph " << i;
        for (int32_t l = 0; l < copy.Count(); ++l) {
            TOutlineComponents& members = copy.Items(l)->Outline()->Elements().OutlineComponents();
            TOutlineComponents& sourceMembers = source.Items(l)->Outline()->Elements().OutlineComponents();
            ASSERT_EQ(members.Count(), sourceMembers.Count()) << aName << " glyph " << i;
            for (int32_t m = 0; m < members.Count(); ++m) {
                const TGlyphContainer* glyph = members.Items(m)->fGlyph;
                ASSERT_NE(glyph, nullptr) << aName << " glyph " << i;
                // The index check below cannot tell the fonts apart: a member still pointing at
                // the source's glyph would have the right index too. Comparing the owner catches
                // that.
                EXPECT_EQ(glyph->FontContainer(), &aCopy) << aName << " glyph " << i;
                EXPECT_EQ(glyph->GlyphIndex(), sourceMembers.Items(m)->fGlyph->GlyphIndex())
                    << aName << " glyph " << i;
            }
        }
    }
}

void ExpectCopiesAgree(TFontContainer& aSource, const std::string& aName) {
    TFontContainer direct;
    direct.AssignQM14(aSource);
    TFontContainer streamed;
    CopyThroughRecords(aSource, streamed);
    // The loops below index the copies by the source's glyph count, so a shorter copy has to stop
    // the check here.
    ASSERT_EQ(direct.Count(), aSource.Count()) << aName;
    // Compares inside EXPECT_TRUE instead of EXPECT_EQ, so a mismatch does not print two whole
    // font streams as lists of bytes.
    EXPECT_TRUE(ProjectStream(direct) == ProjectStream(streamed)) << aName;
    ExpectComponentsOfTheCopy(aSource, direct, aName);
    // The record keeps the metrics as singles, and writing them again hides the difference.
    for (int32_t i = 0; i < aSource.Count(); ++i) {
        TGlyphLayers& one = *direct.Items(i)->Layers();
        TGlyphLayers& other = *streamed.Items(i)->Layers();
        for (int32_t l = 0; l < one.Count(); ++l) {
            const TOutlineMetrics& a = *one.Items(l)->Metrics();
            const TOutlineMetrics& b = *other.Items(l)->Metrics();
            // Compares the doubles held in memory for exact equality, without a tolerance, since a
            // rounding difference is just what is looked for.
            ASSERT_TRUE(a.HorizontalOffset() == b.HorizontalOffset() && a.ValueAW() == b.ValueAW() &&
                        a.VerticalOffset() == b.VerticalOffset() && a.ValueAH() == b.ValueAH())
                << aName << " glyph " << i << ": advance " << a.ValueAW() << " against " << b.ValueAW();
        }
    }
}

class FontCopyLayers : public ::testing::TestWithParam<const char*> {};

TEST_P(FontCopyLayers, WriteTheProjectStreamOfACopyThroughTheRecords) {
    const std::string path = GetParam();
    // The fonts belong to the system and may not be installed, so a missing one skips its case
    // instead of failing it.
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing";
    }
    TFontContainer font;
    Import(path, font);
    // Guards against an import that brought in next to nothing, for two nearly empty copies would
    // agree trivially.
    ASSERT_GT(font.Count(), 100) << path;
    ExpectCopiesAgree(font, path);
    // Edits the font in place, so the untouched import has to be compared first.
    EditBeyondTheImport(font);
    ExpectCopiesAgree(font, path + " (edited)");
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontCopyLayers,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                           "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf"),
                         [](const ::testing::TestParamInfo<const char*>& aInfo) {
                             // Test names may hold only letters, digits and underscores, so other
                             // characters of the file stem are replaced: "Inter.var" becomes
                             // "Inter_var".
                             std::string name = std::filesystem::path(aInfo.param).stem().string();
                             for (char& c : name) {
                                 // The cast is required because isalnum is undefined for negative
                                 // values, which a plain char can have.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// A plain TEST beside the parameterised ones: those run under the name Fonts/FontCopyLayers, so
// the two do not clash.
TEST(FontCopyLayers, ColourFontsWriteTheProjectStreamOfACopyThroughTheRecords) {
    TScratchFolder folder;
    RunPythonFile(std::string(QM_TEST_DATA) + "/gen/colour_fonts.py", {folder.Path().string()});
    // A failure recorded while the script ran ends the test here, before the loop tries to import
    // files that may not exist.
    ASSERT_FALSE(HasFailure()) << "the colour fonts could not be made";
    for (const char* name : {"colour_v0.ttf", "colour_v1.ttf"}) {
        TFontContainer font;
        Import((folder.Path() / name).string(), font);
        ASSERT_GT(font.Count(), 1) << name;
        ExpectCopiesAgree(font, name);
    }
}

// The record's reader refuses what the direct copy cannot take; the copy raises the same.
std::u16string CopyError(const std::function<void(TFontContainer&)>& aCopy) {
    try {
        TFontContainer copy;
        aCopy(copy);
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(nothing raised)";
}

TEST(FontCopyLayers, ARecordTheReaderRefusesRaisesAsItDid) {
    TFontContainer font;
    Import(kDejaVuSansPath, font);
    // Each entry damages one thing in the font it is given: the first puts a NaN into a point's Y,
    // the second takes the glyph from the first component it finds and returns at once.
    const std::vector<std::function<void(TFontContainer&)>> spoil = {
        [](TFontContainer& aFont) {
            FirstContour(LayerWithContours(aFont, 1)).Items(0)->Coordinate.Y =
                std::numeric_limits<double>::quiet_NaN();
        },
        [](TFontContainer& aFont) {
            for (TGlyphContainer* glyph : aFont) {
                TOutlineComponents& members = glyph->MainOutline()->Elements().OutlineComponents();
                if (members.Count() > 0) {
                    members.Items(0)->SetGlyph(nullptr);
                    return;
                }
            }
        },
    };
    for (size_t i = 0; i < spoil.size(); ++i) {
        TFontContainer source;
        // Each case spoils its own copy, so the damage of one does not reach the next and the file
        // is imported only once.
        source.AssignQM14(font);
        spoil[i](source);
        const std::u16string direct = CopyError([&](TFontContainer& aCopy) { aCopy.AssignQM14(source); });
        const std::u16string streamed =
            CopyError([&](TFontContainer& aCopy) { CopyThroughRecords(source, aCopy); });
        // Also catches a spoiler that found nothing to damage, as with a font without components.
        EXPECT_NE(direct, u"(nothing raised)") << "case " << i;
        EXPECT_EQ(Utf16ToUtf8(direct), Utf16ToUtf8(streamed)) << "case " << i;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm::testing
