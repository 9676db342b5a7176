// The layout source writer base: the line discipline as a table of call sequences and the text they
// give, and the lookup walk that sends each subtable to the operation of the kind the lookup reports.
#include "languages/writers/source_writer.h"

#include "fontcontainer/font_container.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Runs a script of text operations as its document, and writes one line per walk step.
class TScriptWriter : public TAbstractOpenTypeDecompiler {
public:
    // The indentation is fixed at two blanks a level, so the expected texts below do not hang on
    // the defaults of the base class.
    explicit TScriptWriter(TOpenTypeFeatureSet* aFeatureSet)
        : TAbstractOpenTypeDecompiler(aFeatureSet, u"", u"") {
        SetIndentChar(u' ');
        SetIndentSize(2);
    }

    std::function<void(TScriptWriter&)> fScript;
    bool fDirect = false;

    // The text operations, opened to the test.
    using TAbstractOpenTypeDecompiler::CancelEmptyLine;
    using TAbstractOpenTypeDecompiler::Indent;
    using TAbstractOpenTypeDecompiler::RequestEmptyLine;
    using TAbstractOpenTypeDecompiler::Unindent;
    using TAbstractOpenTypeDecompiler::WriteEmptyLine;
    using TAbstractOpenTypeDecompiler::WriteFormat;
    using TAbstractOpenTypeDecompiler::WriteLanguageIdComment;
    using TAbstractOpenTypeDecompiler::WriteLine;

protected:
    // Hands itself over, so that a plain lambda reaches the protected text operations through the
    // using declarations above.
    void DecompileDocument() override { fScript(*this); }
    // The hooks from here on write one fixed line each, so the resulting text is a trace of which
    // hooks ran and in what order.
    void BeginLookup(TAbstractFeatureSetLookup* aLookup) override { WriteLine(u"begin " + aLookup->Name()); }
    void EndLookup(TAbstractFeatureSetLookup*) override { WriteLine(u"end"); }
    void BeginSubTable(TAbstractFeatureSetLookup*, TAbstractFeatureSetLookupSub*, int32_t aIndex) override {
        // The index is written to let a test see that subtables are counted from 0; the brace is
        // ordinary text to the formatter.
        WriteLine(u"sub %d {", {aIndex});
    }
    void EndSubTable(TAbstractFeatureSetLookup*, TAbstractFeatureSetLookupSub*, int32_t) override {
        WriteLine(u"}");
    }
    // The result tells the walk whether the lookup is already written: true skips the subtables,
    // while the begin and end lines still appear.
    bool DecompileLookupDirect(TAbstractFeatureSetLookup*) override {
        if (fDirect) {
            WriteLine(u"direct");
        }
        return fDirect;
    }
    void DecompileGPOSSingle(TAbstractFeatureSetLookupSub*, int32_t) override { WriteLine(u"GPOSSingle"); }
    void DecompileGPOSPair(TAbstractFeatureSetLookupSub*, int32_t) override { WriteLine(u"GPOSPair"); }
    void DecompileGPOSCursive(TAbstractFeatureSetLookupSub*, int32_t) override { WriteLine(u"GPOSCursive"); }
    // Shared by three reported kinds, 3, 4 and 6, as the dispatch table below shows.
    void DecompileGPOSMarkToXXX(TAbstractFeatureSetLookupSub*, int32_t) override { WriteLine(u"GPOSMark"); }
    void DecompileGPOSContext(TAbstractFeatureSetLookupSub*, int32_t) override { WriteLine(u"GPOSContext"); }
    // Kinds 11, 12 and 14 all arrive here. The index is part of the line, so a lookup with two
    // subtables shows 0 and then 1.
    void DecompileGSUBSimple(TAbstractFeatureSetLookupSub*, int32_t aIndex) override {
        WriteLine(u"GSUBSimple %d", {aIndex});
    }
    void DecompileGSUBAlternate(TAbstractFeatureSetLookupSub*, int32_t) override {
        WriteLine(u"GSUBAlternate");
    }
    void DecompileGSUBContext(TAbstractFeatureSetLookupSub*, int32_t) override { WriteLine(u"GSUBContext"); }
    void DecompileGSUBReverseChaining(TAbstractFeatureSetLookupSub*, int32_t) override {
        WriteLine(u"GSUBReverse");
    }
};

// A single substitution lookup that reports whatever kind the test gives it.
class TKindLookup : public TGSUBSingleLookup {
public:
    // The kind is free, but the subtables stay those of a single substitution. That does no harm
    // here because the hooks of TScriptWriter do not look into the subtable they are given.
    TKindLookup(TOpenTypeFeatureSet* aFeatureSet, uint8_t aKind)
        : TGSUBSingleLookup(aFeatureSet), fKind(aKind) {}
    // The dispatch goes by this answer and not by the class of the lookup, which is what lets one
    // class stand for every row of the kind table.
    uint8_t GetLookupType() const override { return fKind; }

private:
    uint8_t fKind;
};

