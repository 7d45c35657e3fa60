#include "tessaphon/vst3_host/module.hpp"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tessaphon/base/thread_name.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::vst3_host {

namespace abi = plugin_abi::vst3;

namespace {

constexpr std::string_view kModuleTarget = "tessaphon_vst3_host::ffi::module";
constexpr std::string_view kArchitectureFolder = "x86_64-linux";
constexpr std::size_t kMaxBinaryCandidates = 64;
constexpr auto kUnloadWait = std::chrono::seconds(5);

struct CacheEntry {
  std::filesystem::path path;
  ModuleRef module;
};

struct ModuleCache {
  std::mutex lock;
  std::vector<CacheEntry> entries;
};

ModuleCache& module_cache() {
  static ModuleCache* cache = new ModuleCache;  // outlives the exit handlers that use it
  return *cache;
}

std::atomic<bool> g_shut_down{false};
std::atomic<pthread_t> g_loader_thread{pthread_t{}};

// Jobs for the module thread: each runs once there, or is dropped unrun when the thread is gone.
class ModuleThread {
 public:
  using Job = std::function<void()>;

  // False when the thread could not be started; then it never runs.
  bool post(Job job) {
    std::lock_guard guard(lock_);
    if (!running_) return false;
    jobs_.push_back(std::move(job));
    wake_.notify_one();
    return true;
  }
  bool running() const { return running_; }

  static ModuleThread& get() {
    static ModuleThread* thread = new ModuleThread;  // never destroyed: the thread is detached
    return *thread;
  }

