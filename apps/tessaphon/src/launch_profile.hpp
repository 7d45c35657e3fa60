#pragma once
// The nightly launch protocol: reading the launch-profile tokens, validating the profile root,
// and the two process-wide once-set cells (the selected profile root and the launch identity).
// Paths and arguments are the system's raw byte strings, never required to be UTF-8.
#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace tessaphon::app {

// The application identifier that names the desktop window; the nightly identity's window uses
// the nightly form, and a nightly Flatpak runs under `nightly_flatpak_id`.
inline constexpr std::string_view application_id = "com.vantor.tessaphon";
inline constexpr std::string_view nightly_application_id = "com.vantor.tessaphon.nightly-v1";
inline constexpr std::string_view nightly_flatpak_id = "com.vantor.tessaphon.nightly";

// True in the nightly build flavour, which accepts the nightly launch protocol.
bool is_nightly_build();

struct LaunchPlan {
  // What the command-line parser gets: the arguments unchanged without the protocol, or "--"
  // followed by the file names with it.
  std::vector<std::string> args;
  // Present exactly when the protocol was given; the canonical created root after validation.
  std::optional<std::string> profile_root;
  friend bool operator==(const LaunchPlan&, const LaunchPlan&) = default;
};

// Reads the protocol tokens from the arguments (without the program name).
std::expected<LaunchPlan, std::string> parse_launch_profile(std::vector<std::string> args);

// Refuses a plan with a profile root in a stable build.
std::expected<void, std::string> check_build_flavour(const LaunchPlan& plan, bool nightly_build);

// Validates and creates the profile root; a plan without a root comes back unchanged. The
// overload takes the running executable's path (nothing when it cannot be read).
std::expected<LaunchPlan, std::string> validate_nightly_profile(LaunchPlan plan);
std::expected<LaunchPlan, std::string> validate_nightly_profile(
    LaunchPlan plan, const std::optional<std::string>& executable);

// The helpers of validation, each giving its result or the user-facing sentence.
std::expected<std::string, std::string> check_absolute_path(std::string_view path,
                                                            std::string_view what);
// The real location of a path that need not exist yet: the canonical nearest existing ancestor
// joined with the names below it.
std::expected<std::string, std::string> resolve_profile_boundary(std::string_view path);
bool is_portable_location(std::string_view path);
bool paths_overlap(std::string_view a, std::string_view b);
// The folders a nightly root must never overlap, each resolved.
std::expected<std::vector<std::string>, std::string> stable_boundaries(std::string_view executable);
std::expected<void, std::string> check_profile_entries(std::string_view root);
std::expected<void, std::string> check_profile_subfolder(std::string_view root,
                                                         std::string_view name,
                                                         std::string_view what);

// A cell that is set once, before other threads exist, and read lock-free afterwards.
class LaunchProfileCell {
 public:
  // Stores the root (or none); a second call drops its value.
  std::expected<void, std::string> select(std::optional<std::string> root);
  // Nothing until selected; then the selected root or none.
  const std::optional<std::string>* get() const;

 private:
  std::atomic<std::uint8_t> state_{0};  // 0 empty, 1 being written, 2 set
  std::optional<std::string> value_;
};

enum class LaunchIdentity : std::uint8_t { Unselected = 0, Stable = 1, Nightly = 2 };

class LaunchIdentityCell {
 public:
  // One compare-and-swap from Unselected to Nightly or Stable.
  std::expected<void, std::string> select(bool nightly);
  LaunchIdentity get() const;

 private:
  std::atomic<std::uint8_t> byte_{0};
};

// The process-wide cells.
LaunchProfileCell& launch_profile_cell();
LaunchIdentityCell& launch_identity_cell();

// Nothing until start-up selected the profile; then the selected root or none.
const std::optional<std::string>* launch_profile();
// The selected profile root, when one was selected.
std::optional<std::string> selected_profile_root();
std::expected<void, std::string> select_launch_profile(std::optional<std::string> root);
std::expected<void, std::string> select_launch_identity(bool nightly);
LaunchIdentity launch_identity();

// Start-up's launch steps in their order: read the tokens, refuse the protocol in a stable
// build, validate the root, record the profile, then the identity. Any message ends start-up.
std::expected<LaunchPlan, std::string> run_launch_protocol(std::vector<std::string> args);

}  // namespace tessaphon::app
