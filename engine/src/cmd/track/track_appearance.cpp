#include "tessaphon/engine/cmd/track/track_appearance.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/cmd/track/folder_tree.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/target_gathering.hpp"
#include "tessaphon/engine/inspect/enum_json.hpp"
#include "tessaphon/engine/session/track_lists.hpp"
#include "tessaphon/tssn/automation_text.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/tssn/truncate.hpp"

namespace tessaphon::engine {

namespace {

using HeightKind = tssn::TrackHeight::Kind;

// The presets from shortest to tallest, with their heights in points.
constexpr std::array<std::pair<HeightKind, std::uint16_t>, 7> kHeightPresets = {{
    {HeightKind::Micro, 16},
    {HeightKind::Mini, 24},
    {HeightKind::Small, 46},
    {HeightKind::Medium, 88},
    {HeightKind::Large, 132},
    {HeightKind::Jumbo, 220},
    {HeightKind::Extreme, 440},
}};
constexpr std::uint16_t kLowestHeight = 16;
constexpr std::uint16_t kHighestHeight = 440;

// The lane views that are not automation parameters; letter case counts.
constexpr std::string_view kPlainViews[] = {"waveform", "blocks",    "notes",
                                            "regions",  "clip_gain", "playlists"};

// The height `params` asks for: points (a preset when they match one) or a preset word.
std::optional<tssn::TrackHeight> requested_height(const Json& params) {
  const Json* height = param_get(params, "height");
  if (height == nullptr) return std::nullopt;
  if (height->is_string()) return tssn::parse_height_preset(height->get<std::string>());
  if (!height->is_number()) return std::nullopt;
  const auto value = static_cast<float>(height->get<double>());
  const float held = std::isnan(value) ? static_cast<float>(kLowestHeight)
                                       : std::clamp(value, static_cast<float>(kLowestHeight),
                                                    static_cast<float>(kHighestHeight));
  const auto points = static_cast<std::uint16_t>(base::round_to_i64(held));
  for (const auto& [kind, preset] : kHeightPresets) {
    if (preset == points) return tssn::TrackHeight{kind, 0};
  }
  return tssn::TrackHeight{HeightKind::Custom, points};
}

// The height a step starts from, in points.
std::uint32_t height_step_base(const tssn::TrackHeight& height) {
  switch (height.kind) {
    case HeightKind::Custom:
      return std::clamp<std::uint32_t>(height.points, kLowestHeight, kHighestHeight);
    case HeightKind::Fit:
      return std::max<std::uint32_t>(height.points, kLowestHeight);
    default:
      return height.height();
  }
}

std::optional<HeightKind> stepped_preset(const tssn::TrackHeight& height, bool taller) {
  const std::uint32_t from = height_step_base(height);
  if (taller) {
    for (const auto& [kind, points] : kHeightPresets) {
      if (points > from) return kind;
    }
    return std::nullopt;
  }
  for (auto it = kHeightPresets.rbegin(); it != kHeightPresets.rend(); ++it) {
    if (it->second < from) return it->first;
  }
  return std::nullopt;
}

TrackOutcome step_height(Engine& engine, const Json& params, std::string_view command, bool taller) {
  const auto targets = resolve_tracks(engine, command, params);
  if (!targets) return std::unexpected(targets.error());
  const auto& tracks = engine.session().tracks;
  std::vector<std::pair<std::size_t, HeightKind>> changes;
  for (const std::size_t at : track_indices(engine.session(), *targets)) {
    const tssn::TrackHeight& height = tracks[at].height;
    const auto preset = stepped_preset(height, taller);
    if (preset && *preset != height.kind) changes.emplace_back(at, *preset);
  }
  if (!changes.empty()) {
    tssn::Session& session = engine.session_mut();
    for (const auto& [at, kind] : changes) session.tracks[at].height.kind = kind;
  }
  Json answer = Json::object();
  add_field(answer, "changed", static_cast<std::uint64_t>(changes.size()));
  return answer;
}

std::optional<tssn::Rgb> requested_color(const Json& params) {
  const Json* color = param_get(params, "color");
  if (color == nullptr) return std::nullopt;
  if (const auto index = json_id(*color)) return tssn::kTrackPalette[*index % tssn::kTrackPalette.size()];
  if (!color->is_array() || color->size() != 3) return std::nullopt;
  tssn::Rgb rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto part = json_id((*color)[i]);
    rgb[i] = static_cast<std::uint8_t>(std::min<std::uint64_t>(part.value_or(0), 255));
  }
  return rgb;
}

}  // namespace

