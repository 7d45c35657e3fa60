#include "launch_profile.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "path_components.hpp"
#include "settings_dir.hpp"
#include "tessaphon/base/utf8.hpp"

namespace tessaphon::app {

namespace {

constexpr std::string_view selector_flag = "--launch-profile";
constexpr std::string_view root_flag = "--profile-root";
constexpr std::string_view separator = "--";
constexpr std::string_view nightly_selector = "nightly-v1";
constexpr std::string_view root_what = "the nightly profile root";

std::string with_error(std::string_view sentence, int code) {
  return std::string(sentence) + io_error(code).text;
}

std::expected<std::string, std::string> canonical_path(const std::string& path, int& err) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) {
    err = errno;
    return std::unexpected(std::string());
  }
  return std::string(resolved.get());
}

bool regular_file_following_links(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool bears_profile_folder_name(std::string_view name) {
  const std::string lower = base::ascii_lower(name);
  return lower == "autosave" || lower == "presets" || lower == "logs";
}

// The part shared by the entry and the subfolder checks: resolve root and root/name and insist
// that the name lands strictly inside the root. Gives the resolved entry.
std::expected<std::string, std::string> resolve_inside(std::string_view root, std::string_view name,
                                                       std::string_view outside_message) {
  if (auto ok = check_absolute_path(root, root_what); !ok) return ok;
  auto resolved_root = resolve_profile_boundary(root);
  if (!resolved_root) return resolved_root;
  auto resolved = resolve_profile_boundary(path_join(*resolved_root, name));
  if (!resolved) return resolved;
  if (paths_equal(*resolved, *resolved_root) || !path_starts_with(*resolved, *resolved_root))
    return std::unexpected(std::string(outside_message));
  return resolved;
}

enum class EntryKind { Missing, Folder, Other };

std::expected<EntryKind, int> inspect_no_follow(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return EntryKind::Missing;
    return std::unexpected(errno);
  }
  return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

}  // namespace

std::expected<LaunchPlan, std::string> parse_launch_profile(std::vector<std::string> args) {
  std::optional<std::string> selector;
  std::optional<std::string> root;
  bool extra = false;
  bool separated = false;
  std::vector<std::string> names;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == selector_flag || arg == root_flag) {
      auto& slot = arg == selector_flag ? selector : root;
      if (slot)
        return std::unexpected("the profile selector and root must each occur exactly once");
      // An invalid byte never turns into '-', so the raw prefix test is the text test.
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with(separator))
        return std::unexpected("the profile selector/root needs a value");
      slot = args[++i];
      continue;
    }
    if (arg == separator) {
      names.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      separated = true;
      break;
    }
    if (arg.starts_with(std::string(selector_flag) + "=") ||
        arg.starts_with(std::string(root_flag) + "="))
      return std::unexpected(
          "the nightly protocol requires separate literal selector/root argument tokens");
    extra = true;
  }

  if (!selector && !root) return LaunchPlan{std::move(args), std::nullopt};
  if (!selector || !root)
    return std::unexpected("--launch-profile and --profile-root must be supplied together");
  if (*selector != nightly_selector)
    return std::unexpected("unsupported launch profile (expected nightly-v1)");
  if (!separated || extra)
    return std::unexpected(
        "nightly-v1 accepts only its selector/root followed by -- and file names");
  if (auto ok = check_absolute_path(*root, root_what); !ok) return std::unexpected(ok.error());

  LaunchPlan plan;
  plan.args.reserve(names.size() + 1);
  plan.args.emplace_back(separator);
  for (auto& name : names) plan.args.push_back(std::move(name));
  plan.profile_root = std::move(root);
  return plan;
}

std::expected<void, std::string> check_build_flavour(const LaunchPlan& plan, bool nightly_build) {
  if (plan.profile_root && !nightly_build)
    return std::unexpected(
        "This is a stable Tessaphon build; nightly-v1 requires the nightly build");
  return {};
}

std::expected<std::string, std::string> check_absolute_path(std::string_view path,
                                                            std::string_view what) {
  if (!is_absolute_without_traversal(path))
    return std::unexpected(std::string(what) + " must be absolute and contain no parent traversal");
  return std::string(path);
}

std::expected<std::string, std::string> resolve_profile_boundary(std::string_view path) {
  std::string at(path);
  std::vector<std::string> missing;  // innermost name last
  for (;;) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) == 0) {
      int err = 0;
      auto canonical = canonical_path(at, err);
      if (!canonical)
        return std::unexpected(with_error("cannot resolve the profile boundary: ", err));
      std::string out = std::move(*canonical);
      for (auto it = missing.rbegin(); it != missing.rend(); ++it) out = path_join(out, *it);
      return out;
    }
    if (errno != ENOENT)
      return std::unexpected(with_error("cannot inspect the profile boundary: ", errno));
    const auto parts = path_components(at);
    auto parent = path_parent(at);
    if (parts.empty() || parts.back().kind != PathComponentKind::Normal || !parent)
      return std::unexpected("the profile root has no existing ancestor");
    missing.emplace_back(parts.back().name);
    at = std::move(*parent);
  }
}

