#include "env.hpp"

#include <fmt/format.h>

#include <array>

#include "settings_dir.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/control_args/control_server_args.hpp"

namespace tessaphon::app {

namespace {

struct Documented {
  std::string_view name;
  std::string_view description;
};

constexpr std::array<Documented, 6> kVariables{{
    {control_args::control_port_variable,
     "The --control fallback: a port or host:port, ignored for another host"},
    {settings_override_variable,
     "The settings folder (ui.json, Autosave, Presets, logs); empty: none (unlike the others, "
     "where empty counts "
     "as unset)"},
    {no_prefs_variable,
     "1 doesn't read or write preferences and logs to stderr only; 0 or unset is off"},
    {no_system_fonts_variable, "1 uses the built-in fonts only; 0 or unset is off"},
    {wayland_variable,
     "Linux: 1 keeps the native Wayland backend instead of XWayland; 0 or unset is off"},
    {log_filter_variable, "The log filter, such as \"debug\" or \"warn,tessaphon_mix=trace\""},
}};

}  // namespace

std::string environment_help() {
  std::string text = "Environment:\n";
  for (const Documented& v : kVariables)
    text += fmt::format("  {:<26}  {}\n", v.name, v.description);
  text +=
      "  The on/off variables take 1/on/true/yes or 0/off/false/no, in any case; any other value "
      "is\n"
      "  ignored with a warning in the log.";
  return text;
}

std::optional<std::string> log_filter_from_env() {
  std::optional<std::string> value = base::env_bytes(std::string(log_filter_variable).c_str());
  if (!value || !base::is_valid_utf8(*value) || base::trim_unicode_whitespace(*value).empty())
    return std::nullopt;
  return value;
}

}  // namespace tessaphon::app
