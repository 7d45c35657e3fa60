#pragma once
// The AAF import plan as a preview hands it out and the import takes it back: read from a JSON
// value by the session reader's rules (objects or arrays in field order, unknown keys skipped);
// and the label that names a composition when the file holds more than one.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

// numerator / denominator.
struct Rational {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
  friend bool operator==(const Rational&, const Rational&) = default;
};

struct TimecodeRate {
  Rational rate;
  bool drop = false;
  friend bool operator==(const TimecodeRate&, const TimecodeRate&) = default;
};

struct Media {
  std::string key;  // how clips name this media
  std::string name;
  std::string path;
  std::uint16_t channels = 0;
  std::uint64_t frames = 0;
  std::uint32_t sample_rate = 0;
  friend bool operator==(const Media&, const Media&) = default;
};

struct ImportClip {
  std::string name;
  std::string source;  // a `Media` key
  Rational start;
  Rational end;
  Rational offset;
  friend bool operator==(const ImportClip&, const ImportClip&) = default;
};

struct ImportTrack {
  std::string name;
  std::uint16_t channels = 0;
  std::vector<ImportClip> clips;
  friend bool operator==(const ImportTrack&, const ImportTrack&) = default;
};

struct Plan {
  std::uint32_t schema_version = 0;
  std::string name;
  std::uint32_t sample_rate = 0;
  Rational timecode_start;
  std::optional<TimecodeRate> frame_rate;
  std::vector<Media> sources;
  std::vector<ImportTrack> tracks;
  std::vector<std::string> warnings;
  friend bool operator==(const Plan&, const Plan&) = default;
};

// The reader's standard texts on failure ("missing field `name`", "invalid length 1, expected
// tuple struct Rational with 2 elements", ...).
std::expected<Plan, std::string> plan_from_json(const Json& value);
std::expected<TimecodeRate, std::string> timecode_rate_from_json(const Json& value);
std::expected<Media, std::string> media_from_json(const Json& value);
std::expected<ImportTrack, std::string> import_track_from_json(const Json& value);
std::expected<ImportClip, std::string> import_clip_from_json(const Json& value);

// "(<name>, <MobID>)" for one AAF composition; an empty name when it has none.
std::string aaf_record_label(std::optional<std::string_view> name, std::string_view mob_id);

}  // namespace tessaphon::engine
