// Automatic glyph naming from code points, old names and the substitutions of the layout model: a font
// built by feaLib without glyph names (post 3.0), and small models of the test lookups.
#include "context_font_model.h"
#include "fontcontainer/font_data_suite.h"
#include "support/python_oracle.h"
#include "test_lookups.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

// The feature tag of four characters, the first in the lowest byte.
uint32_t TagOf(const std::string& aTag) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<uint8_t>(i < aTag.size() ? aTag[i] : ' ')) << (8 * i);
    }
    return value;
}

class AutoGlyphNaming : public testing::FontDataSuite {
protected:
    void SetUp() override { fFont.FontMasters()->AddDefault(); }

    TGlyphContainer* Add(const char16_t* aName, int32_t aCodePoint = -1) {
        TGlyphContainer* glyph = fFont.AddGlyph();
        glyph->fName = aName;
        if (aCodePoint >= 0) {
            fFont.AddCharacter(aCodePoint, glyph->GlyphIndex());
        }
        return glyph;
    }
    void AddFeature(const char* aTag, TAbstractFeatureSetLookup* aLookup) {
        fFont.FeatureSet()->AddFeature(TOpenTypeFeatureTagRec(TagOf(aTag)))->Lookups()->Add(aLookup);
    }
    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (TGlyphContainer* glyph : fFont) {
            names.push_back(glyph->Name());
        }
        return names;
    }
    void ExpectNoRepeats() const {
        std::set<std::u16string> seen;
        for (TGlyphContainer* glyph : fFont) {
            EXPECT_TRUE(seen.insert(glyph->Name()).second) << "repeated " << Utf16ToUtf8(glyph->Name());
        }
    }

    TFontContainer fFont;
};

TEST_F(AutoGlyphNaming, AFeaLibFontWithoutGlyphNamesIsNamedFromItsSubstitutions) {
    const std::string fea = "feature aalt { sub a by s1; } aalt;\n"
                            "feature smcp { sub a by s1; } smcp;\n"
                            "feature c2sc { sub A by s2; } c2sc;\n"
                            "feature init { sub b by s4; } init;\n"
                            "feature fina { sub c by s5; } fina;\n"
                            "feature salt { sub b by s8; } salt;\n"
                            "feature liga { sub f i by s3; sub s4 s5 by s6; sub f f by s8; } liga;\n"
                            "feature ss01 { sub s1 by s7; } ss01;\n";
    const std::filesystem::path script =
        std::filesystem::path(QM_TEST_DATA) / ".." / "support" / "glyph_naming_fonts.py";
    const std::filesystem::path path = std::filesystem::path(QM_TEST_BINARY_DIR) / "auto_glyph_naming.ttf";
    const TContextFontDump dump =
        ParseContextFontDump(testing::RunPythonFile(script, {path.string()}, fea), path);
    ASSERT_EQ(dump.GlyphNames.size(), 16u);
    fFont.BeginUpdate();
    for (const std::string& name : dump.GlyphNames) {
        Add(Utf8ToUtf16(name).c_str());
    }
    for (const auto& [cp, id] : dump.Cmap) {
        fFont.AddCharacter(cp, id);
    }
    TOpenTypeFeatureSet& set = *fFont.FeatureSet();
    for (const TContextFontLookup& source : dump.Lookups) {
        if (source.Type == 1) {
            auto* lookup = static_cast<TTestSingleLookup*>(set.AddLookup(&TTestSingleLookup::Create));
            for (const auto& [in, out] : source.Singles) {
                lookup->Sub().Items.emplace_back(fFont.Items(in), fFont.Items(out));
            }
        } else {
            ASSERT_EQ(source.Type, 4);
            auto* lookup = static_cast<TTestLigatureLookup*>(set.AddLookup(&TTestLigatureLookup::Create));
            for (const auto& [components, ligature] : source.Ligatures) {
                std::vector<TGlyphContainer*> glyphs;
                for (int32_t id : components) {
                    glyphs.push_back(fFont.Items(id));
                }
                lookup->Sub().Items.emplace_back(glyphs, fFont.Items(ligature));
            }
        }
    }
    for (const auto& [tag, indexes] : dump.Features) {
        TOpenTypeFeature* feature = set.AddFeature(TOpenTypeFeatureTagRec(TagOf(tag)));
        for (int32_t index : indexes) {
            feature->Lookups()->Add(set.Lookups()->Items(index));
        }
    }
    // The font file carries no names; the container starts without any, as the importer leaves it.
    fFont.ClearGlyphNames();
    fFont.AutoNameGlyphs();
    fFont.EndUpdate(false);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u".notdef", u"A", u"a", u"b", u"c", u"f", u"i", u"a.smcp",
                                                    u"a.c2sc", u"f_i.liga", u"b.init", u"c.fina", u"b_c.isol",
                                                    u"a.smcp.1", u"b.salt", u"glyph15"}));
    ExpectNoRepeats();
}

