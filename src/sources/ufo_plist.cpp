/*
 * Turns property-list elements into typed values and walks dicts as key/value pairs. The typed
 * readers check the element name first and then parse the text: a wrong element raises the class's
 * own exception, while malformed number or date text raises EConvertError. TBaseDict::Process
 * drives the dict readers, which gather values into their fields in ProcessKey and hand them to
 * the font container in EndProcess. Those fields are not reset between dicts, so each dict needs a
 * fresh reader.
 */
#include "sources/ufo_plist.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/font_tables.h"
#include "fontdata/records/font_data_types.h"
#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"
#include "sources/ufo_importer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace qm {

namespace {

// CR LF, a lone CR and a lone LF each become one CR LF. The LF after a CR is skipped, so text that
// already uses CR LF does not get doubled breaks.
std::u16string NormalizedLineBreaks(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            result += u"\r\n";
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else if (c == u'\n') {
            result += u"\r\n";
        } else {
            result += c;
        }
    }
    return result;
}

// Counts the space and the control characters below it, so tabs and line breaks are blanks too.
bool IsBlank(char16_t c) {
    return c <= u' ';
}

// Digits of "yyyy/mm/dd" and "hh:nn:ss" fields: one to four digits, no sign.
bool ReadDateField(std::u16string_view text, size_t& i, int& value) {
    const size_t start = i;
    value = 0;
    // The limit of four digits keeps the value at 9999 or less, so the later casts to uint16_t
    // lose nothing. A fifth digit stays unread and fails the caller's next check: "12345/1/1"
    // stops at the 5, where a slash is expected.
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - start < 4) {
        value = value * 10 + (text[i] - u'0');
        ++i;
    }
    return i > start;
}

