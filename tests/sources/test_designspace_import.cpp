// The designspace import on small documents beside copies of the basic UFO package (glyphs space, A and
// B): axes, labels, locations, instances, sources and layers, lib keys, rules, subsets, the errors and the
// import thread.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/names/localized_names.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/designspace_importer.h"
#include "support/temp_folder.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Small designspace documents are written to a temporary folder, imported into a TFontContainer
// and checked through the model. Package lays out the UFO folders under masters that the sources
// name, Document wraps a body in the XML header and root element, and Import runs the importer and
// turns an exception into its message, so an empty string means success. Packages have to exist
// before the import that names them. The tests of progress and of the thread bypass Import,
// because they need a font or an importer of their own.
const std::filesystem::path kBasicPackage = std::filesystem::path(QM_TEST_DATA) / "ufo" / "basic.ufo";

// Weight has a map, so user and design values differ: 100, 400 and 900 become 20, 80 and 200, and
// 500 becomes 80 + 100 / 500 * 120 = 104. Width has none and uses the same numbers for both. The
// text takes six lines, which the positions expected in ErrorsNameTheElement depend on.
const char* const kAxes = R"(<axes>
  <axis tag="wght" name="Weight" minimum="100" maximum="900" default="400">
    <map input="100" output="20"/><map input="400" output="80"/><map input="900" output="200"/>
  </axis>
  <axis tag="wdth" name="Width" minimum="50" maximum="100" default="100"/>
</axes>)";

// An empty aLocation still writes the location element, and the source then sits at the default of
// each axis.
std::string Source(const std::string& aAttributes, const std::string& aLocation) {
    return "<source " + aAttributes + "><location>" + aLocation + "</location></source>";
}

// xvalue is a design coordinate: 200 on Weight stands for the user value 900.
std::string Dim(const std::string& aName, const std::string& aValue) {
    return "<dimension name=\"" + aName + "\" xvalue=\"" + aValue + "\"/>";
}

class DesignSpaceImport : public testing::TTempFolderTest {
protected:
    void SetUp() override {
        testing::TTempFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }

    // A copy of the basic package at masters/aName, the advance of A set to aAdvanceA.
    void Package(const std::string& aName, int aAdvanceA, const std::string& aMarkColor = {}) {
        const std::filesystem::path package = fRoot / "masters" / aName;
        std::filesystem::create_directories(package.parent_path());
        // Without the recursive option the glyphs folder would be left out. The copy refuses to
        // replace existing files, so a name can be used once per test unless the masters folder is
        // cleared first.
        std::filesystem::copy(kBasicPackage, package, std::filesystem::copy_options::recursive);
        const std::filesystem::path glyph = package / "glyphs" / "A_.glif";
        std::filesystem::remove(glyph);
        // The advance is also the x of the triangle's third point, so packages with different
        // advances have different outlines too. The lib element is written just when a mark colour
        // is given.
        std::ofstream(glyph) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"A\" format=\"2\">"
                             << "<advance width=\"" << aAdvanceA << "\"/><unicode hex=\"0041\"/><outline>"
                             << "<contour><point x=\"0\" y=\"0\" type=\"line\"/><point x=\"300\" y=\"700\" "
                             << "type=\"line\"/><point x=\"" << aAdvanceA
                             << "\" y=\"0\" type=\"line\"/></contour></outline>"
                             << (aMarkColor.empty() ? std::string()
                                                    : "<lib><dict><key>public.markColor</key><string>" +
                                                          aMarkColor + "</string></dict></lib>")
                             << "</glyph>\n";
    }

    std::filesystem::path Document(const std::string& aBody) {
        const std::filesystem::path path = fRoot / "test.designspace";
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<designspace format=\"5.0\">\n"
            << aBody << "\n</designspace>\n";
        return path;
    }

