#pragma once
// What installing fonts touches in a UI context: the installed definitions, the registry of the
// proportional family's faces, the pass counter and the discard and repaint requests. A plain
// holder until the UI runtime keeps these in the context itself.
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "tessaphon/gui/fonts/font_definitions.hpp"

namespace tessaphon::ui_contract {

struct FaceRegistry {
  mutable std::shared_mutex lock;
  std::vector<std::pair<std::string, std::shared_ptr<const gui::FontData>>> faces;
};

struct FontSlot {
  mutable std::shared_mutex lock;
  gui::FontDefinitions definitions;
  gui::FontHooks hooks;
  std::shared_ptr<FaceRegistry> registry = std::make_shared<FaceRegistry>();
  std::uint64_t installs = 0;
  std::uint64_t pass_counter = 0;  // non-zero while a pass is running
  bool discard_asked = false;
};

// Replaces the registry's faces with those the proportional family names and the definitions hold.
void font_registry_replace(FaceRegistry& registry, const gui::FontDefinitions& definitions);

// Installs the definitions; inside a running pass it also asks for the pass to be discarded.
void fonts_install(FontSlot& slot, gui::FontDefinitions definitions,
                   std::source_location where = std::source_location::current());

}  // namespace tessaphon::ui_contract
