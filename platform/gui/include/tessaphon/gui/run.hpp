#pragma once
// The native event loop.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tessaphon/gui/app.hpp"
#include "tessaphon/gui/native_options.hpp"

namespace tessaphon::gui {

enum class RunErrorKind : std::uint8_t {
  Window,       // no windowing backend, or the window or its GL context cannot be made
  Renderer,     // the GL context cannot run the renderer
  AppCreation,  // the application creator returned an error
};

// "Window", "Renderer", "AppCreation".
std::string_view run_error_kind_name(RunErrorKind kind);

struct RunError {
  RunErrorKind kind = RunErrorKind::Window;
  std::string message;
  // For a log or a terminal, e.g. `AppCreation("the settings folder is read-only")`.
  std::string debug_description() const;
  friend bool operator==(const RunError&, const RunError&) = default;
};

// Opens the window, calls `creator` once, then runs frames until the window closes; returns
// after the application's exit hooks have run and the window is gone. Main thread only; one
// loop at a time.
std::expected<void, RunError> run_native(std::string_view app_name, NativeOptions options,
                                         AppCreator creator);

}  // namespace tessaphon::gui
