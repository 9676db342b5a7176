// Glyph names generated and repaired for a whole font: basic, composite and release names, unique names,
// valid names for export, case information, the custom code point list; and the glyph's OpenType class.
#include "font_data_suite.h"
#include "support/temp_folder.h"

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_name_generation.h"
#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Each name handed out is recorded, the numbered ones included, and each requested name has its
// own running number.
TEST(UniqueNameList, NumbersRepeatsAndCutsLongNames) {
    TUniqueNameList list;
    EXPECT_EQ(list.ForceUniqueName(u"a"), u"a");
    EXPECT_EQ(list.ForceUniqueName(u"a"), u"a.1");
    EXPECT_EQ(list.ForceUniqueName(u"a"), u"a.2");
    // "a.1" was already given to the second "a", so asking for it is a repeat and it gets a number
    // of its own.
    EXPECT_EQ(list.ForceUniqueName(u"a.1"), u"a.1.1");
    // The request for "a.1" did not disturb the count of "a", which goes on with 3.
    EXPECT_EQ(list.ForceUniqueName(u"a"), u"a.3");
    const std::u16string long63(63, u'x');
    EXPECT_EQ(list.ForceUniqueName(long63), long63);
    // A name may have 63 characters. The base is cut to 61 to make room for ".1", so the number is
    // never what gets lost.
    EXPECT_EQ(list.ForceUniqueName(long63), std::u16string(61, u'x') + u".1");
    EXPECT_EQ(list.ForceUniqueName(long63), std::u16string(61, u'x') + u".2");
    // Eight calls gave eight different names. The list counts the names given out, not the three
    // texts asked for.
    EXPECT_EQ(list.Count(), 8);
}

class GlyphNameGeneration : public testing::FontDataSuite {
protected:
    // Comes before any glyph is made, because Add reaches the metrics through the default master.
    void SetUp() override { fFont.FontMasters()->AddDefault(); }

    // A glyph named aName, mapped to the code points, aWidth wide, with a contour when aInk.
    TGlyphContainer* Add(const char16_t* aName, std::initializer_list<int32_t> aCodePoints = {},
                         int32_t aWidth = 500, bool aInk = false) {
        TGlyphContainer* glyph = fFont.AddGlyph();
        // Writes the field and not through the setter, so the tests start from exactly this text,
        // be it empty, repeated or invalid.
        glyph->fName = aName;
        for (int32_t cp : aCodePoints) {
            fFont.AddCharacter(cp, glyph->GlyphIndex());
        }
        glyph->DefaultMaster()->Metrics()->InitAW(aWidth);
        // Needs the default master from SetUp. The width matters to the basic names of the first
        // glyphs, where 0 and 300 give different results.
        if (aInk) {
            // A closed triangle with corners (0, 0), (100, 0) and (100, 100), enough to make the
            // glyph count as inked.
            auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
            contour->AddNewPointDouble(0, 0, true);
            contour->AddNewPointDouble(100, 0, true);
            contour->AddNewPointDouble(100, 100, true);
            contour->SetClosed(true);
            glyph->MainOutline()->Elements().AddPath(std::move(contour));
        }
        return glyph;
    }
    // Builds on Add without a contour, so the outline holds components only. The members must
    // already be glyphs of fFont, and one may be listed twice, as f is for "ffi".
    TGlyphContainer* AddComposite(const char16_t* aName, std::initializer_list<TGlyphContainer*> aMembers,
                                  std::initializer_list<int32_t> aCodePoints = {}) {
        TGlyphContainer* glyph = Add(aName, aCodePoints);
        for (TGlyphContainer* member : aMembers) {
            glyph->MainOutline()->Elements().AddComponent()->CompositeMember().SetGlyphAndIndex(member);
        }
        return glyph;
    }
    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (TGlyphContainer* glyph : fFont) {
            names.push_back(glyph->Name());
        }
        return names;
    }

    TFontContainer fFont;
};

