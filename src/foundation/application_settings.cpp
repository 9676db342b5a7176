/*
 * Completes the preferences after loading, prepares them for saving and decides when an update
 * check is due. The recent-file lists live in a TRecentFiles object at run time and travel as
 * Base64 text in the Recents64B field: AfterLoad decodes the text into the object, and BeforeSave
 * encodes the object back into the text. Damaged text costs only those lists, because AfterLoad
 * catches the error and clears them. The remaining settings go straight from their fields to the
 * visitor, driven by the table in the header.
 */
#include "foundation/application_settings.h"

#include "foundation/recent_files.h"
#include "foundation/system_utils.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <filesystem>
#include <system_error>

namespace qm {

namespace {

// The position of a character is its 6-bit value, so the order must agree with the ranges in
// StandardBase64DigitValue.
constexpr char kStandardBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A multiple of 4, so a line break falls between groups and not inside one. The decoder does not
// depend on that.
constexpr size_t kBase64MimeLineLength = 76;

// Returns 0 to 63 for a digit, for example 26 for 'a' and 61 for '9', and -1 for anything else.
// The padding sign also gives -1, so the decoder has to handle it before calling this.
int StandardBase64DigitValue(char16_t c) {
    if (c >= u'A' && c <= u'Z') {
        return c - u'A';
    }
    if (c >= u'a' && c <= u'z') {
        return c - u'a' + 26;
    }
    if (c >= u'0' && c <= u'9') {
        return c - u'0' + 52;
    }
    if (c == u'+') {
        return 62;
    }
    if (c == u'/') {
        return 63;
    }
    return -1;
}

[[noreturn]] void RaiseRecentsNotBase64() {
    throw EConvertError(u"Recents64B is not valid Base64 text");
}

} // namespace

// Packs up to three bytes into a 24-bit group, high byte first, and cuts it into four 6-bit
// digits. A single byte 0x4D gives the group 0x4D0000, the digits 19 and 16, and so "TQ==";
// missing bytes count as zero bits and their digits become '='. Empty input gives empty text,
// without a line break.
std::u16string AppSettingsEncodeBase64(const std::vector<uint8_t>& aBytes) {
    std::u16string plain;
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    plain.reserve((aBytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < aBytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, aBytes.size() - i);
        uint32_t group = static_cast<uint32_t>(aBytes[i]) << 16;
        if (n > 1) {
            group |= static_cast<uint32_t>(aBytes[i + 1]) << 8;
        }
        if (n > 2) {
            group |= aBytes[i + 2];
        }
        plain += static_cast<char16_t>(kStandardBase64Alphabet[(group >> 18) & 0x3F]);
        plain += static_cast<char16_t>(kStandardBase64Alphabet[(group >> 12) & 0x3F]);
        plain += n > 1 ? static_cast<char16_t>(kStandardBase64Alphabet[(group >> 6) & 0x3F]) : u'=';
        plain += n > 2 ? static_cast<char16_t>(kStandardBase64Alphabet[group & 0x3F]) : u'=';
    }
    // The line break separates lines; the last line has none.
    std::u16string text;
    // Two characters for each full line. This is exact for 160 characters (2 breaks, 164 in all)
    // and two too many when the last line is full, as with 152.
    text.reserve(plain.size() + plain.size() / kBase64MimeLineLength * 2);
    for (size_t i = 0; i < plain.size(); i += kBase64MimeLineLength) {
        if (i > 0) {
            text += u"\r\n";
        }
        // append stops at the end of plain, so a shorter last line needs no length of its own.
        text.append(plain, i, kBase64MimeLineLength);
    }
    return text;
}

// Collects four places into a 24-bit group and writes out up to three bytes when the group is
// full. For "TWE=" the values 19, 22 and 4 give 0x4D6100, and the one padding sign drops the last
// byte, leaving 0x4D 0x61. Blanks and line breaks are skipped anywhere, even inside a group. Empty
// or blank text yields no bytes and no error.
std::vector<uint8_t> AppSettingsDecodeBase64(std::u16string_view aText) {
    std::vector<uint8_t> bytes;
    bytes.reserve(aText.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;
    int padding = 0;
    for (char16_t c : aText) {
        if (c == u'\r' || c == u'\n' || c == u' ' || c == u'\t') {
            continue;
        }
        if (c == u'=') {
            // Padding fills the third and fourth place of the last group only.
            if (count < 2) {
                RaiseRecentsNotBase64();
            }
            // Padding takes a place in the group but adds no bits; the group was zeroed at its
            // start, so that place reads as zero.
            ++padding;
            ++count;
        } else {
            const int value = StandardBase64DigitValue(c);
            // A digit after padding is refused, both inside the same group, as in "TQ=A", and
            // after a padded group, where padding stays at 3.
            if (value < 0 || padding > 0) {
                RaiseRecentsNotBase64();
            }
            // The first digit of a group is shifted by 18, the next by 12, 6 and 0, the reverse of
            // the shifts in the encoder.
            group |= static_cast<uint32_t>(value) << (6 * (3 - count));
            ++count;
        }
        if (count == 4) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            if (padding < 2) {
                bytes.push_back(static_cast<uint8_t>(group >> 8));
            }
            if (padding < 1) {
                bytes.push_back(static_cast<uint8_t>(group));
            }
            // Both must be reset together: the next digits are OR-ed into group, so bits left over
            // from this group would corrupt the next one.
            group = 0;
            count = 0;
            if (padding > 0) {
                padding = 3; // nothing may follow the padded group
            }
        }
    }
    // Text that ends inside a group is refused, so the padding is mandatory: "TWE=" decodes and
    // "TWE" raises.
    if (count != 0) {
        RaiseRecentsNotBase64();
    }
    return bytes;
}

TAppSettings::TAppSettings() : fRecents(std::make_unique<TRecentFiles>()) {}

TAppSettings::~TAppSettings() = default;

// A folder that is already set is left as it is and not created here. Only an empty setting takes
// the default, and it is emptied again if the default is empty too or if an exception occurs on
// the way.
void TAppSettings::InitDialogFolder(std::u16string& aSetting, const std::u16string& aDefault) {
    if (!aSetting.empty()) {
        return;
    }
    aSetting = aDefault;
    try {
        // Thrown only to reach the handler below, which leaves the setting empty; the exception
        // does not leave this method.
        if (aSetting.empty()) {
            throw EInOutError(u"Unable to create directory");
        }
        // A folder that cannot be created keeps the path: the dialog then starts elsewhere.
        std::error_code error;
        // The overload with an error code reports a failed creation through error instead of
        // throwing, which is what keeps such a failure out of the handler that clears the path. An
        // existing folder is no error.
        std::filesystem::create_directories(std::filesystem::path(Utf16ToUtf8(aSetting)), error);
    } catch (...) {
        aSetting.clear();
    }
}

// The base class goes first, then the defaults that depend on the machine, which the table cannot
// hold as constants. They are filled in only after loading, because InitDialogFolder has to see
// whether the stored setting was empty.
void TAppSettings::AfterLoad() {
    TBaseAppSettings::AfterLoad();
    const std::u16string fontsFolder = TSystemUtils::PersonalFontsFolder();
    InitDialogFolder(SaveDialogInitialDirNew, fontsFolder);
    InitDialogFolder(OpenDialogInitialDir, fontsFolder);
    InitDialogFolder(OpenDialogInitialDirUVS, fontsFolder);
    InitDialogFolder(
        OpenDialogInitialDirTransform,
        Utf8ToUtf16((std::filesystem::path(Utf16ToUtf8(TSystemUtils::AppPath())) / "Transform").string()));
    // Changes only the field; the new count reaches the file with the next save.
    ++SessionCount;
    if (!Recents64B.empty()) {
        try {
            TBytesStream stream(AppSettingsDecodeBase64(Recents64B));
            fRecents->LoadFromStream(stream);
        } catch (...) {
            // The lists may have been partly filled before the error, so they are emptied rather
            // than left half restored. Swallowing the error lets the remaining settings stay in
            // use.
            fRecents->Clear();
        }
    }
}

// Rebuilds Recents64B from the live lists, so text assigned to that field directly is lost at the
// save. This has to happen before the fields are visited for writing, or the file would carry the
// old lists.
void TAppSettings::BeforeSave() {
    TBaseAppSettings::BeforeSave();
    TMemoryStream stream;
    fRecents->SaveToStream(stream);
    Recents64B = AppSettingsEncodeBase64(stream.ToBytes());
}

// Date-times count in days, so the interval does too. With an interval of 7 and a last check at
// 45000.25, the call at 45007.0 returns false (6.75 days) and the one at 45007.25 returns true. An
// interval of 0 or less turns the check off and leaves the recorded time alone.
bool TAppSettings::NeedsUpdateCheck() {
    if (UpdateCheckInterval <= 0) {
        return false;
    }
    const TDateTime now = Now();
    if (LastUpdateCheck < 0) {
        LastUpdateCheck = now;
        SaveToFile();
        return false;
    }
    // The default time of 0.0 is not negative, so a fresh profile does not take the branch above:
    // the difference is tens of thousands of days, and with an ordinary interval the first call
    // reports a check as due.
    if (now - LastUpdateCheck >= UpdateCheckInterval) {
        // The time is recorded before the caller has done anything, so the check counts as made
        // whatever its outcome, and a second call right after this one returns false.
        LastUpdateCheck = now;
        SaveToFile();
        return true;
    }
    return false;
}

// Each setting is stored under the name of its field.
void TAppSettings::VisitSettings(TSettingsVisitor& aVisitor) {
    // The settings of the base class are visited ahead of the table's; without this call they
    // would not be visited at all.
    TBaseAppSettings::VisitSettings(aVisitor);
// The # operator turns the field name into the key text, so a renamed field also gets a new key.
// The row's type and default play no part here.
#define QM_VISIT_APP_SETTING(Type, Name, Default) aVisitor.VisitField(#Name, Name);
    QM_APP_SETTINGS(QM_VISIT_APP_SETTING)
#undef QM_VISIT_APP_SETTING
}

} // namespace qm
