#include "tessaphon/media/isobmff.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace tessaphon::media {
namespace {

using Bytes = std::span<const std::uint8_t>;

// More samples than this in one track is not an audio file anyone makes; refusing keeps the
// tables' memory bounded whatever the counts say.
constexpr std::uint64_t kMaxSamples = std::uint64_t{1} << 26;

MediaError error(MediaErrorKind kind, std::string text) { return {kind, std::move(text), 0}; }
MediaError truncated(std::string_view what) { return error(MediaErrorKind::Truncated, std::string(what)); }
MediaError invalid(std::string text) { return error(MediaErrorKind::InvalidData, std::move(text)); }

// A bounds-checked big-endian reader over one box's payload.
struct Reader {
  Bytes data;
  std::uint64_t at = 0;

  bool has(std::uint64_t n) const { return at <= data.size() && data.size() - at >= n; }
  std::uint64_t uint(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | data[at + i];
    at += bytes;
    return v;
  }
};

struct Box {
  std::array<char, 4> type{};
  Bytes payload;
};

// The boxes of a level, in order; stops quietly at a header that does not fit and refuses a box
// that claims more than its level holds.
std::expected<std::vector<Box>, MediaError> children(Bytes level) {
  std::vector<Box> boxes;
  std::uint64_t at = 0;
  while (level.size() - at >= 8) {
    Reader r{level, at};
    std::uint64_t size = r.uint(4);
    std::memcpy(boxes.emplace_back().type.data(), level.data() + at + 4, 4);
    r.at += 4;
    if (size == 1) {
      if (!r.has(8)) return std::unexpected(truncated("box header"));
      size = r.uint(8);
    } else if (size == 0) {
      size = level.size() - at;
    }
    const auto header = r.at - at;
    if (size < header) return std::unexpected(invalid(fmt::format("box of {} bytes is shorter than its header", size)));
    if (size > level.size() - at) {
      // The last box of a file cut short keeps what is there; the tables inside then refuse.
      size = level.size() - at;
    }
    boxes.back().payload = level.subspan(at + header, size - header);
    at += size;
  }
  return boxes;
}

bool is(const Box& box, std::string_view type) { return std::memcmp(box.type.data(), type.data(), 4) == 0; }

const Box* find(const std::vector<Box>& boxes, std::string_view type) {
  const auto it = std::ranges::find_if(boxes, [&](const Box& b) { return is(b, type); });
  return it == boxes.end() ? nullptr : &*it;
}

// The version byte and flags in front of a full box, then the count of its table's entries,
// checked against the bytes the table has.
std::expected<std::uint64_t, MediaError> table_count(Reader& r, std::string_view what, std::uint64_t entry_bytes) {
  if (!r.has(8)) return std::unexpected(truncated(what));
  r.at += 4;
  const auto count = r.uint(4);
  if (!r.has(count * entry_bytes)) return std::unexpected(truncated(what));
  return count;
}

// Timescale of a movie or media header (the same layout in both).
std::expected<std::uint32_t, MediaError> header_timescale(const Box& box, std::string_view what) {
  Reader r{box.payload};
  if (!r.has(4)) return std::unexpected(truncated(what));
  const auto version = r.uint(1);
  r.at += 3 + (version == 1 ? 16 : 8);
  if (!r.has(4)) return std::unexpected(truncated(what));
  return static_cast<std::uint32_t>(r.uint(4));
}

constexpr std::string_view kConfigBoxes[] = {"esds", "alac", "dac3", "dec3", "dOps", "dfLa"};

// The first codec configuration box among `boxes`, looking inside a QuickTime "wave" box too.
void take_config(const std::vector<Box>& boxes, Mp4SampleEntry& entry, int depth = 0) {
  for (const auto& box : boxes) {
    if (is(box, "wave") && depth == 0) {
      if (auto inner = children(box.payload)) take_config(*inner, entry, 1);
    } else if (std::ranges::any_of(kConfigBoxes, [&](std::string_view t) { return is(box, t); })) {
      entry.config_type = box.type;
      entry.config.assign(box.payload.begin(), box.payload.end());
    }
    if (!entry.config.empty()) return;
  }
}

std::expected<Mp4SampleEntry, MediaError> parse_stsd(const Box& stsd, bool audio) {
  Reader r{stsd.payload};
  auto count = table_count(r, "stsd", 8);
  if (!count) return std::unexpected(count.error());
  if (*count == 0) return std::unexpected(invalid("the sample description box is empty"));
  auto entries = children(stsd.payload.subspan(8));
  if (!entries) return std::unexpected(entries.error());
  if (entries->empty()) return std::unexpected(truncated("stsd"));
  const Box& first = entries->front();
  Mp4SampleEntry entry;
  entry.format = first.type;
  if (!audio) return entry;
  Reader s{first.payload};
  if (!s.has(28)) return std::unexpected(truncated("audio sample entry"));
  s.at = 8;
  entry.sound_version = static_cast<std::uint16_t>(s.uint(2));
  s.at += 6;
  entry.channels = static_cast<std::uint16_t>(s.uint(2));
  entry.sample_size = static_cast<std::uint16_t>(s.uint(2));
  s.at += 4;
  entry.sample_rate = static_cast<std::uint32_t>(s.uint(4) >> 16);
  if (entry.sound_version == 1) {
    if (!s.has(16)) return std::unexpected(truncated("audio sample entry"));
    entry.frames_per_packet = static_cast<std::uint32_t>(s.uint(4));
    s.at += 12;
  } else if (entry.sound_version == 2) {
    if (!s.has(36)) return std::unexpected(truncated("audio sample entry"));
    s.at += 4;
    const auto rate_bits = s.uint(8);
    double rate = 0;
    std::memcpy(&rate, &rate_bits, sizeof rate);
    entry.sample_rate = rate >= 1 && rate < 4.0e9 ? static_cast<std::uint32_t>(rate) : 0;
    entry.channels = static_cast<std::uint16_t>(std::min<std::uint64_t>(s.uint(4), 0xFFFF));
    s.at += 4;
    entry.sample_size = static_cast<std::uint16_t>(std::min<std::uint64_t>(s.uint(4), 0xFFFF));
    s.at += 8;
    entry.frames_per_packet = static_cast<std::uint32_t>(s.uint(4));
  }
  if (auto boxes = children(first.payload.subspan(s.at))) take_config(*boxes, entry);
  return entry;
}

std::expected<std::vector<Mp4Edit>, MediaError> parse_elst(const Box& elst) {
  Reader r{elst.payload};
  if (!r.has(4)) return std::unexpected(truncated("elst"));
  const bool wide = r.data[0] == 1;
  auto count = table_count(r, "elst", wide ? 20 : 12);
  if (!count) return std::unexpected(count.error());
  std::vector<Mp4Edit> edits(*count);
  for (auto& e : edits) {
    e.segment_duration = r.uint(wide ? 8 : 4);
    e.media_time = wide ? static_cast<std::int64_t>(r.uint(8)) : static_cast<std::int32_t>(r.uint(4));
    e.media_rate = static_cast<std::int32_t>(r.uint(4));
  }
  return edits;
}

// Expands the sample table's run-length tables into one entry per sample.
std::expected<std::vector<Mp4Sample>, MediaError> parse_samples(const std::vector<Box>& stbl) {
  const Box* stsz = find(stbl, "stsz");
  const Box* stts = find(stbl, "stts");
  const Box* stsc = find(stbl, "stsc");
  const Box* stco = find(stbl, "stco");
  const Box* co64 = find(stbl, "co64");
  if (!stsz && !stts) return std::vector<Mp4Sample>{};
  if (!stsz) return std::unexpected(invalid("the sample table has no sample sizes"));
  Reader sizes{stsz->payload};
  if (!sizes.has(12)) return std::unexpected(truncated("stsz"));
  sizes.at = 4;
  const auto fixed = static_cast<std::uint32_t>(sizes.uint(4));
  const auto count = sizes.uint(4);
  if (count > kMaxSamples)
    return std::unexpected(error(MediaErrorKind::SizeLimit, fmt::format("{} samples in one track", count)));
  if (fixed == 0 && !sizes.has(count * 4)) return std::unexpected(truncated("stsz"));
  if (count == 0) return std::vector<Mp4Sample>{};
  if (!stts || !stsc || (!stco && !co64)) return std::unexpected(invalid("the sample table is incomplete"));

  std::vector<Mp4Sample> samples(count);
  for (auto& s : samples) s.size = fixed != 0 ? fixed : static_cast<std::uint32_t>(sizes.uint(4));

  Reader times{stts->payload};
  auto runs = table_count(times, "stts", 8);
  if (!runs) return std::unexpected(runs.error());
  std::uint64_t next = 0;
  for (std::uint64_t i = 0; i < *runs && next < count; ++i) {
    const auto n = times.uint(4);
    const auto duration = static_cast<std::uint32_t>(times.uint(4));
    for (std::uint64_t j = 0; j < n && next < count; ++j) samples[next++].duration = duration;
  }

  Reader offsets{co64 ? co64->payload : stco->payload};
  auto chunks = table_count(offsets, co64 ? "co64" : "stco", co64 ? 8 : 4);
  if (!chunks) return std::unexpected(chunks.error());
  Reader map{stsc->payload};
  auto map_count = table_count(map, "stsc", 12);
  if (!map_count) return std::unexpected(map_count.error());
  std::vector<std::array<std::uint64_t, 2>> runs_of_chunks;  // first chunk (1-based), samples per chunk
  for (std::uint64_t i = 0; i < *map_count; ++i) {
    const auto first = map.uint(4);
    const auto per_chunk = map.uint(4);
    map.at += 4;
    if (first == 0 || (!runs_of_chunks.empty() && first <= runs_of_chunks.back()[0]))
      return std::unexpected(invalid("sample-to-chunk entries out of order"));
    runs_of_chunks.push_back({first, per_chunk});
  }
  std::uint64_t sample = 0;
  for (std::size_t r = 0; r < runs_of_chunks.size() && sample < count; ++r) {
    const auto last = r + 1 < runs_of_chunks.size() ? runs_of_chunks[r + 1][0] - 1 : *chunks;
    for (auto chunk = runs_of_chunks[r][0]; chunk <= std::min(last, *chunks) && sample < count; ++chunk) {
      offsets.at = 8 + (chunk - 1) * (co64 ? 8 : 4);
      std::uint64_t at = offsets.uint(co64 ? 8 : 4);
      for (std::uint64_t k = 0; k < runs_of_chunks[r][1] && sample < count; ++k) {
        samples[sample].offset = at;
        if (samples[sample].size > std::numeric_limits<std::uint64_t>::max() - at)
          return std::unexpected(invalid("a chunk runs past the largest file offset"));
        at += samples[sample++].size;
      }
    }
  }
  if (sample < count) return std::unexpected(invalid(fmt::format("the chunks hold {} of {} samples", sample, count)));
  return samples;
}

std::expected<Mp4Track, MediaError> parse_trak(const Box& trak) {
  auto boxes = children(trak.payload);
  if (!boxes) return std::unexpected(boxes.error());
  Mp4Track track;
  if (const Box* tkhd = find(*boxes, "tkhd"); tkhd && tkhd->payload.size() >= 16) {
    Reader r{tkhd->payload};
    r.at = r.data[0] == 1 ? 20 : 12;
    if (r.has(4)) track.track_id = static_cast<std::uint32_t>(r.uint(4));
  }
  if (const Box* edts = find(*boxes, "edts")) {
    auto inner = children(edts->payload);
    if (!inner) return std::unexpected(inner.error());
    if (const Box* elst = find(*inner, "elst")) {
      auto edits = parse_elst(*elst);
      if (!edits) return std::unexpected(edits.error());
      track.edits = std::move(*edits);
    }
  }
  const Box* mdia = find(*boxes, "mdia");
  if (!mdia) return std::unexpected(invalid("a track without a media box"));
  auto media = children(mdia->payload);
  if (!media) return std::unexpected(media.error());
  if (const Box* mdhd = find(*media, "mdhd")) {
    auto scale = header_timescale(*mdhd, "mdhd");
    if (!scale) return std::unexpected(scale.error());
    track.media_timescale = *scale;
  }
  if (const Box* hdlr = find(*media, "hdlr"); hdlr && hdlr->payload.size() >= 12)
    std::memcpy(track.handler.data(), hdlr->payload.data() + 8, 4);
  const Box* minf = find(*media, "minf");
  if (!minf) return track;
  auto info = children(minf->payload);
  if (!info) return std::unexpected(info.error());
  const Box* stbl_box = find(*info, "stbl");
  if (!stbl_box) return track;
  auto stbl = children(stbl_box->payload);
  if (!stbl) return std::unexpected(stbl.error());
  if (const Box* stsd = find(*stbl, "stsd")) {
    auto entry = parse_stsd(*stsd, track.is_audio());
    if (!entry) return std::unexpected(entry.error());
    track.entry = std::move(*entry);
  }
  auto samples = parse_samples(*stbl);
  if (!samples) return std::unexpected(samples.error());
  track.samples = std::move(*samples);
  return track;
}

}  // namespace