    // Imports the document into fFont; the exception's message, or empty.
    std::string Import(const std::string& aBody) {
        // A second call in the same test starts with an empty font, and pointers taken from the
        // previous one are no longer valid.
        fFont = std::make_unique<TFontContainer>();
        TDesignSpaceImporter importer(fFont.get(), Utf8ToUtf16(Document(aBody).string()));
        try {
            importer.Import();
        } catch (const Exception& e) {
            return Utf16ToUtf8(e.Message());
        }
        return {};
    }

    TVariationAxis* Axis(int32_t aIndex) const { return fFont->VariationAxes()->Axes(aIndex); }
    // aMaster is the index in the font's list of masters, which need not be the order of the
    // sources. A master for which A has no layer gives -1, which no package here uses as an
    // advance.
    int32_t AdvanceA(int32_t aMaster) const {
        TGlyphContainer* glyph = nullptr;
        EXPECT_TRUE(fFont->GlyphByName(u"A", glyph));
        TGlyphLayerMaster* layer = glyph->Layers()->FindByMaster(fFont->FontMasters()->Items(aMaster));
        return layer == nullptr ? -1 : layer->Metrics()->IntValueAW();
    }
    std::vector<std::string> InstanceNames() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < fFont->VarInstances()->Count(); ++i) {
            names.push_back(Utf16ToUtf8(fFont->VarInstances()->Instances(i)->fStyleName.DefaultName()));
        }
        return names;
    }

    std::unique_ptr<TFontContainer> fFont;
};

TEST_F(DesignSpaceImport, AxesWithMapsLimitsHiddenAndLabels) {
    ASSERT_EQ(Import(R"(<axes elidedfallbackname="Regular">
  <axis tag="wght" name="Weight" minimum="100" maximum="900" default="400" hidden="true">
    <labelname xml:lang="de">Gewicht</labelname>
    <map input="100" output="20"/><map input="900" output="200"/>
    <labels ordering="3">
      <label name="Thin" uservalue="100"/>
      <label name="Bold" uservalue="700" userminimum="600" usermaximum="800"/>
      <label name="Regular" uservalue="400" userminimum="300" usermaximum="500" linkeduservalue="700"
             elidable="true"/>
    </labels>
  </axis>
  <axis tag="opsz" name="Optical" values="300 700 400" default="400" hidden="1"/>
  <axis tag="ital" name="Italic" values="" minimum="0" maximum="1" default="0"/>
</axes>)"),
              "");
    ASSERT_EQ(fFont->VariationAxes()->Count(), 3);
    EXPECT_EQ(Axis(0)->InternalName(), u"Weight");
    EXPECT_EQ(Axis(0)->Names.NameByLanguage(1031), u"Gewicht");
    // Hidden is set by the value 1; the word true, as on this axis, does not set it.
    EXPECT_FALSE(Axis(0)->axisHidden);
    EXPECT_EQ(Axis(0)->axisOrdering, 3);
    // This axis maps just its ends, so 500 lies half way between 100 and 900 and comes out half
    // way between 20 and 200, at 110.
    EXPECT_DOUBLE_EQ(Axis(0)->UserToDesignSpace(500), 110);
    EXPECT_TRUE(Axis(1)->axisDiscrete);
    EXPECT_TRUE(Axis(1)->axisHidden);
    // The values come as 300 700 400, so the limits are the smallest and the largest, not the
    // first and the last.
    EXPECT_DOUBLE_EQ(Axis(1)->minValue, 300);
    EXPECT_DOUBLE_EQ(Axis(1)->maxValue, 700);
    // An empty list leaves the limits as they are (none here) and the axis discrete.
    EXPECT_TRUE(Axis(2)->axisDiscrete);
    EXPECT_DOUBLE_EQ(Axis(2)->maxValue, 0);
    EXPECT_EQ(fFont->StyleAttributes()->ElidedFallbackNames.DefaultName(), u"Regular");
    const TStatAxisValues& values = fFont->StyleAttributes()->StatAxisValues;
    ASSERT_EQ(values.Count(), 3);
    // A plain value gives format 1, a range format 2 and a link format 3. The Regular label has
    // both a range and a link, and the link decides.
    EXPECT_EQ(values.StatAxisValues(0)->format, 1);
    EXPECT_EQ(values.StatAxisValues(1)->format, 2);
    EXPECT_EQ(values.StatAxisValues(2)->format, 3);
    EXPECT_TRUE(values.StatAxisValues(2)->fElidable);
    EXPECT_DOUBLE_EQ(values.StatAxisValues(2)->linkedValue, 700);
    EXPECT_DOUBLE_EQ(values.StatAxisValues(1)->axisCombinations.AxisItems(0)->value, 700);
}

