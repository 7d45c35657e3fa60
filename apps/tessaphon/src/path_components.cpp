#include "path_components.hpp"

#include <algorithm>

namespace tessaphon::app {

std::vector<PathComponent> path_components(std::string_view path) {
  std::vector<PathComponent> out;
  std::size_t pos = 0;
  if (!path.empty() && path.front() == '/') {
    out.push_back({PathComponentKind::Root, {}});
    pos = 1;
  }
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    if (part == "..")
      out.push_back({PathComponentKind::Parent, {}});
    else if (!part.empty() && part != ".")
      out.push_back({PathComponentKind::Normal, part});
    pos = end + 1;
  }
  return out;
}

bool paths_equal(std::string_view a, std::string_view b) {
  return a == b || path_components(a) == path_components(b);
}

bool path_starts_with(std::string_view path, std::string_view prefix) {
  const auto whole = path_components(path);
  const auto head = path_components(prefix);
  return head.size() <= whole.size() && std::equal(head.begin(), head.end(), whole.begin());
}

std::optional<std::string> path_parent(std::string_view path) {
  auto parts = path_components(path);
  if (parts.empty() || (parts.size() == 1 && parts.front().kind == PathComponentKind::Root))
    return std::nullopt;
  parts.pop_back();
  std::string out;
  for (const auto& part : parts) {
    switch (part.kind) {
      case PathComponentKind::Root:
        out.push_back('/');
        break;
      case PathComponentKind::Parent:
        out = path_join(out, "..");
        break;
      case PathComponentKind::Normal:
        out = path_join(out, part.name);
        break;
    }
  }
  return out;
}

std::optional<std::string_view> path_file_name(std::string_view path) {
  const auto parts = path_components(path);
  if (parts.empty() || parts.back().kind != PathComponentKind::Normal) return std::nullopt;
  return parts.back().name;
}

std::string path_join(std::string_view base, std::string_view name) {
  std::string out(base);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

bool has_parent_traversal(std::string_view path) {
  const auto parts = path_components(path);
  return std::any_of(parts.begin(), parts.end(),
                     [](const PathComponent& c) { return c.kind == PathComponentKind::Parent; });
}

bool is_absolute_without_traversal(std::string_view path) {
  return !path.empty() && path.front() == '/' && !has_parent_traversal(path);
}

}  // namespace tessaphon::app
