// Playback-engine requests, record folders, position readings and sync offsets, kept in the
// session's settings store.
#include "tessaphon/engine/cmd/setup_more/setup_position.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/flag_texts.hpp"
#include "tessaphon/time/frame_rate.hpp"
#include "tessaphon/time/timecode.hpp"
#include "tessaphon/time/timecode_parse.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kBufferSizeKey = "engine.buffer_size";
constexpr std::string_view kDeviceKey = "engine.device";
constexpr std::string_view kDiskRootKey = "disk.root";
constexpr std::string_view kDiskTrackPrefix = "disk.track.";
constexpr std::string_view kDefaultDiskRoot = "Audio Files";
constexpr std::string_view kFeetFramesKey = "feet_frames.start";
constexpr std::int64_t kTimecodeStartLimit = std::int64_t{1} << 40;
constexpr std::int64_t kFeetLimit = 10'000'000;
constexpr std::int64_t kFramesPerFoot = 16;
constexpr double kOffsetFrameLimit = 10'000.0;

CommandError setup_position_refusal(std::string_view command, std::string text) {
  return CommandError::bad_parameters(std::string(command), std::move(text));
}

std::int64_t insertion_point(const tssn::Session& session) { return std::max<std::int64_t>(session.edit.selection.start, 0); }

double samples_per_frame(const tssn::Session& session) {
  const double num = time::frame_rate_num(session.frame_rate);
  const double den = time::frame_rate_den(session.frame_rate);
  return num > 0 ? static_cast<double>(session.sample_rate) * den / num : 0.0;
}

// A stored number as a whole count when it is one that fits, else null.
Json stored_whole_number(const tssn::EditState& edit, std::string_view key) {
  const auto at = edit.values.find(key);
  if (at == edit.values.end()) return nullptr;
  const double v = at->second;
  if (!std::isfinite(v) || v < 0 || v >= 18446744073709551616.0 || std::trunc(v) != v) return nullptr;
  return static_cast<std::uint64_t>(v);
}

std::int64_t saturating_difference(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_sub_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return out;
}

// A whole decimal number with an optional sign, white space trimmed.
std::optional<std::int64_t> whole_number(std::string_view text) { return time::parse_decimal_i64(time::trim_str(text)); }

}  // namespace

SetupOutcome setup_engine_request_command(Engine& engine, const Json& params, std::string_view command) {
  // Both arguments are checked before anything changes, the buffer size first.
  const Json* size = param_get(params, "buffer_size");
  std::uint64_t buffer = 0;  // 0 removes the request
  if (size != nullptr && !size->is_null()) {
    // A fraction, even a whole one such as 512.0, is not a buffer size; a huge unsigned value
    // reads back negative here and is refused with the rest.
    const std::int64_t whole = size->is_number_integer() ? size->get<std::int64_t>() : -1;
    if (whole >= 16 && whole <= 8192)
      buffer = static_cast<std::uint64_t>(whole);
    else
      return std::unexpected(setup_position_refusal(command, "`buffer_size` must be a number in 16..=8192 or null"));
  }
  std::optional<std::optional<std::string>> device;
  if (const Json* name = param_get(params, "device"); name != nullptr) {
    if (name->is_null()) device.emplace(std::nullopt);
    else if (name->is_string()) device.emplace(name->get<std::string>());
    else return std::unexpected(setup_position_refusal(command, "`device` must be a string or null"));
  }
  auto& session = engine.session_mut();
  auto& edit = session.edit;
  if (command == "setup.playback_engine") {
    if (const Json* delay = param_get(params, "delay_compensation"); delay != nullptr && delay->is_boolean())
      edit.delay_compensation = delay->get<bool>();
  }
  if (size != nullptr) {
    if (buffer != 0) edit.values[std::string(kBufferSizeKey)] = static_cast<double>(buffer);
    else if (const auto at = edit.values.find(kBufferSizeKey); at != edit.values.end()) edit.values.erase(at);
  }
  if (device) flag_text_set(edit, kDeviceKey, *device ? std::optional<std::string_view>(**device) : std::nullopt);
  Json result = Json::object();
  add_field(result, "applied", false);
  add_field(result, "bit_depth", tssn::to_text(session.bit_depth));
  add_field(result, "buffer_size", stored_whole_number(edit, kBufferSizeKey));
  add_field(result, "delay_compensation", edit.delay_compensation);
  add_field(result, "device", flag_text_get(edit, kDeviceKey));
  add_field(result, "sample_rate", session.sample_rate);
  return result;
}

