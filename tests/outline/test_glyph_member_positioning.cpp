// Composite members positioned automatically in every master: bases by their advance widths, left to
// right or right to left, marks on the anchors the composite takes over from its base, nested
// composites first, and the layers the composite keeps.

#include "anchor_test_font.h"

#include "fontdata/unicode/script_tags.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/test_lookups.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qm::testing {
namespace QM_UNITY_ID {
namespace {

// The bidi classes the positioning reads: two Latin letters, two Arabic ones and a combining mark.
class TPositioningUnicode {
public:
    TPositioningUnicode() : fSaved(GlobalUnicodeNames) {
        const std::string data = "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
                                 "0056;LATIN CAPITAL LETTER V;Lu;0;L;;;;;N;;;;0076;\n"
                                 "0301;COMBINING ACUTE ACCENT;Mn;230;NSM;;;;;N;;;;;\n"
                                 "0627;ARABIC LETTER ALEF;Lo;0;AL;;;;;N;;;;;\n"
                                 "0628;ARABIC LETTER BEH;Lo;0;AL;;;;;N;;;;;\n";
        TBytesStream stream(std::vector<uint8_t>(data.begin(), data.end()));
        fNames.LoadFromStream(stream);
        GlobalUnicodeNames = &fNames;
    }
    TPositioningUnicode(const TPositioningUnicode&) = delete;
    TPositioningUnicode& operator=(const TPositioningUnicode&) = delete;
    ~TPositioningUnicode() { GlobalUnicodeNames = fSaved; }

private:
    TUnicodeNames fNames;
    TUnicodeNames* fSaved;
};

struct GlyphMemberPositioning : ::testing::Test {
    TPositioningUnicode unicode;
    TAnchorTestFont f;

