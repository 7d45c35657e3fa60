#include "tessaphon/time/timecode.hpp"

#include <algorithm>

#include "wide.hpp"

namespace tessaphon::time {

using wide::i128;

std::int64_t samples_to_frames(FrameRate fr, std::int64_t samples, std::uint32_t rate) {
  if (rate == 0) return 0;
  const i128 frames = wide::floor_div(static_cast<i128>(samples) * frame_rate_num(fr),
                                      static_cast<i128>(frame_rate_den(fr)) * rate);
  return wide::fits_i64(frames) ? static_cast<std::int64_t>(frames) : 0;
}

std::int64_t frames_to_samples(FrameRate fr, std::int64_t frames, std::uint32_t rate) {
  return wide::saturate(wide::ceil_div(
      static_cast<i128>(frames) * rate * frame_rate_den(fr), static_cast<i128>(frame_rate_num(fr))));
}

TimecodeFields frames_to_timecode(std::int64_t frames, FrameRate fr) {
  TimecodeFields out;
  out.negative = frames < 0;
  using u128 = unsigned __int128;
  u128 n = frames < 0 ? static_cast<u128>(-static_cast<i128>(frames)) : static_cast<u128>(frames);
  const u128 fps = std::max<std::uint32_t>(nominal_fps(fr), 1);
  if (is_drop_frame(fr)) {
    // Turn the real frame count into the count of timecode labels.
    const u128 drop = dropped_frames_per_minute(fr);
    const u128 per_ten = fps * 600 - 9 * drop;
    const u128 per_minute = fps * 60 - drop;
    const u128 tens = n / per_ten;
    const u128 rest = n % per_ten;
    n += 9 * drop * tens;
    if (rest > drop) n += drop * ((rest - drop) / per_minute);
  }
  const u128 secs = n / fps;
  out.frames = static_cast<std::int64_t>(n % fps);
  out.hours = static_cast<std::int64_t>(secs / 3600);
  out.minutes = static_cast<std::int64_t>((secs / 60) % 60);
  out.seconds = static_cast<std::int64_t>(secs % 60);
  return out;
}

std::int64_t timecode_to_frames(const TimecodeFields& fields, FrameRate fr) {
  const i128 fps = std::max<std::uint32_t>(nominal_fps(fr), 1);
  const i128 minutes = wide::add(wide::mul(fields.hours, 60), fields.minutes);
  const i128 seconds = wide::add(wide::mul(minutes, 60), fields.seconds);
  i128 total = wide::add(wide::mul(fps, seconds), fields.frames);
  if (is_drop_frame(fr))
    total = wide::sub(total, wide::mul(dropped_frames_per_minute(fr), minutes - minutes / 10));
  if (fields.negative) total = wide::sub(0, total);
  return wide::saturate(total);
}

std::int64_t timecode_to_samples(const TimecodeFields& fields, FrameRate fr, std::uint32_t rate) {
  return frames_to_samples(fr, timecode_to_frames(fields, fr), rate);
}

}  // namespace tessaphon::time
