#include "tessaphon/behavior/dock_error.hpp"

namespace tessaphon::behavior {

std::string_view to_text(DockError error) {
  switch (error) {
    case DockError::LimitExceeded: return "docking layout exceeds its size or depth limit";
    case DockError::DuplicatePanel: return "panel occurs in more than one docking location";
    case DockError::MissingPanel: return "source panel is not present in the docking layout";
    case DockError::MissingDestination: return "docking destination is no longer present";
    case DockError::ActiveTabOutOfBounds: return "active docking tab is out of bounds";
    case DockError::InvalidGeometry: return "docking geometry is not finite and bounded";
    case DockError::UnsupportedPlacement:
      return "docking destination does not support this placement";
    case DockError::OperationNotAllowed:
      return "this panel does not allow the requested docking operation";
    case DockError::NewerVersion: return "docking data was saved by a newer version";
  }
  return {};
}

std::string to_string(DockError error) { return std::string(to_text(error)); }

}  // namespace tessaphon::behavior