// Sources: the default one first whatever its place, a dimension left out at the axis default, a user
// value mapped into design coordinates, the named instances at the sources' and the instances' places.
TEST_F(DesignSpaceImport, SourcesBecomeMastersAtTheirLocations) {
    Package("Regular.ufo", 600);
    Package("Bold.ufo", 800);
    Package("Narrow.ufo", 400);
    ASSERT_EQ(
        Import(std::string(kAxes) + "<sources>" +
               Source(R"(filename="masters/Bold.ufo" name="b" stylename="Bold")", Dim("Weight", "200")) +
               Source(R"(filename="masters/Regular.ufo" name="r" stylename="Regular")", "") +
               Source(R"(filename="masters/../masters/Narrow.ufo" name="n" stylename="Narrow")",
                      R"(<dimension name="Width" uservalue="50" xvalue="99"/>)") +
               Source(R"(filename="masters/Bold.ufo" name="r")", Dim("Weight", "20")) + "</sources>" +
               R"(<instances>
  <instance stylename="Light"><location><dimension name="Weight" uservalue="300"/></location></instance>
  <instance stylename="Semi"><location><dimension name="Weight" uservalue="300"/></location></instance>
  <instance stylename="Nowhere"/>
</instances>)"),
        "");
    TFontMasters* masters = fFont->FontMasters();
    // Four sources give three masters: the last one repeats the name r of the Regular source and
    // adds none. Regular moves to the front although Bold is listed first, because its empty
    // location is the default.
    ASSERT_EQ(masters->Count(), 3);
    EXPECT_EQ(masters->DefaultMaster(), masters->Items(0));
    EXPECT_EQ(masters->Items(0)->Name(), u"Regular");
    EXPECT_EQ(AdvanceA(0), 600);
    EXPECT_EQ(AdvanceA(1), 800);
    EXPECT_EQ(AdvanceA(2), 400);
    EXPECT_FLOAT_EQ(masters->Items(1)->Coordinates()->Items(0), 200);
    EXPECT_FLOAT_EQ(masters->Items(1)->Coordinates()->Items(1), 100);
    // Narrow gives Width both a user value of 50 and an xvalue of 99, and the user value wins.
    EXPECT_FLOAT_EQ(masters->Items(2)->Coordinates()->Items(1), 50);
    // The instances the sources force take the packages' own style names.
    EXPECT_EQ(InstanceNames(), (std::vector<std::string>{"Semi", "Regular", "Regular", "Regular"}));
    EXPECT_EQ(masters->Items(1)->Name(), u"Bold");
    EXPECT_EQ(masters->Items(2)->Name(), u"Narrow");
    // The class is the user value 300, not the design value, which the map makes 20 + 200 / 300 *
    // 60 = 60.
    EXPECT_EQ(fFont->VarInstances()->Instances(0)->fWeightClass, 300);
}

TEST_F(DesignSpaceImport, WithoutDefaultSourceTheFirstMergedIsDefault) {
    Package("Bold.ufo", 800);
    Package("Black.ufo", 900);
    // Neither source sits at design weight 80, the default. Bold is taken for being first,
    // although Black at 150 is closer to it.
    ASSERT_EQ(Import(std::string(kAxes) + "<sources>" +
                     Source(R"(filename="masters/Bold.ufo" name="b")", Dim("Weight", "200")) +
                     Source(R"(filename="masters/Black.ufo")", Dim("Weight", "150")) + "</sources>"),
              "");
    ASSERT_EQ(fFont->FontMasters()->Count(), 2);
    EXPECT_EQ(AdvanceA(0), 800);
    EXPECT_EQ(AdvanceA(1), 900);
}

