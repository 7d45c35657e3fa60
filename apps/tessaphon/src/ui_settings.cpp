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
#include "tessaphon/desktop_ui/docking/dock_json.hpp"
#include "tessaphon/desktop_ui/docking/layout_rules.hpp"
#include "tessaphon/desktop_ui/ui_state_json.hpp"

namespace tessaphon::app {

namespace {

using nlohmann::json;
using desktop_ui::UiState;

constexpr std::size_t kMaxDepth = 128;

std::string system_error_text(int code) { return std::strerror(code); }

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

// The first broken layout rule of the record's two layouts, Edit before Mix.
std::optional<std::string> check_layouts(const UiState& state) {
  if (auto broken = desktop_ui::docking::check_dock_layout(state.docking)) return broken;
  return desktop_ui::docking::check_mix_layout(state.mix_docking);
}

// Drops a stored layout that does not read or breaks its window's rules, so that its window
// starts from the default layout and the rest of the settings still load.
void drop_unusable_layouts(json& doc) {
  if (!doc.is_object()) return;
  const auto drop_if = [&](const char* key, auto check) {
    const auto it = doc.find(key);
    if (it == doc.end()) return;
    const auto layout = desktop_ui::docking::read_workspace(*it);
    if (!layout || check(*layout)) doc.erase(key);
  };
  drop_if("docking", desktop_ui::docking::check_dock_layout);
  drop_if("mix_docking", desktop_ui::docking::check_mix_layout);
}

}  // namespace

std::expected<UiState, std::string> read_ui_settings_text(std::string_view text, bool repair_layouts) {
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
  desktop_ui::docking::migrate_docking_version(doc);
  if (repair_layouts) drop_unusable_layouts(doc);
  auto state = desktop_ui::read_ui_state(doc);
  if (!state) return std::unexpected("Settings could not be restored: " + state.error());
  if (auto broken = check_layouts(*state)) return std::unexpected(std::move(*broken));
  return state;
}

std::expected<std::optional<UiState>, std::string> load_ui_settings(const std::string& path,
                                                                    bool repair_layouts) {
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
  auto state = read_ui_settings_text(text, repair_layouts);
  if (!state) return std::unexpected(state.error());
  return std::optional<UiState>(std::move(*state));
}

std::expected<void, std::string> save_ui_settings(const std::string& path, const UiState& state) {
  if (auto guard = load_ui_settings(path, false); !guard) return std::unexpected(guard.error());
  if (auto broken = check_layouts(state)) return std::unexpected(std::move(*broken));
  auto written = desktop_ui::write_ui_state(state);
  if (!written) return std::unexpected(written.error());
  const std::string& text = *written;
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
