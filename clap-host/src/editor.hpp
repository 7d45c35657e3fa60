#pragma once
// A CLAP plug-in's editor on the main thread: floating when the plug-in can make one, otherwise
// embedded into a host X11 window; and the handle through which the main thread reaches it.
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_handle.hpp"
#include "tessaphon/dsp/plugins/plugin_instance.hpp"

namespace tessaphon::clap_host {

inline constexpr std::uint32_t kDefaultEditorWidth = 640;
inline constexpr std::uint32_t kDefaultEditorHeight = 480;
inline constexpr std::uint32_t kMaxEditorSide = 16384;

std::expected<void, std::string> open_clap_editor(ClapMainThreadShared& shared, std::string_view title);
void close_clap_editor(ClapMainThreadShared& shared);
bool clap_editor_is_open(ClapMainThreadShared& shared);
// Takes the editor down with its plug-in: on the main thread fully, elsewhere by forgetting it.
void retire_main_thread_shared(ClapMainThreadShared& shared);
// The pump's editor work: resize, show and hide requests, and closing. Lock held.
void editor_pass(ClapMainThreadShared& shared);

// The host window connection of all CLAP editors.
editor_window::EditorDisplay& clap_editor_display();

class ClapEditorHandle final : public dsp::PluginEditorHandle {
 public:
  ClapEditorHandle(std::vector<abi::Id> ids, std::shared_ptr<ClapMainThreadShared> shared,
                   const dsp::PluginDescriptor& descriptor)
      : ids_(std::move(ids)), shared_(std::move(shared)), descriptor_(descriptor) {}

  std::expected<void, std::string> open() override;
  void close() override;
  bool is_open() const override;
  std::vector<dsp::ParamChange> take_param_changes() override;
  bool take_state_dirty() override;
  void set_param(std::string_view, float) override {}
  std::optional<std::string> value_text(std::string_view, float) const override { return std::nullopt; }

 private:
  std::vector<abi::Id> ids_;
  std::shared_ptr<ClapMainThreadShared> shared_;
  const dsp::PluginDescriptor& descriptor_;
};

}  // namespace tessaphon::clap_host
