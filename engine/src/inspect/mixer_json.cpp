#include "tessaphon/engine/inspect/mixer_json.hpp"

#include <cmath>
#include <initializer_list>

#include "tessaphon/tssn/json_reader.hpp"

namespace tessaphon::engine {
namespace {

constexpr std::string_view kNullFloat = "invalid type: null, expected f32";

template <class T>
std::expected<T, std::string> read_value(const Json& value) {
  const std::string text = json_text(value);
  tssn::JsonReader reader(text);
  T out{};
  if (!tssn::read_json(reader, out) || !reader.finish()) return std::unexpected(reader.take_error().message);
  return out;
}

bool all_finite(std::initializer_list<float> values) {
  for (const float v : values) {
    if (std::isnan(v)) return false;
  }
  return true;
}

bool pan_ok(const tssn::SurroundPan& p) { return all_finite({p.x, p.y, p.z, p.divergence, p.center, p.lfe_db}); }
bool insert_ok(const tssn::Insert& insert) {
  for (const auto& [name, value] : insert.params) {
    if (std::isnan(value)) return false;
  }
  return true;
}
bool send_ok(const tssn::SendSlot& send) {
  return all_finite({send.level_db, send.pan}) && (!send.surround || pan_ok(*send.surround));
}
bool mixer_ok(const tssn::Mixer& mixer) {
  if (!all_finite({mixer.volume_db, mixer.trim_db})) return false;
  for (const float pan : mixer.pan) {
    if (std::isnan(pan)) return false;
  }
  if (mixer.surround && !pan_ok(*mixer.surround)) return false;
  for (const auto& insert : mixer.inserts) {
    if (insert && !insert_ok(*insert)) return false;
  }
  for (const auto& send : mixer.sends) {
    if (send && !send_ok(*send)) return false;
  }
  return true;
}

template <class T, class Check>
std::expected<T, std::string> checked(std::expected<T, std::string> read, Check&& ok) {
  if (read && !ok(*read)) return std::unexpected(std::string(kNullFloat));
  return read;
}

}  // namespace

std::expected<tssn::Mixer, std::string> mixer_from_json(const Json& value) {
  return checked(read_value<tssn::Mixer>(value), mixer_ok);
}
std::expected<tssn::Insert, std::string> insert_from_json(const Json& value) {
  return checked(read_value<tssn::Insert>(value), insert_ok);
}
std::expected<tssn::SendSlot, std::string> send_slot_from_json(const Json& value) {
  return checked(read_value<tssn::SendSlot>(value), send_ok);
}
std::expected<tssn::SurroundPan, std::string> surround_pan_from_json(const Json& value) {
  return checked(read_value<tssn::SurroundPan>(value), pan_ok);
}
std::expected<tssn::OutputTarget, std::string> route_from_json(const Json& value) {
  return read_value<tssn::OutputTarget>(value);
}

std::map<std::string, float> finite_param_map(const std::map<std::string, std::optional<double>>& params) {
  std::map<std::string, float> narrowed;
  for (const auto& [name, value] : params) {
    // From half a step above the largest float on, the nearest float is an infinity.
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= 0x1.ffffffp127) continue;
    narrowed.emplace(name, static_cast<float>(*value));
  }
  return narrowed;
}

}  // namespace tessaphon::engine
