#include "smf_track_read.hpp"

#include <array>
#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::midi {

namespace {

constexpr char kDataWithoutStatus[] = "data byte without running status";
constexpr char kSystemStatus[] = "system real-time/common status in a track";
constexpr char kStatusForData[] = "status byte where a data byte was expected";

SmfError error_at(SmfError::Kind kind, std::size_t offset) { return SmfError{kind, offset, 0, {}}; }

SmfError invalid_at(std::size_t offset, const char* reason) {
  return SmfError{SmfError::Kind::InvalidData, offset, 0, reason};
}

SmfError over_limit(SmfError::Kind kind, std::uint64_t limit) { return SmfError{kind, 0, limit, {}}; }

struct Pending {
  std::int64_t tick = 0;
  std::uint8_t velocity = 0;
};

// Note-ons waiting for their note-off, first in first out, one queue per channel and key so that
// pairing costs the same whatever the file holds. A queue's taken entries stay until it empties.
class PendingNotes {
 public:
  void push(std::size_t key, Pending p) { queues_[key].entries.push_back(p); }
  std::optional<Pending> pop(std::size_t key) {
    Queue& q = queues_[key];
    if (q.head == q.entries.size()) return std::nullopt;
    const Pending p = q.entries[q.head++];
    if (q.head == q.entries.size()) {
      q.entries.clear();
      q.head = 0;
    }
    return p;
  }
  // Every note-on still waiting, by key, then in arrival order.
  template <class F>
  void drain(F&& f) {
    for (std::size_t key = 0; key < queues_.size(); ++key) {
      Queue& q = queues_[key];
      for (std::size_t i = q.head; i < q.entries.size(); ++i) f(key, q.entries[i]);
      q.entries.clear();
      q.head = 0;
    }
  }

