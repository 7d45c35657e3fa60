#include "tessaphon/desktop_ui/frame_guard.hpp"

#include <exception>

#include <fmt/format.h>

#include "tessaphon/log/log.hpp"

namespace tessaphon::desktop_ui {

namespace {

constexpr std::string_view kTarget = "tessaphon";

// The failure's own description, for the log the notice points to.
std::string failure_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "a failure that is not a standard exception";
  }
}

}  // namespace

std::string tr_ui_text(std::string_view english) { return std::string(english); }

std::string tr_ui_format(std::string_view english, std::initializer_list<UiFormatArg> args) {
  const std::string pattern = tr_ui_text(english);
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    const std::size_t close = c == '{' ? pattern.find('}', i + 1) : std::string::npos;
    if (close != std::string::npos) {
      const std::string_view name(pattern.data() + i + 1, close - i - 1);
      const UiFormatArg* found = nullptr;
      for (const auto& arg : args)
        if (arg.name == name) found = &arg;
      if (found != nullptr) {
        out += found->value;
        i = close;
        continue;
      }
    }
    out += c;
  }
  return out;
}

bool autosave_now(AppState& state) {
  if (!state.write_autosave) return false;
  auto written = state.write_autosave();
  if (!written) {
    state.ui_state.status = fmt::format("Autosave failed: {}", written.error());
    return false;
  }
  return true;
}

void run_guarded(AppState& state, const std::function<void()>& step) {
  std::exception_ptr failure;
  try {
    step();
    return;
  } catch (...) {
    failure = std::current_exception();
  }
  const std::uint64_t revision = state.engine.revision();
  // Once a revision's failure has been handled, the ones after it (a step failing every frame)
  // pass in silence until the session changes.
  if (revision == state.last_failure_revision) return;
  state.last_failure_revision = revision;
  log::error(kTarget, "internal error in a frame step: {}", failure_text(failure));
  const bool autosaved = state.engine.is_modified() && autosave_now(state);
  state.ui_state.status = tr_ui_text(autosaved ? kInternalErrorAutosaved : kInternalErrorRestart);
}

void app_logic_guarded(AppState& state, gui::Context& ctx) {
  run_guarded(state, [&] { app_frame_logic(state, ctx); });
}

void app_frame_guarded(AppState& state, gui::Context& ctx) {
  run_guarded(state, [&] { app_frame_ui(state, ctx); });
}

}  // namespace tessaphon::desktop_ui