// A source layer: the layer's folder by layercontents.plist, its glyphs only; a layer the package does not
// list stops the import.
TEST_F(DesignSpaceImport, SourceLayerIsReadFromItsFolder) {
    Package("Regular.ufo", 600);
    const std::filesystem::path package = fRoot / "masters" / "Regular.ufo";
    // Names a second layer besides the default one. The folder name glyphs.support does not occur
    // in the designspace, so the importer has to find it here by the layer name support.
    std::ofstream(package / "layercontents.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
        << "<array><string>public.default</string><string>glyphs</string></array>"
        << "<array><string>support</string><string>glyphs.support</string></array></array></plist>\n";
    std::filesystem::create_directories(package / "glyphs.support");
    // This list holds A alone, so B gets no layer for this master even though the font has a glyph
    // B.
    std::ofstream(package / "glyphs.support" / "contents.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>A</key>"
        << "<string>A_.glif</string></dict></plist>\n";
    std::ofstream(package / "glyphs.support" / "A_.glif")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"A\" format=\"2\"><advance "
           "width=\"700\"/>"
        << "<outline><contour><point x=\"0\" y=\"0\" type=\"line\"/><point x=\"350\" y=\"700\" "
           "type=\"line\"/>"
        << "<point x=\"700\" y=\"0\" type=\"line\"/></contour></outline></glyph>\n";
    const std::string regular = Source(R"(filename="masters/Regular.ufo" name="r")", "");
    ASSERT_EQ(
        Import(std::string(kAxes) + "<sources>" + regular +
               Source(R"(filename="masters/Regular.ufo" name="s" layer="support")", Dim("Weight", "140")) +
               "</sources>"),
        "");
    ASSERT_EQ(fFont->FontMasters()->Count(), 2);
    EXPECT_EQ(AdvanceA(1), 700);
    TGlyphContainer* b = nullptr;
    ASSERT_TRUE(fFont->GlyphByName(u"B", b));
    EXPECT_EQ(b->Layers()->FindByMaster(fFont->FontMasters()->Items(1)), nullptr);

    // No layer called bold is listed, and the import stops instead of falling back on the default
    // layer.
    const std::string message =
        Import(std::string(kAxes) + "<sources>" + regular +
               Source(R"(filename="masters/Regular.ufo" name="s" layer="bold")", Dim("Weight", "140")) +
               "</sources>");
    EXPECT_NE(message.find("layercontents.plist:"), std::string::npos) << message;
    EXPECT_NE(message.find("bold not found"), std::string::npos) << message;
}

TEST_F(DesignSpaceImport, ErrorsNameTheElement) {
    Package("Regular.ufo", 600);
    struct TCase {
        std::string Body;
        std::string Message;
    };
    const std::string document = (fRoot / "test.designspace").string();
    const std::vector<TCase> cases = {
        {"<axes>\n  <axis tag=\"wght\" name=\"W\" minimum=\"1\" maximum=\"2\"/></axes>",
         document + ":4:3: default not found"},
        {std::string(kAxes) + "\n<sources><source name=\"x\"/></sources>",
         document + ":9:10: filename not found"},
        {std::string(kAxes) + "\n<labels><label name=\"x\"/></labels>",
         document + ":9:9: location not found"},
        {std::string(kAxes) + "\n<sources><source filename=\"masters/Regular.ufo\"><location>"
                              "<dimension name=\"Weight\"/></location></source></sources>",
         document + ":9:59: xvalue not found"},
        {"<lib><dict><key>com.github.googlei18n.ufo2ft.featureWriters</key><dict/></dict></lib>",
         "Expecting an array: dict"},
        {"<axes><axis tag=\"wght\" name=\"W\" minimum=\"x1\" maximum=\"2\" default=\"1\"/></axes>", "x1"},
        {"<axes>", "Failed to import UFO"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        const std::string message = Import(c.Body);
        EXPECT_NE(message.find(c.Message), std::string::npos) << message;
    }
    const std::filesystem::path path = fRoot / "other.designspace";
    // Well-formed XML with another root element. Document cannot make this, as it wraps each body
    // in a designspace element, so the test runs the importer by hand.
    std::ofstream(path) << "<?xml version=\"1.0\"?><plist/>";
    TFontContainer font;
    TDesignSpaceImporter importer(&font, Utf8ToUtf16(path.string()));
    try {
        importer.Import();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(Utf16ToUtf8(e.Message()).find("designspace not found"), std::string::npos);
    }
}

// Rules: a lookup and two features per rule, the base feature in every language system, a feature
// variation per condition set from design ends (as user values in the model); no variation without
// substitutions; processing="last" makes the tag rclt.
TEST_F(DesignSpaceImport, RulesBecomeFeatureVariations) {
    Package("Regular.ufo", 600);
    const std::string sources = "<sources>" + Source(R"(filename="masters/Regular.ufo")", "") + "</sources>";
    // Rule one has one usable substitution, since no glyph is called missing. The second rule has
    // none, since x is not in the font. The placeholder is filled with first or last in each pass.
    const std::string rules = R"(<rules processing="%s">
  <rule name="one"><conditionset><condition name="Weight" minimum="110"/></conditionset>
    <sub name="A" with="B"/><sub name="A" with="missing"/></rule>
  <rule><conditionset><condition name="Weight" minimum="110"/></conditionset><sub name="x" with="B"/></rule>
</rules>)";
    for (const char* processing : {"first", "last"}) {
        SCOPED_TRACE(processing);
        std::string text = rules;
        text.replace(text.find("%s"), 2, processing);
        ASSERT_EQ(Import(std::string(kAxes) + sources + text), "");
        TOpenTypeFeatureSet* set = fFont->FeatureSet();
        const uint32_t tag = std::string(processing) == "last" ? FeatureTag("rclt") : FeatureTag("rvrn");
        EXPECT_EQ(set->Lookups()->Count(), 2);
        int32_t features = 0;
        for (TOpenTypeFeature* feature : *set->Features()) {
            features += feature->Tag().Signature == tag ? 1 : 0;
        }
        // Two features for each of the two rules, even for the one without substitutions; below,
        // the default language of DFLT lists two of them, the base feature of each rule.
        EXPECT_EQ(features, 4);
        TOpenTypeFeatureScript* script = set->Scripts()->FindByEnum(ScriptTag("DFLT"));
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->DefaultLanguage()->Features()->Count(), 2);
        ASSERT_EQ(set->Variations()->Count(), 1);
        const TVarCondition* condition = set->Variations()->Variations(0)->Conditions()->Conditions(0);
        // Design 110 lies between 80 and 200, the images of 400 and 900: 400 + 30 / 120 * 500 =
        // 525. The condition names no maximum, so the upper end is that of the axis.
        EXPECT_DOUBLE_EQ(condition->Min(), 400 + (110.0 - 80) / 120 * 500);
        EXPECT_DOUBLE_EQ(condition->Max(), 900);
    }
}

TEST_F(DesignSpaceImport, LibKeysAndVariableFonts) {
    const std::string lib = R"(<lib><dict>
  <key>com.github.fonttools.varLib.featureVarsFeatureTag</key><string>calt</string>
  <key>com.github.googlei18n.ufo2ft.featureWriters</key><array><dict><key>class</key><string>K</string></dict></array>
  <key>org.statmake.additionalLocations</key><dict><key>Italic</key><integer>%s</integer></dict>
</dict></lib>
<variable-fonts><variable-font name="VF" filename="vf.ttf"><axis-subsets>
  <axis-subset name="Weight" userminimum="200" userdefault="400"/>
  <axis-subset name="Width" uservalue="75" userminimum="1"/>
</axis-subsets></variable-font></variable-fonts>)";
    std::string roman = lib;
    roman.replace(roman.find("%s"), 2, "0");
    ASSERT_EQ(Import(std::string(kAxes) + roman), "");
    ASSERT_EQ(fFont->VariationAxes()->Count(), 3);
    // The Italic location adds a third axis behind the two of the document. It is marked as not
    // used and comes with one style value, named Roman.
    EXPECT_FALSE(Axis(2)->axisUsed);
    EXPECT_EQ(Axis(2)->AxisTag, TTag::FromBytes("ital"));
    const TStatAxisValues& values = fFont->StyleAttributes()->StatAxisValues;
    ASSERT_EQ(values.Count(), 1);
    EXPECT_EQ(values.StatAxisValues(0)->format, 3);
    EXPECT_EQ(values.StatAxisValues(0)->ValueNames.DefaultName(), u"Roman");
    ASSERT_EQ(fFont->VariableFonts()->Count(), 1);
    const TVFVariableFont* font = fFont->VariableFonts()->Items(0);
    EXPECT_EQ(font->fFileName, u"vf.ttf");
    ASSERT_EQ(font->Count(), 2);
    EXPECT_TRUE(font->Items(0)->fIncludes.Contains(TVFSubsetInclude::siUserMinimum));
    EXPECT_FALSE(font->Items(0)->fIncludes.Contains(TVFSubsetInclude::siUserMaximum));
    // fIncludes tells which attributes count. Width is pinned by uservalue, and its userminimum of
    // 1 is then left out.
    EXPECT_TRUE(font->Items(1)->fIncludes.Contains(TVFSubsetInclude::siUserValue));
    EXPECT_FALSE(font->Items(1)->fIncludes.Contains(TVFSubsetInclude::siUserMinimum));

    std::string half = lib;
    // The 21 characters are the whole integer element, tags included. A location of 0.5 adds no
    // Italic axis, so the two axes of the document remain.
    half.replace(half.find("<integer>%s</integer>"), 21, "<real>0.5</real>");
    ASSERT_EQ(Import(std::string(kAxes) + half), "");
    EXPECT_EQ(fFont->VariationAxes()->Count(), 2);
}

