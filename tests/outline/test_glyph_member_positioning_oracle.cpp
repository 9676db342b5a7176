// Composite members of real fonts positioned automatically, against outside tools: the kerning between
// two bases is what hb-shape applies with the font's 'kern' feature, and a mark lands where the font's
// mark-to-base attachment puts it, as fontTools reads the GPOS anchors.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/sfnt_importer.h"
#include "layout/model/feature_set.h"
#include "layout/shaping_test_font.h"
#include "outline/anchor_classes.h"
#include "outline/composite_member.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/gpos_anchor.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/sfnt_test_fonts.h"
#include "support/gpos_anchor_fixture.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qm::testing {
namespace QM_UNITY_ID {
namespace {

// The path goes both to the importer and to the Python script, so both sides measure the same
// file.
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// By the test data folder, which is absolute, rather than by this file's name, which a compiler cache
// may have made relative to the build folder.
std::filesystem::path SupportScript(const char* aName) {
    // parent_path() drops the last path component: with QM_TEST_DATA at /x/data the script is
    // /x/support/name. A trailing slash there would leave /x/data in place.
    return std::filesystem::path(QM_TEST_DATA).parent_path() / "support" / aName;
}

std::filesystem::path PositioningOracle() {
    return SupportScript("member_positioning_oracle.py");
}

// The importer keeps working on a raw pointer while the caller ends up owning the font. Each test
// imports its own copy, since positioning and added anchors change it.
std::unique_ptr<TFontContainer> ImportRealFont(const std::string& aPath) {
    auto font = std::make_unique<TFontContainer>();
    TOpenTypeImporter importer(font.get());
    TBytesStream input(ReadFileBytes(aPath));
    importer.ImportFromStream(input, TImportContext::Normal);
    return font;
}

// An unknown name gives null. Callers assert on the result before they dereference it.
TGlyphContainer* GlyphNamed(TFontContainer& aFont, const std::string& aName) {
    TGlyphContainer* glyph = nullptr;
    return aFont.GlyphByName(Utf8ToUtf16(aName), glyph) ? glyph : nullptr;
}

// A new composite of the glyphs, positioned automatically.
TGlyphContainer* PositionedComposite(TFontContainer& aFont, const std::vector<TGlyphContainer*>& aMembers) {
    aFont.BeginUpdate();
    TGlyphContainer* composite = aFont.AddGlyph();
    // The glyph index makes the names differ between composites built in the same font, as the
    // kerning test builds several.
    composite->fName = u"composite" + Utf8ToUtf16(std::to_string(composite->GlyphIndex()));
    for (TGlyphContainer* member : aMembers) {
        composite->MainOutline()->AddGlyphMember(member);
    }
    composite->SetAutoAttach(true);
    composite->DoPositionGlyphMembers();
    aFont.EndUpdate(false);
    return composite;
}

// The element at aIndex must be a component of the main outline. The result is a reference to the
// component's own data, not a copy. EXPECT stands here because the ASSERT macros return without a
// value, which a function with a result cannot do.
TCompositeMember& MemberOf(TGlyphContainer* aGlyph, int32_t aIndex) {
    TOutlineComponent* component = nullptr;
    EXPECT_TRUE(aGlyph->MainOutline()->Elements().ElementAsComponent(aIndex, component));
    return component->CompositeMember();
}

TEST(GlyphMemberPositioningOracle, BasesAreKernedAsHbShapeKernsThem) {
    // Declared before the font, so it is destroyed after it and the Unicode data outlasts
    // everything that may read it.
    layout_test::TShapingUnicodeScope unicode;
    std::unique_ptr<TFontContainer> font = ImportRealFont(kDejaVuSans);
    std::istringstream lines(RunPythonFile(PositioningOracle(), {"kern", kDejaVuSans, "AV", "To", "Ly"}));
    int32_t pairs = 0;
    // The condition reads three words and the number follows in the body, so the loop ends cleanly
    // when the output runs out. The kind is read only to step over it.
    for (std::string kind, first, second; lines >> kind >> first >> second;) {
        int32_t kerning = 0;
        lines >> kerning;
        TGlyphContainer* a = GlyphNamed(*font, first);
        TGlyphContainer* b = GlyphNamed(*font, second);
        ASSERT_TRUE(a != nullptr && b != nullptr) << first << " " << second;
        // A pair without kerning would pass even if no lookup were applied, so it proves nothing
        // and is refused.
        ASSERT_NE(kerning, 0) << first << " " << second;
        TGlyphContainer* pair = PositionedComposite(*font, {a, b});
        const int32_t widthA = a->DefaultMetrics()->IntValueAW();
        const int32_t widthB = b->DefaultMetrics()->IntValueAW();
        EXPECT_EQ(MemberOf(pair, 0).offsetX, 0) << first << second;
        // Kerning is negative when it draws the pair together: with advances of 1400 and 1300 and
        // kerning of -100, the second base sits at 1300 and the composite is 2600 wide.
        EXPECT_EQ(MemberOf(pair, 1).offsetX, widthA + kerning) << first << second;
        EXPECT_EQ(MemberOf(pair, 1).offsetY, 0) << first << second;
        EXPECT_EQ(pair->DefaultMetrics()->IntValueAW(), widthA + kerning + widthB) << first << second;
        ++pairs;
    }
    // Without this count, empty script output would run the loop zero times and pass.
    EXPECT_EQ(pairs, 3);
}

TEST(GlyphMemberPositioningOracle, MarksLandOnTheBaseAnchorsOfTheFontsMarkToBaseAttachment) {
    layout_test::TShapingUnicodeScope unicode;
    std::unique_ptr<TFontContainer> font = ImportRealFont(kNotoSans);
    // The glyph anchors as fontTools reads them from the GPOS lookups, one class per lookup, subtable
    // and mark class.
    const TGposAnchorDump dump =
        ParseGposAnchorDump(RunPythonFile(SupportScript("gpos_anchor_dump.py"), {kNotoSans}));
    TGlyphAnchors& anchors = *font->FeatureSet()->Anchors();
    TAnchorClassList& classes = *font->FeatureSet()->AnchorClasses();
    for (const TDumpedAnchor& a : dump.Anchors) {
        TGlyphContainer* glyph = GlyphNamed(*font, a.Glyph);
        ASSERT_NE(glyph, nullptr) << a.Glyph;
        // The dump's "Cursive" maps to the one entry/exit class of the font; other names become
        // classes by name.
        TAnchorClass* anchorClass =
            a.Class == "Cursive" ? classes.EntryExitClass() : classes.ForceClass(Utf8ToUtf16(a.Class));
        TOTGPOSAnchor* anchor = anchors.ForceAnchor(glyph, anchorClass, a.Mark, a.Component, nullptr);
        // GPOS anchor coordinates are signed 16-bit values, so the casts lose nothing.
        anchor->fXCoord = static_cast<int16_t>(a.X);
        anchor->fYCoord = static_cast<int16_t>(a.Y);
        // Carried over so that the coordinates of a NULL anchor are not taken for a real
        // attachment point.
        anchor->fIsNULL = a.IsNull;
    }

    std::istringstream lines(RunPythonFile(PositioningOracle(), {"marks", kNotoSans}));
    int32_t composites = 0;
    int32_t wrong = 0;
    for (std::string kind, name, base, mark; lines >> kind >> name >> base >> mark;) {
        int32_t dx = 0;
        int32_t dy = 0;
        lines >> dx >> dy;
        TGlyphContainer* glyph = GlyphNamed(*font, name);
        ASSERT_NE(glyph, nullptr) << name;
        font->BeginUpdate();
        // These are the font's own composites, switched to automatic positioning and changed in
        // place, so the offsets compared below are the ones read after the call.
        glyph->SetAutoAttach(true);
        glyph->DoPositionGlyphMembers();
        font->EndUpdate(false);
        const TCompositeMember& first = MemberOf(glyph, 0);
        const TCompositeMember& second = MemberOf(glyph, 1);
        // Glyphs are compared as well as offsets: the right numbers on the wrong members must not
        // pass. The base has to stay at the origin.
        const bool same = first.fGlyph == GlyphNamed(*font, base) &&
                          second.fGlyph == GlyphNamed(*font, mark) && first.offsetX == 0 &&
                          first.offsetY == 0 && second.offsetX == dx && second.offsetY == dy;
        // The counter rises only for a mismatch, because && stops early when the glyph matches.
        // Only the first five are printed; with 40 mismatches the final check still reports 40.
        if (!same && ++wrong <= 5) {
            ADD_FAILURE() << name << ": mark at " << second.offsetX << ", " << second.offsetY << ", expected "
                          << dx << ", " << dy;
        }
        ++composites;
    }
    // The exact number belongs to the installed font file, so another release of it may fail here.
    // It also catches empty output, for which the count of mismatches would be 0.
    EXPECT_EQ(composites, 112);
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm::testing
