/*
 * Checks the path from a translation file to a looked-up text: SplitTranslationLine cuts a line
 * into name, property and text, TTranslation gathers the lines into items, and TTranslations loads
 * a folder of such files into a sorted list. Plural rules and name hashes are compared with
 * results computed by Python, so an error would have to occur in both to go unnoticed. The list
 * tests write real files, because name filter, encoding and duplicates matter there; the line
 * tests feed strings directly.
 */
#include "shell/language_files.h"
#include "shell/name_eq_comp.h"

#include "rtl/strings.h"

#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

// Passes the lines straight to LoadFromLines, so neither a file nor its decoding is involved. The
// caller owns the result.
std::unique_ptr<TTranslation> ReadLines(std::initializer_list<std::u16string_view> aLines) {
    TStringList lines;
    for (std::u16string_view line : aLines) {
        lines.Add(line);
    }
    auto translation = std::make_unique<TTranslation>();
    translation->LoadFromLines(lines);
    return translation;
}

TEST(LanguageFileLines, SplitKeysValuesAndProperties) {
    // For a rejected line the last three fields are left empty and not compared.
    struct Case {
        std::u16string_view line;
        bool valid;
        std::u16string_view name;
        std::u16string_view prop;
        std::u16string_view text;
    };
    // Whether the last segment is split off depends on the first one as well: "Hint" becomes a
    // property under "Forms." but stays in the name under "Snippets." and "NumberSnippets.".
    // ".Hint" stays whole, as nothing would be left for the name.
    const Case cases[] = {
        {u"Snippets.GlobalText.Undo = \"Undo\";", true, u"Snippets.GlobalText.Undo", u"", u"Undo"},
        // The first "=" splits; blanks and controls around key and value are trimmed.
        {u"\t Snippets.A = \"x = y\";  ", true, u"Snippets.A", u"", u"x = y"},
        // Snippet keys never split, even at a last segment named like a property.
        {u"Snippets.Panel.Hint = \"h\";", true, u"Snippets.Panel.Hint", u"", u"h"},
        {u"NumberSnippets.Axes.Forms[1] = \"%d Achsen\";", true, u"NumberSnippets.Axes", u"Forms[1]",
         u"%d Achsen"},
        {u"NumberSnippets.Axes.Hint = \"h\";", true, u"NumberSnippets.Axes.Hint", u"", u"h"},
        {u"Forms.Main.Button1.Hint = \"Tip\";", true, u"Forms.Main.Button1", u"Hint", u"Tip"},
        {u"Forms.Main.List.Items[3] = \"Three\";", true, u"Forms.Main.List", u"Items[3]", u"Three"},
        {u"Forms.Main.Grid.Columns[0] = \"C\";", true, u"Forms.Main.Grid", u"Columns[0]", u"C"},
        {u"Forms.Main.Label1.Caption = \"c\";", true, u"Forms.Main.Label1.Caption", u"", u"c"},
        {u".Hint = \"c\";", true, u".Hint", u"", u"c"},
        // Escapes: \n is CR LF, \t a tab, \\ and \" themselves, any other escape vanishes, raw controls drop.
        {u"Snippets.E = \"a\\nb\\tc\\\\d\\\"e\\qf\tg\";", true, u"Snippets.E", u"", u"a\r\nb\tc\\d\"efg"},
        {u"Snippets.Empty = \"\";", true, u"Snippets.Empty", u"", u""},
        {u"Snippets.NoSemicolon = \"\"", false, u"", u"", u""},
        {u"Snippets.Unquoted = text;", false, u"", u"", u""},
        {u"= \"x\";", false, u"", u"", u""},
        {u"  = \"x\";", false, u"", u"", u""},
        {u"no equals sign", false, u"", u"", u""},
        {u"  ; Snippets.A = \"x\";", false, u"", u"", u""},
        {u"# Snippets.A = \"x\";", false, u"", u"", u""},
        {u"// Snippets.A = \"x\";", false, u"", u"", u""},
        {u"/* Snippets.A = \"x\";", false, u"", u"", u""},
    };
    for (const Case& c : cases) {
        const TSplit split = SplitTranslationLine(c.line);
        SCOPED_TRACE(Utf16ToUtf8(c.line));
        EXPECT_EQ(split.Valid, c.valid);
        // What a rejected line leaves in the other members is not part of the contract tested
        // here.
        if (c.valid) {
            EXPECT_EQ(split.Name, c.name);
            EXPECT_EQ(split.PropName, c.prop);
            EXPECT_EQ(split.Text, c.text);
        }
    }
}

