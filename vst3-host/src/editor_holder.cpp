#include "editor_holder.hpp"

#include <algorithm>
#include <cmath>

#include "tessaphon/editor_window/main_thread.hpp"
#include "tessaphon/log/log.hpp"
#include "vst3_text.hpp"

namespace tessaphon::vst3_host {

namespace {

constexpr std::string_view kEditorTarget = "tessaphon_vst3_host::ffi::editor";
constexpr abi::ViewRect kDefaultViewRect{0, 0, 400, 300};

using editor_window::is_main_thread;

}  // namespace

EditorHolder::EditorHolder(ComPtr<abi::IComponent> component, ComPtr<abi::IEditController> controller,
                           editor_window::EditorDisplay* display)
    : component_(std::move(component)), controller_(std::move(controller)), display_(display) {}

void EditorHolder::teardown_locked() {
  if (ComPtr<abi::IPlugView> view = std::move(view_)) {
    view->removed();
    view->setFrame(nullptr);
  }
  if (ComPtr<EditorFrame> frame = std::move(frame_)) frame->run_loop().clear();
  if (auto window = std::exchange(window_, std::nullopt)) display_->destroy_window(*window);
}

std::expected<void, std::string> EditorHolder::open(std::string_view title) {
  if (!is_main_thread()) return std::unexpected(std::string("plugin editors must be opened on the main thread"));
  std::lock_guard guard(lock_);
  if (window_) {
    if (display_->window_alive(*window_)) {
      display_->show_window(*window_);
      return {};
    }
    teardown_locked();
  }
  if (!controller_) return std::unexpected(std::string("the plugin is gone"));
  auto view = ComPtr<abi::IPlugView>::adopt(controller_->createView(abi::kViewTypeEditor));
  if (!view) return std::unexpected(std::string("this plugin has no editor"));
  if (view->isPlatformTypeSupported(abi::kPlatformTypeX11EmbedWindowID) != abi::kResultOk) {
    return std::unexpected(std::string("the editor does not support this platform's windows"));
  }
  abi::ViewRect rect = kDefaultViewRect;
  view->getSize(&rect);
  const auto [width, height] = view_size(rect);
  auto window = display_->create_window(title, width, height);
  if (!window) return std::unexpected(window.error());
  auto frame = EditorFrame::make(window->id, display_);
  view->setFrame(frame.get());
  const auto parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window->id));
  if (view->attached(parent, abi::kPlatformTypeX11EmbedWindowID) != abi::kResultOk) {
    view->setFrame(nullptr);
    frame->run_loop().clear();
    display_->destroy_window(*window);
    return std::unexpected(std::string("the editor could not attach to its window"));
  }
  display_->show_window(*window);
  view_ = std::move(view);
  frame_ = std::move(frame);
  window_ = *window;
  return {};
}

void EditorHolder::close() {
  if (!is_main_thread()) return;
  std::lock_guard guard(lock_);
  teardown_locked();
}

bool EditorHolder::is_open() {
  std::lock_guard guard(lock_);
  if (!window_) return false;
  return is_main_thread() ? display_->window_alive(*window_) : true;
}

void EditorHolder::service() {
  if (!is_main_thread()) return;
  std::lock_guard guard(lock_);
  if (!window_ || display_->window_alive(*window_)) {
    if (frame_) frame_->run_loop().pump(std::chrono::steady_clock::now());
  } else {
    teardown_locked();
  }
}

bool EditorHolder::shut_down() {
  std::lock_guard guard(lock_);
  bool abandoned = false;
  if (view_ || window_) {
    if (is_main_thread()) {
      teardown_locked();
    } else {
      log::warn(kEditorTarget, "vst3: editor still open while its plugin is destroyed off the main thread");
      abandoned = view_.get() != nullptr;
      view_.detach();
      frame_.detach();
      window_.reset();
    }
  }
  component_.reset();
  controller_.reset();
  return abandoned;
}

void EditorHolder::set_param_normalized(abi::ParamID id, double value) {
  if (!std::isfinite(value)) return;
  std::lock_guard guard(lock_);
  if (controller_) controller_->setParamNormalized(id, std::clamp(value, 0.0, 1.0));
}

void EditorHolder::set_param_normalized_main(abi::ParamID id, double value) {
  if (!is_main_thread()) return;
  set_param_normalized(id, value);
}

