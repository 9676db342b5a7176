// Glyph files of a UFO layer: points, curve kinds, components, anchors, advances, code points and libs.

#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/outline_contours.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"
#include "outline/composite_member.h"
#include "outline/glyph_anchors.h"
#include "outline/glyph_layer.h"
#include "outline/gpos_anchor.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"
#include "sources/ufo_glif.h"
#include "sources/ufo_importer.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

struct TGlifFile {
    std::string Name;
    std::string Text;
};

std::string Glif(const std::string& body, const char* format = "2") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"x\" format=\"") + format +
           "\">\n" + body + "\n</glyph>\n";
}

std::string Outline(const std::string& contours) {
    return Glif("<outline>" + contours + "</outline>");
}

std::string Number(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

class GlifReadTest : public qm::testing::TTempFolderTest {
protected:
    // Reads the files (in contents order) as one layer of a font made of those glyphs, as the importer
    // does: every file, then the curve kinds, the layout and the anchor elements.
    void ReadLayer(const std::vector<TGlifFile>& files, bool background = false) {
        StartLayer(files, background);
        for (int32_t i = 0; i < static_cast<int32_t>(files.size()); ++i) {
            Importer->ReadGlifFile(i, PathOf(files[static_cast<size_t>(i)]));
        }
        Importer->fGlyphOutlines->PreProcess();
        Importer->ProcessOutlines();
        Importer->ApplyGlyphAnchors();
    }

    void StartLayer(const std::vector<TGlifFile>& files, bool background = false) {
        if (!background) {
            Font = std::make_unique<TFontContainer>();
            Importer = std::make_unique<TUFOImporter>(Font.get(), Utf8ToUtf16(fRoot.string()));
            Importer->fFullImport = true;
            for (const TGlifFile& file : files) {
                Font->AddGlyph()->fName = Utf8ToUtf16(file.Name);
            }
        }
        Importer->fGlyphOutlines->Clear();
        Importer->fGlyphOutlines->fIsBackground = background;
        Importer->fGlyphOutlines->Init(static_cast<int32_t>(files.size()));
        for (int32_t i = 0; i < static_cast<int32_t>(files.size()); ++i) {
            TGlyphContainer* glyph = nullptr;
            Font->GlyphByName(Utf8ToUtf16(files[static_cast<size_t>(i)].Name), glyph);
            Importer->fGlyphOutlines->Items(i)->fGlyphIndex = glyph->GlyphIndex();
            std::ofstream(PathOf8(files[static_cast<size_t>(i)])) << files[static_cast<size_t>(i)].Text;
        }
        TWarningCollector::Clear();
    }

    std::string PathOf8(const TGlifFile& file) const { return (fRoot / (file.Name + ".glif")).string(); }
    std::u16string PathOf(const TGlifFile& file) const { return Utf8ToUtf16(PathOf8(file)); }

    TGlyphContainer* Glyph(const std::string& name) const {
        TGlyphContainer* glyph = nullptr;
        Font->GlyphByName(Utf8ToUtf16(name), glyph);
        return glyph;
    }

    static std::string DumpElements(TOutlineElements& elements) {
        std::string text;
        for (int32_t i = 0; i < elements.Count(); ++i) {
            if (!text.empty()) {
                text += " | ";
            }
            TOutlinePath* path = nullptr;
            TOutlineComponent* component = nullptr;
            if (elements.ElementAsPath(i, path)) {
                const TContour& contour = path->Contour();
                text += contour.BezierCurve() == TBezierCurve::bcQuadraticTTF ? "q" : "c";
                text += contour.Closed() ? "" : " open";
                for (int32_t p = 0; p < contour.Count(); ++p) {
                    const TTrueTypePoint* point = contour.Items(p);
                    text += " " + Number(point->Coordinate.X) + "," + Number(point->Coordinate.Y) +
                            (point->OnCurve ? "" : "~");
                }
            } else if (elements.ElementAsComponent(i, component)) {
                const TCompositeMember& member = component->CompositeMember();
                text += "C " + Utf16ToUtf8(member.fGlyph->Name());
                for (double v : {member.xScale, member.scale01, member.scale10, member.yScale, member.offsetX,
                                 member.offsetY}) {
                    text += " " + Number(v);
                }
            }
        }
        return text;
    }

    // The glyph's default-master outline (or background): "q"/"c" paths ("open" when open) of points
    // "x,y" ("~" off-curve), and components "C base" with their six values.
    std::string Dump(const std::string& name, bool background = false) const {
        TGlyphLayerMaster* layer = Glyph(name)->DefaultMaster();
        if (layer == nullptr) {
            return "";
        }
        return DumpElements(background ? layer->Mask()->Elements() : layer->Outline()->Elements());
    }

    std::string Failure(const std::vector<TGlifFile>& files) {
        try {
            ReadLayer(files);
        } catch (const Exception& e) {
            return Utf16ToUtf8(e.Message());
        }
        return "(no exception)";
    }

    std::vector<std::string> Warnings() const {
        std::vector<std::string> lines;
        const TStringList list = TWarningCollector::Warnings();
        for (int32_t i = 0; i < list.Count(); ++i) {
            lines.push_back(Utf16ToUtf8(list.Strings(i)));
        }
        return lines;
    }

    // The anchor of the glyph for the class, side and ligature component at the default master.
    const TOTGPOSAnchor* Anchor(const std::string& glyph, const std::string& anchorClass, bool mark,
                                int32_t component = 0) const {
        TOpenTypeFeatureSet* set = Font->FeatureSet();
        TAnchorClass* found = set->AnchorClasses()->FindClass(Utf8ToUtf16(anchorClass));
        if (found == nullptr) {
            return nullptr;
        }
        return set->Anchors()->FindAnchor(Glyph(glyph), found, mark, component,
                                          Font->FontMasters()->DefaultMaster());
    }

    std::unique_ptr<TFontContainer> Font;
    std::unique_ptr<TUFOImporter> Importer;
};

constexpr char kSquare[] =
    "<contour><point x=\"0\" y=\"0\" type=\"line\"/><point x=\"100\" y=\"0\" type=\"line\"/>"
    "<point x=\"100\" y=\"100\" type=\"line\"/></contour>";
constexpr char kQuadratic[] = "<contour><point x=\"0\" y=\"0\" type=\"qcurve\"/><point x=\"50\" y=\"80\"/>"
                              "<point x=\"100\" y=\"0\" type=\"qcurve\"/></contour>";
constexpr char kCubic[] =
    "<contour><point x=\"0\" y=\"0\" type=\"line\"/><point x=\"10\" y=\"50\"/>"
    "<point x=\"90\" y=\"50\"/><point x=\"100\" y=\"0\" type=\"curve\" smooth=\"yes\"/></contour>";

TEST_F(GlifReadTest, LinesOnlyReadAsCubicPaths) {
    ReadLayer({{"a", Outline(kSquare)}});
    EXPECT_EQ(Dump("a"), "c 0,0 100,0 100,100");
    EXPECT_TRUE(Importer->fFontWasCFF);
}

TEST_F(GlifReadTest, TheFirstGlyphWithCurvesDecidesCurvelessContours) {
    ReadLayer({{"lines", Outline(kSquare)}, {"quad", Outline(kQuadratic)}, {"cubic", Outline(kCubic)}});
    EXPECT_EQ(Dump("lines"), "q 0,0 100,0 100,100");
    EXPECT_EQ(Dump("quad"), "q 0,0 50,80~ 100,0");
    EXPECT_EQ(Dump("cubic"), "c 0,0 10,50~ 90,50~ 100,0");
    EXPECT_FALSE(Importer->fFontWasCFF);

    ReadLayer({{"lines", Outline(kSquare)}, {"cubic", Outline(kCubic)}, {"quad", Outline(kQuadratic)}});
    EXPECT_EQ(Dump("lines"), "c 0,0 100,0 100,100");
    EXPECT_EQ(Dump("quad"), "q 0,0 50,80~ 100,0");
    EXPECT_TRUE(Importer->fFontWasCFF);
}

TEST_F(GlifReadTest, CurvePointsCountTheOffCurvePointsBeforeThem) {
    struct TCase {
        const char* contour;
        const char* expected;
    };
    const std::vector<TCase> cases = {
        // One off-curve point before a curve point: quadratic.
        {"<point x=\"0\" y=\"0\" type=\"line\"/><point x=\"50\" y=\"50\"/><point x=\"100\" y=\"0\" "
         "type=\"curve\"/>",
         "q 0,0 50,50~ 100,0"},
        // Three: no kind of its own, so the preferred (cubic) one.
        {"<point x=\"0\" y=\"0\" type=\"line\"/><point x=\"1\" y=\"1\"/><point x=\"2\" y=\"2\"/><point "
         "x=\"3\" "
         "y=\"3\"/><point x=\"4\" y=\"0\" type=\"curve\"/>",
         "c 0,0 1,1~ 2,2~ 3,3~ 4,0"},
        // The look-back wraps from the first point to the last.
        {"<point x=\"0\" y=\"10\"/><point x=\"0\" y=\"0\" type=\"curve\"/><point x=\"10\" y=\"0\" "
         "type=\"line\"/><point x=\"5\" y=\"10\"/>",
         "c 0,10~ 0,0 10,0 5,10~"},
        // Only off-curve points: a TrueType contour without on-curve points.
        {"<point x=\"0\" y=\"0\"/><point x=\"10\" y=\"0\"/><point x=\"10\" y=\"10\"/>",
         "q 0,0~ 10,0~ 10,10~"},
        // A move point opens the contour; halves round to even.
        {"<point x=\"10.5\" y=\"11.5\" type=\"move\"/><point x=\"-2.5\" y=\"3.5\" type=\"line\"/>",
         "c open 10,12 -2,4"},
    };
    for (const TCase& c : cases) {
        ReadLayer({{"a", Outline(std::string("<contour>") + c.contour + "</contour>")}});
        EXPECT_EQ(Dump("a"), c.expected) << c.contour;
    }
}

TEST_F(GlifReadTest, MixedCurvesInAContourFail) {
    EXPECT_EQ(
        Failure(
            {{"a", Outline("<contour><point x=\"0\" y=\"0\" type=\"qcurve\"/><point x=\"1\" y=\"1\"/>"
                           "<point x=\"2\" y=\"2\"/><point x=\"3\" y=\"0\" type=\"curve\"/></contour>")}}),
        "Unsupported mixed curves in contour");
}

TEST_F(GlifReadTest, BadFilesFailNamingWhereTheyStand) {
    const std::string path = (fRoot / "a.glif").string();
    struct TCase {
        std::string text;
        std::string message;
    };
    const std::vector<TCase> cases = {
        {Glif("", "3"), path + ":2:1: Unsupported Glyph Interchange Format: 3"},
        {"<?xml version=\"1.0\"?>\n<glyph name=\"a\"/>", path + ":2:1: format not found"},
        {"<?xml version=\"1.0\"?>\n<glif format=\"2\"/>", path + ":2:1: glyph not found"},
        {Outline("<contour><point x=\"0\" y=\"0\" type=\"Line\"/></contour>"),
         path + ":3:19: Unknown point type: Line"},
        {Outline("<contour><point x=\"0\" y=\"0\" smooth=\"true\"/></contour>"),
         path + ":3:19: Unknown point smooth: true"},
        {Outline("<contour><point x=\"0\" y=\"0\"/><anchor x=\"0\" y=\"0\"/></contour>"),
         path + ":3:39: point not found"},
        {Outline("<contour><point x=\"1,5\" y=\"0\"/></contour>"),
         path + ":3:19: '1,5' is not a valid floating point value"},
        {Outline("<component xScale=\"2\"/>"), path + ":3:10: base not found"},
        {Glif("<unicode hex=\"zz\"/>"), path + ":3:1: 'zz' is not a valid integer value"},
        {Glif("<unicode/>"), path + ":3:1: hex not found"},
        {Outline("<contour><point x=\"1e12\" y=\"0\"/></contour>"),
         path + ":3:19: Number out of range: x=1e12"},
        {Glif("<advance width=\"-3e9\"/>"), path + ":3:1: Number out of range: width=-3e9"},
        {Glif("<lib><array/></lib>"), path + ":3:1: dict not found"},
        {"<?xml version=\"1.0\"?>\n<glyph format=\"2\">\n<outline>",
         "Failed to import UFO " + path + " (" + path + ":3:9: Start-end tags mismatch)"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Failure({{"a", c.text}}), c.message) << c.text;
    }
    StartLayer({{"a", Glif("")}});
    try {
        Importer->ReadGlifFile(0, Utf8ToUtf16((fRoot / "missing.glif").string()));
        FAIL();
    } catch (const EUFOException& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Message()), "Required file is missing: " + (fRoot / "missing.glif").string());
    }
}

