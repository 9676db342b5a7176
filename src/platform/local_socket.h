#pragma once
// Local stream sockets, the stand-in for the named pipes through which the program talks to others.
//
// A pipe name is a socket in the user's runtime folder: $XDG_RUNTIME_DIR when it is set to an absolute
// path, else a folder of the user's own under /tmp ("quillmoor-<uid>", mode 0700), which is refused when
// another account owns it, others may enter it or it is no folder. Every descriptor made here is
// close-on-exec.

#include <string>
#include <string_view>

namespace qm {

// The runtime folder (a native path without a trailing "/"); empty when none can be had.
std::string LocalSocketFolder();
// The socket of the pipe name in the runtime folder; empty when there is no folder or the path is too
// long for a socket address.
std::string LocalSocketPath(std::u16string_view aPipeName);

// Connects a non-blocking stream socket to the socket at the path; -1 with aError set when nobody
// listens there (ENOENT, ECONNREFUSED), the listener's queue is full (EAGAIN) or the path is no socket.
int ConnectLocalSocket(const std::string& aPath, int& aError);
// A listening stream socket at the path (an old socket file there is replaced); -1 with aError set.
int ListenLocalSocket(const std::string& aPath, int& aError);

// Makes the descriptor non-blocking and close-on-exec; false with errno set when it cannot.
bool SetDescriptorNonBlocking(int aDescriptor);

} // namespace qm
