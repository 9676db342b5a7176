// The otlfd source writer: golden texts of small feature sets built here (the top level, every rule
// kind, the feature parameter blocks), the top level read back by the otlfd compiler and written again,
// and the lookups of an imported font.
#include "languages/writers/otlfd_writer.h"

#include "layout/shaping_test_font.h"
#include "sfnt/sfnt_test_fonts.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/unicode/character_selection.h"
#include "fontio/sfnt_importer.h"
#include "languages/framework/compiler_output.h"
#include "languages/otlfd/otlfd_compiler.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_params.h"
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
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Turns the writer's UTF-16 result into UTF-8, so that the tests can compare it with plain string
// literals and gtest can print it when a comparison fails.
std::string Text(const std::u16string& aText) {
    return Utf16ToUtf8(aText);
}

// Each test gets its own fixture object, and with it a new font and an empty feature set, so
// classes, anchors and lookups made by one test can't show up in another's golden text.
class OTLFDWriter : public ::testing::Test {
protected:
    OTLFDWriter() {
        // The glyph names are picked for how they are written. "script" and "NULL" clash with
        // words of the syntax, q"uote holds a quote that must be doubled, and the stem glyphs test
        // when neighbours in a class are joined to a range. A new name must be added here before
        // F.G can be used on it in a test.
        for (const char16_t* name :
             {u".notdef", u"a", u"b", u"c", u"f", u"i", u"f_i", u"acute", u"script", u"NULL", u"q\"uote",
              u"stem001", u"stem002", u"stem003", u"stem004", u"stem005"}) {
            F.Add(name, -1, 500);
        }
    }
    TOpenTypeFeatureSet* Set() { return F.Font.FeatureSet(); }
    // Gives the set's class for a single glyph. In rules it is written as the bare glyph name, and
    // it gets no class statement of its own at the top level, unlike the named classes made by
    // Class.
    TGlyphClass* One(const std::u16string& aName) { return Set()->GlyphClasses()->ForceByGlyph(F.G(aName)); }
    // Builds a named class whose glyphs keep the order given here, which is also the order in the
    // written text. The class refers to glyphs by index, so they must already be in the font.
    TGlyphClass* Class(const std::u16string& aName, const std::vector<std::u16string>& aGlyphs) {
        std::unique_ptr<TGlyphClass> glyphClass =
            Set()->GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsFont, aName);
        for (const std::u16string& glyph : aGlyphs) {
            glyphClass->AddGlyphByID(F.G(glyph)->GlyphIndex());
        }
        // The plain pointer is taken before the move, because glyphClass is null afterwards. From
        // then on the set holds the class, and callers must not delete the result.
        TGlyphClass* result = glyphClass.get();
        Set()->GlyphClasses()->Add(std::move(glyphClass));
        return result;
    }
    // Adds a subtable and casts it without a check, so T has to suit the kind the lookup was
    // created with. Without a name the lookup names the subtable itself, as in "Subtable 1" and
    // "Subtable 2" of the goldens.
    template <class T> T* Sub(TAbstractFeatureSetLookup* aLookup, const std::u16string& aName = u"") {
        return static_cast<T*>(aName.empty() ? aLookup->AddSubTable() : aLookup->AddSubTable(aName));
    }
    // The kind decides which subtable type AddSubTable will create, and so which T may be passed
    // to Sub: 1 goes with TGPOSSingleLookupSub, 2 with TGPOSPairLookupSub, 7 with
    // TGPOSCursiveLookupSub. Lookups are written in the order of these calls.
    TAbstractFeatureSetLookup* Lookup(int32_t aKind, const std::u16string& aName) {
        TAbstractFeatureSetLookup* lookup = Set()->AddLookup(aKind);
        lookup->SetName(aName);
        return lookup;
    }
    // Adds one substitution rule, with one class for each position of the input and output. Either
    // list may be empty, and the tests use that: what is then written depends on the lookup's
    // kind.
    void Simple(TAbstractFeatureSetLookupSub* aSub, std::vector<TGlyphClass*> aInput,
                std::vector<TGlyphClass*> aOutput) {
        auto item = std::make_unique<TGSUBSimpleItem>(Set());
        for (TGlyphClass* c : aInput) {
            item->Input().Add(c);
        }
        for (TGlyphClass* c : aOutput) {
            item->Output().Add(c);
        }
        // The cast is unchecked, so aSub must come from a lookup of a simple substitution kind;
        // the tests pass kinds 12, 13 and 14. The subtable takes over the item.
        static_cast<TAbstractGSUBSimpleLookupSub*>(aSub)->Items().Add(std::move(item));
    }
    // Uses a new writer for each call, since a writer keeps the text it has already produced. The
    // options must be set before anything is written.
    std::string Write(TDecompilerOptions aOptions = {}) {
        TOTLFDDecompiler writer(Set(), u"", u"");
        writer.SetOptions(aOptions);
        return Text(writer.DecompileAll());
    }

    qm::layout_test::TShapingTestFont F;
};

