#include "foundation/system_info.h"

#include "rtl/strings.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

// This application's id, mixed with the machine id; changing it changes every machine identifier.
constexpr std::array<uint8_t, 16> kApplicationMachineIdKey = {0x1c, 0xa0, 0x65, 0xac, 0xe6, 0x7b, 0x44, 0x13,
                                                              0xa2, 0xb2, 0xc7, 0x2d, 0x4f, 0x06, 0xf4, 0x1f};

// The 16 bytes of a machine-id file: exactly 32 hexadecimal digits, then at most a line break.
bool ReadMachineIdFile(const std::u16string& fileName, std::array<uint8_t, 16>& id) {
    const int fd = ::open(Utf16ToUtf8(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char text[34] = {};
    ssize_t length = 0;
    while (length < static_cast<ssize_t>(sizeof text)) {
        const ssize_t n = ::read(fd, text + length, sizeof text - static_cast<size_t>(length));
        if (n <= 0) {
            break;
        }
        length += n;
    }
    ::close(fd);
    if (length < 32 || (length > 32 && text[32] != '\n') || length > 33) {
        return false;
    }
    bool allZero = true;
    for (size_t i = 0; i < 16; ++i) {
        const int high = HexDigitValue(static_cast<unsigned char>(text[2 * i]));
        const int low = HexDigitValue(static_cast<unsigned char>(text[2 * i + 1]));
        if (high < 0 || low < 0) {
            return false;
        }
        id[i] = static_cast<uint8_t>(high << 4 | low);
        allZero = allZero && id[i] == 0;
    }
    // An all-zero id is the placeholder of an image that was never booted.
    return !allZero;
}

} // namespace

std::u16string GetMachineGuidFromFile(const std::u16string& machineIdFile) {
    std::array<uint8_t, 16> machineId{};
    if (!ReadMachineIdFile(machineIdFile, machineId)) {
        return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (HMAC(EVP_sha256(), machineId.data(), static_cast<int>(machineId.size()),
             kApplicationMachineIdKey.data(), kApplicationMachineIdKey.size(), digest,
             &digestLength) == nullptr ||
        digestLength < 16) {
        return {};
    }
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x40);
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  digest[0], digest[1], digest[2], digest[3], digest[4], digest[5], digest[6], digest[7],
                  digest[8], digest[9], digest[10], digest[11], digest[12], digest[13], digest[14],
                  digest[15]);
    return AsciiToUtf16(text);
}

std::u16string GetMachineGuid() {
    std::u16string guid = GetMachineGuidFromFile(u"/etc/machine-id");
    if (guid.empty()) {
        guid = GetMachineGuidFromFile(u"/var/lib/dbus/machine-id");
    }
    return guid;
}

std::u16string GetPlatformName() {
    return u"x64";
}

} // namespace qm
