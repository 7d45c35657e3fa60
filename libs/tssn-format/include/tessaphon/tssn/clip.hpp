#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/tssn/sequence.hpp"

namespace tessaphon::tssn {

// Clip operations hold positions within -2^40..2^40 and lengths within 1..2^40 samples.
inline constexpr std::int64_t kPositionLimit = std::int64_t{1} << 40;

enum class FadeShape : std::uint8_t { Linear, EqualPower, SCurve, Exponential, Logarithmic };
std::string_view to_text(FadeShape shape);
// "Equal Power", "S-Curve" ...
std::string_view fade_shape_label(FadeShape shape);
// JSON names and display names in any letter case, with spaces, hyphens and underscores ignored.
std::optional<FadeShape> parse_fade_shape(std::string_view text);

struct Fade {
  std::int64_t len = 0;  // samples; 0 = no fade
  FadeShape shape = FadeShape::EqualPower;
  float curvature = 0.0f;  // -1 .. 1
  friend bool operator==(const Fade&, const Fade&) = default;
};

// What a clip plays: a span of an audio or video source, or its own MIDI sequence.
struct ClipContent {
  enum class Kind : std::uint8_t { Audio, Midi, Video };
  Kind kind = Kind::Audio;
  std::uint64_t source = 0;  // Audio, Video
  std::int64_t offset = 0;   // Audio: source samples; Video: timeline samples
  midi::Sequence sequence;         // Midi
  friend bool operator==(const ClipContent& a, const ClipContent& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Kind::Midi) return a.sequence == b.sequence;
    return a.source == b.source && a.offset == b.offset;
  }
};

// One point of the clip-gain curve: samples from the clip start, decibels added to the gain.
struct GainPoint {
  std::int64_t position = 0;
  float value = 0.0f;
  friend bool operator==(const GainPoint&, const GainPoint&) = default;
};

using Rgb = std::array<std::uint8_t, 3>;

// The defaults are those a read clip takes for absent keys.
struct Clip {
  std::uint64_t id = 0;
  std::string name;
  std::int64_t start = 0;
  std::int64_t length = 1;
  ClipContent content;
  float gain_db = 0.0f;
  std::vector<GainPoint> gain_env;  // ascending by position
  Fade fade_in;
  Fade fade_out;
  bool muted = false;
  bool edit_locked = false;
  bool time_locked = false;
  std::uint8_t rating = 0;
  std::int64_t sync_point = 0;
  std::optional<Rgb> color;
  std::optional<std::uint64_t> auto_name;
  double stretch = 1.0;
  std::optional<std::uint64_t> group;
  std::optional<std::uint64_t> loop_id;
  friend bool operator==(const Clip&, const Clip&) = default;
};

// The envelope's value at `position`; `envelope` must not be empty.
float gain_env_value_at(const std::vector<GainPoint>& envelope, std::int64_t position);

// Brings a read clip into range. The gain envelope is also put in position order (stable), since
// its lookups rely on that order.
void sanitize_clip(Clip& clip);
void clip_set_end(Clip& clip, std::int64_t end);
// Moves the start while the material stays where it was on the timeline.
void clip_trim_start(Clip& clip, std::int64_t new_start);

void write_json(JsonWriter& out, FadeShape shape);
bool read_json(JsonReader& in, FadeShape& shape);
void write_json(JsonWriter& out, const Fade& fade);
bool read_json(JsonReader& in, Fade& fade);
void write_json(JsonWriter& out, const ClipContent& content);
bool read_json(JsonReader& in, ClipContent& content);
void write_json(JsonWriter& out, const Clip& clip);
bool read_json(JsonReader& in, Clip& clip);

// Colours: an array of three integers.
void write_json(JsonWriter& out, const Rgb& color);
bool read_json(JsonReader& in, Rgb& color);

}  // namespace tessaphon::tssn
