#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {

// Sessions above this size are neither saved nor opened.
inline constexpr std::uint64_t kSessionTextLimit = 268435456;

// "{n} bytes" below 1 MiB, else "{n} MiB" rounded down.
std::string limit_text(std::uint64_t limit);

// The size of the text `write` produces, measured without building it.
std::expected<std::uint64_t, std::string> measured_json_size(const std::function<void(JsonWriter&)>& write);
// The text `write` produces, refused without holding more than `limit` bytes when it is larger.
std::expected<std::string, std::string> json_text_within_limit(const std::function<void(JsonWriter&)>& write,
                                                               std::string_view name, std::uint64_t limit);

template <class Session>
std::expected<std::uint64_t, std::string> session_json_size(const Session& session) {
  return measured_json_size([&](JsonWriter& out) { write_json(out, session); });
}

template <class Session>
std::expected<std::string, std::string> session_to_text(const Session& session, std::string_view name,
                                                        std::uint64_t limit) {
  return json_text_within_limit([&](JsonWriter& out) { write_json(out, session); }, name, limit);
}

// A file's bytes accepted as session text: within the limit, and UTF-8. The bytes are moved.
std::expected<std::string, std::string> session_text_from_bytes(std::string_view name, std::string bytes,
                                                                std::uint64_t limit);

}  // namespace tessaphon::tssn
