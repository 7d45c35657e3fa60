#include "tessaphon/audio/mp4_box_checks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace tessaphon::audio {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t be32_at(Bytes f, std::uint64_t at) {
  return (std::uint32_t{f[at]} << 24) | (std::uint32_t{f[at + 1]} << 16) | (std::uint32_t{f[at + 2]} << 8) | f[at + 3];
}
std::uint64_t be64_at(Bytes f, std::uint64_t at) { return (std::uint64_t{be32_at(f, at)} << 32) | be32_at(f, at + 4); }

// True when `count` bytes starting at `at` lie inside the file.
bool fits(Bytes f, std::uint64_t at, std::uint64_t count) { return at <= f.size() && f.size() - at >= count; }

AudioError larger_than_file(std::string_view what) {
  return AudioError::malformed(fmt::format("MP4 {} is larger than the file", what));
}

// A table of `count` entries of `entry_bytes` each, starting at `first`, must fit in the file.
std::expected<void, AudioError> check_table_fits(Bytes f, std::uint64_t first, std::uint64_t count,
                                                 std::uint64_t entry_bytes) {
  const std::uint64_t room = first <= f.size() ? f.size() - first : 0;
  if (count * entry_bytes > room) return std::unexpected(larger_than_file("sample table"));
  return {};
}

// Tables with a version word and an entry count in front: the count's table must fit after it.
std::expected<void, AudioError> check_counted_table(Bytes f, std::uint64_t begin, std::uint64_t entry_bytes) {
  if (!fits(f, begin, 8)) return {};
  return check_table_fits(f, begin + 8, be32_at(f, begin + 4), entry_bytes);
}

constexpr std::array<std::string_view, 18> kAudioFormats = {
    "mp4a", "alac", "ac-3", "ec-3", "fLaC", "Opus", ".mp3", "lpcm", "wave",
    "alaw", "ulaw", "raw ", "sowt", "twos", "in24", "in32", "fl32", "fl64"};

bool is_type(Bytes f, std::uint64_t at, std::string_view type) {
  return std::memcmp(f.data() + at, type.data(), 4) == 0;
}

struct Box {
  std::uint64_t at = 0;
  std::uint64_t size = 0;  // as declared, the header included
  std::uint64_t payload = 0;
  std::uint64_t payload_end = 0;
  std::uint64_t end = 0;
  bool wrapped = false;
};

// The box header at `at` within a level ending at `level_end`, or nothing when it does not fit or
// declares less than its own header.
std::optional<Box> read_box(Bytes f, std::uint64_t at, std::uint64_t level_end) {
  if (at >= level_end || !fits(f, at, 8)) return std::nullopt;
  Box box{.at = at};
  std::uint64_t size = be32_at(f, at);
  std::uint64_t header = 8;
  if (size == 1) {
    if (!fits(f, at, 16)) return std::nullopt;
    size = be64_at(f, at + 8);
    header = 16;
  } else if (size == 0) {
    size = level_end - at;
  }
  if (size < header) return std::nullopt;
  box.size = size;
  box.wrapped = size > std::numeric_limits<std::uint64_t>::max() - at;
  box.end = box.wrapped ? std::numeric_limits<std::uint64_t>::max() : at + size;
  box.payload = at + header;
  box.payload_end = std::min<std::uint64_t>(box.end, f.size());
  return box;
}

std::expected<void, AudioError> check_box_size(Bytes f, const Box& box) {
  if (box.size > f.size() - box.at)
    return std::unexpected(larger_than_file(fmt::format("`{}` atom", std::string_view(
                                                                          reinterpret_cast<const char*>(f.data() + box.at + 4), 4))));
  return {};
}

// What the children of a sample table say before they are checked: whether the track is audio
// and how many samples it has.
void prescan_stbl(Bytes f, const Box& stbl, bool& audio, std::uint64_t& budget) {
  for (auto at = stbl.payload;;) {
    const auto child = read_box(f, at, stbl.payload_end);
    if (!child) return;
    if (is_type(f, at + 4, "stsd")) {
      audio = fits(f, child->payload + 12, 4) &&
              std::ranges::any_of(kAudioFormats, [&](std::string_view t) { return is_type(f, child->payload + 12, t); });
    } else if (is_type(f, at + 4, "stsz")) {
      budget = fits(f, child->payload + 8, 4) ? be32_at(f, child->payload + 8) : 0;
    }
    if (child->wrapped || child->end >= stbl.payload_end) return;
    at = child->end;
  }
}

std::expected<void, AudioError> check_stts(Bytes f, const Box& box, bool audio, std::uint64_t budget) {
  if (auto ok = check_counted_table(f, box.payload, 8); !ok) return ok;
  if (audio && stts_scan_cost(f, box.payload, box.payload_end, budget) > kMaxSttsScanCost)
    return std::unexpected(AudioError::malformed("MP4 audio timing table makes finding packet times too slow"));
  return {};
}

}  // namespace

