#include "ui_settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "settings_dir.hpp"
#include "tessaphon/base/json_depth.hpp"

namespace tessaphon::app {

namespace {

using nlohmann::json;
using desktop_ui::UiState;
using playback::AudioConfig;

constexpr std::size_t kMaxDepth = 128;

std::string system_error_text(int code) { return std::strerror(code); }

std::string float_text(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::string text(buffer, end);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// How a refused value is described: "unit value", "integer `5`", "string \"x\"", "map" …
std::string kind_of(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "unit value";
    case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case json::value_t::number_float:
      return fmt::format("floating point `{}`", float_text(value.get<double>()));
    case json::value_t::string: return fmt::format("string \"{}\"", value.get<std::string>());
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

std::string invalid_type(const json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", kind_of(value), expected);
}

std::expected<float, std::string> read_f32(const json& value) {
  if (!value.is_number()) return std::unexpected(invalid_type(value, "f32"));
  return static_cast<float>(value.get<double>());
}

std::expected<bool, std::string> read_bool(const json& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

std::expected<std::array<float, 2>, std::string> read_f32_pair(const json& value) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a tuple of size 2"));
  if (value.size() > 2)
    return std::unexpected(
        fmt::format("invalid length {}, expected fewer elements in array", value.size()));
  if (value.size() < 2)
    return std::unexpected(fmt::format("invalid length {}, expected a tuple of size 2", value.size()));
  std::array<float, 2> pair{};
  for (std::size_t i = 0; i < 2; ++i) {
    auto v = read_f32(value[i]);
    if (!v) return std::unexpected(v.error());
    pair[i] = *v;
  }
  return pair;
}

std::expected<std::optional<std::string>, std::string> read_optional_text(const json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.get<std::string>();
}

std::expected<std::optional<std::uint32_t>, std::string> read_optional_u32(const json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > std::numeric_limits<std::uint32_t>::max())
      return std::unexpected(fmt::format("invalid value: integer `{}`, expected u32", n));
    return static_cast<std::uint32_t>(n);
  }
  if (value.is_number_integer())
    return std::unexpected(
        fmt::format("invalid value: integer `{}`, expected u32", value.get<std::int64_t>()));
  return std::unexpected(invalid_type(value, "u32"));
}

std::expected<AudioConfig, std::string> read_audio_config(const json& value) {
  AudioConfig config;
  const auto set_field = [&](std::size_t index, const json& v) -> std::expected<void, std::string> {
    if (index < 3) {
      auto text = read_optional_text(v);
      if (!text) return std::unexpected(text.error());
      (index == 0 ? config.system : index == 1 ? config.output : config.input) = *text;
    } else {
      auto number = read_optional_u32(v);
      if (!number) return std::unexpected(number.error());
      (index == 3 ? config.sample_rate : config.buffer_size) = *number;
    }
    return {};
  };
  static constexpr std::array<std::string_view, 5> kFields = {"system", "output", "input",
                                                              "sample_rate", "buffer_size"};
  if (value.is_object()) {
    // nlohmann keeps an object's members in byte order of their names, which is the order in
    // which they are visited.
    for (const auto& [name, member] : value.items()) {
      for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (name != kFields[i]) continue;
        if (auto ok = set_field(i, member); !ok) return std::unexpected(ok.error());
      }
    }
    return config;
  }
  if (value.is_array()) {
    if (value.size() > kFields.size())
      return std::unexpected(
          fmt::format("invalid length {}, expected fewer elements in array", value.size()));
    for (std::size_t i = 0; i < value.size(); ++i)
      if (auto ok = set_field(i, value[i]); !ok) return std::unexpected(ok.error());
    return config;
  }
  return std::unexpected(invalid_type(value, "struct AudioConfig"));
}

// A value the reader would refuse is never written: a non-finite number stands for nothing the
// user chose, so the default goes in its place.
float finite_or(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// The shortest text that reads back as the same 32-bit float, with ".0" on integral values.
std::string f32_text(float value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::string text(buffer, end);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}


// Writes the whole of `text` to `fd`, retrying after interruptions.
std::expected<void, int> write_fully(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno);
    if (n == 0) return std::unexpected(EIO);
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::string write_ui_state(const UiState& state) {
  const UiState defaults;
  const auto text = [](const std::optional<std::string>& v) {
    return v ? json(*v).dump() : std::string("null");
  };
  const auto number = [](const std::optional<std::uint32_t>& v) {
    return v ? std::to_string(*v) : std::string("null");
  };
  // The document's keys keep their fixed order, so the text is laid out here rather than through
  // a JSON object, which would sort them.
  std::string out = "{\n  \"audio\": {\n";
  out += "    \"system\": " + text(state.audio.system) + ",\n";
  out += "    \"output\": " + text(state.audio.output) + ",\n";
  out += "    \"input\": " + text(state.audio.input) + ",\n";
  out += "    \"sample_rate\": " + number(state.audio.sample_rate) + ",\n";
  out += "    \"buffer_size\": " + number(state.audio.buffer_size) + "\n  },\n";
  out += "  \"window_size\": [\n    " +
         f32_text(finite_or(state.window_size[0], defaults.window_size[0])) + ",\n    " +
         f32_text(finite_or(state.window_size[1], defaults.window_size[1])) + "\n  ],\n";
  out += std::string("  \"window_maximized\": ") + (state.window_maximized ? "true" : "false") +
         ",\n";
  out += "  \"ui_scale\": " + f32_text(finite_or(state.ui_scale, defaults.ui_scale)) + "\n}";
  return out;
}

std::expected<UiState, std::string> read_ui_state(std::string_view text) {
  if (base::find_json_nesting_overflow(text, kMaxDepth))
    return std::unexpected(fmt::format("Settings could not be restored: nesting deeper than {} levels",
                                       kMaxDepth));
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    // The reader's own description names the line and column; its exception tag is dropped.
    std::string what = e.what();
    if (const auto close = what.find("] "); what.starts_with("[json.") && close != std::string::npos)
      what = what.substr(close + 2);
    return std::unexpected("Settings could not be restored: " + what);
  }
  const auto refuse = [](const std::string& message) {
    return std::unexpected("Settings could not be restored: " + message);
  };
  if (!doc.is_object()) return refuse(invalid_type(doc, "struct UiState"));
  UiState state;
  if (const auto it = doc.find("audio"); it != doc.end()) {
    auto audio = read_audio_config(*it);
    if (!audio) return refuse(audio.error());
    state.audio = *audio;
  }
  if (const auto it = doc.find("window_size"); it != doc.end()) {
    auto pair = read_f32_pair(*it);
    if (!pair) return refuse(pair.error());
    state.window_size[0] = (*pair)[0];
    state.window_size[1] = (*pair)[1];
  }
  if (const auto it = doc.find("window_maximized"); it != doc.end()) {
    auto b = read_bool(*it);
    if (!b) return refuse(b.error());
    state.window_maximized = *b;
  }
  if (const auto it = doc.find("ui_scale"); it != doc.end()) {
    auto f = read_f32(*it);
    if (!f) return refuse(f.error());
    state.ui_scale = *f;
  }
  return state;
}

std::expected<std::optional<UiState>, std::string> load_ui_settings(const std::string& path,
                                                                    bool repair_layouts) {
  (void)repair_layouts;  // no dock layouts are stored yet
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<UiState>{};
    return std::unexpected("Settings could not be read: " + system_error_text(errno));
  }
  std::string text;
  text.resize(ui_settings_limit + 1);
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      ::close(fd);
      return std::unexpected("Settings could not be read: " + system_error_text(code));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > ui_settings_limit) return std::unexpected("Settings file exceeds the 4 MiB limit");
  text.resize(got);
  auto state = read_ui_state(text);
  if (!state) return std::unexpected(state.error());
  return std::optional<UiState>(*state);
}

