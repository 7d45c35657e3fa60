#pragma once
// The edit clipboard: what copy and cut put aside for the paste commands. It belongs to the
// engine, outside the session: never saved, untouched by undo and redo, kept when the session is
// replaced.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessaphon/tssn/auto_names.hpp"
#include "tessaphon/tssn/automation.hpp"
#include "tessaphon/tssn/clip.hpp"
#include "tessaphon/tssn/location.hpp"

namespace tessaphon::engine {

class Engine;

struct Clipboard {
  std::optional<std::int64_t> cut_at;  // the range start of the cut that filled it
  // One list per copied track; starts relative to the range start, ids of the originals.
  std::vector<std::vector<tssn::Clip>> clips;
  std::vector<std::vector<tssn::AutomationLane>> automation;
  std::vector<std::vector<tssn::GainPoint>> clip_gain;
  std::vector<std::pair<std::string, double>> clip_effects;
  std::vector<tssn::MemoryLocation> markers;
  std::int64_t length = 0;
  std::int64_t grid_offset = 0;
  // The automatic-name rules the copied clips refer to, by their key.
  tssn::AutoNames auto_names;
  bool automation_only = false;
  friend bool operator==(const Clipboard&, const Clipboard&) = default;
};

// Empty while it holds no copied track (a copied track may hold no clips).
bool clipboard_is_empty(const Clipboard& clipboard);

// "the clipboard is empty".
std::optional<std::string> needs_clipboard(const Engine& engine);

}  // namespace tessaphon::engine
