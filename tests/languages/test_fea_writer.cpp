// The feature-file writer on small feature sets built here: the header and the sections, names and
// their escapes, feature blocks with script and language statements, every rule form, mark classes per
// subtable, the GDEF block and the feature parameters; the rule sets are also built by feaLib.
#include "languages/writers/fea_writer.h"

#include "layout/shaping_test_font.h"
#include "support/python_oracle.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/unicode/character_selection.h"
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
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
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
#include "rtl/datetime.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

std::string Text(const std::u16string& aText) {
    return Utf16ToUtf8(aText);
}

// feaLib builds the text into a font of the glyphs named: "ok" or its error.
constexpr const char* kFeaLibBuild = R"PY(
import sys
sys.path.insert(0, sys.argv[1])
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from otl_test_fonts import simple_font
names = sys.argv[2].split(",")
font = simple_font(names, {}, {n: 500 for n in names}, "FeaWriter")
try:
    addOpenTypeFeaturesFromString(font, sys.stdin.read())
    print("ok")
except Exception as e:
    print("error " + str(e).replace("\n", " "))
)PY";

// The tag of four characters, the first in the lowest byte.
uint32_t Tag(const char* aText) {
    // Reads exactly four characters, so a three-letter language tag must carry its blank, as in
    // "TRK ". Without it the terminating zero would become the fourth byte and give a different
    // tag.
    uint32_t tag = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast to uint8_t comes first so that a negative char cannot spread its sign over the
        // higher bytes. "latn" is 6C 61 74 6E in ASCII and gives 0x6E74616C.
        tag |= static_cast<uint32_t>(static_cast<uint8_t>(aText[i])) << (8 * i);
    }
    return tag;
}

// The order matters. Some tests pick glyphs by position, so kGlyphs[1] and kGlyphs[2] produce "sub
// a by b", and inserting a name would change their expected texts. The list is also the glyph set
// of the font feaLib compiles against. "sub", "Sub" and "NULL" are there because they clash with
// feature-file keywords.
const std::vector<std::u16string> kGlyphs = {
    u".notdef", u"a",       u"b",       u"c",       u"d",     u"x",     u"f",
    u"i",       u"f_i",     u"acute",   u"grave",   u"dot",   u"sub",   u"NULL",
    u"Sub",     u"uni0041", u"uni0042", u"uni0043", u"f_f_i", u"a.alt", u"b.alt"};

class FeaWriter : public ::testing::Test {
protected:
    FeaWriter() {
        for (const std::u16string& name : kGlyphs) {
            // Glyphs start without an OpenType type. GlyphClassDefAndCarets sets the types it
            // needs, and its expected text is the one with a GDEF table.
            F.Add(name, -1, 500, TGlyphOpenTypeType::gotUnassigned);
        }
    }
    TOpenTypeFeatureSet* Set() { return F.Font.FeatureSet(); }
    // Rules take glyph classes, so a lone glyph is wrapped in a class as well. The writer prints
    // such a class as the bare glyph name and gives it no definition in the class section.
    TGlyphClass* One(const std::u16string& aName) { return Set()->GlyphClasses()->ForceByGlyph(F.G(aName)); }
    // The order of the calls shows in the text: classes are written in the order they were added,
    // and when two names collide the earlier class keeps the plain name.
    TGlyphClass* Class(const std::u16string& aName, const std::vector<std::u16string>& aGlyphs) {
        std::unique_ptr<TGlyphClass> glyphClass =
            Set()->GlyphClasses()->AddGlyphClass(TGlyphClassSource::gcsFont, aName);
        for (const std::u16string& glyph : aGlyphs) {
            glyphClass->AddGlyphByID(F.G(glyph)->GlyphIndex());
        }
        // The raw pointer is taken before the move, because glyphClass is null afterwards and the
        // list owns the class.
        TGlyphClass* result = glyphClass.get();
        Set()->GlyphClasses()->Add(std::move(glyphClass));
        return result;
    }
    // The cast is unchecked, so T has to fit the kind the lookup was made with, for example
    // TGPOSMarkToXXXLookupSub for kinds 3 and 6. Each call adds another subtable; it does not
    // return an existing one.
    template <class T> T* Sub(TAbstractFeatureSetLookup* aLookup) {
        return static_cast<T*>(aLookup->AddSubTable());
    }
    // The kinds used here, as the expected texts name them: 1 single adjustment, 2 pair
    // adjustment, 3 mark to base, 6 mark to ligature, 7 cursive, 11 single, 12 multiple, 13
    // alternate, 14 ligature, 15 chaining context and 17 reverse chaining substitution. The call
    // order is the order of the lookups in the set.
    TAbstractFeatureSetLookup* Lookup(int32_t aKind, const std::u16string& aName) {
        TAbstractFeatureSetLookup* lookup = Set()->AddLookup(aKind);
        lookup->SetName(aName);
        return lookup;
    }
    // One item type serves several substitution kinds, and the lookup's kind decides the
    // statement: {a} to {a.alt, b.alt} reads "sub a from [a.alt b.alt]" in kind 13, while {f, f,
    // i} to {f_f_i} reads "sub f f i by f_f_i" in kind 14. Either list may be empty.
    void Simple(TAbstractFeatureSetLookupSub* aSub, std::vector<TGlyphClass*> aInput,
                std::vector<TGlyphClass*> aOutput) {
        auto item = std::make_unique<TGSUBSimpleItem>(Set());
        for (TGlyphClass* c : aInput) {
            item->Input().Add(c);
        }
        for (TGlyphClass* c : aOutput) {
            item->Output().Add(c);
        }
        // The subtable must belong to a simple substitution lookup, since the cast is unchecked.
        // The item moves into the subtable, which owns it from here on.
        static_cast<TAbstractGSUBSimpleLookupSub*>(aSub)->Items().Add(std::move(item));
    }
    TOpenTypeFeatureLanguage* Language(const char* aScript, const char* aLanguage) {
        TOpenTypeFeatureScript* script = nullptr;
        // An existing script is reused, so the calls for "latn" with no language, "TRK " and "DEU
        // " put three languages under one script and do not create three scripts of the same tag.
        for (TOpenTypeFeatureScript* s : *Set()->Scripts()) {
            if (s->Tag().Signature == Tag(aScript)) {
                script = s;
            }
        }
        if (script == nullptr) {
            script = Set()->AddScript(TOpenTypeScriptTag(Tag(aScript)));
        }
        // A null language stands for the script's default language, which the writer prints as
        // "dflt".
        return script->ForceLanguage(aLanguage == nullptr ? DefaultLanguageTag : Tag(aLanguage));
    }
    TOpenTypeFeature* Feature(const char* aTag, std::vector<TOpenTypeFeatureLanguage*> aLanguages,
                              std::vector<TAbstractFeatureSetLookup*> aLookups) {
        // Adds a new feature on each call, even for a tag that is already there.
        // FeatureBlocksGolden relies on this: it makes five smcp features for different languages,
        // and the writer has to merge them into one block.
        TOpenTypeFeature* feature = Set()->AddFeature(TOpenTypeFeatureTagRec(Tag(aTag)));
        feature->SetName(Utf8ToUtf16(aTag));
        for (TOpenTypeFeatureLanguage* language : aLanguages) {
            // The links are plain pointers: the set owns the feature and the lookups, and one
            // feature may hang on several languages, as one lookup may hang on several features.
            language->Features()->Add(feature);
        }
        for (TAbstractFeatureSetLookup* lookup : aLookups) {
            feature->Lookups()->Add(lookup);
        }
        return feature;
    }
    // The arguments follow the order of a feature-file value record, so 5, 0, -20, 0 is written as
    // "<5 0 -20 0>". This fills the layer of the default master; values for a further master need
    // a layer of their own. The fields have 16 bits, so a value must lie between -32768 and 32767.
    void Value(TGPOSValueLayers& aLayers, int aXPlacement, int aYPlacement, int aXAdvance, int aYAdvance) {
        TOTGPOSValue* value = aLayers.AddMaster(F.Default)->Value();
        value->fXPlacement = static_cast<int16_t>(aXPlacement);
        value->fYPlacement = static_cast<int16_t>(aYPlacement);
        value->fXAdvance = static_cast<int16_t>(aXAdvance);
        value->fYAdvance = static_cast<int16_t>(aYAdvance);
    }
    // Anchors are kept in the set by glyph, anchor class, side and component, not in a lookup, so
    // two lookups using the same anchor class see the same anchor. aMark chooses the mark's own
    // anchor (true) or the point it attaches to (false); in a cursive lookup the two are entry and
    // exit. aComponent counts ligature components from 0.
    void Anchor(const std::u16string& aGlyph, TAnchorClass* aClass, bool aMark, int32_t aComponent, int aX,
                int aY) {
        TOTGPOSAnchor* anchor =
            Set()->Anchors()->ForceAnchor(F.G(aGlyph), aClass, aMark, aComponent, F.Default);
        anchor->fXCoord = aX;
        anchor->fYCoord = aY;
    }
    std::unique_ptr<TFEADecompiler> Writer() {
        auto writer = std::make_unique<TFEADecompiler>(Set(), u"Test Sans", u"(c) Someone\r\n\tand others ");
        // A fixed clock keeps the header the same on each run. The header shows hours and minutes,
        // so the seconds given here do not appear.
        writer->SetClock([] { return EncodeDateTime(2026, 3, 4, 5, 6, 7, 0); });
        writer->SetApplication(u"Quillmoor", u"1.2.3.4");
        return writer;
    }
    // The document after the header and its totals.
    std::string Body() {
        const std::string text = Text(Writer()->DecompileAll());
        // Looks for the first blank line after the last of the totals. If the label is not found,
        // the inner search gives npos, the outer one then finds nothing either, and the whole text
        // is returned, so a failing comparison shows all of it.
        const size_t at = text.find("\r\n\r\n", text.find("# GPOS features:"));
        // The 4 skips the two CR LF pairs of the blank line.
        return at == std::string::npos ? text : text.substr(at + 4);
    }
    // feaLib's verdict on the text, over this test font's glyphs.
    std::string FeaLib(const std::string& aText) {
        // Joined with commas because the script splits its second argument there; no name in
        // kGlyphs contains one.
        std::string names;
        for (const std::u16string& name : kGlyphs) {
            names += (names.empty() ? "" : ",") + Text(name);
        }
        const std::filesystem::path oracles = std::filesystem::path(QM_TEST_DATA) / ".." / "oracles";
        // The text travels through standard input, while the first argument is the folder from
        // which the script imports its font helper.
        const std::vector<std::string> lines = qm::testing::OracleOutputLines(
            qm::testing::RunPythonScript(kFeaLibBuild, {oracles.string(), names}, aText));
        // A script that stops before printing gives no line, and reading lines[0] would then be
        // out of range. Line breaks inside an error text are replaced in the script, so the first
        // line holds the whole verdict.
        return lines.empty() ? "no verdict" : lines[0];
    }