TEST(LanguageFileLines, EntriesFillItemsInFileOrder) {
    const auto read = ReadLines({
        u"_meta.locale = \"de\";",
        u"_meta.language = \"Deutsch\";",
        u"_meta.pluralforms = \"form3e\";",
        u"_meta.author = \"ignored\";",
        u"Forms.Main.List.Items[7] = \"x\";",
        u"Forms.Main.List.Items[0] = \"y\";",
        u"Forms.Main.List.Text = \"ignored\";",
        u"Forms.Main.Edit = \"first\";",
        u"Forms.Main.Edit = \"second\";",
        u"Forms.Main.Edit.TextPrompt = \"prompt\";",
        u"Globals.OK = \"Gut\";",
        u"Snippets.Empty = \"\";",
    });
    const TTranslation& t = *read;
    EXPECT_EQ(t.Lang(), u"de");
    // The description joins the language name and the code from the two _meta lines.
    EXPECT_EQ(t.Description(), u"Deutsch (de)");
    EXPECT_EQ(t.PluralForms(), TPluralForms::Form3e);
    // Four items: Forms.Main.List, Forms.Main.Edit, Globals.OK and Snippets.Empty. The _meta lines
    // make none, property lines join the item they belong to, and the unusable "List.Text" line
    // adds nothing.
    ASSERT_EQ(t.Count(), 4);
    const TDetailedTranslationItem* list = t.FindTranslation(u"Forms.Main.List");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Items().size(), 2u);
    // The number in brackets does not choose the slot: Items[7] comes first in the file and lands
    // at index 0, Items[0] after it at index 1.
    EXPECT_EQ(list->Items()[0], u"x");
    EXPECT_EQ(list->Items()[1], u"y");
    EXPECT_FALSE(list->AvailableProperties().Contains(TItemPropertyType::Text));
    // The two-part lookup joins form and component with a dot, here to "Forms.Main.Edit".
    const TDetailedTranslationItem* edit = t.FindTranslation(u"Forms.Main", u"Edit");
    ASSERT_NE(edit, nullptr);
    // For a repeated key the later line wins.
    EXPECT_EQ(edit->Text(), u"second");
    EXPECT_EQ(edit->TextPrompt(), u"prompt");
    // A component without an entry of its own takes the "Globals." one.
    const TDetailedTranslationItem* ok = t.FindTranslation(u"Forms.Other", u"OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Text(), u"Gut");
    const TDetailedTranslationItem* empty = t.FindTranslation(u"Snippets.Empty");
    ASSERT_NE(empty, nullptr);
    // An empty text is still a text. The property set records that the file has the entry, which
    // an empty string alone could not tell.
    EXPECT_TRUE(empty->AvailableProperties().Contains(TItemPropertyType::Text));
    // Keys are compared with regard to case.
    EXPECT_EQ(t.FindTranslation(u"forms.main.edit"), nullptr);

    TDetailedTranslationItem marked;
    marked.AssignWithBrackets(*list);
    EXPECT_EQ(marked.Items()[1], u"[y]");
    // Properties the source lacks stay absent, so no "[]" appears for a missing hint.
    EXPECT_FALSE(marked.AvailableProperties().Contains(TItemPropertyType::Hint));
}

