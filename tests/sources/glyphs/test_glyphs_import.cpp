// The .glyphs import into the font: font-wide data, masters and instances, glyphs with their layers,
// outlines, components and anchors, kerning, and the feature code.

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/unicode/script_tags.h"
#include "geometry/outline_contours.h"
#include "languages/framework/parser_error_handler.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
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
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/glyphs/glyphs_parser.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include "sources/glyphs/glyphs_test_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// A format-3 font (or format 2 with aVersion 2) with aRoot's keys and aGlyphs as its glyph list.
std::string Font(const std::string& aRoot, const std::string& aGlyphs = "",
                 const std::string& aMasters = "{id = m01; name = Regular; axesValues = (400);}",
                 int aVersion = 3) {
    // Version 2 text gets neither a format version nor an axes list; such a font names its axes
    // through the "Axes" custom parameter. aRoot is pasted in as it is, so its entries must bring
    // their own semicolons.
    std::string text = "{\n";
    if (aVersion != 2) {
        text +=
            ".formatVersion = " + std::to_string(aVersion) + ";\naxes = ({name = Weight; tag = wght;});\n";
    }
    return text + aRoot + "\nunitsPerEm = 1000;\nfamilyName = Sans;\nversionMajor = 1;\nversionMinor = 0;\n" +
           "fontMaster = (" + aMasters + ");\nglyphs = (" + aGlyphs + ");\n}\n";
}

// Each test gets a fresh font and an empty list of warnings. Import fills both, and the accessors
// below read from fFont.
class GlyphsImport : public ::testing::Test {
protected:
    void SetUp() override { TMainThreadQueue::InitMainThread(); }

    void Import(const std::string& aText) {
        // The source points into itself: its output holds the address of its options, and its
        // parser those of the tokens and the output. It has to be built in place and not moved,
        // which returning an unnamed temporary guarantees.
        testing::TGlyphsTestSource source = testing::TGlyphsTestSource::FromUtf8(aText);
        // Set before parsing, since warnings are reported while ParseFont runs. Messages of other
        // levels are dropped.
        source.Output.SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                          int32_t, int32_t, const std::u16string&) {
            if (aLevel == TCompilerMessageLevel::cmlWarning) {
                fWarnings.push_back(Utf16ToUtf8(aMessage));
            }
        });
        // A failed ASSERT only leaves this helper; the test that called Import runs on.
        ASSERT_TRUE(source.Parser->ParseFont(&fFont));
    }
    // Gives the text of the exception, or "no error", so that a test searching the text fails with
    // a readable message when nothing was thrown. It imports into the same fFont, so tests call it
    // after their checks of the font.
    std::string ImportError(const std::string& aText) {
        try {
            Import(aText);
        } catch (const Exception& e) {
            return e.what();
        }
        return "no error";
    }

    TFontMaster* Master(int32_t aIndex) const { return fFont.FontMasters()->Items(aIndex); }
    // An unknown name is recorded as a failure but does not stop the test.
    TGlyphContainer* Glyph(const std::u16string& aName) {
        TGlyphContainer* glyph = nullptr;
        EXPECT_TRUE(fFont.GlyphByName(aName, glyph)) << Utf16ToUtf8(aName);
        return glyph;
    }
    TOutlineElements& Elements(const std::u16string& aName, int32_t aMaster = 0) {
        return Glyph(aName)->Layers()->ForceMaster(Master(aMaster), false)->Outline()->Elements();
    }
    TOpenTypeFeatureSet* Features() const { return fFont.FeatureSet(); }

    TFontContainer fFont;
    std::vector<std::string> fWarnings;
};

// ---- font-wide data

