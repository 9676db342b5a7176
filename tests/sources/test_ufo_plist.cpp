// Property-list values, dict walking and the XML document layer under them.

#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/table_list_items.h"
#include "platform/xml_dom.h"
#include "rtl/datetime.h"
#include "rtl/strings.h"
#include "sources/ufo_importer.h"
#include "sources/ufo_plist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The first element inside <plist> of a small document.
struct TPlistValue {
    explicit TPlistValue(const std::string& inner) {
        Document.LoadFromBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + inner +
                                   "</plist>",
                               u"test.plist");
        // The node comes from the document held by the same object. A temporary TPlistValue lives
        // until the end of the full expression, so a reader call written in that expression still
        // has its document.
        Value = Document.DocumentElement().FirstChild();
    }
    TXmlDocument Document;
    TXmlNode Value;
};

// Runs the action and turns its failure into text, so a test can compare position and wording in
// one step. Exceptions outside the Exception family pass through and fail the test. When nothing
// is thrown the fixed text comes back, which cannot equal an expected message.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return Utf16ToUtf8(e.Message());
    }
    return "(no exception)";
}

TEST(XmlDomTest, ParseErrorsNameFileLineAndColumn) {
    TXmlDocument document;
    const std::string message =
        MessageOf([&] { document.LoadFromBytes("<plist>\n  <dict>\n</plist>", u"a.plist"); });
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // The column and the parser's own wording stay open.
    EXPECT_EQ(message.rfind("a.plist:3:", 0), 0u) << message;
    // A failed load leaves no document element behind, and the empty node converts to false.
    EXPECT_FALSE(document.DocumentElement());

    const std::string missing = MessageOf([&] { document.LoadFromFile(u"/nonexistent/fontinfo.plist"); });
    EXPECT_EQ(missing.rfind("/nonexistent/fontinfo.plist: cannot read", 0), 0u) << missing;
    // A file that is not there is an ordinary false for this call, while LoadFromFile raises for
    // the same path. Other read failures still raise, as the folder below shows.
    EXPECT_FALSE(document.LoadFromFileIfExists(u"/nonexistent/fontinfo.plist"));
    const std::string folder = MessageOf([&] { document.LoadFromFileIfExists(u"/tmp"); });
    EXPECT_EQ(folder, "/tmp: cannot read the file (Is a directory)");
}

TEST(XmlDomTest, ColumnsCountCharactersAfterAByteOrderMark) {
    TXmlDocument document;
    // The text opens with the three bytes of a UTF-8 byte order mark, which must not push the root
    // element away from column 1.
    document.LoadFromBytes("\xEF\xBB\xBF<a>\n<b t=\"\xC3\xBC\xE2\x82\xAC\"/><c/></a>", u"bom.xml");
    EXPECT_EQ(document.DocumentElement().Location(), u"bom.xml:1:1");
    // Six characters come before the attribute value, the value has two, and three more close the
    // element, so c starts at column 12. Counted in bytes it would be 15, because the two letters
    // take two and three bytes.
    EXPECT_EQ(document.DocumentElement().ChildByName("c").Location(), u"bom.xml:2:12");
    EXPECT_EQ(document.DocumentElement().FirstChild().Attribute("t"), u"\u00fc\u20ac");
}

TEST(XmlDomTest, NodesTextAttributesAndPositions) {
    TXmlDocument document;
    document.LoadFromBytes("<glyph name=\"A\" format=\"2\">\n  <!-- c -->\n  <advance width=\"500\"/>\n"
                           "  <note><![CDATA[a<b]]> &amp; ü</note>\n</glyph>",
                           u"a.glif");
    const TXmlNode root = document.DocumentElement();
    EXPECT_EQ(root.NodeName(), u"glyph");
    EXPECT_EQ(root.Attribute("name"), u"A");
    EXPECT_FALSE(root.HasAttribute("missing"));
    // The UTF-8 accessor tells an absent attribute by a null pointer, so a caller has to test the
    // result before using it as a string.
    EXPECT_EQ(root.AttributeUtf8("missing"), nullptr);
    // Comments and blank text are no children.
    ASSERT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(root.Child(0).NodeName(), u"advance");
    // An index past the last child gives a null node instead of an exception.
    EXPECT_TRUE(root.Child(2).IsNull());
    const TXmlNode note = root.ChildByName("note");
    // The CDATA section, the entity and the plain text after them come back as one string, with
    // the spaces between them kept.
    EXPECT_EQ(note.Text(), u"a<b & \u00fc");
    EXPECT_EQ(note.Location(), u"a.glif:4:3");
    EXPECT_EQ(root.Location(), u"a.glif:1:1");
    EXPECT_TRUE(note.FirstChild().IsText());
    EXPECT_EQ(note.FirstChild().NodeName(), u"#text");
}