    // A new font for each test, which matters for the names: classes or lookups left over from
    // another test would take the plain names and shift the suffixes in the expected texts.
    qm::layout_test::TShapingTestFont F;
};

// Without any content the language system and feature banners are still written, while the banners
// for glyph classes and global lookups are missing. The header counts also stay, at 0.
TEST_F(FeaWriter, AnEmptySetIsTheHeaderAndTheFeatureBanner) {
    EXPECT_EQ(Text(Writer()->DecompileAll()), "###\r\n"
                                              "# OpenType Layout feature definitions\r\n"
                                              "# Format: OpenType feature file specification version 1.27\r\n"
                                              "# Generated on: 2026-03-04 05:06\r\n"
                                              "# Generated by: Quillmoor 1.2.3.4\r\n"
                                              "# Font name: Test Sans\r\n"
                                              "# Font copyright: (c) Someone and others\r\n"
                                              "#\r\n"
                                              "# Totals:\r\n"
                                              "# Language systems: 0\r\n"
                                              "# GSUB lookups: 0\r\n"
                                              "# GSUB features: 0\r\n"
                                              "# GPOS lookups: 0\r\n"
                                              "# GPOS features: 0\r\n"
                                              "\r\n"
                                              "#\r\n"
                                              "# Languagesystem definitions\r\n"
                                              "#\r\n"
                                              "\r\n"
                                              "#\r\n"
                                              "# Feature definitions\r\n"
                                              "#\r\n");
}

// Names: keywords get a backslash, blanks are trimmed or become "_"; a class, mark class or lookup
// name that is no feature-file name or that an earlier one took gets the first free suffix.
TEST_F(FeaWriter, NamesAreEscapedAndKeptApart) {
    // "null" and "Sub" show that keywords are recognised without regard to case. In " sub" the
    // blank has to go before the keyword test, since " sub" itself is no keyword. An inner blank
    // becomes "_", as in "a_b", because a name cannot contain one.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"sub", "\\sub"}, {u"NULL", "\\NULL"}, {u"null", "\\null"}, {u"Sub", "\\Sub"},
        {u" a b ", "a_b"}, {u" sub", "\\sub"},  {u"\tx", "x"},       {u"plain", "plain"}};
    for (const auto& [name, escaped] : cases) {
        EXPECT_EQ(Text(TFEADecompiler::EscapeName(name)), escaped) << Text(name);
    }
    TOpenTypeFeatureLanguage* dflt = Language("DFLT", nullptr);
    // The blank turns this name into "my_class", which is the literal name of the next class. The
    // first one keeps it and the second becomes "my_class_1".
    Class(u"my class", {u"a", u"b"});
    Class(u"my_class", {u"c"});
    // Not the mark class's own marks (that class would be the mark class itself): the names collide.
    Class(u"top", {u"a"});
    // Each accented letter becomes "_", which gives "_t_". The suffix follows although no other
    // class has that name, so the result is "_t__1".
    Class(u"\u00e9t\u00e9", {u"x"});
    TAnchorClass* top = Set()->AnchorClasses()->ForceClass(u"top");
    Anchor(u"acute", top, true, 0, 0, 500);
    Anchor(u"a", top, false, 0, 250, 600);
    // Two lookup names that differ by a trailing blank: both trim to "sub", so they come out as
    // "\\sub" and "\\sub_1". The backslash stays in front of the suffixed name.
    TAbstractFeatureSetLookup* mark = Lookup(3, u"sub");
    auto* markSub = Sub<TGPOSMarkToXXXLookupSub>(mark);
    markSub->Marks().Add(One(u"acute"));
    markSub->Pairs().ForceAnchor(One(u"acute"), top);
    markSub->Bases().Add(One(u"a"));
    TAbstractFeatureSetLookup* second = Lookup(3, u"sub ");
    auto* secondSub = Sub<TGPOSMarkToXXXLookupSub>(second);
    secondSub->Marks().Add(One(u"acute"));
    secondSub->Pairs().ForceAnchor(One(u"acute"), top);
    // This base has no anchor for the class, so the statement gets "<anchor NULL>". The glyph name
    // is written "\\NULL" on the same line, which keeps the glyph apart from the keyword.
    secondSub->Bases().Add(One(u"NULL"));
    Feature("mark", {dflt}, {mark, second});
    const std::string body = Body();
    EXPECT_EQ(body, "#\r\n"
                    "# Languagesystem definitions\r\n"
                    "#\r\n"
                    "\r\n"
                    "languagesystem DFLT dflt;\r\n"
                    "\r\n"
                    "#\r\n"
                    "# Global glyph class definitions\r\n"
                    "#\r\n"
                    "\r\n"
                    "@my_class = [a b];\r\n"
                    "@my_class_1 = [c];\r\n"
                    "@top = [a];\r\n"
                    "@_t__1 = [x];\r\n"
                    "\r\n"
                    "markClass acute <anchor 0 500> @top_1;\r\n"
                    "\r\n"
                    "#\r\n"
                    "# Feature definitions\r\n"
                    "#\r\n"
                    "\r\n"
                    "feature mark { # Mark Positioning\r\n"
                    "    lookup \\sub { # GPOS lookup type MarkToBase\r\n"
                    "        lookupflag 0;\r\n"
                    "        pos base a <anchor 250 600> mark @top_1;\r\n"
                    "    } \\sub;\r\n"
                    "\r\n"
                    "    lookup \\sub_1 { # GPOS lookup type MarkToBase\r\n"
                    "        lookupflag 0;\r\n"
                    "        pos base \\NULL <anchor NULL> mark @top_1;\r\n"
                    "    } \\sub_1;\r\n"
                    "} mark;\r\n");
    // The comparison above skips the header; here the whole document, header included, has to
    // compile.
    EXPECT_EQ(FeaLib(Text(Writer()->DecompileAll())), "ok");
}

