#include "tessaphon/engine/inspect/plugin_records.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/vst3_host/plugin_category.hpp"

namespace tessaphon::engine {

namespace {

// The JSON forms name units briefly ("Db", "Hz"), where the enum spells them out.
std::string_view param_unit_json_text(dsp::ParamUnit unit) {
  switch (unit) {
    case dsp::ParamUnit::Plain: return "None";
    case dsp::ParamUnit::Decibels: return "Db";
    case dsp::ParamUnit::Hertz: return "Hz";
    case dsp::ParamUnit::Milliseconds: return "Ms";
    case dsp::ParamUnit::Percent: return "Percent";
    case dsp::ParamUnit::Ratio: return "Ratio";
    case dsp::ParamUnit::Semitones: return "Semitones";
    case dsp::ParamUnit::Cents: return "Cents";
    case dsp::ParamUnit::Seconds: return "Seconds";
    case dsp::ParamUnit::Toggle: return "Toggle";
    case dsp::ParamUnit::Choice: return "Choice";
  }
  return "None";
}

}  // namespace

Json plugin_category_name(PluginCategory category) { return std::string(vst3_host::to_text(category)); }

Json param_unit_name(dsp::ParamUnit unit) { return std::string(param_unit_json_text(unit)); }

Json param_descriptor_to_json(const dsp::ParamInfo& param) {
  Json choices = Json::array();
  for (const auto choice : param.choices) choices.push_back(std::string(choice));
  Json object = Json::object();
  add_field(object, "id", param.id);
  add_field(object, "name", param.label);
  add_field(object, "min", param.min);
  add_field(object, "max", param.max);
  add_field(object, "default", param.default_value);
  add_field(object, "unit", param_unit_name(param.unit));
  add_field(object, "taper", std::string_view(param.logarithmic ? "Log" : "Linear"));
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

Json plugin_row(const dsp::PluginDescriptor& descriptor) {
  Json list = Json::array();
  for (const auto& param : descriptor.params) list.push_back(param_descriptor_to_json(param));
  Json row = Json::object();
  add_field(row, "category", plugin_category_name(descriptor.category));
  add_field(row, "id", descriptor.id);
  add_field(row, "instrument", descriptor.is_instrument);
  add_field(row, "name", descriptor.name);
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

}  // namespace tessaphon::engine
