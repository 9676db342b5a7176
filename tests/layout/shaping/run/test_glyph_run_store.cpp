// The glyph run's life cycle and the store operations that lookups change a segment with.

#include "layout/shaping_test_font.h"

#include "fontdata/names/glyph_names_of_characters.h"
#include "fontdata/unicode/smart_text.h"
#include "layout/model/feature_application.h"
#include "layout/model/feature_tags.h"
#include "layout/model/gpos_values.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

class GlyphRunStore : public ::testing::Test {
protected:
    GlyphRunStore() : Run(&F.Font) {
        F.Add(u".notdef", -1, 500);
        for (char16_t c = u'a'; c <= u'f'; ++c) {
            F.Add(std::u16string(1, c), c, 1000);
        }
        F.Add(u"i", 0x69, 500);
        F.Add(u"fi", -1, 1200, TGlyphOpenTypeType::gotLigature);
        F.Add(u"ffi", -1, 1800, TGlyphOpenTypeType::gotLigature);
        F.Add(u"acute", 0x301, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"grave", 0x300, 0, TGlyphOpenTypeType::gotMark);
        F.Add(u"x", -1, 700);
        F.Add(u"y", -1, 800);
    }

    TScriptSegment& Shape(const std::u16string& aText) {
        Run.ClearAndInit(false);
        Run.AddString(aText, nullptr);
        Run.Prepare(2000);
        return *Run[0];
    }
    static std::string Names(const TScriptSegment& aSegment) {
        std::string text;
        for (const TGlyphPositioning* record : aSegment) {
            text += (text.empty() ? "" : " ") + Utf8(record->GlyphName());
        }
        return text;
    }
    static bool HasWarning(const TScriptSegment& aSegment, const std::u16string& aText) {
        for (const TOTLFDebugRecord& record : aSegment.DebugData()->Records()) {
            if (record.Kind == TOTLFDebugRecordKind::drkWarning && record.Text == aText) {
                return true;
            }
        }
        return false;
    }

    TShapingTestFont F;
    TGlyphRun Run;
};

} // namespace

TEST_F(GlyphRunStore, RecordsTakeUnicodeDataAndMetrics) {
    TScriptSegment& segment = Shape(u"a\u0301");
    const TGlyphPositioning* a = segment[0];
    const TGlyphPositioning* acute = segment[1];
    EXPECT_EQ(a->AdvanceWidth(), 1000);
    EXPECT_EQ(a->TotalBaseWidth(), 1000);
    EXPECT_EQ(a->JoiningType(), TOpenTypeJoiningTypes::OTJTNonJoining);
    EXPECT_EQ(a->BidiClass(), TBidiClass::bcLeftToRight);
    EXPECT_EQ(acute->AdvanceWidth(), 0);
    EXPECT_TRUE(acute->ActsAsMark());
    EXPECT_EQ(acute->JoiningType(), TOpenTypeJoiningTypes::OTJTTransparent);
    // A record without Unicode data.
    TGlyphPositioning* bare = segment.InsertSubGlyph(2, F.G(u"x"), nullptr);
    EXPECT_EQ(bare->OriginalCodepoint(), -1);
    EXPECT_EQ(bare->JoiningType(), TOpenTypeJoiningTypes::OTJTNonJoining);
    EXPECT_EQ(bare->OriginalGeneralCategory(), TGeneralCategory::gcUnassigned);
    EXPECT_EQ(bare->BidiClass(), TBidiClass::bcUnknown);
    EXPECT_EQ(bare->AdvanceWidth(), 700);
    EXPECT_EQ(Utf8(segment.ToText()), "a\u0301/x");
}

TEST_F(GlyphRunStore, RandomAlternatesRepeatForEveryRun) {
    std::vector<uint32_t> first;
    std::vector<uint32_t> second;
    {
        TGlyphRun run(&F.Font);
        for (int i = 0; i < 4; ++i) {
            first.push_back(ShapingRandomGenerator()());
        }
    }
    TGlyphRun run(&F.Font);
    for (int i = 0; i < 4; ++i) {
        second.push_back(ShapingRandomGenerator()());
    }
    EXPECT_EQ(first, second);
    run.ClearAndInit(false);
    EXPECT_EQ(ShapingRandomGenerator()(), first[0]);
}

