#include "editor.hpp"

#include <algorithm>

#include "params.hpp"
#include "run_loop.hpp"
#include "tessaphon/editor_window/main_thread.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::clap_host {

namespace {

constexpr std::string_view kGuiTarget = "tessaphon_clap_host::ffi::gui";
constexpr std::string_view kHostWindowTarget = "tessaphon_clap_host::ffi::hostwin";
constexpr const char* kNotMainThread = "plugin editors must be opened on the main thread";
constexpr const char* kNoEditor = "this plugin has no editor";
constexpr const char* kIncompleteGui = "incomplete clap.gui extension";
constexpr const char* kCreateFailed = "the plugin could not create its editor";
constexpr const char* kShowFailed = "the plugin could not show its editor";
constexpr const char* kAttachFailed = "the editor could not attach to its window";
constexpr const char* kNoSupportedApi =
    "this plugin offers only an embedded editor, which Tessaphon hosts on Windows and X11 (Linux, BSDs) only";

void forget_window(ClapMainThreadShared& shared, bool destroy) {
  if (!shared.window) return;
  const editor_window::EditorWindow window = *shared.window;
  shared.window.reset();
  if (destroy) clap_editor_display().destroy_window(window);
}

// The plug-in's editor and any host window go; lock held.
void discard_editor(ClapMainThreadShared& shared) {
  if (shared.gui_created && shared.alive && shared.gui->destroy != nullptr) shared.gui->destroy(shared.plugin);
  shared.gui_created = false;
  shared.visible = false;
  forget_window(shared, true);
}

std::expected<void, std::string> open_embedded_editor(ClapMainThreadShared& shared, std::string_view title) {
  const abi::PluginGui& gui = *shared.gui;
  if (gui.create == nullptr || gui.set_parent == nullptr) return std::unexpected(kIncompleteGui);
  shared.host->gui_closed.store(0);
  shared.host->gui_destroyed.store(0);
  shared.host->requested_size.store(0);
  if (!gui.create(shared.plugin, abi::kWindowApiX11, false)) return std::unexpected(kCreateFailed);
  shared.gui_created = true;
  if (gui.set_scale != nullptr) gui.set_scale(shared.plugin, 1.0);
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (gui.get_size == nullptr || !gui.get_size(shared.plugin, &width, &height) || width == 0 || height == 0) {
    width = kDefaultEditorWidth;
    height = kDefaultEditorHeight;
  }
  width = std::min(width, kMaxEditorSide);
  height = std::min(height, kMaxEditorSide);
  auto window = clap_editor_display().create_window(title, width, height);
  if (!window) {
    discard_editor(shared);
    return std::unexpected(window.error());
  }
  abi::Window parent{};
  parent.api = abi::kWindowApiX11;
  parent.x11 = window->id;
  if (!gui.set_parent(shared.plugin, &parent)) {
    clap_editor_display().destroy_window(*window);
    discard_editor(shared);
    return std::unexpected(kAttachFailed);
  }
  shared.window = *window;
  if (gui.show != nullptr && !gui.show(shared.plugin)) {
    discard_editor(shared);
    return std::unexpected(kShowFailed);
  }
  clap_editor_display().show_window(*shared.window);
  shared.visible = true;
  return {};
}

}  // namespace

editor_window::EditorDisplay& clap_editor_display() {
  static auto* display = new editor_window::EditorDisplay(editor_window::DisplayTexts{
      [](std::string_view reason) {
        log::warn(kHostWindowTarget, "clap: no X11 display for plugin editors: {}", reason);
      },
      "plugin editors need an X11 display (XWayland on Wayland desktops)",
      "cannot create the editor window: ",
  });
  return *display;
}

