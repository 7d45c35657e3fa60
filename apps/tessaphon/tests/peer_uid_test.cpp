#include "peer_uid.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace {

using namespace tessaphon;

constexpr uid_t kNobody = 65534;

// Owns one descriptor.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

struct Family {
  const char* name;
  int family;
  const char* address;
};

const Family kFamilies[] = {{"IPv4", AF_INET, "127.0.0.1"}, {"IPv6", AF_INET6, "::1"}};

sockaddr_storage address_of(const Family& f, std::uint16_t port) {
  sockaddr_storage a{};
  if (f.family == AF_INET) {
    auto& v4 = reinterpret_cast<sockaddr_in&>(a);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    ::inet_pton(AF_INET, f.address, &v4.sin_addr);
  } else {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(a);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    ::inet_pton(AF_INET6, f.address, &v6.sin6_addr);
  }
  return a;
}

socklen_t length_of(const Family& f) {
  return f.family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

// A listener on the family's loopback address; nothing when this machine has no such address.
std::optional<std::pair<Fd, sockaddr_storage>> loopback_listener(const Family& f) {
  Fd listener(::socket(f.family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_storage a = address_of(f, 0);
  socklen_t length = sizeof a;
  if (listener.fd < 0 ||
      ::bind(listener.fd, reinterpret_cast<const sockaddr*>(&a), length_of(f)) != 0 ||
      ::listen(listener.fd, 4) != 0 ||
      ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
    return std::nullopt;
  return std::pair{std::move(listener), a};
}

using Lookup = std::expected<uid_t, std::string> (*)(const app::ConnectionEnds&);

struct NamedLookup {
  const char* name;
  Lookup lookup;
};

const NamedLookup kLookups[] = {{"sock_diag", app::peer_uid_by_sock_diag},
                                {"/proc tables", app::peer_uid_by_proc_tables},
                                {"either", app::peer_uid}};

TEST(PeerUid, NamesTheOwnUserOfALoopbackClient) {
  for (const auto& f : kFamilies) {
    SCOPED_TRACE(f.name);
    auto listening = loopback_listener(f);
    if (!listening) {
      if (f.family == AF_INET6) continue;  // a machine without ::1
      FAIL() << "cannot listen on " << f.address;
    }
    const Fd client(::socket(f.family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(::connect(client.fd, reinterpret_cast<const sockaddr*>(&listening->second),
                        length_of(f)),
              0);
    const Fd accepted(::accept4(listening->first.fd, nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_GE(accepted.fd, 0);
    const auto ends = app::connection_ends(accepted.fd);
    ASSERT_TRUE(ends.has_value()) << ends.error();
    for (const auto& l : kLookups) {
      const auto uid = l.lookup(*ends);
      ASSERT_TRUE(uid.has_value()) << l.name << ": " << uid.error();
      EXPECT_EQ(*uid, ::geteuid()) << l.name;
    }
  }
}

// A client made by another user: a child that drops to `nobody` before it makes its socket,
// connects and waits until it is told to end.
struct ForeignClient {
  pid_t pid = -1;
  Fd told;  // closing it ends the child

  ForeignClient() = default;
  ForeignClient(ForeignClient&& other) noexcept
      : pid(std::exchange(other.pid, -1)), told(std::move(other.told)) {}
  ForeignClient& operator=(ForeignClient&&) = delete;
  ~ForeignClient() {
    told = Fd();
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
};

std::optional<ForeignClient> connect_as_nobody(const Family& f, const sockaddr_storage& to) {
  int ready[2];
  int end[2];
  if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(end, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls here: the test process has threads.
    ::close(end[1]);
    ::close(ready[0]);
    char result = 'x';
    if (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
        ::setresuid(kNobody, kNobody, kNobody) == 0) {
      const int fd = ::socket(f.family, SOCK_STREAM, 0);
      if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&to), length_of(f)) == 0)
        result = 'c';
    }
    if (::write(ready[1], &result, 1) != 1) ::_exit(1);
    char c;
    while (::read(end[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(end[0]);
  std::optional<ForeignClient> client(std::in_place);
  client->pid = pid;
  client->told = Fd(end[1]);
  char result = 0;
  const bool connected = ::read(ready[0], &result, 1) == 1 && result == 'c';
  ::close(ready[0]);
  if (!connected) return std::nullopt;
  return client;
}

TEST(PeerUid, NamesAnotherUserOfALoopbackClient) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a socket as another user";
  for (const auto& f : kFamilies) {
    SCOPED_TRACE(f.name);
    auto listening = loopback_listener(f);
    if (!listening) {
      if (f.family == AF_INET6) continue;
      FAIL() << "cannot listen on " << f.address;
    }
    const auto client = connect_as_nobody(f, listening->second);
    ASSERT_TRUE(client.has_value());
    const Fd accepted(::accept4(listening->first.fd, nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_GE(accepted.fd, 0);
    const auto ends = app::connection_ends(accepted.fd);
    ASSERT_TRUE(ends.has_value()) << ends.error();
    for (const auto& l : kLookups) {
      const auto uid = l.lookup(*ends);
      ASSERT_TRUE(uid.has_value()) << l.name << ": " << uid.error();
      EXPECT_EQ(*uid, kNobody) << l.name;
    }
  }
}

TEST(PeerUid, AClientThatClosedItsSocketIsNotFound) {
  const Family& f = kFamilies[0];
  auto listening = loopback_listener(f);
  ASSERT_TRUE(listening.has_value());
  Fd client(::socket(f.family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_EQ(::connect(client.fd, reinterpret_cast<const sockaddr*>(&listening->second),
                      length_of(f)),
            0);
  const Fd accepted(::accept4(listening->first.fd, nullptr, nullptr, SOCK_CLOEXEC));
  ASSERT_GE(accepted.fd, 0);
  const auto ends = app::connection_ends(accepted.fd);
  ASSERT_TRUE(ends.has_value()) << ends.error();
  // The kernel keeps the closed socket for a while, but no longer as anyone's.
  client = Fd();
  for (const auto& l : kLookups) {
    const auto uid = l.lookup(*ends);
    ASSERT_FALSE(uid.has_value()) << l.name << ": " << *uid;
    EXPECT_EQ(uid.error(), "no open socket of this machine is the other end") << l.name;
  }
}

TEST(PeerUid, AnEndThatNoSocketHasIsNotFound) {
  // Ports of a listener that was closed again: no socket has this pair of ends.
  const Family& f = kFamilies[0];
  sockaddr_storage gone;
  {
    auto listening = loopback_listener(f);
    ASSERT_TRUE(listening.has_value());
    gone = listening->second;
  }
  const app::ConnectionEnds ends{gone, gone};
  for (const auto& l : kLookups) {
    const auto uid = l.lookup(ends);
    EXPECT_FALSE(uid.has_value()) << l.name;
  }
}

}  // namespace