// Moves past the character only when it matches, so a caller can also use it to test for an
// optional separator.
bool Expect(std::u16string_view text, size_t& i, char16_t c) {
    if (i < text.size() && text[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// Accepts a date alone, which leaves the time at zero, or a date, blanks and a time. Fields may be
// short: "2024/3/5 14:30" is read as 5 March 2024, 14:30:00. The result is written only on
// success.
bool TryReadDateTime(std::u16string_view text, TDateTime& result) {
    text = TrimView(text);
    size_t i = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    if (!ReadDateField(text, i, year) || !Expect(text, i, u'/') || !ReadDateField(text, i, month) ||
        !Expect(text, i, u'/') || !ReadDateField(text, i, day)) {
        return false;
    }
    TDateTime date = 0;
    if (!TryEncodeDate(static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                       date)) {
        return false;
    }
    TDateTime time = 0;
    if (i < text.size()) {
        if (!IsBlank(text[i])) {
            return false;
        }
        while (i < text.size() && IsBlank(text[i])) {
            ++i;
        }
        int hour = 0;
        int minute = 0;
        int second = 0;
        if (!ReadDateField(text, i, hour) || !Expect(text, i, u':') || !ReadDateField(text, i, minute)) {
            return false;
        }
        // Seconds are optional: without a second colon they stay 0, but a colon with no digits
        // after it is an error.
        if (Expect(text, i, u':') && !ReadDateField(text, i, second)) {
            return false;
        }
        // The whole text must be used up, so anything left after the time makes the value invalid.
        if (i != text.size() || !TryEncodeTime(static_cast<uint16_t>(hour), static_cast<uint16_t>(minute),
                                               static_cast<uint16_t>(second), 0, time)) {
            return false;
        }
    }
    result = date + time;
    return true;
}

} // namespace

// ---- element checks

std::u16string TBaseXML::AtElement(const TXmlNode& element, std::u16string_view message) {
    const std::u16string location = element.Location();
    if (location.empty()) {
        return std::u16string(message);
    }
    std::u16string text = location;
    text += u": ";
    text += message;
    return text;
}

void TBaseXML::RaiseAt(const TXmlNode& element, std::u16string_view format,
                       std::initializer_list<TVarRec> args) const {
    // The message is formatted before the location is added, so a percent sign in a file name is
    // not taken for a placeholder by Format.
    RaiseError(AtElement(element, Format(format, args)));
}

void TBaseXML::CheckNodeName(const TXmlNode& element, std::string_view name) const {
    if (!element.NameIs(name)) {
        RaiseAt(element, u"%s not found", {name});
    }
}

TXmlNode TBaseXML::RequiredChild(const TXmlNode& element, std::string_view name) const {
    TXmlNode child = element.ChildByName(name);
    if (!child) {
        RaiseAt(element, u"%s not found", {name});
    }
    return child;
}

// Only a null pointer counts as absent; an attribute that is present but has empty text passes and
// is left to the caller to judge.
const char* TBaseXML::RequiredAttributeUtf8(const TXmlNode& element, std::string_view name) const {
    const char* value = element.AttributeUtf8(name);
    if (value == nullptr) {
        RaiseAt(element, u"%s not found", {name});
    }
    return value;
}

std::u16string TBaseXML::RequiredAttribute(const TXmlNode& element, std::string_view name) const {
    return Utf8ToUtf16(RequiredAttributeUtf8(element, name));
}

// Both ends are allowed, and the value is returned unchanged so that the check can wrap a read
// within one expression.
int32_t TBaseXML::CheckIntegerRange(int32_t value, int32_t min, int32_t max) const {
    if (value < min || value > max) {
        RaiseError(u"Integer out of range: %d [%d-%d]", {value, min, max});
    }
    return value;
}

int32_t TBaseXML::CheckIntegerRange(const TXmlNode& element, int32_t value, int32_t min, int32_t max) const {
    if (value < min || value > max) {
        RaiseAt(element, u"Integer out of range: %d [%d-%d]", {value, min, max});
    }
    return value;
}

// ---- number texts

double TBaseXML::ParseNumber(const TXmlNode& element, std::string_view text) const {
    // Glyph files hold numbers by the hundred thousand: the plain form is read without a copy.
    double fast = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result plain = std::from_chars(text.data(), end, fast);
    // The number must reach the end of the text: "12.5" returns here, while "12.5 " stops at the
    // blank and takes the slower path. The isfinite test is needed because from_chars also accepts
    // "inf" and "nan".
    if (plain.ec == std::errc() && plain.ptr == end && std::isfinite(fast)) {
        return fast;
    }
    const std::u16string text16 = Utf8ToUtf16(text);
    double value = 0;
    if (!TryStrToFloat(text16, value, InvariantFormatSettings()) || !std::isfinite(value)) {
        throw EConvertError(
            AtElement(element, Format(u"'%s' is not a valid floating point value", {text16})));
    }
    return value;
}

int32_t TBaseXML::ParseInteger(const TXmlNode& element, std::u16string_view text) const {
    int32_t value = 0;
    // Outer blanks are ignored for parsing, but the error message quotes the text as it stands in
    // the file.
    if (!TryStrToInt(TrimView(text), value)) {
        throw EConvertError(AtElement(element, Format(u"'%s' is not a valid integer value", {text})));
    }
    return value;
}

int32_t TBaseXML::ParseHex(const TXmlNode& element, std::u16string_view text) const {
    const int64_t value = HexDigitsToInt(TrimView(text));
    // A negative result is treated as failure, which leaves zero as a valid number.
    if (value < 0) {
        throw EConvertError(AtElement(element, Format(u"'%s' is not a valid integer value", {text})));
    }
    return static_cast<int32_t>(value);
}

// ---- property-list values

std::u16string TBaseXML::ReadString(const TXmlNode& element) const {
    const std::u16string text = element.Text();
    if (!element.NameIs("string")) {
        RaiseAt(element, u"Expecting a string: %s - %s", {element.NodeName(), text});
    }
    // Blanks around the text, such as indentation in the XML, are dropped; line breaks inside it
    // are kept as CR LF.
    return NormalizedLineBreaks(TrimView(text));
}

int32_t TBaseXML::ReadInteger(const TXmlNode& element, bool allowNegative) const {
    const std::u16string text = element.Text();
    if (!element.NameIs("integer")) {
        RaiseAt(element, u"Expecting an integer: %s - %s", {element.NodeName(), text});
    }
    const int32_t value = ParseInteger(element, text);
    if (value < 0 && !allowNegative) {
        RaiseAt(element, u"Negative integer value not allowed: %s - %s", {element.NodeName(), text});
    }
    return value;
}

int32_t TBaseXML::ReadIntegerOrReal(const TXmlNode& element, bool allowNegative) const {
    const std::u16string text = element.Text();
    int32_t value = 0;
    if (element.NameIs("integer")) {
        value = ParseInteger(element, text);
    } else if (element.NameIs("real")) {
        // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The sign is tested
        // after rounding, so -0.4 passes as 0 even where negatives are not allowed.
        const double number = RoundHalfEvenToDouble(ParseNumber(element, element.TextUtf8()));
        // The range is tested while the value is still a double, because converting one that does
        // not fit in int32_t is undefined. Rounding comes first, so 2147483647.4 is accepted and
        // 2147483647.5 is not.
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
            throw EConvertError(AtElement(element, Format(u"'%s' is not a valid integer value", {text})));
        }
        value = static_cast<int32_t>(number);
    } else {
        RaiseAt(element, u"Expecting an integer or real: %s - %s", {element.NodeName(), text});
    }
    if (value < 0 && !allowNegative) {
        RaiseAt(element, u"Negative integer value not allowed: %s - %s", {element.NodeName(), text});
    }
    return value;
}

double TBaseXML::ReadNumber(const TXmlNode& element) const {
    if (!element.NameIs("integer") && !element.NameIs("real")) {
        RaiseAt(element, u"Expecting a value: %s - %s", {element.NodeName(), element.Text()});
    }
    return ParseNumber(element, element.TextUtf8());
}

TDateTime TBaseXML::ReadDateTime(const TXmlNode& element) const {
    const std::u16string text = element.Text();
    if (!element.NameIs("string")) {
        RaiseAt(element, u"Expecting a string: %s - %s", {element.NodeName(), text});
    }
    TDateTime value = 0;
    if (!TryReadDateTime(text, value)) {
        throw EConvertError(AtElement(element, Format(u"'%s' is not a valid date and time", {text})));
    }
    return value;
}

void TBaseXML::ReadIntegerList(const TXmlNode& element, std::vector<int32_t>& list, int32_t count) const {
    list.clear();
    if (!element.NameIs("array")) {
        RaiseAt(element, u"Expecting array of integers: %s - %s", {element.NodeName(), element.Text()});
    }
    for (TXmlNode item = element.FirstChild(); item; item = item.NextSibling()) {
        list.push_back(ReadInteger(item, false));
    }
    // The count is checked after reading, so on failure the caller's list already holds the items
    // that were read.
    if (static_cast<int64_t>(list.size()) != count) {
        RaiseAt(element, u"Expecting %d integers", {count});
    }
}

uint32_t TBaseXML::ReadBitSet32(const TXmlNode& element) const {
    if (!element.NameIs("array")) {
        RaiseAt(element, u"Expecting bit numbers: %s - %s", {element.NodeName(), element.Text()});
    }
    uint32_t bits = 0;
    for (TXmlNode item = element.FirstChild(); item; item = item.NextSibling()) {
        // The modulo keeps the shift below the width of the word, where a larger one would be
        // undefined. Bit numbers 0 and 1 together give 3, and 33 lands on bit 1. An empty array
        // gives 0.
        bits |= 1u << (static_cast<uint32_t>(ReadInteger(item, false)) % 32);
    }
    return bits;
}

std::array<uint32_t, 4> TBaseXML::ReadBitSet128(const TXmlNode& element, int32_t lowestBit,
                                                int32_t highestBit) const {
    if (!element.NameIs("array")) {
        RaiseAt(element, u"Expecting bit numbers: %s - %s", {element.NodeName(), element.Text()});
    }
    std::array<uint32_t, 4> words{};
    for (TXmlNode item = element.FirstChild(); item; item = item.NextSibling()) {
        const int32_t bit = ReadInteger(item, false);
        // The test against 127 protects the four-word array even when a caller passes a larger
        // highestBit.
        if (bit < lowestBit || bit > highestBit || bit > 127) {
            RaiseAt(item, u"Bit number out of range: %d", {bit});
        }
        // The lowest 32 bits are in word 0: bit 70 goes to word 2 as bit 6.
        words[static_cast<size_t>(bit / 32)] |= 1u << (bit % 32);
    }
    return words;
}

// The first three commas split off red, green and blue, and the remaining text is alpha.
// "1,0.2,0,1" gives the channels 255, 51, 0 and 255, packed as 0xFFFF3300.
uint32_t TBaseXML::ReadColor(const TXmlNode& element) const {
    std::u16string rest = element.Text();
    std::u16string pieces[4];
    for (int i = 0; i < 3; ++i) {
        const size_t comma = rest.find(u',');
        if (comma == std::u16string::npos) {
            // No comma left: the piece is empty and the text stays as it is.
            continue;
        }
        pieces[i] = Trim(std::u16string_view(rest).substr(0, comma));
        rest.erase(0, comma + 1);
    }
    pieces[3] = Trim(rest);
    uint32_t channels[4] = {};
    for (int i = 0; i < 4; ++i) {
        const double value = ParseNumber(element, Utf16ToUtf8(pieces[i]));
        // A channel outside 0 to 1 becomes 0 and is not clamped, so 1.2 gives 0, not 255.
        channels[i] = (value >= 0 && value <= 1) ? static_cast<uint32_t>(RoundToInt(value * 255)) : 0;
    }
    return (channels[3] << 24) | (channels[0] << 16) | (channels[1] << 8) | channels[2];
}

void TBaseXML::ReadSingleList(const TXmlNode& element, std::vector<float>& list) const {
    const std::string text = element.TextUtf8();
    size_t i = 0;
    while (i < text.size()) {
        // The cast to unsigned matters where char is signed: bytes of 128 and up in UTF-8 text
        // would otherwise be negative and pass for blanks.
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') {
            ++i;
        }
        const size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ') {
            ++i;
        }
        // Trailing blanks leave an empty piece at the end of the text, which must not reach
        // ParseNumber.
        if (i > start) {
            list.push_back(
                static_cast<float>(ParseNumber(element, std::string_view(text).substr(start, i - start))));
        }
    }
}