TEST_F(GlyphRunStore, TimeLimitStartsAtPrepare) {
    TScriptSegment& segment = Shape(u"ab");
    EXPECT_FALSE(segment.OutOfTime());
    Run.Prepare(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(Run.OutOfTime());
    EXPECT_TRUE(segment.OutOfTime());
    Run.Prepare(0);
    EXPECT_FALSE(segment.OutOfTime());
}

TEST_F(GlyphRunStore, SingleAndMultipleSubstitution) {
    TScriptSegment& segment = Shape(u"abc");
    TSmartChar smart;
    segment[1]->fSmartChar = &smart;
    smart.fDestination = segment[1];
    segment.ResetRunIndex();
    segment.StoreSubstitutionSingle(1, nullptr, F.G(u"b"), F.G(u"x"));
    EXPECT_EQ(Names(segment), "a x c");
    EXPECT_EQ(smart.fDestination, segment[1]);
    EXPECT_EQ(segment[1]->OriginalCodepoint(), -1); // the glyph's own code point (none)
    EXPECT_EQ(segment.RunIndex(), 1);

    segment.StoreSubstitutionMultiple(1, nullptr, F.G(u"x"), {F.G(u"d"), F.G(u"e"), F.G(u"f")});
    EXPECT_EQ(Names(segment), "a d e f c");
    EXPECT_EQ(smart.fDestination, segment[1]); // the first record that replaced it
    EXPECT_EQ(segment.RunIndex(), 3);
    EXPECT_FALSE(HasWarning(segment, u"Illegal run index update!"));

    // An empty sequence deletes the glyph at the run index: the run index steps back so that the glyph
    // moving into its place (c) is looked at next, without an error.
    segment.StoreSubstitutionMultiple(3, nullptr, F.G(u"f"), {});
    EXPECT_EQ(Names(segment), "a d e c");
    EXPECT_TRUE(
        HasWarning(segment, u"Substitution (index 3 - f) is used as delete which is strongly discouraged"));
    EXPECT_FALSE(HasWarning(segment, u"Illegal run index update!"));
    EXPECT_EQ(segment.RunIndex(), 2);

    // In reverse mode a substitution at the run index reports that index: no warning.
    TScriptSegment& reverse = Shape(u"abc");
    reverse.SetRunMode(true);
    reverse.ResetRunIndex();
    reverse.StoreSubstitutionSingle(2, nullptr, F.G(u"c"), F.G(u"y"));
    EXPECT_EQ(reverse.RunIndex(), 2);
    EXPECT_FALSE(HasWarning(reverse, u"Illegal run index update!"));
}

TEST_F(GlyphRunStore, ReplacementsTakeTheReplacedCharacterAndTheirGlyphsOwnCodePoint) {
    // A replacement keeps the smart character, general category, bidi class and joining type of the
    // record it replaces, and has its glyph's own code point with that code point's Unicode data.
    TScriptSegment& segment = Shape(u"a\u0301bcf");
    TSmartChar smart[5];
    for (int32_t i = 0; i < 5; ++i) {
        segment[i]->fSmartChar = &smart[i];
        smart[i].fDestination = segment[i];
    }
    segment.ResetRunIndex();
    struct TExpected {
        TSmartChar* Smart;
        TGeneralCategory Category;
        TBidiClass Bidi;
        TOpenTypeJoiningTypes Joining;
    };
    const auto expectedOf = [](const TGlyphPositioning* aOld) {
        return TExpected{aOld->fSmartChar, aOld->OriginalGeneralCategory(), aOld->BidiClass(),
                         aOld->JoiningType()};
    };
    const auto check = [&](int32_t aIndex, const TExpected& aExpected, const char16_t* aGlyph,
                           int32_t aAdvance) {
        SCOPED_TRACE(Utf8(aGlyph));
        TGlyphPositioning* record = segment[aIndex];
        TGlyphContainer* glyph = F.G(aGlyph);
        EXPECT_EQ(record->fGlyph, glyph);
        EXPECT_EQ(record->fSmartChar, aExpected.Smart);
        EXPECT_EQ(record->OriginalGeneralCategory(), aExpected.Category);
        EXPECT_EQ(record->BidiClass(), aExpected.Bidi);
        EXPECT_EQ(record->JoiningType(), aExpected.Joining);
        EXPECT_EQ(record->OriginalCodepoint(), glyph->PreferredCodePoint());
        EXPECT_EQ(record->UnicodeMapping(), TCharacterData::Of(glyph->PreferredCodePoint()).Mapping);
        EXPECT_EQ(record->UnicodeMapping(), TCharacterData::Of(glyph->PreferredCodePoint()).Mapping);
        EXPECT_EQ(record->AdvanceWidth(), aAdvance);
    };
    // The mark becomes a letter: its Unicode data is the letter's, its category stays the mark's.
    const TExpected acute = expectedOf(segment[1]);
    segment.StoreSubstitutionSingle(1, nullptr, F.G(u"acute"), F.G(u"a"));
    ASSERT_NE(segment[1]->UnicodeMapping(), nullptr);
    EXPECT_NE(segment[1]->UnicodeMapping()->GeneralCategory, acute.Category);
    check(1, acute, u"a", 1000);
    EXPECT_EQ(smart[1].fDestination, segment[1]);

    const TExpected b = expectedOf(segment[2]);
    segment.StoreSubstitutionMultiple(2, nullptr, F.G(u"b"), {F.G(u"d"), F.G(u"grave"), F.G(u"x")});
    EXPECT_EQ(Names(segment), "a a d grave x c f");
    check(2, b, u"d", 1000);
    check(3, b, u"grave", 0);
    check(4, b, u"x", 700);
    EXPECT_EQ(smart[2].fDestination, segment[2]);

    const TExpected c = expectedOf(segment[5]);
    segment.StoreSubstitutionLigature(5, nullptr, {segment[5], segment[6]}, false, F.G(u"fi"));
    EXPECT_EQ(Names(segment), "a a d grave x fi");
    check(5, c, u"fi", 1200);
    EXPECT_EQ(smart[3].fDestination, segment[5]);
    EXPECT_EQ(smart[4].fDestination, segment[5]);
}

namespace {

// Every field of a record a reader can see, links and smart characters as positions in aSegment
// (-1: none), so that the records of two segments shaped alike compare as text.
std::string RecordFields(const TScriptSegment& aSegment, const TGlyphPositioning* aRecord,
                         const TSmartChar* aSmart, size_t aSmartCount) {
    auto at = [&](const TGlyphPositioning* aLinked) {
        return std::to_string(aSegment.IndexOf(const_cast<TGlyphPositioning*>(aLinked)));
    };
    auto smartAt = [&](const TSmartChar* aChar) {
        for (size_t k = 0; k < aSmartCount; ++k) {
            if (&aSmart[k] == aChar) {
                return std::to_string(k) + "->" + at(aChar->fDestination);
            }
        }
        return std::string(aChar == nullptr ? "none" : "other");
    };
    // The layer shown: one of the glyph's own, or one made for the record, by its metrics.
    std::string layer = "none";
    if (aRecord->InstanceLayer() != nullptr) {
        layer = "made";
        const TGlyphLayers* layers = aRecord->fGlyph != nullptr ? aRecord->fGlyph->Layers() : nullptr;
        for (int32_t k = 0; layers != nullptr && k < layers->Count(); ++k) {
            if (aRecord->InstanceLayer() == layers->Items(k)) {
                layer = "own " + std::to_string(k);
            }
        }
    }
    TGlyphPositioning* record = const_cast<TGlyphPositioning*>(aRecord);
    // At a scale of 1, so that the box shows the ink of the layer it was worked out for.
    const double scale = record->fScale;
    record->fScale = 1;
    const TDoubleRect box = record->OutlineBoundingBox();
    record->fScale = scale;
    std::string actions;
    for (int32_t k = 0; k < aRecord->Actions().Count(); ++k) {
        actions += std::to_string(reinterpret_cast<uintptr_t>(aRecord->Actions().Items(k))) + ",";
    }
    std::ostringstream text;
    text << Utf8(aRecord->GlyphName()) << " segment " << (aRecord->fScriptSegment == &aSegment) << " smart "
         << smartAt(aRecord->fSmartChar) << " flags " << aRecord->InSequence << aRecord->IncludeGSUB
         << aRecord->fCursiveAdjust << aRecord->NeedsCursAlignment << aRecord->IsCurrent() << " mode "
         << static_cast<int>(aRecord->GlyphDrawMode()) << " cp " << aRecord->OriginalCodepoint() << " data "
         << aRecord->UnicodeMapping() << " " << static_cast<int>(aRecord->OriginalGeneralCategory()) << " "
         << static_cast<int>(aRecord->BidiClass()) << " " << static_cast<int>(aRecord->JoiningType())
         << " layer " << layer << " aw " << aRecord->AdvanceWidth() << " lsb " << aRecord->LeftSideBearing()
         << " values " << aRecord->XAdvance() << " " << aRecord->YAdvance() << " " << aRecord->XPlacementVal()
         << " " << aRecord->XPlacementMrk() << " " << aRecord->YPlacement() << " links "
         << at(aRecord->PlacementGlyphMarkPos()) << " " << at(aRecord->ConnectGlyphCursPrev()) << " "
         << at(aRecord->ConnectGlyphCursNext()) << " " << at(aRecord->PlacementGlyphAdjkPos()) << " ligature "
         << aRecord->LigatureIndex() << " " << aRecord->ComponentIndex() << " cell " << aRecord->Left() << " "
         << aRecord->Right() << " " << aRecord->Base() << " " << aRecord->Top() << " " << aRecord->Bottom()
         << " " << aRecord->LineHeight() << " " << aRecord->Scale() << " box " << box.Left << " " << box.Top
         << " " << box.Right << " " << box.Bottom << " actions " << actions;
    return text.str();
}

} // namespace

// A single substitution turns the record into its replacement where it stands; that must leave every
// record of the segment as making the replacement from the old record and putting it in its place did.
TEST_F(GlyphRunStore, SubstitutionInPlaceEqualsTheRecordMadeInItsPlace) {
    F.Add(u"widemark", -1, 300, TGlyphOpenTypeType::gotMark);
    // A glyph without a layer of the master: its records need a layer made for them.
    F.Add(u"bare", -1, 400)->Layers()->Clear();
    F.AddBox(F.G(u"b"), 100, 0, 600, 700);
    F.AddBox(F.G(u"x"), 50, 0, 650, 500);
    // What one side holds: its run (nil: a segment of no run) and what its records point at.
    struct TSide {
        std::unique_ptr<TGlyphRun> Run;
        std::unique_ptr<TScriptSegment> Alone;
        TScriptSegment* Segment = nullptr;
        TSmartChar Smart[2];
        TOTGPOSAnchor Anchor;
    };
    int fakeActions[3] = {};
    auto fake = [&](int aK) { return reinterpret_cast<TOTLFDebugBase*>(&fakeActions[aK]); };
    struct TCase {
        const char* What;
        std::u16string Text;
        int32_t Index;
        const char16_t* Output; // nullptr: no glyph
        bool Alone;
        std::function<void(TSide&)> Before;
    };
    const auto nothing = [](TSide&) {};
    const std::vector<TCase> cases = {
        {"a letter", u"abc", 1, u"x", false, nothing},
        {"a mark becomes a mapped letter", u"a\u0301b", 1, u"a", false, nothing},
        {"a letter becomes a mark with an advance", u"abc", 1, u"widemark", false, nothing},
        {"no glyph", u"abc", 1, nullptr, false, nothing},
        {"a glyph whose record needs a layer made for it", u"abc", 1, u"bare", false, nothing},
        {"a record made from one that had a layer made for it", u"abc", 1, u"x", false,
         [](TSide& aSide) {
             aSide.Segment->StoreSubstitutionSingle(1, nullptr, nullptr,
                                                    aSide.Run->FontContainer()->Items(0));
         }},
        {"links to it and from it", u"ab\u0301c", 1, u"x", false,
         [](TSide& aSide) {
             TScriptSegment& s = *aSide.Segment;
             SetAnchor(aSide.Anchor, 10, 20);
             s.StoreMark(1, 2, nullptr, nullptr, nullptr, nullptr, 0, &aSide.Anchor, &aSide.Anchor, false,
                         false);
             s.StoreMark(0, 1, nullptr, nullptr, nullptr, nullptr, 0, &aSide.Anchor, &aSide.Anchor, true,
                         true);
             s.StoreMark(1, 3, nullptr, nullptr, nullptr, nullptr, 0, &aSide.Anchor, &aSide.Anchor, true,
                         false);
             TOTGPOSValue kern;
             kern.fXAdvance = -30;
             s.StorePair(1, 3, nullptr, nullptr, nullptr, kern, kern, true);
         }},
        {"everything the engine learnt of it", u"abc", 1, u"x", false,
         [&](TSide& aSide) {
             TGlyphPositioning* r = (*aSide.Segment)[1];
             TOTGPOSValue value;
             value.fXAdvance = 1;
             value.fYAdvance = 2;
             value.fXPlacement = 3;
             value.fYPlacement = 4;
             r->SetLayoutPosValue(value);
             r->fLeft = 10;
             r->fRight = 20;
             r->fBase = 30;
             r->fTop = 5;
             r->fBottom = 40;
             r->fScale = 0.5;
             r->fLineHeight = 12;
             r->fGlyphDrawMode = TGlyphDrawMode::gdmColorCOLR;
             r->OutlineBoundingBox();
             r->SetIsCurrent(true);
             r->InSequence = false;
             r->IncludeGSUB = false;
             r->fCursiveAdjust = true;
             r->NeedsCursAlignment = true;
             r->SetLigatureIndex(3);
             r->SetComponentIndex(2);
             for (int k = 0; k < 3; ++k) {
                 r->Actions().Add(fake(k));
             }
         }},
        {"its smart character, and one that went on elsewhere", u"abc", 1, u"x", false,
         [](TSide& aSide) {
             TScriptSegment& s = *aSide.Segment;
             s[1]->fSmartChar = &aSide.Smart[0];
             aSide.Smart[0].fDestination = s[0];
             s[2]->fSmartChar = &aSide.Smart[1];
             aSide.Smart[1].fDestination = s[2];
         }},
        {"a segment of no run", u"abc", 1, u"x", true, nothing},
        {"a segment of no run, a glyph needing a layer made for it", u"abc", 1, u"bare", true, nothing},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TSide sides[2];
        for (TSide& side : sides) {
            if (c.Alone) {
                side.Alone = std::make_unique<TScriptSegment>();
                for (const char16_t ch : c.Text) {
                    side.Alone->AddGlyph(F.G(ch == u'\u0301' ? u"acute" : std::u16string(1, ch)));
                }
                side.Segment = side.Alone.get();
            } else {
                side.Run = std::make_unique<TGlyphRun>(&F.Font);
                side.Run->AddString(c.Text, nullptr);
                side.Run->Prepare(2000);
                side.Segment = (*side.Run)[0];
            }
            side.Segment->DebugData()->SetRecordsEnabled(false);
            side.Segment->ResetRunIndex();
            c.Before(side);
        }
        TGlyphContainer* output = c.Output != nullptr ? F.G(c.Output) : nullptr;
        TScriptSegment& inPlace = *sides[0].Segment;
        inPlace.StoreSubstitutionSingle(c.Index, nullptr, inPlace[c.Index]->fGlyph, output);
        // The record made from the old one takes its ligature and component indexes and its actions, and
        // its place in the list.
        TScriptSegment& made = *sides[1].Segment;
        TGlyphPositioning* old = made[c.Index];
        auto record = std::make_unique<TGlyphPositioning>(&made, output, made.LayerInstance()->Layer(), old);
        record->SetLigatureIndex(old->LigatureIndex());
        record->SetComponentIndex(old->ComponentIndex());
        record->Actions().TakeAll(old->Actions());
        made.ReplaceRecord(c.Index, std::move(record));
        made.UpdateRunIndex(c.Index);
        ASSERT_EQ(inPlace.Count(), made.Count());
        EXPECT_EQ(inPlace.RunIndex(), made.RunIndex());
        for (int32_t i = 0; i < made.Count(); ++i) {
            EXPECT_EQ(RecordFields(inPlace, inPlace[i], sides[0].Smart, 2),
                      RecordFields(made, made[i], sides[1].Smart, 2))
                << i;
        }
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(inPlace.IndexOf(sides[0].Smart[k].fDestination),
                      made.IndexOf(sides[1].Smart[k].fDestination));
        }
    }
}