std::expected<void, std::string> save_ui_settings(const std::string& path, const UiState& state) {
  if (auto guard = load_ui_settings(path, false); !guard) return std::unexpected(guard.error());
  const std::string text = write_ui_state(state);
  if (text.size() > ui_settings_limit) return std::unexpected("Settings exceed the 4 MiB limit");

  const std::filesystem::path target(path);
  if (target.has_parent_path()) {
    if (auto made = create_dir_all(target.parent_path().string(), 0777); !made)
      return std::unexpected(made.error().text);
  }
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) return std::unexpected("second time provided was later than self");
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  std::filesystem::path temp = target;
  temp.replace_extension(fmt::format("json.{}.{}.tmp", ::getpid(), nanos));

  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected("Settings could not be saved: " + system_error_text(errno));
  std::expected<void, int> done = write_fully(fd, text);
  if (done) {
    while (::fsync(fd) != 0) {
      if (errno != EINTR) {
        done = std::unexpected(errno);
        break;
      }
    }
  }
  if (done && ::rename(temp.c_str(), target.c_str()) != 0) done = std::unexpected(errno);
  ::close(fd);
  if (!done) {
    ::unlink(temp.c_str());
    return std::unexpected("Settings could not be saved: " + system_error_text(done.error()));
  }
  return {};
}

}  // namespace tessaphon::app