// The pieces of a .glyphs file: language systems (empty without any), a class's name and glyph list, the
// mark classes, and a feature's body at level 0 without its "feature" lines; the pending line break of
// one piece opens the next, and no piece ends with one.
TEST_F(FeaWriter, GlyphsPiecesKeepTheLineStateAndNameTheirMarkClasses) {
    {
        // This writer lives in its own block and is gone before the set is filled. The pieces
        // below come from a new writer prepared on the finished set.
        std::unique_ptr<TFEADecompiler> writer = Writer();
        writer->GlyphsPrepare();
        // Starts non-empty to show that the call clears the string when there is no language
        // system, rather than leaving it alone.
        std::u16string code = u"x";
        writer->GlyphsDecompileLanguagesystems(code);
        EXPECT_EQ(Text(code), "");
    }
    TOpenTypeFeatureLanguage* dflt = Language("DFLT", nullptr);
    // Four neighbouring letters collapse into the range "a-d". The piece is the bare list: no
    // brackets, no "@" and no "=", with the name returned separately.
    TGlyphClass* letters = Class(u"my class", {u"a", u"b", u"c", u"d"});
    TAnchorClass* top = Set()->AnchorClasses()->ForceClass(u"top");
    Anchor(u"acute", top, true, 0, 0, 500);
    Anchor(u"a", top, false, 0, 250, 600);
    TAbstractFeatureSetLookup* mark = Lookup(3, u"marks");
    auto* markSub = Sub<TGPOSMarkToXXXLookupSub>(mark);
    markSub->Marks().Add(One(u"acute"));
    markSub->Pairs().ForceAnchor(One(u"acute"), top);
    markSub->Bases().Add(One(u"a"));
    Feature("mark", {dflt}, {mark});

    std::unique_ptr<TFEADecompiler> writer = Writer();
    writer->GlyphsPrepare();
    std::u16string code;
    writer->GlyphsDecompileLanguagesystems(code);
    EXPECT_EQ(Text(code), "languagesystem DFLT dflt;\r\n");
    std::u16string name;
    // Writes both name and code. The code string still holds the language systems at this point,
    // and the expected "a-d" shows that it is replaced, not extended.
    ASSERT_TRUE(writer->GlyphsDecompileClass(letters, name, code));
    EXPECT_EQ(Text(name), "my_class");
    EXPECT_EQ(Text(code), "a-d");
    std::u16string marks;
    writer->GlyphsDecompileGlobalMarks(marks);
    EXPECT_EQ(Text(marks), "\r\nmarkClass acute <anchor 0 500> @top;");
    // Stops the test before Items(0) is read from an empty list.
    ASSERT_EQ(writer->FeaturesAll().Count(), 1);
    std::u16string feature;
    writer->GlyphsDecompileFeature(writer->FeaturesAll().Items(0), feature);
    EXPECT_EQ(Text(feature), "\r\n\r\npos base a <anchor 250 600> mark @top;");
    // Puts the pieces together into a small document: the test supplies the language system and
    // the "feature mark { ... } mark;" frame that the pieces leave out. The mark class has to come
    // before the feature, because the pos statement refers to @top.
    EXPECT_EQ(FeaLib("languagesystem DFLT dflt;\n" + Text(marks) + "\nfeature mark {" + Text(feature) +
                     "\n} mark;\n"),
              "ok");
}

// Feature blocks: shared lookups before any script statement, include and exclude_dflt languages, a
// language that needs a statement for its script's defaults, a script without a default language,
// lookups named from two features, flags stated when they change, aalt over every language system, and
// a required feature.
TEST_F(FeaWriter, FeatureBlocksGolden) {
    TOpenTypeFeatureLanguage* dflt = Language("DFLT", nullptr);
    TOpenTypeFeatureLanguage* latn = Language("latn", nullptr);
    // Turkish is added before German and Moldavian, yet the expected text lists DEU, MOL, TRK, so
    // languages appear by tag and not in the order they were made.
    TOpenTypeFeatureLanguage* trk = Language("latn", "TRK ");
    TOpenTypeFeatureLanguage* deu = Language("latn", "DEU ");
    TOpenTypeFeatureLanguage* mol = Language("latn", "MOL ");
    TOpenTypeFeatureLanguage* urd = Language("arab", "URD ");
    std::vector<TAbstractFeatureSetLookup*> l;
    for (int k = 0; k < 7; ++k) {
        l.push_back(Lookup(k == 4 ? 13 : 11, Utf8ToUtf16("L" + std::to_string(k))));
        if (k == 4) {
            Simple(Sub<TAbstractFeatureSetLookupSub>(l[k]), {One(u"a")}, {One(u"a.alt"), One(u"b.alt")});
        } else {
            // Neighbours in kGlyphs make each rule recognisable: L0 is a to b, L1 b to c, L2 c to
            // d, L3 d to x, L5 f to i and L6 i to f_i. L4 is the alternate lookup.
            Simple(Sub<TAbstractFeatureSetLookupSub>(l[k]), {One(kGlyphs[1 + k])}, {One(kGlyphs[2 + k])});
        }
    }
    l[2]->SetFlags(lfIgnoreMarks);
    // The same lookup in all six languages is what lets the writer put "lookup L0;" before any
    // script statement.
    TOpenTypeFeature* liga = Feature("liga", {dflt, latn, trk, deu, mol, urd}, {l[0]});
    Feature("smcp", {latn}, {l[1], l[2]});
    // The Latin default has L1 and L2 and Turkish has L1, L2 and L3. The first two are inherited,
    // so "language TRK;" is followed by L3 alone.
    Feature("smcp", {trk}, {l[1], l[2], l[3]});
    // German lacks L1, which the Latin default has. Inheriting would add it, so the writer uses
    // exclude_dflt and states L2 again.
    Feature("smcp", {deu}, {l[2]});
    // Moldavian has just the default lookups, but it still needs an empty "language MOL;"
    // statement to be registered with them in this feature.
    Feature("smcp", {mol}, {l[1], l[2]});
    // The arab script has no default language here, so its block goes straight to "language URD;".
    Feature("smcp", {urd}, {l[3]});
    // The two aalt features belong to different languages, yet the expected block has no script
    // statement and holds both rules, the single substitution first and the alternate after it.
    Feature("aalt", {latn}, {l[4]});
    Feature("aalt", {dflt}, {l[5]});
    // Two features share L6, so it is defined once among the global lookups and called by name in
    // both.
    Feature("calt", {dflt}, {l[6]});
    Feature("salt", {dflt}, {l[6]});
    // Makes liga the required GSUB feature of DFLT alone. The block therefore needs a "language
    // dflt required;" line although the lookup itself is already stated for all languages.
    dflt->SetRequiredFeature(TLayoutTableKind::ltkGSUB, liga);
    // In place: two named blocks each stating their flags; single lookups state them on a change.
    for (int k = 7; k < 12; ++k) {
        l.push_back(Lookup(11, Utf8ToUtf16("L" + std::to_string(k))));
        // The chain goes on: L7 is i to f_i, L8 f_i to acute, L9 acute to grave, L10 grave to dot
        // and L11 dot to sub. The last output must appear as "\\sub", which shows that glyph names
        // in rules are escaped too.
        Simple(Sub<TAbstractFeatureSetLookupSub>(l[k]), {One(kGlyphs[k])}, {One(kGlyphs[k + 1])});
    }
    l[7]->SetFlags(lfRightToLeft);
    l[9]->SetFlags(lfIgnoreMarks);
    l[10]->SetFlags(lfIgnoreMarks);
    Feature("dlig", {dflt}, {l[7], l[8]});
    // German gets no rlig at all, so the text carries "language DEU exclude_dflt;" with nothing
    // below it; otherwise German would inherit L9 from the Latin default.
    Feature("rlig", {latn}, {l[9]});
    // L10 has the same flags as L9, so no new lookupflag line stands before its rule.
    Feature("rlig", {mol}, {l[9], l[10]});
    // L11 has no flags while IgnoreMarks is still in force from L9, so "lookupflag 0;" has to
    // reset it first.
    Feature("rlig", {trk}, {l[9], l[11]});
    const std::string body = Body();
    EXPECT_EQ(body, "#\r\n"
                    "# Languagesystem definitions\r\n"
                    "#\r\n"
                    "\r\n"
                    "languagesystem DFLT dflt;\r\n"
                    "languagesystem latn dflt; # Latin default\r\n"
                    "languagesystem latn DEU;  # Latin German\r\n"
                    "languagesystem latn MOL;  # Latin Moldavian\r\n"
                    "languagesystem latn TRK;  # Latin Turkish\r\n"
                    "languagesystem arab URD;  # Arabic Urdu\r\n"
                    "\r\n"
                    "#\r\n"
                    "# Global glyph class definitions\r\n"
                    "#\r\n"
                    "\r\n"
                    "#\r\n"
                    "# Global lookup definitions\r\n"
                    "#\r\n"
                    "\r\n"
                    "lookup L0 { # GSUB lookup type SingleSubstitution\r\n"
                    "    sub a by b;\r\n"
                    "} L0;\r\n"
                    "\r\n"
                    "lookup L1 { # GSUB lookup type SingleSubstitution\r\n"
                    "    sub b by c;\r\n"
                    "} L1;\r\n"
                    "\r\n"
                    "lookup L2 { # GSUB lookup type SingleSubstitution\r\n"
                    "    lookupflag IgnoreMarks;\r\n"
                    "    sub c by d;\r\n"
                    "} L2;\r\n"
                    "\r\n"
                    "lookup L3 { # GSUB lookup type SingleSubstitution\r\n"
                    "    sub d by x;\r\n"
                    "} L3;\r\n"
                    "\r\n"
                    "lookup L6 { # GSUB lookup type SingleSubstitution\r\n"
                    "    sub i by f_i;\r\n"
                    "} L6;\r\n"
                    "\r\n"
                    "#\r\n"
                    "# Feature definitions\r\n"
                    "#\r\n"
                    "\r\n"
                    "feature liga { # Standard Ligatures\r\n"
                    "    lookup L0;\r\n"
                    "    script DFLT; # Default\r\n"
                    "        language dflt required;\r\n"
                    "} liga;\r\n"
                    "\r\n"
                    "feature smcp { # Small Capitals\r\n"
                    "    script latn; # Latin\r\n"
                    "        lookup L1;\r\n"
                    "        lookup L2;\r\n"
                    "        language DEU exclude_dflt; # German\r\n"
                    "            lookup L2;\r\n"
                    "        language MOL; # Moldavian\r\n"
                    "        language TRK; # Turkish\r\n"
                    "            lookup L3;\r\n"
                    "\r\n"
                    "    script arab; # Arabic\r\n"
                    "        language URD; # Urdu\r\n"
                    "            lookup L3;\r\n"
                    "} smcp;\r\n"
                    "\r\n"
                    "feature aalt { # Access All Alternates\r\n"
                    "    sub f by i;\r\n"
                    "\r\n"
                    "    sub a from [a.alt b.alt];\r\n"
                    "} aalt;\r\n"
                    "\r\n"
                    "feature calt { # Contextual Alternates\r\n"
                    "    script DFLT; # Default\r\n"
                    "        lookup L6;\r\n"
                    "} calt;\r\n"
                    "\r\n"
                    "feature salt { # Stylistic Alternates\r\n"
                    "    script DFLT; # Default\r\n"
                    "        lookup L6;\r\n"
                    "} salt;\r\n"
                    "\r\n"
                    "feature dlig { # Discretionary Ligatures\r\n"
                    "    script DFLT; # Default\r\n"
                    "        lookup L7 { # GSUB lookup type SingleSubstitution\r\n"
                    "            lookupflag RightToLeft;\r\n"
                    "            sub i by f_i;\r\n"
                    "        } L7;\r\n"
                    "\r\n"
                    "        lookup L8 { # GSUB lookup type SingleSubstitution\r\n"
                    "            lookupflag 0;\r\n"
                    "            sub f_i by acute;\r\n"
                    "        } L8;\r\n"
                    "} dlig;\r\n"
                    "\r\n"
                    "feature rlig { # Required Ligatures\r\n"
                    "    script latn; # Latin\r\n"
                    "        lookupflag IgnoreMarks;\r\n"
                    "        sub acute by grave;\r\n"
                    "\r\n"
                    "        language DEU exclude_dflt; # German\r\n"
                    "        language MOL; # Moldavian\r\n"
                    "            sub grave by dot;\r\n"
                    "\r\n"
                    "        language TRK; # Turkish\r\n"
                    "            lookupflag 0;\r\n"
                    "            sub dot by \\sub;\r\n"
                    "} rlig;\r\n");
    // A second check of another kind: the comparison fixes the wording, and feaLib confirms that
    // the script, language and lookup statements form a document that compiles.
    EXPECT_EQ(FeaLib(Text(Writer()->DecompileAll())), "ok");
}

