#include "tessaphon/engine/io/path_compare.hpp"

namespace tessaphon::engine {

namespace {

// Walks the components of a path without building them.
class Components {
 public:
  explicit Components(std::string_view text) : text_(text) {
    if (text_.starts_with('/')) {
      pending_ = "/";
      pos_ = 1;
    } else if (text_ == "." || text_.starts_with("./")) {
      pending_ = ".";
      pos_ = 1;
    }
  }

  // The next component, or false at the end.
  bool next(std::string_view& out) {
    if (!pending_.empty()) {
      out = pending_;
      pending_ = {};
      return true;
    }
    while (pos_ < text_.size()) {
      const std::size_t slash = text_.find('/', pos_);
      const std::size_t end = slash == std::string_view::npos ? text_.size() : slash;
      const std::string_view part = text_.substr(pos_, end - pos_);
      pos_ = end + 1;
      if (!part.empty() && part != ".") {
        out = part;
        return true;
      }
    }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::string_view pending_;
};

}  // namespace

bool paths_equal(std::string_view a, std::string_view b) {
  if (a == b) return true;
  Components left(a);
  Components right(b);
  for (;;) {
    std::string_view x;
    std::string_view y;
    const bool more_left = left.next(x);
    const bool more_right = right.next(y);
    if (more_left != more_right) return false;
    if (!more_left) return true;
    if (x != y) return false;
  }
}

bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b) {
  return paths_equal(std::string_view(a.native()), std::string_view(b.native()));
}

}  // namespace tessaphon::engine
