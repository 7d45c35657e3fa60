#include "smf_chunk.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace tessaphon::midi {

namespace {

SmfError write_failed(std::string reason) { return SmfError{SmfError::Kind::WriteFailed, 0, 0, std::move(reason)}; }

bool ends_with_f7(std::span<const std::uint8_t> bytes) { return !bytes.empty() && bytes.back() == 0xF7; }

// A split message must reach the file as an unbroken run of its packets: only meta events may
// stand between them, or a receiver would take the other event as part of the message.
bool split_packets_interleave(std::span<const ChunkEvent> events) {
  std::optional<std::uint64_t> open_group;
  bool unclosed_start = false;
  for (const ChunkEvent& e : events) {
    const std::uint8_t status = e.bytes.front();
    if (open_group) {
      if (status == 0xFF) continue;
      if (e.role != ChunkEvent::Role::SplitNext || e.group != *open_group) return true;
      if (ends_with_f7(e.bytes)) {
        open_group.reset();
        unclosed_start = false;
      }
      continue;
    }
    switch (e.role) {
      case ChunkEvent::Role::SplitFirst:
        open_group = e.group;
        unclosed_start = true;
        break;
      case ChunkEvent::Role::SplitNext: return true;
      case ChunkEvent::Role::Single:
        if (status == 0xF7 && unclosed_start) return true;
        if (status == 0xF0) unclosed_start = !ends_with_f7(e.bytes);
        break;
    }
  }
  return false;
}

}  // namespace

std::expected<void, SmfError> append_quantity(std::vector<std::uint8_t>& out, std::uint64_t value) {
  if (value > 0x0FFFFFFF) {
    return std::unexpected(write_failed("value " + std::to_string(value) + " does not fit in a MIDI variable-length quantity"));
  }
  std::uint8_t groups[4];
  int count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count-- > 0) out.push_back(static_cast<std::uint8_t>(groups[count] | (count > 0 ? 0x80 : 0)));
  return {};
}

std::expected<std::vector<std::uint8_t>, SmfError> encode_meta_event(std::uint8_t type, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> bytes{0xFF, type};
  if (auto ok = append_quantity(bytes, data.size()); !ok) return std::unexpected(ok.error());
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

ChunkEvent encode_sysex_event(const SysExEvent& event, std::uint8_t order) {
  ChunkEvent e;
  e.bytes.push_back(event.status);
  // The caller holds SysEx payloads far below the largest quantity.
  (void)append_quantity(e.bytes, event.data.size());
  e.bytes.insert(e.bytes.end(), event.data.begin(), event.data.end());
  e.tick = static_cast<std::uint64_t>(std::max<std::int64_t>(event.tick, 0));
  e.order = order;
  return e;
}

std::expected<void, SmfError> encode_track_chunk(std::vector<ChunkEvent>& events, std::vector<std::uint8_t>& out) {
  std::ranges::stable_sort(events, [](const ChunkEvent& a, const ChunkEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  if (split_packets_interleave(events)) return std::unexpected(write_failed("event ordering would interleave split SysEx packets"));

  std::vector<std::uint8_t> data;
  std::uint64_t previous = 0;
  // Running status: the status byte of the last channel event, 0 when none is in force.
  std::uint8_t running = 0;
  for (const ChunkEvent& e : events) {
    if (auto ok = append_quantity(data, e.tick - previous); !ok) return std::unexpected(ok.error());
    previous = e.tick;
    const std::uint8_t status = e.bytes.front();
    if (status >= 0x80 && status <= 0xEF && running == status) {
      data.insert(data.end(), e.bytes.begin() + 1, e.bytes.end());
      continue;
    }
    data.insert(data.end(), e.bytes.begin(), e.bytes.end());
    running = status >= 0xF0 ? 0 : status;
  }
  for (const std::uint8_t b : {0x00, 0xFF, 0x2F, 0x00}) data.push_back(b);
  if (data.size() >= (std::uint64_t{1} << 32)) return std::unexpected(write_failed("track larger than 4 GiB"));

  const auto size = static_cast<std::uint32_t>(data.size());
  out.insert(out.end(), {'M', 'T', 'r', 'k', static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                         static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
  out.insert(out.end(), data.begin(), data.end());
  return {};
}

}  // namespace tessaphon::midi