bool is_portable_location(std::string_view path) {
  const std::string folder(path);
  if (find_portable_marker(folder)) return true;
  for (auto at = path_parent(folder); at && !at->empty(); at = path_parent(*at)) {
    if (find_portable_marker(*at) &&
        (regular_file_following_links(path_join(*at, "tessaphon.exe")) ||
         regular_file_following_links(path_join(*at, "tessaphon"))))
      return true;
  }
  for (const auto& part : path_components(path))
    if (part.kind == PathComponentKind::Normal && part.name == portable_settings_folder)
      return true;
  return false;
}

bool paths_overlap(std::string_view a, std::string_view b) {
  auto texts = [](std::string_view path) {
    std::vector<std::string> out;
    for (const auto& part : path_components(path)) {
      switch (part.kind) {
        case PathComponentKind::Root:
          out.emplace_back("/");
          break;
        case PathComponentKind::Parent:
          out.emplace_back("..");
          break;
        case PathComponentKind::Normal:
          out.push_back(base::to_utf8_lossy(part.name));
          break;
      }
    }
    return out;
  };
  const auto left = texts(a);
  const auto right = texts(b);
  const auto& shorter = left.size() <= right.size() ? left : right;
  const auto& longer = left.size() <= right.size() ? right : left;
  return std::equal(shorter.begin(), shorter.end(), longer.begin());
}

std::expected<std::vector<std::string>, std::string> stable_boundaries(
    std::string_view executable) {
  auto rows = app_folders(user_base_folders);
  if (!rows) return rows;
  for (const char* fixed : {"/usr/bin/tessaphon", "/usr/local/bin/tessaphon", "/opt/tessaphon"})
    rows->emplace_back(fixed);
  auto home = required_env_dir("HOME");
  if (!home) return std::unexpected(std::move(home.error()));
  rows->push_back(path_join(*home, ".var/app/" + std::string(application_id)));
  auto exe_dir = path_parent(executable);
  if (!exe_dir || exe_dir->empty())
    return std::unexpected("cannot establish the installation boundary");
  rows->push_back(std::move(*exe_dir));

  for (auto& row : *rows) {
    auto resolved = resolve_profile_boundary(row);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    row = std::move(*resolved);
  }
  return rows;
}

std::expected<void, std::string> check_profile_entries(std::string_view root) {
  const std::string folder(root);
  constexpr std::string_view inspect_failed = "cannot inspect the nightly profile: ";
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
  if (!dir) {
    if (errno == ENOENT) return {};
    return std::unexpected(with_error(inspect_failed, errno));
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return std::unexpected(with_error(inspect_failed, errno));
      return {};
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::lstat(path_join(folder, name).c_str(), &st) != 0)
      return std::unexpected(with_error(inspect_failed, errno));
    const bool folder_name = bears_profile_folder_name(name);
    if (S_ISREG(st.st_mode) && !folder_name) {
      if (st.st_nlink != 1) return std::unexpected("the nightly profile file must not be shared");
      continue;
    }
    auto resolved = resolve_inside(
        root, name, "the nightly profile entry must stay inside its selected profile");
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    auto kind = inspect_no_follow(*resolved);
    if (!kind)
      return std::unexpected(
          with_error("cannot inspect the nightly profile entry: ", kind.error()));
    if (*kind == EntryKind::Other)
      return std::unexpected("the nightly profile entry must be a directory");
  }
}

std::expected<void, std::string> check_profile_subfolder(std::string_view root,
                                                         std::string_view name,
                                                         std::string_view what) {
  const std::string prefix = "the nightly " + std::string(what);
  auto resolved = resolve_inside(root, name, prefix + " must stay inside its selected profile");
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  auto kind = inspect_no_follow(*resolved);
  if (!kind) return std::unexpected(with_error("cannot inspect " + prefix + ": ", kind.error()));
  if (*kind == EntryKind::Other) return std::unexpected(prefix + " must be a directory");
  return {};
}

std::expected<LaunchPlan, std::string> validate_nightly_profile(LaunchPlan plan) {
  auto executable = executable_path();
  return validate_nightly_profile(std::move(plan), executable);
}