std::optional<std::string> EditorHolder::param_text(abi::ParamID id, double normalized) {
  if (!is_main_thread() || !std::isfinite(normalized)) return std::nullopt;
  std::lock_guard guard(lock_);
  if (!controller_) return std::nullopt;
  abi::String128 text{};
  if (controller_->getParamStringByValue(id, std::clamp(normalized, 0.0, 1.0), text) != abi::kResultOk) {
    return std::nullopt;
  }
  std::string result = field_text(text, 128);
  if (result.empty()) return std::nullopt;
  return result;
}

std::pair<bool, double> EditorHolder::plain_to_normalized(abi::ParamID id, double plain) {
  std::lock_guard guard(lock_);
  if (!std::isfinite(plain) || !controller_) return {false, plain};
  const double value = controller_->plainParamToNormalized(id, plain);
  if (std::isfinite(value)) return {true, std::clamp(value, 0.0, 1.0)};
  return {false, value};
}

std::pair<bool, double> EditorHolder::normalized_to_plain(abi::ParamID id, double normalized) {
  std::lock_guard guard(lock_);
  if (!controller_) return {false, normalized};
  const double value = controller_->normalizedParamToPlain(id, std::clamp(normalized, 0.0, 1.0));
  return {std::isfinite(value), value};
}

std::optional<std::vector<std::uint8_t>> EditorHolder::state_blob() {
  std::lock_guard guard(lock_);
  if (!component_) return std::nullopt;
  auto component_stream = MemoryStream::make();
  if (component_->getState(component_stream.get()) != abi::kResultOk) return std::nullopt;
  const std::vector<std::uint8_t> component_part = component_stream->bytes();
  std::vector<std::uint8_t> controller_part;
  if (controller_) {
    auto controller_stream = MemoryStream::make();
    if (controller_->getState(controller_stream.get()) == abi::kResultOk) controller_part = controller_stream->bytes();
  }
  if (component_part.size() >= 0x100000000ull || controller_part.size() >= 0x100000000ull) return std::nullopt;
  std::vector<std::uint8_t> blob = {'T', 'S', 'V', '3'};
  const auto put_length = [&](std::size_t n) {
    for (int i = 0; i < 4; ++i) blob.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  };
  put_length(component_part.size());
  blob.insert(blob.end(), component_part.begin(), component_part.end());
  put_length(controller_part.size());
  blob.insert(blob.end(), controller_part.begin(), controller_part.end());
  return blob;
}

bool EditorHolder::has_controller() {
  std::lock_guard guard(lock_);
  return static_cast<bool>(controller_);
}

EditorFrame* EditorHolder::frame_for_test() {
  std::lock_guard guard(lock_);
  return frame_.get();
}

bool load_state_blob(std::span<const std::uint8_t> bytes, abi::IComponent* component,
                     abi::IEditController* controller) {
  if (bytes.empty() || bytes.size() > kMaxStateInput || component == nullptr) return false;
  std::span<const std::uint8_t> component_part = bytes;
  std::span<const std::uint8_t> controller_part;
  const bool tagged = bytes.size() >= 4 && bytes[0] == 'T' && bytes[1] == 'S' && bytes[2] == 'V' && bytes[3] == '3';
  if (tagged) {
    const auto read_length = [&](std::size_t at) {
      return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
             std::uint32_t{bytes[at + 3]} << 24;
    };
    if (bytes.size() < 8) return false;
    const std::uint32_t c = read_length(4);
    if (c > kMaxStatePart || bytes.size() < std::size_t{c} + 12) return false;
    const std::uint32_t k = read_length(8 + c);
    if (k > kMaxStatePart || bytes.size() != std::size_t{c} + k + 12) return false;
    component_part = bytes.subspan(8, c);
    controller_part = bytes.subspan(12 + std::size_t{c}, k);
  }
  auto stream = MemoryStream::make(std::vector<std::uint8_t>(component_part.begin(), component_part.end()));
  if (component->setState(stream.get()) != abi::kResultOk) return false;
  if (controller != nullptr) {
    stream->rewind();
    controller->setComponentState(stream.get());
    if (!controller_part.empty()) {
      auto controller_stream =
          MemoryStream::make(std::vector<std::uint8_t>(controller_part.begin(), controller_part.end()));
      controller->setState(controller_stream.get());
    }
  }
  return true;
}

}  // namespace tessaphon::vst3_host