TEST_F(GlifReadTest, ComponentsAreLaidOutAfterTheGlyphsTheyUse) {
    ReadLayer({
        {"acute", Outline("<component base=\"grave\" xScale=\"-1\" xOffset=\"300\"/>")},
        {"grave", Outline(kQuadratic)},
        {"agrave",
         Outline(std::string(kSquare) + "<component base=\"grave\" xyScale=\"0.5\" yxScale=\"0.25\" "
                                        "yScale=\"2\" xOffset=\"10\" yOffset=\"-20.5\" identifier=\"x\"/>")},
        {"self", Outline("<component base=\"self\"/>")},
        {"lost", Outline("<component base=\"nothere\"/>")},
    });
    EXPECT_EQ(Dump("acute"), "C grave -1 0 0 1 300 0");
    EXPECT_EQ(Dump("agrave"), "q 0,0 100,0 100,100 | C grave 1 0.5 0.25 2 10 -20.5");
    EXPECT_EQ(Dump("self"), "");
    EXPECT_EQ(Dump("lost"), "");
    EXPECT_EQ(Warnings(), (std::vector<std::string>{
                              "Component 'self' references itself",
                              "Component 'nothere' referenced in glyph 'lost' does not exist in the font"}));
}

TEST_F(GlifReadTest, ComponentCyclesLeaveTheirGlyphsEmptyWithAWarning) {
    ReadLayer({{"A", Outline(std::string(kSquare) + "<component base=\"B\"/>")},
               {"B", Outline("<component base=\"A\"/>")},
               {"C", Outline("<component base=\"B\"/>")},
               {"D", Outline(kSquare)}});
    EXPECT_EQ(Dump("A"), "");
    EXPECT_EQ(Dump("B"), "");
    EXPECT_EQ(Dump("C"), "");
    EXPECT_EQ(Dump("D"), "c 0,0 100,0 100,100");
    EXPECT_EQ(Warnings(), (std::vector<std::string>{
                              "Components form a cycle; these glyphs were left without outlines: A, B, C"}));
}

