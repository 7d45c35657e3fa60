#include "tessaphon/tssn/mixer.hpp"

#include <algorithm>
#include <cmath>

#include "tessaphon/tssn/base64.hpp"
#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kModeNames[] = {"Off", "Read", "Touch", "Latch", "TouchLatch", "Write", "Trim"};

float clamp_finite(float v, float fallback, float lo, float hi) {
  return std::clamp(std::isfinite(v) ? v : fallback, lo, hi);
}

void clamp_surround(SurroundPan& p) {
  const SurroundPan fresh;
  p.x = clamp_finite(p.x, fresh.x, -1.0f, 1.0f);
  p.y = clamp_finite(p.y, fresh.y, -1.0f, 1.0f);
  p.z = clamp_finite(p.z, fresh.z, 0.0f, 1.0f);
  p.divergence = clamp_finite(p.divergence, fresh.divergence, 0.0f, 1.0f);
  p.center = clamp_finite(p.center, fresh.center, 0.0f, 100.0f);
  p.lfe_db = clamp_finite(p.lfe_db, fresh.lfe_db, -144.0f, 12.0f);
}

bool read_f32_field(JsonReader& r, float& v) { return r.read_f32(v); }

bool read_surround_opt(JsonReader& r, std::optional<SurroundPan>& p) {
  return r.read_optional(p, [](JsonReader& rr, SurroundPan& s) { return read_json(rr, s); });
}

bool read_u64_opt(JsonReader& r, std::optional<std::uint64_t>& v) {
  return r.read_optional(v, [](JsonReader& rr, std::uint64_t& n) { return rr.read_u64(n); });
}

void write_surround_opt(JsonWriter& out, const std::optional<SurroundPan>& p) {
  if (p) {
    write_json(out, *p);
  } else {
    out.value_null();
  }
}

using Rule = JsonReader::FieldRule;

constexpr JsonReader::Field<SurroundPan> kPanFields[] = {
    {"x", Rule::Default, [](JsonReader& r, SurroundPan& p) { return read_f32_field(r, p.x); }},
    {"y", Rule::Default, [](JsonReader& r, SurroundPan& p) { return read_f32_field(r, p.y); }},
    {"z", Rule::Default, [](JsonReader& r, SurroundPan& p) { return read_f32_field(r, p.z); }},
    {"divergence", Rule::Default, [](JsonReader& r, SurroundPan& p) { return read_f32_field(r, p.divergence); }},
    {"center", Rule::Default, [](JsonReader& r, SurroundPan& p) { return read_f32_field(r, p.center); }},
    {"lfe_db", Rule::Default, [](JsonReader& r, SurroundPan& p) { return read_f32_field(r, p.lfe_db); }},
};
constexpr JsonReader::Record<SurroundPan> kPan{"struct SurroundPan", "struct SurroundPan with 6 elements",
                                               kPanFields};

// Parameter values may be null or too large for a 32-bit float; such entries are dropped.
bool read_params(JsonReader& r, std::map<std::string, float>& params) {
  params.clear();
  if (!r.begin_map()) return false;
  std::map<std::string, std::optional<double>> raw;
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!r.next_key(more, key)) return false;
    if (!more) break;
    std::optional<double>& slot = raw[std::string(key)];
    if (!r.read_optional(slot, [](JsonReader& rr, double& d) { return rr.read_f64(d); })) return false;
  }
  for (const auto& [id, value] : raw) {
    if (!value) continue;
    const auto narrowed = static_cast<float>(*value);
    if (std::isfinite(narrowed)) params.emplace_hint(params.end(), id, narrowed);
  }
  return true;
}

constexpr JsonReader::Field<Insert> kInsertFields[] = {
    {"plugin", Rule::Required, [](JsonReader& r, Insert& i) { return r.read_string(i.plugin); }},
    {"params", Rule::Default, [](JsonReader& r, Insert& i) { return read_params(r, i.params); }},
    {"bypass", Rule::Default, [](JsonReader& r, Insert& i) { return r.read_bool(i.bypass); }},
    {"active", Rule::Default, [](JsonReader& r, Insert& i) { return r.read_bool(i.active); }},
    {"preset", Rule::Default, [](JsonReader& r, Insert& i) { return r.read_string(i.preset); }},
    {"state", Rule::Default,
     [](JsonReader& r, Insert& i) {
       return r.read_optional(i.state, [](JsonReader& rr, std::string& s) { return rr.read_string(s); });
     }},
    {"sample", Rule::Default, [](JsonReader& r, Insert& i) { return read_u64_opt(r, i.sample); }},
};
constexpr JsonReader::Record<Insert> kInsert{"struct Insert", "struct Insert with 7 elements", kInsertFields};