TEST_F(GlyphNameGeneration, BasicNamesOfTheFirstGlyphsAndOfCodePoints) {
    // The order matters, since the first three glyphs are named by their place: inked at 0, zero
    // width at 1, and an advance without ink at 2.
    Add(u"", {}, 500, true);
    Add(u"", {}, 0);
    Add(u"", {}, 300);
    Add(u"x", {0x41});
    Add(u"x", {0x0D});
    Add(u"x", {});
    EXPECT_EQ(fFont.GenerateGlyphNameBasic(0), u".notdef");
    EXPECT_EQ(fFont.GenerateGlyphNameBasic(1), u".null");
    EXPECT_EQ(fFont.GenerateGlyphNameBasic(2), u"nonmarkingreturn");
    EXPECT_EQ(fFont.GenerateGlyphNameBasic(3), u"A");
    // Here the name comes from the code point 0x0D and not from the place, as index 4 is not one
    // of the special ones.
    EXPECT_EQ(fFont.GenerateGlyphNameBasic(4), u"nonmarkingreturn");
    // Neither the place nor a code point helps, and the glyph's present name "x" is not used as a
    // fallback.
    EXPECT_EQ(fFont.GenerateGlyphNameBasic(5), u"");
    // The font has six glyphs, so 6 is the first index out of range.
    EXPECT_THROW(fFont.GenerateGlyphNameBasic(6), EArgumentOutOfRangeException);

    TFontContainer other;
    other.FontMasters()->AddDefault();
    other.AddGlyph();
    other.AddGlyph()->DefaultMaster()->Metrics()->InitAW(300);
    // At index 1 a glyph with a positive advance width gets no basic name.
    EXPECT_EQ(other.GenerateGlyphNameBasic(1), u"");
}

TEST_F(GlyphNameGeneration, CompositeNamesJoinTheMembersNames) {
    TGlyphContainer* f = Add(u"f", {0x66});
    TGlyphContainer* i = Add(u"i", {0x69});
    TGlyphContainer* ornament = Add(u"ornament");
    TGlyphContainer* alpha = Add(u"alpha", {0x3B1});
    AddComposite(u"", {f, i});
    AddComposite(u"", {f, ornament});
    AddComposite(u"", {f, alpha});
    AddComposite(u"", {f}, {0x0192});
    EXPECT_EQ(fFont.GenerateGlyphNameBasicCo(4), u"f_i");
    // A member without a code point joins under its own name.
    EXPECT_EQ(fFont.GenerateGlyphNameBasicCo(5), u"f_ornament");
    // The default name of alpha carries its script, which f's lacks: the join takes it.
    TGlyphNameBaseSuffix alphaName;
    alphaName.FromGlyphName(GlyphNameForCodePointDef(0x3B1, u""));
    // The expected text is put together from the name list itself. Without a script the comparison
    // below would look for a name ending in a bare hyphen, so the test stops here instead.
    ASSERT_FALSE(alphaName.Script.empty());
    EXPECT_EQ(fFont.GenerateGlyphNameBasicCo(6), u"f_" + alphaName.Base + u"-" + alphaName.Script);
    // The composite has a code point of its own, 0x0192, so no name is made from its members.
    EXPECT_EQ(fFont.GenerateGlyphNameBasicCo(7), u"");
    // A glyph without components gets no composite name.
    EXPECT_EQ(fFont.GenerateGlyphNameBasicCo(0), u"");
}

