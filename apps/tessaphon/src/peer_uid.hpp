#pragma once
// Who owns the other end of a TCP connection made on this machine. The kernel keeps the user id
// of every TCP socket, so the client's end of a loopback connection names its user.
#include <sys/socket.h>
#include <sys/types.h>

#include <expected>
#include <string>

namespace tessaphon::app {

// The two ends of a connection as the accepting side sees them.
struct ConnectionEnds {
  sockaddr_storage local{};
  sockaddr_storage peer{};
};

// The ends of the connected socket `fd`; the error is a sentence for the log.
std::expected<ConnectionEnds, std::string> connection_ends(int fd);

// The user id that owns the peer's socket of a connection between two sockets of this machine.
// Only a socket that is still open counts: one that its program already closed (lingering,
// or in TIME_WAIT, where the kernel no longer knows its user) is not found. Asks the kernel's
// socket diagnostics first, then reads the TCP tables under /proc/net when that fails.
std::expected<uid_t, std::string> peer_uid(const ConnectionEnds& ends);

// The two look-ups behind `peer_uid`.
std::expected<uid_t, std::string> peer_uid_by_sock_diag(const ConnectionEnds& ends);
std::expected<uid_t, std::string> peer_uid_by_proc_tables(const ConnectionEnds& ends);

}  // namespace tessaphon::app
