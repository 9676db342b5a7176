// Filling a glyph run: plain text, preview text with escapes and feature settings, smart text, and the
// cutting into script segments.

#include "layout/shaping_test_font.h"

#include "fontcontainer/character_list.h"
#include "fontdata/unicode/global_font_data.h"
#include "fontdata/unicode/joining_types.h"
#include "fontdata/unicode/smart_text.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "layout/shaping/unicode_scripts.h"
#include "outline/glyph_layers.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

class GlyphRunText : public ::testing::Test {
protected:
    GlyphRunText() : Run(&F.Font) {
        F.Add(u".notdef", -1, 500);
        F.Add(u"space", 0x20, 600);
        F.Add(u"slash", 0x2F, 400);
        F.Add(u"one", 0x31, 650);
        F.Add(u"comma", 0x2C, 300);
        for (char16_t c = u'a'; c <= u'z'; ++c) {
            F.Add(std::u16string(1, c), c, 1000);
        }
        F.Add(u"A", 0x41, 1300);
        F.Add(u"alef", 0x627, 300);
        F.Add(u"beh", 0x628, 900);
        F.Add(u"acutecomb", 0x301, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"f_i", -1, 1200, TGlyphOpenTypeType::gotLigature);
    }

    // Glyph names of the run, segments joined by "|".
    std::string Names() const {
        std::string text;
        for (int32_t s = 0; s < Run.Count(); ++s) {
            if (s > 0) {
                text += "|";
            }
            for (int32_t i = 0; i < Run[s]->Count(); ++i) {
                text += (i > 0 ? " " : "") + Utf8((*Run[s])[i]->GlyphName());
            }
        }
        return text;
    }

    TShapingTestFont F;
    TGlyphRun Run;
};

} // namespace

TEST_F(GlyphRunText, EscapesAndTerminators) {
    struct Row {
        const char16_t* Text;
        const char* Names;
    };
    const Row rows[] = {
        {u"/a/b", "a b"},
        {u"/alef\\abc", "alef|a b c"},
        {u"/f_i\\ab", "f_i a b"},
        {u"//", "slash"},
        {u"/?", ".notdef"},
        {u"/ a", "slash space a"},
        {u"/zzz", "slash z z z"},
        {u"/newline x", "newline|x"},
        {u"/newline/x", "newline|x"},
        {u"/uni0062 c", "b space c"},
        {u"/a\u0001b", "slash a .notdef b"}, // the control is skipped inside the name "ab", no glyph
        {u"a\u00E9", "a .notdef"},
    };
    for (const Row& row : rows) {
        Run.ClearAndInit(false);
        Run.AddText(row.Text, nullptr, nullptr);
        EXPECT_EQ(Names(), row.Names) << Utf8(row.Text);
    }
    Run.ClearAndInit(false);
    Run.AddText(u"/?b", F.G(u"f_i"), nullptr);
    EXPECT_EQ(Names(), "f_i b");
    // A glyph added by name with a code point goes in as that character; without one, as itself.
    Run.ClearAndInit(false);
    Run.AddText(u"/b/f_i", nullptr, nullptr);
    EXPECT_EQ((*Run[0])[0]->OriginalCodepoint(), 0x62);
    EXPECT_EQ((*Run[0])[1]->OriginalCodepoint(), -1);
    EXPECT_TRUE((*Run[0])[1]->IncludeGSUB);
}