// Every rule form, each lookup written alone, and the whole set built by feaLib.
TEST_F(FeaWriter, RulesGolden) {
    TOpenTypeFeatureLanguage* dflt = Language("DFLT", nullptr);
    // Written as "[a-d x]" in the class section: a to d form a range, and x stands alone.
    TGlyphClass* run = Class(u"run", {u"a", u"b", u"c", u"d", u"x"});
    TGlyphClass* hex = Class(u"hex", {u"uni0041", u"uni0042", u"uni0043"});
    TGlyphClass* two = Class(u"two", {u"f", u"i"});
    TAnchorClass* top = Set()->AnchorClasses()->ForceClass(u"top");
    TAnchorClass* bottom = Set()->AnchorClasses()->ForceClass(u"bottom");

    TAbstractFeatureSetLookup* single = Lookup(1, u"Single");
    single->SetFlags(lfIgnoreMarks);
    // A mark filtering set is printed on the same lookupflag line as the flag, with its glyphs in
    // brackets.
    single->SetFilterClass(One(u"acute"));
    auto* singleSub = Sub<TGPOSSingleLookupSub>(single);
    // One case for each form of a value: an x advance alone takes the short form "-20", a y
    // advance alone needs the full record "<0 0 0 -30>", and a placement with an advance needs it
    // as well.
    for (const auto& [glyph, xp, yp, xa, ya] :
         {std::tuple{u"a", 0, 0, -20, 0}, std::tuple{u"b", 0, 0, 0, -30}, std::tuple{u"c", 5, 0, -20, 0}}) {
        auto item = std::make_unique<TGPOSSingle>(Set(), One(glyph));
        Value(item->Layers(), xp, yp, xa, ya);
        singleSub->Items().Add(std::move(item));
    }

    // Glyph pairs, enumerated class pairs, then two subtables of class pairs: the break stands only
    // between class pairs.
    TAbstractFeatureSetLookup* pairs = Lookup(2, u"Pairs");
    const auto addPair = [&](TGPOSPairLookupSub* aSub, TGlyphClass* aFirst, TGlyphClass* aSecond, int aValue,
                             int aSecondValue) {
        auto pair = std::make_unique<TGPOSPair>(Set(), aFirst, aSecond);
        Value(*pair->fLayersFirst, 0, 0, aValue, 0);
        // A second value of zero is left out, so the pair a, b gives "pos a b -50;". With 5 for
        // the second glyph each value follows its own glyph: "pos a -10 c 5;".
        Value(*pair->fLayersSecond, 0, 0, aSecondValue, 0);
        aSub->Items().Add(std::move(pair));
    };
    auto* glyphPairs = Sub<TGPOSPairLookupSub>(pairs);
    glyphPairs->SetPairPosFormat1(true);
    addPair(glyphPairs, One(u"a"), One(u"b"), -50, 0);
    addPair(glyphPairs, One(u"a"), One(u"c"), -10, 5);
    auto* enumerated = Sub<TGPOSPairLookupSub>(pairs);
    // Format 1 stores pairs of single glyphs. Classes in such a subtable must be written with
    // "enum pos", because a plain pos with classes would compile to class pairs, which is format
    // 2.
    enumerated->SetPairPosFormat1(true);
    addPair(enumerated, two, hex, -40, 0);
    // Two separate subtables, added in this order. Both are class pairs in one lookup, so without
    // a "subtable;" line a compiler could merge them.
    addPair(Sub<TGPOSPairLookupSub>(pairs), run, hex, -30, 0);
    addPair(Sub<TGPOSPairLookupSub>(pairs), hex, run, -20, 0);

    TAbstractFeatureSetLookup* cursive = Lookup(7, u"Cursive");
    auto* cursiveSub = Sub<TGPOSCursiveLookupSub>(cursive);
    // Bases holds the glyphs with an exit and Marks those with an entry. Glyph a is in both, b has
    // an exit only and c an entry only, so b and c are written with "<anchor NULL>" on the missing
    // side.
    cursiveSub->Bases().Add(One(u"a"));
    cursiveSub->Bases().Add(One(u"b"));
    cursiveSub->Marks().Add(One(u"a"));
    cursiveSub->Marks().Add(One(u"c"));
    // The subtable has an anchor class of its own, and the entry and exit points are stored under
    // it. They stay apart from the mark anchors that a and b may have under top.
    TAnchorClass* entryExit = cursiveSub->AnchorClass();
    Anchor(u"a", entryExit, true, 0, 0, 10);
    Anchor(u"a", entryExit, false, 0, 500, 20);
    Anchor(u"b", entryExit, false, 0, 450, 30);
    Anchor(u"c", entryExit, true, 0, 5, 40);

    TAbstractFeatureSetLookup* markBase = Lookup(3, u"MarkBase");
    auto* markBaseSub = Sub<TGPOSMarkToXXXLookupSub>(markBase);
    markBaseSub->Marks().Add(One(u"acute"));
    markBaseSub->Pairs().ForceAnchor(One(u"acute"), top);
    // A class of bases is written as one statement per glyph, since anchors differ by glyph. Glyph
    // b has no top anchor and gets "<anchor NULL>".
    markBaseSub->Bases().Add(Class(u"bases", {u"a", u"b"}));
    Anchor(u"acute", top, true, 0, 0, 500);
    Anchor(u"dot", bottom, true, 0, 0, -50);
    Anchor(u"a", top, false, 0, 250, 600);
    TAbstractFeatureSetLookup* markLigature = Lookup(6, u"MarkLigature");
    auto* ligatureSub = Sub<TGPOSMarkToXXXLookupSub>(markLigature);
    ligatureSub->Marks().Add(One(u"acute"));
    ligatureSub->Marks().Add(One(u"dot"));
    ligatureSub->Pairs().ForceAnchor(One(u"acute"), top);
    ligatureSub->Pairs().ForceAnchor(One(u"dot"), bottom);
    ligatureSub->Bases().Add(One(u"f_f_i"));
    // Top is set on components 0 and 2 and bottom on component 1. The statement has to list both
    // classes for each of the three components, with NULL in the gaps: top at 100 700, then bottom
    // at 300 -20, then top at 500 700.
    Anchor(u"f_f_i", top, false, 0, 100, 700);
    Anchor(u"f_f_i", top, false, 2, 500, 700);
    Anchor(u"f_f_i", bottom, false, 1, 300, -20);

    TAbstractFeatureSetLookup* ligature = Lookup(14, u"Ligature");
    Simple(Sub<TAbstractFeatureSetLookupSub>(ligature), {One(u"f"), One(u"f"), One(u"i")}, {One(u"f_f_i")});
    TAbstractFeatureSetLookup* multiple = Lookup(12, u"Multiple");
    Simple(Sub<TAbstractFeatureSetLookupSub>(multiple), {One(u"f_i")}, {One(u"f"), One(u"i")});
    // An empty output deletes the glyph and is written as "sub x by NULL;".
    Simple(Sub<TAbstractFeatureSetLookupSub>(multiple), {One(u"x")}, {});
    // An item without input has nothing to replace and gives no statement.
    Simple(Sub<TAbstractFeatureSetLookupSub>(multiple), {}, {One(u"b")});
    TAbstractFeatureSetLookup* alternate = Lookup(13, u"Alternate");
    Simple(Sub<TAbstractFeatureSetLookupSub>(alternate), {One(u"a")}, {One(u"a.alt"), One(u"b.alt")});
    // An item without alternates gives no statement either, so the Alternate lookup shows a single
    // rule.
    Simple(Sub<TAbstractFeatureSetLookupSub>(alternate), {One(u"b")}, {});
    TAbstractFeatureSetLookup* singleSubst = Lookup(11, u"SingleSubst");
    Simple(Sub<TAbstractFeatureSetLookupSub>(singleSubst), {One(u"a")}, {One(u"a.alt")});
    // A second subtable, but the two rules stand one after the other in the text without a
    // "subtable;" line between them.
    Simple(Sub<TAbstractFeatureSetLookupSub>(singleSubst), {One(u"b")}, {One(u"b.alt")});

    // The backtrack is stored nearest first; a call past the input is left out with a note.
    TAbstractFeatureSetLookup* context = Lookup(15, u"Context");
    auto* contextSub = Sub<TAbstractContextBaseLookupSub>(context);
    auto rule = std::make_unique<TContextRule>(Set());
    // Added as b, then a, and written as "a b" in reading order.
    rule->BackTrack().Add(One(u"b"));
    rule->BackTrack().Add(One(u"a"));
    rule->Input().Add(One(u"c"));
    rule->Input().Add(run);
    rule->LookAhead().Add(One(u"x"));
    // Positions count input glyphs from 0, so 1 is the second one and the call is written after
    // "@run'".
    rule->SubstTables().Add(singleSubst, 1);
    // The input has two glyphs, positions 0 and 1, so position 3 cannot be expressed. The rule
    // keeps its other call, and a comment line records the one left out.
    rule->SubstTables().Add(ligature, 3);
    contextSub->Rules().Add(std::move(rule));
    // A rule without any lookup call matches and changes nothing, which is what "ignore sub"
    // expresses.
    auto ignore = std::make_unique<TContextRule>(Set());
    ignore->BackTrack().Add(One(u"x"));
    ignore->Input().Add(One(u"a"));
    contextSub->Rules().Add(std::move(ignore));
    auto beyond = std::make_unique<TContextRule>(Set());
    beyond->Input().Add(One(u"d"));
    // The input is one glyph, so position 1 is past its end. With this call left out the rule has
    // none, and it is written as "ignore sub d';" below its note.
    beyond->SubstTables().Add(singleSubst, 1);
    contextSub->Rules().Add(std::move(beyond));

    TAbstractFeatureSetLookup* reverse = Lookup(17, u"Reverse");
    // A reverse subtable holds one rule and the test gives it no input: the replaced glyphs come
    // from the lookup it calls.
    TContextRule& reverseRule = Sub<TGSUBRevChainingContextLookupSub>(reverse)->Rule();
    reverseRule.BackTrack().Add(One(u"x"));
    reverseRule.BackTrack().Add(One(u"d"));
    reverseRule.LookAhead().Add(run);
    // SingleSubst maps a to a.alt and b to b.alt, so the one rule becomes two rsub statements with
    // the same context.
    reverseRule.SubstTables().Add(singleSubst, 0);
    // The multiple substitution called next to it adds no rsub line: the reverse form replaces one
    // glyph by one glyph.
    reverseRule.SubstTables().Add(multiple, 0);

    std::string text;
    // No lookup belongs to a feature yet, and each one is written by a new writer as a text of its
    // own. That is why acute's mark class is defined inside both MarkBase and MarkLigature.
    for (TAbstractFeatureSetLookup* lookup : *Set()->Lookups()) {
        // The text of a lone lookup ends without a line break, so one is added to keep the lookups
        // apart.
        text += Text(Writer()->DecompileLookup(lookup)) + "\n";
    }
    EXPECT_EQ(text, "lookup Single { # GPOS lookup type SingleAdjustment\r\n"
                    "    lookupflag IgnoreMarks UseMarkFilteringSet [acute];\r\n"
                    "    pos a -20;\r\n"
                    "    pos b <0 0 0 -30>;\r\n"
                    "    pos c <5 0 -20 0>;\r\n"
                    "} Single;\n"
                    "lookup Pairs { # GPOS lookup type PairAdjustment\r\n"
                    "    pos a b -50;\r\n"
                    "    pos a -10 c 5;\r\n"
                    "    enum pos @two @hex -40;\r\n"
                    "    pos @run @hex -30;\r\n"
                    "    subtable;\r\n"
                    "    pos @hex @run -20;\r\n"
                    "} Pairs;\n"
                    "lookup \\Cursive { # GPOS lookup type CursiveAttachment\r\n"
                    "    pos cursive a <anchor 0 10> <anchor 500 20>;\r\n"
                    "    pos cursive b <anchor NULL> <anchor 450 30>;\r\n"
                    "    pos cursive c <anchor 5 40> <anchor NULL>;\r\n"
                    "} \\Cursive;\n"
                    "lookup MarkBase { # GPOS lookup type MarkToBase\r\n"
                    "    markClass acute <anchor 0 500> @top;\r\n"
                    "\r\n"
                    "    pos base a <anchor 250 600> mark @top;\r\n"
                    "    pos base b <anchor NULL> mark @top;\r\n"
                    "} MarkBase;\n"
                    "lookup MarkLigature { # GPOS lookup type MarkToLigature\r\n"
                    "    markClass acute <anchor 0 500> @top;\r\n"
                    "\r\n"
                    "    markClass dot <anchor 0 -50> @bottom;\r\n"
                    "\r\n"
                    "    pos ligature f_f_i\r\n"
                    "        <anchor 100 700> mark @top <anchor NULL> mark @bottom\r\n"
                    "        ligComponent\r\n"
                    "        <anchor NULL> mark @top <anchor 300 -20> mark @bottom\r\n"
                    "        ligComponent\r\n"
                    "        <anchor 500 700> mark @top <anchor NULL> mark @bottom;\r\n"
                    "} MarkLigature;\n"
                    "lookup \\Ligature { # GSUB lookup type Ligature\r\n"
                    "    sub f f i by f_f_i;\r\n"
                    "} \\Ligature;\n"
                    "lookup Multiple { # GSUB lookup type MultipleSubstitution\r\n"
                    "    sub f_i by f i;\r\n"
                    "    sub x by NULL;\r\n"
                    "} Multiple;\n"
                    "lookup Alternate { # GSUB lookup type Alternate\r\n"
                    "    sub a from [a.alt b.alt];\r\n"
                    "} Alternate;\n"
                    "lookup SingleSubst { # GSUB lookup type SingleSubstitution\r\n"
                    "    sub a by a.alt;\r\n"
                    "    sub b by b.alt;\r\n"
                    "} SingleSubst;\n"
                    "lookup Context { # GSUB lookup type ChainingContext\r\n"
                    "    # lookup \\Ligature at position 3 lies past the input: left out\r\n"
                    "    sub a b c' @run' lookup SingleSubst x;\r\n"
                    "    ignore sub x a';\r\n"
                    "    # lookup SingleSubst at position 1 lies past the input: left out\r\n"
                    "    ignore sub d';\r\n"
                    "} Context;\n"
                    "lookup Reverse { # GSUB lookup type ReverseChainingContext\r\n"
                    "    rsub d x a' @run by a.alt;\r\n"
                    "    rsub d x b' @run by b.alt;\r\n"
                    "} Reverse;\n");

    // Features are added only now, so the check above saw the lookups alone. In the whole document
    // the writer has to place shared things such as classes in global sections.
    Feature("kern", {dflt}, {pairs, single, cursive, markBase, markLigature});
    Feature("liga", {dflt}, {ligature, multiple, alternate, context, reverse});
    const std::string whole = Text(Writer()->DecompileAll());
    // Only the class definitions are compared literally here, in the order they were made. The
    // rest of the document is left to feaLib.
    EXPECT_NE(whole.find("@run = [a-d x];\r\n@hex = [uni0041 uni0042 uni0043];\r\n@two = [f i];\r\n"),
              std::string::npos)
        << whole;
    EXPECT_EQ(FeaLib(whole), "ok");
}

