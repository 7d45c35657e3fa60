// `midi read`, `midi write` and `midi score`: the MIDI file reader and writer and the score
// writers driven from the command line, with documents as JSON.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "areas.hpp"
#include "tessaphon/midi/score.hpp"
#include "tessaphon/midi/smf.hpp"
#include "tessaphon/tssn/document.hpp"
#include "tessaphon/tssn/sequence.hpp"

namespace tessaphon::tool {
namespace {

using Json = nlohmann::ordered_json;

int fail(const std::string& sentence) {
  std::fprintf(stderr, "%s\n", sentence.c_str());
  return 1;
}

std::optional<std::vector<std::uint8_t>> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Writes the whole output or, on a failure, leaves no file behind.
bool write_bytes(const std::string& path, const void* data, std::size_t size) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out && out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)) && out.flush()) return true;
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return false;
}

Json file_json(const midi::SmfFile& file) {
  Json tracks = Json::array();
  for (const auto& t : file.tracks) {
    tracks.push_back({{"name", t.name}, {"sequence", Json::parse(tssn::to_json_text(t.sequence))}});
  }
  Json tempos = Json::array(), meters = Json::array(), markers = Json::array(), keys = Json::array();
  for (const auto& t : file.tempos) tempos.push_back({{"tick", t.tick}, {"bpm", t.bpm}});
  for (const auto& m : file.meters) meters.push_back({{"tick", m.tick}, {"numerator", m.numerator}, {"denominator", m.denominator}});
  for (const auto& m : file.markers) markers.push_back({{"tick", m.tick}, {"text", m.text}});
  for (const auto& k : file.keys) keys.push_back({{"tick", k.tick}, {"sharps", k.sharps}, {"minor", k.minor}});
  return {{"tracks", tracks}, {"tempos", tempos}, {"meters", meters}, {"markers", markers}, {"keys", keys}, {"format", file.format}};
}

int run_read(std::span<const std::string_view> args) {
  const bool lenient = !args.empty() && args[0] == "--lenient";
  if (args.size() != (lenient ? 2u : 1u)) return fail("Usage: tessaphon-tool midi read [--lenient] FILE.");
  const std::string path(args.back());
  const auto bytes = read_bytes(path);
  if (!bytes) return fail("Cannot read \"" + path + "\".");
  std::vector<std::string> warnings;
  const auto read = midi::read_smf(*bytes, lenient ? &warnings : nullptr);
  if (!read) return fail(midi::smf_error_message(read.error()));
  const Json out = {{"file", file_json(read->file)},
                    {"instruments", read->instruments},
                    {"end_tick", read->end_tick},
                    {"truncated", read->truncated},
                    {"warnings", warnings}};
  std::printf("%s\n", out.dump(2).c_str());
  return 0;
}

// Reads one field of a record, refusing a missing field or a value of another kind or range.
template <class T>
T field(const Json& object, const char* name, const std::string& where) {
  if (!object.is_object() || !object.contains(name)) throw std::runtime_error(where + " has no \"" + name + "\".");
  const Json& v = object.at(name);
  const auto wrong = [&] { return std::runtime_error(where + ": \"" + std::string(name) + "\" is out of range or of the wrong kind."); };
  if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) throw wrong();
    return v.get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) throw wrong();
    return v.get<std::string>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (v.is_null()) return std::numeric_limits<T>::quiet_NaN();  // how JSON carries a NaN
    if (!v.is_number()) throw wrong();
    return v.get<T>();
  } else {
    if (!v.is_number_integer()) throw wrong();
    if (v.is_number_unsigned()) {
      const auto n = v.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) throw wrong();
      return static_cast<T>(n);
    }
    const auto n = v.get<std::int64_t>();
    if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (n > 0 && static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
      throw wrong();
    }
    return static_cast<T>(n);
  }
}

const Json& list(const Json& object, const char* name, const std::string& where = "The document") {
  if (!object.is_object() || !object.contains(name) || !object.at(name).is_array()) {
    throw std::runtime_error(where + " has no list \"" + std::string(name) + "\".");
  }
  return object.at(name);
}

midi::SmfFile file_from_json(const Json& j) {
  midi::SmfFile file;
  for (const Json& t : list(j, "tracks")) {
    midi::SmfTrack track;
    track.name = field<std::string>(t, "name", "A track");
    if (!t.contains("sequence")) throw std::runtime_error("A track has no \"sequence\".");
    auto sequence = tssn::from_json_text<midi::Sequence>(t.at("sequence").dump());
    if (!sequence) throw std::runtime_error("The sequence of a track does not read: " + sequence.error().display() + ".");
    track.sequence = std::move(*sequence);
    file.tracks.push_back(std::move(track));
  }
  for (const Json& t : list(j, "tempos")) file.tempos.push_back({field<std::int64_t>(t, "tick", "A tempo"), field<double>(t, "bpm", "A tempo")});
  for (const Json& m : list(j, "meters")) {
    file.meters.push_back({field<std::int64_t>(m, "tick", "A meter"), field<std::uint8_t>(m, "numerator", "A meter"),
                           field<std::uint8_t>(m, "denominator", "A meter")});
  }
  for (const Json& m : list(j, "markers")) file.markers.push_back({field<std::int64_t>(m, "tick", "A marker"), field<std::string>(m, "text", "A marker")});
  for (const Json& k : list(j, "keys")) {
    file.keys.push_back({field<std::int64_t>(k, "tick", "A key"), field<std::int8_t>(k, "sharps", "A key"), field<bool>(k, "minor", "A key")});
  }
  file.format = field<std::uint16_t>(j, "format", "The document");
  return file;
}