TEST_F(GlyphRunText, MissingCharactersAndPlainText) {
    Run.AddString(u"a\u00E9\tb\r\nc\u00E9\rd\U0001F600", nullptr);
    EXPECT_EQ(Names(), "a .notdef space b newline|c .notdef .notdef d .notdef");
    const TGlyphPositioning* missing = (*Run[0])[1];
    EXPECT_FALSE(missing->IncludeGSUB);
    EXPECT_EQ(missing->OriginalCodepoint(), 0xE9);
    EXPECT_EQ(Run[1]->Last()->OriginalCodepoint(), 0x1F600);
    const std::vector<int32_t> expected{0xE9, 13, 0x1F600};
    EXPECT_EQ(std::vector<int32_t>(Run.MissingChars().begin(), Run.MissingChars().end()), expected);
    EXPECT_EQ(Utf8(Run.ToText()), "a\u00E9 b\nc\u00E9\rd\U0001F600");

    TFontContainer empty;
    TGlyphRun none(&empty);
    EXPECT_EQ(none.AddChar(0x61, nullptr, nullptr), nullptr);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(GlyphRunText, SegmentsFollowScriptAndDirection) {
    Run.AddString(u"ab, \u0628\u0627 \u0627 ab", nullptr);
    ASSERT_EQ(Run.Count(), 3);
    EXPECT_EQ(Names(), "a b comma space|beh alef space alef|space a b");
    EXPECT_EQ(Run[0]->Script.Signature, ScriptTag("latn"));
    EXPECT_TRUE(Run[0]->LTR());
    EXPECT_EQ(Run[1]->Script.Signature, ScriptTag("arab"));
    EXPECT_FALSE(Run[1]->LTR());
    EXPECT_EQ(Run[2]->Script.Signature, ScriptTag("latn"));
    // The space that ended the Arabic text was moved into the Latin segment, and belongs to it now.
    const TGlyphPositioning* moved = (*Run[2])[0];
    EXPECT_EQ(moved->fScriptSegment, Run[2]);
    EXPECT_EQ(moved->AdvanceWidth(), 600);

    // Digits count as left-to-right: they leave Arabic text, taking the spaces before them along.
    Run.ClearAndInit(false);
    Run.AddString(u"\u0628 1", nullptr);
    EXPECT_EQ(Names(), "beh|space one");

    // Undetermined text takes the script of its first letter; Prepare gives the rest the default.
    Run.ClearAndInit(false);
    Run.AddString(u"1 a", nullptr);
    Run.AddString(u"\n, ", nullptr);
    ASSERT_EQ(Run.Count(), 2);
    EXPECT_EQ(Run[0]->Script.Signature, ScriptTag("latn"));
    EXPECT_TRUE(IsUndeterminedScriptCode(Run[1]->Script.Signature));
    Run.Prepare(2000);
    EXPECT_EQ(Run[1]->Script.Signature, ScriptTag("latn"));
}

TEST_F(GlyphRunText, AnotherLayerOpensASegment) {
    TFontMaster* bold = F.Font.FontMasters()->AddMasterEx(TVarTuple{1.0}, false);
    Run.AddGlyph(F.G(u"a"), nullptr);
    Run.AddGlyph(F.G(u"b"), nullptr);
    Run.AddGlyph(F.G(u"a"), bold);
    ASSERT_EQ(Run.Count(), 2);
    EXPECT_EQ(Run[0]->Count(), 2);
    EXPECT_EQ(Run[1]->LayerInstance()->Layer(), bold);
    EXPECT_EQ((*Run[0])[0]->OriginalCodepoint(), 0x61);
}

TEST_F(GlyphRunText, FeatureSettingsSegments) {
    Run.AddText(
        u"a/otsettings=+liga-kern-normalize+ss01 b/otsettings+normalize/otsettingssmcp c/otsettings-c2sc d",
        nullptr, nullptr);
    ASSERT_EQ(Run.Count(), 8);
    EXPECT_EQ(Names(), "a||b|||c||d");
    TScriptSegment& first = *Run[1];
    EXPECT_TRUE(first.FeatureTagsOnly());
    EXPECT_TRUE(first.ClearCurrentFeatureTags());
    EXPECT_EQ(Utf8(first.FeatureTagsInclude().SaveToString()), "liga,ss01");
    EXPECT_EQ(Utf8(first.FeatureTagsExclude().SaveToString()), "kern");
    EXPECT_EQ(first.Script.Signature, ScriptTag("latn"));
    TScriptSegment& second = *Run[3];
    EXPECT_FALSE(second.ClearCurrentFeatureTags());
    ASSERT_EQ(second.FeatureTagsInclude().Count(), 1);
    EXPECT_EQ(second.FeatureTagsInclude()[0].Signature, 0x01010101u);
    // A name without a sign changes nothing.
    EXPECT_EQ(Run[4]->FeatureTagsInclude().Count() + Run[4]->FeatureTagsExclude().Count(), 0);
    EXPECT_EQ(Utf8(Run[6]->FeatureTagsExclude().SaveToString()), "c2sc");

    // The settings edit the caller's list for the segments after them.
    TOpenTypeFeatureTagRecList tags;
    tags.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern")));
    tags.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("calt")));
    first.OverrideFeatureSettings(tags);
    EXPECT_EQ(Utf8(tags.SaveToString()), "liga,ss01");
}

