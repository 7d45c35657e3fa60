#pragma once
#include <cstdint>
#include <functional>

#include "tessaphon/behavior/dock/transaction.hpp"

namespace tessaphon::desktop_ui::docking {

// The desktop UI's dock panels; the document view comes first so that its key value is 0, the
// panel the built-in dock rules guard.
enum class Panel : std::uint8_t { Canvas, Tracks, Clips, Midi, Memory, History };
inline constexpr int kPanelCount = 6;

namespace dock = behavior::dock;
using Workspace = dock::Workspace<Panel>;
using Saved = dock::Saved<Panel>;
using Node = dock::Node<Panel>;
using Location = dock::Location<Panel>;
using Action = dock::Action<Panel>;
using Target = dock::Target<Panel>;
using DockPlacement = dock::DockPlacement<Panel>;
using FloatingWindow = dock::FloatingWindow<Panel>;
using Column = dock::Column<Panel>;
using Group = dock::Group<Panel>;

}  // namespace tessaphon::desktop_ui::docking
