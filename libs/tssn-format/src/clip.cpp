#include "tessaphon/tssn/clip.hpp"

#include <algorithm>
#include <cmath>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"
#include "tessaphon/tssn/truncate.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kShapeNames[] = {"Linear", "EqualPower", "SCurve", "Exponential", "Logarithmic"};
constexpr std::string_view kShapeLabels[] = {"Linear", "Equal Power", "S-Curve", "Exponential", "Logarithmic"};
constexpr std::string_view kContentNames[] = {"Audio", "Midi", "Video"};

std::int64_t clamp_position(std::int64_t v) { return std::clamp(v, -kPositionLimit, kPositionLimit); }
std::int64_t clamp_length(std::int64_t v) { return std::clamp<std::int64_t>(v, 1, kPositionLimit); }

void clamp_fade_len(Fade& fade, std::int64_t length) { fade.len = std::clamp<std::int64_t>(fade.len, 0, length); }

std::string fold_shape_text(std::string_view text, bool drop_underscore) {
  std::string out;
  for (const char c : base::ascii_lower(text)) {
    if (c == ' ' || c == '-' || (drop_underscore && c == '_')) continue;
    out += c;
  }
  return out;
}

using Rule = JsonReader::FieldRule;

struct Body {
  std::uint64_t source = 0;
  std::int64_t offset = 0;
  midi::Sequence sequence;
};

constexpr JsonReader::Field<Body> kMediaFields[] = {
    {"source", Rule::Required, [](JsonReader& r, Body& b) { return r.read_u64(b.source); }},
    {"offset", Rule::Required, [](JsonReader& r, Body& b) { return r.read_i64(b.offset); }},
};
constexpr JsonReader::Record<Body> kAudioBody{"struct variant ClipContent::Audio",
                                              "struct variant ClipContent::Audio with 2 elements", kMediaFields};
constexpr JsonReader::Record<Body> kVideoBody{"struct variant ClipContent::Video",
                                              "struct variant ClipContent::Video with 2 elements", kMediaFields};
constexpr JsonReader::Field<Body> kMidiFields[] = {
    {"sequence", Rule::Required, [](JsonReader& r, Body& b) { return read_json(r, b.sequence); }},
};
constexpr JsonReader::Record<Body> kMidiBody{"struct variant ClipContent::Midi",
                                             "struct variant ClipContent::Midi with 1 element", kMidiFields};

constexpr JsonReader::Field<Fade> kFadeFields[] = {
    {"len", Rule::Required, [](JsonReader& r, Fade& f) { return r.read_i64(f.len); }},
    {"shape", Rule::Required, [](JsonReader& r, Fade& f) { return read_json(r, f.shape); }},
    {"curvature", Rule::Default, [](JsonReader& r, Fade& f) { return r.read_f32(f.curvature); }},
};
constexpr JsonReader::Record<Fade> kFade{"struct Fade", "struct Fade with 3 elements", kFadeFields};

bool read_u64_opt(JsonReader& r, std::optional<std::uint64_t>& v) {
  return r.read_optional(v, [](JsonReader& rr, std::uint64_t& n) { return rr.read_u64(n); });
}

bool read_gain_point(JsonReader& r, GainPoint& p) {
  return r.read_pair(
      p.position, p.value, [](JsonReader& rr, std::int64_t& v) { return rr.read_i64(v); },
      [](JsonReader& rr, float& v) { return rr.read_f32(v); });
}

void write_opt_u64(JsonWriter& out, std::string_view key, const std::optional<std::uint64_t>& value) {
  out.key(key);
  if (value) {
    out.value_u64(*value);
  } else {
    out.value_null();
  }
}

constexpr JsonReader::Field<Clip> kClipFields[] = {
    {"id", Rule::Required, [](JsonReader& r, Clip& c) { return r.read_u64(c.id); }},
    {"name", Rule::Required, [](JsonReader& r, Clip& c) { return r.read_string(c.name); }},
    {"start", Rule::Required, [](JsonReader& r, Clip& c) { return r.read_i64(c.start); }},
    {"length", Rule::Required, [](JsonReader& r, Clip& c) { return r.read_i64(c.length); }},
    {"content", Rule::Required, [](JsonReader& r, Clip& c) { return read_json(r, c.content); }},
    {"gain_db", Rule::Default, [](JsonReader& r, Clip& c) { return r.read_f32(c.gain_db); }},
    {"gain_env", Rule::Default, [](JsonReader& r, Clip& c) { return r.read_list(c.gain_env, read_gain_point); }},
    {"fade_in", Rule::Default, [](JsonReader& r, Clip& c) { return read_json(r, c.fade_in); }},
    {"fade_out", Rule::Default, [](JsonReader& r, Clip& c) { return read_json(r, c.fade_out); }},
    {"muted", Rule::Default, [](JsonReader& r, Clip& c) { return r.read_bool(c.muted); }},
    {"edit_locked", Rule::Default, [](JsonReader& r, Clip& c) { return r.read_bool(c.edit_locked); }},
    {"time_locked", Rule::Default, [](JsonReader& r, Clip& c) { return r.read_bool(c.time_locked); }},
    {"rating", Rule::Default, [](JsonReader& r, Clip& c) { return r.read_u8(c.rating); }},
    {"sync_point", Rule::Default, [](JsonReader& r, Clip& c) { return r.read_i64(c.sync_point); }},
    {"color", Rule::Default,
     [](JsonReader& r, Clip& c) { return r.read_optional(c.color, [](JsonReader& rr, Rgb& v) { return read_json(rr, v); }); }},
    {"auto_name", Rule::Default, [](JsonReader& r, Clip& c) { return read_u64_opt(r, c.auto_name); }},
    {"stretch", Rule::Default, [](JsonReader& r, Clip& c) { return r.read_f64(c.stretch); }},
    {"group", Rule::Default, [](JsonReader& r, Clip& c) { return read_u64_opt(r, c.group); }},
    {"loop_id", Rule::Default, [](JsonReader& r, Clip& c) { return read_u64_opt(r, c.loop_id); }},
};
constexpr JsonReader::Record<Clip> kClip{"struct Clip", "struct Clip with 19 elements", kClipFields};

}  // namespace

