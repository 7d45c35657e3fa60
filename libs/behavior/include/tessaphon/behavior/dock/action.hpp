#pragma once
// One dock edit, the destination of a move, and the piece of layout carried between taking
// panels out and placing them.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "tessaphon/behavior/dock/workspace.hpp"

namespace tessaphon::behavior::dock {

namespace target {
template <class P>
struct At {
  P anchor{};
  DockPlacement<P> placement = TabPlacement<P>{};
  friend bool operator==(const At&, const At&) = default;
};
struct NewDock {
  DockEdge side = DockEdge::Start;
  friend bool operator==(const NewDock&, const NewDock&) = default;
};
struct Float {
  Rect rect;
  std::optional<DockEdge> edge;
  friend bool operator==(const Float&, const Float&) = default;
};
}  // namespace target

template <class P>
using Target = std::variant<target::At<P>, target::NewDock, target::Float>;

// Groups in transit, with the column settings that travel with them; `origin` is the id of the
// floating window they were the whole content of.
template <class P>
struct CarriedColumn {
  std::optional<std::uint64_t> origin;
  Column<P> column;
};

// The 27 kinds of dock edit, in their fixed order.
namespace edit {
template <class P> struct Move { P panel{}; P anchor{}; DockPlacement<P> placement = TabPlacement<P>{}; friend bool operator==(const Move&, const Move&) = default; };
template <class P> struct Float { P panel{}; Rect rect; friend bool operator==(const Float&, const Float&) = default; };
template <class P> struct Close { P panel{}; friend bool operator==(const Close&, const Close&) = default; };
template <class P> struct Activate { P panel{}; friend bool operator==(const Activate&, const Activate&) = default; };
template <class P> struct Open { P panel{}; std::optional<P> anchor; friend bool operator==(const Open&, const Open&) = default; };
template <class P> struct OpenAt { P panel{}; P anchor{}; DockPlacement<P> placement = TabPlacement<P>{}; friend bool operator==(const OpenAt&, const OpenAt&) = default; };
template <class P> struct MoveFloating { P panel{}; Rect rect; std::optional<DockEdge> edge; friend bool operator==(const MoveFloating&, const MoveFloating&) = default; };
template <class P> struct ResizeSplit { std::vector<bool> path; SplitSize size; friend bool operator==(const ResizeSplit&, const ResizeSplit&) = default; };
template <class P> struct SetStackOpen { P panel{}; bool open = true; friend bool operator==(const SetStackOpen&, const SetStackOpen&) = default; };
template <class P> struct ResizeStack { P panel{}; std::optional<float> height; friend bool operator==(const ResizeStack&, const ResizeStack&) = default; };
template <class P> struct MoveGroup { P panel{}; Target<P> to; friend bool operator==(const MoveGroup&, const MoveGroup&) = default; };
template <class P> struct StepGroup { P panel{}; bool up = false; friend bool operator==(const StepGroup&, const StepGroup&) = default; };
template <class P> struct MoveColumn { P panel{}; Target<P> to; friend bool operator==(const MoveColumn&, const MoveColumn&) = default; };
template <class P> struct MoveWindow { P panel{}; Target<P> to; friend bool operator==(const MoveWindow&, const MoveWindow&) = default; };
template <class P> struct CloseGroup { P panel{}; friend bool operator==(const CloseGroup&, const CloseGroup&) = default; };
template <class P> struct CloseWindow { P panel{}; friend bool operator==(const CloseWindow&, const CloseWindow&) = default; };
template <class P> struct CloseOthers { P panel{}; friend bool operator==(const CloseOthers&, const CloseOthers&) = default; };
template <class P> struct SetMinimized { P panel{}; bool minimized = false; friend bool operator==(const SetMinimized&, const SetMinimized&) = default; };
template <class P> struct SetIconic { P panel{}; bool iconic = false; friend bool operator==(const SetIconic&, const SetIconic&) = default; };
template <class P> struct ResizeColumn { P panel{}; float width = 0; friend bool operator==(const ResizeColumn&, const ResizeColumn&) = default; };
template <class P> struct SetColumnSteps { P panel{}; std::uint16_t steps = 1; friend bool operator==(const SetColumnSteps&, const SetColumnSteps&) = default; };
template <class P> struct ResizeGroup { P panel{}; std::optional<float> height; friend bool operator==(const ResizeGroup&, const ResizeGroup&) = default; };
template <class P> struct ResizeFlyoutWidth { P panel{}; std::optional<float> width; friend bool operator==(const ResizeFlyoutWidth&, const ResizeFlyoutWidth&) = default; };
template <class P> struct MoveFlyoutTop { P panel{}; std::optional<float> offset; friend bool operator==(const MoveFlyoutTop&, const MoveFlyoutTop&) = default; };
template <class P> struct ResizeIconic { P panel{}; std::optional<float> width; friend bool operator==(const ResizeIconic&, const ResizeIconic&) = default; };
template <class P> struct SetNative { P panel{}; std::optional<window::Placement> placement; friend bool operator==(const SetNative&, const SetNative&) = default; };
template <class P> struct MovePanel { P panel{}; Target<P> to; friend bool operator==(const MovePanel&, const MovePanel&) = default; };
}  // namespace edit

template <class P>
using Action = std::variant<
    edit::Move<P>, edit::Float<P>, edit::Close<P>, edit::Activate<P>, edit::Open<P>,
    edit::OpenAt<P>, edit::MoveFloating<P>, edit::ResizeSplit<P>, edit::SetStackOpen<P>,
    edit::ResizeStack<P>, edit::MoveGroup<P>, edit::StepGroup<P>, edit::MoveColumn<P>,
    edit::MoveWindow<P>, edit::CloseGroup<P>, edit::CloseWindow<P>, edit::CloseOthers<P>,
    edit::SetMinimized<P>, edit::SetIconic<P>, edit::ResizeColumn<P>, edit::SetColumnSteps<P>,
    edit::ResizeGroup<P>, edit::ResizeFlyoutWidth<P>, edit::MoveFlyoutTop<P>,
    edit::ResizeIconic<P>, edit::SetNative<P>, edit::MovePanel<P>>;

// The panel an edit is about; none for ResizeSplit, which addresses a split by path.
template <class P>
std::optional<P> action_panel(const Action<P>& action) {
  return std::visit(
      [](const auto& a) -> std::optional<P> {
        if constexpr (requires { a.panel; }) return a.panel;
        else return std::nullopt;
      },
      action);
}

}  // namespace tessaphon::behavior::dock
