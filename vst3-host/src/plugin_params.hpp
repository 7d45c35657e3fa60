#pragma once
// How a VST3 plug-in's parameters are presented as the system's parameters: text ids and plain
// values in a range, while the plug-in sees 32-bit parameter ids and normalized values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"
#include "tessaphon/plugin_abi/vst3/controller.hpp"
#include "tessaphon/vst3_host/registry.hpp"

namespace tessaphon::vst3_host {

namespace abi = plugin_abi::vst3;

inline constexpr std::int32_t kMaxParameterRecords = 4096;
inline constexpr abi::ParamID kNoParamId = 0xFFFFFFFFu;

// A descriptor with the storage its views point into; made once per plug-in id and kept for the
// life of the process.
struct Vst3Descriptor {
  std::string id;
  std::string name;
  std::string short_name;
  std::vector<std::string> param_ids;
  std::vector<std::string> param_names;
  std::vector<std::vector<std::string>> label_texts;
  std::vector<std::vector<std::string_view>> labels;
  std::vector<dsp::ParamInfo> params;
  dsp::PluginDescriptor descriptor;
};

// One visible parameter as read from the controller.
struct Vst3ParamSpec {
  std::string id;
  std::string name;
  std::vector<std::string> labels;
  float min = 0.0f;
  float max = 1.0f;
  float default_value = 0.0f;
  dsp::ParamUnit unit = dsp::ParamUnit::Plain;
  bool logarithmic = false;
};

// The controller's parameters without read-only, hidden and bypass ones; none without one.
std::vector<Vst3ParamSpec> visible_param_specs(abi::IEditController* controller);
dsp::ParamUnit unit_from_text(std::string_view units);

std::shared_ptr<const Vst3Descriptor> make_vst3_descriptor(const Vst3PluginInfo& info,
                                                           std::vector<Vst3ParamSpec> specs);

// The first 8 characters of a name.
std::string short_name_of(std::string_view name);

// Each parameter's id text as a decimal ParamID; kNoParamId when it is not one.
std::vector<abi::ParamID> param_ids_from_specs(std::span<const dsp::ParamInfo> params);

struct ValueMapping {
  enum class Kind : std::uint8_t { Stepped, PluginConversion, Linear };
  Kind kind = Kind::Linear;
  double factor = 1.0;
};

std::vector<ValueMapping> build_value_mappings(std::span<const dsp::ParamInfo> params,
                                               std::span<const abi::ParamID> ids,
                                               abi::IEditController* controller);

double round_half_away(double value);

// Plain to normalized. `plugin` converts through the plug-in: (valid, value).
template <typename PluginConversion>
std::optional<double> to_normalized(const dsp::ParamInfo& param, const ValueMapping& mapping, double plain,
                                    PluginConversion&& plugin) {
  double result = 0.0;
  const auto linear = [&] {
    return param.max > param.min ? (plain - param.min) / (static_cast<double>(param.max) - param.min) : 0.0;
  };
  switch (mapping.kind) {
    case ValueMapping::Kind::Stepped:
      result = mapping.factor > 0.0 ? plain / mapping.factor : 0.0;
      break;
    case ValueMapping::Kind::PluginConversion: {
      if (std::isfinite(plain)) {
        const auto [valid, value] = plugin(plain);
        result = valid && std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : linear();
      } else {
        result = linear();
      }
      break;
    }
    case ValueMapping::Kind::Linear:
      result = linear();
      break;
  }
  if (!std::isfinite(result)) return std::nullopt;
  return std::clamp(result, 0.0, 1.0);
}

// Normalized to plain, clamped to the range (and rounded for discrete units); nothing when the
// plug-in's conversion is not finite.
template <typename PluginConversion>
std::optional<double> to_plain(const dsp::ParamInfo& param, const ValueMapping& mapping, double normalized,
                               PluginConversion&& plugin) {
  const double n = std::clamp(normalized, 0.0, 1.0);
  double plain = 0.0;
  switch (mapping.kind) {
    case ValueMapping::Kind::Stepped:
      plain = round_half_away(n * mapping.factor);
      break;
    case ValueMapping::Kind::PluginConversion: {
      const auto [valid, value] = plugin(n);
      if (!valid || !std::isfinite(value)) return std::nullopt;
      plain = value;
      break;
    }
    case ValueMapping::Kind::Linear:
      plain = param.min + n * (static_cast<double>(param.max) - param.min);
      break;
  }
  plain = std::clamp(plain, static_cast<double>(param.min), static_cast<double>(param.max));
  if (dsp::is_discrete(param.unit)) {
    plain = std::clamp(round_half_away(plain), static_cast<double>(param.min), static_cast<double>(param.max));
  }
  return plain;
}

}  // namespace tessaphon::vst3_host
