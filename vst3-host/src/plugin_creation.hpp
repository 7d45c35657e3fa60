#pragma once
// The registry's ways to describe bundles and make plug-ins, for the host's own use and tests.
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "instance.hpp"
#include "plugin_params.hpp"
#include "tessaphon/vst3_host/error.hpp"
#include "tessaphon/vst3_host/registry.hpp"
#include "vst3_plugin.hpp"

namespace tessaphon::vst3_host {

// The audio-module classes of one bundle.
std::expected<std::vector<Vst3PluginInfo>, Vst3Error> describe_bundle(const std::filesystem::path& bundle);
std::vector<Vst3PluginInfo> scan_registry(std::span<const std::filesystem::path> folders);
std::string lowercase_name(std::string_view name);

struct CreatedInstance {
  std::unique_ptr<Vst3Instance> instance;
  std::shared_ptr<const Vst3Descriptor> descriptor;
};

std::expected<CreatedInstance, Vst3Error> vst3_create_instance(std::string_view id);
std::expected<std::unique_ptr<Vst3Plugin>, Vst3Error> create_vst3_plugin(std::string_view id);

}  // namespace tessaphon::vst3_host
