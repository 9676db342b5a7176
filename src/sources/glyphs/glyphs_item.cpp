/*
 * Stores a parsed .glyphs source as a tree of key and value items and converts their texts on
 * request to numbers, tags, dates, colours, bit sets and coordinates. An item owns a list of
 * children, and that list points back to its item, which is how paths for messages are built from
 * the bottom up. Lookups by key go through the list, conversions through the item. A missing
 * required key raises EInternalParserError and an unreadable value EConvertError, both with the
 * path and the place in the source where these are known.
 */
#include "sources/glyphs/glyphs_item.h"

#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/code_and_number_text.h"
#include "languages/framework/parser_error_handler.h"
#include "rtl/datetime.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "sources/glyphs/glyphs_tokenizer.h"
#include "variation/variation_axes.h"

#include <cmath>

namespace qm {

namespace {

// At most the first four characters; one above U+00FF becomes "?".
TTag TextToTag(std::u16string_view aText) {
    TTag tag;
    // A shorter text is not filled up with blanks here: "ab" gives a Length of 2.
    tag.Length = static_cast<uint8_t>(std::min<size_t>(aText.size(), 4));
    for (uint8_t i = 0; i < tag.Length; ++i) {
        tag.Chars[i] = aText[i] < 256 ? static_cast<uint8_t>(aText[i]) : static_cast<uint8_t>('?');
    }
    return tag;
}

// Exactly `aCount` decimal digits at aPos, which moves past them.
bool ReadDigits(std::u16string_view aText, size_t& aPos, size_t aCount, uint16_t& aValue) {
    // The subtraction is unsigned, so aPos must not lie past the end. The callers keep to that, as
    // they move it only over characters known to exist.
    if (aText.size() - aPos < aCount) {
        return false;
    }
    uint16_t value = 0;
    for (size_t i = 0; i < aCount; ++i) {
        const char16_t ch = aText[aPos + i];
        if (ch < u'0' || ch > u'9') {
            return false;
        }
        // Callers ask for 4 digits at most, so the value stays within 9999 and fits 16 bits.
        value = static_cast<uint16_t>(value * 10 + (ch - u'0'));
    }
    // Position and value change only once all the digits were good; a failed read leaves both as
    // they were.
    aPos += aCount;
    aValue = value;
    return true;
}

bool ReadChar(std::u16string_view aText, size_t& aPos, char16_t aChar) {
    if (aPos >= aText.size() || aText[aPos] != aChar) {
        return false;
    }
    ++aPos;
    return true;
}

// "yyyy-mm-dd", then optionally " hh:nn:ss", then optionally a zone " +hhmm" or " -hhmm", which is
// read over and not applied; nothing else may follow.
bool TryReadGlyphsDate(std::u16string_view aText, TDateTime& aDate) {
    // For "2023-05-04 10:20:30 +0000" pos stands at 10 after the date, at 19 after the time and at
    // 25, the end, after the zone.
    size_t pos = 0;
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    if (!ReadDigits(aText, pos, 4, year) || !ReadChar(aText, pos, u'-') ||
        !ReadDigits(aText, pos, 2, month) || !ReadChar(aText, pos, u'-') || !ReadDigits(aText, pos, 2, day)) {
        return false;
    }
    TDateTime date = 0;
    // Digits alone are not enough: this turns down dates such as 2023-02-30.
    if (!TryEncodeDate(year, month, day, date)) {
        return false;
    }
    TDateTime time = 0;
    if (pos < aText.size()) {
        uint16_t hour = 0;
        uint16_t minute = 0;
        uint16_t second = 0;
        if (!ReadChar(aText, pos, u' ') || !ReadDigits(aText, pos, 2, hour) || !ReadChar(aText, pos, u':') ||
            !ReadDigits(aText, pos, 2, minute) || !ReadChar(aText, pos, u':') ||
            !ReadDigits(aText, pos, 2, second) || !TryEncodeTime(hour, minute, second, 0, time)) {
            return false;
        }
    }
    if (pos < aText.size()) {
        uint16_t zone = 0;
        if (!ReadChar(aText, pos, u' ') || pos >= aText.size() ||
            (aText[pos] != u'+' && aText[pos] != u'-')) {
            return false;
        }
        ++pos;
        if (!ReadDigits(aText, pos, 4, zone) || pos != aText.size()) {
            return false;
        }
    }
    // A TDateTime counts days, with the time of day as the fraction, so the two parts add up.
    // aDate is untouched when the text is rejected.
    aDate = date + time;
    return true;
}

} // namespace

// ---- TGlyphsItems ----

bool TGlyphsItems::Find(std::u16string_view aKey, TGlyphsItem*& aItem) const {
    // Searches in the order the items were added, so the first of several items with the same key
    // wins.
    for (TGlyphsItem* item : *this) {
        if (item->Key() == aKey) {
            // Called for its effect on the item, not for the text, which is dropped.
            static_cast<void>(item->Value());
            aItem = item;
            return true;
        }
    }
    aItem = nullptr;
    return false;
}

TGlyphsItem* TGlyphsItems::Needed(std::u16string_view aKey) const {
    TGlyphsItem* item = nullptr;
    if (Find(aKey, item)) {
        return item;
    }
    std::u16string message;
    // Empty for a list without an owner and for the children of an unnamed root; the message then
    // names the key alone.
    const std::u16string path = fParent != nullptr ? fParent->Path() : std::u16string();
    if (path.empty()) {
        message = Format(u"Key %s not found.", {aKey});
    } else {
        message = Format(u"Key %s not found in %s. (%s)", {aKey, path, fParent->Info()});
    }
    if (fParent != nullptr) {
        const std::u16string location = fParent->Location();
        if (!location.empty()) {
            message += u" at ";
            message += location;
        }
    }
    throw EInternalParserError(std::move(message));
}

std::u16string TGlyphsItems::ValueAsText(std::u16string_view aKey) const {
    return Needed(aKey)->Value();
}

std::u16string TGlyphsItems::ValueAsTextDef(std::u16string_view aKey, std::u16string_view aDefault) const {
    TGlyphsItem* item = nullptr;
    // The default stands in for a missing key only; a key with an empty value gives the empty
    // text.
    return Find(aKey, item) ? item->Value() : std::u16string(aDefault);
}

int32_t TGlyphsItems::ValueAsInteger(std::u16string_view aKey) const {
    return Needed(aKey)->ValueAsInteger();
}

int32_t TGlyphsItems::ValueAsIntegerDef(std::u16string_view aKey, int32_t aDefault) const {
    TGlyphsItem* item = nullptr;
    // A key that is present but holds no integer still raises; the default does not cover it.
    return Find(aKey, item) ? item->ValueAsInteger() : aDefault;
}

TTag TGlyphsItems::ValueAsTag(std::u16string_view aKey) const {
    return Needed(aKey)->ValueAsTag();
}

void TGlyphsItems::ValueAsCoordinates(std::u16string_view aKey, const TVariationAxes& aAxes,
                                      TVarCoordinates& aCoordinates) const {
    aCoordinates.Clear();
    TGlyphsItem* item = nullptr;
    if (Find(aKey, item)) {
        // The result can be ignored because a False is returned only after the coordinates were
        // reset through the axes.
        static_cast<void>(item->TryValueAsCoordinates(aAxes, aCoordinates));
        return;
    }
    for (int32_t i = 0; i < aAxes.Count(); ++i) {
        // Without the key the first two axes get 100 and the others 0, so three axes give 100,
        // 100, 0.
        aCoordinates.Add(i < 2 ? 100.0f : 0.0f);
    }
}

// ---- TGlyphsItem ----

TGlyphsItem::TGlyphsItem(TGlyphsItems* aParent) : fParent(aParent), fChildren(this) {}

TGlyphsItem::~TGlyphsItem() = default;

// The list owns the new child; the returned pointer is good until the list is cleared or
// destroyed. Duplicate keys are accepted. Without a token the line and column keep their initial
// values.
TGlyphsItem* TGlyphsItem::AddChild(std::u16string_view aKey, const TGlyphsToken* aToken) {
    auto child = std::make_unique<TGlyphsItem>(&fChildren);
    child->fKey.assign(aKey);
    child->fFileName = fFileName;
    if (aToken != nullptr) {
        child->fLine = aToken->fLine;
        child->fCol = aToken->fCol;
    }
    TGlyphsItem* result = child.get();
    fChildren.Add(std::move(child));
    return result;
}

void TGlyphsItem::Clear() {
    // Key, value and position stay; only the children go, and pointers to them with them.
    fChildren.Clear();
}

std::u16string TGlyphsItem::Debug() const {
    if (fLine <= 0) {
        return std::u16string();
    }
    return Format(u"(%d, %d) ", {fLine, fCol});
}

std::u16string TGlyphsItem::Info() const {
    std::u16string text = fFound ? std::u16string(u"[#] ") : std::u16string();
    text += Debug();
    text += u' ';
    text += fKey;
    text += u"-> ";
    text += fValue;
    return text;
}

std::u16string TGlyphsItem::Path() const {
    // fParent is the list this item is in, and the list's fParent is the item owning it, so one
    // level up takes two steps.
    const TGlyphsItem* owner = fParent != nullptr ? fParent->fParent : nullptr;
    const std::u16string ownerPath = owner != nullptr ? owner->Path() : std::u16string();
    // An owner without a path, such as an unnamed root, is left out: "a" below it gives "a", and
    // "b" below that "a -> b".
    if (ownerPath.empty()) {
        return fKey;
    }
    return ownerPath + u" -> " + fKey;
}

std::u16string TGlyphsItem::Location() const {
    std::u16string text;
    if (fFileName != nullptr && !fFileName->empty()) {
        text = *fFileName;
    }
    if (fLine > 0) {
        if (!text.empty()) {
            text += u", ";
        }
        text += Format(u"line %d, column %d", {fLine, fCol});
    }
    return text;
}

void TGlyphsItem::RaiseConvertError(std::u16string_view aMessage) const {
    std::u16string message(aMessage);
    const std::u16string path = Path();
    if (!path.empty()) {
        message += u" (";
        message += path;
        message += u')';
    }
    const std::u16string location = Location();
    if (!location.empty()) {
        message += u" at ";
        message += location;
    }
    throw EConvertError(std::move(message));
}

double TGlyphsItem::KeyAsFloat() const {
    double value = 0;
    if (!TryStrToFloatInvariant(fKey, value)) {
        RaiseConvertError(Format(u"'%s' is not a valid floating point value", {fKey}));
    }
    return value;
}

TTag TGlyphsItem::KeyAsTag() const {
    return TextToTag(fKey);
}

int32_t TGlyphsItem::ValueAsInteger() const {
    int32_t value = 0;
    if (!TryValueAsInteger(value)) {
        RaiseConvertError(Format(u"'%s' is not a valid integer value", {fValue}));
    }
    return value;
}

int32_t TGlyphsItem::ValueAsIntegerDef() const {
    // Only an empty value becomes 0; a text that is not a number raises as in ValueAsInteger.
    return Value().empty() ? 0 : ValueAsInteger();
}

bool TGlyphsItem::TryValueAsInteger(int32_t& aValue) const {
    return TryStrToInt(Value(), aValue);
}

double TGlyphsItem::ValueAsFloat() const {
    double value = 0;
    if (!TryValueAsFloat(value)) {
        RaiseConvertError(Format(u"'%s' is not a valid floating point value", {fValue}));
    }
    return value;
}

bool TGlyphsItem::TryValueAsFloat(double& aValue) const {
    return TryStrToFloatInvariant(Value(), aValue);
}

uint32_t TGlyphsItem::ValueAsHex() const {
    // The 64-bit result leaves room for a negative failure mark beside the whole unsigned range up
    // to 0xFFFFFFFF.
    const int64_t value = HexDigitsToInt(Value(), UINT32_MAX);
    if (value < 0) {
        RaiseConvertError(Format(u"'%s' is not a valid integer value", {fValue}));
    }
    return static_cast<uint32_t>(value);
}

bool TGlyphsItem::ValueAsBoolean() const {
    // Only the exact text "1" is true; "true", "01" and an empty value are false.
    return Value() == u"1";
}

TTag TGlyphsItem::ValueAsTag() const {
    return TextToTag(Value());
}

std::u16string TGlyphsItem::ValueUncurled() const {
    const std::u16string& value = Value();
    if (value.size() >= 2 && value.front() == u'{' && value.back() == u'}') {
        return value.substr(1, value.size() - 2);
    }
    // A value without the braces gives an empty text, not the value itself, so it looks the same
    // to the caller as "{}".
    return std::u16string();
}

int64_t TGlyphsItem::ValueAsDate() const {
    TDateTime date = 0;
    if (!TryReadGlyphsDate(Value(), date)) {
        RaiseConvertError(Format(u"'%s' is not a valid date and time", {fValue}));
    }
    // Seconds counted from day 1462 of TDateTime: day 1463.5 gives 129600, and earlier days give
    // negative numbers. The rounding is needed because most times of day are not exact as a binary
    // fraction, and the cast alone could lose a second.
    return static_cast<int64_t>(RoundHalfEvenToDouble((date - 1462.0) * 86400.0));
}

TAlphaColor TGlyphsItem::ValueAsColor() const {
    static_cast<void>(Value());
    const TGlyphsItems& children = fChildren;
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t alpha = 255;
    // Two children are a grey level and alpha, four are red, green, blue and alpha; with another
    // count the result is opaque black, 0xFF000000. The mask wraps and does not clamp, so 256
    // becomes 0.
    if (children.Count() == 2) {
        red = green = blue = static_cast<uint32_t>(children[0]->ValueAsInteger()) & 0xFF;
        alpha = static_cast<uint32_t>(children[1]->ValueAsInteger()) & 0xFF;
    } else if (children.Count() == 4) {
        red = static_cast<uint32_t>(children[0]->ValueAsInteger()) & 0xFF;
        green = static_cast<uint32_t>(children[1]->ValueAsInteger()) & 0xFF;
        blue = static_cast<uint32_t>(children[2]->ValueAsInteger()) & 0xFF;
        alpha = static_cast<uint32_t>(children[3]->ValueAsInteger()) & 0xFF;
    }
    // Alpha goes into the top byte: the children 255, 0, 0, 128 give 0x80FF0000.
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

uint32_t TGlyphsItem::ValueAsBits() const {
    static_cast<void>(Value());
    uint32_t bits = 0;
    for (const TGlyphsItem* child : fChildren) {
        const int32_t bit = child->ValueAsInteger();
        if (bit >= 0 && bit <= 31) {
            // The children are bit numbers: 0 and 3 give 1 + 8 = 9, and a repeated number changes
            // nothing. Numbers outside 0 to 31 are skipped, as such a shift would be undefined.
            bits |= uint32_t(1) << bit;
        }
    }
    return bits;
}

TPanose TGlyphsItem::AsPanose() const {
    TPanose panose;
    // An incomplete list is not used in part; the default panose is returned. Values after the
    // tenth are ignored.
    if (fChildren.Count() < 10) {
        return panose;
    }
    // The order of this table assigns the children: the first goes to FamilyType, the tenth to
    // XHeight.
    uint8_t* bytes[10] = {&panose.FamilyType, &panose.SerifStyle,      &panose.Weight,   &panose.Proportion,
                          &panose.Contrast,   &panose.StrokeVariation, &panose.ArmStyle, &panose.Letterform,
                          &panose.Midline,    &panose.XHeight};
    for (int32_t i = 0; i < 10; ++i) {
        *bytes[i] = static_cast<uint8_t>(fChildren[i]->ValueAsInteger() & 0xFF);
    }
    return panose;
}

// The result tells only whether the number of values fits the axes; a child that is not a number
// still raises. With three axes in use, the values 100 and 75 become 100, 75, 0.
bool TGlyphsItem::TryValueAsCoordinates(const TVariationAxes& aAxes, TVarCoordinates& aCoordinates) const {
    static_cast<void>(Value());
    aCoordinates.Clear();
    for (const TGlyphsItem* child : fChildren) {
        aCoordinates.Add(static_cast<float>(child->ValueAsFloat()));
    }
    // Glyphs leaves out trailing zero values: fewer values than axes are 0 on the others.
    while (aCoordinates.Count() < aAxes.Used()) {
        aCoordinates.Add(0.0f);
    }
    if (aCoordinates.Count() == aAxes.Used()) {
        return true;
    }
    // Reached only with more values than axes, since too few were filled up above. None of the
    // values read are kept.
    aAxes.ZeroCoordinates(aCoordinates);
    return false;
}

std::u16string TGlyphsItem::ValueAsMetric(std::u16string_view /*aGlyphName*/, bool /*aFlag*/) const {
    return std::u16string();
}

} // namespace qm
