#include "control_input.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/core.h>

#include "app.hpp"
#include "tessaphon/desktop_ui/synthetic_input.hpp"
#include "tessaphon/keymap/key.hpp"
#include "tessaphon/ui_contract/key_intents.hpp"

namespace tessaphon::app {

namespace {

using nlohmann::json;

constexpr double kMaxScroll = 100000.0;
constexpr double kMinZoom = 0.001;
constexpr double kMaxZoom = 1000.0;
constexpr unsigned kMaxClicks = 3;
constexpr std::string_view kNotDelivered = "synthetic input was not delivered";

const json& member_of(const json& params, const char* key) {
  static const json absent;
  if (!params.is_object()) return absent;
  const auto it = params.find(key);
  return it == params.end() ? absent : *it;
}

bool is_true(const json& params, const char* key) {
  const json& v = member_of(params, key);
  return v.is_boolean() && v.get<bool>();
}

double number_or(const json& params, const char* key, double fallback) {
  const json& v = member_of(params, key);
  return v.is_number() ? v.get<double>() : fallback;
}

// Coordinates beyond the float range would turn infinite and a drag would interpolate NaN.
float coordinate(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, -kMax, kMax));
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

ScriptedInput click(const json& params, gui::Vec2 at) {
  const json& b = member_of(params, "button");
  const bool secondary = b.is_string() && (b == "right" || b == "secondary");
  const auto button = secondary ? gui::PointerButton::Secondary : gui::PointerButton::Primary;
  const json& c = member_of(params, "count");
  unsigned count = 1;
  if (c.is_number_unsigned() || (c.is_number_integer() && c.get<std::int64_t>() >= 0)) {
    const auto n = c.get<std::uint64_t>();
    count = n == 0 ? 1 : static_cast<unsigned>(std::min<std::uint64_t>(n, kMaxClicks));
  }
  const gui::Modifiers mods = parse_modifiers(params);
  ScriptedInput out{{gui::PointerMovedEvent{at}}, json::object()};
  for (unsigned i = 0; i < count; ++i) {
    out.events.push_back(gui::PointerButtonEvent{at, button, true, mods});
    out.events.push_back(gui::PointerButtonEvent{at, button, false, mods});
  }
  return out;
}

ScriptedInput drag(const json& params, gui::Vec2 from, unsigned steps) {
  const gui::Vec2 to{coordinate(number_or(params, "to_x", 0.0)),
                     coordinate(number_or(params, "to_y", 0.0))};
  const gui::Modifiers mods = parse_modifiers(params);
  ScriptedInput out{{gui::PointerMovedEvent{from},
                     gui::PointerButtonEvent{from, gui::PointerButton::Primary, true, mods}},
                    json::object()};
  for (unsigned i = 1; i <= steps; ++i) {
    // In doubles: the span between two finite floats may exceed the float range.
    const double t = static_cast<double>(i) / steps;
    out.events.push_back(gui::PointerMovedEvent{
        {coordinate(from.x + (static_cast<double>(to.x) - from.x) * t),
         coordinate(from.y + (static_cast<double>(to.y) - from.y) * t)}});
  }
  out.events.push_back(gui::PointerButtonEvent{to, gui::PointerButton::Primary, false, mods});
  return out;
}

}  // namespace

gui::Modifiers parse_modifiers(const json& params) {
  gui::Modifiers m;
  m.command = is_true(params, "cmd") || is_true(params, "command");
  m.ctrl = m.command || is_true(params, "ctrl");
  m.alt = is_true(params, "alt");
  m.shift = is_true(params, "shift");
  return m;
}

std::optional<gui::Key> control_key_by_name(std::string_view name) {
  if (auto key = gui::key_from_name(name)) return key;
  const std::string lower = lower_ascii(name);
  struct Alias {
    std::string_view name;
    gui::Key key;
  };
  static constexpr Alias kAliases[] = {
      {"esc", gui::Key::Escape}, {"escape", gui::Key::Escape}, {"tab", gui::Key::Tab},
      {"enter", gui::Key::Enter}, {"return", gui::Key::Enter},  {"space", gui::Key::Space},
      {"home", gui::Key::Home},   {"end", gui::Key::End},       {"=", gui::Key::Equals},
  };
  for (const Alias& a : kAliases) {
    if (a.name == lower) return a.key;
  }
  return std::nullopt;
}