constexpr JsonReader::Field<SendSlot> kSendFields[] = {
    {"target", Rule::Required, [](JsonReader& r, SendSlot& s) { return read_json(r, s.target); }},
    {"level_db", Rule::Required, [](JsonReader& r, SendSlot& s) { return r.read_f32(s.level_db); }},
    {"pan", Rule::Required, [](JsonReader& r, SendSlot& s) { return r.read_f32(s.pan); }},
    {"mute", Rule::Required, [](JsonReader& r, SendSlot& s) { return r.read_bool(s.mute); }},
    {"pre_fader", Rule::Required, [](JsonReader& r, SendSlot& s) { return r.read_bool(s.pre_fader); }},
    {"follow_main_pan", Rule::Default, [](JsonReader& r, SendSlot& s) { return r.read_bool(s.follow_main_pan); }},
    {"surround", Rule::Default, [](JsonReader& r, SendSlot& s) { return read_surround_opt(r, s.surround); }},
};
constexpr JsonReader::Record<SendSlot> kSend{"struct SendSlot", "struct SendSlot with 7 elements", kSendFields};

constexpr JsonReader::Field<Mixer> kMixerFields[] = {
    {"volume_db", Rule::Required, [](JsonReader& r, Mixer& m) { return r.read_f32(m.volume_db); }},
    {"pan", Rule::Required,
     [](JsonReader& r, Mixer& m) { return r.read_list(m.pan, [](JsonReader& rr, float& f) { return rr.read_f32(f); }); }},
    {"mute", Rule::Required, [](JsonReader& r, Mixer& m) { return r.read_bool(m.mute); }},
    {"solo", Rule::Required, [](JsonReader& r, Mixer& m) { return r.read_bool(m.solo); }},
    {"solo_safe", Rule::Default, [](JsonReader& r, Mixer& m) { return r.read_bool(m.solo_safe); }},
    {"phase_invert", Rule::Default, [](JsonReader& r, Mixer& m) { return r.read_bool(m.phase_invert); }},
    {"input", Rule::Required, [](JsonReader& r, Mixer& m) { return read_json(r, m.input); }},
    {"output", Rule::Required, [](JsonReader& r, Mixer& m) { return read_json(r, m.output); }},
    {"inserts", Rule::Required,
     [](JsonReader& r, Mixer& m) {
       return r.read_list(m.inserts, [](JsonReader& rr, std::optional<Insert>& i) {
         return rr.read_optional(i, [](JsonReader& r3, Insert& v) { return read_json(r3, v); });
       });
     }},
    {"sends", Rule::Required,
     [](JsonReader& r, Mixer& m) {
       return r.read_list(m.sends, [](JsonReader& rr, std::optional<SendSlot>& s) {
         return rr.read_optional(s, [](JsonReader& r3, SendSlot& v) { return read_json(r3, v); });
       });
     }},
    {"automation_mode", Rule::Required, [](JsonReader& r, Mixer& m) { return read_json(r, m.automation_mode); }},
    {"trim_db", Rule::Default, [](JsonReader& r, Mixer& m) { return r.read_f32(m.trim_db); }},
    {"vca", Rule::Default, [](JsonReader& r, Mixer& m) { return read_u64_opt(r, m.vca); }},
    {"surround", Rule::Default, [](JsonReader& r, Mixer& m) { return read_surround_opt(r, m.surround); }},
};
constexpr JsonReader::Record<Mixer> kMixer{"struct Mixer", "struct Mixer with 14 elements", kMixerFields};

}  // namespace

std::string_view to_text(AutomationMode mode) { return kModeNames[static_cast<std::size_t>(mode)]; }

Mixer new_mixer(ChannelFormat format) {
  Mixer m;
  if (format.variant == ChannelVariant::Mono) m.pan = {0.0f};
  if (format.variant == ChannelVariant::Stereo) m.pan = {-1.0f, 1.0f};
  m.input = OutputTarget::none();
  m.output = OutputTarget::main();
  m.inserts.resize(kMixerSlots);
  m.sends.resize(kMixerSlots);
  m.automation_mode = AutomationMode::Read;
  return m;
}

