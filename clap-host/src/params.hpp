#pragma once
// A CLAP plug-in's parameters as descriptor entries: decimal id texts, labels, ranges and kinds,
// and the conversions between the plug-in's values and the entries'.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "plugin_handle.hpp"
#include "tessaphon/clap_host/registry.hpp"
#include "tessaphon/dsp/plugins/plugin_instance.hpp"

namespace tessaphon::clap_host {

inline constexpr std::uint32_t kMaxClapParams = 4096;

struct ClapParamInfo {
  std::string name;
  std::string module;
  double min = 0.0;
  double max = 1.0;
  double default_value = 0.0;
  abi::Id id = 0;
  std::uint32_t flags = 0;
};

// A descriptor with the storage its views point into; made once per plug-in id and kept for the
// life of the process.
struct ClapDescriptor {
  std::string id;
  std::string name;
  std::string short_name;
  std::vector<std::string> param_ids;
  std::vector<std::string> param_labels;
  std::vector<std::vector<std::string>> choice_texts;
  std::vector<std::vector<std::string_view>> choices;
  std::vector<dsp::ParamInfo> params;
  dsp::PluginDescriptor descriptor;
};

std::vector<ClapParamInfo> collect_clap_params(const ClapPluginHandle& handle);

// The descriptor of a scanned plug-in with the visible parameters of `infos`.
std::unique_ptr<ClapDescriptor> make_clap_descriptor(const ClapPluginInfo& info, std::span<const ClapParamInfo> infos,
                                                     const ClapPluginHandle& handle);

// An entry's id text as a CLAP id (an optional leading "+"); the invalid id when it is not one.
abi::Id clap_id_of(std::string_view text);
std::vector<abi::Id> clap_ids_of(const dsp::PluginDescriptor& descriptor);

// NaN gives the default; clamped to the range; whole kinds rounded half away from zero.
float shape_param_value(const dsp::ParamInfo& entry, float value);

// The plug-in's own values where it reports finite ones, else the defaults.
std::vector<float> initial_param_values(const ClapPluginHandle& handle, const dsp::PluginDescriptor& descriptor,
                                        std::span<const abi::Id> ids);

// Reported values as (id text, value), each parameter once with its last value.
std::vector<dsp::ParamChange> convert_reported_changes(std::span<const ReportedChange> reported,
                                                       std::span<const abi::Id> ids,
                                                       const dsp::PluginDescriptor& descriptor);

}  // namespace tessaphon::clap_host