 private:
  struct Queue {
    std::vector<Pending> entries;
    std::size_t head = 0;
  };
  std::array<Queue, 16 * 128> queues_{};
};

std::string text_of(std::span<const std::uint8_t> data) {
  return base::to_utf8_lossy(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

class TrackReader {
 public:
  TrackReader(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end, TickRatio ratio,
              SmfBudget& budget, SmfFile& conductor, std::uint64_t& lyrics)
      : file_(file), pos_(begin), end_(end), ratio_(ratio), budget_(budget), conductor_(conductor), lyrics_(lyrics) {}

  TrackChunkRead run() {
    if (auto error = read_events()) out_.error = std::move(error);
    pending_.drain([&](std::size_t key, Pending p) {
      add_note(static_cast<std::uint8_t>(key / 128), static_cast<std::uint8_t>(key % 128), p, out_.last_tick, 64);
    });
    sequence_sort_events(out_.track.sequence);
    return std::move(out_);
  }

 private:
  std::optional<SmfError> read_events() {
    while (pos_ < end_) {
      if (budget_.events == 0) return over_limit(SmfError::Kind::TooManyEvents, kSmfMaxEvents);
      --budget_.events;
      const auto delta = read_quantity();
      if (!delta) return delta.error();
      const std::uint64_t sum = source_tick_ + *delta;
      source_tick_ = sum < source_tick_ ? std::numeric_limits<std::uint64_t>::max() : sum;
      tick_ = convert_tick(source_tick_, ratio_);
      out_.last_tick = tick_;
      if (pos_ >= end_) return error_at(SmfError::Kind::UnexpectedEnd, end_);

      const std::size_t event_start = pos_;
      std::uint8_t status = file_[pos_];
      if (status & 0x80) {
        ++pos_;
      } else if (running_) {
        status = *running_;
      } else {
        return invalid_at(event_start, kDataWithoutStatus);
      }

      if (status < 0xF0) {
        if (auto error = channel_message(status, event_start)) return error;
      } else if (status == 0xF0 || status == 0xF7) {
        running_.reset();
        if (auto error = sysex_packet(status)) return error;
      } else if (status == 0xFF) {
        running_.reset();
        if (auto error = meta_event()) return error;
        if (out_.end_of_track) return std::nullopt;
      } else {
        return invalid_at(event_start, kSystemStatus);
      }
    }
    return std::nullopt;
  }

  // A variable-length quantity of at most four bytes at the current position.
  std::expected<std::uint64_t, SmfError> read_quantity() {
    const std::size_t first = pos_;
    std::uint64_t value = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= end_) return std::unexpected(error_at(SmfError::Kind::UnexpectedEnd, end_));
      const std::uint8_t b = file_[pos_++];
      value = (value << 7) | (b & 0x7F);
      if (!(b & 0x80)) return value;
    }
    return std::unexpected(error_at(SmfError::Kind::VlqTooLong, first));
  }

  std::optional<SmfError> channel_message(std::uint8_t status, std::size_t event_start) {
    const int count = (status & 0xE0) == 0xC0 ? 1 : 2;
    std::array<std::uint8_t, 2> data{};
    for (int i = 0; i < count; ++i) {
      if (pos_ >= end_) return error_at(SmfError::Kind::UnexpectedEnd, end_);
      data[i] = file_[pos_++];
      if (data[i] & 0x80) return invalid_at(event_start, kStatusForData);
    }
    running_ = status;
    const auto channel = static_cast<std::uint8_t>(status & 0x0F);
    auto& ctrls = out_.track.sequence.ctrls;
    const auto ctrl = [&](CtrlKind::Kind kind, std::uint8_t number, std::int32_t value) {
      ctrls.push_back(CtrlEvent{tick_, channel, CtrlKind{kind, number}, value});
    };
    switch (status & 0xF0) {
      case 0x90:
        if (data[1] > 0) {
          pending_.push(channel * 128u + data[0], Pending{tick_, data[1]});
          break;
        }
        [[fallthrough]];
      case 0x80:
        if (const auto on = pending_.pop(channel * 128u + data[0])) {
          add_note(channel, data[0], *on, tick_, (status & 0xF0) == 0x80 ? data[1] : 64);
        }
        break;
      case 0xA0: ctrl(CtrlKind::Kind::PolyPressure, data[0], data[1]); break;
      case 0xB0: ctrl(CtrlKind::Kind::Cc, data[0], data[1]); break;
      case 0xC0: ctrl(CtrlKind::Kind::Program, 0, data[0]); break;
      case 0xD0: ctrl(CtrlKind::Kind::ChannelPressure, 0, data[0]); break;
      default: ctrl(CtrlKind::Kind::PitchBend, 0, data[0] + 128 * data[1] - 8192); break;
    }
    return std::nullopt;
  }

  // The data of a SysEx packet or meta event of `length` bytes at the current position.
  std::expected<std::span<const std::uint8_t>, SmfError> take(std::uint64_t length) {
    if (length > end_ - pos_) return std::unexpected(error_at(SmfError::Kind::UnexpectedEnd, pos_));
    const auto data = file_.subspan(pos_, static_cast<std::size_t>(length));
    pos_ += static_cast<std::size_t>(length);
    return data;
  }

  std::optional<SmfError> sysex_packet(std::uint8_t status) {
    const auto length = read_quantity();
    if (!length) return length.error();
    const auto data = take(*length);
    if (!data) return data.error();
    if (*length > budget_.sysex_bytes) return over_limit(SmfError::Kind::SysExPayloadLimit, kSmfMaxSysExBytes);
    if (budget_.sysex_packets == 0) return over_limit(SmfError::Kind::SysExPacketLimit, kSmfMaxSysExPackets);
    budget_.sysex_bytes -= *length;
    --budget_.sysex_packets;
    out_.track.sequence.sysex.push_back(SysExEvent{tick_, status, {data->begin(), data->end()}});
    return std::nullopt;
  }

  std::optional<SmfError> meta_event() {
    if (pos_ >= end_) return error_at(SmfError::Kind::UnexpectedEnd, end_);
    const std::uint8_t type = file_[pos_++];
    const auto length = read_quantity();
    if (!length) return length.error();
    const auto taken = take(*length);
    if (!taken) return taken.error();
    const std::span<const std::uint8_t> d = *taken;
    switch (type) {
      case 0x03:
        if (!has_name_) out_.track.name = text_of(d);
        has_name_ = true;
        break;
      case 0x04:
        if (!has_instrument_) out_.instrument = text_of(d);
        has_instrument_ = true;
        break;
      case 0x05: ++lyrics_; break;
      case 0x06: conductor_.markers.push_back(SmfMarker{tick_, text_of(d)}); break;
      case 0x2F:
        out_.end_of_track = true;
        out_.stop = pos_;
        break;
      case 0x51:
        if (d.size() == 3) {
          const std::uint32_t m = (std::uint32_t{d[0]} << 16) | (std::uint32_t{d[1]} << 8) | d[2];
          if (m != 0) conductor_.tempos.push_back(SmfTempo{tick_, 60'000'000.0 / m});
        }
        break;
      case 0x58:
        if (d.size() >= 2 && d[0] != 0 && d[1] <= 7) {
          conductor_.meters.push_back(SmfMeter{tick_, d[0], static_cast<std::uint8_t>(1u << d[1])});
        }
        break;
      case 0x59:
        if (d.size() >= 2) {
          const auto sharps = static_cast<std::int8_t>(d[0]);
          if (sharps >= -7 && sharps <= 7) conductor_.keys.push_back(SmfKey{tick_, sharps, d[1] == 1});
        }
        break;
      default: break;
    }
    return std::nullopt;
  }

  void add_note(std::uint8_t channel, std::uint8_t pitch, Pending on, std::int64_t end, std::uint8_t release) {
    const std::int64_t length = end >= on.tick ? end - on.tick : 0;  // both ticks are 0 or more
    out_.track.sequence.notes.push_back(
        Note{pitch, on.velocity, release, channel, on.tick, std::max<std::int64_t>(length, 1)});
  }

  std::span<const std::uint8_t> file_;
  std::size_t pos_;
  std::size_t end_;
  TickRatio ratio_;
  SmfBudget& budget_;
  SmfFile& conductor_;
  std::uint64_t& lyrics_;

  TrackChunkRead out_;
  PendingNotes pending_;
  std::optional<std::uint8_t> running_;
  std::uint64_t source_tick_ = 0;
  std::int64_t tick_ = 0;
  bool has_name_ = false;
  bool has_instrument_ = false;
};

}  // namespace

std::int64_t convert_tick(std::uint64_t source_tick, TickRatio ratio) {
  const unsigned __int128 scaled =
      (static_cast<unsigned __int128>(source_tick) * ratio.numerator + ratio.denominator / 2) / ratio.denominator;
  constexpr auto kMax = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
  return scaled > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(scaled);
}

TrackChunkRead read_track_chunk(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end,
                                TickRatio ratio, SmfBudget& budget, SmfFile& conductor, std::uint64_t& lyrics) {
  // The pending queues are large; keep them off the stack.
  auto reader = std::make_unique<TrackReader>(file, begin, end, ratio, budget, conductor, lyrics);
  return reader->run();
}

}  // namespace tessaphon::midi