TEST_F(GlyphsImport, FontCustomParametersFirstMatchWins) {
    // The duplicates are the point here. The typoAscender entry without a value does not count,
    // the next one gives 810, and 999 comes too late. The feature name of more than four letters
    // and the origin that names no master must not stop the import.
    Import(Font("customParameters = ("
                "{name = \"Use Typo Metrics\"; disabled = 1; value = 1;},"
                "{name = \"Use Typo Metrics\"; value = 1;},"
                "{name = winDescent; value = 250;},"
                "{name = typoAscender;},"
                "{name = typoAscender; value = 810;},"
                "{name = typoAscender; value = 999;},"
                "{name = openTypeOS2Type; value = (1);},"
                "{name = fsType; value = (3);},"
                "{name = codePageRanges; value = (\"bit 33\", 1252, 9999);},"
                "{name = unicodeRanges; value = (0, 33, 127, 128, -1);},"
                "{name = vendorID; value = ABCD;},"
                "{name = \"Feature for Feature Variations\"; value = toolong;},"
                "{name = \"Variable Font Origin\"; value = nothere;}"
                ");"));
    const TGlobalMetrics& metrics = *fFont.GlobalMetrics();
    // A disabled entry hides the later ones of its name.
    EXPECT_FALSE(metrics.fUseTypoMetrics);
    // winDescent is given as 250 and kept as a negative number.
    EXPECT_EQ(Master(0)->Metrics()->f_hcld, -250);
    EXPECT_EQ(Master(0)->Metrics()->f_hasc, 810);
    // Bit number 3 from fsType gives 1 << 3 = 8. The openTypeOS2Type entry with bit 1 stands
    // earlier in the list but does not win.
    EXPECT_EQ(metrics.fFontEmbedding, 8);
    // Code page 1252 is bit 0 of the first word. "bit 33" names the bit itself: 33 - 32 = 1, so
    // the second word is 2. The unknown page 9999 sets nothing.
    EXPECT_EQ(metrics.fCodePageRange1, 1u);
    EXPECT_EQ(metrics.fCodePageRange2, 2u);
    // Bits are spread over four words of 32: 0 gives 1 in the first, 33 gives 2 in the second, and
    // 127 is bit 127 - 96 = 31 of the fourth, 0x80000000. 128 and -1 are outside 0 to 127 and
    // leave no trace.
    EXPECT_EQ(metrics.fUnicodeRange1, 1u);
    EXPECT_EQ(metrics.fUnicodeRange2, 2u);
    EXPECT_EQ(metrics.fUnicodeRange4, 0x80000000u);
    EXPECT_EQ(metrics.fVendID, TTag::FromBytes("ABCD"));
    // With an origin that matches no master, the first master is the default.
    EXPECT_EQ(fFont.FontMasters()->DefaultMaster(), Master(0));
    // Without parameters: cap height and x-height from the em, other metrics 0.
    EXPECT_EQ(Master(0)->Metrics()->f_cpht, 700);
    EXPECT_EQ(Master(0)->MetricsEx()->fAscender, 0);
}

// Version 2 masters have a named key for each value instead of a list. The numbers all differ, so
// each expected coordinate shows which key it came from: the 12 on the Italic axis can only be the
// italicAngle.
TEST_F(GlyphsImport, MastersVersion2ByAxisPosition) {
    Import(
        Font("customParameters = ({name = Axes; value = ({Name = Weight; Tag = wght;}, {Name = Italic; Tag = "
             "ital;}, {Name = Custom; Tag = CUST;});});",
             "",
             "{id = a; weightValue = 300; italicAngle = 12; weight = Light; custom = Wide;"
             " customParameters = ({name = winDescent; value = -20;});},"
             "{id = b; customValue = 7; ascender = 750; descender = -250;}",
             2));
    ASSERT_EQ(fFont.FontMasters()->Count(), 2);
    const TVarCoordinates& a = *Master(0)->Coordinates();
    const TVarCoordinates& b = *Master(1)->Coordinates();
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a.Items(0), 300.0f);
    EXPECT_EQ(a.Items(1), 12.0f);
    EXPECT_EQ(a.Items(2), 0.0f);
    // The second master has no weightValue: the weight axis falls back to 100, while the other
    // axes fall back to 0.
    EXPECT_EQ(b.Items(0), 100.0f);
    EXPECT_EQ(b.Items(1), 0.0f);
    EXPECT_EQ(b.Items(2), 7.0f);
    // The master has no name key, so its name is put together from its weight and custom words.
    EXPECT_EQ(Master(0)->Name(), u"Light Wide");
    // winDescent is already negative here and stays so. Together with the 250 that becomes -250 in
    // the test above, this fixes that either sign may be used in the file.
    EXPECT_EQ(Master(0)->Metrics()->f_hcld, -20);
    // No custom parameter is given for this master, so its plain ascender and descender fill these
    // metrics.
    EXPECT_EQ(Master(1)->Metrics()->f_hcla, 750);
    EXPECT_EQ(Master(1)->MetricsEx()->fDescender, -250);
}