std::optional<std::expected<ScriptedInput, std::string>> scripted_input_for(
    std::string_view method, const json& params, const CommonParams& common) {
  const gui::Vec2 at{common.x, common.y};
  const unsigned steps = std::max(common.steps, 1u);
  if (method == "ui.move") return ScriptedInput{{gui::PointerMovedEvent{at}}, json::object()};
  if (method == "ui.click") return click(params, at);
  if (method == "ui.drag") return drag(params, at, steps);
  if (method == "ui.scroll") {
    const json& unit = member_of(params, "unit");
    const bool wheel = unit.is_string() && unit == "line";
    const gui::Modifiers mods = parse_modifiers(params);
    const auto part = [&](const char* key) {
      return static_cast<float>(std::clamp(number_or(params, key, 0.0), -kMaxScroll, kMaxScroll) /
                                steps);
    };
    const gui::Vec2 delta{part("dx"), part("dy")};
    const gui::WheelUnit u = wheel ? gui::WheelUnit::Line : gui::WheelUnit::Point;
    ScriptedInput out{{gui::PointerMovedEvent{at}},
                      json{{"source", wheel ? "wheel" : "trackpad"}}};
    if (!wheel) out.events.push_back(gui::MouseWheelEvent{{}, mods, u, gui::WheelPhase::Start});
    for (unsigned i = 0; i < steps; ++i) {
      out.events.push_back(gui::MouseWheelEvent{
          delta, mods, u, wheel ? gui::WheelPhase::None : gui::WheelPhase::Move});
    }
    if (!wheel) out.events.push_back(gui::MouseWheelEvent{{}, mods, u, gui::WheelPhase::End});
    return out;
  }
  if (method == "ui.zoom") {
    const json& f = member_of(params, "factor");
    if (!f.is_number() || !(f.get<double>() > 0.0)) {
      return std::unexpected(std::string("ui.zoom needs a positive factor (> 1 zooms in)"));
    }
    const double factor = std::clamp(f.get<double>(), kMinZoom, kMaxZoom);
    const auto each = static_cast<float>(std::pow(factor, 1.0 / steps));
    ScriptedInput out{{gui::PointerMovedEvent{at}}, json::object()};
    for (unsigned i = 0; i < steps; ++i) out.events.push_back(gui::ZoomEvent{each});
    return out;
  }
  if (method == "ui.text") {
    const json& t = member_of(params, "text");
    std::string text = t.is_string() ? t.get<std::string>() : std::string();
    if (text.size() > kMaxControlText) {
      return std::unexpected(fmt::format("ui.text is limited to {} bytes", kMaxControlText));
    }
    return ScriptedInput{{gui::TextEvent{std::move(text)}}, json::object()};
  }
  return std::nullopt;
}

std::optional<json> queue_synthetic_input(App& app, ControlReply& reply, ScriptedInput input) {
  const std::size_t count = input.events.size();
  if (auto queued =
          desktop_ui::queue_synthetic_events(app.state.synthetic_input, std::move(input.events));
      !queued) {
    return control_error(queued.error());
  }
  app.waiters.input.push_back(InputWaiter{std::move(reply), control_ok(std::move(input.result)),
                                          app.waiters.now() + kControlInputWait, count});
  return std::nullopt;
}

std::optional<json> queue_control_key(App& app, gui::Context& ctx, ControlReply& reply,
                                      const json& params) {
  const json& k = member_of(params, "key");
  const std::string name = k.is_string() ? k.get<std::string>() : std::string();
  const std::optional<gui::Key> key = control_key_by_name(name);
  if (!key) return control_error(fmt::format("unknown key `{}`", name));
  const std::optional<keymap::Key> mapped = keymap::keymap_key_of(*key);
  if (!mapped) return control_error(fmt::format("key `{}` has no keymap key", name));
  const gui::Modifiers m = parse_modifiers(params);
  keymap::Modifiers chord;
  if (keymap::keymap_ctrl_is_command(ctx)) {
    chord.cmd = m.ctrl || m.command;
  } else {
    chord.cmd = m.command || m.mac_cmd;
    chord.ctrl = m.ctrl;
  }
  chord.alt = m.alt;
  chord.shift = m.shift;
  ui_contract::queue_key_intent(ctx, gui::kRootViewport, {*mapped, chord});
  app.waiters.keys.push_back(
      KeyWaiter{std::move(reply), control_ok(json::object()), app.waiters.now() + kControlInputWait});
  return std::nullopt;
}

void confirm_delivered_input(App& app, std::size_t delivered) {
  auto& waiting = app.waiters.input;
  while (delivered > 0 && !waiting.empty()) {
    InputWaiter& oldest = waiting.front();
    if (oldest.remaining > delivered) {
      oldest.remaining -= delivered;
      return;
    }
    delivered -= oldest.remaining;
    (void)oldest.reply.send(std::move(oldest.success));
    waiting.pop_front();
  }
}

void answer_key_waiters(App& app, gui::Context& ctx) {
  if (app.waiters.keys.empty() || !ui_contract::key_intents_consumed(ctx)) return;
  for (KeyWaiter& w : std::exchange(app.waiters.keys, {})) (void)w.reply.send(std::move(w.success));
}

void expire_control_waiters(App& app, gui::Context& ctx) {
  const auto now = app.waiters.now();
  const auto due = [now](const auto& w) { return w.deadline <= now; };
  if (std::ranges::any_of(app.waiters.keys, due)) {
    // Presses not yet taken go with their request: none of them may fire later.
    ui_contract::drop_key_intents(ctx);
    ctx.request_repaint();
    for (KeyWaiter& w : std::exchange(app.waiters.keys, {}))
      (void)w.reply.send(control_error(kNotDelivered));
  }
  if (std::ranges::any_of(app.waiters.input, due)) {
    desktop_ui::abandon_synthetic_input(app.state.synthetic_input);
    for (InputWaiter& w : std::exchange(app.waiters.input, {}))
      (void)w.reply.send(control_error(kNotDelivered));
  }
}

bool control_input_waiting(const App& app) {
  return !app.waiters.input.empty() || !app.waiters.keys.empty() ||
         desktop_ui::synthetic_input_busy(app.state.synthetic_input);
}

}  // namespace tessaphon::app