TEST_F(GlifReadTest, AdvancesCodePointsNotesAndLibs) {
    ReadLayer({
        {"a",
         Glif("<advance width=\"500.5\" height=\"1001.5\"/><unicode hex=\"0061\"/><unicode hex=\"e000\"/>"
              "<note>first\nsecond</note><guideline x=\"1\" angle=\"0\"/><image fileName=\"a.png\"/>"
              "<lib><dict><key>public.markColor</key><string>1,0,0,1</string>"
              "<key>public.verticalOrigin</key><real>880</real><key>other</key><true/></dict></lib>")},
        {"b",
         Glif("<advance width=\"300\"/><advance height=\"20\"/><unicode hex=\"61\"/><unicode hex=\"62\"/>")},
    });
    TGlyphContainer* a = Glyph("a");
    TGlyphContainer* b = Glyph("b");
    EXPECT_EQ(a->DefaultMetrics()->ValueAW(), 500);
    EXPECT_EQ(a->DefaultMetrics()->ValueAH(), 1002);
    EXPECT_EQ(a->DefaultMetrics()->VerticalOffset(), 880);
    EXPECT_EQ(a->GlyphNote(), u"first\nsecond");
    EXPECT_EQ(Font->Tags()->TagColor(a->TagObject()->TagIndex()), 0xFFFF0000u);
    // The later advance element replaces the whole earlier one.
    EXPECT_EQ(b->DefaultMetrics()->ValueAH(), 20);
    // A code point already mapped keeps its first glyph.
    TGlyphContainer* mapped = nullptr;
    ASSERT_TRUE(Font->GlyphByCodepoint(0x61, mapped));
    EXPECT_EQ(mapped, a);
    ASSERT_TRUE(Font->GlyphByCodepoint(0xE000, mapped));
    EXPECT_EQ(mapped, a);
    ASSERT_TRUE(Font->GlyphByCodepoint(0x62, mapped));
    EXPECT_EQ(mapped, b);
}

