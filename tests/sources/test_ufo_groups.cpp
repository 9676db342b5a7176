// groups.plist, kerning.plist and lib.plist entries of a UFO package.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping_test_font.h"
#include "platform/xml_dom.h"
#include "rtl/strings.h"
#include "sources/ufo_groups_kerning.h"
#include "sources/ufo_importer.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using TEntryHandler = void (TUFOImporter::*)(const TXmlNode&, const TXmlNode&);

// Fixture for the handlers that TUFOImporter runs on single key and value pairs of a plist. A test
// builds a font with MakeFont, feeds XML text from memory through Walk, then reads the result back
// from Font as plain strings. Importer keeps its state between walks, so groups walked first are
// there when kerning is walked.
class UFOGroupsTest : public ::testing::Test {
protected:
    // Tests look these glyphs up by name, so a name missing here, such as "nothere", stands for a
    // glyph the font lacks.
    void SetUp() override { MakeFont({"A", "B", "C", "D", "O", "Q", "T", "zero.slash"}); }

    void MakeFont(const std::vector<std::string>& names) {
        // The old importer was built on a raw pointer to the old font, so it goes before the font
        // is replaced.
        Importer.reset();
        Font = std::make_unique<TFontContainer>();
        for (const std::string& name : names) {
            Font->AddGlyph()->fName = Utf8ToUtf16(name);
        }
        Importer = std::make_unique<TUFOImporter>(Font.get(), u"/tmp/test.ufo");
        Importer->fFullImport = true;
        // The collector is reached through static calls, so warnings of an earlier test would
        // otherwise show up in this one.
        TWarningCollector::Clear();
    }

    // Walks the pairs of the plist's root dict through the handler, as the importer does.
    void Walk(const std::string& dict, TEntryHandler handler) {
        TXmlDocument document;
        document.LoadFromBytes("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>" + dict +
                                   "</dict></plist>",
                               u"test.plist");
        const TXmlNode root = document.DocumentElement().FirstChild();
        // Each step skips a key and its value, so the text must alternate strictly between the
        // two. Nothing merges equal keys: a key written twice reaches the handler twice.
        for (TXmlNode key = root.FirstChild(); key; key = key.NextSibling().NextSibling()) {
            (Importer.get()->*handler)(key, key.NextSibling());
        }
    }

    // Gives the exception's message as UTF-8. The fixed text for a walk that does not throw keeps
    // a missing failure from passing as an empty message.
    std::string WalkFailure(const std::string& dict, TEntryHandler handler) {
        try {
            Walk(dict, handler);
        } catch (const Exception& e) {
            return Utf16ToUtf8(e.Message());
        }
        return "(no exception)";
    }

    TOpenTypeFeatureSet* Set() const { return Font->FeatureSet(); }

    // Member names in class order, separated by spaces. "(none)" means there is no such class,
    // while a class without glyphs gives an empty string.
    std::string ClassGlyphs(const std::string& name) const {
        TGlyphClass* glyphClass = Set()->GlyphClasses()->GetClassByName(Utf8ToUtf16(name));
        if (glyphClass == nullptr) {
            return "(none)";
        }
        std::string text;
        for (TGlyphContainer* glyph : glyphClass->Glyphs()) {
            text += (text.empty() ? "" : " ") + Utf16ToUtf8(glyph->Name());
        }
        return text;
    }

    // "left right value" per pair of the subtable.
    std::vector<std::string> Pairs(const TGPOSPairLookupSub* sub) const {
        // Reads the first side's advance in the default master, the one value a plain kerning pair
        // needs. The cast to int16_t makes negative kerning print as such, for example -40 and not
        // 65496.
        std::vector<std::string> pairs;
        TFontMaster* master = Font->FontMasters()->DefaultMaster();
        for (TGPOSPair* pair : sub->Items()) {
            pairs.push_back(Utf16ToUtf8(pair->ClassFirst()->Name()) + " " +
                            Utf16ToUtf8(pair->ClassSecond()->Name()) + " " +
                            std::to_string(static_cast<int16_t>(
                                pair->fLayersFirst->ForceMaster(master, false)->fValue->fXAdvance)));
        }
        return pairs;
    }

