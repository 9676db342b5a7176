#pragma once
// The messages of the log client and their wire form towards an external log viewer.
//
// One message travels as one TNamedPipePacket: a 30-byte little-endian header and up to 8096 UTF-16
// code units of text. A request sends only the header and the text's code units (its size field says
// how many bytes); a reply has the same layout and is read into a full packet.

#include "rtl/lists.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qm {

enum class TMessageType : uint8_t {
    mtCommand,
    mtInfo,
    mtWatch,
    mtCounterTouch,
    mtCounterRelease,
    mtSystem,
    mtAlert
};

struct TNamedPipeObject {
    uint32_t ConnectID = 0;
    uint32_t ThreadID = 0;
    int64_t Time = 0;
    TMessageType MessageType = TMessageType::mtCommand;
    uint32_t Tag = 0;
    std::u16string LogMessage;
};

class TNamedPipeObjectList : public TObjectList<TNamedPipeObject> {};

// Longest text one packet carries, in UTF-16 code units.
inline constexpr uint32_t NamedPipeMaxTextLength = 8096;
// Bytes before the text.
inline constexpr uint32_t NamedPipeHeaderSize = 30;

#pragma pack(push, 1)
struct TNamedPipePacket {
    uint32_t size;      // bytes sent: NamedPipeHeaderSize + 2 * length
    uint32_t ConnectID; // the viewer's connection identifier
    uint32_t ThreadID;  // the thread that logged
    int64_t Time;
    uint16_t MessageType; // ordinal of TMessageType
    uint32_t Tag;
    uint32_t length; // text length in code units, at most NamedPipeMaxTextLength
    char16_t text[NamedPipeMaxTextLength];
};
#pragma pack(pop)

static_assert(sizeof(TNamedPipePacket) == 16222);
static_assert(offsetof(TNamedPipePacket, MessageType) == 20);
static_assert(offsetof(TNamedPipePacket, length) == 26);
static_assert(offsetof(TNamedPipePacket, text) == NamedPipeHeaderSize);

// Fills the packet for a request: the message's own text is first shortened to 8096 code units, and the
// length stops at the text's first NUL code unit. The packet's unused text is zero.
void FillNamedPipePacket(TNamedPipeObject& message, TNamedPipePacket& packet);
// The bytes a request sends: the first `size` bytes of the packet, little-endian.
std::vector<uint8_t> NamedPipePacketBytes(const TNamedPipePacket& packet);
// The text of a reply (any number of bytes; missing ones count as zero): its code units up to the first
// NUL, at most 8096, then cut to the reply's length field.
std::u16string NamedPipeReplyText(std::span<const uint8_t> reply);

} // namespace qm