// A substitution takes what its glyph shows from the run, which keeps it from one substitution to the
// next; an edit of the font or of the Unicode tables between two lookup passes must reach the next one.
TEST_F(GlyphRunStore, SubstitutesFollowEditsOfTheFontAndTheUnicodeTables) {
    TGlyphContainer* x = F.G(u"x");
    // "x" in place of "a", in a lookup pass of its own, as the record shows it.
    auto substituted = [&]() {
        TScriptSegment& segment = Shape(u"ab");
        segment.BeginRunPass();
        segment.StoreSubstitutionSingle(0, nullptr, F.G(u"a"), x);
        segment.EndRunPass();
        const TGlyphPositioning* record = segment[0];
        const TGlyphLayers* layers = x->Layers();
        const bool own = layers->Count() > 0 && record->InstanceLayer() == layers->Items(0);
        const TUnicodeMapping* mapping = record->UnicodeMapping();
        return std::to_string(record->OriginalCodepoint()) + " " +
               (mapping != nullptr ? Utf8(mapping->UnicodeName) : std::string("-")) + " " +
               std::to_string(record->AdvanceWidth()) + " " + std::to_string(record->LeftSideBearing()) +
               (own ? " own" : " made");
    };
    auto metrics = [&]() { return GetLayerMetrics(x->Layers()->Items(0)); };
    EXPECT_EQ(substituted(), "-1 - 700 0 own");
    struct Edit {
        const char* What;
        std::function<void()> Apply;
        const char* Expected;
    };
    TUnicodeNames* const savedNames = GlobalUnicodeNames;
    const std::vector<Edit> edits = {
        {"the glyph's advance", [&] { metrics()->InitAW(750); }, "-1 - 750 0 own"},
        {"ink drawn into the outline", [&] { F.AddBox(x, 40, 0, 300, 500); }, "-1 - 750 40 own"},
        {"the default master disabled", [&] { F.Default->SetEnabled(false); }, "-1 - 750 40 made"},
        {"and enabled again", [&] { F.Default->SetEnabled(true); }, "-1 - 750 40 own"},
        {"a code point mapped to the glyph", [&] { F.Font.AddCharacter(0x78, x->GlyphIndex()); },
         "120 LATIN SMALL LETTER X 750 40 own"},
        {"the Unicode names gone", [&] { GlobalUnicodeNames = nullptr; }, "120 - 750 40 own"},
        {"and back", [&] { GlobalUnicodeNames = savedNames; }, "120 LATIN SMALL LETTER X 750 40 own"},
        {"the glyph's layers taken out", [&] { x->Layers()->Clear(); }, "120 LATIN SMALL LETTER X 0 0 made"},
        {"a layer added", [&] { x->Layers()->AddMaster(F.Default); }, "120 LATIN SMALL LETTER X 0 0 own"},
        {"the mapping taken out", [&] { F.Font.DeleteByGlyph(x); }, "-1 - 0 0 own"},
    };
    for (const Edit& edit : edits) {
        edit.Apply();
        EXPECT_EQ(substituted(), edit.Expected) << edit.What;
    }
    GlobalUnicodeNames = savedNames;
}

