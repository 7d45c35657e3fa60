#include "peer_uid.hpp"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/core.h>

#include "owned_fd.hpp"

namespace tessaphon::app {

namespace {

// The kernel answers a diagnostics request before the send returns; this only guards against
// a kernel that never does.
constexpr timeval kDiagReplyGuard{1, 0};

std::string system_message(int error) {
  return std::system_category().message(error);
}

// One end of a connection, with an IPv4 address written in its IPv4-mapped IPv6 form so that
// both address families compare alike.
struct Endpoint {
  std::array<std::uint8_t, 16> address{};
  std::uint16_t port = 0;  // host order
  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

constexpr std::array<std::uint8_t, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

bool is_mapped_ipv4(const Endpoint& end) {
  return std::memcmp(end.address.data(), kMappedPrefix.data(), kMappedPrefix.size()) == 0;
}

std::optional<Endpoint> endpoint_of(const sockaddr_storage& address) {
  Endpoint end;
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    std::memcpy(end.address.data(), kMappedPrefix.data(), kMappedPrefix.size());
    std::memcpy(end.address.data() + 12, &v4.sin_addr, 4);
    end.port = ntohs(v4.sin_port);
    return end;
  }
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    std::memcpy(end.address.data(), &v6.sin6_addr, 16);
    end.port = ntohs(v6.sin6_port);
    return end;
  }
  return std::nullopt;
}

struct Ends {
  Endpoint local;
  Endpoint peer;
};

std::expected<Ends, std::string> ends_of(const ConnectionEnds& ends) {
  const auto local = endpoint_of(ends.local);
  const auto peer = endpoint_of(ends.peer);
  if (!local || !peer) return std::unexpected("the connection is not over IPv4 or IPv6");
  return Ends{*local, *peer};
}

const std::string kNotFound = "no open socket of this machine is the other end";

// ---- Socket diagnostics over netlink: one exact request for one socket ----

struct DiagRequest {
  nlmsghdr header;
  inet_diag_req_v2 body;
};

DiagRequest diag_request(const Ends& ends, std::uint32_t sequence) {
  DiagRequest request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  request.header.nlmsg_flags = NLM_F_REQUEST;
  request.header.nlmsg_seq = sequence;
  request.body.sdiag_protocol = IPPROTO_TCP;
  request.body.idiag_states = ~0u;
  // The socket asked for is the peer's, so its source is the peer and its destination us.
  inet_diag_sockid& id = request.body.id;
  id.idiag_sport = htons(ends.peer.port);
  id.idiag_dport = htons(ends.local.port);
  if (is_mapped_ipv4(ends.peer) && is_mapped_ipv4(ends.local)) {
    request.body.sdiag_family = AF_INET;
    std::memcpy(id.idiag_src, ends.peer.address.data() + 12, 4);
    std::memcpy(id.idiag_dst, ends.local.address.data() + 12, 4);
  } else {
    request.body.sdiag_family = AF_INET6;
    std::memcpy(id.idiag_src, ends.peer.address.data(), 16);
    std::memcpy(id.idiag_dst, ends.local.address.data(), 16);
  }
  id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  return request;
}

// The owner of a socket the kernel described; a socket that no program holds any more has no
// inode, and one in TIME_WAIT reports user 0 whoever owned it, so neither names a user.
std::expected<uid_t, std::string> owner_of(const inet_diag_msg& found, const Ends& ends) {
  if (ntohs(found.id.idiag_sport) != ends.peer.port ||
      ntohs(found.id.idiag_dport) != ends.local.port)
    return std::unexpected("the kernel described another socket");
  if (found.idiag_state == TCP_LISTEN || found.idiag_inode == 0) return std::unexpected(kNotFound);
  return static_cast<uid_t>(found.idiag_uid);
}

}  // namespace

std::expected<ConnectionEnds, std::string> connection_ends(int fd) {
  ConnectionEnds ends;
  socklen_t length = sizeof ends.local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ends.local), &length) != 0)
    return std::unexpected(fmt::format("cannot read the local address: {}", system_message(errno)));
  length = sizeof ends.peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ends.peer), &length) != 0)
    return std::unexpected(fmt::format("cannot read the peer address: {}", system_message(errno)));
  return ends;
}

