#pragma once
// Loaded CLAP binaries: each plug-in file or bundle folder is opened once per process, its entry
// initialised with the plug-in path, and the module kept for every plug-in later made from it.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/clap_host/error.hpp"
#include "tessaphon/plugin_abi/clap/core.hpp"

namespace tessaphon::clap_host {

namespace abi = plugin_abi::clap;

// Never released while the process runs: the module cache keeps a reference to each one.
struct ClapModule {
  abi::PluginEntry entry{};
  const abi::PluginFactory* factory = nullptr;
  void* library = nullptr;

  ClapModule() = default;
  ClapModule(const ClapModule&) = delete;
  ClapModule& operator=(const ClapModule&) = delete;
  ~ClapModule();
};

using ClapModuleRef = std::shared_ptr<ClapModule>;

struct ClapPluginDescription {
  std::string id;
  std::string name;
  std::string vendor;
  std::string version;
  std::string description;
  std::vector<std::string> features;
  friend bool operator==(const ClapPluginDescription&, const ClapPluginDescription&) = default;
};

// The module of a plug-in file or folder, loading it the first time; one process-wide lock
// serialises every load, the entry's init included. Paths that differ only in repeated or
// trailing separators share one module.
std::expected<ClapModuleRef, ClapHostError> load_clap_plugin(std::string_view path);

// The binary inside a plug-in file or bundle folder: the file itself, else
// Contents/MacOS/<stem>, else the first regular file of Contents/MacOS in path order.
std::optional<std::filesystem::path> find_loadable_binary(const std::filesystem::path& path);

// The plug-ins the module's factory offers, in factory order (at most 1024); unusable ones skipped.
std::vector<ClapPluginDescription> read_plugin_descriptions(const ClapModule& module);

// Bytes from a plug-in as valid UTF-8; a null pointer gives nothing.
std::optional<std::string> plugin_text(const char* text);
// A fixed-size text field up to its first NUL, as valid UTF-8.
std::string plugin_field_text(const char* field, std::size_t size);

}  // namespace tessaphon::clap_host
