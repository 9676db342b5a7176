// The VOLT source writer and the writer front end: golden texts of small feature sets built here (the
// document sections, every rule kind, the contextual lookups and what VOLT cannot hold), the class
// names given back on every exit, and the front end's choice of writer.
#include "languages/writers/volt_writer.h"

#include "languages/writers/source_writer_front.h"
#include "layout/shaping_test_font.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/gpos_values.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/mark_anchor_pairs.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Builds small feature sets over nine glyphs and writes them with the VOLT writer. The helpers
// return plain pointers to objects that the feature set owns, so they stay usable while the set
// holds them.
class VOLTWriter : public ::testing::Test {
protected:
    VOLTWriter() {
        // The order fixes the glyph IDs of the expected texts, from a as 0 to q"uote as 8, so new
        // names belong at the end. The last two names carry a blank and a double quote for the
        // quoting rules.
        for (const char16_t* name : {u"a", u"b", u"c", u"f", u"i", u"f_i", u"acute", u"x y", u"q\"uote"}) {
            // With -1 no code point is attached and the type is left unassigned, which is why c is
            // later written with neither UNICODE nor TYPE.
            F.Add(name, -1, 500, TGlyphOpenTypeType::gotUnassigned);
        }
    }
    TOpenTypeFeatureSet* Set() { return F.Font.FeatureSet(); }
    // The class of a single glyph. It is written as GLYPH where it is used and gets no group
    // definition.
    TGlyphClass* One(const std::u16string& aName) { return Set()->GlyphClasses()->ForceByGlyph(F.G(aName)); }
    // A named class, written as GROUP where it is used and defined by a DEF_GROUP section.
    TGlyphClass* Class(const std::u16string& aName, const std::vector<std::u16string>& aGlyphs) {
        std::unique_ptr<TGlyphClass> glyphClass =
            Set()->GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsFont, aName);
        for (const std::u16string& glyph : aGlyphs) {
            glyphClass->AddGlyphByID(F.G(glyph)->GlyphIndex());
        }
        // The pointer has to be taken before the move, which leaves the unique_ptr null.
        TGlyphClass* result = glyphClass.get();
        Set()->GlyphClasses()->Add(std::move(glyphClass));
        return result;
    }
    // aKind uses the same numbers the lookup reports, for instance 1 for single positioning, 11
    // for single substitution and 15 for a contextual substitution. Lookups are numbered in the
    // order of these calls, and some tests fetch them by that index.
    TAbstractFeatureSetLookup* Lookup(int32_t aKind, const std::u16string& aName) {
        TAbstractFeatureSetLookup* lookup = Set()->AddLookup(aKind);
        lookup->SetName(aName);
        return lookup;
    }
    // The cast is unchecked: T must fit the kind the lookup was made with. An empty name takes the
    // overload that leaves the naming to the lookup.
    template <class T> T* Sub(TAbstractFeatureSetLookup* aLookup, const std::u16string& aName = u"") {
        return static_cast<T*>(aName.empty() ? aLookup->AddSubTable() : aLookup->AddSubTable(aName));
    }
    // Adds one substitution item to aSub, so a second call on the same subtable gives a second
    // item. The subtable must be of a simple substitution kind (11 to 14) because of the unchecked
    // cast at the end.
    void Simple(TAbstractFeatureSetLookupSub* aSub, std::vector<TGlyphClass*> aInput,
                std::vector<TGlyphClass*> aOutput) {
        auto item = std::make_unique<TGSUBSimpleItem>(Set());
        for (TGlyphClass* c : aInput) {
            item->Input().Add(c);
        }
        for (TGlyphClass* c : aOutput) {
            item->Output().Add(c);
        }
        static_cast<TAbstractGSUBSimpleLookupSub*>(aSub)->Items().Add(std::move(item));
    }
    // A context rule: backtrack in text order, input, lookahead, and (lookup, sequence) records.
    TContextRule* Rule(TAbstractFeatureSetLookupSub* aSub, std::vector<TGlyphClass*> aBackTrack,
                       std::vector<TGlyphClass*> aInput, std::vector<TGlyphClass*> aLookAhead,
                       std::vector<std::pair<TAbstractFeatureSetLookup*, int32_t>> aRecords) {
        auto rule = std::make_unique<TContextRule>(Set());
        // The model holds the backtrack from the input outwards. Given b, c in text order, c is
        // stored first, and the writer turns the list round again to write LEFT b, LEFT c.
        for (auto it = aBackTrack.rbegin(); it != aBackTrack.rend(); ++it) {
            rule->BackTrack().Add(*it);
        }
        for (TGlyphClass* c : aInput) {
            rule->Input().Add(c);
        }
        for (TGlyphClass* c : aLookAhead) {
            rule->LookAhead().Add(c);
        }
        // Each record names a lookup and the position in the input it applies to, counted from 0.
        // A rule with no records is an exception.
        for (const auto& [lookup, sequence] : aRecords) {
            rule->SubstTables().Add(lookup, sequence);
        }
        // Taken before the rule is moved into the subtable, which owns it from then on.
        TContextRule* result = rule.get();
        static_cast<TAbstractContextBaseLookupSub*>(aSub)->Rules().Add(std::move(rule));
        return result;
    }
    // A feature of the lookups; with aInScript also in the default language of latn.
    TOpenTypeFeature* Feature(const char (&aTag)[5], const std::u16string& aName,
                              std::vector<TAbstractFeatureSetLookup*> aLookups, bool aInScript = true) {
        // The parameter type const char (&)[5] accepts just four characters and the terminator, so
        // a tag of the wrong length does not compile.
        TOpenTypeFeature* feature = Set()->AddFeature(TOpenTypeFeatureTagRec(FeatureTag(aTag)));
        feature->SetName(aName);
        for (TAbstractFeatureSetLookup* lookup : aLookups) {
            feature->Lookups()->Add(lookup);
        }
        // Tests that place the feature under a language of their own pass false; otherwise it
        // would be listed under the default language too.
        if (aInScript) {
            Set()
                ->AddScript(TOpenTypeScriptTag(ScriptTag("latn")))
                ->ForceLanguage(DefaultLanguageTag)
                ->Features()
                ->Add(feature);
        }
        return feature;
    }
    std::string Write() {
        // A new writer per call, so the text starts empty however often a test writes the same
        // set.
        TVOLTDecompiler writer(Set(), u"", u"");
        return Utf16ToUtf8(writer.DecompileAll());
    }
    // The lookups written one after the other, each alone.
    std::string WriteLookups(const std::vector<TAbstractFeatureSetLookup*>& aLookups) {
        TVOLTDecompiler writer(Set(), u"", u"");
        std::string text;
        for (TAbstractFeatureSetLookup* lookup : aLookups) {
            // Assigned and not appended: the writer adds each lookup to the text it already holds
            // and returns the whole of it, so the last result contains all of them.
            text = Utf16ToUtf8(writer.DecompileLookup(lookup));
        }
        return text;
    }
    // The part of the text from the first line starting with aFrom up to before the line starting
    // with aTo.
    static std::string Between(const std::string& aText, const std::string& aFrom, const std::string& aTo) {
        const size_t from = aText.find(aFrom);
        // When aFrom is missing this search starts at npos and finds nothing, and the next line
        // returns an empty string.
        const size_t to = aText.find("\r\n" + aTo, from);
        // When aTo is missing, to is npos and the count is huge, so substr runs to the end of the
        // text. Otherwise the break before aTo is left out of the result.
        return from == std::string::npos ? std::string() : aText.substr(from, to - from);
    }

    // Holds the font and its default master. As a member it is complete before the constructor
    // body above adds the glyphs.
    qm::layout_test::TShapingTestFont F;
};

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