    // Names of the lookups under the kern features of the script's default language. The array
    // parameter accepts just a four-letter literal with its terminator. A script or default
    // language that does not exist gives an empty list, so a comparison fails without a crash.
    std::vector<std::string> KernLookups(const char (&script)[5]) const {
        std::vector<std::string> names;
        TOpenTypeFeatureScript* found = Set()->Scripts()->FindByEnum(ScriptTag(script));
        if (found == nullptr || found->DefaultLanguage() == nullptr) {
            return names;
        }
        for (TOpenTypeFeature* feature : *found->DefaultLanguage()->Features()) {
            if (feature->Tag() == TOpenTypeFeatureTagRec(FeatureTag("kern"))) {
                for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                    names.push_back(Utf16ToUtf8(lookup->Name()));
                }
            }
        }
        return names;
    }

    std::vector<std::string> GlyphOrder() const {
        std::vector<std::string> names;
        for (TGlyphContainer* glyph : *Font) {
            names.push_back(Utf16ToUtf8(glyph->Name()));
        }
        return names;
    }

    // Callers use the result without a null check, so they must name a glyph the font has.
    TGlyphContainer* Glyph(const std::string& name) const {
        TGlyphContainer* glyph = nullptr;
        Font->GlyphByName(Utf8ToUtf16(name), glyph);
        return glyph;
    }

    // Font is declared before Importer because members are destroyed in reverse order: the
    // importer goes while the font it points to still exists.
    std::unique_ptr<TFontContainer> Font;
    std::unique_ptr<TUFOImporter> Importer;
};

// Groups have to be walked before kerning, because the kerning keys refer to classes by name.
TEST_F(UFOGroupsTest, GroupsBecomeClassesAndKerningFillsTwoSubtables) {
    Walk("<key>public.kern1.O</key><array><string>O</string><string>D</string><string>nothere</string>"
         "<string>Q</string></array>"
         "<key>public.kern2.A</key><array><string>A</string></array>"
         "<key>other</key><array><string>T</string><string>T</string></array>"
         "<key>other</key><array><string>C</string></array>",
         &TUFOImporter::ProcessGroupsEntry);
    // Members keep the order of the array, and the unknown "nothere" is dropped without an error.
    EXPECT_EQ(ClassGlyphs("public.kern1.O"), "O D Q");
    // A group named twice adds to one class; a glyph listed twice is there twice.
    EXPECT_EQ(ClassGlyphs("other"), "T T C");

    // Covers the ways a value can arrive: 12.5 becomes 12 and 13.5 becomes 14, as halves round to
    // the even neighbour, and 40000 is clamped to 32767. The string under the unknown first side
    // "nothere" raises no error, since that entry is skipped before its values are read.
    Walk("<key>public.kern1.O</key><dict><key>public.kern2.A</key><integer>-40</integer>"
         "<key>T</key><real>-60</real><key>nothere</key><integer>5</integer></dict>"
         "<key>T</key><dict><key>A</key><real>12.5</real><key>O</key><real>13.5</real>"
         "<key>public.kern2.A</key><integer>40000</integer><key>other</key><integer>-3</integer></dict>"
         "<key>nothere</key><dict><key>A</key><string>x</string></dict>",
         &TUFOImporter::ProcessKerningEntry);
    ASSERT_NE(Importer->fKerning, nullptr);
    EXPECT_EQ(Importer->fKerning->Name(), u"Kerning");
    EXPECT_EQ(Importer->fKerningSub1->Name(), u"Subtable 1");
    EXPECT_TRUE(Importer->fKerningSub1->PairPosFormat1());
    EXPECT_EQ(Importer->fKerningSub2->Name(), u"Subtable 2");
    EXPECT_FALSE(Importer->fKerningSub2->PairPosFormat1());
    // A pair of two classes goes to the second subtable. As soon as one side is a single glyph,
    // the pair goes to the first, in the order of the plist.
    EXPECT_EQ(Pairs(Importer->fKerningSub2), (std::vector<std::string>{"public.kern1.O public.kern2.A -40"}));
    EXPECT_EQ(Pairs(Importer->fKerningSub1),
              (std::vector<std::string>{"public.kern1.O T -60", "T A 12", "T O 14", "T public.kern2.A 32767",
                                        "T other -3"}));
    // No glyph here has a code point, and the lookup is still registered under latn.
    EXPECT_EQ(KernLookups("latn"), (std::vector<std::string>{"Kerning"}));
    // This is the whole warning text: unknown glyphs and rounded values add nothing to it.
    EXPECT_EQ(Utf16ToUtf8(TWarningCollector::Warnings().Text()),
              "Kerning of 'T' with 'public.kern2.A' (40000) lies outside the 16-bit range and was clamped to "
              "32767\r\n");

    // Runs after the kerning walk, whose keys still carry the prefix. Just "public." is cut, so
    // "public.kern1.O" becomes "kern1.O" with the same members.
    Importer->StripPublicPrefixes();
    EXPECT_EQ(ClassGlyphs("kern1.O"), "O D Q");
    EXPECT_EQ(ClassGlyphs("kern2.A"), "A");
    EXPECT_EQ(ClassGlyphs("public.kern1.O"), "(none)");
}

