#pragma once
// The JSON forms of the state the desktop application reports: in control replies, in the stored
// UI settings and in the arguments and results of its own commands. Building them never fails: a
// float that is not finite and an absent optional both become null.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "tessaphon/playback/audio_config.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::app {

// The playback health counters as reported; `worst_load` is a fraction of the callback's time.
struct HealthRecord {
  std::uint64_t callbacks = 0;
  std::uint64_t xruns = 0;
  std::uint64_t late_callbacks = 0;
  double worst_load = 0.0;
  friend bool operator==(const HealthRecord&, const HealthRecord&) = default;
};

struct AudioDeviceRecord {
  std::string name;
  bool is_default = false;
  std::uint16_t max_channels = 0;
  std::vector<std::uint32_t> sample_rates;
  std::optional<std::uint32_t> buffer_min;
  std::optional<std::uint32_t> buffer_max;
  friend bool operator==(const AudioDeviceRecord&, const AudioDeviceRecord&) = default;
};

struct AudioHostRecord {
  std::string name;
  bool is_default = false;
  std::vector<AudioDeviceRecord> outputs;
  std::vector<AudioDeviceRecord> inputs;
  friend bool operator==(const AudioHostRecord&, const AudioHostRecord&) = default;
};

// A window's rectangle in points while it is neither maximized nor full screen.
struct NormalRect {
  float pos[2] = {0.0f, 0.0f};
  float size[2] = {0.0f, 0.0f};
  friend bool operator==(const NormalRect&, const NormalRect&) = default;
};

struct MonitorKey {
  std::string name;
  std::uint32_t size_px[2] = {0, 0};
  friend bool operator==(const MonitorKey&, const MonitorKey&) = default;
};

// The stored placement of one window.
struct Placement {
  NormalRect normal;
  std::optional<std::pair<std::int32_t, std::int32_t>> position_px;
  std::optional<float> scale;
  std::optional<float> zoom;
  bool maximized = false;
  bool fullscreen = false;
  std::optional<MonitorKey> monitor;
  friend bool operator==(const Placement&, const Placement&) = default;
};

enum class WindowKind { Edit, Mix };

nlohmann::json health_json(const HealthRecord& health);
nlohmann::json audio_config_json(const playback::AudioConfig& config);
nlohmann::json audio_device_json(const AudioDeviceRecord& device);
nlohmann::json audio_host_json(const AudioHostRecord& host);
nlohmann::json audio_hosts_json(const std::vector<AudioHostRecord>& hosts);
nlohmann::json normal_rect_json(const NormalRect& rect);
nlohmann::json monitor_key_json(const std::optional<MonitorKey>& key);
nlohmann::json placement_json(const std::optional<Placement>& placement);

// "Int16", "Int24", "Float32".
std::string_view sample_format_name(tssn::BitDepth depth);
// "Edit", "Mix".
std::string_view window_name(WindowKind window);

nlohmann::json optional_text_json(const std::optional<std::string>& text);
// [flag, number or null], or null when the pair is absent.
nlohmann::json flag_pair_json(const std::optional<std::pair<bool, std::optional<float>>>& pair);
nlohmann::json value_map_json(const std::map<std::string, nlohmann::json>& values);

}  // namespace tessaphon::app