TEST_F(GlyphRunStore, LigaturesNumberTheirComponentsMarks) {
    // f acute i: the mark between the components stays after the ligature, on component 0.
    TScriptSegment& segment = Shape(u"f\u0301i\u0300");
    segment.ResetRunIndex();
    segment.StoreSubstitutionLigature(0, nullptr, {segment[0], segment[2]}, false, F.G(u"fi"));
    EXPECT_EQ(Names(segment), "fi acute grave");
    EXPECT_EQ(segment[0]->LigatureIndex(), 2); // the first ligature gets 2
    EXPECT_EQ(segment[1]->LigatureIndex(), 2);
    EXPECT_EQ(segment[1]->ComponentIndex(), 0);
    EXPECT_EQ(segment[2]->LigatureIndex(), 2);
    EXPECT_EQ(segment[2]->ComponentIndex(), 1);
    // The grave only follows the ligature: it attaches to its last anchored component.
    EXPECT_FALSE(segment[1]->TrailsLigature());
    EXPECT_TRUE(segment[2]->TrailsLigature());
    // The ligature becomes component 1 of the next one: its marks of component j move to j + 1.
    segment.InsertSubGlyph(0, F.G(u"f"), segment[0]);
    segment.StoreSubstitutionLigature(0, nullptr, {segment[0], segment[1]}, false, F.G(u"ffi"));
    EXPECT_EQ(Names(segment), "ffi acute grave");
    EXPECT_EQ(segment[0]->LigatureIndex(), 3);
    EXPECT_EQ(segment[1]->LigatureIndex(), 3);
    EXPECT_EQ(segment[1]->ComponentIndex(), 1);
    EXPECT_FALSE(segment[1]->TrailsLigature());
    EXPECT_EQ(segment[2]->ComponentIndex(), 2);
    EXPECT_TRUE(segment[2]->TrailsLigature());
    // A mark ligature changes no number.
    segment.StoreSubstitutionLigature(1, nullptr, {segment[1], segment[2]}, true, F.G(u"acute"));
    EXPECT_EQ(Names(segment), "ffi acute");
    EXPECT_EQ(segment.CurrentLigatureIndex(), 3);
}

