#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessaphon::tssn {

class JsonReader;
class JsonWriter;

// The automated parameter. Pan, SendLevel, SendPan and SendMute carry a one-byte index; Plugin a
// slot and a parameter id.
struct AutoParam {
  enum class Kind : std::uint8_t { Volume, Pan, Mute, SendLevel, SendPan, SendMute, Plugin };
  Kind kind = Kind::Volume;
  std::uint8_t index = 0;  // Pan: channel; Send*: send slot; Plugin: insert slot
  std::string param;       // Plugin only
  friend bool operator==(const AutoParam& a, const AutoParam& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Kind::Volume || a.kind == Kind::Mute) return true;
    return a.index == b.index && (a.kind != Kind::Plugin || a.param == b.param);
  }
};

struct AutomationPoint {
  std::int64_t at = 0;
  float value = 0.0f;
  friend bool operator==(const AutomationPoint&, const AutomationPoint&) = default;
};

struct AutomationLane {
  AutoParam param;
  std::vector<AutomationPoint> points;
  bool enabled = false;
  friend bool operator==(const AutomationLane&, const AutomationLane&) = default;
};

void write_json(JsonWriter& out, const AutoParam& param);
bool read_json(JsonReader& in, AutoParam& param);
void write_json(JsonWriter& out, const AutomationPoint& point);
bool read_json(JsonReader& in, AutomationPoint& point);
void write_json(JsonWriter& out, const AutomationLane& lane);
bool read_json(JsonReader& in, AutomationLane& lane);

}  // namespace tessaphon::tssn