TEST_F(GlyphNameGeneration, ReleaseNamesFromCodePoints) {
    struct TCase {
        int32_t CodePoint;
        const char16_t* Release;
    };
    // A character with a release name in the list takes that, such as Delta for 0x2206. The others
    // are spelled out: "uni" and four digits up to 0xFFFF, "u" and the digits above, as in u1F600.
    const std::vector<TCase> cases = {
        {0x0000, u".null"},   {0x000D, u"nonmarkingreturn"}, {0x0041, u"A"},       {0x2206, u"Delta"},
        {0x00AD, u"uni00AD"}, {0x0915, u"uni0915"},          {0x1F600, u"u1F600"},
    };
    for (const TCase& c : cases) {
        TGlyphContainer* glyph = Add(u"some.name", {c.CodePoint});
        EXPECT_EQ(glyph->ReleaseName(), c.Release) << std::hex << c.CodePoint;
    }
    // Nothing comes from a private-use code point: the composite members' name, else the own name.
    TGlyphContainer* a = Add(u"a", {0x61});
    TGlyphContainer* b = Add(u"b", {0x62});
    // The space turns into an underscore, the accented letter is dropped, and an underscore goes
    // in front because the rest would start with a digit.
    EXPECT_EQ(Add(u"1 private\u00e9", {0xE000})->ReleaseName(), u"_1_private");
    // Two members share one "uni" run, 0061 and 0062. A single member gives its code point with
    // ".alt", which keeps the composite's name apart from the member's.
    EXPECT_EQ(AddComposite(u"private.composite", {a, b}, {0xE001})->ReleaseName(), u"uni00610062");
    EXPECT_EQ(AddComposite(u"private.one", {a}, {0xE002})->ReleaseName(), u"u0061.alt");
    // A derived name not shorter than the glyph's own is dropped.
    EXPECT_EQ(AddComposite(u"ab", {a, b}, {0xE003})->ReleaseName(), u"ab");
}

TEST_F(GlyphNameGeneration, ReleaseNamesOfLigaturesAndComposites) {
    // These glyphs supply the code points of the components. The ligatures added in the loop have
    // none, so their release names can come only from the parts of their names.
    Add(u"f", {0x66});
    Add(u"i", {0x69});
    Add(u"ka", {0x0915});
    Add(u"virama", {0x094D});
    Add(u"private", {0xE010});
    Add(u"emoji", {0x1F600});
    Add(u"lam-ar", {0x0644});
    struct TCase {
        const char16_t* Name;
        const char16_t* Release;
    };
    // Neighbouring components without a short name share one "uni" run, so 0915 and 094D become
    // uni0915094D. A component with a short name, such as f, ends the run, and so does 1F600,
    // which does not fit in four digits. No glyph is called "lam", yet that part resolves to 0644
    // just as "lam-ar" does.
    const std::vector<TCase> cases = {
        {u"f_f_i", u"f_f_i"},
        {u"f_i.liga", u"f_i.liga"},
        {u"ka_virama", u"uni0915094D"},
        {u"f_ka_virama_i", u"f_uni0915094D_i"},
        {u"ka_emoji_virama", u"uni0915_u1F600_uni094D"},
        // The script part goes, the suffixes stay.
        {u"lam_lam-ar.alt", u"uni06440644.alt"},
        // The names stand for code points themselves.
        {u"uni0041_B.sc", u"A_B.sc"},
        // A component in the private use area or without a code point makes the rule fail.
        {u"f_private", u"f_private"},
        {u"f_ornament.ss01", u"f_ornament.ss01"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Add(c.Name)->ReleaseName(), c.Release) << Utf16ToUtf8(c.Name);
    }
}

TEST_F(GlyphNameGeneration, AReleaseNameOverTheLongestGlyphNameGivesWayToTheNextRule) {
    // Twenty BMP components without short list names make one "uni" run of 3 + 80 characters.
    std::u16string name;
    // The name built here has 20 times 7 characters and 19 underscores, 159 in all. The derived 83
    // are fewer, so it is the limit of 63 that rules them out and not the comparison with the
    // glyph's own length.
    for (int32_t k = 0; k < 20; ++k) {
        name += (k > 0 ? u"_" : u"") + std::u16string(u"uni0915");
    }
    EXPECT_EQ(Add(name.c_str())->ReleaseName(), MakeValidGlyphName(name));
    EXPECT_EQ(MakeValidGlyphName(name).size(), 63u);
}