TEST_F(GlyphRunStore, PairAndSingleAdjustments) {
    TScriptSegment& segment = Shape(u"aba");
    segment.ResetRunIndex();
    TOTGPOSValue kern;
    kern.fXAdvance = -80;
    // Without a second value record the pair reports its first index, so the second glyph can start
    // the next pair.
    segment.StorePair(0, 1, nullptr, nullptr, nullptr, kern, TOTGPOSValue(), false);
    EXPECT_EQ(segment.RunIndex(), 0);
    segment.StorePair(1, 2, nullptr, nullptr, nullptr, kern, TOTGPOSValue(), true);
    EXPECT_EQ(segment.RunIndex(), 2);
    EXPECT_EQ(segment[0]->XAdvance(), -80);
    EXPECT_EQ(segment[1]->XAdvance(), -80);
    EXPECT_EQ(segment[1]->PlacementGlyphAdjkPos(), segment[0]);
    EXPECT_EQ(segment[0]->TotalBaseWidth(), 920);
    EXPECT_EQ(Utf8(segment.ValueText(kern)), "kern value (-80)");
    TOTGPOSValue moved;
    moved.fXPlacement = 10;
    moved.fYAdvance = 5;
    segment.StoreSingle(2, nullptr, nullptr, moved);
    EXPECT_EQ(segment[2]->XPlacementVal(), 10);
    EXPECT_EQ(segment[2]->YAdvance(), 5);
    EXPECT_EQ(Utf8(segment.ValueText(moved)), "xy (10, 0) wh (0, 5)");
    EXPECT_EQ(Utf8(segment.ValueText(TOTGPOSValue())), "no change");
}

TEST_F(GlyphRunStore, MarksAttachThroughAnchors) {
    TScriptSegment& segment = Shape(u"a\u0301b");
    segment.ResetRunIndex();
    // The anchors of a base's component slots, as the mark subtables find them.
    TOTGPOSAnchorList baseAnchors;
    SetAnchor(*baseAnchors.ForceAnchor(1), 500, 700);
    TOTGPOSAnchor mark;
    SetAnchor(mark, -20, 30);
    segment.StoreMark(0, 1, nullptr, nullptr, nullptr, nullptr, 1, baseAnchors.FindAnchor(1), &mark, false,
                      false);
    EXPECT_EQ(segment[1]->PlacementGlyphMarkPos(), segment[0]);
    EXPECT_EQ(segment[1]->XPlacementMrk(), 520);
    EXPECT_EQ(segment[1]->YPlacement(), 670);
    EXPECT_EQ(segment.RunIndex(), 1);
    // A NULL slot (the padding before slot 1) or a missing anchor moves nothing.
    for (const TOTGPOSAnchor* none : {baseAnchors.FindAnchor(0), baseAnchors.FindAnchor(2)}) {
        segment.StoreMark(0, 2, nullptr, nullptr, nullptr, nullptr, 0, none, &mark, false, false);
        segment.StoreMark(0, 2, nullptr, nullptr, nullptr, nullptr, 0, &mark, none, false, false);
        EXPECT_EQ(segment[2]->PlacementGlyphMarkPos(), nullptr);
        EXPECT_EQ(segment[2]->YPlacement(), 0);
    }
}

TEST_F(GlyphRunStore, CursiveRelinkingLeavesNoStaleLinks) {
    TScriptSegment& segment = Shape(u"abcd");
    TGlyphPositioning* a = segment[0];
    TGlyphPositioning* b = segment[1];
    TGlyphPositioning* c = segment[2];
    TGlyphPositioning* d = segment[3];
    b->SetLayoutPosMark(a, 0, 10, true, false);
    c->SetLayoutPosMark(b, 0, 10, true, true);
    EXPECT_EQ(c->CursiveChainStart(), a);
    EXPECT_TRUE(a->NeedsCursAlignment);
    // c joins d instead of b: b no longer names c as its successor.
    c->SetLayoutPosMark(d, 0, 0, true, false);
    EXPECT_EQ(b->ConnectGlyphCursNext(), nullptr);
    EXPECT_EQ(d->ConnectGlyphCursNext(), c);
    // A mark attachment unlinks the cursive predecessor both ways.
    c->SetLayoutPosMark(a, 0, 0, false, false);
    EXPECT_EQ(c->ConnectGlyphCursPrev(), nullptr);
    EXPECT_EQ(d->ConnectGlyphCursNext(), nullptr);
    EXPECT_EQ(c->PlacementGlyphMarkPos(), a);
    // A chain that loops back on itself still has a start.
    b->SetLayoutPosMark(a, 0, 0, true, false);
    a->SetLayoutPosMark(b, 0, 0, true, false);
    EXPECT_NE(a->CursiveChainStart(), nullptr);
}

TEST_F(GlyphRunStore, DeletedRecordsLeaveNoDanglingLinks) {
    TScriptSegment& segment = Shape(u"f\u0301ib");
    segment.ResetRunIndex();
    const TOTGPOSAnchor anchor;
    segment.StoreMark(0, 1, nullptr, nullptr, nullptr, nullptr, 0, &anchor, &anchor, false, false);
    segment[3]->SetLayoutPosMark(segment[2], 0, 0, true, false);
    segment.StorePair(2, 3, nullptr, nullptr, nullptr, TOTGPOSValue(), TOTGPOSValue(), true);
    TSmartChar smart;
    smart.fDestination = segment[0];
    segment[0]->fSmartChar = &smart;
    // Substituting the base and the pair's first glyph frees the records the others point at.
    segment.StoreSubstitutionSingle(0, nullptr, F.G(u"f"), F.G(u"x"));
    segment.StoreSubstitutionMultiple(2, nullptr, F.G(u"i"), {});
    EXPECT_EQ(Names(segment), "x acute b");
    EXPECT_EQ(segment[1]->PlacementGlyphMarkPos(), nullptr);
    EXPECT_EQ(segment[2]->PlacementGlyphAdjkPos(), nullptr);
    EXPECT_EQ(segment[2]->ConnectGlyphCursPrev(), nullptr);
    EXPECT_EQ(smart.fDestination, segment[0]);
    // A record deleted without a replacement leaves its smart character pointing at nothing.
    smart.fDestination = segment[2];
    segment[2]->fSmartChar = &smart;
    segment.StoreSubstitutionMultiple(2, nullptr, F.G(u"b"), {});
    EXPECT_EQ(smart.fDestination, nullptr);
}