// ---- dict walking

void TBaseDict::EndProcess() {
    throw EAbstractError(std::u16string(SAbstractError));
}

void TBaseDict::ProcessKey(const TXmlNode&, const TXmlNode&) {
    throw EAbstractError(std::u16string(SAbstractError));
}

void TBaseDict::Process(const TXmlNode& dict) {
    CheckNodeName(dict, "dict");
    // The walk below steps two siblings at a time, so an odd count would leave the last key
    // without a value.
    if (dict.ChildCount() % 2 != 0) {
        RaiseAt(dict, u"Not an even number of nodes in dict", {});
    }
    BeginProcess();
    for (TXmlNode key = dict.FirstChild(); key; key = key.NextSibling().NextSibling()) {
        CheckNodeName(key, "key");
        ProcessKey(key, key.NextSibling());
    }
    // Reached only when every pair was processed without an exception, so a reader that stores its
    // result here adds nothing for a dict that failed halfway. An empty dict still gets here.
    EndProcess();
}

// ---- fontinfo dict arrays

void TDictGaspRangeRecords::ProcessKey(const TXmlNode& key, const TXmlNode& value) {
    const std::string name = key.TextUtf8();
    if (name == "rangeGaspBehavior") {
        fRangeGaspBehavior = static_cast<int32_t>(ReadBitSet32(value));
    } else if (name == "rangeMaxPPEM") {
        // Negatives are let through the read so that the range check reports them: -1 fails with
        // the allowed range in the message. 65535 is the largest value the 16-bit field of the
        // gasp table can hold.
        fRangeMaxPPEM = CheckIntegerRange(value, ReadInteger(value, true), 0, 65535);
    }
}

