#include "plugin_params.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "tessaphon/base/utf8.hpp"
#include "vst3_text.hpp"

namespace tessaphon::vst3_host {

namespace {

constexpr std::int32_t kToggleSteps = 1;
constexpr std::int32_t kMaxListSteps = 128;
constexpr double kLogTolerance = 0.01;
constexpr double kConversionTolerance = 0.000001;

bool finite_as_float(double value) { return std::isfinite(value) && std::isfinite(static_cast<float>(value)); }

}  // namespace

double round_half_away(double value) { return std::round(value); }

dsp::ParamUnit unit_from_text(std::string_view units) {
  const std::string text = base::ascii_lower(base::trim_unicode_whitespace(base::to_utf8_lossy(units)));
  if (text == "%") return dsp::ParamUnit::Percent;
  if (text == "db") return dsp::ParamUnit::Decibels;
  if (text == "hz") return dsp::ParamUnit::Hertz;
  if (text == "ms") return dsp::ParamUnit::Milliseconds;
  if (text == "s" || text == "sec" || text == "secs" || text == "seconds") return dsp::ParamUnit::Seconds;
  if (text == "st" || text == "semi" || text == "semitones") return dsp::ParamUnit::Semitones;
  if (text == "ct" || text == "cent" || text == "cents") return dsp::ParamUnit::Cents;
  return dsp::ParamUnit::Plain;
}

std::vector<Vst3ParamSpec> visible_param_specs(abi::IEditController* controller) {
  std::vector<Vst3ParamSpec> specs;
  if (controller == nullptr) return specs;
  const std::int32_t count = std::clamp(controller->getParameterCount(), 0, kMaxParameterRecords);
  for (std::int32_t index = 0; index < count; ++index) {
    abi::ParameterInfo info{};
    if (controller->getParameterInfo(index, info) != abi::kResultOk) continue;
    if ((info.flags & (abi::ParameterInfo::kIsReadOnly | abi::ParameterInfo::kIsHidden |
                       abi::ParameterInfo::kIsBypass)) != 0) {
      continue;
    }
    const std::string title = field_text(info.title, 128);
    const std::string units = field_text(info.units, 128);
    const std::int32_t steps = std::max(info.stepCount, 0);
    double default_normalized = std::isfinite(info.defaultNormalizedValue)
                                    ? std::clamp(info.defaultNormalizedValue, 0.0, 1.0)
                                    : 0.0;
    Vst3ParamSpec spec;
    spec.id = std::to_string(info.id);
    spec.name = title.empty() ? fmt::format("Param {}", info.id) : title;
    if (steps == kToggleSteps) {
      spec.min = 0.0f;
      spec.max = 1.0f;
      spec.default_value = static_cast<float>(round_half_away(default_normalized));
      spec.unit = dsp::ParamUnit::Toggle;
    } else if (steps >= 2 && steps <= kMaxListSteps) {
      spec.min = 0.0f;
      spec.max = static_cast<float>(steps);
      spec.default_value = static_cast<float>(round_half_away(default_normalized * steps));
      spec.unit = dsp::ParamUnit::Choice;
      for (std::int32_t s = 0; s <= steps; ++s) {
        abi::String128 text{};
        const double value = std::clamp(static_cast<double>(s) / steps, 0.0, 1.0);
        std::string label;
        if (controller->getParamStringByValue(info.id, value, text) == abi::kResultOk) label = field_text(text, 128);
        spec.labels.push_back(label.empty() ? std::to_string(s) : label);
      }
    } else {
      spec.unit = unit_from_text(units);
      const double lo = controller->normalizedParamToPlain(info.id, 0.0);
      const double hi = controller->normalizedParamToPlain(info.id, 1.0);
      if (lo < hi && finite_as_float(lo) && finite_as_float(hi)) {
        spec.min = static_cast<float>(lo);
        spec.max = static_cast<float>(hi);
        const double d = controller->normalizedParamToPlain(info.id, default_normalized);
        spec.default_value = std::isfinite(d) ? static_cast<float>(std::clamp(d, lo, hi)) : static_cast<float>(lo);
        const double m = controller->normalizedParamToPlain(info.id, 0.5);
        const double geometric = std::sqrt(lo * hi);
        spec.logarithmic = lo > 0.0 && std::isfinite(m) && std::abs(m - geometric) <= kLogTolerance * geometric &&
                           std::abs(m - (lo + hi) / 2.0) > kLogTolerance * (hi - lo);
      } else {
        spec.min = 0.0f;
        spec.max = 1.0f;
        spec.default_value = static_cast<float>(default_normalized);
      }
    }
    specs.push_back(std::move(spec));
  }
  return specs;
}

std::string short_name_of(std::string_view name) {
  std::size_t pos = 0;
  for (int taken = 0; taken < 8 && pos < name.size(); ++taken) base::decode_utf8(name, pos);
  return std::string(name.substr(0, pos));
}

std::shared_ptr<const Vst3Descriptor> make_vst3_descriptor(const Vst3PluginInfo& info,
                                                           std::vector<Vst3ParamSpec> specs) {
  auto made = std::make_shared<Vst3Descriptor>();
  Vst3Descriptor& d = *made;
  d.id = info.id;
  d.name = info.name;
  d.short_name = short_name_of(info.name);
  for (Vst3ParamSpec& spec : specs) {
    d.param_ids.push_back(std::move(spec.id));
    d.param_names.push_back(std::move(spec.name));
    d.label_texts.push_back(std::move(spec.labels));
  }
  // The strings are in place now; views into them stay valid.
  d.labels.resize(specs.size());
  for (std::size_t i = 0; i < specs.size(); ++i) {
    for (const std::string& label : d.label_texts[i]) d.labels[i].push_back(label);
    dsp::ParamInfo param;
    param.id = d.param_ids[i];
    param.label = d.param_names[i];
    param.choices = d.labels[i];
    param.min = specs[i].min;
    param.max = specs[i].max;
    param.default_value = specs[i].default_value;
    param.unit = specs[i].unit;
    param.logarithmic = specs[i].logarithmic;
    d.params.push_back(param);
  }
  d.descriptor.id = d.id;
  d.descriptor.name = d.name;
  d.descriptor.short_name = d.short_name;
  d.descriptor.params = d.params;
  d.descriptor.category = info.category;
  d.descriptor.is_instrument = info.is_instrument;
  d.descriptor.third_flag = false;
  return made;
}

std::vector<abi::ParamID> param_ids_from_specs(std::span<const dsp::ParamInfo> params) {
  std::vector<abi::ParamID> ids;
  for (const dsp::ParamInfo& param : params) {
    std::string_view text = param.id;
    if (text.starts_with('+')) text.remove_prefix(1);
    abi::ParamID id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    ids.push_back(!text.empty() && error == std::errc() && end == text.data() + text.size() ? id : kNoParamId);
  }
  return ids;
}

std::vector<ValueMapping> build_value_mappings(std::span<const dsp::ParamInfo> params,
                                               std::span<const abi::ParamID> ids,
                                               abi::IEditController* controller) {
  std::vector<ValueMapping> mappings;
  for (std::size_t i = 0; i < params.size(); ++i) {
    const dsp::ParamInfo& param = params[i];
    if (dsp::is_discrete(param.unit)) {
      mappings.push_back({ValueMapping::Kind::Stepped, std::max<double>(param.max, 1.0)});
      continue;
    }
    if (controller != nullptr) {
      const double lo = controller->normalizedParamToPlain(ids[i], 0.0);
      const double hi = controller->normalizedParamToPlain(ids[i], 1.0);
      const auto close = [](double value, float bound) {
        return std::abs(static_cast<float>(value) - bound) <=
               std::max(std::abs(bound), 1.0f) * static_cast<float>(kConversionTolerance);
      };
      if (std::isfinite(lo) && std::isfinite(hi) && close(lo, param.min) && close(hi, param.max)) {
        mappings.push_back({ValueMapping::Kind::PluginConversion, 1.0});
        continue;
      }
    }
    mappings.push_back({ValueMapping::Kind::Linear, 1.0});
  }
  return mappings;
}

}  // namespace tessaphon::vst3_host
