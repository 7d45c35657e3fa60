#include "zip_archive.hpp"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::tssn::zip {
namespace {

// Code page 437, bytes 0x80 to 0xFF.
constexpr char16_t kCp437High[128] = {
    0xC7,   0xFC,   0xE9,   0xE2,   0xE4,   0xE0,   0xE5,   0xE7,   0xEA,   0xEB,   0xE8,   0xEF,   0xEE,
    0xEC,   0xC4,   0xC5,   0xC9,   0xE6,   0xC6,   0xF4,   0xF6,   0xF2,   0xFB,   0xF9,   0xFF,   0xD6,
    0xDC,   0xA2,   0xA3,   0xA5,   0x20A7, 0x192,  0xE1,   0xED,   0xF3,   0xFA,   0xF1,   0xD1,   0xAA,
    0xBA,   0xBF,   0x2310, 0xAC,   0xBD,   0xBC,   0xA1,   0xAB,   0xBB,   0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x3B1,  0xDF,   0x393,  0x3C0,  0x3A3,  0x3C3,  0xB5,   0x3C4,
    0x3A6,  0x398,  0x3A9,  0x3B4,  0x221E, 0x3C6,  0x3B5,  0x2229, 0x2261, 0xB1,   0x2265, 0x2264, 0x2320,
    0x2321, 0xF7,   0x2248, 0xB0,   0x2219, 0xB7,   0x221A, 0x207F, 0xB2,   0x25A0, 0xA0,
};

std::string decode_name(std::span<const std::uint8_t> bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (base::is_valid_utf8(raw)) return std::string(raw);
  std::string out;
  for (const std::uint8_t b : bytes) base::append_utf8(out, b < 0x80 ? char32_t{b} : char32_t{kCp437High[b - 0x80]});
  return out;
}

bool fits(std::span<const std::uint8_t> d, std::uint64_t at, std::uint64_t size) {
  return at <= d.size() && size <= d.size() - at;
}

}  // namespace