void clamp_mixer(Mixer& m, ChannelFormat format) {
  m.volume_db = clamp_finite(m.volume_db, 0.0f, -144.0f, 12.0f);
  for (float& p : m.pan) p = clamp_finite(p, 0.0f, -1.0f, 1.0f);
  const std::vector<float> defaults = new_mixer(format).pan;
  for (std::size_t i = m.pan.size(); i < defaults.size(); ++i) m.pan.push_back(defaults[i]);
  m.pan.resize(defaults.size());
  m.inserts.resize(kMixerSlots);
  m.sends.resize(kMixerSlots);
  for (auto& send : m.sends) {
    if (!send) continue;
    send->level_db = clamp_finite(send->level_db, -144.0f, -144.0f, 12.0f);
    send->pan = clamp_finite(send->pan, 0.0f, -1.0f, 1.0f);
    if (send->surround) clamp_surround(*send->surround);
  }
  if (m.surround) clamp_surround(*m.surround);
  m.trim_db = clamp_finite(m.trim_db, 0.0f, -144.0f, 24.0f);
}

void set_insert_state(Insert& insert, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    insert.state.reset();
  } else {
    insert.state = base64_encode(bytes);
  }
}

void write_json(JsonWriter& out, AutomationMode mode) { out.value(to_text(mode)); }

bool read_json(JsonReader& in, AutomationMode& mode) {
  std::size_t index = 0;
  if (!in.read_unit_enum(kModeNames, index)) return false;
  mode = static_cast<AutomationMode>(index);
  return true;
}

void write_json(JsonWriter& out, const SurroundPan& p) {
  out.begin_object();
  out.member_f32("x", p.x);
  out.member_f32("y", p.y);
  out.member_f32("z", p.z);
  out.member_f32("divergence", p.divergence);
  out.member_f32("center", p.center);
  out.member_f32("lfe_db", p.lfe_db);
  out.end_object();
}

bool read_json(JsonReader& in, SurroundPan& p) { return in.read_record(kPan, p); }

void write_json(JsonWriter& out, const Insert& insert) {
  out.begin_object();
  out.member("plugin", insert.plugin);
  out.key("params");
  out.begin_object();
  for (const auto& [id, value] : insert.params) out.member_f32(id, value);
  out.end_object();
  out.member("bypass", insert.bypass);
  out.member("active", insert.active);
  out.member("preset", insert.preset);
  if (insert.state) out.member("state", *insert.state);
  if (insert.sample) out.member_u64("sample", *insert.sample);
  out.end_object();
}

bool read_json(JsonReader& in, Insert& insert) { return in.read_record(kInsert, insert); }

void write_json(JsonWriter& out, const SendSlot& send) {
  out.begin_object();
  out.key("target");
  write_json(out, send.target);
  out.member_f32("level_db", send.level_db);
  out.member_f32("pan", send.pan);
  out.member("mute", send.mute);
  out.member("pre_fader", send.pre_fader);
  out.member("follow_main_pan", send.follow_main_pan);
  out.key("surround");
  write_surround_opt(out, send.surround);
  out.end_object();
}

bool read_json(JsonReader& in, SendSlot& send) { return in.read_record(kSend, send); }

void write_json(JsonWriter& out, const Mixer& m) {
  out.begin_object();
  out.member_f32("volume_db", m.volume_db);
  out.key("pan");
  out.begin_array();
  for (const float p : m.pan) out.value_f32(p);
  out.end_array();
  out.member("mute", m.mute);
  out.member("solo", m.solo);
  out.member("solo_safe", m.solo_safe);
  out.member("phase_invert", m.phase_invert);
  out.key("input");
  write_json(out, m.input);
  out.key("output");
  write_json(out, m.output);
  out.key("inserts");
  out.begin_array();
  for (const auto& slot : m.inserts) {
    if (slot) {
      write_json(out, *slot);
    } else {
      out.value_null();
    }
  }
  out.end_array();
  out.key("sends");
  out.begin_array();
  for (const auto& slot : m.sends) {
    if (slot) {
      write_json(out, *slot);
    } else {
      out.value_null();
    }
  }
  out.end_array();
  out.key("automation_mode");
  write_json(out, m.automation_mode);
  out.member_f32("trim_db", m.trim_db);
  out.key("vca");
  if (m.vca) {
    out.value_u64(*m.vca);
  } else {
    out.value_null();
  }
  out.key("surround");
  write_surround_opt(out, m.surround);
  out.end_object();
}

bool read_json(JsonReader& in, Mixer& m) { return in.read_record(kMixer, m); }

}  // namespace tessaphon::tssn
