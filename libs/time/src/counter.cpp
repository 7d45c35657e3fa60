#include "tessaphon/time/counter.hpp"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/time/timecode.hpp"
#include "tessaphon/time/timecode_parse.hpp"
#include "wide.hpp"

namespace tessaphon::time {

namespace {

using base::saturating_add;
using base::saturating_mul;
using base::saturating_sub;
using wide::i128;

// Builds a counter text in a fixed buffer so that only the returned string allocates.
class Text {
 public:
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
  void put(char c) {
    if (size_ < sizeof buf_) buf_[size_++] = c;
  }
  // A number in decimal, padded with zeros to `width` digits after any minus sign.
  void number(std::int64_t v, int width = 1) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    std::string_view s(digits, static_cast<std::size_t>(r.ptr - digits));
    if (!s.empty() && s[0] == '-') {
      put('-');
      s.remove_prefix(1);
    }
    for (int pad = width - static_cast<int>(s.size()); pad > 0; --pad) put('0');
    put(s);
  }
  std::string str() const { return std::string(buf_, size_); }

 private:
  char buf_[128];
  std::size_t size_ = 0;
};

std::string bars_beats_text(std::int64_t bar, std::int64_t beat, std::int64_t tick) {
  Text t;
  t.number(bar);
  t.put("| ");
  t.number(beat);
  t.put("| ");
  t.number(tick, 3);
  return t.str();
}

std::string timecode_text(std::int64_t frames, FrameRate fr) {
  const TimecodeFields f = frames_to_timecode(frames, fr);
  Text t;
  if (f.negative) t.put('-');
  t.number(f.hours, 2);
  t.put(':');
  t.number(f.minutes, 2);
  t.put(':');
  t.number(f.seconds, 2);
  t.put(is_drop_frame(fr) ? ';' : ':');
  t.number(f.frames, 2);
  return t.str();
}

std::string min_secs_text(std::int64_t position, std::uint32_t rate) {
  using u128 = unsigned __int128;
  const u128 magnitude =
      position < 0 ? static_cast<u128>(-static_cast<i128>(position)) : static_cast<u128>(position);
  const u128 exact = magnitude * 1000 / std::max<std::uint32_t>(rate, 1);
  const std::int64_t ms = exact > static_cast<u128>(wide::kI64Max) ? static_cast<std::int64_t>(wide::kI64Max)
                                                                    : static_cast<std::int64_t>(exact);
  Text t;
  if (position < 0) t.put('-');
  t.number(ms / 60000);
  t.put(':');
  t.number((ms / 1000) % 60, 2);
  t.put('.');
  t.number(ms % 1000, 3);
  return t.str();
}

std::string feet_frames_text(std::int64_t position, std::uint32_t rate, FrameRate fr,
                             std::int64_t start) {
  std::int64_t frames = start;
  if (rate != 0) {
    const i128 q = wide::floor_div(static_cast<i128>(position) * frame_rate_num(fr),
                                   static_cast<i128>(rate) * frame_rate_den(fr));
    if (wide::fits_i64(q)) frames = saturating_add(start, static_cast<std::int64_t>(q));
  }
  Text t;
  t.number(frames >> 4);  // floor division by 16, also below zero
  t.put('+');
  t.number(frames & 15, 2);
  return t.str();
}

TimeError parse_error(std::string_view text, TimeFormat format) {
  return TimeError{TimeError::Parse{std::string(text), std::string(time_format_label(format))}};
}

// A float in the usual decimal syntax (optional sign, fraction, exponent, or the words for
// infinity and not-a-number); nothing unless the whole text reads.
std::optional<double> parse_float(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  double value = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value,
                                 std::chars_format::general);
  if (r.ptr != text.data() + text.size()) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    // The usual reading gives infinity past the largest float and zero below the smallest; the
    // text is known to be well formed, so the C library's reading in the "C" locale settles it.
    static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", locale_t{});
    const std::string copy(text);
    value = strtod_l(copy.c_str(), nullptr, c_locale);
  } else if (r.ec != std::errc{}) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::expected<std::int64_t, TimeError> parse_bars_beats(std::string_view text,
                                                        std::uint32_t rate,
                                                        const TempoMapData& map) {
  const auto pieces = split_integer_fields(text, U'|', U'.', U' ');
  if (!pieces || pieces->empty()) return std::unexpected(parse_error(text, TimeFormat::BarsBeats));
  const auto& p = *pieces;
  BarBeatTick at;
  at.bar = p[0];
  at.beat = p.size() > 1 ? std::max<std::int64_t>(p[1], 1) : 1;
  at.tick = p.size() > 2 ? std::max<std::int64_t>(p[2], 0) : 0;
  return bars_beats_to_samples(map, at, rate);
}

std::expected<std::int64_t, TimeError> parse_min_secs(std::string_view text, std::uint32_t rate) {
  std::string_view rest = text;
  const bool negative = !rest.empty() && rest[0] == '-';
  if (negative) rest.remove_prefix(1);
  std::optional<double> minutes = 0.0;
  std::optional<double> seconds;
  if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
    minutes = parse_float(trim_str(rest.substr(0, colon)));
    seconds = parse_float(trim_str(rest.substr(colon + 1)));
  } else {
    seconds = parse_float(rest);
  }
  if (!minutes || !seconds || !std::isfinite(*minutes) || !std::isfinite(*seconds) ||
      *minutes < 0.0 || *seconds < 0.0)
    return std::unexpected(parse_error(text, TimeFormat::MinSecs));
  const std::int64_t samples =
      base::round_to_i64(static_cast<double>(rate) * (*seconds + *minutes * 60.0));
  return negative ? -samples : samples;
}

