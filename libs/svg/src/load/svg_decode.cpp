#include "tessaphon/svg/svg_decode.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::svg {
namespace {

constexpr std::uint64_t kNoCap = std::numeric_limits<std::uint64_t>::max();

bool starts_with_gzip_magic(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

struct MemberRead {
  bool ok = false;
  bool header_read = false;
  std::string message;
  std::size_t consumed = 0;  // input bytes the member used
  std::uint64_t produced = 0;
};

// Inflates one gzip member from `input`, appending at most `cap` bytes to `out` (counting them
// only when `out` is null); stops early once the cap is reached so that a tiny member cannot make
// the output grow past it.
MemberRead inflate_member(std::string_view input, std::uint64_t cap, std::string* out) {
  MemberRead result;
  z_stream stream{};
  gz_header header{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    result.message = "the inflater could not start";
    return result;
  }
  inflateGetHeader(&stream, &header);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  // A single call sees at most 4 GiB of input; the loop below feeds the rest.
  std::size_t fed = 0;
  auto feed = [&] {
    const std::size_t chunk =
        std::min<std::size_t>(input.size() - fed, std::numeric_limits<uInt>::max());
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + fed));
    stream.avail_in = static_cast<uInt>(chunk);
    fed += chunk;
  };
  feed();
  std::array<unsigned char, 16384> buffer{};
  std::uint64_t produced = 0;
  for (;;) {
    if (stream.avail_in == 0 && fed < input.size()) feed();
    const std::uint64_t room = cap - produced;
    const auto want = static_cast<uInt>(std::min<std::uint64_t>(buffer.size(), room));
    stream.next_out = buffer.data();
    stream.avail_out = want;
    const int status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t got = want - stream.avail_out;
    if (out != nullptr) out->append(reinterpret_cast<const char*>(buffer.data()), got);
    produced += got;
    if (status == Z_STREAM_END) {
      result.ok = true;
      break;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) {
      result.message = stream.msg != nullptr ? stream.msg : "corrupt deflate stream";
      break;
    }
    if (produced >= cap) {  // the caller sees the overflow; nothing more is needed
      result.ok = true;
      break;
    }
    if (got == 0 && stream.avail_in == 0 && fed >= input.size()) {
      result.message = "the compressed data ends too early";
      break;
    }
  }
  result.header_read = header.done == 1;
  result.consumed = fed - stream.avail_in;
  result.produced = produced;
  inflateEnd(&stream);
  return result;
}

SvgDecodeError too_large(std::uint64_t max_bytes) { return {SvgTooLarge{max_bytes}}; }

// Every member in a row of gzip members, appended to `out` (or only counted when it is null):
// the size inflated, or why the stream is refused.
std::expected<std::uint64_t, SvgDecodeError> inflate_members(std::string_view bytes,
                                                             std::uint64_t max_bytes, std::string* out) {
  const std::uint64_t cap = max_bytes == kNoCap ? kNoCap : max_bytes + 1;
  MemberRead first = inflate_member(bytes, cap, out);
  std::uint64_t size = first.produced;
  if (size > max_bytes) return std::unexpected(too_large(max_bytes));
  if (!first.ok) return std::unexpected(SvgDecodeError{SvgDamaged{first.message}});
  std::string_view rest = bytes.substr(first.consumed);
  std::size_t before = bytes.size();
  while (rest.size() < before && starts_with_gzip_magic(rest)) {
    before = rest.size();
    const std::uint64_t room = max_bytes > size ? max_bytes - size : 0;
    const std::uint64_t member_cap = room == kNoCap ? kNoCap : room + 1;
    MemberRead next = inflate_member(rest, member_cap, out);
    if (size + next.produced > max_bytes) return std::unexpected(too_large(max_bytes));
    if (!next.ok) {
      if (next.header_read) return std::unexpected(SvgDecodeError{SvgDamaged{next.message}});
      if (out != nullptr) out->resize(size);
      break;
    }
    size += next.produced;
    rest = rest.substr(next.consumed);
  }
  return size;
}

std::expected<SvgText, SvgDecodeError> utf8_view(std::string_view bytes) {
  if (!base::is_valid_utf8(bytes)) return std::unexpected(SvgDecodeError{SvgNotText{}});
  return SvgText{bytes};
}

