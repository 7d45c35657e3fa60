#pragma once
// Top-level X11 windows into which hosted plug-ins embed their editors. Each plug-in host keeps
// one EditorDisplay: its own connection, opened at the first request and never reopened, so that
// protocol errors of plug-in windows belong to that connection alone (an Xlib error handler
// would be process-wide). Every operation works on the main thread only.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tessaphon::editor_window {

struct EditorWindow {
  std::uint32_t id = 0;
  bool mapped = false;
  friend bool operator==(const EditorWindow&, const EditorWindow&) = default;
};

// What the host says in its own words.
struct DisplayTexts {
  // Called once when connecting fails, with the reason ("no X11 screen" or the client's text).
  std::function<void(std::string_view reason)> warn_no_display;
  std::string no_display;      // create_window's error without a connection
  std::string create_failed;   // prefix of a creation failure: "<prefix><the client's text>"
};

inline constexpr double kMinEditorSize = 1.0;
inline constexpr double kMaxEditorSize = 16384.0;

// Width or height in 1..16384 as a whole number of pixels.
std::uint16_t clamp_editor_size(double size);

class EditorDisplay {
 public:
  explicit EditorDisplay(DisplayTexts texts);
  ~EditorDisplay();
  EditorDisplay(const EditorDisplay&) = delete;
  EditorDisplay& operator=(const EditorDisplay&) = delete;

  // An unmapped fixed-size window; the server has processed it when this returns.
  std::expected<EditorWindow, std::string> create_window(std::string_view title, double width, double height);
  // Maps and raises; a window the user closed becomes alive again.
  void show_window(EditorWindow& window);
  // Drains pending events (the window manager's close requests unmap their windows); false for
  // a window never shown or closed by the user.
  bool window_alive(const EditorWindow& window);
  // New fixed size hints first, then the new size. Ids of 0 or wider than 32 bits are ignored.
  void resize_window(std::uint64_t id, double width, double height);
  void destroy_window(const EditorWindow& window);
  // True once connected; connects on first use.
  bool connected();

 private:
  struct State;
  State& state();
  DisplayTexts texts_;
  std::unique_ptr<State> state_;
  bool tried_ = false;
};

}  // namespace tessaphon::editor_window