// A subtable whose marks of an anchor class are not all of the font's gets a mark class of its own; a
// mark lookup whose subtables share a mark becomes consecutive lookups.
TEST_F(FeaWriter, MarkClassesPerSubtableAndSplitLookups) {
    TOpenTypeFeatureLanguage* dflt = Language("DFLT", nullptr);
    TAnchorClass* top = Set()->AnchorClasses()->ForceClass(u"top");
    Anchor(u"acute", top, true, 0, 0, 500);
    Anchor(u"grave", top, true, 0, 0, 510);
    Anchor(u"a", top, false, 0, 250, 600);
    Anchor(u"b", top, false, 0, 260, 610);
    TAbstractFeatureSetLookup* mark = Lookup(3, u"Mark");
    auto* first = Sub<TGPOSMarkToXXXLookupSub>(mark);
    // This subtable attaches acute alone, but the font has two marks under top, acute and grave.
    // Using @top here would attach grave to a as well, so the subtable gets its own class @top_1
    // with acute in it.
    first->Marks().Add(One(u"acute"));
    first->Pairs().ForceAnchor(One(u"acute"), top);
    first->Bases().Add(One(u"a"));
    auto* second = Sub<TGPOSMarkToXXXLookupSub>(mark);
    // Holds both marks the font has under top, so the second subtable can use the general class
    // @top.
    TGlyphClass* both = Class(u"both", {u"acute", u"grave"});
    second->Marks().Add(both);
    // Acute is now in the marks of both subtables. The mark classes used in one lookup must not
    // share a glyph, so @top and @top_1 cannot stand together and the writer makes two lookups,
    // Mark and Mark_1, in subtable order.
    second->Pairs().ForceAnchor(both, top);
    second->Bases().Add(One(u"b"));
    Feature("mark", {dflt}, {mark});
    const std::string text = Text(Writer()->DecompileAll());
    const size_t at = text.find("markClass");
    // Guards the substr below, which throws when it starts at npos.
    ASSERT_NE(at, std::string::npos) << text;
    // Cuts from the first mark class to just before the end of the feature, so the test does not
    // depend on the header or the language systems.
    EXPECT_EQ(text.substr(at, text.find("} mark;") - at),
              "markClass acute <anchor 0 500> @top;\r\n"
              "markClass grave <anchor 0 510> @top;\r\n"
              "\r\n"
              "markClass acute <anchor 0 500> @top_1;\r\n"
              "\r\n"
              "#\r\n"
              "# Feature definitions\r\n"
              "#\r\n"
              "\r\n"
              "feature mark { # Mark Positioning\r\n"
              "    lookup \\Mark { # GPOS lookup type MarkToBase\r\n"
              "        lookupflag 0;\r\n"
              "        pos base a <anchor 250 600> mark @top_1;\r\n"
              "    } \\Mark;\r\n"
              "\r\n"
              "    lookup \\Mark_1 { # GPOS lookup type MarkToBase\r\n"
              "        lookupflag 0;\r\n"
              "        pos base b <anchor 260 610> mark @top;\r\n"
              "    } \\Mark_1;\r\n");
    EXPECT_EQ(FeaLib(text), "ok");
}