// Mark colours: a colour every master gives the glyph stays the glyph's own; another one in a master
// marks that master's layer (each package numbers its colours from the first).
TEST_F(DesignSpaceImport, MarkColoursOfTheMasters) {
    for (const char* bold : {"1,0,0,1", "0,0,1,1"}) {
        SCOPED_TRACE(bold);
        // Package cannot copy over the folders of the first pass.
        std::filesystem::remove_all(fRoot / "masters");
        Package("Regular.ufo", 600, "1,0,0,1");
        Package("Bold.ufo", 800, bold);
        ASSERT_EQ(Import(std::string(kAxes) + "<sources>" +
                         Source(R"(filename="masters/Regular.ufo" name="r")", "") +
                         Source(R"(filename="masters/Bold.ufo" name="b")", Dim("Weight", "200")) +
                         "</sources>"),
                  "");
        TGlyphContainer* glyph = nullptr;
        ASSERT_TRUE(fFont->GlyphByName(u"A", glyph));
        // The UFO colour lists red, green, blue and alpha from 0 to 1; the model holds alpha in
        // the top byte, so 1,0,0,1 becomes FFFF0000.
        EXPECT_EQ(glyph->TagObject()->TagColor(), 0xFFFF0000u);
        const TTagObject* layerTag =
            glyph->Layers()->FindByMaster(fFont->FontMasters()->Items(1))->TagObject();
        // Equal colours leave the layers without tags. With blue in Bold, the glyph keeps the red
        // of the default master and the layer of Bold gets its own tag.
        if (std::string(bold) == "1,0,0,1") {
            EXPECT_FALSE(glyph->Layers()->HasTags());
        } else {
            ASSERT_TRUE(layerTag->Available());
            EXPECT_EQ(layerTag->TagColor(), 0xFF0000FFu);
        }
    }
}