std::expected<void, AudioError> check_stsz_box(Bytes f, std::uint64_t begin, std::uint64_t end) {
  if (!fits(f, begin, 12)) return {};
  const std::uint64_t fixed = be32_at(f, begin + 4);
  const std::uint64_t count = be32_at(f, begin + 8);
  if (fixed > f.size()) return std::unexpected(larger_than_file("sample"));
  if (fixed != 0) return {};
  if (auto ok = check_table_fits(f, begin + 12, count, 4); !ok) return ok;
  for (std::uint64_t i = 0, at = begin + 12; i < count && at + 4 <= end && fits(f, at, 4); ++i, at += 4)
    if (be32_at(f, at) > f.size()) return std::unexpected(larger_than_file("sample"));
  return {};
}

std::expected<void, AudioError> check_stsc_box(Bytes f, std::uint64_t begin) { return check_counted_table(f, begin, 12); }

std::uint64_t stts_scan_cost(Bytes f, std::uint64_t begin, std::uint64_t end, std::uint64_t sample_budget) {
  if (!fits(f, begin, 8)) return 0;
  const std::uint64_t count = be32_at(f, begin + 4);
  unsigned __int128 cost = 0;
  std::uint64_t left = sample_budget;
  for (std::uint64_t i = 1, at = begin + 8; i <= count && left > 0; ++i, at += 8) {
    if (at + 8 > end || !fits(f, at, 4)) break;
    const std::uint64_t m = std::min<std::uint64_t>(be32_at(f, at), left);
    cost += static_cast<unsigned __int128>(i) * m;
    left -= m;
  }
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  return cost > kMax ? kMax : static_cast<std::uint64_t>(cost);
}

std::expected<Mp4BoxWalk, AudioError> check_mp4_audio_boxes(Bytes f, std::uint64_t start, std::uint64_t end,
                                                            Mp4BoxLevel level, bool audio, std::uint64_t budget) {
  Mp4BoxWalk walk;
  using L = Mp4BoxLevel;
  auto nested = [&](const Box& box, std::uint64_t skip, L next, bool a = false,
                    std::uint64_t b = 0) -> std::expected<void, AudioError> {
    if (box.payload_end - std::min(box.payload, box.payload_end) < skip) return {};
    auto inner = check_mp4_audio_boxes(f, box.payload + skip, box.payload_end, next, a, b);
    if (!inner) return std::unexpected(inner.error());
    return {};
  };
  for (auto at = start;;) {
    const auto box = read_box(f, at, end);
    if (!box) break;
    const auto type = [&](std::string_view t) { return is_type(f, at + 4, t); };
    std::expected<void, AudioError> ok;
    switch (level) {
      case L::Top:
        if (type("moov")) ok = nested(*box, 0, L::Moov);
        else if (type("meta")) ok = nested(*box, 4, L::Meta);
        break;
      case L::Moov:
        if (type("trak")) ok = nested(*box, 0, L::Trak);
        else if (type("udta")) ok = nested(*box, 0, L::Udta);
        break;
      case L::Trak:
        if (type("mdia")) ok = nested(*box, 0, L::Mdia);
        break;
      case L::Mdia:
        if (type("minf")) ok = nested(*box, 0, L::Minf);
        else if (type("hdlr")) ok = check_box_size(f, *box);
        break;
      case L::Minf:
        if (type("stbl")) {
          bool is_audio = false;
          std::uint64_t samples = 0;
          prescan_stbl(f, *box, is_audio, samples);
          ok = nested(*box, 0, L::Stbl, is_audio, samples);
        }
        break;
      case L::Stbl:
        if (type("stts")) ok = check_stts(f, *box, audio, budget);
        else if (type("stsz")) ok = check_stsz_box(f, box->payload, box->payload_end);
        else if (type("stsc")) ok = check_stsc_box(f, box->payload);
        else if (type("stco")) ok = check_counted_table(f, box->payload, 4);
        else if (type("co64")) ok = check_counted_table(f, box->payload, 8);
        break;
      case L::Udta:
        if (type("meta")) ok = nested(*box, 4, L::Meta);
        break;
      case L::Meta:
        if (type("ilst")) ok = nested(*box, 0, L::Ilst);
        break;
      case L::Ilst: ok = nested(*box, 0, L::Item); break;
      case L::Item:
        if (type("data") || type("mean") || type("name")) ok = check_box_size(f, *box);
        break;
    }
    if (!ok) return std::unexpected(ok.error());
    walk.ended_inside = !box->wrapped && box->end <= f.size();
    if (box->wrapped || box->end >= end) break;
    at = box->end;
  }
  return walk;
}

}  // namespace tessaphon::audio