std::expected<uid_t, std::string> peer_uid_by_sock_diag(const ConnectionEnds& connection) {
  const auto ends = ends_of(connection);
  if (!ends) return std::unexpected(ends.error());
  const Fd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (fd.get() < 0)
    return std::unexpected(fmt::format("socket diagnostics: {}", system_message(errno)));
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &kDiagReplyGuard, sizeof kDiagReplyGuard);

  constexpr std::uint32_t sequence = 1;
  const DiagRequest request = diag_request(*ends, sequence);
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  ssize_t sent;
  do {
    sent = ::sendto(fd.get(), &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel),
                    sizeof kernel);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return std::unexpected(fmt::format("socket diagnostics: {}", system_message(errno)));

  alignas(nlmsghdr) char reply[8192];
  ssize_t received;
  do {
    received = ::recv(fd.get(), reply, sizeof reply, 0);
  } while (received < 0 && errno == EINTR);
  if (received < 0)
    return std::unexpected(fmt::format("socket diagnostics: {}", system_message(errno)));

  int left = static_cast<int>(received);
  for (auto* message = reinterpret_cast<const nlmsghdr*>(reply); NLMSG_OK(message, left);
       message = NLMSG_NEXT(message, left)) {
    if (message->nlmsg_seq != sequence) continue;
    if (message->nlmsg_type == NLMSG_ERROR) {
      if (message->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr))) break;
      const int error = -static_cast<const nlmsgerr*>(NLMSG_DATA(message))->error;
      return std::unexpected(error == ENOENT ? kNotFound
                                             : fmt::format("socket diagnostics: {}",
                                                           system_message(error)));
    }
    if (message->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        message->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      inet_diag_msg found;
      std::memcpy(&found, NLMSG_DATA(message), sizeof found);
      return owner_of(found, *ends);
    }
  }
  return std::unexpected("socket diagnostics gave no answer");
}

// ---- The TCP tables under /proc/net ----

namespace {

// "0100007F:1F90": an address as the kernel prints it (each 32-bit word of the address in the
// machine's byte order) and a port; `words` is 1 for the IPv4 table, 4 for the IPv6 one.
std::optional<Endpoint> parse_table_endpoint(std::string_view text, std::size_t words) {
  const auto colon = text.find(':');
  if (colon != words * 8 || text.size() != colon + 5) return std::nullopt;
  std::array<std::uint8_t, 16> raw{};
  for (std::size_t w = 0; w < words; ++w) {
    std::uint32_t word = 0;
    const char* begin = text.data() + w * 8;
    if (std::from_chars(begin, begin + 8, word, 16).ptr != begin + 8) return std::nullopt;
    std::memcpy(raw.data() + w * 4, &word, 4);
  }
  Endpoint end;
  if (words == 1) {
    std::memcpy(end.address.data(), kMappedPrefix.data(), kMappedPrefix.size());
    std::memcpy(end.address.data() + 12, raw.data(), 4);
  } else {
    end.address = raw;
  }
  const char* port = text.data() + colon + 1;
  if (std::from_chars(port, port + 4, end.port, 16).ptr != port + 4) return std::nullopt;
  return end;
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const auto start = line.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    const auto end = std::min(line.find(' ', start), line.size());
    fields.push_back(line.substr(start, end - start));
    pos = end;
  }
  return fields;
}

// Searches one table for the peer's socket: its local end is the peer, its remote end us.
// Nothing when the table holds no such row.
std::optional<std::expected<uid_t, std::string>> search_table(const char* path,
                                                              std::size_t words,
                                                              const Ends& ends, bool& readable) {
  std::ifstream table(path);
  if (!table) return std::nullopt;
  readable = true;
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    // sl local remote st tx:rx tr:when retrnsmt uid timeout inode …
    const auto fields = fields_of(line);
    if (fields.size() < 10) continue;
    if (parse_table_endpoint(fields[1], words) != ends.peer ||
        parse_table_endpoint(fields[2], words) != ends.local)
      continue;
    uid_t uid = 0;
    unsigned long inode = 0;
    if (std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), uid).ec !=
            std::errc{} ||
        std::from_chars(fields[9].data(), fields[9].data() + fields[9].size(), inode).ec !=
            std::errc{})
      return std::unexpected(fmt::format("cannot read the row of {}", path));
    // As with the diagnostics: a row without inode belongs to no program any more.
    if (inode == 0) return std::unexpected(kNotFound);
    return uid;
  }
  return std::nullopt;
}

}  // namespace

std::expected<uid_t, std::string> peer_uid_by_proc_tables(const ConnectionEnds& connection) {
  const auto ends = ends_of(connection);
  if (!ends) return std::unexpected(ends.error());
  bool readable = false;
  // An IPv4 connection made from an IPv6 socket sits in the IPv6 table, so both are searched.
  if (is_mapped_ipv4(ends->peer) && is_mapped_ipv4(ends->local)) {
    if (auto found = search_table("/proc/net/tcp", 1, *ends, readable)) return *found;
  }
  if (auto found = search_table("/proc/net/tcp6", 4, *ends, readable)) return *found;
  if (!readable) return std::unexpected("cannot read /proc/net/tcp or /proc/net/tcp6");
  return std::unexpected(kNotFound);
}

std::expected<uid_t, std::string> peer_uid(const ConnectionEnds& connection) {
  auto found = peer_uid_by_sock_diag(connection);
  if (found) return found;
  // The diagnostics may be missing from the kernel or barred; the tables answer the same
  // question, more slowly.
  auto listed = peer_uid_by_proc_tables(connection);
  if (listed) return listed;
  if (found.error() == listed.error()) return std::unexpected(found.error());
  return std::unexpected(fmt::format("{}; {}", found.error(), listed.error()));
}

}  // namespace tessaphon::app
