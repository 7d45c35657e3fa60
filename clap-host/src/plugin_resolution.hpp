#pragma once
// Turning a "clap:" identifier into a new plug-in together with its shared descriptor.
#include <expected>
#include <memory>
#include <string_view>

#include "params.hpp"
#include "plugin_handle.hpp"

namespace tessaphon::clap_host {

struct ResolvedPlugin {
  std::unique_ptr<ClapPluginHandle> handle;
  const ClapDescriptor* descriptor = nullptr;  // lives until the process ends
};

// "clap:" followed by at least one byte and no NUL.
bool is_clap_identifier(std::string_view id);

std::expected<ResolvedPlugin, ClapHostError> clap_resolve_plugin(std::string_view id);

// The infos of one candidate file, in factory order; the error of a file that does not load.
std::expected<std::vector<ClapPluginInfo>, ClapHostError> clap_describe_file(const std::filesystem::path& path);

}  // namespace tessaphon::clap_host