TEST_F(GlyphRunStore, WalksToAttachmentTargets) {
    TScriptSegment& segment = Shape(u"a\u0301\u0300");
    segment.InsertSubGlyph(0, F.G(u"fi"), nullptr);
    // fi a acute grave
    struct Row {
        uint8_t Kind;
        int32_t From;
        uint16_t Flags;
        int32_t Expected;
    };
    const Row rows[] = {
        {3, 3, 0, 1},      // mark-to-base passes the marks
        {4, 3, 0, 2},      // mark-to-mark takes the mark before
        {4, 2, 0, -1},     // ... but no base
        {6, 3, 0, 1},      // mark-to-ligature passes the marks to a glyph of any other class
        {6, 1, 0, 0},      // ... and finds the ligature
        {7, 3, 0, 2},      // cursive: the glyph before, a mark too
        {7, 3, 0x0008, 1}, // ... unless the flags skip it
        {1, 3, 0x0008, 1}, // other kinds: the first unskipped glyph
        {3, 0, 0, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(segment.GetPrecedingBaseGlyph(row.From, row.Flags, nullptr, row.Kind), row.Expected)
            << int(row.Kind) << " " << row.From;
    }
    EXPECT_EQ(segment.GetBaseGlyph(3), 1);
    EXPECT_EQ(segment.GetLigatureGlyph(3), -1);
    EXPECT_EQ(segment.GetLigatureGlyph(0), 0);
    EXPECT_EQ(segment.GetMarkGlyph(3, 0x0008, nullptr), 1);
    EXPECT_EQ(segment.GetNonMarkGlyphPrev(3), segment[1]);
    EXPECT_EQ(segment.GetNonMarkGlyphNext(1), nullptr);
    EXPECT_TRUE(segment.ValidInputCount(3));
    segment.SetOperateRangeLength(2);
    EXPECT_FALSE(segment.ValidInputCount(3));
    EXPECT_TRUE(segment.ValidInputCountExact(2));
    EXPECT_FALSE(segment.ValidInputCountExact(1));
    EXPECT_FALSE(segment.ValidInputCount(0));
}

namespace {

// Opens a feature, lookup and subtable node in the segment's trace, so that actions have a home.
void OpenSubtableNode(TScriptSegment& aSegment, TOpenTypeFeatureEx& aEntry) {
    static int lookup = 0;
    static int sub = 0;
    TOTLFDebugData* data = aSegment.DebugData();
    data->StoreFeature(&aEntry, FeatureTag("mark"));
    data->StoreLookup(reinterpret_cast<TAbstractFeatureSetLookup*>(&lookup), -1);
    data->StoreLookupSub(reinterpret_cast<TAbstractFeatureSetLookupSub*>(&sub));
}

} // namespace

TEST_F(GlyphRunStore, StoreOperationsRecordActions) {
    TScriptSegment& segment = Shape(u"a\u0301bfi");
    TOpenTypeFeatureEx entry(nullptr, nullptr);
    OpenSubtableNode(segment, entry);
    segment.ResetRunIndex();
    TOTGPOSAnchor base;
    SetAnchor(base, 500, 700);
    TOTGPOSAnchor mark;
    segment.StoreMark(0, 1, nullptr, nullptr, F.G(u"a"), F.G(u"acute"), 0, &base, &mark, false, false);
    segment.StoreMark(0, 1, nullptr, nullptr, F.G(u"a"), F.G(u"acute"), 0, &base, nullptr, false, false);
    TOTGPOSValue kern;
    kern.fXAdvance = -80;
    segment.StorePair(2, 3, nullptr, F.G(u"b"), F.G(u"f"), kern, TOTGPOSValue(), false);
    segment.StoreSingle(3, nullptr, F.G(u"f"), TOTGPOSValue());
    segment.StoreSubstitutionLigature(3, nullptr, {segment[3], segment[4]}, false, F.G(u"fi"));
    segment.ResetRunIndex();
    segment.StoreSubstitutionSingle(2, nullptr, F.G(u"b"), F.G(u"x"));
    segment.StoreSubstitutionMultiple(2, nullptr, F.G(u"x"), {F.G(u"x"), F.G(u"y")});
    const TOTLFDebugLookupSub* sub = segment.DebugData()->LastLookupSub();
    // Each record carries the actions that touched it; replacements take over those of the records
    // they replace.
    EXPECT_EQ(Names(segment), "a acute x y fi");
    EXPECT_EQ(segment[0]->Actions().Count(), 2);
    EXPECT_EQ(segment[1]->LastAction(), sub->Action(1));
    const TOTLFDebugActionList& ligature = segment[4]->Actions();
    ASSERT_EQ(ligature.Count(), 3);
    EXPECT_EQ(ligature.Items(0), sub->Action(2));
    EXPECT_EQ(ligature.Items(1), sub->Action(3));
    EXPECT_EQ(ligature.Last(), sub->Action(4));
    EXPECT_TRUE(segment[3]->Actions().Involve(sub->Action(2)));
    EXPECT_TRUE(segment[3]->Actions().Involve(sub->Action(6)));
    EXPECT_FALSE(segment[3]->Actions().Involve(sub->Action(0)));
    // Every record of a sequence carries them, the first as well as the others.
    EXPECT_EQ(segment[2]->Actions().Count(), segment[3]->Actions().Count());
    EXPECT_TRUE(segment[2]->Actions().Involve(sub->Action(2)));
    EXPECT_TRUE(segment[2]->Actions().Involve(sub->Action(6)));
    std::vector<std::string> texts;
    for (int32_t i = 0; i < sub->ActionCount(); ++i) {
        texts.push_back(Utf8(sub->Action(i)->DisplayName()));
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Index 0 1 : a acute -> (500, 700)", "Index 0 1 : a acute -> (NULL)",
                                        "Index 2 3 : b f -> kern value (-80)", "Index 3 : f -> no change",
                                        "Index 3 : f i  -> fi", "Index 2 : b -> x", "Index 2 : x -> x y "}));
}