TEST_F(AutoGlyphNaming, OldNamesCodePointsAndSourcesInTheirOrder) {
    fFont.BeginUpdate();
    TGlyphContainer* a = Add(u"aa", 0x61);
    TGlyphContainer* b = Add(u"b", 0x62);
    TGlyphContainer* c = Add(u"c", 0x63);
    TGlyphContainer* f = Add(u"f", 0x66);
    TGlyphContainer* i = Add(u"i", 0x69);
    Add(u"aa.alt");       // follows its base's new name
    Add(u"uni0061.smcp"); // its old name stands for a code point
    Add(u"ornament1");    // nothing names it: its old name comes back
    TGlyphContainer* x1 = Add(u"x1");
    TGlyphContainer* x2 = Add(u"x2");
    TGlyphContainer* salted = Add(u"w1");
    TGlyphContainer* initial = Add(u"p1");
    TGlyphContainer* medial = Add(u"p2");
    TGlyphContainer* final = Add(u"p3");
    TGlyphContainer* initialMedial = Add(u"q1");
    TGlyphContainer* medialFinal = Add(u"q2");
    TGlyphContainer* both = Add(u"q3");
    TOpenTypeFeatureSet& set = *fFont.FeatureSet();
    AddFeature("smcp", AddTestSingleLookup(set, {{a, x1}, {b, x2}}));
    AddFeature("salt", AddTestSingleLookup(set, {{b, salted}}));
    AddFeature("liga", AddTestLigatureLookup(set, {f, i}, salted));
    AddFeature("init", AddTestSingleLookup(set, {{b, initial}}));
    AddFeature("medi", AddTestSingleLookup(set, {{b, medial}}));
    AddFeature("fina", AddTestSingleLookup(set, {{c, final}}));
    AddFeature("rlig", AddTestLigatureLookup(set, {initial, medial}, initialMedial));
    AddFeature("rlig", AddTestLigatureLookup(set, {medial, final}, medialFinal));
    AddFeature("aalt", AddTestSingleLookup(set, {{f, both}}));
    AddFeature("smcp", AddTestSingleLookup(set, {{i, both}}));
    fFont.AutoNameGlyphs();
    fFont.EndUpdate(false);
    // Single sources before ligature sources, aalt after every other feature, one level per sweep.
    EXPECT_EQ(Names(),
              (std::vector<std::u16string>{u"a", u"b", u"c", u"f", u"i", u"a.alt", u"a.smcp", u"ornament1",
                                           u"a.smcp.1", u"b.smcp", u"b.salt", u"b.init", u"b.medi", u"c.fina",
                                           u"b_b.init", u"b_c.fina", u"i.smcp"}));
    ExpectNoRepeats();
}

// A single substitution that can list its suggestions (or, with Lists false, only be asked glyph by
// glyph, as the test subtables are) and counts how often it is asked either way.
class TCountingSingleSub : public TTestSingleSub {
public:
    using TTestSingleSub::TTestSingleSub;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TCountingSingleSub>(aFeatureSet, aParent);
    }
    bool GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) override {
        ++Asked;
        return TTestSingleSub::GetSuggestedGlyphNameInfo(aGlyphNameData);
    }
    bool ListSuggestedGlyphNames(const TSuggestedGlyphNameSink& aAdd) const override {
        ++Listed;
        if (!Lists) {
            return false;
        }
        for (const auto& [input, output] : Items) {
            TGlyphContainer* const source = input;
            aAdd(output, true, std::span<TGlyphContainer* const>(&source, 1));
        }
        return true;
    }

    bool Lists = true;
    int Asked = 0;
    mutable int Listed = 0;
};
using TCountingSingleLookup = TTestSubstitutionLookup<TCountingSingleSub, 11>;

// Names kUnnamed glyphs (and two with code points) through one counting lookup; see below.
class AutoGlyphNamingCounts : public AutoGlyphNaming, public ::testing::WithParamInterface<bool> {};

// Naming every glyph asks a listing subtable once, not once per glyph (which made a font of 65,535
// glyphs take minutes); a subtable that cannot list is asked once per unnamed glyph. The names are
// the same either way.
TEST_P(AutoGlyphNamingCounts, ASubtableThatListsItsSuggestionsIsWalkedOnceForAllGlyphs) {
    constexpr int kUnnamed = 300;
    const bool lists = GetParam();
    fFont.BeginUpdate();
    TGlyphContainer* a = Add(u"a", 0x61);
    TGlyphContainer* b = Add(u"b", 0x62);
    std::vector<TGlyphContainer*> others;
    for (int i = 0; i < kUnnamed; ++i) {
        others.push_back(Add(Utf8ToUtf16("x" + std::to_string(i)).c_str()));
    }
    TOpenTypeFeatureSet& set = *fFont.FeatureSet();
    auto* lookup = static_cast<TCountingSingleLookup*>(set.AddLookup(&TCountingSingleLookup::Create));
    lookup->Sub().Lists = lists;
    lookup->Sub().Items = {{a, others[0]}, {b, others[1]}, {a, others[2]}};
    AddFeature("smcp", lookup);
    fFont.AutoNameGlyphs();
    fFont.EndUpdate(false);
    EXPECT_EQ(lookup->Sub().Listed, 1);
    EXPECT_EQ(lookup->Sub().Asked, lists ? 0 : kUnnamed);
    const std::vector<std::u16string> names = Names();
    ASSERT_EQ(names.size(), static_cast<size_t>(kUnnamed + 2));
    EXPECT_EQ(names[2], u"a.smcp");
    EXPECT_EQ(names[3], u"b.smcp");
    EXPECT_EQ(names[4], u"a.smcp.1");
    EXPECT_EQ(names[5], u"x3");
    ExpectNoRepeats();
}

INSTANTIATE_TEST_SUITE_P(ListedOrAsked, AutoGlyphNamingCounts, ::testing::Bool());

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
