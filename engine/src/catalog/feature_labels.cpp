#include "tessaphon/engine/catalog/feature_labels.hpp"

namespace tessaphon::engine {

namespace {

struct Neutral {
  std::string_view label;
  std::string_view shown;
};

// Matched by length first, so most labels return after one comparison of sizes. Only labels that
// our own menu listing and session model actually carry belong here; the listing already words
// the others neutrally.
constexpr Neutral kNeutral[] = {
    {"d-uviz", "Rendered (High Quality)"},  // the rendered elastic-audio mode's identifier
};

}  // namespace

std::string_view neutral_feature_name(std::string_view label) {
  for (const auto& entry : kNeutral) {
    if (entry.label.size() == label.size() && entry.label == label) return entry.shown;
  }
  return label;
}

}  // namespace tessaphon::engine