TEST(PluralRules, EqualGettextExpressionsForCountsUpTo1000) {
    // Each rule is paired with its C expression, where n is the count and the value is the index
    // of the form. For Form3e a count of 22 gives 1, but 12 gives 2, because 12 % 100 is neither
    // below 10 nor at least 20.
    const std::vector<std::pair<TPluralForms, std::string>> rules = {
        {TPluralForms::Form1, "0"},
        {TPluralForms::Form2a, "n != 1"},
        {TPluralForms::Form2b, "n > 1"},
        {TPluralForms::Form3a, "n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2"},
        {TPluralForms::Form3b, "n==1 ? 0 : n==2 ? 1 : 2"},
        {TPluralForms::Form3c, "n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2"},
        {TPluralForms::Form3d, "n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2"},
        {TPluralForms::Form3e,
         "n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2"},
        {TPluralForms::Form3f, "(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2"},
        {TPluralForms::Form3g, "n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2"},
        {TPluralForms::Form4, "n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3"},
        {TPluralForms::Form6,
         "n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5"},
    };
    std::vector<std::string> args;
    for (const auto& rule : rules) {
        args.push_back(rule.second);
    }
    // gettext compiles each expression and prints the indexes for 0 to 1000 as one line. With at
    // most six forms every index is one digit, so position n in the line belongs to count n.
    const std::string out = RunPythonScript("import gettext, sys\n"
                                            "for expr in sys.argv[1:]:\n"
                                            "    f = gettext.c2py(expr)\n"
                                            "    print(''.join(str(f(n)) for n in range(1001)))\n",
                                            args);
    const std::vector<std::string> lines = OracleOutputLines(out);
    // Has to stop the test on a mismatch, since the loop below indexes lines by rule.
    ASSERT_EQ(lines.size(), rules.size());
    for (size_t r = 0; r < rules.size(); ++r) {
        std::string ours;
        for (int32_t n = 0; n <= 1000; ++n) {
            const int32_t index = PluralFormIndex(rules[r].first, n);
            // The index must stay below the number of forms, or a lookup with it would go past the
            // last one.
            ASSERT_LT(index, PluralFormsCount(rules[r].first));
            ours += std::to_string(index);
        }
        EXPECT_EQ(ours, lines[r]) << Utf16ToUtf8(PluralFormsName(rules[r].first));
    }
    // A negative count has no form; callers have to handle -1 before using it as an index.
    EXPECT_EQ(PluralFormIndex(TPluralForms::Form6, -1), -1);
    // An unknown rule name falls back to Form2a, the "n != 1" rule, and is not an error.
    EXPECT_EQ(PluralFormsOfName(u"form9z"), TPluralForms::Form2a);
    EXPECT_EQ(PluralFormsOfName(u"form3g"), TPluralForms::Form3g);
}

TEST(NameEqComp, HashIsFnv1aOfUtf16LittleEndianBytes) {
    // Covers the empty string, a case difference, letters beyond ASCII and a character that takes
    // two UTF-16 units.
    const std::vector<std::u16string> texts = {u"",           u"a", u"Name", u"name", u"Snippets.Grüße",
                                               u"\U0001F600x"};
    std::vector<std::string> args;
    for (const auto& text : texts) {
        args.push_back(Utf16ToUtf8(text));
    }
    // Hashes byte by byte, exclusive-or first and multiplication second, with the low byte of each
    // unit first: "a" is hashed as 61 00. The mask keeps the value at 32 bits.
    const std::string out =
        RunPythonScript("import sys\n"
                        "for s in sys.argv[1:]:\n"
                        "    h = 0x811c9dc5\n"
                        "    for b in s.encode('utf-16-le'): h = ((h ^ b) * 0x01000193) & 0xffffffff\n"
                        "    print(h)\n",
                        args);
    const std::vector<std::string> lines = OracleOutputLines(out);
    ASSERT_EQ(lines.size(), texts.size());
    const TNameEqComp comparer;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Python prints the hash unsigned, so ours is converted before the comparison; a set top
        // bit would otherwise give a negative number.
        EXPECT_EQ(std::to_string(static_cast<uint32_t>(comparer.GetHashCode(texts[i]))), lines[i]);
    }
    // With no bytes to mix in, the start value itself comes out.
    EXPECT_EQ(static_cast<uint32_t>(comparer.GetHashCode(u"")), 0x811C9DC5u);
    EXPECT_FALSE(comparer.Equals(u"Name", u"name"));
    EXPECT_TRUE(comparer.Equals(u"Name", u"Name"));
}