TEST(PlistReadTest, ValuesOfEveryType) {
    TBaseXML reader;
    // Outer white space is trimmed and the inner line feed becomes CR LF. The expected values
    // below depend on both steps.
    EXPECT_EQ(reader.ReadString(TPlistValue("<string>  first\nsecond </string>").Value), u"first\r\nsecond");
    EXPECT_EQ(reader.ReadString(TPlistValue("<string>a&lt;b</string>").Value), u"a<b");
    EXPECT_EQ(reader.ReadString(TPlistValue("<string/>").Value), u"");
    // The second argument says whether negative values are allowed; the same reader with false
    // refuses -1 in the failure table.
    EXPECT_EQ(reader.ReadInteger(TPlistValue("<integer>-12</integer>").Value, true), -12);
    EXPECT_EQ(reader.ReadNumber(TPlistValue("<real>-12.5</real>").Value), -12.5);
    EXPECT_EQ(reader.ReadNumber(TPlistValue("<integer>7</integer>").Value), 7.0);
    struct TRounding {
        const char* text;
        int32_t expected;
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Negative values are not
    // allowed in this loop, yet -0.4 passes, because the sign is judged after rounding to 0.
    for (const TRounding& c : {TRounding{"<real>2.5</real>", 2}, TRounding{"<real>3.5</real>", 4},
                               TRounding{"<real>-0.4</real>", 0}, TRounding{"<integer>9</integer>", 9}}) {
        EXPECT_EQ(reader.ReadIntegerOrReal(TPlistValue(c.text).Value, false), c.expected) << c.text;
    }
    EXPECT_EQ(reader.ReadDateTime(TPlistValue("<string>2020/02/29 13:04:05</string>").Value),
              EncodeDateTime(2020, 2, 29, 13, 4, 5, 0));
    // Bit numbers count modulo 32 here: 0 sets the lowest bit and 33 sets bit 1, which gives 1 + 2
    // = 3.
    EXPECT_EQ(
        reader.ReadBitSet32(TPlistValue("<array><integer>0</integer><integer>33</integer></array>").Value),
        0x3u);
    // Bit n goes to word n / 32 at position n % 32, lowest word first. So 127 is bit 31 of word 3,
    // and both limits, 0 and 127, belong to the allowed range.
    const std::array<uint32_t, 4> bits = reader.ReadBitSet128(
        TPlistValue("<array><integer>0</integer><integer>127</integer></array>").Value, 0, 127);
    EXPECT_EQ(bits, (std::array<uint32_t, 4>{1u, 0u, 0u, 0x80000000u}));
    // The old element shows that the reader replaces the contents of the list and does not append
    // to them.
    std::vector<int32_t> list{99};
    reader.ReadIntegerList(TPlistValue("<array><integer>1</integer><integer>2</integer></array>").Value, list,
                           2);
    EXPECT_EQ(list, (std::vector<int32_t>{1, 2}));
    std::vector<float> singles;
    // This list is a single string whose numbers are parted by any run of spaces or line breaks,
    // unlike the integer list, which has one element per number.
    reader.ReadSingleList(TPlistValue("<string> 1.5  -2\n3 </string>").Value, singles);
    EXPECT_EQ(singles, (std::vector<float>{1.5f, -2.0f, 3.0f}));
    EXPECT_TRUE(TBaseXML::IsTrueText(u"true"));
    // The comparison respects letter case.
    EXPECT_FALSE(TBaseXML::IsTrueText(u"True"));
}

TEST(PlistReadTest, ColorsFromFourComponents) {
    TBaseXML reader;
    // The text gives red, green, blue and alpha, while the result holds alpha in the top byte, so
    // opaque red becomes FF FF 00 00.
    EXPECT_EQ(reader.ReadColor(TPlistValue("<string>1,0,0,1</string>").Value), 0xFFFF0000u);
    // A component above 1 counts as 0 and is not cut down to 1, so the red part vanishes here.
    EXPECT_EQ(reader.ReadColor(TPlistValue("<string>1.5,0,0,1</string>").Value), 0xFF000000u);
    // Spaces around the components are ignored, and 0.5 * 255 = 127.5 is rounded to 128, which is
    // hexadecimal 80.
    EXPECT_EQ(reader.ReadColor(TPlistValue("<string> 0.5, 0.5 ,0.5,1</string>").Value), 0xFF808080u);
    EXPECT_EQ(MessageOf([&] { reader.ReadColor(TPlistValue("<string>1,0,x,1</string>").Value); }),
              "test.plist:2:22: 'x' is not a valid floating point value");
}

TEST(PlistReadTest, WrongValuesFailWithTheirMessages) {
    TBaseXML reader;
    struct TCase {
        std::function<void(const TXmlNode&)> read;
        const char* text;
        const char* message;
    };
    // Type errors end with the node name and its text, so an empty element leaves nothing after
    // the dash. Errors inside an array carry the position of the offending item, 2:29, while a bad
    // count or container is reported at the container itself. The real -0.6 is refused because it
    // rounds to -1. A bit number must fit both the given limits and the 128 bits of the result, so
    // 128 fails even with an upper limit of 200.
    const std::vector<TCase> cases = {
        {[&](const TXmlNode& v) { reader.ReadString(v); }, "<integer>5</integer>",
         "test.plist:2:22: Expecting a string: integer - 5"},
        {[&](const TXmlNode& v) { reader.ReadInteger(v, true); }, "<real>5</real>",
         "test.plist:2:22: Expecting an integer: real - 5"},
        {[&](const TXmlNode& v) { reader.ReadInteger(v, false); }, "<integer>-1</integer>",
         "test.plist:2:22: Negative integer value not allowed: integer - -1"},
        {[&](const TXmlNode& v) { reader.ReadInteger(v, true); }, "<integer>1.5</integer>",
         "test.plist:2:22: '1.5' is not a valid integer value"},
        {[&](const TXmlNode& v) { reader.ReadInteger(v, true); }, "<integer>99999999999</integer>",
         "test.plist:2:22: '99999999999' is not a valid integer value"},
        {[&](const TXmlNode& v) { reader.ReadIntegerOrReal(v, true); }, "<string>5</string>",
         "test.plist:2:22: Expecting an integer or real: string - 5"},
        {[&](const TXmlNode& v) { reader.ReadIntegerOrReal(v, false); }, "<real>-0.6</real>",
         "test.plist:2:22: Negative integer value not allowed: real - -0.6"},
        {[&](const TXmlNode& v) { reader.ReadIntegerOrReal(v, true); }, "<real>1e300</real>",
         "test.plist:2:22: '1e300' is not a valid integer value"},
        {[&](const TXmlNode& v) { reader.ReadNumber(v); }, "<true/>",
         "test.plist:2:22: Expecting a value: true - "},
        {[&](const TXmlNode& v) { reader.ReadNumber(v); }, "<real>1,5</real>",
         "test.plist:2:22: '1,5' is not a valid floating point value"},
        {[&](const TXmlNode& v) { reader.ReadDateTime(v); }, "<string>2020-01-01</string>",
         "test.plist:2:22: '2020-01-01' is not a valid date and time"},
        {[&](const TXmlNode& v) { reader.ReadDateTime(v); }, "<string>2020/02/30 00:00:00</string>",
         "test.plist:2:22: '2020/02/30 00:00:00' is not a valid date and time"},
        {[&](const TXmlNode& v) {
             std::vector<int32_t> list;
             reader.ReadIntegerList(v, list, 10);
         },
         "<array><integer>1</integer></array>", "test.plist:2:22: Expecting 10 integers"},
        {[&](const TXmlNode& v) {
             std::vector<int32_t> list;
             reader.ReadIntegerList(v, list, 1);
         },
         "<array><integer>-1</integer></array>",
         "test.plist:2:29: Negative integer value not allowed: integer - -1"},
        {[&](const TXmlNode& v) {
             std::vector<int32_t> list;
             reader.ReadIntegerList(v, list, 1);
         },
         "<dict/>", "test.plist:2:22: Expecting array of integers: dict - "},
        {[&](const TXmlNode& v) { reader.ReadBitSet32(v); }, "<integer>1</integer>",
         "test.plist:2:22: Expecting bit numbers: integer - 1"},
        {[&](const TXmlNode& v) { reader.ReadBitSet128(v, 0, 15); }, "<array><integer>16</integer></array>",
         "test.plist:2:29: Bit number out of range: 16"},
        {[&](const TXmlNode& v) { reader.ReadBitSet128(v, 0, 200); }, "<array><integer>128</integer></array>",
         "test.plist:2:29: Bit number out of range: 128"},
        {[&](const TXmlNode& v) { reader.CheckNodeName(v, "dict"); }, "<array/>",
         "test.plist:2:22: dict not found"},
        {[&](const TXmlNode& v) { reader.RequiredChild(v, "key"); }, "<dict/>",
         "test.plist:2:22: key not found"},
        {[&](const TXmlNode& v) { reader.RequiredAttribute(v, "format"); }, "<glyph/>",
         "test.plist:2:22: format not found"},
    };
    for (const TCase& c : cases) {
        // The holder is a named local because its document has to outlast the call made inside the
        // lambda.
        TPlistValue value(c.text);
        EXPECT_EQ(MessageOf([&] { c.read(value.Value); }), c.message) << c.text;
    }
    // This check gets a bare number and no node, so its message has no position in front.
    EXPECT_EQ(MessageOf([&] { reader.CheckIntegerRange(70000, 0, 65535); }),
              "Integer out of range: 70000 [0-65535]");
    // A null node has no position to name either, and the check reports it instead of failing on
    // the access.
    EXPECT_EQ(MessageOf([&] { reader.CheckNodeName(TXmlNode(), "dict"); }), "dict not found");
}

// Records the pairs it is given, in order.
class TRecordingDict : public TBaseDict {
public:
    std::vector<std::string> Events;

protected:
    void BeginProcess() override { Events.push_back("begin"); }
    void EndProcess() override { Events.push_back("end"); }
    // Stores the key text with the element name of the value. A nested dict therefore leaves one
    // entry, which lets the test see whether the walk went into it.
    void ProcessKey(const TXmlNode& key, const TXmlNode& value) override {
        Events.push_back(key.TextUtf8() + "=" + std::string(value.NodeNameUtf8()));
    }
};

TEST(PlistDictTest, WalksPairsInOrderAndChecksTheirForm) {
    {
        TRecordingDict dict;
        TPlistValue value(
            "<dict><key>a</key><string>x</string><key>b</key><dict><key>c</key><true/></dict></dict>");
        dict.Process(value.Value);
        // The inner key c is absent from the events: Process hands over the pairs of its own
        // level, and going deeper is left to ProcessKey.
        EXPECT_EQ(dict.Events, (std::vector<std::string>{"begin", "a=string", "b=dict", "end"}));
    }
    {
        TRecordingDict dict;
        TPlistValue value("<dict><key>a</key><string>x</string><key>b</key></dict>");
        EXPECT_EQ(MessageOf([&] { dict.Process(value.Value); }),
                  "test.plist:2:22: Not an even number of nodes in dict");
        // The node count is checked before BeginProcess, so a dict with a key left over causes no
        // event at all.
        EXPECT_TRUE(dict.Events.empty());
    }
    {
        TRecordingDict dict;
        TPlistValue value("<dict><string>a</string><string>x</string></dict>");
        EXPECT_EQ(MessageOf([&] { dict.Process(value.Value); }), "test.plist:2:28: key not found");
    }
    {
        TRecordingDict dict;
        TPlistValue value("<array/>");
        EXPECT_EQ(MessageOf([&] { dict.Process(value.Value); }), "test.plist:2:22: dict not found");
    }
}

TEST(PlistDictTest, GaspAndNameRecordsReachTheFont) {
    TFontContainer font;
    TUFOImporter importer(&font, u"/tmp/x.ufo");
    // The expectations count from here, so they hold whatever ranges the new font already has.
    const int32_t rangesBefore = font.GaspRanges()->Count();
    TPlistValue gasp("<array><dict><key>rangeMaxPPEM</key><integer>8</integer><key>rangeGaspBehavior</key>"
                     "<array><integer>1</integer><integer>3</integer></array></dict><dict/></array>");
    importer.ReadDictArray<TDictGaspRangeRecords>(gasp.Value);
    ASSERT_EQ(font.GaspRanges()->Count(), rangesBefore + 2);
    EXPECT_EQ(font.GaspRanges()->Items(rangesBefore)->RangeMaxPPEM, 8);
    // The behavior is given as bit numbers: 1 and 3 make 2 + 8 = 0xA.
    EXPECT_EQ(font.GaspRanges()->Items(rangesBefore)->RangeGaspBehavior, 0xA);
    // An empty dict still adds a record, which keeps 0 as its limit.
    EXPECT_EQ(font.GaspRanges()->Items(rangesBefore + 1)->RangeMaxPPEM, 0);

    TPlistValue badPpem("<array><dict><key>rangeMaxPPEM</key><integer>65536</integer></dict></array>");
    // Column 58 is the integer element: 22, plus 7 for the array tag, 6 for the dict tag and 23
    // for the whole key element.
    EXPECT_EQ(MessageOf([&] { importer.ReadDictArray<TDictGaspRangeRecords>(badPpem.Value); }),
              "test.plist:2:58: Integer out of range: 65536 [0-65535]");
    TPlistValue notArray("<dict/>");
    EXPECT_EQ(MessageOf([&] { importer.ReadDictArray<TDictGaspRangeRecords>(notArray.Value); }),
              "test.plist:2:22: Expecting an array: dict - ");

    // Windows records keep their language; a Macintosh record only counts in US English.
    TPlistValue names(
        "<array>"
        "<dict><key>nameID</key><integer>1</integer><key>platformID</key><integer>3</integer>"
        "<key>encodingID</key><integer>1</integer><key>languageID</key><integer>1031</integer>"
        "<key>string</key><string>Familie</string></dict>"
        "<dict><key>nameID</key><integer>1</integer><key>platformID</key><integer>1</integer>"
        "<key>languageID</key><integer>1036</integer><key>string</key><string>Mac</string></dict>"
        "<dict><key>nameID</key><integer>1</integer><key>platformID</key><integer>1</integer>"
        "<key>languageID</key><integer>1033</integer><key>string</key><string>Family</string></dict>"
        "</array>");
    importer.ReadDictArray<TDictNameRecords>(names.Value);
    TSingleNameList* family = font.GetSingleNameListByNameID(1);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->NameByLanguage(1031), u"Familie");
    EXPECT_EQ(family->NameByLanguage(1033), u"Family");
    // FindName gives null for a language without an entry, which proves that the Macintosh record
    // with 1036 left no trace.
    EXPECT_EQ(family->FindName(1036), nullptr);
}

TEST(PlistDictTest, ImporterErrorsAreUFOExceptions) {
    TFontContainer font;
    TUFOImporter importer(&font, u"/tmp/x.ufo");
    TPlistValue value("<integer>1</integer>");
    // The same failing read raises the importer's own exception type here, and the plain reader
    // below raises the base type.
    EXPECT_THROW(importer.ReadString(value.Value), EUFOException);
    TBaseXML plain;
    try {
        plain.ReadString(value.Value);
        // Reached when nothing was thrown. FAIL records the failure and returns from the test.
        FAIL();
    } catch (const EUFOException&) {
        // This handler has to stand before the one for Exception, which would otherwise take the
        // derived type as well and hide the difference.
        FAIL() << "a plain reader raises the base exception";
    } catch (const Exception&) {
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
