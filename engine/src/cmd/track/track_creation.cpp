#include "tessaphon/engine/cmd/track/track_creation.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/track/folder_tree.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/inspect/plugin_records.hpp"
#include "tessaphon/engine/session/default_inputs.hpp"
#include "tessaphon/tssn/channel_format.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kNewCommand = "track.new";
constexpr std::string_view kDefaultInstrument = "subtractive_synth";

// One row of the request, read and checked.
struct NewTrackRow {
  std::int64_t count = 1;
  tssn::TrackKind kind = tssn::TrackKind::Audio;
  tssn::ChannelFormat format;
  std::optional<std::string> name;
  std::optional<bool> ticks;
  std::optional<std::string> instrument;
};

tssn::ChannelFormat default_format(tssn::TrackKind kind) {
  switch (kind) {
    case tssn::TrackKind::Aux:
    case tssn::TrackKind::Master:
    case tssn::TrackKind::Instrument:
    case tssn::TrackKind::Folder:
      return {tssn::ChannelVariant::Stereo};
    default:
      return {tssn::ChannelVariant::Mono};
  }
}

// A number of tracks: integers as they are, fractions rounded half away from zero, a value that
// is not finite or not a number 1; then held within 1 ... 128.
std::int64_t row_count(const Json& row) {
  const Json* count = param_get(row, "count");
  if (count == nullptr || !count->is_number()) return 1;
  std::int64_t n = 1;
  if (count->is_number_unsigned()) {
    const auto value = count->get<std::uint64_t>();
    n = value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            ? std::numeric_limits<std::int64_t>::max()
            : static_cast<std::int64_t>(value);
  } else if (count->is_number_integer()) {
    n = count->get<std::int64_t>();
  } else {
    const double value = count->get<double>();
    n = std::isfinite(value) ? base::round_to_i64(value) : 1;
  }
  return std::clamp<std::int64_t>(n, 1, kMaxNewTracks);
}

std::expected<NewTrackRow, CommandError> read_row(const Json& row) {
  NewTrackRow read;
  read.count = row_count(row);
  if (const auto kind = param_str(row, "kind")) {
    const auto parsed = tssn::parse_track_kind(*kind);
    if (!parsed) {
      return std::unexpected(
          CommandError::bad_parameters(std::string(kNewCommand), "unknown kind `" + std::string(*kind) + "`"));
    }
    read.kind = *parsed;
  }
  read.format = default_format(read.kind);
  if (const auto format = param_str(row, "format")) {
    const auto parsed = tssn::parse_channel_format(*format);
    if (!parsed) {
      return std::unexpected(CommandError::bad_parameters(
          std::string(kNewCommand), "unknown format `" + std::string(*format) + "`"));
    }
    read.format = *parsed;
  }
  if (const auto name = param_str(row, "name")) read.name = std::string(*name);
  if (const auto timebase = param_str(row, "timebase")) read.ticks = *timebase == "ticks";
  if (const auto instrument = param_str(row, "instrument")) read.instrument = std::string(*instrument);
  return read;
}

CommandError rows_error(std::string sentence) {
  return CommandError::bad_parameters(std::string(kNewCommand), std::move(sentence));
}

// The rows of the request: the `rows` array checked as a whole, or the argument object itself.
std::expected<std::vector<NewTrackRow>, CommandError> read_rows(const Json& params) {
  const Json* rows = param_get(params, "rows");
  if (rows == nullptr) {
    auto row = read_row(params);
    if (!row) return std::unexpected(std::move(row.error()));
    return std::vector<NewTrackRow>{std::move(*row)};
  }
  if (!rows->is_array()) return std::unexpected(rows_error("`rows` must be an array"));
  if (rows->empty() || rows->size() > static_cast<std::size_t>(kMaxNewTracks))
    return std::unexpected(rows_error("`rows` must contain 1\u2013128 rows"));
  std::int64_t total = 0;
  for (const Json& row : *rows) {
    if (!row.is_object() || row.contains("rows"))
      return std::unexpected(rows_error("each row must be an object without nested rows"));
    total = base::saturating_add(total, row_count(row));
  }
  if (total > kMaxNewTracks)
    return std::unexpected(rows_error("a single creation is limited to 128 tracks"));
  std::vector<NewTrackRow> read;
  for (const Json& row : *rows) {
    auto one = read_row(row);
    if (!one) return std::unexpected(std::move(one.error()));
    read.push_back(std::move(*one));
  }
  return read;
}

// Adds one track of `row` with everything a new track of its kind gets.
std::expected<std::uint64_t, std::string> add_row_track(tssn::Session& session, const NewTrackRow& row) {
  const auto id = tssn::add_track(session, row.kind, row.format, row.name);
  if (!id) return id;
  assign_default_input(session, *id);
  tssn::Track* track = session.tracks.find_if([&](const tssn::Track& t) { return t.id == *id; });
  if (row.ticks) track->ticks_timebase = *row.ticks;
  if (row.kind == tssn::TrackKind::Instrument) {
    track->instrument = insert_with_factory_default(row.instrument.value_or(std::string(kDefaultInstrument)));
  }
  if (row.kind == tssn::TrackKind::Folder) {
    const std::string bus_name = unique_bus_name(session.busses, track->name + " Bus");
    const auto bus = tssn::ensure_bus(session, bus_name, track->format);
    if (!bus) return std::unexpected(bus.error());
    // The bus may have moved the track list's storage; look the track up again.
    track = session.tracks.find_if([&](const tssn::Track& t) { return t.id == *id; });
    track->mixer.input = tssn::OutputTarget::to_bus(*bus);
  }
  return id;
}

}  // namespace

TrackOutcome track_new_command(Engine& engine, const Json& params) {
  auto rows = read_rows(params);
  if (!rows) return std::unexpected(std::move(rows.error()));
  tssn::Session& session = engine.session_mut();
  std::vector<std::uint64_t> created;
  for (const NewTrackRow& row : *rows) {
    for (std::int64_t n = 0; n < row.count; ++n) {
      const auto id = add_row_track(session, row);
      if (!id) return std::unexpected(CommandError::bad_parameters(std::string(kNewCommand), id.error()));
      created.push_back(*id);
    }
  }
  session.edit.selected_tracks = created;
  Json answer = Json::object();
  add_field(answer, "tracks", std::span<const std::uint64_t>(created));
  return answer;
}

}  // namespace tessaphon::engine