// Metric values have no names of their own; they belong to the entry at the same position in the
// font's metrics list. The first master gives all three, the second only one.
TEST_F(GlyphsImport, MasterMetricValuesAndAxisLocations) {
    const std::string masters =
        "{id = m01; axesValues = (40); metricValues = ({pos = 780;}, {pos = -220;}, {pos = 12;});"
        " customParameters = ({name = \"Axis Location\"; value = ({Axis = Weight; Location = 300;});});},"
        "{id = m02; axesValues = (160); metricValues = ({pos = 790;});"
        " customParameters = ({name = \"Axis Location\"; value = ({Axis = Weight; Location = 700;});});}";
    Import(Font("metrics = ({type = ascender;}, {type = descender;}, {type = \"italic angle\";});\n"
                "customParameters = ({name = \"Variable Font Origin\"; value = m02;});",
                "", masters));
    EXPECT_EQ(Master(0)->Metrics()->f_hasc, 780);
    EXPECT_EQ(Master(0)->Metrics()->f_hcld, -220);
    // The angle changes its sign on the way in: 12 in the file is -12 in the font.
    EXPECT_EQ(Master(0)->MetricsEx()->fItalicAngle, -12);
    // Glyphs leaves trailing zero values out: a shorter list is 0 for the metrics after its end.
    EXPECT_EQ(Master(1)->Metrics()->f_hasc, 790);
    EXPECT_EQ(Master(1)->Metrics()->f_hdsc, 0);
    // "Variable Font Origin" names a master by its ID, and so moves the default away from the
    // first one.
    EXPECT_EQ(fFont.FontMasters()->DefaultMaster(), Master(1));
    // "Axis Location" on every master maps user to design values.
    const TAxisValueMaps& maps = fFont.VariationAxes()->Axes(0)->AxisValueMaps;
    ASSERT_EQ(maps.Count(), 2);
    // Each master gives one entry, from its user location to its own axesValues: 300 to 40 and 700
    // to 160.
    EXPECT_EQ(maps.Items(0).fromCoordinate, 300);
    EXPECT_EQ(maps.Items(0).toCoordinate, 40);
    EXPECT_EQ(maps.Items(1).fromCoordinate, 700);
    EXPECT_EQ(maps.Items(1).toCoordinate, 160);
}

// The master's location alone would give a single entry, 300 to 40. Two entries ending in 900 to
// 200 show that the font-wide mappings replaced it and were not merged with it. XXXX is the tag of
// no axis and is passed over.
TEST_F(GlyphsImport, AxisMappingsWinOverAxisLocations) {
    Import(
        Font("customParameters = ({name = \"Axis Mappings\"; value = {wght = {100 = 20; 900 = 200;}; XXXX = "
             "{1 = 2;};};});",
             "",
             "{id = m01; axesValues = (40); customParameters = ({name = \"Axis Location\"; value = ({Axis = "
             "Weight; Location = 300;});});}"));
    const TAxisValueMaps& maps = fFont.VariationAxes()->Axes(0)->AxisValueMaps;
    ASSERT_EQ(maps.Count(), 2);
    EXPECT_EQ(maps.Items(1).fromCoordinate, 900);
    EXPECT_EQ(maps.Items(1).toCoordinate, 200);
}

TEST_F(GlyphsImport, PropertiesInstancesAndFamilyMerge) {
    Import(
        Font("properties = ({key = familyNames; values = ({language = dflt; value = Sans;}, {language = DEU; "
             "value = \"Sans D\";}, {language = spa; value = \"Sans S\";});},"
             "{key = designerURL; value = \"https://x.example\";}, {key = vendorID; value = QMOR;});\n"
             "instances = ({name = Bold; axesValues = (700); weightClass = 700; exports = 0;"
             " properties = ({key = familyNames; values = ({language = dflt; value = \"Sans Condensed\";});},"
             " {key = postscriptFontName; value = \"Sans-CondBold\";});},"
             "{name = VF; type = variable;},"
             "{name = Light; weightClass = Light; widthClass = Condensed;"
             " customParameters = ({name = familyName; value = Other;});});"));
    const TGlobalMetrics& metrics = *fFont.GlobalMetrics();
    EXPECT_EQ(metrics.FontName().DefaultName(), u"Sans");
    EXPECT_EQ(metrics.FontName().NameByLanguage(0x0407), u"Sans D");
    // Only DEU adds a translated name. The default entry is not counted, and "spa" is not taken as
    // a language.
    EXPECT_EQ(metrics.FontName().NonDefaultCount(), 1);
    EXPECT_EQ(metrics.NameDesignerURL().DefaultName(), u"https://x.example");
    EXPECT_EQ(metrics.fVendID, TTag::FromBytes("QMOR"));
    TVarInstances& instances = *fFont.VarInstances();
    // Three entries make two instances, since the one of type "variable" is no named instance.
    ASSERT_EQ(instances.Count(), 2);
    const TVarInstance& bold = *instances.Instances(0);
    // The instance's family "Sans Condensed" starts with the font's family "Sans". The rest moves
    // in front of the style name, and no family of its own is stored, as the next check shows.
    EXPECT_EQ(bold.fStyleName.DefaultName(), u"Condensed Bold");
    EXPECT_EQ(bold.fNameTypographicFamily.Count(), 0);
    EXPECT_EQ(bold.fNamePostScriptCIDFindfontName.DefaultName(), u"Sans-CondBold");
    EXPECT_EQ(bold.fWeightClass, 700);
    // exports = 0 keeps the instance in the list and only marks it as not included.
    EXPECT_FALSE(bold.fInclude);
    EXPECT_EQ(bold.fCoordinates.Items(0), 700.0f);
    const TVarInstance& light = *instances.Instances(1);
    EXPECT_TRUE(light.fInclude);
    // Classes may be given as words: Light is 300 and Condensed is 3. The 700 above was given as a
    // number.
    EXPECT_EQ(light.fWeightClass, 300);
    EXPECT_EQ(light.fWidthClass, 3);
    // "Other" does not begin with "Sans", so there is nothing to merge and the family is kept
    // whole.
    EXPECT_EQ(light.fNameTypographicFamily.DefaultName(), u"Other");
    EXPECT_EQ(fFont.StyleAttributes()->ElidedFallbackNames.DefaultName(), u"Regular");
}

