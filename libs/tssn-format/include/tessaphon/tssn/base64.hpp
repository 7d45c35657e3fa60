#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::tssn {

// Standard Base64 with padding, on one line.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Accepts the written form, white space anywhere and missing padding. Nothing when the text is
// not Base64 or is larger than 89478488 characters or 64 MiB decoded; callers word the refusal.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace tessaphon::tssn