TEST(GlyphRecordActions, ListsOfAnyLengthAddAndTakeOverInOrder) {
    // The first actions stay in the record, more move to the heap: every length on either side of that
    // edge, added one by one, copied and taken over, must read back as a plain list.
    alignas(8) static unsigned char storage[64][8];
    const auto action = [](int aIndex) { return reinterpret_cast<TOTLFDebugBase*>(storage[aIndex]); };
    const auto contents = [](const TOTLFDebugActionList& aList) {
        std::vector<TOTLFDebugBase*> items;
        for (int32_t i = 0; i < aList.Count(); ++i) {
            items.push_back(aList.Items(i));
        }
        EXPECT_EQ(aList.Last(), items.empty() ? nullptr : items.back());
        return items;
    };
    for (int first = 0; first <= 6; ++first) {
        for (int second = 0; second <= 6; ++second) {
            SCOPED_TRACE(::testing::Message() << first << " then " << second);
            std::vector<TOTLFDebugBase*> expected;
            TOTLFDebugActionList target;
            TOTLFDebugActionList source;
            for (int i = 0; i < first; ++i) {
                target.Add(action(i));
                expected.push_back(action(i));
            }
            for (int i = 0; i < second; ++i) {
                source.Add(action(32 + i));
                expected.push_back(action(32 + i));
            }
            TOTLFDebugActionList copy;
            copy.AddAll(target);
            copy.AddAll(source);
            EXPECT_EQ(contents(copy), expected);
            target.TakeAll(source);
            EXPECT_EQ(contents(target), expected);
            EXPECT_EQ(source.Count(), 0);
            // The emptied list is as good as new.
            for (int i = 0; i < 3; ++i) {
                source.Add(action(60 + i));
            }
            EXPECT_EQ(contents(source), (std::vector<TOTLFDebugBase*>{action(60), action(61), action(62)}));
            target.Add(action(63));
            expected.push_back(action(63));
            EXPECT_EQ(contents(target), expected);
        }
    }
}

TEST_F(GlyphRunStore, MarkActionsLetGoOfRecordsTheRunNoLongerHolds) {
    // A mark action's base and mark records can be freed by a substitution or by ClearAndInit while the
    // trace lives on: the action then answers nil instead of a freed record.
    TScriptSegment* segment = &Shape(u"a\u0301b");
    TOpenTypeFeatureEx entry(nullptr, nullptr);
    OpenSubtableNode(*segment, entry);
    const TOTGPOSAnchor anchor;
    segment->StoreMark(0, 1, nullptr, nullptr, F.G(u"a"), F.G(u"acute"), 0, &anchor, &anchor, false, false);
    const auto* action =
        dynamic_cast<const TOTLFDebugActionMark*>(segment->DebugData()->LastLookupSub()->Action(0));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GroupFirst(), (*segment)[0]);
    EXPECT_EQ(action->GroupSecond(), (*segment)[1]);
    segment->StoreSubstitutionSingle(0, nullptr, F.G(u"a"), F.G(u"x"));
    EXPECT_EQ(action->GroupFirst(), nullptr);
    EXPECT_EQ(action->GroupSecond(), (*segment)[1]);

    segment = &Shape(u"a\u0301b");
    OpenSubtableNode(*segment, entry);
    segment->StoreMark(0, 1, nullptr, nullptr, F.G(u"a"), F.G(u"acute"), 0, &anchor, &anchor, false, false);
    TOTLFDebugData* oldData = segment->DebugData();
    const auto* kept = dynamic_cast<const TOTLFDebugActionMark*>(oldData->LastLookupSub()->Action(0));
    // Keep the old tree alive past ClearAndInit, as a view still painting it would.
    std::unique_ptr<TOTLFDebugBase> detached;
    {
        auto& children = const_cast<TOTLFDebugBases&>(Run.DebugRoot()->Actions());
        detached = std::move(children[0]);
        children.erase(children.begin());
    }
    Shape(u"a\u0301b");
    EXPECT_EQ(kept->GroupFirst(), nullptr);
    EXPECT_EQ(kept->GroupSecond(), nullptr);
}

TEST_F(GlyphRunStore, TraceTreeOfARun) {
    Run.ClearAndInit(false);
    Run.AddString(u"ab\u0411\u0410", nullptr);
    Run.Prepare(2000);
    ASSERT_EQ(Run.Count(), 2);
    // One trace child per segment, in order, each numbered when its pass starts.
    const TOTLFDebugRoot* root = Run.DebugRoot();
    ASSERT_EQ(root->ActionCount(), 2);
    EXPECT_EQ(root->Action(0), Run[0]->DebugData());
    EXPECT_EQ(root->DisplayName(), u"Glyph Run");
    Run[1]->Start();
    Run[0]->Start();
    EXPECT_EQ(Run[1]->DebugData()->InternalIndex(), 1);
    EXPECT_EQ(Run[0]->DebugData()->InternalIndex(), 2);
    Run[0]->StoreGlyphNames(u"Input", true);
    EXPECT_EQ(Run[0]->DebugData()->Action(0)->DisplayName(), u"Input: /a/b");
    Run[1]->DebugData()->StoreScriptLanguage(nullptr, nullptr, Run[1]->Script);
    EXPECT_EQ(Run[1]->DebugData()->DisplayName(),
              u"Cluster: Cyrillic - no OpenType layout features available.");
    // Missing characters, sorted, at the top; none without.
    Run.AddMissingCharsToDebug();
    EXPECT_EQ(root->ActionCount(), 3);
    EXPECT_EQ(root->Action(0)->DisplayName(), u"Missing characters: /" + DefaultGlyphNameForCodePoint(0x410) +
                                                  u"/" + DefaultGlyphNameForCodePoint(0x411));
    Run.ClearAndInit(false);
    EXPECT_EQ(root->ActionCount(), 0);
    Run.AddMissingCharsToDebug();
    EXPECT_EQ(root->ActionCount(), 0);
    EXPECT_EQ(Run.DebugIndex(), 0);
}

TEST_F(GlyphRunStore, BreakPointStopsAfterItsNode) {
    for (const int32_t breakPoint : {-1, 0, 2}) {
        SCOPED_TRACE(breakPoint);
        Run.ClearAndInit(true);
        Run.SetBreakPoint(breakPoint);
        Run.AddString(u"ab", nullptr);
        Run.Prepare(2000);
        TScriptSegment& segment = *Run[0];
        // Index 0 stops everything; otherwise shaping goes on until that node was made.
        EXPECT_EQ(segment.AtBreakPoint(), breakPoint == 0);
        segment.Start();
        TOpenTypeFeatureEx entry(nullptr, nullptr);
        OpenSubtableNode(segment, entry);
        EXPECT_EQ(segment.AtBreakPoint(), breakPoint >= 0);
        const TOTLFDebugData* data = segment.DebugData();
        const TOTLFDebugBase* feature = data->LastFeatureNode();
        const TOTLFDebugBase* lookup = data->LastLookup();
        ASSERT_EQ(lookup->InternalIndex(), 3);
        if (breakPoint < 0) {
            EXPECT_EQ(lookup->BreakPointState(), TBreakPointState::bpsNone);
        } else if (breakPoint == 2) {
            EXPECT_EQ(data->BreakPointState(), TBreakPointState::bpsProcessed);
            EXPECT_EQ(feature->BreakPointState(), TBreakPointState::bpsAtBreakPoint);
            EXPECT_EQ(lookup->BreakPointState(), TBreakPointState::bpsIgnored);
        }
    }
    // Without break points enabled the index does not stop shaping.
    Run.ClearAndInit(false);
    Run.SetBreakPoint(0);
    Run.AddString(u"ab", nullptr);
    EXPECT_FALSE(Run[0]->AtBreakPoint());
}