// ---- glyphs, layers and outlines

TEST_F(GlyphsImport, GlyphRecordsAndColorTags) {
    // Version 2 writes code points in hexadecimal, several of them in one string with commas. A
    // color is either an index or a list of four components.
    Import(Font("",
                "{glyphname = A; unicode = 0041; color = 11; export = 0; layers = ();},"
                "{glyphname = B; unicode = \"0042,0062\"; color = 12; layers = ();},"
                "{glyphname = C; color = (10, 20, 30, 255); layers = ();},"
                "{glyphname = D; color = (10, 20, 30, 255); layers = ();}",
                "{id = m01;}", 2));
    EXPECT_EQ(Glyph(u"A")->TagObject()->TagIndex(), 11);
    EXPECT_TRUE(Glyph(u"A")->ExportOptions().Contains(TGlyphExportOption::eoNone));
    // Glyphs keep the order of the file, counted from 0.
    EXPECT_EQ(fFont.GlyphIndexByName(u"B"), 1);
    ASSERT_NE(fFont.CharacterByCodepoint(0x62), nullptr);
    EXPECT_EQ(fFont.CharacterByCodepoint(0x62)->Glyph(), Glyph(u"B"));
    // Equal colors share one tag, so C and D do not add two.
    EXPECT_EQ(Glyph(u"C")->TagObject()->TagIndex(), Glyph(u"D")->TagObject()->TagIndex());
    // A custom color comes after the numbered ones; the highest index used as such above is 11.
    EXPECT_GE(Glyph(u"C")->TagObject()->TagIndex(), 12);
    // A blank after the comma is no hexadecimal number.
    const std::string error =
        ImportError(Font("", "{glyphname = A; unicode = \"0041, 0042\"; layers = ();}", "{id = m01;}", 2));
    EXPECT_NE(error.find("' 0042'"), std::string::npos) << error;
    EXPECT_NE(error.find("test.glyphs, line 8"), std::string::npos) << error;
}

// The node letters are l for a line, o for an off-curve point, c for a cubic and q for a quadratic
// curve. The glyph made of lines stands before the one with a curve, so the kind cannot be settled
// by what has been read up to that glyph.
TEST_F(GlyphsImport, PathsTakeTheirKindFromTheNodes) {
    const std::string glyphs =
        "{glyphname = line; layers = ({layerId = m01; width = 500; shapes = ({nodes = "
        "((0,0,l),(100,0,l),(0,100,l));}"
        ", {closed = 0; nodes = ((0,0,l),(5,5,l));}, {nodes = ();});});},"
        "{glyphname = q; layers = ({layerId = m01; shapes = ({nodes = ((0,0,l),(50,100,o),(100,0,q));});});}";
    Import(Font("", glyphs));
    TOutlineElements& line = Elements(u"line");
    // The empty path is dropped; the straight ones follow the font's first curve: quadratic.
    ASSERT_EQ(line.Count(), 2);
    const TContour& closed = static_cast<TOutlinePath*>(line.Elements(0))->Contour();
    EXPECT_EQ(closed.BezierCurve(), TBezierCurve::bcQuadraticTTF);
    // The path has no closed key, and so counts as closed; only the second one says closed = 0.
    EXPECT_TRUE(closed.Closed());
    EXPECT_EQ(closed.Count(), 3);
    EXPECT_FALSE(static_cast<TOutlinePath*>(line.Elements(1))->Contour().Closed());
    EXPECT_EQ(Glyph(u"line")->Layers()->ForceMaster(Master(0), false)->Metrics()->ValueAW(), 500);
    const TContour& q = static_cast<TOutlinePath*>(Elements(u"q").Elements(0))->Contour();
    EXPECT_FALSE(q.Items(1)->OnCurve);

    // Both curve kinds in one path are an error that ends the import, unlike the empty path above,
    // which is dropped.
    EXPECT_NE(ImportError(Font("", "{glyphname = m; layers = ({layerId = m01; shapes = ({nodes = "
                                   "((0,0,c),(1,1,q));});});}"))
                  .find("Can not mix cubic with quadratic bezier curves"),
              std::string::npos);
}

