#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaphon::tssn::zip {

inline constexpr std::uint32_t kLocalSignature = 0x04034B50;
inline constexpr std::uint32_t kCentralSignature = 0x02014B50;
inline constexpr std::uint32_t kEndSignature = 0x06054B50;
inline constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
// The end record is 22 bytes and its comment at most 65535, so it starts in the last 65557.
inline constexpr std::size_t kEndSearchWindow = 22 + 65535;

std::uint16_t le16(std::span<const std::uint8_t> d, std::size_t at);
std::uint32_t le32(std::span<const std::uint8_t> d, std::size_t at);
std::uint64_t le64(std::span<const std::uint8_t> d, std::size_t at);

// The values of one end-of-central-directory record, with its ZIP64 record when it has one.
struct EndRecord {
  std::size_t position = 0;
  std::uint64_t entries_on_disk = 0;
  std::uint64_t entries_total = 0;
  std::uint64_t directory_size = 0;
  std::uint64_t directory_offset = 0;
};

// The end records whose fixed part and comment fit in the data, nearest the end first; only the
// last `kEndSearchWindow` bytes are searched. `all_candidates` counts every signature seen there.
std::vector<EndRecord> end_records(std::span<const std::uint8_t> data, std::size_t& all_candidates);

struct Entry {
  std::string name;  // UTF-8, or decoded from code page 437
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t local_offset = 0;
  bool is_directory() const { return name.ends_with('/') || name.ends_with('\\'); }
};

struct Archive {
  std::vector<Entry> entries;  // distinct names, in central-directory order
  std::uint64_t directory_offset = 0;
};

std::expected<Archive, std::string> open_archive(std::span<const std::uint8_t> data);

// Where an entry's data begins, from its local header.
std::expected<std::uint64_t, std::string> data_start(std::span<const std::uint8_t> data, const Entry& entry);

// Reads at most `cap` bytes of an entry's uncompressed data (stored or deflated). The CRC is
// checked when the whole entry came out within the cap.
std::expected<std::vector<std::uint8_t>, std::string> read_entry(std::span<const std::uint8_t> data,
                                                                 const Entry& entry, std::uint64_t cap);

}  // namespace tessaphon::tssn::zip
