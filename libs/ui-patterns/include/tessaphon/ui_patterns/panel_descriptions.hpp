#pragma once
// What a dock host knows of its panels: one description per panel key and the table of standard
// step sizes that descriptions may name by size class.
#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tessaphon::ui_patterns {

struct StepLengths {
  float base = 0;  // the length at one step
  float step = 0;  // what each further step adds
  friend bool operator==(const StepLengths&, const StepLengths&) = default;
};

struct PanelDescription {
  // The panel's own step lengths, or a size class indexing the host's standard step sizes.
  std::variant<StepLengths, std::uint8_t> step_sizing = StepLengths{};
  std::uint16_t step_count = 0;
  bool fixed_size = false;  // the panel test the dock area passes on
  friend bool operator==(const PanelDescription&, const PanelDescription&) = default;
};

template <class P>
struct DockHost {
  std::map<P, PanelDescription> descriptions;
  std::vector<StepLengths> standard_steps;
};

// A copy of the panel's description, or none.
template <class P>
std::optional<PanelDescription> lookup_clone_keyed_entry(const std::map<P, PanelDescription>& descriptions,
                                                         const P& panel) {
  const auto it = descriptions.find(panel);
  if (it == descriptions.end()) return std::nullopt;
  return it->second;
}

}  // namespace tessaphon::ui_patterns