// The font does have glyphs, but they alone produce no text, and there is no stray line break
// either.
TEST_F(OTLFDWriter, AnEmptySetIsAnEmptyText) {
    EXPECT_EQ(Write(), "");
}

// Checks the order of the sections, which is scripts, classes, features, lookups, whatever order
// they were created in. One blank line stands between blocks and the text ends without a line
// break.
TEST_F(OTLFDWriter, TopLevelGolden) {
    TOpenTypeFeature* kern = Set()->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern")));
    // Kerning can stand bare, "Liga tures" needs quotes for its space, and "mark" needs them
    // because it is a word of the syntax. The tag after the name stays bare even when it reads the
    // same: feature "mark" mark.
    kern->SetName(u"Kerning");
    TOpenTypeFeature* liga = Set()->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("liga")));
    liga->SetName(u"Liga tures");
    TOpenTypeFeature* mark = Set()->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("mark")));
    mark->SetName(u"mark");
    TOpenTypeFeatureScript* latn = Set()->AddScript(TOpenTypeScriptTag(ScriptTag("latn")));
    // Features of the default language are written directly in the script block, while other
    // languages get a block of their own. The padding blank of "TRK " is dropped in the text, but
    // "lao " keeps its blank and is therefore quoted.
    latn->ForceLanguage(DefaultLanguageTag)->Features()->Add(kern);
    latn->ForceLanguage(DefaultLanguageTag)->Features()->Add(liga);
    latn->ForceLanguage(ScriptTag("TRK "))->Features()->Add(kern);
    TOpenTypeFeatureScript* lao = Set()->AddScript(TOpenTypeScriptTag(ScriptTag("lao ")));
    lao->ForceLanguage(ScriptTag("SRB "))->Features()->Add(mark);
    // Three consecutive letters are joined, so a, b, c becomes a-c, while the numbered stem names
    // stay separate although there are five in a row. The class below shows that two letters, a
    // and b, are not enough for a range.
    Class(u"run", {u"stem001", u"stem002", u"stem003", u"stem004", u"stem005", u"a", u"b", u"c"});
    Class(u"two", {u"a", u"b", u"stem001"});
    Class(u"odd names", {u"script", u"q\"uote", u"NULL"});
    // Puts a single-glyph class in the set to show that it is left out of the class statements in
    // the golden.
    One(u"script");
    // This lookup gets a subtable without any rule, so its block is written but stays empty. The
    // feature refers to it by name.
    TAbstractFeatureSetLookup* lookup = Lookup(11, u"Single");
    kern->Lookups()->Add(lookup);
    Sub<TAbstractFeatureSetLookupSub>(lookup);
    // The script list keeps its scripts by tag.
    EXPECT_EQ(Write(), "script \"lao \" {\r\n"
                       "  language SRB {\r\n"
                       "    feature \"mark\";\r\n"
                       "  }\r\n"
                       "}\r\n"
                       "\r\n"
                       "script latn {\r\n"
                       "  feature Kerning;\r\n"
                       "  feature \"Liga tures\";\r\n"
                       "  language TRK {\r\n"
                       "    feature Kerning;\r\n"
                       "  }\r\n"
                       "}\r\n"
                       "\r\n"
                       "class @run [stem001 stem002 stem003 stem004 stem005 a-c];\r\n"
                       "class @two [a b stem001];\r\n"
                       "class @\"odd names\" [\"script\" \"q\"\"uote\" \"NULL\"];\r\n"
                       "\r\n"
                       "feature Kerning kern {\r\n"
                       "  lookup Single;\r\n"
                       "}\r\n"
                       "\r\n"
                       "feature \"Liga tures\" liga {\r\n"
                       "}\r\n"
                       "\r\n"
                       "feature \"mark\" mark {\r\n"
                       "}\r\n"
                       "\r\n"
                       "lookup Single {\r\n"
                       "}");
}