SetupOutcome setup_disk_allocation_command(Engine& engine, const Json& params) {
  const auto track = resolve_track_arg(engine, "setup.disk_allocation", params, "track");
  if (!track) return std::unexpected(track.error());
  auto& session = engine.session_mut();
  auto& edit = session.edit;
  if (const Json* path = param_get(params, "path"); path != nullptr && path->is_string()) {
    const std::string key = *track ? std::string(kDiskTrackPrefix) + std::to_string(**track) : std::string(kDiskRootKey);
    flag_text_set(edit, key, path->get_ref<const std::string&>());
  }
  const std::string root = flag_text_get(edit, kDiskRootKey).value_or(std::string(kDefaultDiskRoot));
  Json tracks = Json::array();
  for (const auto& t : session.tracks) {
    if (t.kind != tssn::TrackKind::Audio) continue;
    Json row = Json::object();
    add_field(row, "name", t.name);
    add_field(row, "path", flag_text_get(edit, std::string(kDiskTrackPrefix) + std::to_string(t.id)).value_or(root));
    add_field(row, "track", t.id);
    tracks.push_back(std::move(row));
  }
  Json result = Json::object();
  add_field(result, "root", root);
  add_field(result, "tracks", std::move(tracks));
  return result;
}

SetupOutcome setup_current_timecode_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "setup.current_timecode";
  const auto text = param_str(params, "timecode");
  if (!text) return std::unexpected(setup_position_refusal(kCommand, "`timecode` required (HH:MM:SS:FF)"));
  const auto fields = time::parse_timecode(*text);
  if (!fields) return std::unexpected(setup_position_refusal(kCommand, fields.error().text()));
  auto& session = engine.session_mut();
  const std::int64_t at = insertion_point(session);
  const std::int64_t position = time::timecode_to_samples(*fields, session.frame_rate, session.sample_rate);
  session.timecode_start = std::clamp(saturating_difference(position, at), -kTimecodeStartLimit, kTimecodeStartLimit);
  Json result = Json::object();
  add_field(result, "at", at);
  add_field(result, "timecode_start", session.timecode_start);
  return result;
}

SetupOutcome setup_current_feet_frames_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "setup.current_feet_frames";
  const auto text = param_str(params, "feet_frames");
  if (!text) return std::unexpected(setup_position_refusal(kCommand, "`feet_frames` required (F+FF)"));
  const std::string_view reading = *text;
  const auto plus = reading.find('+');
  if (plus == std::string_view::npos) return std::unexpected(setup_position_refusal(kCommand, "use F+FF, e.g. 12+08"));
  const auto feet = whole_number(reading.substr(0, plus));
  if (!feet) return std::unexpected(setup_position_refusal(kCommand, "bad feet"));
  const auto frames = whole_number(reading.substr(plus + 1));
  if (!frames) return std::unexpected(setup_position_refusal(kCommand, "bad frames"));
  if (*feet < 0 || *feet > kFeetLimit || *frames < 0 || *frames >= kFramesPerFoot)
    return std::unexpected(setup_position_refusal(kCommand, "feet must be 0.. and frames 0..15"));
  auto& session = engine.session_mut();
  const std::int64_t here = time::samples_to_frames(session.frame_rate, insertion_point(session), session.sample_rate);
  const double start = static_cast<double>(*feet * kFramesPerFoot + *frames - here);
  session.edit.values[std::string(kFeetFramesKey)] = start;
  Json result = Json::object();
  add_field(result, "feet_frames_start", start);
  return result;
}

SetupOutcome setup_sample_offset_command(Engine& engine, const Json& params, std::string_view key) {
  auto& session = engine.session_mut();
  auto& edit = session.edit;
  const double frame = samples_per_frame(session);
  const auto finite_number = [&](std::string_view name) -> std::optional<double> {
    const Json* value = param_get(params, name);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    const double number = value->get<double>();
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
  };
  if (const auto frames = finite_number("frames"))
    edit.values[std::string(key)] = std::round(std::clamp(*frames, -kOffsetFrameLimit, kOffsetFrameLimit) * frame);
  if (const auto samples = finite_number("samples")) {
    const double hour = static_cast<double>(session.sample_rate) * 3600.0;
    edit.values[std::string(key)] = std::round(std::clamp(*samples, -hour, hour));
  }
  const auto at = edit.values.find(key);
  const double stored = at != edit.values.end() && std::isfinite(at->second) ? at->second : 0.0;
  Json result = Json::object();
  add_field(result, "frames", stored / std::max(frame, 1e-9));
  add_field(result, "samples", stored);
  return result;
}

}  // namespace tessaphon::engine
