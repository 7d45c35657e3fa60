#include "tessaphon/tssn/time_records.hpp"

#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

using Rule = JsonReader::FieldRule;

constexpr JsonReader::Field<time::TempoEvent> kTempoFields[] = {
    {"tick", Rule::Required, [](JsonReader& r, time::TempoEvent& e) { return r.read_i64(e.tick); }},
    {"bpm", Rule::Required, [](JsonReader& r, time::TempoEvent& e) { return r.read_f64(e.bpm); }},
};
constexpr JsonReader::Record<time::TempoEvent> kTempo{"struct TempoEvent", "struct TempoEvent with 2 elements",
                                                      kTempoFields};

constexpr JsonReader::Field<time::MeterEvent> kMeterFields[] = {
    {"tick", Rule::Required, [](JsonReader& r, time::MeterEvent& e) { return r.read_i64(e.tick); }},
    {"numerator", Rule::Required, [](JsonReader& r, time::MeterEvent& e) { return r.read_u32(e.numerator); }},
    {"denominator", Rule::Required, [](JsonReader& r, time::MeterEvent& e) { return r.read_u32(e.denominator); }},
};
constexpr JsonReader::Record<time::MeterEvent> kMeter{"struct MeterEvent", "struct MeterEvent with 3 elements",
                                                      kMeterFields};

constexpr JsonReader::Field<time::TempoMapData> kMapFields[] = {
    {"tempos", Rule::Required,
     [](JsonReader& r, time::TempoMapData& m) {
       bool read = false;
       m.tempos.edit([&](std::vector<time::TempoEvent>& tempos) {
         read = r.read_list(tempos, [](JsonReader& rr, time::TempoEvent& e) { return read_json(rr, e); });
       });
       return read;
     }},
    {"meters", Rule::Required,
     [](JsonReader& r, time::TempoMapData& m) {
       bool read = false;
       m.meters.edit([&](std::vector<time::MeterEvent>& meters) {
         read = r.read_list(meters, [](JsonReader& rr, time::MeterEvent& e) { return read_json(rr, e); });
       });
       return read;
     }},
};
constexpr JsonReader::Record<time::TempoMapData> kMap{"struct TempoMapData", "struct TempoMapData with 2 elements",
                                                      kMapFields};

constexpr JsonReader::Field<time::GridNote> kNoteFields[] = {
    {"value", Rule::Required, [](JsonReader& r, time::GridNote& n) { return read_json(r, n.value); }},
    {"dotted", Rule::Required, [](JsonReader& r, time::GridNote& n) { return r.read_bool(n.dotted); }},
    {"triplet", Rule::Required, [](JsonReader& r, time::GridNote& n) { return r.read_bool(n.triplet); }},
};
constexpr JsonReader::Record<time::GridNote> kNote{"struct variant GridValue::Note",
                                                   "struct variant GridValue::Note with 3 elements", kNoteFields};

template <class E, class Names>
bool read_unit(JsonReader& in, const Names& names, E& out) {
  std::size_t index = 0;
  if (!in.read_unit_enum(names, index)) return false;
  out = static_cast<E>(index);
  return true;
}

}  // namespace

void write_json(JsonWriter& out, const time::TempoEvent& e) {
  out.begin_object();
  out.member_i64("tick", e.tick);
  out.member_f64("bpm", e.bpm);
  out.end_object();
}

bool read_json(JsonReader& in, time::TempoEvent& e) { return in.read_record(kTempo, e); }

void write_json(JsonWriter& out, const time::MeterEvent& e) {
  out.begin_object();
  out.member_i64("tick", e.tick);
  out.member_u64("numerator", e.numerator);
  out.member_u64("denominator", e.denominator);
  out.end_object();
}

bool read_json(JsonReader& in, time::MeterEvent& e) { return in.read_record(kMeter, e); }

void write_json(JsonWriter& out, const time::TempoMapData& m) {
  out.begin_object();
  out.key("tempos");
  out.begin_array();
  for (const auto& e : m.tempos) write_json(out, e);
  out.end_array();
  out.key("meters");
  out.begin_array();
  for (const auto& e : m.meters) write_json(out, e);
  out.end_array();
  out.end_object();
}

bool read_json(JsonReader& in, time::TempoMapData& m) { return in.read_record(kMap, m); }

void write_json(JsonWriter& out, time::FrameRate rate) { out.value(time::frame_rate_name(rate)); }
bool read_json(JsonReader& in, time::FrameRate& rate) { return read_unit(in, time::FRAME_RATE_NAMES, rate); }

void write_json(JsonWriter& out, time::NoteValue value) { out.value(time::note_value_name(value)); }
bool read_json(JsonReader& in, time::NoteValue& value) { return read_unit(in, time::NOTE_VALUE_NAMES, value); }

void write_json(JsonWriter& out, time::TimecodeStep step) { out.value(time::timecode_step_name(step)); }
bool read_json(JsonReader& in, time::TimecodeStep& step) { return read_unit(in, time::TIMECODE_STEP_NAMES, step); }

void write_json(JsonWriter& out, time::FeetFramesStep step) { out.value(time::feet_frames_step_name(step)); }
bool read_json(JsonReader& in, time::FeetFramesStep& step) {
  return read_unit(in, time::FEET_FRAMES_STEP_NAMES, step);
}

void write_json(JsonWriter& out, time::TimeFormat format) { out.value(time::time_format_name(format)); }
bool read_json(JsonReader& in, time::TimeFormat& format) { return read_unit(in, time::TIME_FORMAT_NAMES, format); }

void write_json(JsonWriter& out, const time::GridValue& value) {
  out.begin_object();
  out.key(time::grid_value_name(value));
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, time::GridNote>) {
          out.begin_object();
          out.key("value");
          write_json(out, v.value);
          out.member("dotted", v.dotted);
          out.member("triplet", v.triplet);
          out.end_object();
        } else if constexpr (std::is_same_v<T, time::GridSeconds>) {
          out.value_f64(v.seconds);
        } else if constexpr (std::is_same_v<T, time::GridFrames>) {
          out.value_i64(v.frames);
        } else if constexpr (std::is_same_v<T, time::GridTimecode>) {
          write_json(out, v.step);
        } else if constexpr (std::is_same_v<T, time::GridFeetFrames>) {
          write_json(out, v.step);
        } else {
          out.value_i64(v.samples);
        }
      },
      value);
  out.end_object();
}

bool read_json(JsonReader& in, time::GridValue& value) {
  std::size_t index = 0;
  bool in_object = false;
  if (!in.begin_enum(time::GRID_VALUE_NAMES, index, in_object)) return false;
  if (!in_object) return in.fail_unit_variant(index == 0 ? "struct variant" : "newtype variant");
  bool ok = false;
  switch (index) {
    case 0: {
      time::GridNote note;
      ok = in.read_record(kNote, note);
      value = note;
      break;
    }
    case 1: {
      time::GridSeconds seconds;
      ok = in.read_f64(seconds.seconds);
      value = seconds;
      break;
    }
    case 2: {
      time::GridFrames frames;
      ok = in.read_i64(frames.frames);
      value = frames;
      break;
    }
    case 3: {
      time::GridTimecode timecode;
      ok = read_json(in, timecode.step);
      value = timecode;
      break;
    }
    case 4: {
      time::GridFeetFrames feet;
      ok = read_json(in, feet.step);
      value = feet;
      break;
    }
    default: {
      time::GridSamples samples;
      ok = in.read_i64(samples.samples);
      value = samples;
      break;
    }
  }
  return ok && in.end_enum(true);
}

}  // namespace tessaphon::tssn