 private:
  ModuleThread() {
    try {
      std::thread([this] { run(); }).detach();
      running_ = true;
    } catch (const std::system_error&) {
      running_ = false;
    }
  }
  void run() {
    base::set_current_thread_name("vst3-modules");
    for (;;) {
      Job job;
      {
        std::unique_lock guard(lock_);
        wake_.wait(guard, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool running_ = false;
};

bool is_main_thread() { return base::current_thread_name() == "main"; }

std::string dl_error_text(std::string_view what) {
  const char* cause = dlerror();
  if (cause == nullptr) {
    if (what == "dlopen failed") return "dlopen failed, but system did not report the error";
    return std::string(what);
  }
  return std::string(what) + ": " + cause;
}

void* find_symbol(void* library, const char* name) {
  dlerror();
  return dlsym(library, name);
}

// Components of a path without empty ones, so "a//b" and "a/b/" compare equal to "a/b".
std::vector<std::string> path_components(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path) {
    if (!part.empty()) parts.push_back(part.string());
  }
  return parts;
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return a.native() == b.native() || path_components(a) == path_components(b);
}

std::expected<ModuleRef, Vst3Error> open_module(const std::filesystem::path& bundle, bool on_module_thread) {
  const std::string shown = bundle.string();
  const auto binary = bundle_binary(bundle);
  if (!binary) return std::unexpected(load_error(shown, "no loadable binary"));
  dlerror();
  void* library = dlopen(binary->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::unexpected(load_error(shown, dl_error_text("dlopen failed")));

  abi::ModuleExitFunction exit_entry = nullptr;
  if (void* entry = find_symbol(library, "ModuleEntry")) {
    if (!reinterpret_cast<abi::ModuleEntryFunction>(entry)(library)) {
      dlclose(library);
      return std::unexpected(load_error(shown, "ModuleEntry failed"));
    }
    exit_entry = reinterpret_cast<abi::ModuleExitFunction>(find_symbol(library, "ModuleExit"));
  }
  void* get_factory = find_symbol(library, "GetPluginFactory");
  if (get_factory == nullptr) {
    std::string reason = "not a VST3 plugin (no GetPluginFactory): " + dl_error_text("dlsym failed");
    if (exit_entry != nullptr) exit_entry();
    dlclose(library);
    return std::unexpected(load_error(shown, std::move(reason)));
  }
  abi::IPluginFactory* factory = reinterpret_cast<abi::GetPluginFactoryFunction>(get_factory)();
  if (factory == nullptr) {
    if (exit_entry != nullptr) exit_entry();
    dlclose(library);
    return std::unexpected(load_error(shown, "GetPluginFactory returned null"));
  }
  auto module = std::make_shared<Vst3Module>();
  module->exit_entry = exit_entry;
  module->library = library;
  module->factory = factory;
  module->loaded_on_module_thread = on_module_thread;
  return module;
}

void unload(const ModuleRef& module) {
  if (module->factory != nullptr) {
    module->factory->release();
    module->factory = nullptr;
  }
  if (module->exit_entry != nullptr) module->exit_entry();
}

void exit_handler() { vst3_shutdown(); }

}  // namespace

Vst3Module::~Vst3Module() {
  if (factory != nullptr) factory->release();
}

std::optional<std::filesystem::path> bundle_binary(const std::filesystem::path& bundle) {
  std::error_code error;
  if (std::filesystem::is_regular_file(bundle, error)) return bundle;
  if (!std::filesystem::is_directory(bundle, error)) return std::nullopt;
  std::filesystem::path name = bundle.filename();
  if (name.empty()) name = bundle.parent_path().filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const std::string text = name.string();
  const auto dot = text.rfind('.');
  const std::string stem = (dot == std::string::npos || dot == 0) ? text : text.substr(0, dot);
  const auto folder = bundle / "Contents" / std::string(kArchitectureFolder);
  const auto named = folder / (stem + ".so");
  if (std::filesystem::is_regular_file(named, error)) return named;

  std::vector<std::filesystem::path> found;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  for (; it != std::filesystem::directory_iterator() && found.size() < kMaxBinaryCandidates; it.increment(error)) {
    if (error) break;
    const auto ext = it->path().extension().string();
    const bool is_so = ext.size() == 3 && ext[0] == '.' && (ext[1] | 0x20) == 's' && (ext[2] | 0x20) == 'o';
    std::error_code file_error;
    if (is_so && it->is_regular_file(file_error)) found.push_back(it->path());
  }
  if (found.empty()) return std::nullopt;
  return *std::min_element(found.begin(), found.end());
}

std::expected<ModuleRef, Vst3Error> vst3_load_module(const std::filesystem::path& bundle) {
  ModuleCache& cache = module_cache();
  std::lock_guard guard(cache.lock);
  for (const CacheEntry& entry : cache.entries) {
    if (same_path(entry.path, bundle)) return entry.module;
  }
  const std::string shown = bundle.string();
  if (g_shut_down.load()) return std::unexpected(load_error(shown, "plugin hosting has shut down"));

  std::expected<ModuleRef, Vst3Error> result;
  if (is_main_thread()) {
    g_loader_thread.store(pthread_self());
    result = open_module(bundle, false);
  } else {
    auto reply = std::make_shared<std::promise<std::expected<ModuleRef, Vst3Error>>>();
    auto answer = reply->get_future();
    const Vst3Error not_running = load_error(shown, "the module thread is not running");
    ModuleThread& thread = ModuleThread::get();
    if (!thread.running()) return std::unexpected(not_running);
    const bool sent = thread.post([reply, path = bundle] { reply->set_value(open_module(path, true)); });
    if (!sent) return std::unexpected(not_running);
    try {
      result = answer.get();
    } catch (const std::future_error&) {
      return std::unexpected(not_running);
    }
  }
  if (!result) return result;
  cache.entries.push_back({bundle, *result});
  if (std::atexit(exit_handler) != 0) {
    log::warn(kModuleTarget, "vst3: cannot register the module exit handler");
  }
  return result;
}

void vst3_shutdown() {
  if (g_shut_down.exchange(true)) return;
  ModuleCache& cache = module_cache();
  std::unique_lock guard(cache.lock, std::try_to_lock);
  if (!guard.owns_lock()) return;
  const bool on_loader_thread = pthread_equal(pthread_self(), g_loader_thread.load()) != 0;
  std::vector<ModuleRef> local;
  std::vector<ModuleRef> remote;
  std::vector<CacheEntry> kept;
  for (auto it = cache.entries.rbegin(); it != cache.entries.rend(); ++it) {
    const ModuleRef& module = it->module;
    const bool keep = module->keep_loaded.load() || (!module->loaded_on_module_thread && !on_loader_thread) ||
                      module.use_count() > 1;
    if (keep) {
      kept.push_back(std::move(*it));
    } else {
      (module->loaded_on_module_thread ? remote : local).push_back(module);
    }
  }
  std::reverse(kept.begin(), kept.end());
  cache.entries = std::move(kept);
  guard.unlock();

  for (const ModuleRef& module : local) unload(module);
  if (remote.empty()) return;
  ModuleThread& thread = ModuleThread::get();
  if (!thread.running()) return;  // the modules release their factories as the list goes
  auto done = std::make_shared<std::promise<void>>();
  auto acknowledged = done->get_future();
  auto modules = std::make_shared<std::vector<ModuleRef>>(std::move(remote));
  if (!thread.post([done, modules] {
        for (const ModuleRef& module : *modules) unload(module);
        modules->clear();
        done->set_value();
      })) {
    return;
  }
  acknowledged.wait_for(kUnloadWait);
}

}  // namespace tessaphon::vst3_host
