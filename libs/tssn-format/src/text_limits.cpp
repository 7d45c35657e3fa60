#include "tessaphon/tssn/text_limits.hpp"

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::tssn {

std::string limit_text(std::uint64_t limit) {
  constexpr std::uint64_t kMiB = 1048576;
  if (limit < kMiB) return std::to_string(limit) + " bytes";
  return std::to_string(limit / kMiB) + " MiB";
}

std::expected<std::uint64_t, std::string> measured_json_size(const std::function<void(JsonWriter&)>& write) {
  JsonWriter counter = JsonWriter::counter();
  write(counter);
  return counter.size();
}

std::expected<std::string, std::string> json_text_within_limit(const std::function<void(JsonWriter&)>& write,
                                                               std::string_view name, std::uint64_t limit) {
  JsonWriter out = JsonWriter::bounded(limit);
  write(out);
  if (out.overflowed()) {
    return std::unexpected(std::string(name) + " is too large to save: over " + limit_text(limit) +
                           ", more than Tessaphon opens");
  }
  auto text = std::move(out).finish();
  if (!text) return std::unexpected(text.error());
  if (!base::is_valid_utf8(*text)) return std::unexpected(std::string("invalid utf-8 sequence in the written text"));
  return text;
}

std::expected<std::string, std::string> session_text_from_bytes(std::string_view name, std::string bytes,
                                                                std::uint64_t limit) {
  if (bytes.size() > limit) {
    bytes = std::string();
    return std::unexpected(std::string(name) + " is too large to open (over " + limit_text(limit) + ")");
  }
  if (!base::is_valid_utf8(bytes)) return std::unexpected(std::string(name) + ": not a Tessaphon session");
  return bytes;
}

}  // namespace tessaphon::tssn
