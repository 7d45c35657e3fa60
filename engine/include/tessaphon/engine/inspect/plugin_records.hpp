#pragma once
// What the engine tells its callers about plug-ins: the descriptors of hosted CLAP plug-ins and of
// built-in plug-in parameters, their JSON forms, and the insert a newly chosen plug-in starts as.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/mixer.hpp"
#include "tessaphon/vst3_host/plugin_category.hpp"

namespace tessaphon::engine {

using vst3_host::PluginCategory;

enum class ParamUnit : std::uint8_t { None, Db, Hz, Ms, Percent, Ratio, Semitones, Cents, Seconds, Toggle, Choice };
enum class ParamTaper : std::uint8_t { Linear, Log };

std::string_view to_text(ParamUnit unit);
std::string_view to_text(ParamTaper taper);

// One parameter of a built-in plug-in: static and read-only, owned by the plug-in's description.
struct ParamDescriptor {
  std::string_view id;  // the key of the insert's parameter map and of automation
  std::string_view name;
  float min = 0.0f;
  float max = 1.0f;
  float default_value = 0.0f;
  ParamUnit unit = ParamUnit::None;
  ParamTaper taper = ParamTaper::Linear;
  std::span<const std::string_view> choices;  // labels of a Choice parameter, in order
};

// One scanned CLAP plug-in, fields in the order they are written.
struct ClapPluginInfo {
  std::string id;  // "clap:" and the plug-in's identifier
  std::string plugin_id;
  std::string name;
  std::string vendor;
  std::string version;
  std::string description;
  std::vector<std::string> features;
  PluginCategory category = PluginCategory::Other;
  bool is_instrument = false;
  std::filesystem::path path;
  friend bool operator==(const ClapPluginInfo&, const ClapPluginInfo&) = default;
};

// The names as JSON strings ("Eq", "Db" ...).
Json plugin_category_name(PluginCategory category);
Json param_unit_name(ParamUnit unit);

// One key per field, named as the field ("default" for the default value), floats widened to
// 64 bits exactly and null when not finite.
Json param_descriptor_to_json(const ParamDescriptor& param);
// Fails only on a path that is not valid UTF-8.
std::expected<Json, std::string> clap_info_to_json(const ClapPluginInfo& info);

// The row of one built-in plug-in in "engine.plugins": {category, id, instrument, name, params},
// the parameters in the plug-in's order.
Json plugin_row(std::string_view id, std::string_view name, PluginCategory category, bool instrument,
                std::span<const ParamDescriptor> params);

// The insert of a newly chosen plug-in: "<factory default>" preset, active, not bypassed, no
// parameter values, state or sample. Any identifier is accepted.
tssn::Insert insert_with_factory_default(std::string_view plugin);

// The first parameter whose id equals `id` byte for byte.
const ParamDescriptor* param_by_id(std::span<const ParamDescriptor> params, std::string_view id);

// A value for `param`: NaN gives the default, others are clamped into [min, max]; toggles and
// choices are then rounded half away from zero and clamped again.
float clamp_param_value(const ParamDescriptor& param, float value);

}  // namespace tessaphon::engine
