// The font's naming records: which list holds which name ID, the automatic family, style, full,
// PostScript, unique and version names, and the placeholders of name texts.

#include "fontcontainer/font_container.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Windows language IDs, 0x0407 and 0x0408. The 1033 used further down is 0x0409, US English.
constexpr int32_t kGerman = 1031;
constexpr int32_t kGreek = 1032;

class TNamedFont {
public:
    // The order counts: the instance is created at the default master, so the master comes first,
    // and without ForceDefaultInstance the next call would return the stand-by instance instead of
    // an entry of the font.
    TNamedFont() {
        Font.FontMasters()->AddDefault();
        Font.ForceDefaultInstance();
        Instance = Font.GetDefaultVarInstance();
        Font.GlobalMetrics()->FontName().SetDefaultName(u"Quill Sans");
        Instance->fStyleName.SetDefaultName(u"Bold Italic");
        // Weight and style name have to agree: "Bold Italic" counts as a style-linked style
        // together with 700. Tests that change the style set the weight along with it.
        Instance->fWeightClass = 700;
        Font.GlobalMetrics()->fFontRevision.Major = 1;
        // The minor part counts in units of 1/65536: 0x0083 is 131, and 131 / 65536 = 0.001999,
        // which rounds to 0.002. With the major part 1 the names show "Version 1.002".
        Font.GlobalMetrics()->fFontRevision.Minor = 0x0083; // 0.002
    }
    TFontContainer Font;
    // Belongs to the instance list of Font and is valid only as long as that entry exists.
    TVarInstance* Instance = nullptr;
};

