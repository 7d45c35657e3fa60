#pragma once
// Lexical path rules shared by the settings folder, the nightly profile checks and the nightly
// session record. Paths are the system's raw byte strings; nothing here touches the file system.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::app {

enum class PathComponentKind : std::uint8_t { Root, Parent, Normal };

// One component; `name` points into the path that was split (empty for the root and "..").
struct PathComponent {
  PathComponentKind kind = PathComponentKind::Normal;
  std::string_view name;
  friend bool operator==(const PathComponent&, const PathComponent&) = default;
};

// Splits at "/": a leading "/" is the root component, empty and "." components are dropped,
// ".." is a parent component, anything else a normal name.
std::vector<PathComponent> path_components(std::string_view path);

// Equal bytes, or equal component lists ("/a/./b" equals "/a//b/").
bool paths_equal(std::string_view a, std::string_view b);

// True when the components of `prefix` are the first components of `path`, byte for byte.
bool path_starts_with(std::string_view path, std::string_view prefix);

// The path without its last component; nothing for a path that is only the root or is empty.
std::optional<std::string> path_parent(std::string_view path);

// The last component when it is a normal name; nothing for "/", "" or a path ending in "..".
std::optional<std::string_view> path_file_name(std::string_view path);

// Appends "/" and `name`, without doubling a "/" already at the end of `base`; an empty `base`
// gives `name` alone.
std::string path_join(std::string_view base, std::string_view name);

// True when some component is "..".
bool has_parent_traversal(std::string_view path);

// Not empty, begins with "/" and holds no ".." component.
bool is_absolute_without_traversal(std::string_view path);

}  // namespace tessaphon::app
