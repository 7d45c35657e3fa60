#pragma once
// Loaded VST3 modules: each bundle's shared library is opened once per process and shared by every
// plug-in made from it. Modules opened on the main thread are entered there; any other thread
// hands the load to one module thread, so a module's entry and exit always run on the same kind
// of thread.
#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include "tessaphon/plugin_abi/vst3/factory.hpp"
#include "tessaphon/vst3_host/error.hpp"

namespace tessaphon::vst3_host {

// One loaded bundle. The library is never closed once loaded; dropping the last reference only
// releases the factory.
struct Vst3Module {
  plugin_abi::vst3::ModuleExitFunction exit_entry = nullptr;
  void* library = nullptr;
  plugin_abi::vst3::IPluginFactory* factory = nullptr;
  bool loaded_on_module_thread = false;
  // Set when an instance had to abandon its editor view: the view's code must stay mapped.
  std::atomic<bool> keep_loaded{false};

  Vst3Module() = default;
  Vst3Module(const Vst3Module&) = delete;
  Vst3Module& operator=(const Vst3Module&) = delete;
  ~Vst3Module();
};

using ModuleRef = std::shared_ptr<Vst3Module>;

// The module of a bundle (a bundle folder, or a shared library named like one); the same object
// for the same path. Any thread may call it.
std::expected<ModuleRef, Vst3Error> vst3_load_module(const std::filesystem::path& bundle);

// Ends plug-in hosting: later loads of new bundles fail, and every module nobody holds any more is
// exited on the kind of thread that entered it. Runs once; later calls return at once. Also
// registered to run at process exit.
void vst3_shutdown();

// The shared library inside a bundle: Contents/x86_64-linux/<stem>.so, else the first of that
// folder's .so files in path order; a plain file is its own binary.
std::optional<std::filesystem::path> bundle_binary(const std::filesystem::path& bundle);

}  // namespace tessaphon::vst3_host