TEST_F(VOLTWriter, DocumentGolden) {
    // Glyph definitions: code points, types and component counts.
    F.G(u"a")->SetOTType(TGlyphOpenTypeType::gotBase);
    // A single code point is written in decimal, UNICODE 97.
    F.Font.AddCharacter(97, F.G(u"a")->GlyphIndex());
    // Two code points on one glyph change the form: 65 and 193 become the list "U+0041,U+00C1".
    F.Font.AddCharacter(65, F.G(u"b")->GlyphIndex());
    F.Font.AddCharacter(193, F.G(u"b")->GlyphIndex());
    F.G(u"f_i")->SetOTType(TGlyphOpenTypeType::gotLigature);
    // A component count of 1 is not written, so f_i gets just its type, whereas the 3 given to f
    // appears as COMPONENTS 3.
    F.G(u"f_i")->SetLigaCompCount(1);
    F.G(u"f")->SetOTType(TGlyphOpenTypeType::gotLigature);
    F.G(u"f")->SetLigaCompCount(3);
    F.G(u"acute")->SetOTType(TGlyphOpenTypeType::gotMark);
    F.G(u"i")->SetOTType(TGlyphOpenTypeType::gotComponent);

    // Two classes whose names differ only in case; the second is renamed for the run.
    TGlyphClass* caps = Class(u"Caps", {u"a", u"b"});
    // Being the second of the pair, this one gives way: it is written as caps_1 wherever it is
    // used, in the group section and inside the lookup.
    TGlyphClass* lower = Class(u"caps", {u"c", u"f"});
    // Puts a single-glyph class among the named ones; the expected group section has no entry for
    // it.
    One(u"i");

    // A lookup only a contextual lookup calls gets no definition of its own.
    TAbstractFeatureSetLookup* called = Lookup(11, u"called");
    Simple(Sub<TAbstractFeatureSetLookupSub>(called), {lower}, {caps});
    TAbstractFeatureSetLookup* context = Lookup(15, u"ctx");
    // The rule supplies the context, a before the input. The substitution written inside ctx is
    // taken from called: caps_1 with Caps.
    Rule(Sub<TAbstractFeatureSetLookupSub>(context), {One(u"a")}, {lower}, {}, {{called, 0}});
    TAbstractFeatureSetLookup* single = Lookup(11, u"single");
    Simple(Sub<TAbstractFeatureSetLookupSub>(single), {One(u"a")}, {One(u"b")});

    // Not put into a script here, since the languages are set up by hand below.
    TOpenTypeFeature* calt = Feature("calt", u"Contextual", {context, single}, false);
    // A feature without lookups keeps its definition, with an empty line where the list would be.
    TOpenTypeFeature* liga = Feature("liga", u"Ligatures", {}, false);
    TOpenTypeFeatureScript* latn = Set()->AddScript(TOpenTypeScriptTag(ScriptTag("latn")));
    // Each language gets a different feature, so the text shows that features are written under
    // their own language, with "dflt" as the tag of the default one.
    latn->ForceLanguage(DefaultLanguageTag)->Features()->Add(calt);
    latn->ForceLanguage(ScriptTag("TRK "))->Features()->Add(liga);

    // Anchors: a base anchor with both coordinates, one at (0, 0), a null one and a mark anchor.
    TAnchorClass* top = Set()->AnchorClasses()->ForceClass(u"top");
    // The third argument tells mark anchors from base anchors; a mark's class name is written with
    // MARK_ in front.
    TOTGPOSAnchor* base = Set()->Anchors()->ForceAnchor(F.G(u"b"), top, false, 0, F.Default);
    base->fXCoord = 250;
    base->fYCoord = 700;
    // Coordinates of 0 are left out, so this anchor ends up as an empty POS END_POS.
    Set()->Anchors()->ForceAnchor(F.G(u"a"), top, false, 0, F.Default);
    // The null anchor is written exactly like the one at (0, 0), so the text does not tell the two
    // apart.
    Set()->Anchors()->ForceAnchor(F.G(u"x y"), top, false, 0, F.Default)->fIsNULL = true;
    // Each coordinate is judged by itself: here DY alone is written, and for the next anchor DX
    // alone.
    Set()->Anchors()->ForceAnchor(F.G(u"acute"), top, true, 0, F.Default)->fYCoord = -20;
    Set()->Anchors()->ForceAnchor(F.G(u"q\"uote"), top, false, 0, F.Default)->fXCoord = 5;

    // Anchors come out by glyph ID and not in the order they were made: a precedes b. Their
    // component is counted from 1, and their glyph name is quoted only for the name with a blank.
    // A name with a double quote is still written, behind an explanatory line in both sections.
    EXPECT_EQ(Write(),
              "DEF_GLYPH \"a\" ID 0 UNICODE 97 TYPE BASE END_GLYPH\r\n"
              "DEF_GLYPH \"b\" ID 1 UNICODEVALUES \"U+0041,U+00C1\" END_GLYPH\r\n"
              "DEF_GLYPH \"c\" ID 2 END_GLYPH\r\n"
              "DEF_GLYPH \"f\" ID 3 TYPE LIGATURE COMPONENTS 3 END_GLYPH\r\n"
              "DEF_GLYPH \"i\" ID 4 TYPE COMPONENT END_GLYPH\r\n"
              "DEF_GLYPH \"f_i\" ID 5 TYPE LIGATURE END_GLYPH\r\n"
              "DEF_GLYPH \"acute\" ID 6 TYPE MARK END_GLYPH\r\n"
              "DEF_GLYPH \"x y\" ID 7 END_GLYPH\r\n"
              "Bummer; VOLT does not support double quotes in names: q\"uote\r\n"
              "DEF_GLYPH \"q\"uote\" ID 8 END_GLYPH\r\n"
              "\r\n"
              "DEF_SCRIPT NAME \"Latin\" TAG \"latn\"\r\n"
              "DEF_LANGSYS NAME \"Default\" TAG \"dflt\"\r\n"
              "DEF_FEATURE NAME \"Contextual\" TAG \"calt\"\r\n"
              " LOOKUP \"ctx\" LOOKUP \"single\"\r\n"
              "END_FEATURE\r\n"
              "END_LANGSYS\r\n"
              "DEF_LANGSYS NAME \"Turkish\" TAG \"TRK \"\r\n"
              "DEF_FEATURE NAME \"Ligatures\" TAG \"liga\"\r\n"
              "\r\n"
              "END_FEATURE\r\n"
              "END_LANGSYS\r\n"
              "END_SCRIPT\r\n"
              "\r\n"
              "DEF_GROUP \"Caps\"\r\n"
              "  ENUM GLYPH \"a\" GLYPH \"b\" END_ENUM\r\n"
              "END_GROUP\r\n"
              "DEF_GROUP \"caps_1\"\r\n"
              "  ENUM GLYPH \"c\" GLYPH \"f\" END_ENUM\r\n"
              "END_GROUP\r\n"
              "\r\n"
              "DEF_LOOKUP \"ctx\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "IN_CONTEXT\r\n"
              "LEFT GLYPH \"a\"\r\n"
              "END_CONTEXT\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GROUP \"caps_1\"\r\n"
              "WITH GROUP \"Caps\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION\r\n"
              "DEF_LOOKUP \"single\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GLYPH \"a\"\r\n"
              "WITH GLYPH \"b\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION\r\n"
              "DEF_ANCHOR \"top\" ON 0 GLYPH a COMPONENT 1 AT POS END_POS END_ANCHOR\r\n"
              "DEF_ANCHOR \"top\" ON 1 GLYPH b COMPONENT 1 AT POS DX 250 DY 700 END_POS END_ANCHOR\r\n"
              "DEF_ANCHOR \"MARK_top\" ON 6 GLYPH acute COMPONENT 1 AT POS DY -20 END_POS END_ANCHOR\r\n"
              "DEF_ANCHOR \"top\" ON 7 GLYPH \"x y\" COMPONENT 1 AT POS END_POS END_ANCHOR\r\n"
              "Bummer; VOLT does not support double quotes in names: q\"uote\r\n"
              "DEF_ANCHOR \"top\" ON 8 GLYPH q\"uote COMPONENT 1 AT POS DX 5 END_POS END_ANCHOR\r\n"
              "COMPILER_USEEXTENSIONLOOKUPS\r\n"
              "END");
    // The run gives the class its name back.
    EXPECT_EQ(Utf16ToUtf8(lower->Name()), "caps");
    // The first of the two keeps its name during the run as well, as its DEF_GROUP line shows.
    EXPECT_EQ(Utf16ToUtf8(caps->Name()), "Caps");
}