std::uint16_t le16(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

std::uint32_t le32(std::span<const std::uint8_t> d, std::size_t at) {
  return std::uint32_t{le16(d, at)} | (std::uint32_t{le16(d, at + 2)} << 16);
}

std::uint64_t le64(std::span<const std::uint8_t> d, std::size_t at) {
  return std::uint64_t{le32(d, at)} | (std::uint64_t{le32(d, at + 4)} << 32);
}

std::vector<EndRecord> end_records(std::span<const std::uint8_t> data, std::size_t& all_candidates) {
  std::vector<EndRecord> records;
  all_candidates = 0;
  if (data.size() < 22) return records;
  const std::size_t lowest = data.size() > kEndSearchWindow ? data.size() - kEndSearchWindow : 0;
  for (std::size_t pos = data.size() - 22 + 1; pos-- > lowest;) {
    if (le32(data, pos) != kEndSignature) continue;
    ++all_candidates;
    if (!fits(data, pos + 22, le16(data, pos + 20))) continue;
    EndRecord r;
    r.position = pos;
    r.entries_on_disk = le16(data, pos + 8);
    r.entries_total = le16(data, pos + 10);
    r.directory_size = le32(data, pos + 12);
    r.directory_offset = le32(data, pos + 16);
    const bool saturated = r.entries_on_disk == 0xFFFF || r.entries_total == 0xFFFF ||
                           r.directory_size == 0xFFFFFFFF || r.directory_offset == 0xFFFFFFFF;
    if (saturated && pos >= 20 && le32(data, pos - 20) == kZip64LocatorSignature) {
      const std::uint64_t at = le64(data, pos - 20 + 8);
      if (fits(data, at, 56) && le32(data, static_cast<std::size_t>(at)) == kZip64EndSignature) {
        const auto z = static_cast<std::size_t>(at);
        r.entries_on_disk = le64(data, z + 24);
        r.entries_total = le64(data, z + 32);
        r.directory_size = le64(data, z + 40);
        r.directory_offset = le64(data, z + 48);
      }
    }
    records.push_back(r);
  }
  return records;
}

std::expected<Archive, std::string> open_archive(std::span<const std::uint8_t> data) {
  std::size_t candidates = 0;
  const std::vector<EndRecord> ends = end_records(data, candidates);
  if (ends.empty()) return std::unexpected(std::string("no end of central directory record"));
  // The record whose comment ends the data is the archive's own; others may be stray bytes in a
  // comment. Failing that, the one nearest the end.
  const EndRecord* chosen = &ends.front();
  for (const EndRecord& r : ends) {
    if (r.position + 22 + le16(data, r.position + 20) == data.size()) {
      chosen = &r;
      break;
    }
  }
  const EndRecord& end = *chosen;
  if (end.directory_offset > end.position || end.directory_size > end.position - end.directory_offset) {
    return std::unexpected(std::string("the central directory lies outside the archive"));
  }
  // Every record takes at least 46 bytes, which bounds what a lying count can cost.
  if (end.entries_total > end.directory_size / 46) {
    return std::unexpected(std::string("the central directory is shorter than its entry count"));
  }
  Archive archive;
  archive.directory_offset = end.directory_offset;
  archive.entries.reserve(static_cast<std::size_t>(end.entries_total));
  std::unordered_set<std::string> names;
  auto at = static_cast<std::size_t>(end.directory_offset);
  const auto limit = static_cast<std::size_t>(end.directory_offset + end.directory_size);
  for (std::uint64_t i = 0; i < end.entries_total; ++i) {
    if (!fits(data, at, 46) || at + 46 > limit || le32(data, at) != kCentralSignature) {
      return std::unexpected(std::string("a central directory record is missing or damaged"));
    }
    const std::size_t name_len = le16(data, at + 28);
    const std::size_t extra_len = le16(data, at + 30);
    const std::size_t comment_len = le16(data, at + 32);
    if (at + 46 + name_len + extra_len + comment_len > limit) {
      return std::unexpected(std::string("a central directory record runs past the directory"));
    }
    Entry e;
    e.flags = le16(data, at + 8);
    e.method = le16(data, at + 10);
    e.crc = le32(data, at + 16);
    e.compressed_size = le32(data, at + 20);
    e.size = le32(data, at + 24);
    e.local_offset = le32(data, at + 42);
    e.name = decode_name(data.subspan(at + 46, name_len));
    // ZIP64 extended information replaces the saturated values, in this order.
    std::size_t x = at + 46 + name_len;
    const std::size_t x_end = x + extra_len;
    while (x + 4 <= x_end) {
      const std::uint16_t id = le16(data, x);
      const std::size_t len = le16(data, x + 2);
      if (x + 4 + len > x_end) break;
      if (id == 0x0001) {
        std::size_t v = x + 4;
        for (std::uint64_t* field : {&e.size, &e.compressed_size, &e.local_offset}) {
          if (*field != 0xFFFFFFFF) continue;
          if (v + 8 > x + 4 + len) return std::unexpected(std::string("a ZIP64 extra field is too short"));
          *field = le64(data, v);
          v += 8;
        }
      }
      x += 4 + len;
    }
    at += 46 + name_len + extra_len + comment_len;
    if (names.insert(e.name).second) archive.entries.push_back(std::move(e));
  }
  return archive;
}

std::expected<std::uint64_t, std::string> data_start(std::span<const std::uint8_t> data, const Entry& entry) {
  if (!fits(data, entry.local_offset, 30) || le32(data, static_cast<std::size_t>(entry.local_offset)) != kLocalSignature) {
    return std::unexpected(entry.name + ": local file header is missing");
  }
  const auto at = static_cast<std::size_t>(entry.local_offset);
  return entry.local_offset + 30 + le16(data, at + 26) + le16(data, at + 28);
}

std::expected<std::vector<std::uint8_t>, std::string> read_entry(std::span<const std::uint8_t> data,
                                                                 const Entry& entry, std::uint64_t cap) {
  if (entry.flags & 1) return std::unexpected(std::string("encrypted entries are not supported"));
  if (entry.method != 0 && entry.method != 8) {
    return std::unexpected("compression method " + std::to_string(entry.method) + " is not supported");
  }
  const auto start = data_start(data, entry);
  if (!start) return std::unexpected(start.error());
  if (!fits(data, *start, entry.compressed_size)) return std::unexpected(std::string("entry data runs past the archive"));
  const auto input = data.subspan(static_cast<std::size_t>(*start), static_cast<std::size_t>(entry.compressed_size));
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(cap, 65536)));
  bool complete = false;
  if (entry.method == 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(input.size(), cap));
    out.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
    complete = n == input.size();
  } else {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::unexpected(std::string("the inflater could not start"));
    std::size_t consumed = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END && out.size() < cap) {
      if (out.size() == out.capacity()) out.reserve(std::min<std::uint64_t>(cap, std::max<std::size_t>(out.capacity() * 2, 65536)));
      const std::size_t old = out.size();
      const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(out.capacity(), cap)) - old;
      out.resize(old + room);
      const std::size_t feed = std::min<std::size_t>(input.size() - consumed, std::numeric_limits<uInt>::max());
      z.next_in = const_cast<Bytef*>(input.data() + consumed);
      z.avail_in = static_cast<uInt>(feed);
      z.next_out = out.data() + old;
      z.avail_out = static_cast<uInt>(std::min<std::size_t>(room, std::numeric_limits<uInt>::max()));
      rc = inflate(&z, Z_NO_FLUSH);
      consumed += feed - z.avail_in;
      out.resize(old + (room - z.avail_out));
      if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR) {
        inflateEnd(&z);
        return std::unexpected(std::string("compressed data is damaged"));
      }
      if (rc == Z_BUF_ERROR && consumed == input.size() && z.avail_out != 0) {
        inflateEnd(&z);
        return std::unexpected(std::string("compressed data ends early"));
      }
    }
    inflateEnd(&z);
    complete = rc == Z_STREAM_END;
  }
  // An entry that filled the cap is the caller's to refuse as too large.
  if (complete && out.size() < cap) {
    if (out.size() != entry.size) return std::unexpected(std::string("entry data does not match its declared size"));
    uLong sum = crc32(0L, Z_NULL, 0);
    for (std::size_t i = 0; i < out.size(); i += 1u << 30) {
      const std::size_t n = std::min<std::size_t>(out.size() - i, 1u << 30);
      sum = crc32(sum, out.data() + i, static_cast<uInt>(n));
    }
    if (sum != entry.crc) return std::unexpected(std::string("checksum mismatch"));
  }
  return out;
}

}  // namespace tessaphon::tssn::zip