std::optional<Json> read_json_file(const std::string& path, std::string& error) {
  const auto bytes = read_bytes(path);
  if (!bytes) {
    error = "Cannot read \"" + path + "\".";
    return std::nullopt;
  }
  Json j = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (j.is_discarded()) {
    error = "\"" + path + "\" is not JSON.";
    return std::nullopt;
  }
  return j;
}

int run_write(std::span<const std::string_view> args) {
  if (args.size() != 2) return fail("Usage: tessaphon-tool midi write IN OUT.");
  std::string error;
  const auto j = read_json_file(std::string(args[0]), error);
  if (!j) return fail(error);
  midi::SmfFile file;
  try {
    file = file_from_json(*j);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  const auto bytes = midi::write_smf(file);
  if (!bytes) return fail(midi::smf_error_message(bytes.error()));
  if (!write_bytes(std::string(args[1]), bytes->data(), bytes->size())) return fail("Cannot write \"" + std::string(args[1]) + "\".");
  return 0;
}

std::vector<std::uint8_t> byte_list(const Json& object, const char* name, const std::string& where) {
  if (!object.contains(name) || !object.at(name).is_array()) throw std::runtime_error(where + " has no list \"" + std::string(name) + "\".");
  std::vector<std::uint8_t> bytes;
  for (const Json& v : object.at(name)) {
    if (!v.is_number_unsigned() || v.get<std::uint64_t>() > 255) {
      throw std::runtime_error(where + ": \"" + std::string(name) + "\" holds something other than a byte.");
    }
    bytes.push_back(static_cast<std::uint8_t>(v.get<std::uint64_t>()));
  }
  return bytes;
}

std::vector<midi::ScorePart> parts_from_json(const Json& j) {
  std::vector<midi::ScorePart> parts;
  for (const Json& p : list(j, "parts")) {
    midi::ScorePart part;
    part.name = field<std::string>(p, "name", "A part");
    part.bass_clef = field<bool>(p, "bass_clef", "A part");
    for (const Json& m : list(p, "measures", "A part")) {
      midi::ScoreMeasure measure;
      measure.beats = field<std::uint32_t>(m, "beats", "A measure");
      measure.beat_type = field<std::uint32_t>(m, "beat_type", "A measure");
      for (const Json& e : list(m, "events", "A measure")) {
        measure.events.push_back(midi::ScoreEvent{byte_list(e, "pitches", "An event"), byte_list(e, "tie_start", "An event"),
                                                  byte_list(e, "tie_stop", "An event"),
                                                  field<std::uint32_t>(e, "sixteenths", "An event")});
      }
      part.measures.push_back(std::move(measure));
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

midi::ScoreMeta meta_from_json(const Json& j) {
  if (!j.contains("meta")) throw std::runtime_error("The document has no \"meta\".");
  const Json& m = j.at("meta");
  return midi::ScoreMeta{field<std::string>(m, "software", "The meta"), field<std::string>(m, "title", "The meta"),
                         field<std::string>(m, "composer", "The meta"), field<std::uint32_t>(m, "bars_per_system", "The meta"),
                         field<bool>(m, "show_part_names", "The meta")};
}

int run_score(std::span<const std::string_view> args) {
  if (args.size() != 3 || (args[0] != "svg" && args[0] != "musicxml")) {
    return fail("Usage: tessaphon-tool midi score svg|musicxml IN OUT.");
  }
  std::string error;
  const auto j = read_json_file(std::string(args[1]), error);
  if (!j) return fail(error);
  std::vector<midi::ScorePart> parts;
  midi::ScoreMeta meta;
  std::size_t max_bytes = midi::kScoreMaxBytes;
  try {
    meta = meta_from_json(*j);
    parts = parts_from_json(*j);
    if (j->contains("max_bytes")) max_bytes = field<std::size_t>(*j, "max_bytes", "The document");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  const auto text = args[0] == "svg" ? midi::export_score_svg(parts, meta, max_bytes)
                                     : midi::export_score_musicxml(parts, meta, max_bytes);
  if (!text) return fail(text.error());
  if (!write_bytes(std::string(args[2]), text->data(), text->size())) return fail("Cannot write \"" + std::string(args[2]) + "\".");
  return 0;
}

}  // namespace

int run_midi(std::span<const std::string_view> args) {
  const std::string_view usage = "Usage: tessaphon-tool midi read [--lenient] FILE | write IN OUT | score svg|musicxml IN OUT.";
  if (args.empty()) return fail(std::string(usage));
  const auto rest = args.subspan(1);
  if (args[0] == "read") return run_read(rest);
  if (args[0] == "write") return run_write(rest);
  if (args[0] == "score") return run_score(rest);
  return fail(std::string(usage));
}

}  // namespace tessaphon::tool
