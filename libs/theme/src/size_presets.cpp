#include <cstdio>
#include <cstdlib>

#include "embedded_texts.hpp"
#include "tessaphon/theme/sizes.hpp"

namespace tessaphon::theme {
namespace {

// A built-in preset that does not read is a defect of the program, not a condition to recover
// from.
SizeSet read_builtin(std::string_view text) {
  auto set = read_size_preset(text);
  if (!set) {
    std::fprintf(stderr, "built-in size set: %s\n", format_problem_list(set.error()).c_str());
    std::abort();
  }
  return std::move(*set);
}

}  // namespace

const SizeSet& comfortable_size_set() {
  static const SizeSet set = read_builtin(embedded::as_text(embedded::comfortable_sizes()));
  return set;
}

const SizeSet& compact_size_set() {
  static const SizeSet set = read_builtin(embedded::as_text(embedded::compact_sizes()));
  return set;
}

}  // namespace tessaphon::theme