std::string_view to_text(FadeShape shape) { return kShapeNames[static_cast<std::size_t>(shape)]; }

std::string_view fade_shape_label(FadeShape shape) { return kShapeLabels[static_cast<std::size_t>(shape)]; }

std::optional<FadeShape> parse_fade_shape(std::string_view text) {
  const std::string wanted = fold_shape_text(text, true);
  for (std::size_t i = 0; i < std::size(kShapeLabels); ++i) {
    if (fold_shape_text(kShapeLabels[i], false) == wanted) return static_cast<FadeShape>(i);
  }
  return std::nullopt;
}

float gain_env_value_at(const std::vector<GainPoint>& env, std::int64_t p) {
  if (env.size() == 1 || env.front().position >= p) return env.front().value;
  const auto next = std::find_if(env.begin(), env.end(), [&](const GainPoint& g) { return g.position >= p; });
  if (next == env.end()) return env.back().value;
  const GainPoint& prev = *(next - 1);
  if (next->position <= prev.position) return next->value;
  // Both differences in 128 bits, so no pair of positions overflows before the conversion.
  const auto span = static_cast<float>(static_cast<__int128>(next->position) - prev.position);
  const auto into = static_cast<float>(static_cast<__int128>(p) - prev.position);
  return prev.value + (next->value - prev.value) * into / span;
}

void sanitize_clip(Clip& c) {
  c.start = clamp_position(c.start);
  c.length = clamp_length(c.length);
  c.sync_point = clamp_position(c.sync_point);
  for (GainPoint& g : c.gain_env) g.position = clamp_position(g.position);
  std::stable_sort(c.gain_env.begin(), c.gain_env.end(),
                   [](const GainPoint& a, const GainPoint& b) { return a.position < b.position; });
  if (c.content.kind == ClipContent::Kind::Midi) {
    for (midi::Note& n : c.content.sequence.notes) {
      n.start = clamp_position(n.start);
      n.length = clamp_length(n.length);
    }
    for (midi::CtrlEvent& e : c.content.sequence.ctrls) e.tick = clamp_position(e.tick);
  } else {
    c.content.offset = clamp_position(c.content.offset);
  }
  for (Fade* fade : {&c.fade_in, &c.fade_out}) {
    clamp_fade_len(*fade, c.length);
    fade->curvature = std::isfinite(fade->curvature) ? std::clamp(fade->curvature, -1.0f, 1.0f) : 0.0f;
  }
  truncate_to_chars(c.name, 256);
  if (!std::isfinite(c.gain_db)) c.gain_db = 0.0f;
  if (!(std::isfinite(c.stretch) && c.stretch > 0.0)) c.stretch = 1.0;
}

void clip_set_end(Clip& c, std::int64_t end) {
  std::int64_t e = clamp_position(end);
  e = std::max(e, base::saturating_add(c.start, 1));
  c.length = e > c.start ? std::min(base::saturating_sub(e, c.start), kPositionLimit) : 1;
  if (static_cast<std::uint64_t>(c.sync_point) >= static_cast<std::uint64_t>(c.length)) c.sync_point = 0;
  clamp_fade_len(c.fade_in, c.length);
  clamp_fade_len(c.fade_out, c.length);
}