// Progress runs over the sources as a whole: the second of two sources reports from half way on, whatever
// else the sources element holds.
TEST_F(DesignSpaceImport, ProgressCountsTheSources) {
    Package("Regular.ufo", 600);
    Package("Bold.ufo", 800);
    const std::string body = std::string(kAxes) + "<sources>\n<!-- a comment -->\n" +
                             Source(R"(filename="masters/Regular.ufo" name="r")", "") + "\n" +
                             Source(R"(filename="masters/Bold.ufo" name="b")", Dim("Weight", "200")) +
                             "\n</sources>";
    // Import is not used here, since the callback has to be on the font before the import begins.
    TFontContainer font;
    std::vector<int32_t> percentages;
    font.SetOnProgress([&percentages](TObjectEx*, const std::u16string&, int32_t aPercentage, bool) {
        percentages.push_back(aPercentage);
    });
    TDesignSpaceImporter importer(&font, Utf8ToUtf16(Document(body).string()));
    importer.Import();
    // percentages is declared after font and destroyed before it, so the callback that refers to
    // it is taken off first.
    font.SetOnProgress(nullptr);
    ASSERT_FALSE(percentages.empty());
    EXPECT_LE(*std::max_element(percentages.begin(), percentages.end()), 100);
    EXPECT_GE(*std::max_element(percentages.begin(), percentages.end()), 50);
    EXPECT_LT(*std::min_element(percentages.begin(), percentages.end()), 50);
}