TEST_F(OTLFDWriter, RulesGolden) {
    TAnchorClass* top = Set()->AnchorClasses()->ForceClass(u"top");
    TGlyphClass* marks = Class(u"marks", {u"acute"});

    // Single positioning: the format is the union of the items' formats.
    TAbstractFeatureSetLookup* single = Lookup(1, u"Single");
    // Only two flags are set here, yet the text also has UseMarkFilteringSet @marks, which comes
    // with the filter class set on the next line.
    single->SetFlags(lfRightToLeft | lfIgnoreMarks);
    single->SetFilterClass(marks);
    auto* singleSub = Sub<TGPOSSingleLookupSub>(single);
    // a has only an x advance of 10 and b only a y placement of 5. Because of b's placement both
    // rules get four numbers: <0 0 10 0> for a and <0 5 0 0> for b, so all lines of the subtable
    // have the same shape.
    for (const auto& [glyph, x, y] : {std::tuple{u"a", 10, 0}, std::tuple{u"b", 0, 5}}) {
        auto item = std::make_unique<TGPOSSingle>(Set(), One(glyph));
        TOTGPOSValue* value = item->Layers().AddMaster(F.Default)->Value();
        value->fXAdvance = static_cast<int16_t>(x);
        value->fYPlacement = static_cast<int16_t>(y);
        singleSub->Items().Add(std::move(item));
    }

    // Pair positioning: an empty right format still gives one number; a renamed only subtable gets a
    // block.
    TAbstractFeatureSetLookup* pairs = Lookup(2, u"Pairs");
    // The opposite case to the lookup above: the flag is set but there is no filter class to name,
    // so the line comes out as a bare "lookupflags;".
    pairs->SetFlags(lfUseMarkFilteringSet);
    auto* pairSub = Sub<TGPOSPairLookupSub>(pairs, u"kern pairs");
    pairSub->SetPairPosFormat1(true);
    // The glyph called NULL has to be quoted, as the bare word NULL stands for a missing anchor in
    // the cursive and mark lines further down.
    auto pair = std::make_unique<TGPOSPair>(Set(), One(u"a"), One(u"NULL"));
    pair->fLayersFirst->AddMaster(F.Default)->Value()->fXAdvance = -20;
    // DefaultMaster relies on the layer that AddMaster has just created, so these two lines can't
    // be swapped. With advances only, the value is written as two numbers, <-20 4>, and not four.
    pair->fLayersFirst->DefaultMaster()->Value()->fYAdvance = 4;
    pair->fLayersSecond->AddMaster(F.Default);
    pairSub->Items().Add(std::move(pair));

    // Substitutions, in two subtables (both get blocks).
    TAbstractFeatureSetLookup* ligature = Lookup(14, u"Liga");
    // The two input classes are a sequence, so they are written side by side as "f i" and not as a
    // set in brackets.
    Simple(Sub<TAbstractFeatureSetLookupSub>(ligature), {One(u"f"), One(u"i")}, {One(u"f_i")});
    Simple(Sub<TAbstractFeatureSetLookupSub>(ligature), {One(u"script")}, {One(u"q\"uote")});
    TAbstractFeatureSetLookup* multiple = Lookup(12, u"Delete");
    // With no output the rule deletes its glyph, and the writer says so with "<delete>". The next
    // rule has no input and is not written at all, though its subtable still gets an empty block.
    Simple(Sub<TAbstractFeatureSetLookupSub>(multiple), {One(u"a")}, {});
    Simple(Sub<TAbstractFeatureSetLookupSub>(multiple), {}, {One(u"b")});
    TAbstractFeatureSetLookup* alternate = Lookup(13, u"Alternates");
    // For this kind the outputs are choices for one glyph, so they are written as a set, [b c].
    // With no choices, as in the next rule, the line is dropped instead of becoming a "<delete>".
    Simple(Sub<TAbstractFeatureSetLookupSub>(alternate), {One(u"a")}, {One(u"b"), One(u"c")});
    Simple(Sub<TAbstractFeatureSetLookupSub>(alternate), {One(u"b")}, {});

    // A chained context: the backtrack is stored nearest first and written in text order.
    TAbstractFeatureSetLookup* context = Lookup(15, u"Context");
    auto* contextSub = Sub<TAbstractContextBaseLookupSub>(context);
    // Classes in InputExcl are written as an "include input" line ahead of the rules of the
    // subtable.
    contextSub->InputExcl().Add(One(u"c"));
    auto rule = std::make_unique<TContextRule>(Set());
    rule->BackTrack().Add(One(u"b"));
    rule->BackTrack().Add(One(u"a"));
    rule->Input().Add(One(u"c"));
    rule->Input().Add(marks);
    rule->LookAhead().Add(One(u"f"));
    // The lookup called by the rule is written below the context with its position: 1 gives "sub 1
    // Liga". It is referred to by name, so the name must be set before writing.
    rule->SubstTables().Add(ligature, 1);
    contextSub->Rules().Add(std::move(rule));
    // A rule that calls no lookup is written as "ignore context", here "ignore context a;".
    auto ignore = std::make_unique<TContextRule>(Set());
    ignore->Input().Add(One(u"a"));
    contextSub->Rules().Add(std::move(ignore));

    // Reverse chaining: the context only, and the single substitutions it calls.
    TAbstractFeatureSetLookup* reverse = Lookup(17, u"Reverse");
    // This subtable holds exactly one rule and owns it, so the rule is filled in through a
    // reference instead of being created and added. Its call is written without a position, as
    // "sub Delete;".
    TContextRule& reverseRule = Sub<TGSUBRevChainingContextLookupSub>(reverse)->Rule();
    reverseRule.BackTrack().Add(One(u"b"));
    reverseRule.BackTrack().Add(One(u"a"));
    reverseRule.LookAhead().Add(marks);
    reverseRule.SubstTables().Add(multiple, 0);

    // Cursive: a glyph without an entry anchor gets NULL.
    TAbstractFeatureSetLookup* cursive = Lookup(7, u"Cursive");
    auto* cursiveSub = Sub<TGPOSCursiveLookupSub>(cursive);
    // The glyphs in Marks supply the entry lines and those in Bases the exit lines. No anchor is
    // ever made for a, which gives "entry NULL".
    cursiveSub->Marks().Add(One(u"a"));
    cursiveSub->Bases().Add(One(u"b"));
    TAnchorClass* entryExit = cursiveSub->AnchorClass();
    // The anchor class has to be the subtable's own, or the writer would not find the anchor when
    // it writes this subtable. The false selects the exit side; the mark anchors below pass true.
    TOTGPOSAnchor* exit = Set()->Anchors()->ForceAnchor(F.G(u"b"), entryExit, false, 0, F.Default);
    exit->fXCoord = 100;
    exit->fYCoord = 200;

    // Mark to base, mark to mark and mark to ligature over the same glyphs.
    for (const auto& [kind, name] :
         {std::pair{3, u"MarkBase"}, std::pair{4, u"MarkMark"}, std::pair{6, u"MarkLig"}}) {
        auto* markSub = Sub<TGPOSMarkToXXXLookupSub>(Lookup(kind, name));
        markSub->Marks().Add(marks);
        markSub->Pairs().ForceAnchor(marks, top);
        markSub->Bases().Add(Class(u"bases", {u"a", u"acute", u"f_i"}));
        // acute is a mark and a base of the subtable: it gets both lines. A glyph of an earlier base
        // class gets no second line.
        markSub->Bases().Add(One(u"a"));
    }
    // Anchors belong to a glyph and an anchor class, not to a subtable, so setting them once after
    // the loop serves all three lookups. acute gets an anchor only on the mark side (true), hence
    // its "mark acute 0 500" but "pos acute mark NULL" when it is used as a base.
    Set()->Anchors()->ForceAnchor(F.G(u"acute"), top, true, 0, F.Default)->fYCoord = 500;
    TOTGPOSAnchor* base = Set()->Anchors()->ForceAnchor(F.G(u"a"), top, false, 0, F.Default);
    base->fXCoord = 250;
    base->fYCoord = 700;
    Set()->Anchors()->ForceAnchor(F.G(u"f_i"), top, false, 0, F.Default)->fXCoord = 100;
    // The fourth argument counts the parts of a ligature from 0, while the text counts from 1:
    // this anchor becomes "index 2". Mark to base and mark to mark write only the anchor of part
    // 0, at 100 0.
    Set()->Anchors()->ForceAnchor(F.G(u"f_i"), top, false, 1, F.Default)->fXCoord = 300;
    TOTLFDDecompiler writer(Set(), u"", u"");
    std::string text;
    for (TAbstractFeatureSetLookup* lookup : *Set()->Lookups()) {
        text = Text(writer.DecompileLookup(lookup));
    }
    // Words of the syntax are matched without regard to case, so the lookup names Context, Reverse
    // and Cursive are quoted while Single, Pairs and MarkBase are not. No class statements appear,
    // because only lookups are written here.
    EXPECT_EQ(text, "lookup Single {\r\n"
                    "  lookupflags RightToLeft IgnoreMarks UseMarkFilteringSet @marks;\r\n"
                    "\r\n"
                    "  pos a <0 0 10 0>;\r\n"
                    "  pos b <0 5 0 0>;\r\n"
                    "}\r\n"
                    "\r\n"
                    "lookup Pairs {\r\n"
                    "  lookupflags;\r\n"
                    "\r\n"
                    "  subtable \"kern pairs\" {\r\n"
                    "    option PairPosFormat1;\r\n"
                    "    pos a \"NULL\" <-20 4> <0>;\r\n"
                    "  }\r\n"
                    "}\r\n"
                    "\r\n"
                    "lookup Liga {\r\n"
                    "  subtable \"Subtable 1\" {\r\n"
                    "    sub f i -> f_i;\r\n"
                    "  }\r\n"
                    "  subtable \"Subtable 2\" {\r\n"
                    "    sub \"script\" -> \"q\"\"uote\";\r\n"
                    "  }\r\n"
                    "}\r\n"
                    "\r\n"
                    "lookup Delete {\r\n"
                    "  subtable \"Subtable 1\" {\r\n"
                    "    sub a -> \"<delete>\";\r\n"
                    "  }\r\n"
                    "  subtable \"Subtable 2\" {\r\n"
                    "  }\r\n"
                    "}\r\n"
                    "\r\n"
                    "lookup Alternates {\r\n"
                    "  subtable \"Subtable 1\" {\r\n"
                    "    sub a -> [b c];\r\n"
                    "  }\r\n"
                    "  subtable \"Subtable 2\" {\r\n"
                    "  }\r\n"
                    "}\r\n"
                    "\r\n"
                    "lookup \"Context\" {\r\n"
                    "  include input c;\r\n"
                    "  context (a b) c @marks (f);\r\n"
                    "  sub 1 Liga;\r\n"
                    "  ignore context a;\r\n"
                    "}\r\n"
                    "\r\n"
                    "lookup \"Reverse\" {\r\n"
                    "  reverse context (a b) (@marks);\r\n"
                    "  sub Delete;\r\n"
                    "}\r\n"
                    "\r\n"
                    "lookup \"Cursive\" {\r\n"
                    "  cursive a entry NULL;\r\n"
                    "  cursive b exit 100 200;\r\n"
                    "}\r\n"
                    "\r\n"
                    "lookup MarkBase {\r\n"
                    "  anchor top;\r\n"
                    "  mark acute 0 500;\r\n"
                    "  pos a mark 250 700;\r\n"
                    "  pos acute mark NULL;\r\n"
                    "  pos f_i mark 100 0;\r\n"
                    "}\r\n"
                    "\r\n"
                    "lookup MarkMark {\r\n"
                    "  anchor top;\r\n"
                    "  mark acute 0 500;\r\n"
                    "  pos mark a mark 250 700;\r\n"
                    "  pos mark acute mark NULL;\r\n"
                    "  pos mark f_i mark 100 0;\r\n"
                    "}\r\n"
                    "\r\n"
                    "lookup MarkLig {\r\n"
                    "  anchor top;\r\n"
                    "  mark acute 0 500;\r\n"
                    "  pos a index 1 mark 250 700;\r\n"
                    "  pos acute index 1 mark NULL;\r\n"
                    "  pos f_i index 1 mark 100 0;\r\n"
                    "  pos f_i index 2 mark 300 0;\r\n"
                    "}");

    // The option forces a block on a lone "Subtable 1".
    TOTLFDDecompiler forced(Set(), u"", u"");
    forced.SetOptions(TDecompilerOptions{TDecompilerOption::doIncludeSubtableSyntax});
    // A new writer returns this lookup alone. The two rules are the same as in the long golden,
    // only indented one level deeper inside the block.
    EXPECT_EQ(Text(forced.DecompileLookup(cursive)), "lookup \"Cursive\" {\r\n"
                                                     "  subtable \"Subtable 1\" {\r\n"
                                                     "    cursive a entry NULL;\r\n"
                                                     "    cursive b exit 100 200;\r\n"
                                                     "  }\r\n"
                                                     "}");
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// The top level the otlfd compiler reads today (scripts, languages, features, classes) is read back
// without an error. Lookup blocks are not read yet, and the compiler drops a feature without lookups, so
// the features (and the references to them) fall away; what stays writes the same text again.
TEST_F(OTLFDWriter, TheTopLevelReadsBack) {
    TOpenTypeFeature* kern = Set()->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("kern")));
    kern->SetName(u"Kerning");
    TOpenTypeFeature* liga = Set()->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("liga")));
    // A name with quotes in it is written in quotes with each inner one doubled, so it ends in
    // three: two for the inner quote and one to close.
    liga->SetName(u"Liga \"tures\"");
    TOpenTypeFeature* mark = Set()->AddFeature(TOpenTypeFeatureTagRec(FeatureTag("mark")));
    mark->SetName(u"mark");
    TOpenTypeFeatureScript* latn = Set()->AddScript(TOpenTypeScriptTag(ScriptTag("latn")));
    latn->ForceLanguage(DefaultLanguageTag)->Features()->Add(kern);
    latn->ForceLanguage(DefaultLanguageTag)->Features()->Add(liga);
    latn->ForceLanguage(ScriptTag("TRK "))->Features()->Add(kern);
    latn->ForceLanguage(ScriptTag("TRK "))->Features()->Add(mark);
    Set()
        ->AddScript(TOpenTypeScriptTag(ScriptTag("lao ")))
        ->ForceLanguage(ScriptTag("SRB "))
        ->Features()
        ->Add(mark);
    Class(u"run", {u"a", u"b", u"c", u"f"});
    Class(u"odd names", {u"script", u"q\"uote", u"NULL", u"f_i"});
    // A class may carry a word of the syntax as its name. Without the quotes in @"lookup" the
    // compiler could not tell the two apart.
    Class(u"lookup", {u"acute"});
    const std::string first = Write();
    // The quoted feature name is checked in the first text, because the feature is gone after
    // compiling and the later comparison can't cover it.
    EXPECT_NE(first.find("feature \"Liga \"\"tures\"\"\" liga {"), std::string::npos) << first;

    // Compiles the text against the fixture's set, whose font supplies the glyphs, and writes the
    // result out with a new writer. The compiled set is a separate object that lives only as long
    // as the call.
    auto compile = [this](const std::string& aText) {
        TOTLFDCompiler compiler(Set());
        std::vector<std::u16string> errors;
        compiler.Output()->SetOnMessage([&errors](TCompilerMessageLevel aLevel,
                                                  const std::u16string& aMessage, int32_t, int32_t,
                                                  const std::u16string&) {
            // Only errors count against the text; messages of other levels are let through.
            if (aLevel == TCompilerMessageLevel::cmlError) {
                errors.push_back(aMessage);
            }
        });
        std::unique_ptr<TOpenTypeFeatureSet> compiled;
        compiler.CompileFeatureSet(Utf8ToUtf16(aText), compiled);
        // gtest evaluates the streamed message only when the check fails, so errors[0] is not
        // touched while the list is empty.
        EXPECT_TRUE(errors.empty()) << Text(errors[0]) << "\n" << aText;
        // An ASSERT would return without a value, which a lambda returning a string does not
        // allow. So this is an EXPECT, and the null case is handled below by returning an empty
        // text.
        EXPECT_NE(compiled, nullptr) << aText;
        std::string text;
        if (compiled != nullptr) {
            TOTLFDDecompiler writer(compiled.get(), u"", u"");
            text = Text(writer.DecompileAll());
        }
        return text;
    };
    const std::string second = compile(first);
    // With the features gone, the default language of latn leaves nothing behind, while TRK and
    // SRB remain as empty blocks. All three classes come back complete, in order and with the same
    // quoting.
    EXPECT_EQ(second, "script \"lao \" {\r\n"
                      "  language SRB {\r\n"
                      "  }\r\n"
                      "}\r\n"
                      "\r\n"
                      "script latn {\r\n"
                      "  language TRK {\r\n"
                      "  }\r\n"
                      "}\r\n"
                      "\r\n"
                      "class @run [a-c f];\r\n"
                      "class @\"odd names\" [\"script\" \"q\"\"uote\" \"NULL\" f_i];\r\n"
                      "class @\"lookup\" [acute];");
    // The second text has no features left to drop, so another round trip must reproduce it
    // exactly.
    EXPECT_EQ(compile(second), second);
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