// Version 2 writes each node as one string, with the type in words and SMOOTH after it, and a
// component's transform as a string of six numbers.
TEST_F(GlyphsImport, VersionTwoPathsAndComponents) {
    const std::string glyphs = "{glyphname = A; layers = ({layerId = m01; paths = ({closed = 1; nodes = (\"0 "
                               "0 LINE\", \"10 20 OFFCURVE\", "
                               "\"30 0 QCURVE SMOOTH\");});});},"
                               "{glyphname = B; layers = ({layerId = m01; components = ({name = A; transform "
                               "= \"{-1, 0, 0, 1, 100, 200}\";},"
                               " {name = missing;});});}";
    Import(Font("", glyphs, "{id = m01;}", 2));
    const TContour& a = static_cast<TOutlinePath*>(Elements(u"A").Elements(0))->Contour();
    EXPECT_EQ(a.BezierCurve(), TBezierCurve::bcQuadraticTTF);
    EXPECT_EQ(a.Items(2)->Coordinate.X, 30);
    TOutlineElements& b = Elements(u"B");
    // The second component refers to a glyph that does not exist and is left out without failing
    // the import.
    ASSERT_EQ(b.Count(), 1);
    const TCompositeMember& member = static_cast<TOutlineComponent*>(b.Elements(0))->CompositeMember();
    const TCM matrix = member.Matrix();
    // The string lists the offsets last, the matrix keeps them at 2 and 5: the fifth number, 100,
    // lands at 2 and the sixth, 200, at 5.
    EXPECT_EQ(matrix[0], -1);
    EXPECT_EQ(matrix[2], 100);
    EXPECT_EQ(matrix[5], 200);
    // A mirroring transform reverses the base's contours in either format.
    EXPECT_TRUE(member.OppositeDirection);
}

// The scale differs in x and y on purpose. With an even scale, turning before scaling could not be
// told from scaling before turning.
TEST_F(GlyphsImport, ComponentsRotateScaleThenMove) {
    Import(Font(
        "", "{glyphname = A; layers = ();},"
            "{glyphname = B; layers = ({layerId = m01; shapes = ({ref = A; pos = (100, 50); scale = (2, 1);"
            " angle = 90;}, {ref = A; scale = (-1, 1);});});}"));
    TOutlineElements& b = Elements(u"B");
    ASSERT_EQ(b.Count(), 2);
    const TCompositeMember& turned = static_cast<TOutlineComponent*>(b.Elements(0))->CompositeMember();
    // (1, 0) turns to (0, 1), scales to (0, 1) and moves to (100, 51).
    const TCoordinatePoint p = TransformCoordinatePoint(turned.Matrix(), TCoordinatePoint{1, 0});
    // Scaling first would give (2, 0), turned to (0, 2) and moved to (100, 52), so a y of 51 fixes
    // the order. The comparison needs a tolerance because the cosine of 90 degrees is not exactly
    // 0 in floating point.
    EXPECT_NEAR(p.X, 100, 1e-9);
    EXPECT_NEAR(p.Y, 51, 1e-9);
    // Scales 2 and 1 give a positive determinant, so the turn alone does not reverse the contours;
    // the -1 of the second component makes it negative.
    EXPECT_FALSE(turned.OppositeDirection);
    EXPECT_TRUE(static_cast<TOutlineComponent*>(b.Elements(1))->CompositeMember().OppositeDirection);
}

// The coordinates all differ, so each check shows which anchor of the text arrived under which
// class, side and index.
TEST_F(GlyphsImport, AnchorNames) {
    Import(Font(
        "", "{glyphname = f_i; layers = ({layerId = m01; anchors = ({name = top_2; pos = (400, 700);},"
            " {name = _top_1; pos = (1, 2);}, {name = top_0; pos = (3, 4);}, {name = \"#exit\"; pos = (500, "
            "0);}, {name = entry; pos = (0, 0);});});}"));
    TAnchorClassList& classes = *Features()->AnchorClasses();
    TGlyphAnchors& anchors = *Features()->Anchors();
    TGlyphContainer* glyph = Glyph(u"f_i");
    TGlyphLayerMaster* layer = glyph->Layers()->ForceMaster(Master(0), false);
    // The suffix counts components from 1 and the index from 0, so top_2 is class "top" at index
    // 1.
    TOTGPOSAnchor* ligature = anchors.ForceAnchor(layer, classes.ForceClass(u"top"), false, 1);
    EXPECT_EQ(ligature->fXCoord, 400);
    // An anchor of the second component makes a ligature of two components.
    EXPECT_EQ(glyph->OTType(), TGlyphOpenTypeType::gotLigature);
    EXPECT_EQ(glyph->LigaCompCount(), 2);
    // A leading underscore makes a mark anchor. Its number is cut off as well, so _top_1 belongs
    // to class "top" at index 0.
    EXPECT_EQ(anchors.ForceAnchor(layer, classes.ForceClass(u"top"), true, 0)->fYCoord, 2);
    // Component numbers start at 1, so the 0 is no suffix and stays part of the class name.
    EXPECT_EQ(anchors.ForceAnchor(layer, classes.ForceClass(u"top_0"), false, 0)->fXCoord, 3);
    // Both spellings, "#exit" and "entry", are meant for the one cursive class; the x of 500
    // identifies the exit anchor.
    EXPECT_EQ(anchors.ForceAnchor(layer, classes.EntryExitClass(), false, 0)->fXCoord, 500);
}

