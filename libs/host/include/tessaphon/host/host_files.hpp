#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tessaphon::host {

struct HostRequestGroup {
  std::string name;
  std::vector<std::string> texts;
  friend bool operator==(const HostRequestGroup&, const HostRequestGroup&) = default;
};

// What a caller asks of the host. The built-in service only keeps it until it is taken or
// forgotten; the meaning of the fields belongs to hosts that answer requests.
struct HostRequest {
  std::string text;
  std::vector<HostRequestGroup> groups;
  std::array<std::optional<std::string>, 5> options;
  std::array<std::uint8_t, 8> values{};
  friend bool operator==(const HostRequest&, const HostRequest&) = default;
};

struct NoOutcome {
  friend bool operator==(const NoOutcome&, const NoOutcome&) = default;
};
struct SingleText {
  std::string text;
  friend bool operator==(const SingleText&, const SingleText&) = default;
};
struct TextList {
  std::vector<std::string> texts;
  friend bool operator==(const TextList&, const TextList&) = default;
};
struct TextPairs {
  std::vector<std::pair<std::string, std::string>> pairs;
  friend bool operator==(const TextPairs&, const TextPairs&) = default;
};
struct TextWithValues {
  std::string text;
  std::array<std::uint8_t, 8> values{};
  friend bool operator==(const TextWithValues&, const TextWithValues&) = default;
};

// The answer to a request; every request starts with NoOutcome.
using RequestOutcome = std::variant<NoOutcome, SingleText, TextList, TextPairs, TextWithValues>;

enum class HostErrorKind : std::uint8_t { NotFound, PermissionDenied, Unsupported, Other };

std::string_view to_text(HostErrorKind kind);

// NotFound and PermissionDenied carry the path as the caller gave it, Other the system's text
// for the failure, Unsupported nothing.
struct HostError {
  HostErrorKind kind = HostErrorKind::Other;
  std::string text;
  friend bool operator==(const HostError&, const HostError&) = default;
};

// The host's file and request service: pending requests under numeric ids, and plain file
// access. Any thread may call any operation.
class HostFiles {
 public:
  virtual ~HostFiles() = default;
  virtual std::uint64_t register_request(HostRequest request) = 0;
  // The outcome of the request with `id`, which is forgotten; nothing when no request has it.
  virtual std::optional<RequestOutcome> take_pending(std::uint64_t id) = 0;
  virtual void forget_request(std::uint64_t id) = 0;
  virtual std::expected<void, HostError> idle_a() = 0;
  virtual std::expected<std::string, HostError> read_file(std::string_view path) = 0;
  virtual std::expected<bool, HostError> write_file(std::string_view path,
                                                    std::string_view bytes) = 0;
  virtual bool path_exists(std::string_view path) = 0;
  virtual std::expected<void, HostError> idle_b() = 0;
  virtual std::uint64_t register_request_with_text(HostRequest request, std::string text) = 0;
  virtual bool zero_a() = 0;
  virtual bool zero_b() = 0;
  virtual HostError offer_outcome(RequestOutcome outcome) = 0;
};

struct PendingEntry {
  RequestOutcome outcome;
  HostRequest request;
  std::uint64_t request_id = 0;
  friend bool operator==(const PendingEntry&, const PendingEntry&) = default;
};

// The built-in service: it answers no request itself, so every entry keeps NoOutcome until it
// is taken or forgotten, and it goes straight to the operating system for files.
class DefaultHostFiles final : public HostFiles {
 public:
  std::uint64_t register_request(HostRequest request) override;
  std::optional<RequestOutcome> take_pending(std::uint64_t id) override;
  void forget_request(std::uint64_t id) override;
  std::expected<void, HostError> idle_a() override { return {}; }
  std::expected<std::string, HostError> read_file(std::string_view path) override;
  // Replaces the file through a temporary beside it, named by the target's extension followed
  // by ".tmp" (notes.json.tmp; notes..tmp for a name without one). The temporary is created
  // owner-only, flushed to disk before the rename and removed when anything fails, so the
  // target holds either its old or its complete new contents. Always answers false.
  std::expected<bool, HostError> write_file(std::string_view path,
                                            std::string_view bytes) override;
  bool path_exists(std::string_view path) override;
  std::expected<void, HostError> idle_b() override { return {}; }
  std::uint64_t register_request_with_text(HostRequest request, std::string text) override;
  bool zero_a() override { return false; }
  bool zero_b() override { return false; }
  HostError offer_outcome(RequestOutcome outcome) override;

 private:
  std::mutex pending_mutex_;
  std::vector<PendingEntry> pending_;
  std::mutex id_mutex_;
  std::uint64_t last_id_ = 0;
};

}  // namespace tessaphon::host