// The range is added only here because the two keys may come in either order.
void TDictGaspRangeRecords::EndProcess() {
    fUFOImporter->fFontContainer->GaspRanges()->AddGaspRange(fRangeMaxPPEM, fRangeGaspBehavior);
}

// Unknown keys are skipped. The four IDs must not be negative, and keys that are absent keep 0 or
// the empty string.
void TDictNameRecords::ProcessKey(const TXmlNode& key, const TXmlNode& value) {
    const std::string name = key.TextUtf8();
    if (name == "nameID") {
        fNameID = ReadInteger(value, false);
    } else if (name == "platformID") {
        fPlatformID = ReadInteger(value, false);
    } else if (name == "encodingID") {
        fEncodingID = ReadInteger(value, false);
    } else if (name == "languageID") {
        fLanguageID = ReadInteger(value, false);
    } else if (name == "string") {
        fString = ReadString(value);
    }
}

void TDictNameRecords::EndProcess() {
    // Windows-platform records keep their language (the localized names of a font); a record of another
    // platform is taken only for US English, where the font's own names live.
    constexpr int32_t kPlatformWindows = 3;
    constexpr int32_t kLanguageEnglishUS = 1033;
    // Platform 3 with language 1031 is kept, and so is platform 1 with language 1033; platform 1
    // with language 0 is dropped without an error. The platform itself is not passed on.
    if (fPlatformID == kPlatformWindows || fLanguageID == kLanguageEnglishUS) {
        fUFOImporter->fFontContainer->ForceNamingRecord(fLanguageID, fNameID, fString);
    }
}

} // namespace qm
