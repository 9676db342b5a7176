#pragma once
// The connection of the log client to an external log viewer.
//
// The viewer listens on a local Unix-domain socket named like the pipe, in the user's runtime folder
// ($XDG_RUNTIME_DIR, else /tmp). One message is one transaction: connect, send the request packet,
// read the reply packet, close.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

struct TNamedPipeObject;

class TPipeClient {
public:
    // Waits this long for the viewer's socket to accept a connection.
    static constexpr int32_t ConnectTimeoutMs = 1000;
    // Time for the whole exchange of one packet once connected.
    static constexpr int32_t TransactionTimeoutMs = 500;

    // An empty server or "." is the local machine; another server cannot be reached from here, and the
    // pipe path is then empty.
    TPipeClient(std::u16string_view aServer, std::u16string_view aPipe);

    const std::u16string& PipeName() const { return fPipeName; }
    // Points the client at another socket path.
    void SetPipeName(std::u16string aPipeName) { fPipeName = std::move(aPipeName); }

    // Sends the message (its own text first shortened to 8096 code units) and returns the reply's text;
    // the empty text when the viewer is not there or the exchange fails. Never raises.
    std::u16string SendMessage(TNamedPipeObject& message);

private:
    std::u16string fPipeName;
};

} // namespace qm