// The lookup, its two subtables and the kern feature are created even when the entry yields no
// pair.
TEST_F(UFOGroupsTest, AnUnknownFirstSideStillMakesTheLookup) {
    Walk("<key>nothere</key><dict><key>A</key><integer>-40</integer></dict>",
         &TUFOImporter::ProcessKerningEntry);
    ASSERT_NE(Importer->fKerning, nullptr);
    EXPECT_EQ(Importer->fKerningSub1->Items().Count(), 0);
    EXPECT_EQ(Importer->fKerningSub2->Items().Count(), 0);
    EXPECT_EQ(KernLookups("latn"), (std::vector<std::string>{"Kerning"}));
}

// Scripts follow from the code points of the kerned glyphs: U+0041 is Latin and U+0627 Arabic, so
// a single pair registers the lookup under both.
TEST_F(UFOGroupsTest, KerningReachesTheScriptsOfTheGlyphs) {
    layout_test::TShapingUnicodeScope unicode;
    Font->AddCharacter(0x41, Glyph("A")->GlyphIndex());
    TGlyphContainer* alef = Font->AddGlyph();
    alef->fName = u"alef";
    Font->AddCharacter(0x627, alef->GlyphIndex());
    Walk("<key>A</key><dict><key>alef</key><integer>-10</integer></dict>",
         &TUFOImporter::ProcessKerningEntry);
    EXPECT_EQ(KernLookups("latn"), (std::vector<std::string>{"Kerning"}));
    EXPECT_EQ(KernLookups("arab"), (std::vector<std::string>{"Kerning"}));
}

TEST_F(UFOGroupsTest, WrongValuesFail) {
    // Positions are line and column of the offending element. Here the key fills columns 28 to 39,
    // so the dict is reported at 40.
    EXPECT_EQ(WalkFailure("<key>g</key><dict/>", &TUFOImporter::ProcessGroupsEntry),
              "test.plist:2:40: Expecting an array: dict");
    EXPECT_EQ(
        WalkFailure("<key>g</key><array><integer>1</integer></array>", &TUFOImporter::ProcessGroupsEntry),
        "test.plist:2:47: Expecting a string: integer - 1");
    // The same string value passed unnoticed under an unknown first glyph; A exists, so its values
    // are read and checked.
    EXPECT_EQ(WalkFailure("<key>A</key><dict><key>B</key><string>1</string></dict>",
                          &TUFOImporter::ProcessKerningEntry),
              "test.plist:2:58: Expecting a value: string - 1");
    EXPECT_EQ(WalkFailure("<key>public.glyphOrder</key><dict/>", &TUFOImporter::ProcessLibKey),
              "test.plist:2:56: array not found");
    EXPECT_EQ(
        WalkFailure("<key>public.skipExportGlyphs</key><string>A</string>", &TUFOImporter::ProcessLibKey),
        "test.plist:2:62: Expecting an array: string");
    // Here the position is that of the inner key, not of its value: 27 characters of header, 43 of
    // the outer key and 6 of the dict tag put it at column 77.
    EXPECT_EQ(WalkFailure("<key>public.unicodeVariationSequences</key><dict><key>FE0G</key><dict/></dict>",
                          &TUFOImporter::ProcessLibKey),
              "test.plist:2:77: 'FE0G' is not a valid integer value");
}

