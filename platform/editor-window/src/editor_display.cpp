#include "tessaphon/editor_window/editor_display.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <array>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "tessaphon/editor_window/main_thread.hpp"

namespace tessaphon::editor_window {

namespace {

constexpr int kConnectAttempts = 5;
constexpr auto kConnectRetryPause = std::chrono::milliseconds(100);
constexpr std::uint32_t kSizeHintFlags = 0x30;  // program-specified minimum and maximum size
constexpr std::size_t kSizeHintWords = 18;
constexpr std::string_view kWindowClass{"tessaphon\0Tessaphon\0", 20};

std::string connection_error_text(int code) {
  switch (code) {
    case XCB_CONN_ERROR: return "the X11 connection failed (socket, pipe or stream error)";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "the X11 server lacks a needed extension";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "not enough memory for the X11 connection";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "an X11 request exceeded the server's length limit";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the X11 display name could not be parsed (is DISPLAY set?)";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the X11 server has no such screen";
    case XCB_CONN_CLOSED_FDPASSING_FAILED: return "passing a file descriptor to the X11 server failed";
    default: return "the X11 connection failed";
  }
}

std::array<std::uint32_t, kSizeHintWords> fixed_size_hints(std::uint16_t width, std::uint16_t height) {
  std::array<std::uint32_t, kSizeHintWords> hints{};
  hints[0] = kSizeHintFlags;
  hints[5] = width;
  hints[6] = height;
  hints[7] = width;
  hints[8] = height;
  return hints;
}

}  // namespace

struct EditorDisplay::State {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  xcb_visualid_t root_visual = 0;
  std::uint32_t black_pixel = 0;
  xcb_atom_t wm_protocols = 0;
  xcb_atom_t wm_delete_window = 0;
  xcb_atom_t net_wm_name = 0;
  xcb_atom_t utf8_string = 0;
  std::mutex closed_lock;
  std::unordered_set<std::uint32_t> closed;

  ~State() {
    if (connection != nullptr) xcb_disconnect(connection);
  }
  void set_hints(xcb_window_t window, std::uint16_t width, std::uint16_t height) {
    const auto hints = fixed_size_hints(width, height);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, kSizeHintWords, hints.data());
  }
};

std::uint16_t clamp_editor_size(double size) {
  if (std::isnan(size)) return 1;
  return static_cast<std::uint16_t>(std::clamp(size, kMinEditorSize, kMaxEditorSize));
}

EditorDisplay::EditorDisplay(DisplayTexts texts) : texts_(std::move(texts)) {}
EditorDisplay::~EditorDisplay() = default;

EditorDisplay::State& EditorDisplay::state() {
  if (tried_) return *state_;
  tried_ = true;
  state_ = std::make_unique<State>();
  int screen_number = 0;
  xcb_connection_t* connection = nullptr;
  std::string failure;
  // A busy server can refuse a connection for a moment (its queue of pending connections is
  // full); like Xlib, try the socket a few times before giving up for good.
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kConnectRetryPause);
    connection = xcb_connect(nullptr, &screen_number);
    const int code = xcb_connection_has_error(connection);
    if (code == 0) {
      failure.clear();
      break;
    }
    failure = connection_error_text(code);
    xcb_disconnect(connection);
    connection = nullptr;
    if (code != XCB_CONN_ERROR) break;
  }
  const xcb_screen_t* screen = nullptr;
  if (connection != nullptr) {
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; roots.rem > 0 && i < screen_number; ++i) xcb_screen_next(&roots);
    if (roots.rem > 0 && screen_number >= 0) screen = roots.data;
    if (screen == nullptr) failure = "no X11 screen";
  }
  if (screen != nullptr) {
    const char* names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING"};
    xcb_atom_t atoms[4] = {};
    for (int i = 0; i < 4 && failure.empty(); ++i) {
      const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::string_view(names[i]).size()),
                                          names[i]);
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
      if (reply == nullptr) {
        failure = connection_error_text(xcb_connection_has_error(connection));
      } else {
        atoms[i] = reply->atom;
        std::free(reply);
      }
    }
    if (failure.empty()) {
      state_->root = screen->root;
      state_->root_visual = screen->root_visual;
      state_->black_pixel = screen->black_pixel;
      state_->wm_protocols = atoms[0];
      state_->wm_delete_window = atoms[1];
      state_->net_wm_name = atoms[2];
      state_->utf8_string = atoms[3];
    }
  }
  if (!failure.empty()) {
    if (connection != nullptr) xcb_disconnect(connection);
    if (texts_.warn_no_display) texts_.warn_no_display(failure);
    return *state_;
  }
  state_->connection = connection;
  return *state_;
}

