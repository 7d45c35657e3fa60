#include "tessaphon/engine/cmd/query/query_rows.hpp"

#include <cmath>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/engine/session/flag_texts.hpp"

namespace tessaphon::engine {

Json strip_silence_rows(std::span<const KeptRanges> tracks) {
  Json rows = Json::array();
  for (const auto& kept : tracks) {
    Json ranges = Json::array();
    for (const auto& range : kept.ranges) ranges.push_back(Json::array({range.start, range.end}));
    Json row = Json::object();
    add_field(row, "ranges", std::move(ranges));
    add_field(row, "track", kept.track);
    rows.push_back(std::move(row));
  }
  return rows;
}

Json midi_offset_rows(const tssn::Session& session) {
  Json rows = Json::array();
  for (const auto& track : session.tracks) {
    if (track.kind != tssn::TrackKind::Midi && track.kind != tssn::TrackKind::Instrument) continue;
    const auto found = session.edit.values.find(fmt::format("midi.offset.{}", track.id));
    const double offset = found != session.edit.values.end() && std::isfinite(found->second) ? found->second : 0.0;
    Json row = Json::object();
    add_field(row, "name", track.name);
    add_field(row, "offset", offset);
    add_field(row, "track", track.id);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string default_record_folder(const tssn::EditState& edit) {
  return flag_text_get(edit, "disk.root").value_or("Audio Files");
}

Json disk_allocation_rows(const tssn::Session& session, std::string_view default_folder) {
  Json rows = Json::array();
  for (const auto& track : session.tracks) {
    if (track.kind != tssn::TrackKind::Audio) continue;
    Json row = Json::object();
    add_field(row, "name", track.name);
    add_field(row, "path", flag_text_get(session.edit, fmt::format("disk.track.{}", track.id))
                               .value_or(std::string(default_folder)));
    add_field(row, "track", track.id);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tessaphon::engine