std::expected<std::int64_t, TimeError> parse_timecode_counter(std::string_view text,
                                                              std::uint32_t rate, FrameRate fr,
                                                              std::int64_t timecode_start) {
  const auto fields = parse_timecode(text);
  if (!fields) return std::unexpected(fields.error());
  const TimecodeFields& f = *fields;
  const std::int64_t fps = std::max<std::uint32_t>(nominal_fps(fr), 1);
  // Drop-frame counting has no labels ;00 and ;01 (;00 to ;03) at most minute starts.
  const bool dropped_label = is_drop_frame(fr) && f.seconds == 0 && f.minutes % 10 != 0 &&
                             f.frames < static_cast<std::int64_t>(dropped_frames_per_minute(fr));
  if (f.minutes >= 60 || f.seconds >= 60 || f.frames >= fps || dropped_label)
    return std::unexpected(parse_error(text, TimeFormat::Timecode));
  return saturating_sub(timecode_to_samples(f, fr, rate), timecode_start);
}

std::expected<std::int64_t, TimeError> parse_feet_frames(std::string_view text,
                                                         std::uint32_t rate, FrameRate fr,
                                                         std::int64_t feet_frames_start) {
  const auto plus = text.find('+');
  if (plus == std::string_view::npos)
    return std::unexpected(parse_error(text, TimeFormat::FeetFrames));
  const auto feet = parse_decimal_i64(trim_str(text.substr(0, plus)));
  const auto frames = parse_decimal_i64(trim_str(text.substr(plus + 1)));
  if (!feet || !frames) return std::unexpected(parse_error(text, TimeFormat::FeetFrames));
  const std::int64_t total =
      saturating_sub(saturating_add(saturating_mul(*feet, 16), *frames), feet_frames_start);
  return frames_to_samples(fr, total, rate);
}

std::expected<std::int64_t, TimeError> parse_samples(std::string_view text) {
  std::string digits;
  digits.reserve(text.size());
  for (char c : text)
    if (c != ',' && c != '_') digits.push_back(c);
  const auto v = parse_decimal_i64(digits);
  if (!v) return std::unexpected(parse_error(text, TimeFormat::Samples));
  return *v;
}

}  // namespace

std::string format_time(std::int64_t position, TimeFormat format, std::uint32_t rate,
                        const TempoMapData& map, FrameRate fr, std::int64_t timecode_start,
                        std::int64_t feet_frames_start) {
  switch (format) {
    case TimeFormat::BarsBeats: {
      const BarBeatTick at = samples_to_bars_beats(map, position, rate);
      return bars_beats_text(at.bar, at.beat, at.tick);
    }
    case TimeFormat::MinSecs:
      return min_secs_text(position, rate);
    case TimeFormat::Timecode: {
      const std::int64_t frames =
          rate == 0 ? 0 : samples_to_frames(fr, saturating_add(position, timecode_start), rate);
      return timecode_text(frames, fr);
    }
    case TimeFormat::FeetFrames:
      return feet_frames_text(position, rate, fr, feet_frames_start);
    case TimeFormat::Samples: {
      Text t;
      t.number(position);
      return t.str();
    }
  }
  return {};
}

std::string format_length(std::int64_t start, std::int64_t length, TimeFormat format,
                          std::uint32_t rate, const TempoMapData& map, FrameRate fr) {
  switch (format) {
    case TimeFormat::BarsBeats: {
      const std::int64_t t0 = samples_to_tick(map, start, rate);
      const std::int64_t t1 = samples_to_tick(map, saturating_add(start, length), rate);
      const std::int64_t n = std::max<std::int64_t>(saturating_sub(t1, t0), 0);
      const MeterEvent meter = meter_at(map, t0);
      const std::int64_t beat = meter_beat_ticks(meter);
      const std::int64_t bar = meter_bar_ticks(meter);
      return bars_beats_text(n / bar, (n % bar) / beat, n % beat);
    }
    case TimeFormat::Timecode:
      return timecode_text(samples_to_frames(fr, length, rate), fr);
    default:
      return format_time(length, format, rate, map, fr, 0, 0);
  }
}

std::expected<std::int64_t, TimeError> parse_counter_text(std::string_view text, TimeFormat format,
                                                          std::uint32_t rate,
                                                          const TempoMapData& map, FrameRate fr,
                                                          std::int64_t timecode_start,
                                                          std::int64_t feet_frames_start) {
  const std::string_view t = trim_str(text);
  switch (format) {
    case TimeFormat::BarsBeats: return parse_bars_beats(t, rate, map);
    case TimeFormat::MinSecs: return parse_min_secs(t, rate);
    case TimeFormat::Timecode: return parse_timecode_counter(t, rate, fr, timecode_start);
    case TimeFormat::FeetFrames: return parse_feet_frames(t, rate, fr, feet_frames_start);
    case TimeFormat::Samples: return parse_samples(t);
  }
  return std::unexpected(parse_error(t, format));
}

}  // namespace tessaphon::time