std::expected<void, std::string> open_clap_editor(ClapMainThreadShared& shared, std::string_view title) {
  if (!editor_window::is_main_thread()) return std::unexpected(kNotMainThread);
  std::lock_guard guard(shared.lock);
  if (!shared.alive || shared.gui == nullptr) return std::unexpected(kNoEditor);
  const abi::PluginGui& gui = *shared.gui;
  if (shared.gui_created) {
    if (gui.show != nullptr) gui.show(shared.plugin);
    if (shared.window) clap_editor_display().show_window(*shared.window);
    shared.visible = true;
    return {};
  }
  if (gui.is_api_supported == nullptr || gui.create == nullptr) return std::unexpected(kIncompleteGui);
  if (gui.is_api_supported(shared.plugin, abi::kWindowApiX11, true)) {
    shared.host->gui_closed.store(0);
    shared.host->gui_destroyed.store(0);
    if (!gui.create(shared.plugin, abi::kWindowApiX11, true)) return std::unexpected(kCreateFailed);
    shared.gui_created = true;
    if (gui.set_scale != nullptr) gui.set_scale(shared.plugin, 1.0);
    if (gui.suggest_title != nullptr && title.find('\0') == std::string_view::npos) {
      const std::string copy(title);
      gui.suggest_title(shared.plugin, copy.c_str());
    }
    if (gui.show != nullptr && gui.show(shared.plugin)) {
      shared.visible = true;
      return {};
    }
    discard_editor(shared);
    return std::unexpected(kShowFailed);
  }
  if (gui.is_api_supported(shared.plugin, abi::kWindowApiX11, false)) return open_embedded_editor(shared, title);
  return std::unexpected(kNoSupportedApi);
}

void close_clap_editor(ClapMainThreadShared& shared) {
  if (!editor_window::is_main_thread()) return;
  std::lock_guard guard(shared.lock);
  discard_editor(shared);
}

bool clap_editor_is_open(ClapMainThreadShared& shared) {
  std::lock_guard guard(shared.lock);
  if (!shared.alive || !shared.gui_created || !shared.visible) return false;
  if (shared.window) return clap_editor_display().window_alive(*shared.window);
  return true;
}

void editor_pass(ClapMainThreadShared& shared) {
  ClapHostShared& host = *shared.host;
  bool close = false;
  if (const std::uint64_t size = host.requested_size.exchange(0); size != 0 && shared.window) {
    const auto width = static_cast<std::uint32_t>(size >> 32);
    const auto height = static_cast<std::uint32_t>(size & 0xFFFFFFFFu);
    clap_editor_display().resize_window(shared.window->id, width, height);
    if (shared.alive && shared.gui->set_size != nullptr) shared.gui->set_size(shared.plugin, width, height);
  }
  if (shared.window && !clap_editor_display().window_alive(*shared.window)) close = true;
  if (!close && host.gui_closed.exchange(0) != 0) {
    host.gui_destroyed.store(0);
    close = true;
  }
  if (!close) {
    if (shared.alive && shared.gui != nullptr) {
      if (host.show_requested.exchange(0) != 0 && shared.gui->show != nullptr)
        shared.visible = shared.gui->show(shared.plugin);
      if (host.hide_requested.exchange(0) != 0 && shared.gui->hide != nullptr) {
        shared.gui->hide(shared.plugin);
        shared.visible = false;
      }
    }
    return;
  }
  discard_editor(shared);
}

void retire_main_thread_shared(ClapMainThreadShared& shared) {
  std::lock_guard guard(shared.lock);
  if (shared.gui_created) {
    if (editor_window::is_main_thread()) {
      discard_editor(shared);
    } else {
      log::warn(kGuiTarget, "clap: editor still open while its plugin is destroyed off the main thread");
      shared.gui_created = false;
      shared.visible = false;
      forget_window(shared, false);
    }
  }
  shared.alive = false;
  std::lock_guard registrations(shared.host->registration_lock);
  shared.host->timers.clear();
  shared.host->fds.clear();
}

std::expected<void, std::string> ClapEditorHandle::open() {
  (void)pump_main_thread(*shared_);
  return open_clap_editor(*shared_, descriptor_.name);
}

void ClapEditorHandle::close() { close_clap_editor(*shared_); }

bool ClapEditorHandle::is_open() const { return clap_editor_is_open(*shared_); }

std::vector<dsp::ParamChange> ClapEditorHandle::take_param_changes() {
  return convert_reported_changes(pump_main_thread(*shared_), ids_, descriptor_);
}

bool ClapEditorHandle::take_state_dirty() { return shared_->host->state_dirty.exchange(0) != 0; }

}  // namespace tessaphon::clap_host