TEST_F(GlyphRunStore, ExtendedGlyphInfoGoesToTheTrace) {
    TScriptSegment& segment = Shape(u"a\u0301");
    TOTGPOSValue moved;
    moved.fXPlacement = 10;
    moved.fYAdvance = -5;
    segment.ResetRunIndex();
    segment.StoreSingle(1, nullptr, nullptr, moved);
    EXPECT_EQ(Utf8(segment[1]->PositioningToText()), "acute (Mark) :xy (10, 0) wh (0, -5)");
    Run.StoreExtendedGlyphInfo();
    const TOTLFDebugData* data = segment.DebugData();
    ASSERT_GE(data->ActionCount(), 4);
    const int32_t last = data->ActionCount() - 1;
    EXPECT_EQ(Utf8(data->Action(last - 3)->DisplayName()),
              "0 a glyphtype: Base pos(0.00, 0.00) lsb: " + std::to_string(segment[0]->LeftSideBearing()) +
                  " aw: 1000 xy(0, 0) wh(0, 0)");
    EXPECT_EQ(Utf8(data->Action(last)->DisplayName()),
              "LigatureIndex: " + std::to_string(segment[1]->LigatureIndex()) +
                  " ComponentIndex: " + std::to_string(segment[1]->ComponentIndex()));
}

// The glyph names before and after a segment's lookups: after a pass that changed no glyph they are the
// same, after one that changed any they show the glyphs as they are then. Each case stores both twice.
TEST_F(GlyphRunStore, GlyphNamesShowTheGlyphsOfTheirMoment) {
    struct Case {
        const char* Name;
        std::u16string Text;
        // Between the first names and the second.
        void (*Edit)(TShapingTestFont&, TScriptSegment&);
    };
    const auto none = [](TShapingTestFont&, TScriptSegment&) {};
    const std::vector<Case> cases = {
        {"unchanged", u"abcab", none},
        {"one substituted", u"abc",
         [](TShapingTestFont& f, TScriptSegment& s) {
             s.StoreSubstitutionSingle(1, nullptr, f.G(u"b"), f.G(u"x"));
         }},
        {"two exchanged", u"abc",
         [](TShapingTestFont& f, TScriptSegment& s) {
             s.StoreSubstitutionSingle(0, nullptr, f.G(u"a"), f.G(u"b"));
             s.StoreSubstitutionSingle(1, nullptr, f.G(u"b"), f.G(u"a"));
         }},
        {"one deleted", u"abc",
         [](TShapingTestFont& f, TScriptSegment& s) {
             s.StoreSubstitutionMultiple(1, nullptr, f.G(u"b"), {});
         }},
        {"one added", u"ab",
         [](TShapingTestFont& f, TScriptSegment& s) {
             s.StoreSubstitutionMultiple(1, nullptr, f.G(u"b"), {f.G(u"b"), f.G(u"c")});
         }},
        {"a line break", u"a\nb", none},
        {"the first glyph", u"agb", none},
        {"the first glyph substituted", u"agb",
         [](TShapingTestFont& f, TScriptSegment& s) {
             s.StoreSubstitutionSingle(1, nullptr, s[1]->fGlyph, f.G(u"x"));
         }},
        {"no glyph", u"ab", [](TShapingTestFont&, TScriptSegment& s) { s[1]->fGlyph = nullptr; }},
        // More glyphs given to records between the names than the segment keeps (x only after them): all
        // met again.
        {"many substituted", u"abababababababababab",
         [](TShapingTestFont& f, TScriptSegment& s) {
             for (int32_t i = 0; i < s.Count(); ++i) {
                 s.StoreSubstitutionSingle(i, nullptr, s[i]->fGlyph, f.G(i < 17 ? u"c" : u"x"));
             }
         }},
    };
    const auto expected = [](const std::u16string& aTitle, const TScriptSegment& aSegment,
                             bool aShowOriginal) {
        std::u16string text = aTitle + u": ";
        for (const TGlyphPositioning* record : aSegment) {
            text += u"/";
            if (record->IsNewLine()) {
                text += u"newline";
            } else if (record->fGlyph != nullptr) {
                text += aShowOriginal && record->fGlyph->GlyphIndex() == 0
                            ? DefaultGlyphNameForCodePoint(record->OriginalCodepoint())
                            : record->fGlyph->Name();
            }
        }
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptSegment& segment = Shape(c.Text);
        const TOTLFDebugData* data = segment.DebugData();
        std::vector<std::u16string> shown;
        for (int32_t round = 0; round < 2; ++round) {
            segment.ResetRunIndex();
            segment.StoreGlyphNames(u"Input", true);
            shown.push_back(expected(u"Input", segment, true));
            if (round == 0) {
                c.Edit(F, segment);
            }
            segment.StoreGlyphNames(u"Output", false);
            shown.push_back(expected(u"Output", segment, false));
        }
        // The trace keeps copies of the names: glyphs renamed since change none of them.
        std::vector<std::pair<TGlyphContainer*, std::u16string>> names;
        for (int32_t i = 0; i < F.Font.Count(); ++i) {
            names.emplace_back(F.Font.Items(i), F.Font.Items(i)->Name());
            F.Font.Items(i)->SetName(u"renamed" + IntToStr(i));
        }
        std::vector<std::u16string> nodes;
        for (int32_t i = 0; i < data->ActionCount(); ++i) {
            const auto* info = dynamic_cast<const TOTLFDebugInfo*>(data->Action(i));
            if (info != nullptr && info->MessageType() == TOTLFDebugMessageType::dmtPlain) {
                nodes.push_back(info->DisplayName());
            }
        }
        std::vector<std::u16string> records;
        for (const TOTLFDebugRecord& record : data->Records()) {
            if (record.Kind == TOTLFDebugRecordKind::drkPlain) {
                records.push_back(record.Text);
            }
        }
        EXPECT_EQ(nodes, shown);
        EXPECT_EQ(records, shown);
        for (const auto& [glyph, name] : names) {
            glyph->SetName(name);
        }
    }
}

} // namespace QM_UNITY_ID
