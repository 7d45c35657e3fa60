#pragma once
// Finding a loaded session's video files again: the stored path, else the file's name in the
// session's folder, else in its "Video Files" folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

struct VideoRelinkResult {
  // One per video of the session, in order: absent while usable, else why it is offline.
  std::vector<std::optional<std::string>> offline;
  // One line per offline video for the load's missing-media report.
  std::vector<std::string> missing;
};

// Rewrites the path of every video found to its absolute path; offline videos keep theirs.
VideoRelinkResult relink_video_sources(tssn::Session& session, const std::filesystem::path& session_file);

}  // namespace tessaphon::engine