// The GDEF block: a class of the feature set stands for a glyph type only when it holds exactly that
// type's glyphs; carets come from the "caret" anchors, a component without one gives 0.
TEST_F(FeaWriter, GlyphClassDefAndCarets) {
    for (const auto& [glyph, type] :
         {std::pair{u"a", TGlyphOpenTypeType::gotBase}, std::pair{u"b", TGlyphOpenTypeType::gotBase},
          std::pair{u"f_i", TGlyphOpenTypeType::gotLigature},
          std::pair{u"f_f_i", TGlyphOpenTypeType::gotLigature},
          std::pair{u"acute", TGlyphOpenTypeType::gotMark}}) {
        F.G(glyph)->SetOTType(type);
    }
    // Holds exactly the font's mark glyphs, so the writer uses @MARK as it is and leaves a comment
    // in place of a second definition.
    Class(u"MARK", {u"acute"});
    // Holds f_i but not f_f_i, so it cannot stand for the ligatures. The full list needs a new
    // class, and since LIGA is taken it is named @LIGA_1. For the bases there is no such class, so
    // @BASE is made.
    Class(u"LIGA", {u"f_i"});
    TAnchorClass* caret = Set()->AnchorClasses()->ForceClass(u"caret");
    // Only the x coordinate reaches the text, as "LigatureCaretByPos f_i 300;".
    Anchor(u"f_i", caret, false, 0, 300, 0);
    // Components 0 and 2 have carets at 200 and 400, and component 1 has none, which gives "200 0
    // 400".
    Anchor(u"f_f_i", caret, false, 0, 200, 0);
    Anchor(u"f_f_i", caret, false, 2, 400, 0);
    const std::string text = Text(Writer()->DecompileAll());
    const size_t at = text.find("@BASE");
    ASSERT_NE(at, std::string::npos) << text;
    // The statement has four places in a fixed order: bases, ligatures, marks, components. No
    // glyph is a component here, so the last place is empty but its comma stays.
    EXPECT_EQ(text.substr(at), "@BASE = [a b];\r\n"
                               "@LIGA_1 = [f_i f_f_i];\r\n"
                               "# Glyph class \"MARK\" already defined\r\n"
                               "\r\n"
                               "table GDEF {\r\n"
                               "    GlyphClassDef @BASE, @LIGA_1, @MARK,;\r\n"
                               "    LigatureCaretByPos f_i 300;\r\n"
                               "    LigatureCaretByPos f_f_i 200 0 400;\r\n"
                               "} GDEF;\r\n");
    EXPECT_EQ(FeaLib(text), "ok");
}