std::string fmt_media_error(const MediaError& e) {
  switch (e.kind) {
    case MediaErrorKind::Io: return fmt::format("I/O error: {}", e.text);
    case MediaErrorKind::Truncated: return fmt::format("truncated data while reading {}", e.text);
    case MediaErrorKind::InvalidData: return fmt::format("invalid data: {}", e.text);
    case MediaErrorKind::Unsupported: return fmt::format("unsupported: {}", e.text);
    case MediaErrorKind::SizeLimit: return fmt::format("size limit exceeded: {}", e.text);
    case MediaErrorKind::NoMoov: return "no moov box found";
    case MediaErrorKind::TrackIndex: return fmt::format("track index {} out of range", e.index);
    case MediaErrorKind::SampleIndex: return fmt::format("sample index {} out of range", e.index);
    case MediaErrorKind::Muxer: return fmt::format("muxer: {}", e.text);
  }
  return e.text;
}

std::expected<Mp4Movie, MediaError> open_isobmff(Bytes file) {
  auto top = children(file);
  if (!top) return std::unexpected(top.error());
  const Box* moov = find(*top, "moov");
  if (!moov) return std::unexpected(MediaError{MediaErrorKind::NoMoov, "", 0});
  auto boxes = children(moov->payload);
  if (!boxes) return std::unexpected(boxes.error());
  Mp4Movie movie;
  if (const Box* mvhd = find(*boxes, "mvhd")) {
    auto scale = header_timescale(*mvhd, "mvhd");
    if (!scale) return std::unexpected(scale.error());
    movie.movie_timescale = *scale;
  }
  for (const auto& box : *boxes) {
    if (!is(box, "trak")) continue;
    auto track = parse_trak(box);
    if (!track) return std::unexpected(track.error());
    movie.tracks.push_back(std::move(*track));
  }
  return movie;
}

std::expected<Bytes, MediaError> read_mp4_sample(const Mp4Movie& movie, Bytes file, std::size_t track,
                                                 std::size_t sample) {
  if (track >= movie.tracks.size()) return std::unexpected(MediaError{MediaErrorKind::TrackIndex, "", track});
  const auto& samples = movie.tracks[track].samples;
  if (sample >= samples.size()) return std::unexpected(MediaError{MediaErrorKind::SampleIndex, "", sample});
  const auto& s = samples[sample];
  if (s.offset > file.size() || file.size() - s.offset < s.size) return std::unexpected(truncated("sample"));
  return file.subspan(s.offset, s.size);
}

}  // namespace tessaphon::media