TEST_F(OTLFDWriter, FeatureParameterBlocksGolden) {
    TFeatureParams* params = Set()->FeatureParams();
    TFeatureParamOpticalSize* size = params->OTLFFeatureParamOpticalSize();
    size->DesignSize = 100;
    size->SubfamilyValue = 1;
    size->RangeStartAfter = 80;
    size->RangeEndAt = 120;
    // The first number is the language, which is written in front of the name and explained in a
    // trailing comment: 1033 gives "# English - United States".
    size->Names()->Add(std::make_unique<TNameInfo>(1033, 256, u"Text"));
    // Here the second number is the number of the stylistic set, so both names end up in
    // FeatureParams_ss02. ss01 has no names and gets neither a block nor a params line.
    params->OTLFFeatureParamStylisticSets()->Names()->Add(std::make_unique<TNameInfo>(1033, 2, u"Alt \"a\""));
    params->OTLFFeatureParamStylisticSets()->Names()->Add(
        std::make_unique<TNameInfo>(1031, 2, u"Alternativ"));
    // Character variant 3: labels for parameters 1 and 3 only, stored out of order.
    TCharacterVariant* variant = params->OTLFFeatureParamCharacterVariants()->Items()->Items(2);
    // The second number sorts a name into the block: 1 is the label, and from 100 on it is a
    // parameter, so 100 is the first and 102 the third. Nothing has 101, but an empty "variant {}
    // # 2" is written to keep Third in third place.
    variant->Names()->Add(std::make_unique<TNameInfo>(1033, 102, u"Third"));
    variant->Names()->Add(std::make_unique<TNameInfo>(1033, 1, u"Label"));
    variant->Names()->Add(std::make_unique<TNameInfo>(1033, 100, u"First"));
    variant->Names()->Add(std::make_unique<TNameInfo>(1036, 1, u"Etiquette"));
    variant->Characters()->Add(97);
    variant->Characters()->Add(98);
    // Character variant 5: characters only.
    params->OTLFFeatureParamCharacterVariants()->Items()->Items(4)->Characters()->Add(0x1F600);
    for (const char* tag : {"ss01", "ss02", "cv03", "cv04", "size"}) {
        // The copy gives FeatureTag an array of five characters including the closing zero, the
        // same shape as the literals passed elsewhere, such as "kern".
        char text[5] = {tag[0], tag[1], tag[2], tag[3], 0};
        Set()->AddFeature(TOpenTypeFeatureTagRec(FeatureTag(text)))->SetName(Utf8ToUtf16(tag));
    }
    // The params blocks follow the features in a fixed order of size, stylistic sets and character
    // variants, although the size feature was added last. The name "Label" is quoted because label
    // is a word of the syntax.
    EXPECT_EQ(Write(), "feature ss01 ss01 {\r\n"
                       "}\r\n"
                       "\r\n"
                       "feature ss02 ss02 {\r\n"
                       "  params FeatureParams_ss02;\r\n"
                       "}\r\n"
                       "\r\n"
                       "feature cv03 cv03 {\r\n"
                       "  params FeatureParams_cv03;\r\n"
                       "}\r\n"
                       "\r\n"
                       "feature cv04 cv04 {\r\n"
                       "}\r\n"
                       "\r\n"
                       "feature size size {\r\n"
                       "  params FeatureParams_size;\r\n"
                       "}\r\n"
                       "\r\n"
                       "params FeatureParams_size sizeparams {\r\n"
                       "  designsize 100;\r\n"
                       "  subfamily 1;\r\n"
                       "  range 80 120;\r\n"
                       "  name 1033 Text; # English - United States\r\n"
                       "}\r\n"
                       "\r\n"
                       "params FeatureParams_ss02 ssetparams {\r\n"
                       "  name 1033 \"Alt \"\"a\"\"\"; # English - United States\r\n"
                       "  name 1031 Alternativ; # German - Germany\r\n"
                       "}\r\n"
                       "\r\n"
                       "params FeatureParams_cv03 cvarparams {\r\n"
                       "  label {\r\n"
                       "    name 1033 \"Label\"; # English - United States\r\n"
                       "    name 1036 Etiquette; # French - France\r\n"
                       "  }\r\n"
                       "  variant {\r\n"
                       "    name 1033 First; # English - United States\r\n"
                       "  }\r\n"
                       "  variant {} # 2\r\n"
                       "  variant {\r\n"
                       "    name 1033 Third; # English - United States\r\n"
                       "  }\r\n"
                       "  characters [97 98];\r\n"
                       "}\r\n"
                       "\r\n"
                       "params FeatureParams_cv05 cvarparams {\r\n"
                       "  characters [128512];\r\n"
                       "}");
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// The importer fills the container through a plain pointer, so the container is created first. The
// caller has to keep the returned font alive while it uses the feature set or a writer on it.
std::unique_ptr<TFontContainer> ImportFont(const std::string& aPath) {
    auto font = std::make_unique<TFontContainer>();
    TOpenTypeImporter importer(font.get());
    TBytesStream input(qm::testing::ReadFileBytes(aPath));
    importer.ImportFromStream(input, TImportContext::Normal);
    return font;
}

// Each search starts one character after the last match began, so overlapping matches count as
// well: "aa" is found twice in "aaa".
size_t Count(const std::string& aText, const std::string& aPart) {
    size_t count = 0;
    for (size_t at = aText.find(aPart); at != std::string::npos; at = aText.find(aPart, at + 1)) {
        ++count;
    }
    return count;
}

// The model's own data of imported fonts: every script and feature gets its block, and every lookup is
// written in list order, alone as in the whole text.
TEST(OTLFDWriterRealFont, ImportedFontsAreWrittenLookupByLookup) {
    const char* const gentium = "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf";
    for (const char* path : {qm::testing::kDejaVuSansPath, qm::testing::kNotoSansPath,
                             "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", gentium}) {
        std::unique_ptr<TFontContainer> font = ImportFont(path);
        TOpenTypeFeatureSet* set = font->FeatureSet();
        // Makes sure that the import really delivered lookups; with an empty list the loop below
        // would pass without checking anything. A failure here ends the test, including the
        // remaining fonts.
        ASSERT_GT(set->Lookups()->Count(), 10) << path;
        TOTLFDDecompiler writer(set, u"", u"");
        const std::string text = Text(writer.DecompileAll());
        // The first script opens the text and has no line break before it, so it is missed by the
        // search, hence the minus 1. Features come after the scripts, so all of them are found.
        // Indented references don't match, as blanks follow their line break.
        EXPECT_EQ(Count(text, "\r\nscript "), static_cast<size_t>(set->Scripts()->Count() - 1)) << path;
        EXPECT_EQ(Count(text, "\r\nfeature "), static_cast<size_t>(set->Features()->Count())) << path;
        size_t at = 0;
        for (TAbstractFeatureSetLookup* lookup : *set->Lookups()) {
            // A new writer is needed for each lookup, since a reused one would return all earlier
            // lookups as well.
            TOTLFDDecompiler one(set, u"", u"");
            const std::string lookupText = Text(one.DecompileLookup(lookup));
            // rfind with position 0 can only match at the start, so this tests that the text
            // begins with "lookup ".
            ASSERT_EQ(lookupText.rfind("lookup ", 0), 0u) << path;
            const size_t found = text.find(lookupText, at);
            ASSERT_NE(found, std::string::npos) << path << " " << lookupText.substr(0, 200);
            // The next search starts behind this match. That proves the list order, and it keeps
            // two lookups from being matched to the same place in the text.
            at = found + lookupText.size();
        }
        // Lines end in CR LF, so two LF in a row would mean a line break that lost its CR. The
        // check after it rules out two blank lines in succession.
        EXPECT_EQ(text.find("\n\n"), std::string::npos) << path;
        EXPECT_EQ(text.find("\r\n\r\n\r\n"), std::string::npos) << path;
        // This compares pointers, not characters. It works because the list above holds the very
        // pointer kept in gentium; a second literal with the same path might not compare equal.
        if (path == gentium) {
            // Its character variants and stylistic sets carry names.
            EXPECT_GT(Count(text, " cvarparams {\r\n  label {\r\n"), 10u);
            EXPECT_GT(Count(text, " ssetparams {\r\n  name "), 0u);
            EXPECT_GT(Count(text, "  params FeatureParams_cv"), 10u);
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