// Feature parameters: stylistic-set names with a backslash and a double quote escaped, character
// variant labels with a placeholder for a missing one, and the size parameters.
TEST_F(FeaWriter, FeatureParametersGolden) {
    TOpenTypeFeatureLanguage* dflt = Language("DFLT", nullptr);
    TFeatureParams* params = Set()->FeatureParams();
    // Language 1033 is US English, the default of a name statement, so the text alone is written.
    // The backslash and the quote become "\\005C" and "\\0022", their code points in hexadecimal,
    // because a bare quote would end the string.
    params->OTLFFeatureParamStylisticSets()->Names()->Add(
        std::make_unique<TNameInfo>(1033, 1, u"Back\\slash \"q\""));
    // Language 1031 is 0x0407, German, which is not the default, so platform, encoding and
    // language are written in front of the string. Both names carry the number 1 and appear under
    // ss01; ss02 has no names and gets no featureNames block.
    params->OTLFFeatureParamStylisticSets()->Names()->Add(
        std::make_unique<TNameInfo>(1031, 1, u"Schr\u00e4g"));
    // The first item belongs to cv01.
    TCharacterVariant* variant = params->OTLFFeatureParamCharacterVariants()->Items()->Items(0);
    // The names are added out of order on purpose. Number 1 is the label of the feature, and
    // numbers from 100 are the parameter labels: 100 the first, 102 the third. Number 101 is
    // missing, so the writer puts in an empty name marked "dummy"; without it "Third" would move
    // up to the second place.
    variant->Names()->Add(std::make_unique<TNameInfo>(1033, 102, u"Third"));
    variant->Names()->Add(std::make_unique<TNameInfo>(1033, 1, u"Label"));
    variant->Names()->Add(std::make_unique<TNameInfo>(1033, 100, u"First"));
    variant->Characters()->Add(97);
    TFeatureParamOpticalSize* size = params->OTLFFeatureParamOpticalSize();
    // These are tenths of a point, as in the feature file's parameters statement: designed for 10
    // point and meant for sizes above 8 and up to 12 point. They are written in this order as "100
    // 1 80 120".
    size->DesignSize = 100;
    size->SubfamilyValue = 1;
    size->RangeStartAfter = 80;
    size->RangeEndAt = 120;
    size->Names()->Add(std::make_unique<TNameInfo>(1033, 256, u"Text"));
    int k = 0;
    for (const char* tag : {"ss01", "ss02", "cv01"}) {
        TAbstractFeatureSetLookup* lookup = Lookup(11, Utf8ToUtf16(std::string("L") + tag));
        // The three features get different rules, a to b, b to c and c to d, so a rule that lands
        // in the wrong block shows in the comparison.
        Simple(Sub<TAbstractFeatureSetLookupSub>(lookup), {One(kGlyphs[1 + k])}, {One(kGlyphs[2 + k])});
        Feature(tag, {dflt}, {lookup});
        ++k;
    }
    // This feature has no lookups; its block consists of the parameters and the menu name.
    Feature("size", {dflt}, {});
    const std::string text = Text(Writer()->DecompileAll());
    // The size feature was added last but is written first, so cutting here keeps the other three
    // features in the compared text.
    const size_t at = text.find("feature size");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at), "feature size { # Optical size\r\n"
                               "    parameters 100 1 80 120;\r\n"
                               "    sizemenuname \"Text\"; # English - United States\r\n"
                               "} size;\r\n"
                               "\r\n"
                               "feature ss01 { # Stylistic Set 1\r\n"
                               "    featureNames {\r\n"
                               "        name \"Back\\005Cslash \\0022q\\0022\"; # English - United States\r\n"
                               "        name 3 1 0x0407 \"Schr\u00e4g\"; # German - Germany\r\n"
                               "    };\r\n"
                               "    sub a by b;\r\n"
                               "} ss01;\r\n"
                               "\r\n"
                               "feature ss02 { # Stylistic Set 2\r\n"
                               "    sub b by c;\r\n"
                               "} ss02;\r\n"
                               "\r\n"
                               "feature cv01 { # Character Variants 01\r\n"
                               "    cvParameters {\r\n"
                               "        FeatUILabelNameID {\r\n"
                               "            name \"Label\"; # English - United States\r\n"
                               "        };\r\n"
                               "        ParamUILabelNameID {\r\n"
                               "            name \"First\"; # English - United States\r\n"
                               "        };\r\n"
                               "        ParamUILabelNameID {\r\n"
                               "            name \"\"; # dummy\r\n"
                               "        };\r\n"
                               "        ParamUILabelNameID {\r\n"
                               "            name \"Third\"; # English - United States\r\n"
                               "        };\r\n"
                               "        Character 97;\r\n"
                               "    };\r\n"
                               "    sub c by d;\r\n"
                               "} cv01;\r\n");
    EXPECT_EQ(FeaLib(text), "ok");
}