    // A glyph of that code point (-1: none) with advance widths in Regular and, when given, Bold.
    TGlyphContainer* Letter(const std::u16string& aName, int32_t aCodePoint, int32_t aRegular,
                            int32_t aBold = -1) {
        TGlyphContainer* glyph = f.AddGlyph(aName);
        if (aCodePoint >= 0) {
            f.Font->AddCharacter(aCodePoint, glyph->GlyphIndex());
        }
        glyph->DefaultMetrics()->InitAW(aRegular);
        if (aBold >= 0) {
            glyph->Layers()->ForceMaster(f.Bold, false)->Metrics()->InitAW(aBold);
        }
        return glyph;
    }
    TGlyphContainer* Composite(const std::u16string& aName, const std::vector<TGlyphContainer*>& aMembers) {
        TGlyphContainer* glyph = f.AddGlyph(aName);
        for (TGlyphContainer* member : aMembers) {
            glyph->MainOutline()->AddGlyphMember(member);
        }
        glyph->SetAutoAttach(true);
        return glyph;
    }
    void Position(TGlyphContainer* aGlyph) {
        f.Font->BeginUpdate();
        aGlyph->DoPositionGlyphMembers();
        f.Font->EndUpdate(false);
    }
    static TGlyphLayerMaster* LayerOf(TGlyphContainer* aGlyph, TFontMaster* aMaster) {
        return aGlyph->Layers()->FindByMaster(aMaster);
    }
    // The offsets of every member of the glyph's layer at that master.
    static std::vector<std::pair<double, double>> Offsets(TGlyphContainer* aGlyph, TFontMaster* aMaster) {
        std::vector<std::pair<double, double>> offsets;
        for (TOutlineElement* element : LayerOf(aGlyph, aMaster)->Outline()->Elements()) {
            if (TOutlineComponent* component = element->AsComponent()) {
                offsets.emplace_back(component->CompositeMember().offsetX,
                                     component->CompositeMember().offsetY);
            }
        }
        return offsets;
    }
    static int32_t Width(TGlyphContainer* aGlyph, TFontMaster* aMaster) {
        return LayerOf(aGlyph, aMaster)->Metrics()->IntValueAW();
    }
};

using TOffsets = std::vector<std::pair<double, double>>;

TEST_F(GlyphMemberPositioning, LatinBasesFollowEachOtherInEveryMasterOfTheirMembers) {
    TGlyphContainer* a = Letter(u"A", 0x41, 600, 700);
    TGlyphContainer* v = Letter(u"V", 0x56, 550, 650);
    TGlyphContainer* av = Composite(u"A_V", {a, v});
    Position(av);
    EXPECT_EQ(Offsets(av, f.Regular), (TOffsets{{0, 0}, {600, 0}}));
    EXPECT_EQ(Width(av, f.Regular), 1150);
    // The Bold layer was made for the members' Bold drawings, with the same components.
    ASSERT_NE(LayerOf(av, f.Bold), nullptr);
    EXPECT_EQ(Offsets(av, f.Bold), (TOffsets{{0, 0}, {700, 0}}));
    EXPECT_EQ(Width(av, f.Bold), 1350);
}

// A lookup that fails whenever it is applied.
class TFailingPairSub : public layout_test::TTestSubstitutionSub {
    QM_CLASS(TFailingPairSub, layout_test::TTestSubstitutionSub)
public:
    using TTestSubstitutionSub::TTestSubstitutionSub;
    static std::unique_ptr<TAbstractFeatureSetLookupSub> Create(TOpenTypeFeatureSet* aFeatureSet,
                                                                TAbstractFeatureSetLookup* aParent) {
        return std::make_unique<TFailingPairSub>(aFeatureSet, aParent);
    }
    bool ApplyToRun(TScriptSegment*, int32_t, int32_t) override { throw Exception(u"broken lookup"); }
};
using TFailingPairLookup = layout_test::TTestSubstitutionLookup<TFailingPairSub, 2>;

TEST_F(GlyphMemberPositioning, KernPairsSetTheBasesCloserAndAFailingLookupCountsAsNoKerning) {
    TGlyphContainer* a = Letter(u"A", 0x41, 600, 700);
    TGlyphContainer* v = Letter(u"V", 0x56, 550, 650);
    TGlyphContainer* w = Letter(u"W", -1, 800);
    auto* pairs = static_cast<layout_test::TTestPairLookup*>(
        f.FeatureSet()->AddLookup(&layout_test::TTestPairLookup::Create));
    TOTGPOSValue kerning;
    kerning.fXAdvance = -50;
    pairs->Sub().Items.push_back({a, v, kerning});
    auto* failing = static_cast<TFailingPairLookup*>(f.FeatureSet()->AddLookup(&TFailingPairLookup::Create));
    failing->Sub();
    TOpenTypeFeature* kern = f.FeatureSet()->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern")));
    kern->Lookups()->Add(pairs);
    TOpenTypeFeature* broken = f.FeatureSet()->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern")));
    broken->Lookups()->Add(failing);
    TOpenTypeFeatureScript* script = f.FeatureSet()->AddScript(TOpenTypeScriptTag(ScriptTag("DFLT")));
    script->ForceLanguage(DefaultLanguageTag)->Features()->Add(kern);

    TGlyphContainer* av = Composite(u"A_V", {a, v});
    Position(av);
    EXPECT_EQ(Offsets(av, f.Regular), (TOffsets{{0, 0}, {550, 0}}));
    EXPECT_EQ(Width(av, f.Regular), 1100);
    EXPECT_EQ(Offsets(av, f.Bold), (TOffsets{{0, 0}, {650, 0}}));
    EXPECT_EQ(Width(av, f.Bold), 1300);

    script->ForceLanguage(DefaultLanguageTag)->Features()->Clear();
    script->ForceLanguage(DefaultLanguageTag)->Features()->Add(broken);
    {
        TGlyphRun run(f.Font.get());
        run.AddGlyph(a, nullptr);
        run.AddGlyph(w, nullptr);
        run.Prepare(2000);
        ASSERT_EQ(run.Count(), 1);
        TOpenTypeFeatureTagRecList features;
        features.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern")));
        EXPECT_THROW(f.FeatureSet()->ApplyToRun(run[0], features, 0, false), Exception);
    }
    TGlyphContainer* aw = Composite(u"A_W", {a, w});
    Position(aw);
    EXPECT_EQ(Offsets(aw, f.Regular), (TOffsets{{0, 0}, {600, 0}}));
    EXPECT_EQ(Width(aw, f.Regular), 1400);
}

TEST_F(GlyphMemberPositioning, ALayerAtAMasterWithoutMemberDrawingsOrAnchorsGoes) {
    TGlyphContainer* a = Letter(u"A", 0x41, 600);
    TGlyphContainer* aa = Composite(u"A_A", {a, a});
    aa->Layers()->ForceMaster(f.Bold, false);
    Position(aa);
    EXPECT_EQ(LayerOf(aa, f.Bold), nullptr);
    EXPECT_EQ(Offsets(aa, f.Regular), (TOffsets{{0, 0}, {600, 0}}));
    EXPECT_EQ(Width(aa, f.Regular), 1200);
}

TEST_F(GlyphMemberPositioning, ArabicBasesRunLeftwardsAndTheOutlineIsShiftedToStartAtZero) {
    TGlyphContainer* beh = Letter(u"beh", 0x628, 300);
    TGlyphContainer* alef = Letter(u"alef", 0x627, 200);
    TGlyphContainer* word = Composite(u"beh_alef", {beh, alef});
    Position(word);
    // Right to left: beh at -300, alef at -500; shifted right by 500.
    EXPECT_EQ(Offsets(word, f.Regular), (TOffsets{{200, 0}, {0, 0}}));
    EXPECT_EQ(Width(word, f.Regular), 500);
}

TEST_F(GlyphMemberPositioning, AMarkLandsOnTheAnchorTheCompositeTakesFromItsBaseInEveryMaster) {
    TGlyphContainer* a = Letter(u"A", 0x41, 600, 700);
    TGlyphContainer* acute = Letter(u"acutecomb", 0x301, 0, 0);
    acute->SetOTType(TGlyphOpenTypeType::gotMark);
    const int32_t base = a->GlyphIndex();
    const int32_t mark = acute->GlyphIndex();
    f.Put(base, u"top", false, 0, 300, 700);
    f.Put(base, u"top", false, 0, 350, 720, f.Bold);
    f.Put(mark, u"top", true, 0, -20, 500);
    f.Put(mark, u"top", true, 0, -30, 510, f.Bold);
    f.Put(mark, u"top", false, 0, -20, 900); // a further mark would stack here
    TGlyphContainer* aacute = Composite(u"Aacute", {a, acute});
    Position(aacute);
    EXPECT_EQ(Offsets(aacute, f.Regular), (TOffsets{{0, 0}, {320, 200}}));
    EXPECT_EQ(Offsets(aacute, f.Bold), (TOffsets{{0, 0}, {380, 210}}));
    EXPECT_EQ(Width(aacute, f.Regular), 600);
    // The composite's top anchor is now the mark's own, moved with it.
    TAnchorClass* top = f.Classes().FindClass(u"top");
    const TOTGPOSAnchor* inherited = f.Anchors().FindAnchor(aacute, top, false, 0, f.Regular);
    ASSERT_NE(inherited, nullptr);
    EXPECT_TRUE(inherited->SameCoord(300, 1100));
    EXPECT_TRUE(inherited->AutoAttach());
}

TEST_F(GlyphMemberPositioning, CursiveAnchorsJoinArabicBasesAndTheirWidthsOverlap) {
    TGlyphContainer* beh = Letter(u"beh", 0x628, 300);
    TGlyphContainer* alef = Letter(u"alef", 0x627, 200);
    f.Put(beh->GlyphIndex(), u"Cursive", false, 0, 10, 50);  // exit
    f.Put(alef->GlyphIndex(), u"Cursive", true, 0, 190, 60); // entry
    f.Put(beh->GlyphIndex(), u"Cursive", true, 0, 290, 40);
    f.Put(alef->GlyphIndex(), u"Cursive", false, 0, 5, 70);
    TGlyphContainer* word = Composite(u"beh_alef", {beh, alef});
    Position(word);
    // alef's entry lies on beh's exit: beh at -300, alef 180 further left and 10 lower; shifted by 480.
    EXPECT_EQ(Offsets(word, f.Regular), (TOffsets{{180, 0}, {0, -10}}));
    EXPECT_EQ(Width(word, f.Regular), 480);
    // The composite enters where beh enters and leaves where alef leaves.
    const TOTGPOSAnchor* entry = f.Anchors().FindEntry(word, f.Regular);
    const TOTGPOSAnchor* exit = f.Anchors().FindExit(word, f.Regular);
    ASSERT_TRUE(entry != nullptr && exit != nullptr);
    EXPECT_TRUE(entry->SameCoord(470, 40)) << entry->fXCoord << " " << entry->fYCoord;
    EXPECT_TRUE(exit->SameCoord(5, 60)) << exit->fXCoord << " " << exit->fYCoord;
}

TEST_F(GlyphMemberPositioning, AMarkOfAClassTheCompositeLacksIsPassedOnAsItsOwnAnchors) {
    TGlyphContainer* a = Letter(u"A", 0x41, 600);
    TGlyphContainer* v = Letter(u"V", 0x56, 550);
    TGlyphContainer* acute = Letter(u"acutecomb", 0x301, 0);
    acute->SetOTType(TGlyphOpenTypeType::gotMark);
    f.Put(v->GlyphIndex(), u"top", false, 0, 275, 700);
    f.Put(acute->GlyphIndex(), u"top", true, 0, -20, 500);
    f.Put(acute->GlyphIndex(), u"top", false, 0, -20, 900);
    TGlyphContainer* glyph = Composite(u"A_V_acute", {a, v, acute});
    Position(glyph);
    // V's anchor goes to the composite's second ligature component; its first has none, so the mark
    // stays at the pen and its anchors become the composite's.
    EXPECT_EQ(Offsets(glyph, f.Regular), (TOffsets{{0, 0}, {600, 0}, {1150, 0}}));
    EXPECT_EQ(Width(glyph, f.Regular), 1150);
    TAnchorClass* top = f.Classes().FindClass(u"top");
    const TOTGPOSAnchor* second = f.Anchors().FindAnchor(glyph, top, false, 1, f.Regular);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->SameCoord(875, 700));
    const TOTGPOSAnchor* mark = f.Anchors().FindAnchor(glyph, top, true, 0, f.Regular);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->SameCoord(-20, 500));
    const TOTGPOSAnchor* stacked = f.Anchors().FindAnchor(glyph, top, false, 0, f.Regular);
    ASSERT_NE(stacked, nullptr);
    EXPECT_TRUE(stacked->SameCoord(-20, 900));
}

