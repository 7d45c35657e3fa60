#pragma once
// What one pass hands back to the event loop: per window commands and repaint wishes, the
// input-method request, and what the pass asked of the toolkit.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/gui/input.hpp"
#include "tessaphon/gui/paint_list.hpp"
#include "tessaphon/gui/platform_output.hpp"
#include "tessaphon/gui/texture.hpp"
#include "tessaphon/gui/ui_records.hpp"
#include "tessaphon/gui/viewport_command.hpp"

namespace tessaphon::gui {

// Why a repaint was asked for: the source place of the request.
struct RepaintCause {
  std::string file;
  std::uint32_t line = 0;
  friend bool operator==(const RepaintCause&, const RepaintCause&) = default;
};

// How a window besides the main one is made.
struct ViewportBuilder {
  std::string title;
  std::string app_id;
  std::optional<Vec2> inner_size;
  std::optional<Vec2> position;
  bool decorations = true;
  bool resizable = true;
  friend bool operator==(const ViewportBuilder&, const ViewportBuilder&) = default;
};

enum class ViewportClass : std::uint8_t {
  Root,
  // A native window whose content is drawn within its parent's pass.
  Immediate,
  // Drawn as a window inside its parent because the backend has no native windows.
  Embedded,
};

// One layer's shapes as the pass left them, in the layer's own space, with its transform.
struct PaintedLayer {
  LayerId layer;
  LayerTransform transform;
  std::vector<ClippedShape> shapes;
  friend bool operator==(const PaintedLayer&, const PaintedLayer&) = default;
};

struct ViewportOutput {
  ViewportId parent = kRootViewport;
  ViewportClass kind = ViewportClass::Root;
  ViewportBuilder builder;
  std::vector<ViewportCommand> commands;
  // Seconds until the window wants its next pass: 0 now; none when it waits for input.
  std::optional<double> repaint_delay;
  std::vector<RepaintCause> repaint_causes;
  // Bottom to top: by order, then by the layer order within one order.
  std::vector<PaintedLayer> layers;
  float pixels_per_point = 1.0f;
  friend bool operator==(const ViewportOutput&, const ViewportOutput&) = default;
};

struct DiscardRequest {
  std::string reason;
  std::string file;
  std::uint32_t line = 0;
  friend bool operator==(const DiscardRequest&, const DiscardRequest&) = default;
};

struct FullOutput {
  std::optional<ImeRequest> ime;
  PlatformOutput platform_output;
  // Every window the pass kept alive, the main window included.
  std::map<ViewportId, ViewportOutput> viewports;
  // Asked for in the last run of the pass (the one whose output this is).
  std::vector<DiscardRequest> discard_requests;
  // Runs of the pass in this frame: 1, or more when discards were granted.
  std::uint32_t runs = 1;
  // Texture changes since the last pass's output, for every window.
  TexturesDelta textures_delta;
  friend bool operator==(const FullOutput&, const FullOutput&) = default;
};

}  // namespace tessaphon::gui
