#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

struct EditMoreRefusal {
  const char* command;
  Json params;
  std::string text;
};

// Track 1 has a second playlist designated as its target; track 2's target is its main playlist.
Engine refusal_engine() {
  auto session = tssn::new_session();
  auto first = testing::track(1, {testing::audio_clip(1, 0, 100), testing::audio_clip(2, 200, 100)});
  first.playlists.push_back({"Track 1.02", {}});
  session.tracks = {first, testing::track(2, {testing::audio_clip(3, 0, 100)}), testing::track(3)};
  session.edit.values["playlist.target.1"] = 1.0;
  session.edit.values["playlist.target.2"] = 0.0;
  return engine_new(session);
}

TEST(EditMoreRefusals, RefusalsChangeNothing) {
  const std::string bad = "bad parameters for `";
  const EditMoreRefusal cases[] = {
      {"edit.space_clips", {{"clips", {1, 2}}, {"mode", "diagonal"}}, bad + "edit.space_clips`: unknown mode `diagonal`"},
      {"edit.space_clips", {{"clips", {1}}, {"gap", 10}}, bad + "edit.space_clips`: select two or more clips"},
      {"edit.space_clips", {{"clips", {1, 2}}, {"gap", "soon"}},
       bad + "edit.space_clips`: cannot parse position `soon`"},
      {"edit.copy_to_target_playlist", {{"tracks", {3}}, {"start", 0}, {"end", 50}},
       bad + "edit.copy_to_target_playlist`: designate a target playlist first (Track › Designate as Target Playlist)"},
      // Track 1 is handled before track 2 refuses; nothing of it is kept.
      {"edit.move_to_target_playlist", {{"tracks", {1, 2}}, {"start", 0}, {"end", 50}},
       bad + "edit.move_to_target_playlist`: the target playlist is the main playlist"},
      {"edit.move_to_new_playlist", {{"tracks", {1}}, {"start", 50}, {"end", 50}},
       bad + "edit.move_to_new_playlist`: the selection is empty"},
      {"edit.duplicate_extend", {{"tracks", {1}}, {"start", 50}, {"end", 50}},
       bad + "edit.duplicate_extend`: the selection is empty"},
      {"edit.automation_glide_to_all", {{"tracks", {1}}, {"start", 50}, {"end", 50}},
       bad + "edit.automation_glide_to_all`: the selection is empty"},
      {"edit.automation_coalesce_clip_gain_to_volume", {{"tracks", {9}}},
       bad + "edit.automation_coalesce_clip_gain_to_volume`: unknown track 9"},
      {"edit.copy_clip_gain", {{"tracks", {1}}, {"start", 50}, {"end", 50}},
       bad + "edit.copy_clip_gain`: the selection is empty"},
      {"edit.paste_clip_gain", {}, "`edit.paste_clip_gain` is not available: no clip gain has been copied"},
      {"edit.paste_merge_markers", {{"at", 0}},
       bad + "edit.paste_merge_markers`: no markers on the clipboard (copy a range that contains markers)"},
      {"edit.paste_to_current_automation", {{"tracks", {1}}, {"param", "loudness"}},
       bad + "edit.paste_to_current_automation`: unknown automation param `loudness`"},
      {"edit.paste_merge_midi", {{"tracks", {1}}, {"at", "later"}},
       bad + "edit.paste_merge_midi`: cannot parse position `later`"},
  };
  testing::expect_refusals_change_nothing(cases, refusal_engine);
}

}  // namespace
}  // namespace tessaphon::engine