TEST_F(GlyphMemberPositioning, AMarkBeforeAnyBaseIsResetAndAddsNoWidth) {
    TGlyphContainer* acute = Letter(u"acutecomb", 0x301, 0);
    acute->SetOTType(TGlyphOpenTypeType::gotMark);
    TGlyphContainer* a = Letter(u"A", 0x41, 600, 700);
    TGlyphContainer* glyph = f.AddGlyph(u"odd");
    glyph->MainOutline()->Elements().AddComponent();
    glyph->MainOutline()->AddGlyphMember(acute);
    glyph->MainOutline()->AddGlyphMember(a);
    glyph->SetAutoAttach(true);
    Position(glyph);
    // Element 0 refers to no glyph: the mark at 1 has no base; A is the first base.
    EXPECT_EQ(Offsets(glyph, f.Regular), (TOffsets{{0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(Width(glyph, f.Regular), 600);
    // The Bold copy has no element for the empty component: its elements 1 and 2 are A and nothing,
    // and the missing one is passed over.
    EXPECT_EQ(Offsets(glyph, f.Bold), (TOffsets{{0, 0}, {0, 0}}));
    EXPECT_EQ(Width(glyph, f.Bold), 0);
}

TEST_F(GlyphMemberPositioning, NestedAutomaticCompositesArePositionedFirst) {
    TGlyphContainer* a = Letter(u"A", 0x41, 600);
    TGlyphContainer* v = Letter(u"V", 0x56, 500);
    TGlyphContainer* av = Composite(u"A_V", {a, v});
    TGlyphContainer* ava = Composite(u"A_V_A", {av, a});
    Position(ava);
    EXPECT_EQ(Width(av, f.Regular), 1100);
    EXPECT_EQ(Offsets(ava, f.Regular), (TOffsets{{0, 0}, {1100, 0}}));
    EXPECT_EQ(Width(ava, f.Regular), 1700);
}

// A chain of automatic composites far deeper than any font has: the descent stops at the component
// depth limit rather than at the end of the stack, and the outermost composite is still positioned.
TEST_F(GlyphMemberPositioning, AVeryLongChainOfAutomaticCompositesStopsAtTheDepthLimit) {
    TGlyphContainer* a = Letter(u"A", 0x41, 600);
    TGlyphContainer* deepest = Composite(u"c0", {a, a});
    TGlyphContainer* chain = deepest;
    for (int32_t i = 1; i < 1000; ++i) {
        chain = Composite(u"c" + Utf8ToUtf16(std::to_string(i)), {chain, a});
    }
    Position(chain);
    TOutlineComponent* first = nullptr;
    ASSERT_TRUE(chain->MainOutline()->Elements().ElementAsComponent(0, first));
    const int32_t inner = Width(first->CompositeMember().fGlyph, f.Regular);
    EXPECT_GT(inner, 0);
    EXPECT_EQ(Offsets(chain, f.Regular), (TOffsets{{0, 0}, {inner, 0}}));
    EXPECT_EQ(Width(chain, f.Regular), inner + 600);
    EXPECT_EQ(Width(deepest, f.Regular), 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm::testing