// The layers cover the cases one by one: the master's own layer, three color layers, an
// intermediate layer at a new place, one at the place of m02, and one with neither a master's ID
// nor an associated master.
TEST_F(GlyphsImport, ColorAndIntermediateLayers) {
    const std::string glyphs =
        "{glyphname = A; layers = ({layerId = m01; width = 600;},"
        " {layerId = c1; associatedMasterId = m01; attr = {colorPalette = 1;}; width = 600;},"
        " {layerId = c2; associatedMasterId = m01; attr = {colorPalette = 0;}; width = 600;},"
        " {layerId = c3; associatedMasterId = m01; attr = {colorPalette = 7;};},"
        " {layerId = i1; associatedMasterId = m01; attr = {coordinates = (550);}; width = 650;},"
        " {layerId = i2; associatedMasterId = m01; attr = {coordinates = (700);}; width = 700;},"
        " {layerId = lost; width = 1;});},"
        "{glyphname = B; layers = ({layerId = c1; associatedMasterId = m01; attr = {colorPalette = 0;};});}";
    Import(
        Font("customParameters = ({name = \"Color Palettes\"; value = ((0, (255,0,0,255)), ((0,0,255,255), "
             "(0,255,0,255)));});",
             glyphs, "{id = m01; axesValues = (400);}, {id = m02; axesValues = (700);}"));
    ASSERT_EQ(fFont.Palettes()->Count(), 2);
    TColorGlyphs& colors = *Glyph(u"A")->ColorGlyphs();
    // Three color layers make two color glyphs: the palettes have the entries 0 and 1, so the
    // layer asking for 7 is dropped.
    ASSERT_EQ(colors.Count(), 2);
    // The number in the name counts the color layers of the glyph and is not the palette entry:
    // the first layer gives clr0 with entry 1. The count starts again for B.
    EXPECT_EQ(colors.Items(0)->Glyph()->Name(), u"A.clr0");
    EXPECT_EQ(colors.Items(0)->PaletteEntryIndex(), 1);
    EXPECT_EQ(colors.Items(1)->Glyph()->Name(), u"A.clr1");
    EXPECT_EQ(Glyph(u"B")->ColorGlyphs()->Items(0)->Glyph()->Name(), u"B.clr0");
    // One new intermediate master; the layer at an existing master's place goes into that master.
    ASSERT_EQ(fFont.FontMasters()->Count(), 3);
    TFontMaster* intermediate = nullptr;
    TVarCoordinates at;
    at.Add(550.0f);
    ASSERT_TRUE(fFont.FontMasters()->FindByCoordinates(at, intermediate));
    // Not primary, which keeps this master out of places that list only the font's real masters.
    EXPECT_FALSE(intermediate->IsPrimary());
    EXPECT_EQ(Glyph(u"A")->Layers()->ForceMaster(intermediate, false)->Metrics()->ValueAW(), 650);
    TFontMaster* second = nullptr;
    ASSERT_TRUE(fFont.FontMasters()->FindByID(u"m02", second));
    // The layer with the coordinate 700 becomes the second master's layer of A, which had none of
    // its own in the file.
    EXPECT_EQ(Glyph(u"A")->Layers()->ForceMaster(second, false)->Metrics()->ValueAW(), 700);
}