TEST_F(GlifReadTest, AnchorsFromNamesAndAnchorElements) {
    ReadLayer({
        {"f_i",
         Glif(
             "<anchor x=\"10\" y=\"20\" name=\"top_ligComponent_2\"/><anchor x=\"1\" y=\"2\" name=\"top_1\"/>"
             "<anchor x=\"3\" y=\"4\" name=\"bottom_3\"/><anchor x=\"5\" y=\"6\" "
             "name=\"top_ligComponent_x\"/>"
             "<anchor x=\"7\" y=\"8\"/>")},
        {"acutecomb",
         Glif("<outline><contour><point x=\"10.5\" y=\"700\" type=\"move\" name=\"_top\"/></contour>"
              "</outline><anchor x=\"1\" y=\"1\" name=\"_\"/>",
              "1")},
        {"a",
         Glif("<outline><contour><point x=\"250\" y=\"500\" type=\"move\" name=\"top\"/></contour></outline>"
              "<anchor x=\"40000\" y=\"-1e9\" name=\"bottom\"/><anchor x=\"1\" y=\"2\" name=\"entry\"/>"
              "<anchor x=\"3\" y=\"4\" name=\"exit\"/>")},
    });
    struct TCase {
        const char* glyph;
        const char* anchorClass;
        bool mark;
        int32_t component;
        int16_t x;
        int16_t y;
    };
    for (const TCase& c :
         {TCase{"f_i", "top", false, 1, 10, 20}, TCase{"f_i", "top", false, 0, 1, 2},
          TCase{"f_i", "bottom", false, 2, 3, 4}, TCase{"f_i", "top_ligComponent_x", false, 0, 5, 6},
          TCase{"f_i", "noname", false, 0, 7, 8}, TCase{"acutecomb", "top", true, 0, 10, 700},
          TCase{"acutecomb", "noname", true, 0, 1, 1}, TCase{"a", "top", false, 0, 250, 500},
          TCase{"a", "bottom", false, 0, 32767, -32768}}) {
        const TOTGPOSAnchor* anchor = Anchor(c.glyph, c.anchorClass, c.mark, c.component);
        ASSERT_NE(anchor, nullptr) << c.glyph << " " << c.anchorClass;
        EXPECT_EQ(anchor->fXCoord, c.x) << c.glyph << " " << c.anchorClass;
        EXPECT_EQ(anchor->fYCoord, c.y) << c.glyph << " " << c.anchorClass;
    }
    EXPECT_EQ(Glyph("f_i")->OTType(), TGlyphOpenTypeType::gotLigature);
    EXPECT_EQ(Glyph("f_i")->LigaCompCount(), 3);
    // The lone move points left no contour.
    EXPECT_EQ(Dump("acutecomb"), "");
    EXPECT_EQ(Dump("a"), "");
    TFontMaster* master = Font->FontMasters()->DefaultMaster();
    const TOTGPOSAnchor* entry = Font->FeatureSet()->Anchors()->FindEntry(Glyph("a"), master);
    const TOTGPOSAnchor* exit = Font->FeatureSet()->Anchors()->FindExit(Glyph("a"), master);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(entry->fXCoord, 1);
    EXPECT_EQ(exit->fYCoord, 4);
    EXPECT_EQ(Warnings(), (std::vector<std::string>{
                              "Anchor 'bottom' of glyph 'a' at (40000, -1000000000) lies outside the "
                              "16-bit range and was clamped"}));
}

