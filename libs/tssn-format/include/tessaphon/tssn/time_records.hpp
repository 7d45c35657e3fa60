#pragma once
#include "tessaphon/time/frame_rate.hpp"
#include "tessaphon/time/grid_value.hpp"
#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/time/time_format.hpp"

namespace tessaphon::tssn {

class JsonReader;
class JsonWriter;

// The document form of the time library's records. A read tempo map has its derived lists
// rebuilt from the two stored ones.
void write_json(JsonWriter& out, const time::TempoEvent& event);
bool read_json(JsonReader& in, time::TempoEvent& event);
void write_json(JsonWriter& out, const time::MeterEvent& event);
bool read_json(JsonReader& in, time::MeterEvent& event);
void write_json(JsonWriter& out, const time::TempoMapData& map);
bool read_json(JsonReader& in, time::TempoMapData& map);
void write_json(JsonWriter& out, time::FrameRate rate);
bool read_json(JsonReader& in, time::FrameRate& rate);
void write_json(JsonWriter& out, time::NoteValue value);
bool read_json(JsonReader& in, time::NoteValue& value);
void write_json(JsonWriter& out, time::TimecodeStep step);
bool read_json(JsonReader& in, time::TimecodeStep& step);
void write_json(JsonWriter& out, time::FeetFramesStep step);
bool read_json(JsonReader& in, time::FeetFramesStep& step);
void write_json(JsonWriter& out, const time::GridValue& value);
bool read_json(JsonReader& in, time::GridValue& value);
void write_json(JsonWriter& out, time::TimeFormat format);
bool read_json(JsonReader& in, time::TimeFormat& format);

}  // namespace tessaphon::tssn
