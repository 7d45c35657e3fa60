#include "tessaphon/engine/inspect/plugin_records.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace tessaphon::engine {

std::string_view to_text(ParamUnit unit) {
  switch (unit) {
    case ParamUnit::None: return "None";
    case ParamUnit::Db: return "Db";
    case ParamUnit::Hz: return "Hz";
    case ParamUnit::Ms: return "Ms";
    case ParamUnit::Percent: return "Percent";
    case ParamUnit::Ratio: return "Ratio";
    case ParamUnit::Semitones: return "Semitones";
    case ParamUnit::Cents: return "Cents";
    case ParamUnit::Seconds: return "Seconds";
    case ParamUnit::Toggle: return "Toggle";
    case ParamUnit::Choice: return "Choice";
  }
  return "None";
}

std::string_view to_text(ParamTaper taper) { return taper == ParamTaper::Log ? "Log" : "Linear"; }

Json plugin_category_name(PluginCategory category) { return std::string(vst3_host::to_text(category)); }

Json param_unit_name(ParamUnit unit) { return std::string(to_text(unit)); }

Json param_descriptor_to_json(const ParamDescriptor& param) {
  Json choices = Json::array();
  for (const auto choice : param.choices) choices.push_back(std::string(choice));
  Json object = Json::object();
  add_field(object, "id", param.id);
  add_field(object, "name", param.name);
  add_field(object, "min", param.min);
  add_field(object, "max", param.max);
  add_field(object, "default", param.default_value);
  add_field(object, "unit", param_unit_name(param.unit));
  add_field(object, "taper", Json(std::string(to_text(param.taper))));
  add_field(object, "choices", std::move(choices));
  return object;
}

std::expected<Json, std::string> clap_info_to_json(const ClapPluginInfo& info) {
  Json object = Json::object();
  add_field(object, "id", info.id);
  add_field(object, "plugin_id", info.plugin_id);
  add_field(object, "name", info.name);
  add_field(object, "vendor", info.vendor);
  add_field(object, "version", info.version);
  add_field(object, "description", info.description);
  add_field(object, "features", std::span<const std::string>(info.features));
  add_field(object, "category", plugin_category_name(info.category));
  add_field(object, "is_instrument", info.is_instrument);
  if (auto path = add_path_field(object, "path", info.path); !path) return std::unexpected(std::move(path.error()));
  return object;
}

Json plugin_row(std::string_view id, std::string_view name, PluginCategory category, bool instrument,
                std::span<const ParamDescriptor> params) {
  Json list = Json::array();
  for (const auto& param : params) list.push_back(param_descriptor_to_json(param));
  Json row = Json::object();
  add_field(row, "category", plugin_category_name(category));
  add_field(row, "id", id);
  add_field(row, "instrument", instrument);
  add_field(row, "name", name);
  add_field(row, "params", std::move(list));
  return row;
}

tssn::Insert insert_with_factory_default(std::string_view plugin) {
  tssn::Insert insert;
  insert.plugin = std::string(plugin);
  insert.preset = "<factory default>";
  insert.bypass = false;
  insert.active = true;
  return insert;
}

const ParamDescriptor* param_by_id(std::span<const ParamDescriptor> params, std::string_view id) {
  const auto found = std::find_if(params.begin(), params.end(), [&](const ParamDescriptor& p) { return p.id == id; });
  return found == params.end() ? nullptr : &*found;
}

float clamp_param_value(const ParamDescriptor& param, float value) {
  if (std::isnan(value)) return param.default_value;
  float clamped = std::clamp(value, param.min, param.max);
  if (param.unit == ParamUnit::Toggle || param.unit == ParamUnit::Choice) {
    clamped = std::clamp(std::round(clamped), param.min, param.max);
  }
  return clamped;
}

}  // namespace tessaphon::engine