// All three bracket layers have the same rule, so they share one alternate glyph. Two belong to
// the first master and one to the second.
TEST_F(GlyphsImport, BracketLayersMakeAlternatesWithFeatureVariations) {
    const std::string glyphs =
        "{glyphname = A; layers = ({layerId = m01; width = 600;},"
        " {layerId = b1; associatedMasterId = m01; attr = {axisRules = ({min = 600;});}; width = 610;"
        " shapes = ({nodes = ((0,0,l),(10,0,l),(0,10,l));});},"
        " {layerId = b2; associatedMasterId = m01; attr = {axisRules = ({min = 600;});};"
        " shapes = ({nodes = ((0,0,l),(20,0,l),(0,20,l));});},"
        " {layerId = b3; associatedMasterId = m02; attr = {axisRules = ({min = 600;});}; width = 710;});}";
    Import(Font("", glyphs, "{id = m01; axesValues = (400);}, {id = m02; axesValues = (700);}"));
    TGlyphContainer* alternate = Glyph(u"A.BRACKET");
    ASSERT_NE(alternate, nullptr);
    // Both bracket layers of the first master add up in the alternate's layer of that master.
    EXPECT_EQ(Elements(u"A.BRACKET", 0).Count(), 2);
    // The width comes from the bracket layer tied to the second master, so the alternate varies
    // along the axis as its base does.
    EXPECT_EQ(alternate->Layers()->ForceMaster(Master(1), false)->Metrics()->ValueAW(), 710);
    // One variation of the region, one substitution of A in it.
    TOpenTypeFeatureVariationList& variations = *Features()->Variations();
    ASSERT_EQ(variations.Count(), 1);
    const TVarCondition& condition = *variations.Variations(0)->Conditions()->Conditions(0);
    // The rule gives only a minimum of 600. The open end is closed with the end of the axis, 700,
    // the location of the last master.
    EXPECT_EQ(condition.Min(), 600);
    EXPECT_EQ(condition.Max(), 700);
    TOpenTypeFeature* substitute = variations.Variations(0)->Substitutions()->Substitutions(0)->FeatureTo();
    // No custom parameter picks another feature, so the substitution goes into rvrn.
    EXPECT_EQ(substitute->Tag(), TOpenTypeFeatureTagRec(FeatureTag("rvrn")));
    auto* lookup = static_cast<TGSUBSingleLookup*>(substitute->Lookups()->Items(0));
    // Three layers with one rule give one substitution and not three.
    EXPECT_EQ(static_cast<TGSUBSingleLookupSub*>(lookup->SubTables().Items(0))->Items().Count(), 1);
    // Without feature code the substituted feature still has a script to be reached from.
    TOpenTypeFeatureScript* script = Features()->Scripts()->FindByEnum(ScriptTag("DFLT"));
    ASSERT_NE(script, nullptr);
    ASSERT_NE(script->DefaultLanguage(), nullptr);
    // The very object that the variation replaces has to hang under DFLT; an equal feature
    // elsewhere would leave the substitution out of reach.
    EXPECT_EQ(script->DefaultLanguage()->Features()->FindByEnum(FeatureTag("rvrn")),
              variations.Variations(0)->Substitutions()->Substitutions(0)->FeatureFrom());
}

// ---- kerning and feature code

TEST_F(GlyphsImport, KerningOneLookupPerDirection) {
    // The keys cross over: kernRight puts a glyph into the left class of a pair, @MMK_L_, and
    // kernLeft into the right class, @MMK_R_. So A is the left class A and V the right class V,
    // and no glyph belongs to @MMK_R_none.
    const std::string glyphs = "{glyphname = A; kernRight = A; kernLeft = A; layers = ();},"
                               "{glyphname = V; kernLeft = V; layers = ();},"
                               "{glyphname = alef; layers = ();}";
    Import(Font("kerningLTR = {m01 = {\"@MMK_L_A\" = {\"@MMK_R_V\" = 12.5; V = 13.5; \"@MMK_R_none\" = 1;};"
                " A = {A = -7;};}; m02 = {\"@MMK_L_A\" = {\"@MMK_R_V\" = -3;};}; zz = {A = {A = 1;};};};\n"
                "kerningRTL = {m01 = {alef = {alef = -20;};};};",
                glyphs, "{id = m01; axesValues = (400);}, {id = m02; axesValues = (700);}"));
    TFeatureSetLookupList& lookups = *Features()->Lookups();
    // One lookup for each direction. The block for zz names no master and adds nothing.
    ASSERT_EQ(lookups.Count(), 2);
    auto* ltr = static_cast<TGPOSPairLookup*>(lookups.Items(0));
    EXPECT_EQ(ltr->Name(), u"Kerning1");
    // Glyph pairs have a subtable ahead of the class pairs, so the exception for V is met before
    // the class value it overrides.
    ASSERT_EQ(ltr->SubTables().Count(), 2);
    auto* glyphPairs = static_cast<TGPOSPairLookupSub*>(ltr->SubTables().Items(0));
    auto* classPairs = static_cast<TGPOSPairLookupSub*>(ltr->SubTables().Items(1));
    EXPECT_EQ(glyphPairs->Name(), u"Subtable 1");
    // Class A with the glyph V, and A with A. A pair with a single glyph on either side counts as
    // a glyph pair.
    EXPECT_EQ(glyphPairs->Items().Count(), 2);
    // Only class A with class V is left: the pair with the class without glyphs is dropped.
    ASSERT_EQ(classPairs->Items().Count(), 1);
    const TGPOSPair& pair = *classPairs->Items().Items(0);
    // Two masters give two value layers of one pair; halves round to even.
    ASSERT_EQ(pair.fLayersFirst->Count(), 2);
    // 12.5 becomes 12 here and 13.5 becomes 14 below. Both are needed: rounding halves up would
    // give 13 and 14, cutting off 12 and 13.
    EXPECT_EQ(pair.fLayersFirst->ForceMaster(Master(0), false)->Value()->fXAdvance.Get(), 12);
    EXPECT_EQ(pair.fLayersFirst->ForceMaster(Master(1), false)->Value()->fXAdvance.Get(), -3);
    EXPECT_EQ(
        glyphPairs->Items().Items(0)->fLayersFirst->ForceMaster(Master(0), false)->Value()->fXAdvance.Get(),
        14);
    auto* rtl = static_cast<TGPOSPairLookup*>(lookups.Items(1));
    EXPECT_EQ(rtl->Name(), u"Kerning2");
    EXPECT_EQ(rtl->Flags(), lfRightToLeft);
    ASSERT_EQ(rtl->SubTables().Count(), 1);
    const TOTGPOSValue& value = *static_cast<TGPOSPairLookupSub*>(rtl->SubTables().Items(0))
                                     ->Items()
                                     .Items(0)
                                     ->fLayersFirst->ForceMaster(Master(0), false)
                                     ->Value();
    EXPECT_EQ(value.fXAdvance.Get(), -20);
    // Right-to-left text needs the amount in both places: the advance alone would move the
    // following glyphs but not shift this one.
    EXPECT_EQ(value.fXPlacement.Get(), -20);
    // No language system in the code: the kerning serves DFLT.
    ASSERT_EQ(Features()->Scripts()->Count(), 1);
    EXPECT_EQ(Features()->Scripts()->Items(0)->Tag(), TOpenTypeScriptTag(ScriptTag("DFLT")));
}