TEST(FontContainerNaming, NameIDsReachTheirLists) {
    TNamedFont f;
    TGlobalMetrics& g = *f.Font.GlobalMetrics();
    TVarInstance& i = *f.Instance;
    // The lists are compared by address, so a lookup that returned another list with equal text
    // would fail. IDs 16 and 17 lead to the family and style names that the user edits, not to the
    // typographic names that AutoCalcNaming writes. ID 15 and numbers outside the range give null.
    const struct {
        int32_t id;
        TSingleNameList* list;
    } cases[] = {{0, &g.NameCopyright()},
                 {1, &i.fNameFontFamily},
                 {2, &i.fNameFontSubfamily},
                 {3, &i.fNameUniqueFontID},
                 {4, &i.fNameFullFontName},
                 {5, &i.fNameVersion},
                 {6, &i.fNamePostScript},
                 {7, &g.NameTrademark()},
                 {8, &g.NameVendor()},
                 {9, &g.NameDesigner()},
                 {10, &g.NameDescription()},
                 {11, &g.NameVendorURL()},
                 {12, &g.NameDesignerURL()},
                 {13, &g.NameLicense()},
                 {14, &g.NameLicenseURL()},
                 {15, nullptr},
                 {16, &g.FontName()},
                 {17, &i.fStyleName},
                 {18, &i.fNameCompatibleFull},
                 {19, &g.NameSample()},
                 {20, &i.fNamePostScriptCIDFindfontName},
                 {21, &i.fNameWWSFamily},
                 {22, &i.fNameWWSSubfamily},
                 {23, &g.NamePaletteBackgroundLight()},
                 {24, &g.NamePaletteBackgroundDark()},
                 {25, &g.NameVarPostScriptPrefix()},
                 {26, nullptr},
                 {-1, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(f.Font.GetSingleNameListByNameID(c.id), c.list) << c.id;
    }
    f.Font.ForceNamingRecord(kGerman, 9, u"Gestalter");
    EXPECT_EQ(g.NameDesigner().NameByLanguage(kGerman), u"Gestalter");
    // ID 15 has no list, so the text has nowhere to go; the call has to pass over it without
    // raising.
    f.Font.ForceNamingRecord(kGerman, 15, u"nowhere");
}

TEST(FontContainerNaming, PlaceholdersAreReplacedInOrderWithoutRegardToCase) {
    TNamedFont f;
    TGlobalMetrics& g = *f.Font.GlobalMetrics();
    g.NameCopyright().SetDefaultName(u"(c) <Year> <Vendor>");
    g.NameVendor().SetDefaultName(u"Moor Type");
    g.FontName().ForceName(kGerman, u"Feder Grotesk");
    f.Instance->fNamePostScript.SetDefaultName(u"QuillSans-BoldItalic");
    f.Instance->fStyleName.ForceName(kGerman, u"Fett Kursiv");

    // The copyright's own "<Year>" stays: it was inserted after the year's step.
    EXPECT_EQ(f.Font.GetSingleNameOutput(f.Instance, TSingleName(1033, u"<COPYRIGHT>, <year>")),
              u"(c) <Year> Moor Type, " + IntToStr(std::stoi(Utf16ToUtf8(f.Font.GetSingleNameOutput(
                                              nullptr, TSingleName(1033, u"<Year>"))))));
    // The localized placeholders take their text in the language of the name being expanded, here
    // German, and not the default names "Quill Sans" and "Bold Italic".
    EXPECT_EQ(
        f.Font.GetSingleNameOutput(f.Instance, TSingleName(kGerman, u"<Family Localized> <Style Localized>")),
        u"Feder Grotesk Fett Kursiv");
    // No designer URL is set, so its placeholder is replaced by nothing and just the slash is
    // left. That differs from a missing instance, where the placeholder itself stays.
    EXPECT_EQ(f.Font.GetSingleNameOutput(f.Instance, TSingleName(1033, u"<PostScript>/<Designer URL>")),
              u"QuillSans-BoldItalic/");
    // Without an instance the instance placeholders stay.
    EXPECT_EQ(f.Font.GetSingleNameOutput(nullptr, TSingleName(1033, u"<Family> <Style>")),
              u"Quill Sans <Style>");

    g.NameTrademark().SetDefaultName(u"<Family> is a trademark of <Vendor>.");
    // Unlike GetSingleNameOutput, which returns the expanded text, this call writes the result
    // into the stored names, so the placeholders are gone afterwards.
    f.Font.ReplaceNameVariables();
    EXPECT_EQ(g.NameTrademark().DefaultName(), u"Quill Sans is a trademark of Moor Type.");
}

TEST(FontContainerNaming, AutoNamesOfARibbiStyle) {
    TNamedFont f;
    f.Font.GlobalMetrics()->FontName().ForceName(kGerman, u"Feder");
    f.Instance->fStyleName.ForceName(kGerman, u"Fett Kursiv");
    f.Font.GlobalMetrics()->FontName().ForceName(kGreek, u"Πένα");
    f.Instance->fStyleName.ForceName(kGreek, u"Έντονα Πλάγια");
    // The last argument asks for the extended names as well; the tests that pass false get no
    // PostScript name.
    f.Font.AutoCalcNaming(false, true, true);
    TVarInstance& i = *f.Instance;
    // Bold Italic of weight 700 is one of the four style-linked styles: no typographic names.
    EXPECT_EQ(i.fNameFontFamily.DefaultName(), u"Quill Sans");
    EXPECT_EQ(i.fNameFontSubfamily.DefaultName(), u"Bold Italic");
    EXPECT_EQ(i.fNameTypographicFamily.Count(), 0);
    EXPECT_EQ(i.fNameTypographicSubfamily.Count(), 0);
    // A Latin style of another language is split as well; a Greek one is the subfamily as it stands.
    EXPECT_EQ(i.fNameFontFamily.NameByLanguage(kGerman), u"Feder Fett Kursiv");
    EXPECT_EQ(i.fNameFontSubfamily.NameByLanguage(kGerman), u"Regular");
    EXPECT_EQ(i.fNameFontFamily.NameByLanguage(kGreek), u"Πένα");
    EXPECT_EQ(i.fNameFontSubfamily.NameByLanguage(kGreek), u"Έντονα Πλάγια");
    EXPECT_EQ(i.fNamePostScript.DefaultName(), u"QuillSans-BoldItalic");
    // Three languages are set, but the PostScript name exists in the default language only, and so
    // does the unique ID below. The full name, in contrast, is written for German too.
    EXPECT_EQ(i.fNamePostScript.Count(), 1);
    EXPECT_EQ(i.fNameFullFontName.DefaultName(), u"Quill Sans Bold Italic");
    EXPECT_EQ(i.fNameFullFontName.NameByLanguage(kGerman), u"Feder Fett Kursiv");
    // Built from the full name, a colon and the version text, so a change to the family, the style
    // or the revision changes the ID as well.
    EXPECT_EQ(i.fNameUniqueFontID.DefaultName(), u"Quill Sans Bold Italic:Version 1.002");
    EXPECT_EQ(i.fNameUniqueFontID.Count(), 1);
    // Only the beginning and one later part of the version text are checked; what stands between
    // and after them is left open.
    EXPECT_EQ(Utf16ToUtf8(i.fNameVersion.DefaultName()).rfind("Version 1.002;", 0), 0u);
    EXPECT_NE(Utf16ToUtf8(i.fNameVersion.DefaultName()).find(" 64-bit"), std::string::npos);
}

TEST(FontContainerNaming, AutoNamesOfAStyleBeyondTheFourLinkedOnes) {
    TNamedFont f;
    f.Instance->fStyleName.SetDefaultName(u"Light Italic");
    f.Instance->fWeightClass = 300;
    // "Light" is not one of the linked styles, so it moves into the family and "Italic" stays as
    // the subfamily: "Quill Sans" with "Light Italic" becomes "Quill Sans Light" with "Italic".
    // The undivided pair is kept in the typographic names.
    f.Font.AutoCalcNaming(false, true, false);
    TVarInstance& i = *f.Instance;
    EXPECT_EQ(i.fNameTypographicFamily.DefaultName(), u"Quill Sans");
    EXPECT_EQ(i.fNameTypographicSubfamily.DefaultName(), u"Light Italic");
    EXPECT_EQ(i.fNameFontFamily.DefaultName(), u"Quill Sans Light");
    EXPECT_EQ(i.fNameFontSubfamily.DefaultName(), u"Italic");
    // Without extended names only empty ones are filled.
    EXPECT_EQ(i.fNameFullFontName.DefaultName(), u"Quill Sans Light Italic");
    EXPECT_EQ(i.fNameUniqueFontID.DefaultName(), u"Quill Sans Light Italic:Version 1.002");
    // The PostScript name is not among those filled in this mode, even though it is empty.
    EXPECT_EQ(i.fNamePostScript.DefaultName(), u"");
}

TEST(FontContainerNaming, AutoNamesKeepARememberedRegularNameAndFillBlanks) {
    TNamedFont f;
    // Blanks alone count as no name, so the family is replaced by "Font" just as the empty style
    // below is replaced by "Regular".
    f.Font.GlobalMetrics()->FontName().SetDefaultName(u"  ");
    f.Instance->fStyleName.SetDefaultName(u"");
    f.Instance->fWeightClass = 400;
    f.Font.AutoCalcNaming(false, true, false);
    EXPECT_EQ(f.Font.GlobalMetrics()->FontName().DefaultName(), u"Font");
    EXPECT_EQ(f.Instance->fStyleName.DefaultName(), u"Regular");

    TNamedFont g;
    g.Instance->fStyleName.SetDefaultName(u"Regular");
    g.Instance->fWeightClass = 400;
    // The name lacks the "-Regular" that the pattern of family, hyphen and style would give. The
    // names already there have to survive even though extended names are asked for.
    g.Instance->fNamePostScript.SetDefaultName(u"QuillSans");
    g.Instance->fNameFullFontName.SetDefaultName(u"Quill Sans");
    g.Font.AutoCalcNaming(false, true, true);
    EXPECT_EQ(g.Instance->fNamePostScript.DefaultName(), u"QuillSans");
    EXPECT_EQ(g.Instance->fNameFullFontName.DefaultName(), u"Quill Sans");
    EXPECT_EQ(g.Instance->fNameFontSubfamily.DefaultName(), u"Regular");
}

TEST(FontContainerNaming, TestNamesAndExcludedSubfamilies) {
    TNamedFont f;
    // The test name goes into the family, the full name and the PostScript name unchanged: the
    // style "Bold Italic" is not added to any of them.
    f.Font.SetFontTestName(u"QuillTest1234");
    EXPECT_EQ(f.Font.GlobalMetrics()->FontName().DefaultName(), u"QuillTest1234");
    EXPECT_EQ(f.Instance->fNameFullFontName.DefaultName(), u"QuillTest1234");
    EXPECT_EQ(f.Instance->fNamePostScript.DefaultName(), u"QuillTest1234");
    // The match is exact, without trimming or folding of case: only the empty text and "Regular"
    // are excluded here, while a leading blank or a small first letter makes the name an ordinary
    // subfamily.
    EXPECT_TRUE(TFontContainer::ExcludeSubfamily(u""));
    EXPECT_TRUE(TFontContainer::ExcludeSubfamily(u"Regular"));
    EXPECT_FALSE(TFontContainer::ExcludeSubfamily(u"regular"));
    EXPECT_FALSE(TFontContainer::ExcludeSubfamily(u" Regular"));
}

} // namespace
} // namespace QM_UNITY_ID