TEST_F(GlyphNameGeneration, ForceValidPostScriptNamesKeepsTheFirstNotdefAndNumbersRepeats) {
    Add(u".notdef");
    Add(u".notdef");
    Add(u"x", {0x41});
    Add(u"y", {0x41});
    Add(u"");
    Add(u"\u00e9");
    Add(u"a(b)");
    fFont.ForceValidPostScriptNames(true);
    // Both glyphs mapped to 0x41 take the name A, and the second is numbered. The empty name and
    // the lone accented letter both come down to nothing, so they become _1 and _2, while "a(b)"
    // just loses its brackets.
    EXPECT_EQ(Names(),
              (std::vector<std::u16string>{u".notdef", u".notdef.1", u"A", u"A.1", u"_1", u"_2", u"ab"}));
}

TEST_F(GlyphNameGeneration, ForceValidNamesNumbersMappedGlyphsFirst) {
    Add(u"A");
    Add(u"A", {0x41});
    Add(u"A", {0x42});
    Add(u"");
    Add(u"a(b)");
    fFont.ForceValidNames();
    // The mapped glyphs at 1 and 2 choose first and get A and A.1, leaving A.2 to the unmapped
    // glyph at 0 although it comes earlier. The empty name is replaced by one with the glyph's
    // index, 3.
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A.2", u"A", u"A.1", u"Glyph.003", u"ab"}));
}

TEST_F(GlyphNameGeneration, RepeatNumbersStayWithinTheLongestGlyphName) {
    const std::u16string long63(63, u'x');
    Add(long63.c_str());
    Add(long63.c_str());
    fFont.ForceValidNames();
    // 61 characters and ".1" make 63 again.
    EXPECT_EQ(fFont.Items(1)->Name(), std::u16string(61, u'x') + u".1");

    const std::u16string long62(62, u'y');
    Add(long62.c_str());
    TGlyphContainer* pasted = Add(u"pasted");
    // This call numbers with three digits, so ".001" takes four characters and the base of 62 is
    // cut to 59.
    EXPECT_EQ(fFont.ForceUniqueGlyphName(pasted, long62), std::u16string(59, u'y') + u".001");
}

TEST_F(GlyphNameGeneration, ForceUniqueGlyphNameNumbersFromATrailingNumber) {
    TGlyphContainer* a = Add(u"a");
    Add(u"a.001");
    TGlyphContainer* pasted = Add(u"pasted");
    EXPECT_EQ(fFont.ForceUniqueGlyphName(pasted, u"b"), u"b");
    // "a" and "a.001" are both taken, so the number moves on to 2.
    EXPECT_EQ(fFont.ForceUniqueGlyphName(pasted, u"a"), u"a.002");
    // A number at the end is counted up and not extended, so the result is not "a.001.001".
    EXPECT_EQ(fFont.ForceUniqueGlyphName(pasted, u"a.001"), u"a.002");
    // A glyph's own present name does not count as taken for that glyph.
    EXPECT_EQ(fFont.ForceUniqueGlyphName(a, u"a"), u"a");
    // An empty request gives a name with the index of the glyph, which is 2 for pasted.
    EXPECT_EQ(fFont.ForceUniqueGlyphName(pasted, u""), u"Glyph.002");
}

TEST_F(GlyphNameGeneration, ForceBasicUniqueGlyphNamesKeepsNamesFirstThenGenerates) {
    TGlyphContainer* f = Add(u" f ", {0x66});
    TGlyphContainer* i = Add(u"i", {0x69});
    Add(u"", {0x41});
    Add(u"f", {0x67});
    AddComposite(u"", {f, i});
    Add(std::u16string(64, u'z').c_str());
    Add(u"");
    fFont.ForceBasicUniqueGlyphNames();
    // Names already there win over code points: " f " is trimmed, and the second "f" becomes f.1
    // although it is mapped to 0x67. Only empty names are generated, from the code point (A), from
    // the members (f_i) or at last from the index (glyph6). The 64 characters are cut to 63.
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"f", u"i", u"A", u"f.1", u"f_i",
                                                    std::u16string(63, u'z'), u"glyph6"}));
}