TEST_F(GlifReadTest, BackgroundLayerTakesDecomposedOutlinesOnly) {
    ReadLayer({{"a", Glif("<advance width=\"500\"/>" + std::string("<outline>") + kSquare + "</outline>")},
               {"b", Outline(kCubic)}});
    StartLayer({{"a", Glif("<advance width=\"900\"/><anchor x=\"1\" y=\"1\" name=\"top\"/><outline>"
                           "<contour><point x=\"5\" y=\"5\" type=\"move\" name=\"bottom\"/></contour>"
                           "<component base=\"b\" xOffset=\"10\"/></outline>")},
                {"b", Outline(kQuadratic)}},
               true);
    for (int32_t i = 0; i < 2; ++i) {
        Importer->ReadGlifFile(i, Utf8ToUtf16((fRoot / (i == 0 ? "a.glif" : "b.glif")).string()));
    }
    Importer->fGlyphOutlines->PreProcess();
    Importer->ProcessOutlines();
    EXPECT_EQ(Dump("a"), "c 0,0 100,0 100,100");
    EXPECT_EQ(Dump("b", true), "q 0,0 50,80~ 100,0");
    // The component became the contours of b's own outline, moved.
    EXPECT_EQ(Dump("a", true), "c 10,0 20,50~ 100,50~ 110,0");
    EXPECT_EQ(Glyph("a")->DefaultMetrics()->ValueAW(), 500);
    EXPECT_EQ(Font->FeatureSet()->AnchorClasses()->FindClass(u"top"), nullptr);
    EXPECT_EQ(Font->FeatureSet()->AnchorClasses()->FindClass(u"bottom"), nullptr);
}