TEST_F(GlyphRunText, SmartTextGivesOneRecordPerCharacter) {
    TSmartText text;
    const std::vector<TSmartChar> items{{TCharType::ctChar, 0x61, u""},
                                        {TCharType::ctGlyph, -1, u"f_i"},
                                        {TCharType::ctPlaceholder, -1, u""},
                                        {TCharType::ctChar, 0xE9, u""},
                                        {TCharType::ctGlyph, -1, u"nosuchglyph"},
                                        {TCharType::ctNewline, -1, u""},
                                        {TCharType::ctChar, 0x62, u""}};
    for (const TSmartChar& item : items) {
        text.Add(std::make_unique<TSmartChar>(item.fCharType, item.fCodePoint, item.fGlyphName));
    }
    text.SetCurrent(1);
    TGlyphPositioning* current = Run.AddSmartText(&text, nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(Names(), "a f_i f_i .notdef .notdef newline|b");
    EXPECT_TRUE(current->IsCurrent());
    EXPECT_EQ(Run.GetCurrent(), current);
    EXPECT_FALSE(current->IncludeGSUB); // the glyph being edited is never substituted
    const TGlyphPositioning* placeholder = (*Run[0])[2];
    EXPECT_TRUE(placeholder->IncludeGSUB);
    EXPECT_EQ(placeholder->fSmartChar, text[2]);
    for (int32_t i = 0; i < text.Count(); ++i) {
        ASSERT_NE(text[i]->fDestination, nullptr) << i;
        EXPECT_EQ(text[i]->fDestination->fSmartChar, text[i]) << i;
    }
    EXPECT_EQ((*Run[0])[3]->OriginalCodepoint(), -1);
}

// The run keeps what it learnt of each character from one fill to the next; an edit of the font or of
// the Unicode tables between two fills must still reach the records of the second.
TEST_F(GlyphRunText, FillsFollowEditsOfTheFontAndTheUnicodeTables) {
    auto fill = [this](const std::u16string& aText) {
        Run.ClearAndInit(false);
        Run.AddString(aText, nullptr);
    };
    auto first = [this]() { return (*Run[0])[0]; };
    // The first record: glyph, advance, left side bearing, and whether it shows the glyph's own layer.
    auto described = [&]() {
        const TGlyphPositioning* record = first();
        const TGlyphLayers* layers = record->fGlyph->Layers();
        const bool own = layers->Count() > 0 && record->InstanceLayer() == layers->Items(0);
        return Utf8(record->GlyphName()) + " " + std::to_string(record->AdvanceWidth()) + " " +
               std::to_string(record->LeftSideBearing()) + (own ? " own" : " made");
    };
    auto metrics = [this](const char16_t* aName) { return GetLayerMetrics(F.G(aName)->Layers()->Items(0)); };
    fill(u"ab");
    EXPECT_EQ(Names(), "a b");
    EXPECT_EQ(described(), "a 1000 0 own");

    // Each edit of the font is followed by the same text filled again.
    struct Edit {
        const char* What;
        std::function<void()> Apply;
        const char* Expected;
    };
    const std::vector<Edit> edits = {
        {"a glyph's advance", [&] { metrics(u"a")->InitAW(1234); }, "a 1234 0 own"},
        {"ink drawn into the outline", [&] { F.AddBox(F.G(u"a"), 50, 0, 300, 500); }, "a 1234 50 own"},
        {"the outline edited again", [&] { F.AddBox(F.G(u"a"), 20, 0, 30, 500); }, "a 1234 20 own"},
        {"an advance delta", [&] { metrics(u"a")->VFInc(0, 16, 0, 0); }, "a 1250 20 own"},
        {"metrics copied", [&] { metrics(u"a")->Assign(*metrics(u"b")); }, "a 1000 20 own"},
        {"the default master disabled", [&] { F.Default->SetEnabled(false); }, "a 1000 20 made"},
        {"and enabled again", [&] { F.Default->SetEnabled(true); }, "a 1000 20 own"},
        {"metrics cleared", [&] { metrics(u"a")->Clear(); }, "a 0 20 own"},
        {"the glyph's layers taken out", [&] { F.G(u"a")->Layers()->Clear(); }, "a 0 0 made"},
        {"a layer added", [&] { F.G(u"a")->Layers()->AddMaster(F.Default); }, "a 0 0 own"},
        {"the mapping taken out", [&] { F.Font.DeleteByGlyph(F.G(u"a")); }, ".notdef 500 0 own"},
        {"a mapping added", [&] { F.Font.AddCharacter(0x61, F.G(u"b")->GlyphIndex()); }, "b 1000 0 own"},
        {"a mapping's code point changed in place",
         [&] {
             TCharacterList* characters = F.Font.Characters();
             int32_t index = -1;
             ASSERT_TRUE(characters->Find(0x61, index));
             characters->Items(index)->SetCodepoint(0xE000);
             characters->MarkUnsorted();
         },
         ".notdef 500 0 own"},
    };
    for (const Edit& edit : edits) {
        edit.Apply();
        fill(u"a");
        EXPECT_EQ(described(), edit.Expected) << edit.What;
    }
    fill(u"ab");
    EXPECT_EQ(Names(), ".notdef b");

    // Other script tables, then the same table loaded with other content: "b" becomes Arabic.
    const TOpenTypeScriptTag latin(ScriptTag("latn"));
    const TOpenTypeScriptTag arabic(ScriptTag("arab"));
    EXPECT_EQ(Run[0]->Script, latin);
    auto load = [](TUnicodeScripts& aScripts, const std::string& aLines) {
        TBytesStream stream(std::vector<uint8_t>(aLines.begin(), aLines.end()));
        aScripts.LoadFromStream(stream);
    };
    TUnicodeScripts scripts;
    load(scripts, "0061..007A ; Arabic\n");
    TUnicodeScripts* const saved = GlobalUnicodeScripts;
    GlobalUnicodeScripts = &scripts;
    fill(u"b");
    EXPECT_EQ(Run[0]->Script, arabic);
    load(scripts, "0061..007A ; Latin\n");
    fill(u"b");
    EXPECT_EQ(Run[0]->Script, latin);
    // A range added on its own counts as an edit too.
    scripts.Clear();
    fill(u"b");
    EXPECT_TRUE(IsUndeterminedScriptCode(Run[0]->Script.Signature));
    GlobalUnicodeScripts = saved;
    fill(u"b");
    EXPECT_EQ(Run[0]->Script, latin);

    // Joining types: "b" made dual-joining, and the Unicode data gone.
    EXPECT_EQ(first()->JoiningType(), TOpenTypeJoiningTypes::OTJTNonJoining);
    TUnicodeArabicShapingEntries joining;
    TUnicodeArabicShapingEntries* const savedJoining = GlobalArabicShapingEntries;
    GlobalArabicShapingEntries = &joining;
    fill(u"b");
    EXPECT_EQ(first()->JoiningType(), TOpenTypeJoiningTypes::OTJTNonJoining);
    auto entry = std::make_unique<TZtUnicodeArabicShapingEntry>();
    entry->CodePoint = 0x62;
    entry->JoiningType = TOpenTypeJoiningTypes::OTJTDualJoining;
    joining.Add(std::move(entry));
    fill(u"b");
    EXPECT_EQ(first()->JoiningType(), TOpenTypeJoiningTypes::OTJTDualJoining);
    GlobalArabicShapingEntries = savedJoining;
    ASSERT_NE(first()->UnicodeMapping(), nullptr);
    TUnicodeNames* const savedNames = GlobalUnicodeNames;
    GlobalUnicodeNames = nullptr;
    fill(u"b");
    EXPECT_EQ(first()->UnicodeMapping(), nullptr);
    EXPECT_EQ(first()->JoiningType(), TOpenTypeJoiningTypes::OTJTNonJoining);
    GlobalUnicodeNames = savedNames;
}

namespace {

// Everything a record holds from its making, and its segment's script, direction and layer.
std::string DescribedRecords(const TGlyphRun& aRun) {
    auto pointer = [](const void* aPointer) { return std::to_string(reinterpret_cast<uintptr_t>(aPointer)); };
    std::string text;
    for (const TScriptSegment* segment : aRun) {
        text += "[" + std::to_string(segment->Script.Signature) + " " +
                std::to_string(static_cast<int>(segment->BidiClass())) + " " +
                pointer(segment->LayerInstance()->Layer()) + "]";
        for (const TGlyphPositioning* record : *segment) {
            text += " " + Utf8(record->GlyphName()) + ":" + std::to_string(record->OriginalCodepoint()) +
                    "," + std::to_string(static_cast<int>(record->BidiClass())) + "," +
                    std::to_string(static_cast<int>(record->OriginalGeneralCategory())) + "," +
                    std::to_string(static_cast<int>(record->JoiningType())) + "," +
                    std::to_string(static_cast<int>(record->OrgOTTypeUsed())) + "," +
                    std::to_string(record->AdvanceWidth()) + "," + std::to_string(record->LeftSideBearing()) +
                    "," + std::to_string(record->XPlacementVal()) + "," + (record->IncludeGSUB ? "g" : "-") +
                    (record->InSequence ? "s" : "-") + (record->fScriptSegment == segment ? "" : "!") + "," +
                    pointer(record->InstanceLayer()) + "," + pointer(record->UnicodeMapping()) + "," +
                    pointer(record->fSmartChar) + "," + std::to_string(record->Actions().Count());
        }
    }
    return text;
}

} // namespace

// Plain text copies the record made for a character's first occurrence into its later ones, and judges
// whether a character joins the last segment once for a run of characters: both in the first fill and
// in the next fills of the same text, it must give what adding each character on its own gives.
TEST_F(GlyphRunText, PlainTextGivesWhatItsCharactersGive) {
    F.AddBox(F.G(u"b"), 40, 0, 900, 700);
    const std::u16string texts[] = {
        u"ab ab ab",
        u"ab, \u0628\u0627 \u0627 ab, \u0628", // script changes; spaces move to the Latin segment
        u" 1\u06281 1\u0628 1",                // an undetermined segment takes the Arabic script
        u"ab\ncd\nab\n\nab",                   // line breaks end segments
        u"a\u00E9b\u00E9a\tb\u0301a\u0301",    // missing characters, a tab, a mark
        u"\U0001F600a\U0001F600a" + std::u16string(1, char16_t{0xD800}) + u"a", // an unpaired surrogate too
        u"\u0301\u0301a\u0301",                                                 // a mark before any letter
    };
    auto check = [this](const std::u16string& aText) {
        TGlyphRun reference(&F.Font);
        for (size_t i = 0; i < aText.size();) {
            reference.AddChar(static_cast<int32_t>(NextCodePoint(aText, i)), nullptr, nullptr);
        }
        const std::string expected = DescribedRecords(reference);
        for (int fill = 0; fill < 3; ++fill) {
            Run.ClearAndInit(false);
            Run.AddString(aText, nullptr);
            EXPECT_EQ(DescribedRecords(Run), expected) << Utf8(aText) << " fill " << fill;
        }
    };
    for (const std::u16string& text : texts) {
        check(text);
    }
    // Left-to-right letters of a right-to-left script never share a segment: a letter that opened a
    // segment, or gave it its script, does not join it the next time.
    TUnicodeScripts scripts;
    TBytesStream lines(std::vector<uint8_t>{'0', '0', '6', '1', '.', '.', '0', '0', '7', 'A',
                                            ' ', ';', ' ', 'A', 'r', 'a', 'b', 'i', 'c', '\n'});
    scripts.LoadFromStream(lines);
    TUnicodeScripts* const saved = GlobalUnicodeScripts;
    GlobalUnicodeScripts = &scripts;
    for (const std::u16string text : {u"aa", u" a a"}) {
        check(text);
    }
    GlobalUnicodeScripts = saved;
    // A segment that took its script from an Arabic letter no longer takes the digit that joined it
    // before.
    Run.ClearAndInit(false);
    Run.AddString(u" 1\u06281", nullptr);
    EXPECT_EQ(Names(), "space one beh|one");
    // Every call starts from the run's last segment as it is.
    Run.ClearAndInit(false);
    Run.AddString(u"ab", nullptr);
    Run.AddText(u"/otsettings+liga ", nullptr, nullptr);
    Run.AddString(u"ab", nullptr);
    Run.AddChar(10, nullptr, nullptr);
    Run.AddString(u"ab", nullptr);
    EXPECT_EQ(Names(), "a b||a b newline|a b");
}

// What a copied record rests on besides the glyph data stamp and the Unicode tables: the layer asked
// for, a symbol font's conversion of characters and the glyph's class (which the stamp does not cover)
// are taken anew in every fill.
TEST_F(GlyphRunText, PlainTextFollowsTheLayerTheFontKindAndTheGlyphClass) {
    TFontMaster* bold = F.Font.FontMasters()->AddMasterEx(TVarTuple{1.0}, false);
    GetLayerMetrics(F.G(u"a")->Layers()->AddMaster(bold))->InitAW(1500);
    struct Step {
        const char* What;
        std::function<void()> Apply;
        TBaseLayer* Layer;
        const char* Expected;
    };
    const std::vector<Step> steps = {
        {"the default master", [] {}, nullptr, "a 1000 base"},
        {"the bold master", [] {}, bold, "a 1500 base"},
        {"the default master again", [] {}, nullptr, "a 1000 base"},
        {"a symbol font", [&] { F.Font.fIsSymbol = true; }, nullptr, ".notdef 500 base"},
        {"no symbol font", [&] { F.Font.fIsSymbol = false; }, nullptr, "a 1000 base"},
        {"the glyph made a mark", [&] { F.G(u"a")->SetOTType(TGlyphOpenTypeType::gotMark); }, nullptr,
         "a 0 mark"},
        {"and a base again", [&] { F.G(u"a")->SetOTType(TGlyphOpenTypeType::gotBase); }, nullptr,
         "a 1000 base"},
    };
    for (const Step& step : steps) {
        step.Apply();
        Run.ClearAndInit(false);
        Run.AddString(u"aa", step.Layer);
        ASSERT_EQ(Run.Count(), 1) << step.What;
        ASSERT_EQ(Run[0]->Count(), 2) << step.What;
        const TGlyphPositioning* second = (*Run[0])[1];
        const std::string described = Utf8(second->GlyphName()) + " " +
                                      std::to_string(second->AdvanceWidth()) +
                                      (second->ActsAsMark() ? " mark" : " base");
        EXPECT_EQ(described, step.Expected) << step.What;
        EXPECT_EQ(Run[0]->LayerInstance()->Layer(), step.Layer) << step.What;
    }
}

// A thread keeps the records its runs free for the next ones: records freed on another thread than
// the one that made them, and taken again there, must come back whole, line after line.
TEST_F(GlyphRunText, RecordsFreedOnAnotherThreadAreMadeAnew) {
    auto described = [](const TGlyphRun& aRun) {
        std::string text;
        for (const TScriptSegment* segment : aRun) {
            for (const TGlyphPositioning* record : *segment) {
                text += Utf8(record->GlyphName()) + ":" + std::to_string(record->AdvanceWidth()) + " ";
            }
        }
        return text;
    };
    Run.AddString(u"ab ab", nullptr);
    std::vector<std::string> seen;
    std::thread worker([&] {
        TGlyphRun own(&F.Font);
        for (int i = 0; i < 40; ++i) {
            own.ClearAndInit(false);
            own.AddString(i % 2 == 0 ? u"a b" : u"ba", nullptr);
        }
        seen.push_back(described(own));
        // The main thread's records go to this thread's keeping, and make the next line's.
        Run.ClearAndInit(false);
        own.ClearAndInit(false);
        own.AddString(u"abab ba", nullptr);
        seen.push_back(described(own));
    });
    worker.join();
    Run.AddString(u"b a", nullptr);
    seen.push_back(described(Run));
    const std::vector<std::string> expected{
        "b:1000 a:1000 ", "a:1000 b:1000 a:1000 b:1000 space:600 b:1000 a:1000 ", "b:1000 space:600 a:1000 "};
    EXPECT_EQ(seen, expected);
}

} // namespace QM_UNITY_ID