TrackOutcome track_rename_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.rename";
  const auto id = required_track_arg(engine, kCommand, params);
  if (!id) return std::unexpected(id.error());
  const auto given = param_str(params, "name");
  const std::string_view trimmed = given ? base::trim_unicode_whitespace(*given) : std::string_view{};
  if (trimmed.empty()) return std::unexpected(track_error(kCommand, "`name` required"));
  std::string name(trimmed);
  tssn::truncate_to_chars(name, kTrackNameLimit);

  const tssn::Session& current = engine.session();
  const auto at = track_position(current.tracks, *id);
  const bool taken = std::any_of(current.tracks.begin(), current.tracks.end(), [&](const tssn::Track& t) {
    return t.id != *id && t.name == name;
  });
  if (taken) return std::unexpected(track_error(kCommand, "a track named `" + name + "` already exists"));
  if (!at) return std::unexpected(track_error(kCommand, "unknown track"));
  const tssn::Track& track = current.tracks[*at];
  const auto bus = track.kind == tssn::TrackKind::Folder ? folder_bus(track) : std::nullopt;
  const std::string bus_name = unique_bus_name(current.busses, name + " Bus", bus);

  Json answer = Json::object();
  add_field(answer, "name", name);
  const auto current_bus = bus ? std::find_if(current.busses.begin(), current.busses.end(),
                                              [&](const tssn::Bus& b) { return b.id == *bus; })
                               : current.busses.end();
  const bool bus_in_step = !bus || current_bus == current.busses.end() || current_bus->name == bus_name;
  if (track.name == name && bus_in_step) return answer;

  tssn::Session& session = engine.session_mut();
  session.tracks[*at].name = name;
  if (bus) {
    for (tssn::Bus& b : session.busses) {
      if (b.id == *bus) b.name = bus_name;
    }
  }
  return answer;
}

TrackOutcome track_comments_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.comments";
  const auto id = required_track_arg(engine, kCommand, params);
  if (!id) return std::unexpected(id.error());
  const std::string comments(param_str(params, "comments").value_or(""));
  tssn::Session& session = engine.session_mut();
  if (const auto at = track_position(std::as_const(session.tracks), *id)) session.tracks[*at].comments = comments;
  return Json::object();
}

TrackOutcome track_height_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.height";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  const auto height = requested_height(params);
  if (!height) return std::unexpected(track_error(kCommand, "unknown height"));
  const auto places = track_indices(engine.session(), *targets);
  tssn::Session& session = engine.session_mut();
  for (const std::size_t at : places) session.tracks[at].height = *height;
  Json answer = Json::object();
  add_field(answer, "height", track_height_to_json(*height));
  return answer;
}

TrackOutcome track_height_up_command(Engine& engine, const Json& params) {
  return step_height(engine, params, "track.height_up", true);
}

TrackOutcome track_height_down_command(Engine& engine, const Json& params) {
  return step_height(engine, params, "track.height_down", false);
}

TrackOutcome track_view_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.view";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  const auto view = param_str(params, "view");
  if (!view) return std::unexpected(track_error(kCommand, "`view` required"));
  const bool plain = std::find(std::begin(kPlainViews), std::end(kPlainViews), *view) != std::end(kPlainViews);
  if (!plain && !tssn::parse_auto_param(*view))
    return std::unexpected(track_error(kCommand, "unknown view `" + std::string(*view) + "`"));
  const auto places = track_indices(engine.session(), *targets);
  tssn::Session& session = engine.session_mut();
  for (const std::size_t at : places) session.tracks[at].view = std::string(*view);
  Json answer = Json::object();
  add_field(answer, "view", *view);
  return answer;
}

TrackOutcome track_color_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.color";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  const auto color = requested_color(params);
  if (!color) return std::unexpected(track_error(kCommand, "`color` must be [r,g,b] or a palette index"));
  const auto places = track_indices(engine.session(), *targets);
  tssn::Session& session = engine.session_mut();
  for (const std::size_t at : places) session.tracks[at].color = *color;
  Json answer = Json::object();
  answer["color"] = Json::array({(*color)[0], (*color)[1], (*color)[2]});
  return answer;
}

}  // namespace tessaphon::engine