bool EditorDisplay::connected() { return state().connection != nullptr; }

std::expected<EditorWindow, std::string> EditorDisplay::create_window(std::string_view title, double width,
                                                                      double height) {
  if (!is_main_thread()) return std::unexpected(std::string("not on the main thread"));
  State& s = state();
  if (s.connection == nullptr) return std::unexpected(texts_.no_display);
  const std::uint16_t w = clamp_editor_size(width);
  const std::uint16_t h = clamp_editor_size(height);
  const xcb_window_t id = xcb_generate_id(s.connection);
  if (id == static_cast<xcb_window_t>(-1)) {
    return std::unexpected(texts_.create_failed + connection_error_text(xcb_connection_has_error(s.connection)));
  }
  const std::uint32_t values[] = {s.black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(s.connection, XCB_COPY_FROM_PARENT, id, s.root, 0, 0, w, h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    s.root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  const auto title_size = static_cast<std::uint32_t>(std::min<std::size_t>(title.size(), 0xFFFFFFu));
  xcb_change_property(s.connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title_size,
                      title.data());
  xcb_change_property(s.connection, XCB_PROP_MODE_REPLACE, id, s.net_wm_name, s.utf8_string, 8, title_size,
                      title.data());
  xcb_change_property(s.connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(kWindowClass.size()), kWindowClass.data());
  xcb_change_property(s.connection, XCB_PROP_MODE_REPLACE, id, s.wm_protocols, XCB_ATOM_ATOM, 32, 1,
                      &s.wm_delete_window);
  s.set_hints(id, w, h);
  xcb_get_input_focus_reply_t* focus =
      xcb_get_input_focus_reply(s.connection, xcb_get_input_focus(s.connection), nullptr);
  if (focus == nullptr) {
    return std::unexpected(texts_.create_failed + connection_error_text(xcb_connection_has_error(s.connection)));
  }
  std::free(focus);
  return EditorWindow{id, false};
}

void EditorDisplay::show_window(EditorWindow& window) {
  if (!is_main_thread()) return;
  State& s = state();
  if (s.connection == nullptr) return;
  {
    std::lock_guard guard(s.closed_lock);
    s.closed.erase(window.id);
  }
  xcb_map_window(s.connection, window.id);
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(s.connection, window.id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_flush(s.connection);
  window.mapped = true;
}

bool EditorDisplay::window_alive(const EditorWindow& window) {
  if (!is_main_thread()) return false;
  State& s = state();
  if (s.connection == nullptr) return false;
  while (xcb_generic_event_t* event = xcb_poll_for_event(s.connection)) {
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
      if (message->type == s.wm_protocols && message->format == 32 &&
          message->data.data32[0] == s.wm_delete_window) {
        xcb_unmap_window(s.connection, message->window);
        std::lock_guard guard(s.closed_lock);
        s.closed.insert(message->window);
      }
    }
    std::free(event);
  }
  xcb_flush(s.connection);
  if (!window.mapped) return false;
  std::lock_guard guard(s.closed_lock);
  return !s.closed.contains(window.id);
}

void EditorDisplay::resize_window(std::uint64_t id, double width, double height) {
  if (id == 0 || id > 0xFFFFFFFFu || !is_main_thread()) return;
  State& s = state();
  if (s.connection == nullptr) return;
  const std::uint16_t w = clamp_editor_size(width);
  const std::uint16_t h = clamp_editor_size(height);
  const auto window = static_cast<xcb_window_t>(id);
  s.set_hints(window, w, h);
  const std::uint32_t size[] = {w, h};
  xcb_configure_window(s.connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  xcb_flush(s.connection);
}

void EditorDisplay::destroy_window(const EditorWindow& window) {
  if (!is_main_thread()) return;
  State& s = state();
  if (s.connection == nullptr) return;
  {
    std::lock_guard guard(s.closed_lock);
    s.closed.erase(window.id);
  }
  xcb_destroy_window(s.connection, window.id);
  xcb_flush(s.connection);
}

}  // namespace tessaphon::editor_window
