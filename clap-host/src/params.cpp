#include "params.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::clap_host {

namespace {

constexpr double kMaxListValue = 128.0;
constexpr std::uint32_t kValueTextSize = 128;

bool whole_valued(const dsp::ParamInfo& entry) { return dsp::is_discrete(entry.unit); }

dsp::ParamUnit kind_of(const ClapParamInfo& info) {
  if ((info.flags & abi::kParamIsStepped) == 0 || info.min != 0.0) return dsp::ParamUnit::Plain;
  if ((info.flags & abi::kParamIsEnum) == 0 && info.max == 1.0) return dsp::ParamUnit::Toggle;
  if (info.max >= 1.0 && info.max <= kMaxListValue) return dsp::ParamUnit::Choice;
  return dsp::ParamUnit::Plain;
}

std::string label_of(const ClapParamInfo& info) {
  if (info.name.empty()) return "Param " + std::to_string(info.id);
  if (!info.module.empty()) return info.module + "/" + info.name;
  return info.name;
}

float clamp_to(const dsp::ParamInfo& entry, double value) {
  float v = std::clamp(static_cast<float>(value), entry.min, entry.max);
  if (whole_valued(entry)) v = std::clamp(std::round(v), entry.min, entry.max);
  return v;
}

}  // namespace

std::vector<ClapParamInfo> collect_clap_params(const ClapPluginHandle& handle) {
  std::vector<ClapParamInfo> out;
  const abi::PluginParams* params = handle.params;
  if (params == nullptr || params->count == nullptr || params->get_info == nullptr) return out;
  const std::uint32_t count = std::min(params->count(handle.plugin), kMaxClapParams);
  for (std::uint32_t index = 0; index < count; ++index) {
    abi::ParamInfo raw{};
    if (!params->get_info(handle.plugin, index, &raw)) continue;
    if (!std::isfinite(raw.min_value) || !std::isfinite(raw.max_value) || raw.min_value > raw.max_value) continue;
    ClapParamInfo info;
    info.name = plugin_field_text(raw.name, sizeof raw.name);
    info.module = plugin_field_text(raw.module, sizeof raw.module);
    info.min = raw.min_value;
    info.max = raw.max_value;
    info.default_value = std::isfinite(raw.default_value) ? std::clamp(raw.default_value, raw.min_value, raw.max_value)
                                                          : raw.min_value;
    info.id = raw.id;
    info.flags = raw.flags;
    out.push_back(std::move(info));
  }
  return out;
}

std::unique_ptr<ClapDescriptor> make_clap_descriptor(const ClapPluginInfo& info, std::span<const ClapParamInfo> infos,
                                                     const ClapPluginHandle& handle) {
  auto d = std::make_unique<ClapDescriptor>();
  d->id = info.id;
  d->name = info.name;
  d->short_name = clap_short_name(info.name);
  std::vector<const ClapParamInfo*> visible;
  for (const ClapParamInfo& p : infos) {
    if ((p.flags & (abi::kParamIsHidden | abi::kParamIsReadonly)) == 0) visible.push_back(&p);
  }
  d->param_ids.reserve(visible.size());
  d->param_labels.reserve(visible.size());
  d->choice_texts.resize(visible.size());
  d->choices.resize(visible.size());
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const ClapParamInfo& p = *visible[i];
    d->param_ids.push_back(std::to_string(p.id));
    d->param_labels.push_back(label_of(p));
    const dsp::ParamUnit unit = kind_of(p);
    if (unit == dsp::ParamUnit::Choice) {
      const auto last = static_cast<std::uint32_t>(p.max);
      for (std::uint32_t v = 0; v <= last; ++v) {
        std::string text;
        if (handle.params != nullptr && handle.params->value_to_text != nullptr) {
          char buffer[kValueTextSize] = {};
          if (handle.params->value_to_text(handle.plugin, p.id, v, buffer, kValueTextSize))
            text = plugin_field_text(buffer, kValueTextSize);
        }
        d->choice_texts[i].push_back(text.empty() ? std::to_string(v) : text);
      }
    }
  }
  for (std::size_t i = 0; i < visible.size(); ++i) {
    for (const std::string& text : d->choice_texts[i]) d->choices[i].push_back(text);
    const ClapParamInfo& p = *visible[i];
    dsp::ParamInfo entry;
    entry.id = d->param_ids[i];
    entry.label = d->param_labels[i];
    entry.choices = d->choices[i];
    entry.min = static_cast<float>(p.min);
    entry.max = static_cast<float>(p.max);
    entry.default_value = static_cast<float>(p.default_value);
    entry.unit = kind_of(p);
    d->params.push_back(entry);
  }
  d->descriptor.id = d->id;
  d->descriptor.name = d->name;
  d->descriptor.short_name = d->short_name;
  d->descriptor.params = d->params;
  d->descriptor.category = info.category;
  d->descriptor.is_instrument = info.is_instrument;
  d->descriptor.third_flag = false;
  return d;
}

abi::Id clap_id_of(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return abi::kInvalidId;
  return value;
}

std::vector<abi::Id> clap_ids_of(const dsp::PluginDescriptor& descriptor) {
  std::vector<abi::Id> ids;
  for (const dsp::ParamInfo& entry : descriptor.params) ids.push_back(clap_id_of(entry.id));
  return ids;
}

float shape_param_value(const dsp::ParamInfo& entry, float value) {
  if (std::isnan(value)) return entry.default_value;
  return clamp_to(entry, value);
}

std::vector<float> initial_param_values(const ClapPluginHandle& handle, const dsp::PluginDescriptor& descriptor,
                                        std::span<const abi::Id> ids) {
  std::vector<float> values;
  for (std::size_t i = 0; i < descriptor.params.size(); ++i) {
    const dsp::ParamInfo& entry = descriptor.params[i];
    double value = 0.0;
    if (handle.params != nullptr && handle.params->get_value != nullptr && i < ids.size() &&
        handle.params->get_value(handle.plugin, ids[i], &value) && std::isfinite(value)) {
      values.push_back(clamp_to(entry, value));
    } else {
      values.push_back(entry.default_value);
    }
  }
  return values;
}

std::vector<dsp::ParamChange> convert_reported_changes(std::span<const ReportedChange> reported,
                                                       std::span<const abi::Id> ids,
                                                       const dsp::PluginDescriptor& descriptor) {
  std::vector<dsp::ParamChange> out;
  for (const ReportedChange& change : reported) {
    const auto at = std::find(ids.begin(), ids.end(), change.id);
    if (at == ids.end()) continue;
    const auto index = static_cast<std::size_t>(at - ids.begin());
    if (index >= descriptor.params.size()) continue;
    const dsp::ParamInfo& entry = descriptor.params[index];
    const float value = std::isnan(change.value) ? entry.default_value : clamp_to(entry, change.value);
    const auto same = std::find_if(out.begin(), out.end(), [&](const dsp::ParamChange& c) { return c.id == entry.id; });
    if (same != out.end()) {
      same->value = value;
    } else {
      out.push_back({std::string(entry.id), value});
    }
  }
  return out;
}

}  // namespace tessaphon::clap_host
