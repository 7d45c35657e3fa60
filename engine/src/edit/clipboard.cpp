#include "tessaphon/engine/edit/clipboard.hpp"

#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

bool clipboard_is_empty(const Clipboard& clipboard) { return clipboard.clips.empty(); }

std::optional<std::string> needs_clipboard(const Engine& engine) {
  if (clipboard_is_empty(engine.clipboard)) return std::string("the clipboard is empty");
  return std::nullopt;
}

}  // namespace tessaphon::engine
