#pragma once
// Where the settings folder is, the write probe, the portable marker and the per-user base
// folders. Paths are the system's raw byte strings, never required to be UTF-8.
#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaphon::app {

// A failed file operation: the errno value and its text (or our own sentence for the same kind).
struct IoError {
  int code = 0;
  std::string text;
  friend bool operator==(const IoError&, const IoError&) = default;
};

// The system's error text for `code`.
IoError io_error(int code);

inline constexpr const char* settings_override_variable = "TESSAPHON_CONFIG_DIR";
inline constexpr std::string_view portable_marker_name = "portable.txt";
inline constexpr std::string_view portable_settings_folder = "TessaphonData";
inline constexpr std::string_view user_profile_folder = "tessaphon";

// Creates `dir` and each missing parent, new folders with `mode` (before the umask); folders
// that exist already are left as they are.
std::expected<void, IoError> create_dir_all(const std::string& dir, unsigned mode);

// The path of the running executable (the /proc/self/exe link), or nothing.
std::optional<std::string> executable_path();

// The settings folder of this process, or none: the selected nightly profile root, else
// TESSAPHON_CONFIG_DIR (empty means none), else a writable "TessaphonData" beside a portable
// executable, else "tessaphon" in the user's configuration folder. Never fails.
std::optional<std::string> resolve_settings_dir();

// The same search with the selected profile root (the launch profile cell's root, if any) and the
// executable's path given, so that it can run against any folder.
std::optional<std::string> resolve_settings_dir(const std::optional<std::string>& profile_root,
                                                const std::optional<std::string>& executable);

// Creates `dir` with its missing parents, then proves it writable by creating and deleting
// ".write-test-<pid>-<n>" for the first free n of 0 to 7.
std::expected<void, IoError> probe_writable_dir(const std::string& dir);

// `dir` joined with "portable.txt" when that entry is itself a regular file (a link does not
// count); nothing otherwise.
std::optional<std::string> find_portable_marker(const std::string& dir);

// An environment variable that must name an absolute folder (used with "HOME").
std::expected<std::string, std::string> required_env_dir(const char* name);

// A per-user base folder: the variable's value when set and not empty (it must be absolute and
// hold no ".."), otherwise HOME joined with `fallback`.
std::expected<std::string, std::string> xdg_base_dir(const char* variable,
                                                     std::string_view fallback);

struct BaseFolderRule {
  const char* variable;
  std::string_view fallback;
};

// The four per-user base folders of the program, in the order of its stable boundaries.
inline constexpr std::array<BaseFolderRule, 4> user_base_folders{{
    {"XDG_CONFIG_HOME", ".config"},
    {"XDG_DATA_HOME", ".local/share"},
    {"XDG_CACHE_HOME", ".cache"},
    {"XDG_STATE_HOME", ".local/state"},
}};

// The program's folder ("tessaphon") inside each base folder, in order; the first failure ends
// the list.
std::expected<std::vector<std::string>, std::string> app_folders(
    std::span<const BaseFolderRule> rules);

}  // namespace tessaphon::app