// The thread headless: progress by the sources, Cancel, and a document that cannot be read.
TEST_F(DesignSpaceImport, ThreadReportsProgressStopsOnCancelAndFails) {
    Package("Regular.ufo", 600);
    Package("Bold.ufo", 800);
    const std::string body = std::string(kAxes) + "<sources>\n<!-- two -->\n" +
                             Source(R"(filename="masters/Regular.ufo" name="r")", "") +
                             Source(R"(filename="masters/Bold.ufo" name="b")", Dim("Weight", "200")) +
                             "</sources>";
    {
        TFontContainer font;
        TDesignSpaceImporterThread thread(&font, Utf8ToUtf16(Document(body).string()));
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Opening");
        EXPECT_EQ(status.fResult, TActionResult::arSucceeded);
        EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted);
        // The XML comment inside the sources element is not counted.
        EXPECT_EQ(thread.Importer()->fSourceCount, 2);
        EXPECT_EQ(thread.Importer()->fSourcesProcessed, 2);
        EXPECT_EQ(font.FontMasters()->Count(), 2);
    }
    {
        TFontContainer font;
        TDesignSpaceImporterThread thread(&font, Utf8ToUtf16(Document(body).string()));
        SetHeadlessCancelAfterReports(1);
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Opening");
        // The setting outlives the run, so it is put back to 0 here; otherwise the run in the next
        // block could be cancelled before it fails.
        SetHeadlessCancelAfterReports(0);
        EXPECT_EQ(status.fResult, TActionResult::arCancelled);
        EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfAbortedByUser);
        // The cancel comes after the first report, so at most the first source has become a
        // master.
        EXPECT_LE(font.FontMasters()->Count(), 1);
    }
    {
        // Breaks the package of the second source. The exception does not reach the caller, who
        // sees arFailed and the state tfError, with the message in FinishedText.
        std::filesystem::remove(fRoot / "masters" / "Bold.ufo" / "metainfo.plist");
        TFontContainer font;
        TDesignSpaceImporterThread thread(&font, Utf8ToUtf16(Document(body).string()));
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Opening");
        EXPECT_EQ(status.fResult, TActionResult::arFailed);
        EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfError);
        EXPECT_EQ(thread.FinishedText(), u"Required file is missing: metainfo.plist");
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