class LanguageListTest : public TTempFolderTest {
protected:
    // Binary mode keeps zero bytes, byte-order marks and line ends exactly as given.
    void Write(const std::string& aName, const std::string& aBytes) {
        std::ofstream(fRoot / aName, std::ios::binary) << aBytes;
    }
    std::u16string Folder() const { return Utf8ToUtf16(fRoot.string()); }
};

TEST_F(LanguageListTest, LoadKeepsDuplicateLanguagesDropsDuplicateCountriesAndSorts) {
    Write("lang.de", "_meta.locale = \"de\";\n_meta.language = \"Deutsch\";\nSnippets.A = \"a\";\n");
    Write("lang.de2", "_meta.locale = \"de\";\n_meta.language = \"Deutsch\";\n");
    Write("lang.ptbr", "_meta.locale = \"pt-BR\";\n_meta.language = \"Português\";\n");
    Write("lang.ptbr2", "_meta.locale = \"pt-BR\";\n_meta.language = \"Português\";\n");
    // UTF-16 with its byte-order mark; CR line ends.
    Write("lang.en",
          std::string("\xFF\xFE", 2) + std::string("_\0m\0e\0t\0a\0.\0l\0o\0c\0a\0l\0e\0=\0\"\0e\0n\0\"\0;\0"
                                                   "\r\0S\0n\0i\0p\0p\0e\0t\0s\0.\0A\0=\0\"\0A\0\"\0;\0"
                                                   "\r\0S\0n\0i\0p\0p\0e\0t\0s\0.\0B\0=\0\"\0B\0\"\0;\0",
                                                   114));
    // This file and the next two entries must not show up: one has no locale, one lacks the
    // "lang." prefix, and one is a folder in spite of its name.
    Write("lang.nolocale", "Snippets.A = \"a\";\n");
    Write("other.fr", "_meta.locale = \"fr\";\n");
    std::filesystem::create_directory(fRoot / "lang.folder");
    TTranslations list;
    list.Load(Folder(), u"de-AT");
    std::vector<std::u16string> descriptions;
    for (const TTranslation* t : list) {
        descriptions.push_back(t->Description());
    }
    // The system entry stands first, outside the sorting. The rest is ordered by description with
    // capitals before small letters, so "en" follows "Português"; without a language name the code
    // takes its place. Both "de" files remain, but a single "pt-BR".
    EXPECT_EQ(descriptions, (std::vector<std::u16string>{u"System language (de-AT)", u"Deutsch (de)",
                                                         u"Deutsch (de)", u"Português (pt-BR)", u"en (en)"}));
    // The country lookup ignores codes without a country, even though two "de" files are loaded.
    EXPECT_EQ(list.FindByCountry(u"de"), nullptr);
    ASSERT_NE(list.FindByLanguage(u"de-AT"), nullptr);
    // The language lookup drops the country of the request: "de-AT" finds "de".
    EXPECT_EQ(list.FindByLanguage(u"de-AT")->Lang(), u"de");
    ASSERT_NE(list.FindByCountry(u"pt-BR"), nullptr);
    // It does not work the other way round: a plain "pt" does not find "pt-BR".
    EXPECT_EQ(list.FindByLanguage(u"pt"), nullptr);
    const TTranslation* english = list.FindByLanguage(u"en");
    ASSERT_NE(english, nullptr);
    ASSERT_NE(english->FindTranslation(u"Snippets.B"), nullptr);
    EXPECT_DOUBLE_EQ(english->Progress(), 1.0);
    // The kept file has no entry besides its _meta lines, so nothing of the English file is
    // translated.
    EXPECT_DOUBLE_EQ(list.FindByCountry(u"pt-BR")->Progress(), 0.0);
    EXPECT_EQ(list[0]->Description(), u"System language (de-AT)");
}

TEST_F(LanguageListTest, MissingFolderGivesBuiltInEnglishAndAuto) {
    TTranslations list;
    // A missing folder is not an error. The list still offers the automatic choice at index 0 and
    // English at index 1, so a caller has something to select.
    list.Load(Folder() + u"/missing", u"");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->Lang(), u"auto");
    EXPECT_EQ(list[1]->Description(), u"English (en)");
    EXPECT_DOUBLE_EQ(list[1]->Progress(), 1.0);
}

} // namespace
} // namespace QM_UNITY_ID
