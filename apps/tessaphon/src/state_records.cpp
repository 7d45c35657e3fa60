#include "state_records.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::app {

namespace {

using nlohmann::json;

json optional_number(const std::optional<std::uint32_t>& value) {
  return value ? json(*value) : json(nullptr);
}

json optional_number(const std::optional<float>& value) {
  return value ? engine::json_number(*value) : json(nullptr);
}

json float_pair(const float (&pair)[2]) {
  return json::array({engine::json_number(pair[0]), engine::json_number(pair[1])});
}

}  // namespace

json health_json(const HealthRecord& health) {
  json out = json::object();
  out["callbacks"] = health.callbacks;
  out["xruns"] = health.xruns;
  out["late_callbacks"] = health.late_callbacks;
  out["worst_load"] = engine::json_number(health.worst_load);
  return out;
}

json audio_config_json(const playback::AudioConfig& config) {
  json out = json::object();
  out["system"] = optional_text_json(config.system);
  out["output"] = optional_text_json(config.output);
  out["input"] = optional_text_json(config.input);
  out["sample_rate"] = optional_number(config.sample_rate);
  out["buffer_size"] = optional_number(config.buffer_size);
  return out;
}

json audio_device_json(const AudioDeviceRecord& device) {
  json out = json::object();
  out["name"] = device.name;
  out["is_default"] = device.is_default;
  out["max_channels"] = device.max_channels;
  out["sample_rates"] = json::array();
  for (const std::uint32_t rate : device.sample_rates) out["sample_rates"].push_back(rate);
  out["buffer_min"] = optional_number(device.buffer_min);
  out["buffer_max"] = optional_number(device.buffer_max);
  return out;
}

json audio_host_json(const AudioHostRecord& host) {
  json out = json::object();
  out["name"] = host.name;
  out["is_default"] = host.is_default;
  out["outputs"] = json::array();
  for (const auto& device : host.outputs) out["outputs"].push_back(audio_device_json(device));
  out["inputs"] = json::array();
  for (const auto& device : host.inputs) out["inputs"].push_back(audio_device_json(device));
  return out;
}

json audio_hosts_json(const std::vector<AudioHostRecord>& hosts) {
  json out = json::array();
  for (const auto& host : hosts) out.push_back(audio_host_json(host));
  return out;
}

json normal_rect_json(const NormalRect& rect) {
  json out = json::object();
  out["pos"] = float_pair(rect.pos);
  out["size"] = float_pair(rect.size);
  return out;
}

json monitor_key_json(const std::optional<MonitorKey>& key) {
  if (!key) return nullptr;
  json out = json::object();
  out["name"] = key->name;
  out["size_px"] = json::array({key->size_px[0], key->size_px[1]});
  return out;
}

json placement_json(const std::optional<Placement>& placement) {
  if (!placement) return nullptr;
  json out = json::object();
  out["normal"] = normal_rect_json(placement->normal);
  out["position_px"] =
      placement->position_px
          ? json::array({placement->position_px->first, placement->position_px->second})
          : json(nullptr);
  out["scale"] = optional_number(placement->scale);
  out["zoom"] = optional_number(placement->zoom);
  out["maximized"] = placement->maximized;
  out["fullscreen"] = placement->fullscreen;
  out["monitor"] = monitor_key_json(placement->monitor);
  return out;
}

std::string_view sample_format_name(tssn::BitDepth depth) {
  switch (depth) {
    case tssn::BitDepth::Int16: return "Int16";
    case tssn::BitDepth::Int24: return "Int24";
    case tssn::BitDepth::Float32: return "Float32";
  }
  return "Int24";
}

std::string_view window_name(WindowKind window) {
  return window == WindowKind::Mix ? "Mix" : "Edit";
}

json optional_text_json(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

json flag_pair_json(const std::optional<std::pair<bool, std::optional<float>>>& pair) {
  if (!pair) return nullptr;
  return json::array({pair->first, optional_number(pair->second)});
}

json value_map_json(const std::map<std::string, json>& values) {
  json out = json::object();
  for (const auto& [name, value] : values) out[name] = value;
  return out;
}

}  // namespace tessaphon::app