// A variable font: named locations, values and anchors that vary over the masters, the vertical short
// form in a vertical feature, locations inside a lookup written alone, and feature variations.
TEST_F(FeaWriter, VariableValuesAndFeatureVariations) {
    TVariationAxis* weight = F.Font.VariationAxes()->AddVariationAxis(-1);
    weight->AxisTag = TTag::FromBytes("wght");
    weight->axisUsed = true;
    // Called once the tag and the used flag are in place, and before the masters get their
    // coordinates.
    F.Font.VariationAxes()->RebuildIds();
    F.Default->SetName(u"Regular");
    // One coordinate for each axis, so a single weight. The master names become the location names
    // @Regular and @Bold.
    F.Default->SetCoordinates(TVarCoordinates{400});
    TFontMaster* bold = F.Font.FontMasters()->AddMaster();
    bold->SetName(u"Bold");
    bold->SetCoordinates(TVarCoordinates{700});
    // Fills the layers of both masters. Each vector must have four entries, in the order of Value,
    // as they are read by index without a check.
    const auto value = [&](TGPOSValueLayers& aLayers, std::vector<int> aDefault, std::vector<int> aBold) {
        Value(aLayers, aDefault[0], aDefault[1], aDefault[2], aDefault[3]);
        TOTGPOSValue* other = aLayers.AddMaster(bold)->Value();
        other->fXPlacement = static_cast<int16_t>(aBold[0]);
        other->fYPlacement = static_cast<int16_t>(aBold[1]);
        other->fXAdvance = static_cast<int16_t>(aBold[2]);
        other->fYAdvance = static_cast<int16_t>(aBold[3]);
    };
    TOpenTypeFeatureLanguage* dflt = Language("DFLT", nullptr);
    TAbstractFeatureSetLookup* kern = Lookup(2, u"Kern");
    auto* pairs = Sub<TGPOSPairLookupSub>(kern);
    auto pair = std::make_unique<TGPOSPair>(Set(), One(u"a"), One(u"b"));
    // The advance differs between the masters, so the default comes first and the other one
    // follows with its location: "(-20 @Bold:-40)".
    value(*pair->fLayersFirst, {0, 0, -20, 0}, {0, 0, -40, 0});
    // Zero in both masters, so the second glyph gets no value.
    value(*pair->fLayersSecond, {0, 0, 0, 0}, {0, 0, 0, 0});
    pairs->Items().Add(std::move(pair));
    TAbstractFeatureSetLookup* single = Lookup(1, u"Single");
    auto* singles = Sub<TGPOSSingleLookupSub>(single);
    // Glyph a has the same value in both masters and is written without a location. As this lookup
    // goes into the vertical feature vkrn, its y advance takes the short form "-30", while the x
    // advance of b needs a full record. Glyph c differs, so each master gets a whole record.
    for (const auto& [glyph, regular, heavy] :
         {std::tuple{u"a", std::vector{0, 0, 0, -30}, std::vector{0, 0, 0, -30}},
          std::tuple{u"b", std::vector{0, 0, -20, 0}, std::vector{0, 0, -20, 0}},
          std::tuple{u"c", std::vector{5, 0, -20, 0}, std::vector{7, 0, -30, 0}}}) {
        auto item = std::make_unique<TGPOSSingle>(Set(), One(glyph));
        value(item->Layers(), regular, heavy);
        singles->Items().Add(std::move(item));
    }
    TAnchorClass* top = Set()->AnchorClasses()->ForceClass(u"top");
    TAbstractFeatureSetLookup* mark = Lookup(3, u"Top");
    auto* marks = Sub<TGPOSMarkToXXXLookupSub>(mark);
    marks->Marks().Add(One(u"acute"));
    marks->Pairs().ForceAnchor(One(u"acute"), top);
    marks->Bases().Add(One(u"a"));
    Anchor(u"acute", top, true, 0, 0, 500);
    // Set directly, because the Anchor helper writes to the default master. The mark's anchor is
    // the same in both masters, so markClass shows plain numbers.
    Set()->Anchors()->ForceAnchor(F.G(u"acute"), top, true, 0, bold)->fYCoord = 500;
    Anchor(u"a", top, false, 0, 250, 600);
    TOTGPOSAnchor* heavy = Set()->Anchors()->ForceAnchor(F.G(u"a"), top, false, 0, bold);
    heavy->fXCoord = 250;
    // Only y differs from the default master, so just that coordinate varies in the text: "250
    // (600 @Bold:650)".
    heavy->fYCoord = 650;
    Feature("kern", {dflt}, {kern});
    Feature("vkrn", {dflt}, {single});
    Feature("mark", {dflt}, {mark});
    TAbstractFeatureSetLookup* alternate = Lookup(11, u"Heavy");
    Simple(Sub<TAbstractFeatureSetLookupSub>(alternate), {One(u"a")}, {One(u"a.alt")});
    // Empty by default but still needed: it is the feature that the variation replaces, and the
    // writer gives it an empty block.
    TOpenTypeFeature* rvrn = Feature("rvrn", {dflt}, {});
    // The replacement is kept apart from the ordinary features. It is written as the body of the
    // variation block and not as a second rvrn feature.
    TOpenTypeFeature* replacement = Set()->AddVarFeature(TOpenTypeFeatureTagRec(Tag("rvrn")));
    replacement->Lookups()->Add(alternate);
    TOpenTypeFeatureVariation* variation = Set()->Variations()->AddVariation();
    // The limits are given in user units and appear unchanged as "wght 550 700;".
    variation->Conditions()->AddConditionUser(weight, 550, 700);
    // Within that weight range the replacement stands in for rvrn, so the font then uses Heavy and
    // turns a into a.alt. The condition set has no name of its own, and the writer calls it
    // ConditionSet1.
    variation->Substitutions()->AddSubstitution(rvrn, replacement);

    const std::string text = Text(Writer()->DecompileAll());
    const size_t at = text.find("#\r\n# Named locations");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at), "#\r\n"
                               "# Named locations\r\n"
                               "#\r\n"
                               "\r\n"
                               "locationDef wght=400d @Regular; # Default\r\n"
                               "locationDef wght=700d @Bold;\r\n"
                               "\r\n"
                               "#\r\n"
                               "# Languagesystem definitions\r\n"
                               "#\r\n"
                               "\r\n"
                               "languagesystem DFLT dflt;\r\n"
                               "\r\n"
                               "#\r\n"
                               "# Global glyph class definitions\r\n"
                               "#\r\n"
                               "\r\n"
                               "markClass acute <anchor 0 500> @top;\r\n"
                               "\r\n"
                               "#\r\n"
                               "# Global lookup definitions\r\n"
                               "#\r\n"
                               "\r\n"
                               "lookup Heavy { # GSUB lookup type SingleSubstitution\r\n"
                               "    sub a by a.alt;\r\n"
                               "} Heavy;\r\n"
                               "\r\n"
                               "#\r\n"
                               "# Feature definitions\r\n"
                               "#\r\n"
                               "\r\n"
                               "feature rvrn { # Required Variation Alternates\r\n"
                               "} rvrn;\r\n"
                               "\r\n"
                               "feature kern { # Kerning\r\n"
                               "    pos a b (-20 @Bold:-40);\r\n"
                               "} kern;\r\n"
                               "\r\n"
                               "feature vkrn { # Vertical Kerning\r\n"
                               "    pos a -30;\r\n"
                               "    pos b <0 0 -20 0>;\r\n"
                               "    pos c (<5 0 -20 0> @Bold:<7 0 -30 0>);\r\n"
                               "} vkrn;\r\n"
                               "\r\n"
                               "feature mark { # Mark Positioning\r\n"
                               "    pos base a <anchor 250 (600 @Bold:650)> mark @top;\r\n"
                               "} mark;\r\n"
                               "\r\n"
                               "#\r\n"
                               "# Feature variations\r\n"
                               "#\r\n"
                               "\r\n"
                               "conditionset ConditionSet1 {\r\n"
                               "    wght 550 700;\r\n"
                               "} ConditionSet1;\r\n"
                               "\r\n"
                               "variation rvrn ConditionSet1 { # Required Variation Alternates\r\n"
                               "    lookup Heavy;\r\n"
                               "} rvrn;\r\n");
    // A lookup written alone has no document around it, so the locations its values refer to must
    // be defined inside the block, before the first rule.
    EXPECT_EQ(Text(Writer()->DecompileLookup(kern)), "lookup Kern { # GPOS lookup type PairAdjustment\r\n"
                                                     "    locationDef wght=400d @Regular; # Default\r\n"
                                                     "    locationDef wght=700d @Bold;\r\n"
                                                     "\r\n"
                                                     "    pos a b (-20 @Bold:-40);\r\n"
                                                     "} Kern;");
}

// A value without master layers reads as zero, so that the statement stays one a compiler takes.
TEST_F(FeaWriter, AValueWithoutLayersIsZero) {
    TAbstractFeatureSetLookup* single = Lookup(1, u"Single");
    Sub<TGPOSSingleLookupSub>(single)->Items().Add(std::make_unique<TGPOSSingle>(Set(), One(u"a")));
    TAbstractFeatureSetLookup* pairs = Lookup(2, u"Pairs");
    // Neither of the two values has a layer. The first is written as 0 because the statement needs
    // a number, and the second is left out like any other zero.
    Sub<TGPOSPairLookupSub>(pairs)->Items().Add(std::make_unique<TGPOSPair>(Set(), One(u"a"), One(u"b")));
    EXPECT_EQ(Text(Writer()->DecompileLookup(single)),
              "lookup Single { # GPOS lookup type SingleAdjustment\r\n"
              "    pos a 0;\r\n"
              "} Single;");
    EXPECT_EQ(Text(Writer()->DecompileLookup(pairs)), "lookup Pairs { # GPOS lookup type PairAdjustment\r\n"
                                                      "    pos a b 0;\r\n"
                                                      "} Pairs;");
}

// A lookup that a feature uses and that a rule of an earlier lookup calls is called through a copy
// defined before the caller, so that the compiler numbers the lookups in the set's order.
TEST_F(FeaWriter, ACalledLookupThatFollowsItsCallerIsCalledThroughACopy) {
    TOpenTypeFeatureLanguage* dflt = Language("DFLT", nullptr);
    // Made before Single, so Context comes first in the set although its rule calls Single.
    // Lookups are applied in this order, so the written text has to keep it.
    TAbstractFeatureSetLookup* context = Lookup(15, u"Context");
    TAbstractFeatureSetLookup* single = Lookup(11, u"Single");
    Simple(Sub<TAbstractFeatureSetLookupSub>(single), {One(u"a")}, {One(u"a.alt")});
    auto rule = std::make_unique<TContextRule>(Set());
    rule->Input().Add(One(u"a"));
    rule->LookAhead().Add(One(u"b"));
    // A called lookup has to be defined before the rule that names it. Moving Single itself in
    // front of Context would swap the two, so the rule calls the copy Single_1.
    rule->SubstTables().Add(single, 0);
    Sub<TAbstractContextBaseLookupSub>(context)->Rules().Add(std::move(rule));
    // Context is used by two features and is therefore written among the global lookups.
    Feature("calt", {dflt}, {context});
    Feature("clig", {dflt}, {context});
    // This use is what requires Single to keep its own place after Context.
    Feature("ss01", {dflt}, {single});
    const std::string text = Text(Writer()->DecompileAll());
    const size_t at = text.find("lookup Single_1 {");
    ASSERT_NE(at, std::string::npos) << text;
    // Compares the section from the copy to the feature banner: copy, caller, then the original
    // with the same rule. The compiled font gets one lookup more than the set, but Context still
    // comes before Single.
    EXPECT_EQ(text.substr(at, text.find("#\r\n# Feature definitions") - at),
              "lookup Single_1 { # GSUB lookup type SingleSubstitution\r\n"
              "    sub a by a.alt;\r\n"
              "} Single_1;\r\n"
              "\r\n"
              "lookup Context { # GSUB lookup type ChainingContext\r\n"
              "    sub a' lookup Single_1 b;\r\n"
              "} Context;\r\n"
              "\r\n"
              "lookup Single { # GSUB lookup type SingleSubstitution\r\n"
              "    sub a by a.alt;\r\n"
              "} Single;\r\n"
              "\r\n");
    EXPECT_EQ(FeaLib(text), "ok");
}

} // namespace
} // namespace QM_UNITY_ID
