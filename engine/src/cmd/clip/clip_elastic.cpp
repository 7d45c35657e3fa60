#include "tessaphon/engine/cmd/clip/clip_elastic.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/clip/clip_stretch_render.hpp"
#include "tessaphon/engine/cmd/track/clip_replace.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::string_view kElasticCommand = "clip.elastic_properties";

struct WarpOriginal {
  std::uint64_t source = 0;
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

std::string warp_key(std::uint64_t clip, std::string_view field) {
  return "elastic." + std::to_string(clip) + "." + std::string(field);
}

std::int64_t saturated_i64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::uint64_t saturated_u64(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

// The audio the clip played before its first rendered stretch, when all of it is stored and the
// source is still in the session.
std::optional<WarpOriginal> stored_original(const tssn::Session& session, std::uint64_t clip) {
  const auto& values = session.edit.values;
  const auto src = values.find(warp_key(clip, "src"));
  const auto off = values.find(warp_key(clip, "off"));
  const auto len = values.find(warp_key(clip, "len"));
  if (src == values.end() || off == values.end() || len == values.end()) return std::nullopt;
  const WarpOriginal original{saturated_u64(src->second), saturated_i64(off->second), saturated_i64(len->second)};
  if (std::ranges::none_of(session.sources, [&](const tssn::Source& s) { return s.id == original.source; }))
    return std::nullopt;
  return original;
}

void play_original(tssn::Clip& clip, const WarpOriginal& original) {
  clip.content.kind = tssn::ClipContent::Kind::Audio;
  clip.content.source = original.source;
  clip.content.offset = original.offset;
  clip.length = std::max<std::int64_t>(original.length, 1);
  clip.stretch = 1.0;
}

void hold_fades(tssn::Clip& clip) {
  clip.fade_in.len = std::clamp<std::int64_t>(clip.fade_in.len, 0, clip.length);
  clip.fade_out.len = std::clamp<std::int64_t>(clip.fade_out.len, 0, clip.length);
}

bool renders_stretch(const tssn::Track& track) {
  return track.elastic.has_value() && *track.elastic != "varispeed";
}

std::int64_t stretched_length(std::int64_t length, double ratio) {
  const double q = std::round(static_cast<double>(length) * ratio);
  if (std::isnan(q)) return 1;
  if (q >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return std::max<std::int64_t>(static_cast<std::int64_t>(q), 1);
}

}  // namespace

std::expected<Json, CommandError> clip_elastic_properties_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  const double ratio = std::clamp(finite_param_number(params, "ratio").value_or(1.0), 0.05, 20.0);
  tssn::Session& session = engine.session_mut();
  std::uint64_t rendered = 0;
  for (const std::uint64_t id : ids) {
    const auto found = tssn::find_clip_by_id(session, id);
    if (!found) continue;
    const std::uint64_t track_id = found->track;
    tssn::Clip work = *found->clip;
    const bool elastic = renders_stretch(*tssn::find_track(std::as_const(session).tracks, track_id));
    const auto original = stored_original(session, id);
    if (original) play_original(work, *original);
    if (!elastic || work.content.kind != tssn::ClipContent::Kind::Audio) {
      tssn::find_active_clip(session, id)->stretch = ratio;
      continue;
    }
    const std::int64_t target = stretched_length(work.length, ratio);
    auto source = render_stretched_clip(session, kElasticCommand, work, target);
    if (!source) return std::unexpected(source.error());
    if (!*source) continue;
    auto& values = session.edit.values;
    if (!original) {
      values[warp_key(id, "src")] = static_cast<double>(work.content.source);
      values[warp_key(id, "off")] = static_cast<double>(work.content.offset);
      values[warp_key(id, "len")] = static_cast<double>(work.length);
    }
    values[warp_key(id, "ratio")] = ratio;
    work.content.source = **source;
    work.content.offset = 0;
    work.length = target;
    work.stretch = 1.0;
    hold_fades(work);
    replace_clip(session, track_id, id, std::move(work));
    ++rendered;
  }
  return Json{{"ratio", ratio}, {"rendered", rendered}};
}

std::expected<Json, CommandError> clip_remove_warp_command(Engine& engine, const Json& params) {
  const auto ids = resolve_clips(engine, params);
  tssn::Session& session = engine.session_mut();
  std::uint64_t restored = 0;
  for (const std::uint64_t id : ids) {
    const auto original = stored_original(session, id);
    if (tssn::Clip* clip = tssn::find_active_clip(session, id)) {
      clip->stretch = 1.0;
      if (original) {
        play_original(*clip, *original);
        hold_fades(*clip);
        ++restored;
      }
    }
    for (const std::string_view field : {"src", "off", "len", "ratio"}) session.edit.values.erase(warp_key(id, field));
  }
  return Json{{"restored", restored}};
}

}  // namespace tessaphon::engine
