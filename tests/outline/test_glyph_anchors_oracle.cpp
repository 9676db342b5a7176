// The GPOS anchors of real fonts, dumped by fontTools, in a font of two masters: the anchor table forms
// against fontTools' own, and every stream of the store and of the feature set carrying them unchanged.

#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set_optimizer.h"
#include "outline/anchor_sets.h"
#include "outline/var_anchor_layers.h"
#include "rtl/streams.h"
#include "support/gpos_anchor_fixture.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace qm::testing {
namespace QM_UNITY_ID {
namespace {

using TBytes = std::vector<uint8_t>;

// Gives two lowercase digits for each byte with nothing between them, the form of the hex strings
// in the dump, so the two can be compared as text: the bytes 0, 1, 255 become "0001ff".
std::string Hex(const TBytes& aBytes) {
    std::string text;
    for (uint8_t b : aBytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}

// The inverse of Hex, two digits to a byte: "02bc" gives 2 and 188. An odd last digit is dropped,
// and empty text gives no bytes.
TBytes FromHex(const std::string& aHex) {
    TBytes bytes;
    for (size_t i = 0; i + 1 < aHex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(aHex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The saved project form is the measure of equality below: a feature set counts as unchanged when
// these bytes match, and a deletion counts as effective when they differ.
TBytes ProjectBytes(TGposAnchorFont& aFont) {
    TMemoryStream stream;
    aFont.Font->FeatureSet()->SaveToProjectStreamEx(stream);
    return stream.ToBytes();
}

// Every dumped anchor is found in aFont at both masters (Bold: moved by +10), NULL slots as NULL. The
// universal form carries no slot count of its own, so NULL slots behind the last anchor may be missing
// there (aTrailingNullMayGo).
void ExpectDumpedAnchors(const TGposAnchorFont& aFont, const TGposAnchorDump& aDump, TFontMaster* aRegular,
                         TFontMaster* aBold, const std::string& aWhat, bool aTrailingNullMayGo = false) {
    // Every mismatch is counted, but only the first five are written out, so a broken stream does
    // not flood the log with one failure per anchor.
    int32_t wrong = 0;
    for (const TDumpedAnchor& a : aDump.Anchors) {
        TGlyphContainer* glyph = aFont.ByName.at(a.Glyph);
        TAnchorClass* anchorClass = aFont.ClassOf(a.Class);
        for (TFontMaster* master : {aRegular, aBold}) {
            if (master == nullptr) {
                continue;
            }
            const TOTGPOSAnchor* found =
                anchorClass != nullptr
                    ? aFont.Anchors().FindAnchor(glyph, anchorClass, a.Mark, a.Component, master)
                    : nullptr;
            const int16_t x = master == aBold ? BoldCoordinate(a.X) : static_cast<int16_t>(a.X);
            const int16_t y = master == aBold ? BoldCoordinate(a.Y) : static_cast<int16_t>(a.Y);
            // Two ways to pass: the anchor exists with the same NULL flag, its coordinates
            // compared only when it is not NULL, or it is absent and was a NULL slot that may go.
            const bool same =
                (found != nullptr && found->fIsNULL == a.IsNull && (a.IsNull || found->SameCoord(x, y))) ||
                (found == nullptr && a.IsNull && aTrailingNullMayGo);
            if (!same && ++wrong <= 5) {
                ADD_FAILURE() << aWhat << ": " << a.Glyph << " " << a.Class << " side " << a.Mark << " slot "
                              << a.Component;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << aWhat;
}

// HasFormat2 says whether the font's dump is expected to hold anchor tables of format 2. It is
// checked both ways, so a dump that loses or gains them fails.
struct TAnchorFontCase {
    const char* Path;
    bool HasFormat2;
};

class GlyphAnchorsOfRealFonts : public ::testing::TestWithParam<TAnchorFontCase> {
protected:
    // Runs before each test, so a test may delete glyphs and masters from its own font. A fatal
    // failure here keeps the test body from running.
    void SetUp() override {
        dump = ParseGposAnchorDump(RunPythonFile(GposAnchorDumpScript(), {GetParam().Path}));
        ASSERT_FALSE(dump.Anchors.empty());
        font = BuildGposAnchorFont(dump);
        ForceDumpedAnchors(font, dump);
    }
    TGposAnchorDump dump;
    TGposAnchorFont font;
};

TEST_P(GlyphAnchorsOfRealFonts, AnchorTablesReadAndWriteAsFontToolsDoes) {
    TOTGPOSAnchor anchor;
    // -120 is ff88 as a 16-bit two's complement number (65536 - 120 = 65416) and 700 is 02bc, so
    // format 1 gives 0001, ff88, 02bc, high byte first. The negative value also tests the sign.
    anchor.fXCoord = -120;
    anchor.fYCoord = 700;
    TMemoryStream written;
    anchor.SaveToStream(written);
    EXPECT_EQ(Hex(written.ToBytes()), dump.Format1Hex);
    EXPECT_EQ(dump.Format1Hex, "0001ff8802bc");
    // Without this the loop below could run over no tables and still pass.
    EXPECT_EQ(!dump.Format2.empty(), GetParam().HasFormat2);
    for (const TDumpedFormat2& f : dump.Format2) {
        const TBytes bytes = FromHex(f.Hex);
        TBytesStream stream(bytes);
        TOTGPOSAnchor read;
        read.LoadFromStreamInternal(stream);
        EXPECT_TRUE(read.SameCoord(static_cast<int16_t>(f.X), static_cast<int16_t>(f.Y))) << f.Hex;
        // A format 2 table has four 16-bit fields: format, X, Y and contour point index. Position
        // 8 means that the point index was consumed as well; a stop at 6 would leave the next read
        // inside this table.
        EXPECT_EQ(stream.Position(), 8) << f.Hex;
    }
}

TEST_P(GlyphAnchorsOfRealFonts, FeatureSetStreamsCarryTheAnchorsUnchanged) {
    ExpectDumpedAnchors(font, dump, font.Regular, font.Bold, "forced");
    // These bytes are the reference for the whole test: each undo below has to bring them back
    // before the next deletion starts.
    const TBytes bytes = ProjectBytes(font);

    // Version 12: written, read into the same glyphs and masters, written again.
    TGposAnchorFont read = BuildGposAnchorFont(dump);
    TBytesStream stream(bytes);
    read.Font->FeatureSet()->LoadFromProjectStreamEx(stream);
    EXPECT_EQ(ProjectBytes(read), bytes);
    EXPECT_TRUE(read.Font->FeatureSet()->EqualContent(font.Font->FeatureSet()));
    ExpectDumpedAnchors(read, dump, read.Regular, read.Bold, "version 12");

    // Version 11.
    TMemoryStream v11;
    StreamWriteInteger(v11, 11);
    font.Font->FeatureSet()->SaveToProjectStream(v11);
    TGposAnchorFont read11 = BuildGposAnchorFont(dump);
    v11.SetPosition(0);
    read11.Font->FeatureSet()->LoadFromProjectStreamEx(v11);
    EXPECT_TRUE(read11.Font->FeatureSet()->EqualContent(font.Font->FeatureSet()));
    EXPECT_EQ(ProjectBytes(read11), bytes);

    // Undo of a glyph deletion: the glyphs of the last third of the store go and come back.
    TGlyphAnchors& anchors = font.Anchors();
    // With 30 containers this marks 20 to 29. For any count above zero the start lies below the
    // count, so at least one glyph is marked and the deletion has something to remove.
    for (int32_t i = anchors.Count() * 2 / 3; i < anchors.Count(); ++i) {
        anchors.Items(i)->Glyph()->fStates.Include(TGlyphContainerState::gsDeletePending);
    }
    TMemoryStream glyphUndo;
    // Saved after the marking and before the deletion: once DeleteMarkedGlyphs has run, the
    // anchors are no longer there to be saved.
    font.Font->FeatureSet()->SaveToUndoStream(glyphUndo);
    font.Font->FeatureSet()->DeleteMarkedGlyphs();
    // Shows that the deletion took effect; otherwise the restored bytes would prove nothing.
    EXPECT_NE(ProjectBytes(font), bytes);
    glyphUndo.SetPosition(0);
    font.Font->FeatureSet()->LoadFromUndoStream(glyphUndo);
    EXPECT_EQ(ProjectBytes(font), bytes);
    for (TGlyphContainer* glyph : *font.Font) {
        glyph->fStates.Exclude(TGlyphContainerState::gsDeletePending);
    }

    // Undo of a master deletion.
    font.Bold->MarkForDeletion();
    TMemoryStream masterUndo;
    font.Font->FeatureSet()->SaveToUndoStreamMasters(masterUndo);
    font.Font->FeatureSet()->DeleteMaster(font.Bold);
    EXPECT_NE(ProjectBytes(font), bytes);
    masterUndo.SetPosition(0);
    font.Font->FeatureSet()->LoadFromUndoStreamMasters(masterUndo);
    EXPECT_EQ(ProjectBytes(font), bytes);
}

TEST_P(GlyphAnchorsOfRealFonts, UniversalFormsCarryTheAnchorsIntoAFreshFont) {
    TGposAnchorFont fresh = BuildGposAnchorFont(dump, false);
    // Both fonts start with the regular master alone: fresh gains Bold from the stream, while
    // instances must still have one master at the end.
    TGposAnchorFont instances = BuildGposAnchorFont(dump, false);
    for (const TAnchorContainer* container : font.Anchors()) {
        const std::string name = Utf16ToUtf8(container->Glyph()->Name());
        TMemoryStream universal;
        font.Anchors().SaveToUniversalStream(universal, container->Glyph());
        universal.SetPosition(0);
        fresh.Anchors().LoadFromUniversalStream(universal, fresh.ByName.at(name), 1);
        // The reader must consume exactly what the writer produced; bytes left over would mean
        // that the two disagree on the layout.
        EXPECT_EQ(universal.Position(), universal.Size());
        TMemoryStream instance;
        // Writes the anchors as they are at Bold, so the single master of instances ends up with
        // Bold's coordinates; the final loop expects BoldCoordinate for that reason.
        font.Anchors().SaveToUniversalStreamInstance(instance, container->Glyph(), font.Bold);
        instance.SetPosition(0);
        instances.Anchors().LoadFromUniversalStreamInstance(instance, instances.ByName.at(name), 1, nullptr);
    }
    // Bold is made once, by the first glyph, and found by all the others.
    ASSERT_EQ(fresh.Font->FontMasters()->Count(), 2);
    EXPECT_EQ(fresh.Font->FontMasters()->Items(1)->Name(), u"Bold");
    ExpectDumpedAnchors(fresh, dump, fresh.Regular, fresh.Font->FontMasters()->Items(1), "universal", true);
    EXPECT_EQ(instances.Font->FontMasters()->Count(), 1);
    int32_t wrong = 0;
    for (const TDumpedAnchor& a : dump.Anchors) {
        const TOTGPOSAnchor* found = instances.Anchors().FindAnchor(
            instances.ByName.at(a.Glyph), instances.ClassOf(a.Class), a.Mark, a.Component, nullptr);
        if (found == nullptr) {
            wrong += !a.IsNull;
        } else {
            wrong += found->fIsNULL != a.IsNull ||
                     (!a.IsNull && !found->SameCoord(BoldCoordinate(a.X), BoldCoordinate(a.Y)));
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, GlyphAnchorsOfRealFonts,
    ::testing::Values(TAnchorFontCase{"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", false},
                      TAnchorFontCase{"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", false},
                      TAnchorFontCase{"/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf", true},
                      TAnchorFontCase{"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", false},
                      TAnchorFontCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true}),
    [](const ::testing::TestParamInfo<TAnchorFontCase>& aInfo) {
        // GoogleTest allows only letters, digits and underscores in parameter names, so
        // "NotoSans-Regular.ttf" becomes "NotoSansRegular".
        std::string name = std::filesystem::path(aInfo.param.Path).stem().string();
        std::erase(name, '-');
        return name;
    });

// The optimiser's anchor class merging and naming on Noto Sans's anchors, one class per GPOS subtable
// and mark class: classes are merged where their anchors agree, every anchor stays where it was, and
// the classes of the marks above and below get their names.
TEST(GlyphAnchorsOfNotoSans, AnchorClassMergingKeepsEveryAnchor) {
    const TGposAnchorDump dump = ParseGposAnchorDump(
        RunPythonFile(GposAnchorDumpScript(), {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}));
    TGposAnchorFont font = BuildGposAnchorFont(dump, false, true);
    ForceDumpedAnchors(font, dump);
    const int32_t classesBefore = font.Classes().Count();
    // What each glyph holds on each side, whatever its class is called.
    auto holdings = [&font]() {
        // The class is left out of the tuple because merging changes it. Being a set, the result
        // also collapses the same anchor held under two classes of one glyph, so joining those
        // classes does not alter it.
        std::set<std::tuple<std::u16string, bool, int32_t, int32_t, int32_t>> result;
        for (const TAnchorContainer* container : font.Anchors()) {
            for (const TVarAnchorSet* set : *container->AnchorSets()) {
                const TOTGPOSAnchorList* list = set->AnchorsLayers()->DefaultMaster()->Anchors();
                for (int32_t i = 0; i < list->Count(); ++i) {
                    if (IsAnchorValid(list->Items(i))) {
                        result.insert({container->Glyph()->Name(), set->Mark(), i, list->Items(i)->fXCoord,
                                       list->Items(i)->fYCoord});
                    }
                }
            }
        }
        return result;
    };
    const auto before = holdings();
    TOpenTypeFeatureSetOptimizer optimizer(font.Font->FeatureSet());
    optimizer.OptimizeAnchorClasses();
    // An optimiser that did nothing would pass the comparison of holdings too; the smaller count
    // rules that out.
    EXPECT_LT(font.Classes().Count(), classesBefore);
    EXPECT_EQ(holdings(), before);
    EXPECT_NE(font.Classes().FindClass(u"top"), nullptr);
    EXPECT_NE(font.Classes().FindClass(u"bottom"), nullptr);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm::testing