// Without classes and scripts one empty line still parts the glyph definitions from the rest.
TEST_F(VOLTWriter, AnEmptySetHasTheGlyphsAndTheClosingLines) {
    // A font of its own, since the fixture's nine glyphs would all appear in the text.
    TFontContainer font;
    font.AddGlyph()->fName = u".notdef";
    TVOLTDecompiler writer(font.FeatureSet(), u"", u"");
    EXPECT_EQ(Utf16ToUtf8(writer.DecompileAll()), "DEF_GLYPH \".notdef\" ID 0 END_GLYPH\r\n"
                                                  "\r\n"
                                                  "COMPILER_USEEXTENSIONLOOKUPS\r\n"
                                                  "END");
}

// A writer whose single positioning raises part way.
class TRaisingVOLTDecompiler : public TVOLTDecompiler {
public:
    using TVOLTDecompiler::TVOLTDecompiler;

protected:
    // Lookups are written after the groups, so the temporary class names are in force when this
    // raises.
    void DecompileGPOSSingle(TAbstractFeatureSetLookupSub*, int32_t) override {
        throw EListError(u"damaged list");
    }
};

TEST_F(VOLTWriter, ClassNamesComeBackWhenWritingRaises) {
    // Three spellings of one name, so that the suffix has to count on: the second class becomes
    // MARKS_1 and the third marks_2, each keeping its own case.
    TGlyphClass* first = Class(u"Marks", {u"a"});
    TGlyphClass* second = Class(u"MARKS", {u"b"});
    TGlyphClass* third = Class(u"marks", {u"c"});
    // While a run lasts the names are unique without regard to case.
    const std::string text = Write();
    for (const char* group :
         {"DEF_GROUP \"Marks\"\r\n", "DEF_GROUP \"MARKS_1\"\r\n", "DEF_GROUP \"marks_2\"\r\n"}) {
        // The text is added to the failure message because a missing group says little by itself.
        EXPECT_NE(text.find(group), std::string::npos) << group << text;
    }
    // Added after the first run. An empty subtable is enough, since the overridden operation
    // raises without looking at it.
    Sub<TGPOSSingleLookupSub>(Lookup(1, u"single"));
    TRaisingVOLTDecompiler writer(Set(), u"", u"");
    // The exception has to reach the caller unchanged, and the names must be restored on the way
    // out.
    EXPECT_THROW(writer.DecompileAll(), EListError);
    EXPECT_EQ(Utf16ToUtf8(first->Name()), "Marks");
    EXPECT_EQ(Utf16ToUtf8(second->Name()), "MARKS");
    EXPECT_EQ(Utf16ToUtf8(third->Name()), "marks");
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

TEST_F(VOLTWriter, RulesGolden) {
    // A class used below both as filter, as lookahead and as the marks of an attachment.
    TGlyphClass* marks = Class(u"marks", {u"acute"});
    TGlyphClass* bases = Class(u"bases", {u"a", u"b"});

    // Single positioning: the y advance cannot be written and says so in the middle of its line.
    TAbstractFeatureSetLookup* single = Lookup(1, u"single");
    // The flags show up in the first line of the lookup: DIRECTION RTL for the first, SKIP_BASE
    // for the two that ignore glyphs.
    single->SetFlags(lfRightToLeft | lfIgnoreBaseGlyphs | lfIgnoreLigatures);
    // The filter class turns the marks part into PROCESS_MARKS MARK_GLYPH_SET "marks".
    single->SetFilterClass(marks);
    auto* singleSub = Sub<TGPOSSingleLookupSub>(single);
    // Glyph, x advance, y advance, x placement. The row for a gives ADV 50 and the complaint, b
    // gives DX -5, and c, all zero, still gets its line with an empty POS.
    for (const auto& [glyph, xAdvance, yAdvance, xPlacement] :
         {std::tuple{u"a", 50, 10, 0}, std::tuple{u"b", 0, 0, -5}, std::tuple{u"c", 0, 0, 0}}) {
        auto item = std::make_unique<TGPOSSingle>(Set(), One(glyph));
        // Values are held per master; the writer's numbers come from the default master set here.
        TOTGPOSValue* value = item->Layers().AddMaster(F.Default)->Value();
        value->fXAdvance = static_cast<int16_t>(xAdvance);
        value->fYAdvance = static_cast<int16_t>(yAdvance);
        value->fXPlacement = static_cast<int16_t>(xPlacement);
        singleSub->Items().Add(std::move(item));
    }

    // Pairs of classes: format 2; a first class of equal glyphs counts once.
    TAbstractFeatureSetLookup* pairs = Lookup(2, u"kern");
    // Written as SKIP_MARKS, against PROCESS_MARKS ALL for a lookup without flags.
    pairs->SetFlags(lfIgnoreMarks);
    auto* pairSub = Sub<TGPOSPairLookupSub>(pairs);
    // The class "same" holds the glyphs of bases and so shares its number. The firsts are bases =
    // 1 and i = 2, the seconds c = 1 and f = 2, which gives the cells 1 1 at -20, 1 2 at -30 and 2
    // 1 at 15. No pair fills 2 2, and no line is written for it.
    for (const auto& [first, second, value] :
         {std::tuple{bases, One(u"c"), -20}, std::tuple{Class(u"same", {u"a", u"b"}), One(u"f"), -30},
          std::tuple{One(u"i"), One(u"c"), 15}}) {
        auto pair = std::make_unique<TGPOSPair>(Set(), first, second);
        // Only the first glyph of the pair gets a value, so the second POS of each line is empty.
        pair->fLayersFirst->AddMaster(F.Default)->Value()->fXAdvance = static_cast<int16_t>(value);
        pair->fLayersSecond->AddMaster(F.Default);
        pairSub->Items().Add(std::move(pair));
    }

    // Cursive attachment: exits from the base side, entries from the mark side.
    auto* cursiveSub = Sub<TGPOSCursiveLookupSub>(Lookup(7, u"cursive"));
    // Bases become the EXIT line and marks the ENTER line.
    cursiveSub->Bases().Add(One(u"a"));
    cursiveSub->Marks().Add(bases);

    // Mark to base.
    TAnchorClass* top = Set()->AnchorClasses()->ForceClass(u"top");
    auto* markSub = Sub<TGPOSMarkToXXXLookupSub>(Lookup(3, u"mark"));
    markSub->Marks().Add(marks);
    // Ties the mark class to the anchor class; the result is TO GROUP "marks" AT ANCHOR "top".
    markSub->Pairs().ForceAnchor(marks, top);
    // Both base entries end up on the one ATTACH line, a group and a single glyph side by side.
    markSub->Bases().Add(bases);
    markSub->Bases().Add(One(u"f_i"));

    // Substitutions: an item without output is left out; alternates give one SUB per output.
    TAbstractFeatureSetLookup* multiple = Lookup(12, u"multiple");
    Simple(Sub<TAbstractFeatureSetLookupSub>(multiple), {One(u"f_i")}, {One(u"f"), One(u"i")});
    // Goes into the subtable made on the line before, as its second item. Its input is a, and no
    // SUB for a appears under "multiple".
    Simple(multiple->SubTables().Items(0), {One(u"a")}, {});
    TAbstractFeatureSetLookup* ligature = Lookup(14, u"ligature");
    Simple(Sub<TAbstractFeatureSetLookupSub>(ligature), {One(u"f"), One(u"i")}, {One(u"f_i")});
    TAbstractFeatureSetLookup* alternate = Lookup(13, u"alternate");
    // The same input with b and c as output gives two SUB blocks, in the order of the outputs.
    Simple(Sub<TAbstractFeatureSetLookupSub>(alternate), {One(u"a")}, {One(u"b"), One(u"c")});

    // Reverse chaining with a single substitution, and with a ligature substitution it cannot call.
    TAbstractFeatureSetLookup* singleSubst = Lookup(11, u"singlesubst");
    Simple(Sub<TAbstractFeatureSetLookupSub>(singleSubst), {One(u"a")}, {One(u"b")});
    TAbstractFeatureSetLookup* reverse = Lookup(17, u"reverse");
    // A reverse chaining subtable holds one rule of its own, so it is filled in place through a
    // reference and nothing is handed over.
    TContextRule& reverseRule = Sub<TGSUBRevChainingContextLookupSub>(reverse)->Rule();
    // Added directly and not through Rule, so the order is the stored one: b stands next to the
    // input, and the text reads LEFT c, LEFT b.
    reverseRule.BackTrack().Add(One(u"b"));
    reverseRule.BackTrack().Add(One(u"c"));
    reverseRule.LookAhead().Add(marks);
    // The rule itself is given no input here; the SUB and WITH lines come from the called lookup.
    reverseRule.SubstTables().Add(singleSubst, 0);
    TAbstractFeatureSetLookup* badReverse = Lookup(17, u"badreverse");
    // The called lookup is of kind 14. The explanation ends the text, with no END_SUBSTITUTION
    // after it, which is why this lookup is written last.
    Sub<TGSUBRevChainingContextLookupSub>(badReverse)->Rule().SubstTables().Add(ligature, 0);

    // Items 2 and 3 are the cursive and the mark lookup, which have no variable of their own. The
    // indices follow the order of creation, so a lookup added above them would shift both.
    EXPECT_EQ(WriteLookups({single, pairs, Set()->Lookups()->Items(2), Set()->Lookups()->Items(3), multiple,
                            ligature, alternate, reverse, badReverse}),
              "DEF_LOOKUP \"single\" SKIP_BASE PROCESS_MARKS MARK_GLYPH_SET \"marks\" DIRECTION RTL\r\n"
              "AS_POSITION\r\n"
              "ADJUST_SINGLE\r\n"
              " GLYPH \"a\" BY POS ADV 50Bummer; no support for YAdvance END_POS\r\n"
              " GLYPH \"b\" BY POS DX -5 END_POS\r\n"
              " GLYPH \"c\" BY POS END_POS\r\n"
              "END_ADJUST\r\n"
              "END_POSITION\r\n"
              "DEF_LOOKUP \"kern_PPF2\" PROCESS_BASE SKIP_MARKS DIRECTION LTR\r\n"
              "AS_POSITION\r\n"
              "ADJUST_PAIR\r\n"
              " FIRST GROUP \"bases\"\r\n"
              " FIRST GLYPH \"i\"\r\n"
              " SECOND GLYPH \"c\"\r\n"
              " SECOND GLYPH \"f\"\r\n"
              " 1 1 BY POS ADV -20 END_POS POS END_POS\r\n"
              " 1 2 BY POS ADV -30 END_POS POS END_POS\r\n"
              " 2 1 BY POS ADV 15 END_POS POS END_POS\r\n"
              "END_ADJUST\r\n"
              "END_POSITION\r\n"
              "DEF_LOOKUP \"cursive\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "AS_POSITION\r\n"
              "ATTACH_CURSIVE\r\n"
              "EXIT GLYPH \"a\"\r\n"
              "ENTER GROUP \"bases\"\r\n"
              "END_ATTACH\r\n"
              "END_POSITION\r\n"
              "DEF_LOOKUP \"mark\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "AS_POSITION\r\n"
              "ATTACH GROUP \"bases\" GLYPH \"f_i\"\r\n"
              "TO GROUP \"marks\" AT ANCHOR \"top\"\r\n"
              "END_ATTACH\r\n"
              "END_POSITION\r\n"
              "DEF_LOOKUP \"multiple\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GLYPH \"f_i\"\r\n"
              "WITH GLYPH \"f\" GLYPH \"i\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION\r\n"
              "DEF_LOOKUP \"ligature\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GLYPH \"f\" GLYPH \"i\"\r\n"
              "WITH GLYPH \"f_i\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION\r\n"
              "DEF_LOOKUP \"alternate\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GLYPH \"a\"\r\n"
              "WITH GLYPH \"b\"\r\n"
              "END_SUB\r\n"
              "SUB GLYPH \"a\"\r\n"
              "WITH GLYPH \"c\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION\r\n"
              "DEF_LOOKUP \"reverse\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR REVERSAL\r\n"
              "IN_CONTEXT\r\n"
              "LEFT GLYPH \"c\"\r\n"
              "LEFT GLYPH \"b\"\r\n"
              "RIGHT GROUP \"marks\"\r\n"
              "END_CONTEXT\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GLYPH \"a\"\r\n"
              "WITH GLYPH \"b\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION\r\n"
              "DEF_LOOKUP \"badreverse\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR REVERSAL\r\n"
              "AS_SUBSTITUTION\r\n"
              "Reverse chaining context substitution requires a single substitution lookup");
}

// Every subtable is a lookup of its own: numbered after a backslash, unless its name already holds
// the lookup's name and a backslash; features list them all.
TEST_F(VOLTWriter, SubtablesAreLookupsOfTheirOwn) {
    TAbstractFeatureSetLookup* numbered = Lookup(11, u"smcp");
    TAbstractFeatureSetLookup* named = Lookup(11, u"case");
    // Three unnamed subtables give smcp\1 to smcp\3: the numbers start at 1, unlike the subtable
    // index.
    for (int32_t i = 0; i < 3; ++i) {
        Simple(Sub<TAbstractFeatureSetLookupSub>(numbered), {One(u"a")}, {One(u"b")});
    }
    // These names already have the form lookup, backslash, rest, and are taken over as they are: 3
    // and 7 are not renumbered to 1 and 2.
    Simple(Sub<TAbstractFeatureSetLookupSub>(named, u"case\\3"), {One(u"a")}, {One(u"c")});
    Simple(Sub<TAbstractFeatureSetLookupSub>(named, u"case\\7"), {One(u"b")}, {One(u"c")});
    // A pair subtable of glyph pairs is format 1.
    auto* pairSub = Sub<TGPOSPairLookupSub>(Lookup(2, u"kern"));
    // One glyph on each side makes this format 1, against format 2 for the pairs of classes above;
    // the ending _PPF1 records it. As the only subtable it gets no number.
    auto pair = std::make_unique<TGPOSPair>(Set(), One(u"a"), One(u"b"));
    pair->fLayersFirst->AddMaster(F.Default)->Value()->fXAdvance = -5;
    pair->fLayersSecond->AddMaster(F.Default);
    pairSub->Items().Add(std::move(pair));
    // Item 2 is the kern lookup, the third one made in this test.
    Feature("smcp", u"smcp", {numbered, named, Set()->Lookups()->Items(2)});
    const std::string text = Write();
    // The feature lists every written lookup, in the order of its lookups and, within one, of its
    // subtables.
    EXPECT_NE(text.find("\r\n LOOKUP \"smcp\\1\" LOOKUP \"smcp\\2\" LOOKUP \"smcp\\3\" LOOKUP \"case\\3\" "
                        "LOOKUP \"case\\7\" LOOKUP \"kern_PPF1\"\r\n"),
              std::string::npos)
        << text;
    // Shows one of the numbered lookups in full: each repeats the complete definition with its own
    // header and end.
    EXPECT_EQ(Between(text, "DEF_LOOKUP \"smcp\\2\"", "DEF_LOOKUP \"smcp\\3\""),
              "DEF_LOOKUP \"smcp\\2\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GLYPH \"a\"\r\n"
              "WITH GLYPH \"b\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION");
    for (const char* name : {"smcp\\1", "smcp\\3", "case\\3", "case\\7", "kern_PPF1"}) {
        // The closing quote and blank are part of the search, so a longer name with the same
        // beginning would not pass.
        EXPECT_NE(text.find("\r\nDEF_LOOKUP \"" + std::string(name) + "\" "), std::string::npos) << name;
    }
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// VOLT refuses a feature naming a lookup twice (our compiler too: "Duplicate reference to lookup"); the
// feature applies it once, so it is written once, at its first place.
TEST_F(VOLTWriter, ALookupAFeatureListsTwiceIsWrittenOnce) {
    TAbstractFeatureSetLookup* single = Lookup(11, u"sc");
    Simple(Sub<TAbstractFeatureSetLookupSub>(single), {One(u"a")}, {One(u"b")});
    TAbstractFeatureSetLookup* context = Lookup(15, u"ctx");
    // Makes sc a lookup that is called but not listed by the feature itself.
    Rule(Sub<TAbstractFeatureSetLookupSub>(context), {One(u"c")}, {One(u"a")}, {}, {{single, 0}});
    TAbstractFeatureSetLookup* other = Lookup(11, u"other");
    Simple(Sub<TAbstractFeatureSetLookupSub>(other), {One(u"b")}, {One(u"c")});
    // Five entries with two different lookups. Keeping the first place of each gives ctx, other.
    Feature("calt", u"calt", {context, other, context, other, context});
    const std::string text = Write();
    // END_FEATURE is part of the search text, so any further reference after "other" would make it
    // fail.
    EXPECT_NE(text.find("\r\n LOOKUP \"ctx\" LOOKUP \"other\"\r\nEND_FEATURE"), std::string::npos) << text;
}

TEST_F(VOLTWriter, ContextualLookupsGolden) {
    // Called by several rules below but absent from the feature, so its substitution appears
    // inside its callers and not as a lookup.
    TAbstractFeatureSetLookup* called = Lookup(11, u"called");
    Simple(Sub<TAbstractFeatureSetLookupSub>(called), {One(u"a")}, {One(u"b")});
    TAbstractFeatureSetLookup* kerning = Lookup(1, u"kerning");
    auto* singleSub = Sub<TGPOSSingleLookupSub>(kerning);
    auto item = std::make_unique<TGPOSSingle>(Set(), One(u"a"));
    // The value each rule of "two" carries inside itself as ADV 30.
    item->Layers().AddMaster(F.Default)->Value()->fXAdvance = 30;
    singleSub->Items().Add(std::move(item));

    // One rule: the lookup's own name; no context block without backtrack and lookahead.
    TAbstractFeatureSetLookup* one = Lookup(15, u"one");
    // With nothing on either side the text goes straight from the header to AS_SUBSTITUTION.
    Rule(Sub<TAbstractFeatureSetLookupSub>(one), {}, {One(u"a")}, {}, {{called, 0}});
    // Two rules under an uninformative subtable name: numbered after a backslash.
    TAbstractFeatureSetLookup* two = Lookup(5, u"two");
    TAbstractFeatureSetLookupSub* twoSub = Sub<TAbstractFeatureSetLookupSub>(two);
    // Backtrack alone for this rule and lookahead alone for the next, so each IN_CONTEXT block
    // shows one side: LEFT b, LEFT c and then RIGHT f.
    Rule(twoSub, {One(u"b"), One(u"c")}, {One(u"a")}, {}, {{kerning, 0}});
    Rule(twoSub, {}, {One(u"a")}, {One(u"f")}, {{kerning, 0}});
    // An exception followed by a rule of the same input: one lookup.
    TAbstractFeatureSetLookup* except = Lookup(15, u"except");
    TAbstractFeatureSetLookupSub* exceptSub = Sub<TAbstractFeatureSetLookupSub>(except);
    // No records, so this rule says where nothing is to happen and becomes the EXCEPT_CONTEXT
    // block.
    Rule(exceptSub, {One(u"f")}, {One(u"a")}, {}, {});
    // The input a matches that of the exception, which lets both share one definition: first the
    // exception, then the context with its substitution.
    Rule(exceptSub, {One(u"c")}, {One(u"a")}, {}, {{called, 0}});
    // Subtables named after the VOLT lookups they came from, one with a number the compiler added.
    TAbstractFeatureSetLookup* named = Lookup(15, u"named");
    // The _2 is dropped and the lookup is written as named\x; a name without such an ending, like
    // named\y, stays as it is.
    Rule(Sub<TAbstractFeatureSetLookupSub>(named, u"named\\x_2"), {}, {One(u"a")}, {One(u"c")},
         {{called, 0}});
    Rule(Sub<TAbstractFeatureSetLookupSub>(named, u"named\\y"), {}, {One(u"b")}, {One(u"c")}, {{called, 0}});
    // A contextual lookup without rules has neither a definition nor a reference.
    TAbstractFeatureSetLookup* none = Lookup(15, u"none");
    // The subtable exists but holds no rule, so there is nothing to define.
    Sub<TAbstractFeatureSetLookupSub>(none);
    // The empty lookup is listed on purpose: a reference to a lookup without a definition would
    // show in the feature's line.
    Feature("calt", u"calt", {one, two, except, named, none});

    const std::string text = Write();
    // Six references for five lookups: "two" and "named" give two each and "none" gives nothing.
    // The break right after named\y closes the list.
    EXPECT_NE(text.find("\r\n LOOKUP \"one\" LOOKUP \"two\\1\" LOOKUP \"two\\2\" LOOKUP \"except\" LOOKUP "
                        "\"named\\x\" LOOKUP \"named\\y\"\r\n"),
              std::string::npos)
        << text;
    // Here npos is the wanted result: the three definitions must be absent.
    EXPECT_EQ(text.find("DEF_LOOKUP \"none\""), std::string::npos);
    EXPECT_EQ(text.find("DEF_LOOKUP \"called\""), std::string::npos);
    EXPECT_EQ(text.find("DEF_LOOKUP \"kerning\""), std::string::npos);
    // The set has no anchors, so the end mark is not found and the part runs to the end of the
    // text. The comparison therefore covers the closing lines too.
    EXPECT_EQ(Between(text, "DEF_LOOKUP \"one\"", "DEF_ANCHOR"),
              "DEF_LOOKUP \"one\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GLYPH \"a\"\r\n"
              "WITH GLYPH \"b\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION\r\n"
              "DEF_LOOKUP \"two\\1\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "IN_CONTEXT\r\n"
              "LEFT GLYPH \"b\"\r\n"
              "LEFT GLYPH \"c\"\r\n"
              "END_CONTEXT\r\n"
              "AS_POSITION\r\n"
              "ADJUST_SINGLE\r\n"
              " GLYPH \"a\" BY POS ADV 30 END_POS\r\n"
              "END_ADJUST\r\n"
              "END_POSITION\r\n"
              "DEF_LOOKUP \"two\\2\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "IN_CONTEXT\r\n"
              "RIGHT GLYPH \"f\"\r\n"
              "END_CONTEXT\r\n"
              "AS_POSITION\r\n"
              "ADJUST_SINGLE\r\n"
              " GLYPH \"a\" BY POS ADV 30 END_POS\r\n"
              "END_ADJUST\r\n"
              "END_POSITION\r\n"
              "DEF_LOOKUP \"except\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "EXCEPT_CONTEXT\r\n"
              "LEFT GLYPH \"f\"\r\n"
              "END_CONTEXT\r\n"
              "IN_CONTEXT\r\n"
              "LEFT GLYPH \"c\"\r\n"
              "END_CONTEXT\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GLYPH \"a\"\r\n"
              "WITH GLYPH \"b\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION\r\n"
              "DEF_LOOKUP \"named\\x\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "IN_CONTEXT\r\n"
              "RIGHT GLYPH \"c\"\r\n"
              "END_CONTEXT\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GLYPH \"a\"\r\n"
              "WITH GLYPH \"b\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION\r\n"
              "DEF_LOOKUP \"named\\y\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "IN_CONTEXT\r\n"
              "RIGHT GLYPH \"c\"\r\n"
              "END_CONTEXT\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GLYPH \"a\"\r\n"
              "WITH GLYPH \"b\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION\r\n"
              "COMPILER_USEEXTENSIONLOOKUPS\r\n"
              "END");
}

// What VOLT cannot hold inside a contextual lookup is an explanation where the substitution would be.
TEST_F(VOLTWriter, ContextualConstructsVOLTCannotHold) {
    // The one callee that can be written inside a contextual lookup. The cases using it fail for
    // the records, not for the lookup.
    TAbstractFeatureSetLookup* called = Lookup(11, u"called");
    Simple(Sub<TAbstractFeatureSetLookupSub>(called), {One(u"a")}, {One(u"b")});
    TAbstractFeatureSetLookup* twoSubs = Lookup(11, u"twosubs");
    Simple(Sub<TAbstractFeatureSetLookupSub>(twoSubs), {One(u"a")}, {One(u"b")});
    Simple(Sub<TAbstractFeatureSetLookupSub>(twoSubs), {One(u"b")}, {One(u"c")});
    TAbstractFeatureSetLookup* empty = Lookup(11, u"empty");
    // A subtable without items: present, yet it has nothing to substitute.
    Sub<TAbstractFeatureSetLookupSub>(empty);
    // Valid as a lookup by itself; it is calling it from another contextual lookup that cannot be
    // written.
    TAbstractFeatureSetLookup* nested = Lookup(15, u"nested");
    Rule(Sub<TAbstractFeatureSetLookupSub>(nested), {}, {One(u"a")}, {}, {{called, 0}});

    // The records of one rule and the line expected in place of the substitution. The first case
    // has two records, one of them with sequence 1, and is answered as a matter of count; the
    // second has a single record with sequence 1.
    const struct {
        std::vector<std::pair<TAbstractFeatureSetLookup*, int32_t>> records;
        const char* line;
    } cases[] = {
        {{{called, 0}, {called, 1}},
         "Bummer; VOLT does not support multiple substitution lookups within a contextual lookup"},
        {{{called, 1}}, "Bummer; VOLT does not support sequence > 0 within a contextual lookup"},
        {{{nested, 0}}, "Bummer; VOLT does not support nested contextual lookups within a contextual lookup"},
        {{{twoSubs, 0}},
         "Bummer; VOLT does not support lookups with multiple subtables within a contextual lookup"},
        {{{empty, 0}}, "Bummer; VOLT does not support empty lookups within a contextual lookup"},
    };
    for (const auto& c : cases) {
        TAbstractFeatureSetLookup* context = Lookup(15, u"ctx");
        // Two input classes, so that a record for sequence 1 points at an existing position.
        Rule(Sub<TAbstractFeatureSetLookupSub>(context), {One(u"c")}, {One(u"a"), One(u"b")}, {}, c.records);
        // The context block is written before the problem is found, and the text stops after the
        // explanation without an END_SUBSTITUTION.
        EXPECT_EQ(WriteLookups({context}),
                  "DEF_LOOKUP \"ctx\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
                  "IN_CONTEXT\r\n"
                  "LEFT GLYPH \"c\"\r\n"
                  "END_CONTEXT\r\n" +
                      std::string(c.line))
            << c.line;
        // Removes the lookup before the next one of the same name is made, so each case stands
        // alone.
        Set()->DeleteLookup(context);
    }

    // An exception followed by a rule of other input: the explanation, then two lookups.
    TAbstractFeatureSetLookup* context = Lookup(15, u"ctx");
    TAbstractFeatureSetLookupSub* sub = Sub<TAbstractFeatureSetLookupSub>(context);
    // The exception is for input a while the rule that follows has input b, so the two cannot
    // share one definition.
    Rule(sub, {One(u"f")}, {One(u"a")}, {}, {});
    Rule(sub, {One(u"c")}, {One(u"b")}, {}, {{called, 0}});
    // The exception keeps the plain name and the rule becomes ctx\1. The SUB line reads a, not the
    // rule's input b, because it is copied from the called lookup.
    EXPECT_EQ(WriteLookups({context}),
              "DEF_LOOKUP \"ctx\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "EXCEPT_CONTEXT\r\n"
              "LEFT GLYPH \"f\"\r\n"
              "END_CONTEXT\r\n"
              "Bummer; VOLT does not support non-matching exceptions within a "
              "contextual lookup\r\n"
              "DEF_LOOKUP \"ctx\\1\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
              "IN_CONTEXT\r\n"
              "LEFT GLYPH \"c\"\r\n"
              "END_CONTEXT\r\n"
              "AS_SUBSTITUTION\r\n"
              "SUB GLYPH \"a\"\r\n"
              "WITH GLYPH \"b\"\r\n"
              "END_SUB\r\n"
              "END_SUBSTITUTION");
}

TEST(VOLTWriterFront, TheLanguageChoosesTheWriter) {
    qm::layout_test::TShapingTestFont f;
    // Added with a code point and no explicit type; the VOLT text reports UNICODE 97 and TYPE
    // BASE.
    f.Add(u"a", 97, 500);
    TOpenTypeFeatureSet* set = f.Font.FeatureSet();
    // No subtables are added. The lookup is thus missing from the VOLT text, while the other two
    // languages still write its block.
    TAbstractFeatureSetLookup* lookup = set->AddLookup(11);
    lookup->SetName(u"single");
    TOpenTypeDecompiler front;
    // The two strings given last do not turn up in the VOLT text.
    EXPECT_EQ(Utf16ToUtf8(front.DecompileFeatureSet(TOpenTypeCompilerType::dcVOLT, set, u"Font", u"(c)")),
              "DEF_GLYPH \"a\" ID 0 UNICODE 97 TYPE BASE END_GLYPH\r\n"
              "\r\n"
              "COMPILER_USEEXTENSIONLOOKUPS\r\n"
              "END");
    EXPECT_EQ(Utf16ToUtf8(front.DecompileLookup(TOpenTypeCompilerType::dcOTLFD, lookup)),
              "lookup single {\r\n}");
    // Empty and not an error: without subtables there is no VOLT lookup to write.
    EXPECT_EQ(Utf16ToUtf8(front.DecompileLookup(TOpenTypeCompilerType::dcVOLT, lookup)), "");
    TFontContainer empty;
    // A set without content gives no text at all in this language, whereas VOLT would still write
    // its closing lines.
    EXPECT_EQ(
        Utf16ToUtf8(front.DecompileFeatureSet(TOpenTypeCompilerType::dcOTLFD, empty.FeatureSet(), u"", u"")),
        "");
    const std::string fea =
        Utf16ToUtf8(front.DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, set, u"", u""));
    // Checks just that the lookup was written, not the exact layout around it.
    EXPECT_NE(fea.find("lookup single"), std::string::npos) << fea;
    // A value the front end has no writer for. Both entry points answer with a comment line in
    // place of source text and do not raise.
    const auto unknown = static_cast<TOpenTypeCompilerType>(3);
    EXPECT_EQ(Utf16ToUtf8(front.DecompileFeatureSet(unknown, set, u"", u"")), "# Decompiling not supported");
    EXPECT_EQ(Utf16ToUtf8(front.DecompileLookup(unknown, lookup)), "# Decompiling not supported");
}

} // namespace
} // namespace QM_UNITY_ID