TEST_F(GlyphNameGeneration, GlyphNameInfoGivesCaseOtherCaseAndMembers) {
    Add(u"A", {0x41});
    Add(u"a", {0x61});
    Add(u"B", {0x42});
    Add(u"b", {0x62});
    // Each part is looked up by itself, A as upper and b as lower case, which makes the whole
    // mixed. The other case swaps both parts and leaves the suffix as it is.
    const TGlyphNameExtendedInfo mixed = fFont.GetGlyphNameInfo(u"A_b.sc");
    EXPECT_EQ(mixed.GNCase, TGNCase::gncMixed);
    EXPECT_EQ(mixed.GNOtherCase, u"a_B.sc");
    EXPECT_EQ(mixed.Members, 2);
    EXPECT_EQ(fFont.GetGlyphNameInfo(u"A").GNCase, TGNCase::gncUpper);
    EXPECT_EQ(fFont.GetGlyphNameInfo(u"a_b").GNOtherCase, u"A_B");
    // No part is a glyph of the font, so the case stays undefined and the name comes back
    // unchanged, but the parts are still counted.
    const TGlyphNameExtendedInfo unknown = fFont.GetGlyphNameInfo(u"x_y_z");
    EXPECT_EQ(unknown.GNCase, TGNCase::gncUndefined);
    EXPECT_EQ(unknown.GNOtherCase, u"x_y_z");
    EXPECT_EQ(unknown.Members, 3);
}