// Glyph files written by fontTools from real fonts read as fontTools reads them.
struct TOracleFont {
    const char* Path;
    int Format;
    bool Cubic;
};

class GlifOracleTest : public GlifReadTest, public ::testing::WithParamInterface<TOracleFont> {};

std::string DumpParts(const TUFOGlyphOutline& outline) {
    std::string text;
    for (const TUFOGlyphPart* part : outline) {
        if (!text.empty()) {
            text += " | ";
        }
        if (const auto* contour = dynamic_cast<const TUFOGlyphContour*>(part)) {
            text += "P";
            for (const TUFOPoint* point : contour->fPoints) {
                static const char* const kTypes[] = {"move", "line", "-", "curve", "qcurve"};
                text += " " + Number(point->x) + "," + Number(point->y) + "," +
                        kTypes[static_cast<int>(point->tp)] + "," + (point->smooth ? "1" : "0");
            }
        } else if (const auto* component = dynamic_cast<const TUFOGlyphComponent*>(part)) {
            text += "C " +
                    Utf16ToUtf8(
                        component->Root->fFontContainer->Items(component->GlyphOutline->fGlyphIndex)->Name());
            for (double v : {component->xScale, component->xyScale, component->yxScale, component->yScale,
                             component->xOffset, component->yOffset}) {
                text += " " + Number(v);
            }
        }
    }
    return text;
}

