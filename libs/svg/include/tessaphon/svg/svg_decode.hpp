#pragma once
// From SVG bytes to UTF-8 text: the size guard, bounded gzip inflation and the text encodings.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "tessaphon/svg/svg_errors.hpp"

namespace tessaphon::svg {

// The decoded text: a view of the caller's bytes when they already were UTF-8, else owned.
struct SvgText {
  std::variant<std::string_view, std::string> data;
  std::string_view text() const;
  bool owned() const { return data.index() == 1; }
};

// The bytes themselves (a view) or what their gzip members inflate to, never more than
// `max_bytes`; the compressed size is not limited, the output is.
struct InflatedBytes {
  std::variant<std::string_view, std::string> data;
  std::string_view bytes() const;
};

std::expected<InflatedBytes, SvgDecodeError> inflate_limited(std::string_view bytes,
                                                             std::uint64_t max_bytes);

// UTF-8 (with or without its byte-order mark), UTF-16 with a byte-order mark, or ISO 8859-1 when
// the XML declaration names it.
std::expected<SvgText, SvgDecodeError> detect_text_encoding(std::string_view bytes);

std::expected<SvgText, SvgDecodeError> decode_svg_bytes(std::string_view bytes,
                                                        std::uint64_t max_bytes);

}  // namespace tessaphon::svg