// UTF-8 lets the results be compared with plain string literals and printed legibly when a check
// fails.
std::string Text(const std::u16string& aText) {
    return Utf16ToUtf8(aText);
}

// One row: what is being shown, the calls to make, and the exact text they must give.
struct TLineCase {
    const char* fWhat;
    std::function<void(TScriptWriter&)> fScript;
    const char* fText;
};

TEST(SourceWriter, CallSequencesGiveTheirText) {
    const std::vector<TLineCase> cases = {
        {"nothing", [](TScriptWriter&) {}, ""},
        {"one line has no break", [](TScriptWriter& w) { w.WriteLine(u"a"); }, "a"},
        {"breaks are CR LF, only before the next line",
         [](TScriptWriter& w) {
             // The break belongs to the second call: a line puts CR LF before itself when
             // something precedes it, so the last line of a text stays open.
             w.WriteLine(u"a");
             w.WriteLine(u"b");
         },
         "a\r\nb"},
        {"an empty line between two lines",
         [](TScriptWriter& w) {
             w.WriteLine(u"a");
             // A request writes nothing by itself. The next line pays for it with one more break:
             // "a", CR LF, CR LF, "b".
             w.RequestEmptyLine();
             w.WriteLine(u"b");
         },
         "a\r\n\r\nb"},
        {"several requests give one empty line",
         [](TScriptWriter& w) {
             w.WriteLine(u"a");
             // The request is a state and not a count, so three of them still cost one extra
             // break.
             w.RequestEmptyLine();
             w.RequestEmptyLine();
             w.RequestEmptyLine();
             w.WriteLine(u"b");
         },
         "a\r\n\r\nb"},
        {"a request at the end writes nothing",
         [](TScriptWriter& w) {
             w.WriteLine(u"a");
             w.RequestEmptyLine();
         },
         "a"},
        {"a request before anything puts a break at the start",
         [](TScriptWriter& w) {
             // A first line normally has no break before it; the pending empty line adds its
             // single CR LF, not two.
             w.RequestEmptyLine();
             w.WriteLine(u"a");
         },
         "\r\na"},
        {"a cancelled request",
         [](TScriptWriter& w) {
             w.WriteLine(u"a");
             w.RequestEmptyLine();
             w.CancelEmptyLine();
             w.WriteLine(u"b");
         },
         "a\r\nb"},
        {"a final WriteEmptyLine ends the text with a break",
         [](TScriptWriter& w) {
             w.WriteLine(u"a");
             // Unlike a request, this starts a line at once: the break after "a" is written even
             // though nothing follows.
             w.WriteEmptyLine();
         },
         "a\r\n"},
        {"WriteEmptyLine takes the place of a pending empty line",
         [](TScriptWriter& w) {
             w.WriteLine(u"a");
             // If both took effect there would be three breaks between "a" and "b"; the expected
             // two show that the written empty line uses up the request.
             w.RequestEmptyLine();
             w.WriteEmptyLine();
             w.WriteLine(u"b");
         },
         "a\r\n\r\nb"},
        {"WriteEmptyLine holds the indentation",
         [](TScriptWriter& w) {
             // The two blanks of the level are written on the empty line itself. Unindent comes
             // before "a", so that line starts at the margin.
             w.Indent();
             w.WriteEmptyLine();
             w.Unindent();
             w.WriteLine(u"a");
         },
         "  \r\na"},
        {"indentation by levels",
         [](TScriptWriter& w) {
             w.WriteLine(u"a {");
             w.Indent();
             w.WriteLine(u"b {");
             w.Indent();
             w.WriteLine(u"c;");
             // The level must drop before the closing brace is written, or the brace would line up
             // with the body and not with its opening line.
             w.Unindent();
             w.WriteLine(u"}");
             w.Unindent();
             w.WriteLine(u"}");
         },
         "a {\r\n  b {\r\n    c;\r\n  }\r\n}"},
        {"text after the line end stays on the line",
         [](TScriptWriter& w) {
             w.WriteLine(u"a");
             // WriteFormat adds to the open line without a break, which works because WriteLine
             // left the line unfinished.
             w.WriteFormat(u" %s %d", {u"b", 7});
             w.WriteLine(u"c");
         },
         "a b 7\r\nc"},
        {"formatted lines, and a plain line keeps its percent signs",
         [](TScriptWriter& w) {
             // With an argument list the text is a format, and %.2d pads 3 to 03. Without one it
             // is copied as it stands, so "100%d" survives.
             w.WriteLine(u"n%.2d", {3});
             w.WriteLine(u"100%d");
         },
         "n03\r\n100%d"},
        {"language comments",
         [](TScriptWriter& w) {
             w.WriteLine(u"name 1033 x;");
             // The comment is appended to the line just written, with a blank before the number
             // sign, so it has to follow its WriteLine directly.
             w.WriteLanguageIdComment(1033);
             w.WriteLine(u"name 9999 y;");
             w.WriteLanguageIdComment(9999);
         },
         "name 1033 x; # English - United States\r\nname 9999 y; # Unknown [9999]"},
    };
    TFontContainer font;
    for (const TLineCase& c : cases) {
        // A new writer for each row, since text, level and pending empty line live in the writer
        // and would leak into the next row.
        TScriptWriter writer(font.FeatureSet());
        writer.fScript = c.fScript;
        EXPECT_EQ(Text(writer.DecompileAll()), c.fText) << c.fWhat;
    }
}