std::expected<LaunchPlan, std::string> validate_nightly_profile(
    LaunchPlan plan, const std::optional<std::string>& executable) {
  if (!plan.profile_root) return plan;
  const std::string& root = *plan.profile_root;
  if (auto ok = check_absolute_path(root, root_what); !ok) return std::unexpected(ok.error());

  if (auto value = base::env_bytes(settings_override_variable); value && !value->empty())
    return std::unexpected(
        "nightly-v1 cannot be combined with TESSAPHON_CONFIG_DIR; pass --launch-profile "
        "nightly-v1 --profile-root <dir> -- instead");
  if (auto flatpak = base::env_bytes("FLATPAK_ID");
      flatpak && !flatpak->empty() && base::to_utf8_lossy(*flatpak) != nightly_flatpak_id)
    return std::unexpected(
        "nightly-v1 native packages cannot inherit a Flatpak instance; launch through the "
        "native Launcher");

  auto resolved = resolve_profile_boundary(root);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  if (is_portable_location(root) || is_portable_location(*resolved))
    return std::unexpected(
        "the nightly root must not use a portable Tessaphon installation or its TessaphonData "
        "settings folder");

  if (!executable) return std::unexpected("cannot establish the installation boundary");
  if (auto ok = check_absolute_path(*executable, "the executable"); !ok)
    return std::unexpected(ok.error());
  auto boundaries = stable_boundaries(*executable);
  if (!boundaries) return std::unexpected(std::move(boundaries.error()));
  for (const auto& boundary : *boundaries)
    if (paths_overlap(boundary, *resolved))
      return std::unexpected("the nightly root must not overlap stable data or an installation");

  auto check_folders = [](const std::string& at) -> std::expected<void, std::string> {
    if (auto ok = check_profile_entries(at); !ok) return ok;
    if (auto ok = check_profile_subfolder(at, "Autosave", "autosave folder"); !ok) return ok;
    return check_profile_subfolder(at, "Presets", "presets folder");
  };
  if (auto ok = check_folders(*resolved); !ok) return std::unexpected(ok.error());

  if (auto made = create_dir_all(*resolved, 0700); !made)
    return std::unexpected("cannot create the nightly profile: " + made.error().text);
  int err = 0;
  auto canonical = canonical_path(*resolved, err);
  if (!canonical)
    return std::unexpected(with_error("cannot resolve the created nightly profile: ", err));

  // Another process may have swapped folders between the checks and the creation: check the
  // created root again against the same boundaries.
  constexpr std::string_view changed = "the nightly profile changed while it was being validated";
  if (!paths_equal(*canonical, *resolved)) return std::unexpected(std::string(changed));
  for (const auto& boundary : *boundaries)
    if (paths_overlap(boundary, *canonical)) return std::unexpected(std::string(changed));
  if (auto ok = check_profile_subfolder(*canonical, "Autosave", "autosave folder"); !ok)
    return std::unexpected(ok.error());
  if (auto ok = check_profile_subfolder(*canonical, "Presets", "presets folder"); !ok)
    return std::unexpected(ok.error());
  if (auto ok = check_profile_entries(*canonical); !ok) return std::unexpected(ok.error());

  if (auto probe = probe_writable_dir(*canonical); !probe)
    return std::unexpected("the nightly profile is not writable: " + probe.error().text);

  plan.profile_root = std::move(*canonical);
  return plan;
}

std::expected<void, std::string> LaunchProfileCell::select(std::optional<std::string> root) {
  std::uint8_t expected = 0;
  if (!state_.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
    return std::unexpected("the launch profile was already selected");
  value_ = std::move(root);
  state_.store(2, std::memory_order_release);
  return {};
}

const std::optional<std::string>* LaunchProfileCell::get() const {
  return state_.load(std::memory_order_acquire) == 2 ? &value_ : nullptr;
}

std::expected<void, std::string> LaunchIdentityCell::select(bool nightly) {
  std::uint8_t expected = 0;
  const auto identity = nightly ? LaunchIdentity::Nightly : LaunchIdentity::Stable;
  if (!byte_.compare_exchange_strong(expected, static_cast<std::uint8_t>(identity),
                                     std::memory_order_acq_rel))
    return std::unexpected("the window launch identity was already selected");
  return {};
}

LaunchIdentity LaunchIdentityCell::get() const {
  return static_cast<LaunchIdentity>(byte_.load(std::memory_order_acquire));
}

LaunchProfileCell& launch_profile_cell() {
  static LaunchProfileCell cell;
  return cell;
}

LaunchIdentityCell& launch_identity_cell() {
  static LaunchIdentityCell cell;
  return cell;
}

const std::optional<std::string>* launch_profile() {
  return launch_profile_cell().get();
}

std::optional<std::string> selected_profile_root() {
  const auto* cell = launch_profile();
  return cell != nullptr ? *cell : std::nullopt;
}

std::expected<void, std::string> select_launch_profile(std::optional<std::string> root) {
  return launch_profile_cell().select(std::move(root));
}

std::expected<void, std::string> select_launch_identity(bool nightly) {
  return launch_identity_cell().select(nightly);
}

LaunchIdentity launch_identity() {
  return launch_identity_cell().get();
}

std::expected<LaunchPlan, std::string> run_launch_protocol(std::vector<std::string> args) {
  auto plan = parse_launch_profile(std::move(args));
  if (!plan) return plan;
  if (auto ok = check_build_flavour(*plan, is_nightly_build()); !ok)
    return std::unexpected(ok.error());
  plan = validate_nightly_profile(std::move(*plan));
  if (!plan) return plan;
  if (auto ok = select_launch_profile(plan->profile_root); !ok) return std::unexpected(ok.error());
  if (auto ok = select_launch_identity(plan->profile_root.has_value()); !ok)
    return std::unexpected(ok.error());
  return plan;
}

}  // namespace tessaphon::app
