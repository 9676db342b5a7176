/*
 * Carries log messages to and from the byte layout of the viewer's packets. A request goes through
 * FillNamedPipePacket, which builds the packet in memory, and then NamedPipePacketBytes, which
 * writes it out field by field. A reply skips the struct: NamedPipeReplyText reads its length and
 * text straight from the received bytes, checking each access against what arrived.
 */
#include "foundation/log_pipe_packets.h"

#include <cstring>
#include <type_traits>

namespace qm {

namespace {

// Appends the value low byte first, whatever the machine's byte order: 0x1234 as uint16_t becomes
// 34 12. Taking the value by copy is what lets packed fields be passed in directly.
template <class V> void PutPacketValueLE(std::vector<uint8_t>& out, V value) {
    using U = std::make_unsigned_t<V>;
    const U bits = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(V); ++i) {
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
}

// Bytes past the end read as zero, so a 28-byte reply still yields the low two bytes of a field at
// offset 26. The offset is compared first because the subtraction would wrap around otherwise.
uint32_t GetPacketUInt32LE(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (offset < bytes.size() && i < bytes.size() - offset) {
            value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
        }
    }
    return value;
}

} // namespace

void FillNamedPipePacket(TNamedPipeObject& message, TNamedPipePacket& packet) {
    // Also keeps the copy loop below inside the packet's fixed text array.
    if (message.LogMessage.size() > NamedPipeMaxTextLength) {
        message.LogMessage.resize(NamedPipeMaxTextLength);
    }
    std::memset(&packet, 0, sizeof(packet));
    packet.ConnectID = message.ConnectID;
    packet.ThreadID = message.ThreadID;
    packet.Time = message.Time;
    packet.MessageType = static_cast<uint16_t>(message.MessageType);
    packet.Tag = message.Tag;
    const std::u16string& text = message.LogMessage;
    const size_t nul = text.find(u'\0');
    const size_t length = nul == std::u16string::npos ? text.size() : nul;
    for (size_t i = 0; i < length; ++i) {
        packet.text[i] = text[i];
    }
    packet.length = static_cast<uint32_t>(length);
    // Bytes on the wire, not the size of the struct: "abc" gives length 3 and size 30 + 6 = 36.
    packet.size = NamedPipeHeaderSize + 2 * packet.length;
}

std::vector<uint8_t> NamedPipePacketBytes(const TNamedPipePacket& packet) {
    // Copied out first: the packed fields cannot be bound to references.
    const uint32_t packetLength = packet.length;
    // Keeps the loop below within the text array even if the packet's length field holds more.
    const uint32_t length = packetLength < NamedPipeMaxTextLength ? packetLength : NamedPipeMaxTextLength;
    std::vector<uint8_t> out;
    out.reserve(NamedPipeHeaderSize + 2 * length);
    // The order must follow the fields of TNamedPipePacket; their widths 4 + 4 + 4 + 8 + 2 + 4 + 4
    // make up the 30 header bytes.
    PutPacketValueLE(out, packet.size);
    PutPacketValueLE(out, packet.ConnectID);
    PutPacketValueLE(out, packet.ThreadID);
    PutPacketValueLE(out, packet.Time);
    PutPacketValueLE(out, packet.MessageType);
    PutPacketValueLE(out, packet.Tag);
    PutPacketValueLE(out, packet.length);
    for (uint32_t i = 0; i < length; ++i) {
        PutPacketValueLE(out, static_cast<uint16_t>(packet.text[i]));
    }
    return out;
}

std::u16string NamedPipeReplyText(std::span<const uint8_t> reply) {
    const size_t replyLength = GetPacketUInt32LE(reply, offsetof(TNamedPipePacket, length));
    std::u16string text;
    for (size_t i = 0; i < NamedPipeMaxTextLength; ++i) {
        const size_t at = NamedPipeHeaderSize + 2 * i;
        // Ends at the last complete code unit: a single trailing byte is dropped, and a reply of
        // 30 bytes or fewer gives empty text.
        if (at >= reply.size() || reply.size() - at < 2) {
            break;
        }
        const char16_t unit = static_cast<char16_t>(reply[at] | (reply[at + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    // The length field can only shorten the text: five units read with a length of 3 become three,
    // with a length of 10 they stay five.
    if (text.size() > replyLength) {
        text.resize(replyLength);
    }
    return text;
}

} // namespace qm