void clip_trim_start(Clip& c, std::int64_t new_start) {
  const std::int64_t end = base::saturating_add(c.start, c.length);
  std::int64_t s = std::max(new_start, base::saturating_sub(end, kPositionLimit));
  s = std::max(s, -kPositionLimit);
  s = std::min(s, base::saturating_sub(end, 1));
  s = std::min(s, kPositionLimit);
  const std::int64_t delta = base::saturating_sub(s, c.start);
  const double ratio = std::isfinite(c.stretch) && c.stretch > 0.0 ? c.stretch : 1.0;
  switch (c.content.kind) {
    case ClipContent::Kind::Audio:
      if (std::abs(ratio - 1.0) >= 1e-9) {
        c.content.offset = base::saturating_add(c.content.offset,
                                                base::round_to_i64(static_cast<double>(delta) / ratio));
      } else {
        c.content.offset = base::saturating_add(c.content.offset, delta);
      }
      // The offset stays in the range every position of the document keeps.
      c.content.offset = clamp_position(c.content.offset);
      break;
    case ClipContent::Kind::Video:
      c.content.offset = clamp_position(base::saturating_add(c.content.offset, delta));
      break;
    case ClipContent::Kind::Midi:
      break;
  }
  c.length = clamp_length(base::saturating_sub(c.length, delta));
  c.start = s;
  if (c.sync_point != 0) {
    const std::int64_t v = base::saturating_sub(c.sync_point, delta);
    c.sync_point = v >= 0 && v < c.length ? v : 0;
  }
  clamp_fade_len(c.fade_in, c.length);
  clamp_fade_len(c.fade_out, c.length);
  auto& env = c.gain_env;
  const bool some_before = std::any_of(env.begin(), env.end(), [&](const GainPoint& g) { return g.position < delta; });
  if (some_before) {
    const bool one_at = std::any_of(env.begin(), env.end(), [&](const GainPoint& g) { return g.position == delta; });
    if (!one_at) env.insert(env.begin(), GainPoint{delta, gain_env_value_at(env, delta)});
    std::erase_if(env, [&](const GainPoint& g) { return g.position < delta; });
  }
  for (GainPoint& g : env) g.position = base::saturating_sub(g.position, delta);
}

void write_json(JsonWriter& out, FadeShape shape) { out.value(to_text(shape)); }

bool read_json(JsonReader& in, FadeShape& shape) {
  std::size_t index = 0;
  if (!in.read_unit_enum(kShapeNames, index)) return false;
  shape = static_cast<FadeShape>(index);
  return true;
}

void write_json(JsonWriter& out, const Fade& f) {
  out.begin_object();
  out.member_i64("len", f.len);
  out.key("shape");
  write_json(out, f.shape);
  out.member_f32("curvature", f.curvature);
  out.end_object();
}

bool read_json(JsonReader& in, Fade& f) { return in.read_record(kFade, f); }

void write_json(JsonWriter& out, const ClipContent& content) {
  out.begin_object();
  out.key(kContentNames[static_cast<std::size_t>(content.kind)]);
  out.begin_object();
  if (content.kind == ClipContent::Kind::Midi) {
    out.key("sequence");
    write_json(out, content.sequence);
  } else {
    out.member_u64("source", content.source);
    out.member_i64("offset", content.offset);
  }
  out.end_object();
  out.end_object();
}

bool read_json(JsonReader& in, ClipContent& content) {
  std::size_t index = 0;
  bool in_object = false;
  if (!in.begin_enum(kContentNames, index, in_object)) return false;
  if (!in_object) return in.fail_unit_variant("struct variant");
  content.kind = static_cast<ClipContent::Kind>(index);
  Body body;
  const auto& record = content.kind == ClipContent::Kind::Audio  ? kAudioBody
                       : content.kind == ClipContent::Kind::Video ? kVideoBody
                                                                  : kMidiBody;
  if (!in.read_record(record, body)) return false;
  content.source = body.source;
  content.offset = body.offset;
  content.sequence = std::move(body.sequence);
  return in.end_enum(true);
}

void write_json(JsonWriter& out, const Rgb& color) {
  out.begin_array();
  for (const std::uint8_t v : color) out.value_u64(v);
  out.end_array();
}

bool read_json(JsonReader& in, Rgb& color) {
  return in.read_array(color, "an array of length 3", [](JsonReader& r, std::uint8_t& v) { return r.read_u8(v); });
}

void write_json(JsonWriter& out, const Clip& c) {
  out.begin_object();
  out.member_u64("id", c.id);
  out.member("name", c.name);
  out.member_i64("start", c.start);
  out.member_i64("length", c.length);
  out.key("content");
  write_json(out, c.content);
  out.member_f32("gain_db", c.gain_db);
  out.key("gain_env");
  out.begin_array();
  for (const GainPoint& g : c.gain_env) {
    out.begin_array();
    out.value_i64(g.position);
    out.value_f32(g.value);
    out.end_array();
  }
  out.end_array();
  out.key("fade_in");
  write_json(out, c.fade_in);
  out.key("fade_out");
  write_json(out, c.fade_out);
  out.member("muted", c.muted);
  out.member("edit_locked", c.edit_locked);
  out.member("time_locked", c.time_locked);
  out.member_u64("rating", c.rating);
  out.member_i64("sync_point", c.sync_point);
  out.key("color");
  if (c.color) {
    write_json(out, *c.color);
  } else {
    out.value_null();
  }
  write_opt_u64(out, "auto_name", c.auto_name);
  out.member_f64("stretch", c.stretch);
  write_opt_u64(out, "group", c.group);
  write_opt_u64(out, "loop_id", c.loop_id);
  out.end_object();
}

bool read_json(JsonReader& in, Clip& c) { return in.read_record(kClip, c); }

}  // namespace tessaphon::tssn
