#include "tessaphon/desktop_ui/editor_changes.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tessaphon {
namespace {

using playback::PluginKey;

constexpr PluginKey kSynth{1, -1};   // track 1's instrument
constexpr PluginKey kInsert{2, 0};   // track 2's first insert
constexpr PluginKey kOther{3, -1};

struct Frame {
  std::vector<PluginKey> edited;   // one parameter edit each
  std::vector<PluginKey> changed;  // marked a change of their state
  std::set<PluginKey> open;        // editors open this frame
  std::set<PluginKey> held;        // plug-ins the playback side still holds
  std::vector<PluginKey> saved;    // expected saved states
  std::vector<PluginKey> pending;  // expected pending list after the frame
};

struct Sequence {
  const char* name;
  std::vector<Frame> frames;
};

TEST(EditorChangeTracking, SavesAStateOnceThePlugInIsLeftAlone) {
  const std::set<PluginKey> both{kSynth, kInsert};
  const Sequence sequences[] = {
      {"an instrument edited three frames, then left",
       {{{kSynth}, {}, {kSynth}, both, {}, {kSynth}},
        {{kSynth}, {}, {kSynth}, both, {}, {kSynth}},
        {{kSynth}, {}, {kSynth}, both, {}, {kSynth}},
        {{}, {}, {kSynth}, both, {kSynth}, {}}}},
      {"insert edits travel alone",
       {{{kInsert, kInsert}, {}, {kInsert}, both, {}, {}}, {{kInsert}, {}, {kInsert}, both, {}, {}}}},
      {"a change marked with the editor closed is saved at once", {{{}, {kInsert}, {}, both, {kInsert}, {}}}},
      {"closing the editor while changing saves in that frame",
       {{{}, {kInsert}, {kInsert}, both, {}, {kInsert}}, {{}, {kInsert}, {}, both, {kInsert}, {}}}},
      {"two edits and a mark of one instrument add it once",
       {{{kSynth, kSynth}, {kSynth, kOther}, {kSynth, kOther}, both, {}, {kSynth, kOther}},
        {{}, {}, {}, both, {kSynth}, {}}}},
      {"a plug-in removed before its save leaves without a state",
       {{{kSynth}, {}, {kSynth}, both, {}, {kSynth}}, {{}, {}, {kSynth}, {}, {}, {}}}},
  };
  for (const Sequence& sequence : sequences) {
    std::vector<PluginKey> pending;
    int frame_number = 0;
    for (const Frame& frame : sequence.frames) {
      ++frame_number;
      int save_calls = 0;
      desktop_ui::EditorQueries queries{
          [&](const PluginKey& key) { return frame.open.contains(key); },
          [&](std::span<const PluginKey> keys) {
            ++save_calls;
            std::vector<playback::PluginStateBytes> states;
            for (const auto& key : keys) {
              if (frame.held.contains(key)) states.push_back({key, {std::uint8_t(key.first)}});
            }
            return states;
          }};
      std::vector<playback::EditorParamEdit> edits;
      for (const auto& key : frame.edited) edits.push_back({key, "7", 0.5f});
      const auto result = desktop_ui::track_editor_changes(pending, edits, frame.changed, queries);
      EXPECT_EQ(result.edits, edits) << sequence.name << " frame " << frame_number;
      std::vector<PluginKey> saved;
      for (const auto& state : result.saved) saved.push_back(state.key);
      EXPECT_EQ(saved, frame.saved) << sequence.name << " frame " << frame_number;
      EXPECT_EQ(pending, frame.pending) << sequence.name << " frame " << frame_number;
      EXPECT_LE(save_calls, 1);
    }
  }
}

TEST(EditorChangeTracking, NothingIsPendingWithoutPlayback) {
  auto state = desktop_ui::new_app_state(engine::engine_new(tssn::new_session()), std::nullopt, {});
  state.editor_changes_pending = {kSynth, kOther};
  desktop_ui::send_editor_changes(state);
  EXPECT_TRUE(state.editor_changes_pending.empty());
}

}  // namespace
}  // namespace tessaphon