// An unknown master must leave no empty lookup behind.
TEST_F(GlyphsImport, KerningWithoutKnownMasterMakesNoLookup) {
    Import(Font("kerningLTR = {zz = {A = {A = 1;};};};", "{glyphname = A; layers = ();}"));
    EXPECT_EQ(Features()->Lookups()->Count(), 0);
}

TEST_F(GlyphsImport, FeatureCodeCompiles) {
    // The root mixes live and switched-off code. The disabled liga names a glyph C that the font
    // lacks, so compiling it would show up as a warning. The \012 in the prefix is a line feed
    // inside a .glyphs string, and it separates the two languagesystem statements.
    const std::string root =
        "classes = ({name = caps; code = \"A B\";}, {name = \"@off\"; code = \"A\"; disabled = 1;});\n"
        "featurePrefixes = ({name = systems; code = \"languagesystem DFLT dflt;\\012languagesystem latn "
        "dflt;\";});\n"
        "features = ({tag = ss01; labels = ({language = dflt; value = Alternates;}, {language = deu; value = "
        "\"Alternativen\";}, {language = xxx; value = No;}); code = \"sub A by B;\";},"
        " {tag = kern; code = \"pos A B -30;\";}, {tag = liga; disabled = 1; code = \"sub A B by C;\";});\n"
        "kerningLTR = {m01 = {A = {B = -80;};};};";
    Import(Font(root, "{glyphname = A; layers = ();}, {glyphname = B; layers = ();}"));
    TOpenTypeFeatureList& features = *Features()->Features();
    EXPECT_NE(features.FindByTag(TOpenTypeFeatureTagRec(FeatureTag("ss01"))), nullptr);
    EXPECT_EQ(features.FindByTag(TOpenTypeFeatureTagRec(FeatureTag("liga"))), nullptr);
    // The code's kern feature replaces the file's kerning.
    for (int32_t i = 0; i < Features()->Lookups()->Count(); ++i) {
        // Kerning1 is the name that the import gives to the lookup made from kerningLTR, so its
        // absence shows that the A B value of -80 was not used.
        EXPECT_NE(Features()->Lookups()->Items(i)->Name(), u"Kerning1");
    }
    // The front() in the message is evaluated only when the check fails, that is, when there is a
    // warning to show.
    EXPECT_TRUE(fWarnings.empty()) << fWarnings.front();
}

TEST_F(GlyphsImport, FeatureCodeErrorsAreWarningsNamingTheirFeature) {
    // The rule breaks off after "by". Import still expects ParseFont to succeed, so the error must
    // arrive as a message and not as an exception.
    Import(
        Font("features = ({tag = liga; code = \"sub A B by;\";});\nkerningLTR = {m01 = {A = {A = -5;};};};",
             "{glyphname = A; layers = ();}"));
    ASSERT_FALSE(fWarnings.empty());
    // The code of each feature is a small text of its own, so the message has to name the feature
    // for a reader to find the place.
    EXPECT_NE(fWarnings.front().find("feature liga"), std::string::npos) << fWarnings.front();
    // The import goes on without the code: the kerning is there.
    ASSERT_EQ(Features()->Lookups()->Count(), 1);
    // With no kern feature compiled from code, nothing replaces the kerning of the file.
    EXPECT_EQ(Features()->Lookups()->Items(0)->Name(), u"Kerning1");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