TEST(SourceWriter, AWriterWithoutItsDocumentRaises) {
    TFontContainer font;
    TScriptWriter writer(font.FeatureSet());
    // The control case: with the document operation supplied, the same call succeeds.
    writer.fScript = [](TScriptWriter& w) { w.WriteLine(u"x"); };
    EXPECT_EQ(Text(writer.DecompileAll()), "x");

    class TBare : public TAbstractOpenTypeDecompiler {
    public:
        using TAbstractOpenTypeDecompiler::TAbstractOpenTypeDecompiler;
    };
    TBare bare(font.FeatureSet(), u"", u"");
    EXPECT_THROW(bare.DecompileAll(), EAbstractError);
}

TEST(SourceWriter, TheLookupWalkDispatchesOnTheReportedKind) {
    // A null fLine means that no operation is called for the kind; the subtable's opening and
    // closing lines are expected all the same.
    struct TKindCase {
        uint8_t fKind;
        const char* fLine;
    };
    // Kinds 8, 16, 0 and 255 reach no operation and raise nothing; 0 and 255 are also the ends of
    // the uint8_t range.
    const std::vector<TKindCase> cases = {
        {1, "GPOSSingle"},    {2, "GPOSPair"},      {3, "GPOSMark"},       {4, "GPOSMark"},
        {5, "GPOSContext"},   {6, "GPOSMark"},      {7, "GPOSCursive"},    {8, nullptr},
        {11, "GSUBSimple 0"}, {12, "GSUBSimple 0"}, {13, "GSUBAlternate"}, {14, "GSUBSimple 0"},
        {15, "GSUBContext"},  {16, nullptr},        {17, "GSUBReverse"},   {0, nullptr},
        {255, nullptr},
    };
    TFontContainer font;
    for (const TKindCase& c : cases) {
        TKindLookup lookup(font.FeatureSet(), c.fKind);
        lookup.SetName(u"L");
        // Without a subtable there would be nothing to dispatch, and every row would give the same
        // two lines.
        lookup.AddSubTable();
        TScriptWriter writer(font.FeatureSet());
        // For kind 2 this builds "begin L", "sub 0 {", "GPOSPair", "}" and "end", parted by CR LF;
        // for kind 8 the middle line drops out.
        const std::string expected = std::string("begin L\r\nsub 0 {\r\n") +
                                     (c.fLine != nullptr ? std::string(c.fLine) + "\r\n" : "") + "}\r\nend";
        // The cast prints the kind as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(Text(writer.DecompileLookup(&lookup)), expected) << int(c.fKind);
    }
}

TEST(SourceWriter, LookupWalkEdges) {
    TFontContainer font;
    TKindLookup lookup(font.FeatureSet(), 11);
    lookup.SetName(u"L");
    {
        // No subtables: only the lookup's own lines.
        TScriptWriter writer(font.FeatureSet());
        EXPECT_EQ(Text(writer.DecompileLookup(&lookup)), "begin L\r\nend");
        // A second lookup is appended to what the writer holds.
        EXPECT_EQ(Text(writer.DecompileLookup(&lookup)), "begin L\r\nend\r\nbegin L\r\nend");
    }
    // From here on the lookup has two subtables, and the blocks below share it.
    lookup.AddSubTable();
    lookup.AddSubTable();
    {
        TScriptWriter writer(font.FeatureSet());
        EXPECT_EQ(Text(writer.DecompileLookup(&lookup)),
                  "begin L\r\nsub 0 {\r\nGSUBSimple 0\r\n}\r\nsub 1 {\r\nGSUBSimple 1\r\n}\r\nend");
    }
    {
        // A writer that writes the lookup itself skips the walk.
        TScriptWriter writer(font.FeatureSet());
        // Both subtables are still there, so their absence from the expected text is the effect of
        // the direct answer.
        writer.fDirect = true;
        EXPECT_EQ(Text(writer.DecompileLookup(&lookup)), "begin L\r\ndirect\r\nend");
    }
    {
        // The real plain context lookup reports the chained kind.
        std::unique_ptr<TAbstractFeatureSetLookup> context = TGSUBContextLookup::Create(font.FeatureSet());
        context->SetName(u"C");
        context->AddSubTable();
        TScriptWriter writer(font.FeatureSet());
        // In the kind table it is 15 that leads to GSUBContext while 16 leads nowhere, so this
        // line depends on the kind the lookup reports.
        EXPECT_EQ(Text(writer.DecompileLookup(context.get())),
                  "begin C\r\nsub 0 {\r\nGSUBContext\r\n}\r\nend");
    }
}

} // namespace
} // namespace QM_UNITY_ID