std::expected<SvgText, SvgDecodeError> decode_utf16(std::string_view bytes, bool little_endian) {
  if (bytes.size() % 2 != 0) return std::unexpected(SvgDecodeError{SvgNotText{}});
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return little_endian ? static_cast<char32_t>(a | (b << 8)) : static_cast<char32_t>((a << 8) | b);
  };
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return std::unexpected(SvgDecodeError{SvgNotText{}});
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::unexpected(SvgDecodeError{SvgNotText{}});
      base::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::unexpected(SvgDecodeError{SvgNotText{}});
    } else {
      base::append_utf8(out, u);
    }
  }
  return SvgText{std::move(out)};
}

bool declares_latin1(std::string_view bytes) {
  const std::size_t window_end = std::min<std::size_t>(bytes.size(), 200);
  std::string_view window = bytes.substr(5, window_end - 5);
  if (auto gt = window.find('>'); gt != std::string_view::npos) window = window.substr(0, gt);
  const std::string lowered = base::ascii_lower(base::to_utf8_lossy(window));
  const auto at = lowered.find("encoding");
  if (at == std::string::npos) return false;
  std::size_t p = at + 8;
  auto skip = [&](auto pred) {
    while (p < lowered.size() && pred(lowered[p])) ++p;
  };
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  skip(space);
  skip([](char c) { return c == '='; });
  skip(space);
  skip([](char c) { return c == '"' || c == '\''; });
  const std::size_t start = p;
  skip([](char c) { return c != ' ' && c != '"' && c != '\'' && c != '?'; });
  const std::string_view name = std::string_view(lowered).substr(start, p - start);
  for (std::string_view known :
       {"l1", "latin1", "latin-1", "iso8859-1", "iso-8859-1", "iso_8859-1"})
    if (name == known) return true;
  return false;
}

}  // namespace

std::string_view SvgText::text() const {
  if (const auto* view = std::get_if<std::string_view>(&data)) return *view;
  return std::get<std::string>(data);
}

std::string_view InflatedBytes::bytes() const {
  if (const auto* view = std::get_if<std::string_view>(&data)) return *view;
  return std::get<std::string>(data);
}

std::expected<InflatedBytes, SvgDecodeError> inflate_limited(std::string_view bytes,
                                                             std::uint64_t max_bytes) {
  if (!starts_with_gzip_magic(bytes)) {
    if (bytes.size() > max_bytes) return std::unexpected(too_large(max_bytes));
    return InflatedBytes{bytes};
  }
  // Counted first through a small buffer, so that a bomb is refused without the memory its
  // output would fill; only a stream within the limit is inflated again into its text.
  auto counted = inflate_members(bytes, max_bytes, nullptr);
  if (!counted) return std::unexpected(counted.error());
  std::string out;
  out.reserve(*counted);
  if (auto kept = inflate_members(bytes, max_bytes, &out); !kept) return std::unexpected(kept.error());
  if (starts_with_gzip_magic(out))
    return std::unexpected(SvgDecodeError{SvgNestedCompression{out.size()}});
  return InflatedBytes{std::move(out)};
}

std::expected<SvgText, SvgDecodeError> detect_text_encoding(std::string_view bytes) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
    return utf8_view(bytes.substr(3));
  if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) return decode_utf16(bytes, true);
  if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) return decode_utf16(bytes, false);
  if (bytes.size() >= 5 && bytes.starts_with("<?xml") && declares_latin1(bytes)) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) base::append_utf8(out, static_cast<unsigned char>(c));
    return SvgText{std::move(out)};
  }
  return utf8_view(bytes);
}

std::expected<SvgText, SvgDecodeError> decode_svg_bytes(std::string_view bytes,
                                                        std::uint64_t max_bytes) {
  auto inflated = inflate_limited(bytes, max_bytes);
  if (!inflated) return std::unexpected(inflated.error());
  auto text = detect_text_encoding(inflated->bytes());
  if (!text) return std::unexpected(text.error());
  // A view into the inflated buffer would dangle once it is released.
  if (!text->owned() && inflated->data.index() == 1) return SvgText{std::string(text->text())};
  return text;
}

}  // namespace tessaphon::svg