TEST_F(UFOGroupsTest, GlyphOrderMovesTheListedGlyphsToTheFront) {
    MakeFont({"A", "B", "C"});
    Walk("<key>public.glyphOrder</key><array><string>C</string><string>nothere</string><string>A</string>"
         "</array>",
         &TUFOImporter::ProcessLibKey);
    // Listed glyphs come first in list order, unknown names are skipped, and B, which is not
    // listed, follows.
    EXPECT_EQ(GlyphOrder(), (std::vector<std::string>{"C", "A", "B"}));
    // Outside a full import only the glyph order acts.
    Importer->fFullImport = false;
    Walk("<key>public.glyphOrder</key><array><string>B</string><string>B</string><string>C</string></array>"
         "<key>public.openTypeCategories</key><dict><key>A</key><string>mark</string></dict>",
         &TUFOImporter::ProcessLibKey);
    // Starting from C, A, B, the doubled B is placed once and A drops to the end.
    EXPECT_EQ(GlyphOrder(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_NE(Glyph("A")->OTType(), TGlyphOpenTypeType::gotMark);
}

TEST_F(UFOGroupsTest, LibKeysOfAFullImport) {
    // Set beforehand to show that "unassigned" leaves a glyph's type as it was.
    Glyph("B")->SetOTType(TGlyphOpenTypeType::gotBase);
    Walk(
        "<key>public.openTypeMeta</key><dict><key>dlng</key><array><string>Latn</string><string>Cyrl</string>"
        "</array><key>slng</key><string>Latn</string><key>other</key><array/></dict>"
        "<key>public.openTypeCategories</key><dict><key>A</key><string>ligature</string>"
        "<key>B</key><string>unassigned</string><key>C</key><string>mark</string>"
        "<key>D</key><string>component</string><key>nothere</key><string>base</string></dict>"
        "<key>public.skipExportGlyphs</key><array><string>T</string><string>nothere</string></array>"
        "<key>public.unicodeVariationSequences</key><dict><key>FE00</key><dict>"
        "<key>0030</key><string>zero.slash</string><key>0031</key><string>nothere</string></dict></dict>"
        "<key>com.example.private</key><integer>1</integer>",
        &TUFOImporter::ProcessLibKey);
    // The array's strings are joined with a comma and a space. The slng value is a string where an
    // array belongs, and it is ignored without an error.
    EXPECT_EQ(Font->GlobalMetrics()->fDataDlng, u"Latn, Cyrl");
    EXPECT_EQ(Font->GlobalMetrics()->fDataSlng, u"");
    EXPECT_EQ(Glyph("A")->OTType(), TGlyphOpenTypeType::gotLigature);
    EXPECT_EQ(Glyph("B")->OTType(), TGlyphOpenTypeType::gotBase);
    EXPECT_EQ(Glyph("C")->OTType(), TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(Glyph("D")->OTType(), TGlyphOpenTypeType::gotComponent);
    EXPECT_EQ(Glyph("T")->ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoNone});
    EXPECT_NE(Glyph("A")->ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoNone});
    // One sequence remains of two, because 0031 names a glyph the font lacks. The keys are read as
    // hexadecimal, so "0030" is 0x30.
    ASSERT_EQ(Font->UniVarSequences()->Count(), 1);
    EXPECT_TRUE(Font->UniVarSequences()->Exists(0x30, 0xFE00));
}

TEST_F(UFOGroupsTest, DesignspaceSourcesLeaveSkipExportToTheDocument) {
    // With this flag set, the same key that turned off T's export in the full import has no
    // effect.
    Importer->fDesignSpace = true;
    Walk("<key>public.skipExportGlyphs</key><array><string>T</string></array>", &TUFOImporter::ProcessLibKey);
    EXPECT_NE(Glyph("T")->ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoNone});
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