TEST_F(GlyphNameGeneration, CustomCodePointNamesReadBackByTheGlyphListReader) {
    Add(u"A", {0x41});
    Add(u"uni00E9", {0xE9});
    Add(u"caf\u00e9_\u4e2d", {0x4E2D});
    Add(u"private", {0xE000});
    Add(u"tab", {0x09});
    Add(u"", {0x42});
    Add(u"smile", {0x1F600});
    // mkdtemp replaces the six X in place. The string must therefore be writable, and it holds the
    // real folder name from the next line on.
    std::string folder = (std::filesystem::temp_directory_path() / "qm_names_XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::u16string path = Utf8ToUtf16(folder + "/names.txt");
    fFont.StoreCodepointGlyphNamePairs(path);
    // Read now, because the folder is removed before these bytes are checked.
    const std::string bytes = testing::ReadWholeFile(folder + "/names.txt");
    TGlyphNames read;
    read.LoadFromFile(path);
    std::vector<std::pair<int32_t, std::u16string>> entries;
    for (int32_t i = 0; i < read.Count(); ++i) {
        entries.emplace_back(read.GetItem(i)->Codepoint, read.GetItem(i)->GlyphName);
    }
    // Four of the seven glyphs are left out: the one named uni00E9, the private-use code point,
    // the tab and the empty name.
    const std::vector<std::pair<int32_t, std::u16string>> expected = {
        {0x41, u"A"}, {0x4E2D, u"caf\u00e9_\u4e2d"}, {0x1F600, u"smile"}};
    EXPECT_EQ(entries, expected);
    TGlyphNames overridden;
    overridden.OverrideFromFile(path);
    EXPECT_EQ(overridden.GetGlyphName(0x4E2D), u"caf\u00e9_\u4e2d");
    EXPECT_EQ(overridden.Count(), 3);
    // With an error code the removal does not throw, so a failed cleanup does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    EXPECT_NE(bytes.find("0041;A"), std::string::npos);
    EXPECT_NE(bytes.find("1F600;smile"), std::string::npos);
}

TEST_F(GlyphNameGeneration, ClearGlyphNamesGoesThroughTheSetter) {
    Add(u"a");
    fFont.BeginUpdate();
    fFont.ClearGlyphNames();
    EXPECT_EQ(fFont.Items(0)->Name(), u"");
    // Add fills fName directly, so the flag shows that clearing went through the setter. Emptying
    // the field alone would give the same empty name.
    EXPECT_TRUE(fFont.Items(0)->fNameChanged);
    fFont.EndUpdate(false);
}

// ---- the calculated OpenType class

TEST_F(GlyphNameGeneration, ClassesFromCodePointsNamesAndCompositeMembers) {
    TGlyphContainer* acute = Add(u"acutecomb", {0x0301});
    TGlyphContainer* a = Add(u"A", {0x41});
    TGlyphContainer* zero = Add(u"zero", {0x30});
    TGlyphContainer* exclam = Add(u"exclam", {0x21});
    TGlyphContainer* lower = Add(u"a", {0x61});
    TGlyphContainer* sc = Add(u"a.sc");
    TGlyphContainer* ligature = Add(u"a_acutecomb.alt");
    TGlyphContainer* ornament = Add(u"ornament");
    // Has to run after the glyphs are added and before their calculated classes are read.
    fFont.InitOTTypeCalc(true);
    using T = TGlyphOpenTypeType;
    EXPECT_EQ(acute->OTTypeCalc(), T::gotMark);
    EXPECT_EQ(a->OTTypeCalc(), T::gotBase);
    EXPECT_EQ(zero->OTTypeCalc(), T::gotBase);
    EXPECT_EQ(exclam->OTTypeCalc(), T::gotUnassigned);
    EXPECT_EQ(lower->OTTypeCalc(), T::gotBase);
    // This glyph has no code point. The name leads to "a", whose class it takes.
    EXPECT_EQ(sc->OTTypeCalc(), T::gotBase);
    // A letter joined with a mark counts as one base, not as a ligature of two.
    EXPECT_EQ(ligature->OTTypeCalc(), T::gotBase);
    // No relatives and (while the anchors store none) no mark anchors.
    EXPECT_EQ(ornament->OTTypeCalc(), T::gotUnassigned);
    EXPECT_TRUE(acute->IsMark());
    EXPECT_TRUE(acute->IsMarkEx());
    EXPECT_FALSE(a->IsMark());
    EXPECT_TRUE(Add(u"circumflex", {0x5E})->IsMarkOrModifer());
    EXPECT_FALSE(a->IsMarkOrModifer());

    TGlyphContainer* f = Add(u"f", {0x66});
    TGlyphContainer* i = Add(u"i", {0x69});
    TGlyphContainer* ffi = AddComposite(u"ffi", {f, f, i});
    TGlyphContainer* aacute = AddComposite(u"aacute", {lower, acute});
    TGlyphContainer* marked = AddComposite(u"marked", {acute, lower});
    // A member the font calculates as a ligature of two counts with both.
    TGlyphContainer* fiLigature = Add(u"fi", {0xFB01});
    // Class and count are set by hand, so the result below does not depend on what the font would
    // calculate for this glyph.
    fiLigature->SetOTTypeCalc(T::gotLigature);
    fiLigature->fLigaCompCountCalc = 2;
    TGlyphContainer* ffiA = AddComposite(u"f_a_fi", {f, lower, fiLigature});
    fFont.BeginUpdate();
    for (TGlyphContainer* glyph : {ffi, aacute, marked, ffiA}) {
        glyph->SetOTType2BasedOnCompositeMembers();
    }
    // Three base members and no mark make a ligature of three components.
    EXPECT_EQ(ffi->OTType(), T::gotLigature);
    EXPECT_EQ(ffi->LigaCompCount(), 3);
    EXPECT_EQ(ffi->LigaCompCountUsed(), 3);
    EXPECT_EQ(aacute->OTType(), T::gotBase);
    // The same two members as in aacute, but with the mark first: no class is derived and the type
    // stays automatic.
    EXPECT_EQ(marked->OTType(), T::gotAuto);
    EXPECT_EQ(ffiA->OTType(), T::gotLigature);
    // f and a count one each and the fi ligature counts its own two, which gives 4 from three
    // members.
    EXPECT_EQ(ffiA->LigaCompCount(), 4);
    ffi->SetOTType(T::gotLigature);
    ffi->SetLigaCompCount(0);
    // A stored count of 0 is read as 1 for a ligature, so users of this value do not see an empty
    // one.
    EXPECT_EQ(ffi->LigaCompCountUsed(), 1);
    EXPECT_EQ(ffi->OTTypeComplex(), T::gotLigature);
    fFont.EndUpdate(false);
    EXPECT_EQ(Add(u"A_B")->OTTypeComplex(), T::gotBase);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