TEST_P(GlifOracleTest, PointsAndComponentsAsFontToolsReadsThem) {
    const TOracleFont& font = GetParam();
    const std::string folder = (fRoot / "glyphs").string();
    const std::vector<std::string> lines = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(std::string(QM_TEST_DATA) + "/../support/glif_oracle.py",
                                   {font.Path, folder, std::to_string(font.Format), "400"}));
    ASSERT_GT(lines.size(), 300u);
    std::vector<TGlifFile> files;
    std::vector<std::string> expected;
    for (const std::string& line : lines) {
        const size_t tab1 = line.find('\t');
        const size_t tab2 = line.find('\t', tab1 + 1);
        ASSERT_NE(tab2, std::string::npos) << line;
        files.push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1)});
        expected.push_back(line.substr(tab2 + 1));
    }
    Font = std::make_unique<TFontContainer>();
    Importer = std::make_unique<TUFOImporter>(Font.get(), Utf8ToUtf16(folder));
    Importer->fFullImport = true;
    for (const TGlifFile& file : files) {
        Font->AddGlyph()->fName = Utf8ToUtf16(file.Name);
    }
    Importer->fGlyphOutlines->Init(static_cast<int32_t>(files.size()));
    for (int32_t i = 0; i < static_cast<int32_t>(files.size()); ++i) {
        Importer->fGlyphOutlines->Items(i)->fGlyphIndex = i;
    }
    for (int32_t i = 0; i < static_cast<int32_t>(files.size()); ++i) {
        Importer->ReadGlifFile(i, Utf8ToUtf16(folder + "/" + files[static_cast<size_t>(i)].Text));
    }
    Importer->fGlyphOutlines->PreProcess();
    Importer->ProcessOutlines();
    EXPECT_EQ(Importer->fFontWasCFF, font.Cubic);
    int32_t components = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const TUFOGlyphOutline* outline = Importer->fGlyphOutlines->Items(static_cast<int32_t>(i));
        EXPECT_EQ(DumpParts(*outline), expected[i]) << files[i].Name;
        // Laid out: each part an element with the same points, on-curve where fontTools has a type.
        TGlyphLayerMaster* layer = Font->Items(static_cast<int32_t>(i))->DefaultMaster();
        if (layer == nullptr) {
            EXPECT_EQ(outline->Count(), 0) << files[i].Name;
            continue;
        }
        TOutlineElements& elements = layer->Outline()->Elements();
        ASSERT_EQ(elements.Count(), outline->Count()) << files[i].Name;
        for (int32_t e = 0; e < elements.Count(); ++e) {
            TOutlinePath* path = nullptr;
            TOutlineComponent* component = nullptr;
            if (elements.ElementAsPath(e, path)) {
                const auto* contour = dynamic_cast<const TUFOGlyphContour*>(outline->Items(e));
                ASSERT_NE(contour, nullptr);
                EXPECT_EQ(path->Contour().BezierCurve(),
                          font.Cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF);
                ASSERT_EQ(path->Contour().Count(), contour->fPoints.Count());
                for (int32_t p = 0; p < contour->fPoints.Count(); ++p) {
                    EXPECT_EQ(path->Contour().Items(p)->Coordinate.X, contour->fPoints.Items(p)->x);
                    EXPECT_EQ(path->Contour().Items(p)->OnCurve,
                              contour->fPoints.Items(p)->tp != UFOPointType::ufo_pt_offcurve);
                }
            } else {
                ASSERT_TRUE(elements.ElementAsComponent(e, component));
                ++components;
            }
        }
    }
    if (!font.Cubic) {
        EXPECT_GT(components, 50);
    }
}

INSTANTIATE_TEST_SUITE_P(RealFonts, GlifOracleTest,
                         ::testing::Values(TOracleFont{qm::testing::kDejaVuSansPath, 2, false},
                                           TOracleFont{qm::testing::kDejaVuSansPath, 1, false},
                                           TOracleFont{qm::testing::kCantarellPath, 2, true}));

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
