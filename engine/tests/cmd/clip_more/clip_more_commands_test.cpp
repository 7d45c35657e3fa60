#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::engine {
namespace {

// Clips 1, 2 and 3 side by side on track 1, clip 4 (MIDI) on track 2; clips 1 to 3 selected.
Engine clip_more_engine(void (*change)(tssn::Session&) = nullptr) {
  auto session = tssn::new_session();
  session.sample_rate = 48000;
  session.tracks = {testing::track(1, {testing::audio_clip(1, 0, 48000), testing::audio_clip(2, 48000, 48000),
                                       testing::audio_clip(3, 96000, 48000)}),
                    testing::track(2, {testing::midi_clip(4, 0, 1000)})};
  session.next_id = 50;
  if (change != nullptr) change(session);
  return engine_new(session);
}

TEST(ClipEffects, SetBypassAndTransferThroughTheClipboard) {
  Engine engine = clip_more_engine();
  const std::string long_name(70, 'q');
  EXPECT_EQ(testing::track_ok(engine, "clip.effects_set",
                              {{"clips", {1, 2}}, {"params", {{"gain", 40}, {"mix", "wet"}, {long_name, 0.5}}}}),
            (Json{{"clips", 2}, {"params", 2}}));
  const auto& values = engine.session().edit.values;
  EXPECT_EQ(values.at("clip_fx.1.gain"), 24.0);
  EXPECT_EQ(values.at("clip_fx.2." + long_name.substr(0, 64)), 0.5);
  EXPECT_FALSE(values.contains("clip_fx.1.mix"));
  // Toggle: one bypassed of two bypasses both, then clears both.
  testing::track_ok(engine, "clip.effects_bypass", {{"clips", {1}}, {"value", true}});
  EXPECT_EQ(testing::track_ok(engine, "clip.effects_bypass", {{"clips", {1, 2}}}), (Json{{"bypass", true}, {"clips", 2}}));
  EXPECT_EQ(testing::track_ok(engine, "clip.effects_bypass", {{"clips", {1, 2}}}), (Json{{"bypass", false}, {"clips", 2}}));
  testing::track_ok(engine, "clip.effects_bypass", {{"clips", {3}}, {"value", true}});
  // Cut takes the first clip's values only but removes every clip's values and bypass mark.
  EXPECT_EQ(testing::track_ok(engine, "edit.cut_clip_effects", {{"clips", {1, 2, 3}}}),
            (Json{{"clips", 3}, {"copied", 2}, {"removed", 4}}));
  EXPECT_TRUE(engine.session().edit.values.empty());
  EXPECT_FALSE(engine.session().edit.flags.contains("clip_fx.bypass.3"));
  EXPECT_EQ(testing::track_ok(engine, "edit.paste_clip_effects", {{"clips", {3}}}), (Json{{"clips", 1}}));
  EXPECT_EQ(engine.session().edit.values.at("clip_fx.3.gain"), 24.0);
  EXPECT_EQ(testing::track_refusal(engine, "edit.copy_clip_effects", {{"clips", {2}}}),
            "bad parameters for `edit.copy_clip_effects`: the clip has no clip effects");
}

TEST(ClipRegroup, UsesTheMostCommonLargestGroupOrANewOne) {
  Engine engine = clip_more_engine([](tssn::Session& s) {
    auto& clips = s.tracks[0].playlists[0].clips.mut();
    clips[0].group = 4;
    clips[1].group = 7;
  });
  EXPECT_EQ(testing::track_ok(engine, "clip.regroup", {{"clips", {1, 2, 3}}}), (Json{{"clips", 3}, {"group", 7}}));
  Engine fresh = clip_more_engine();
  EXPECT_EQ(testing::track_ok(fresh, "clip.regroup", {{"clips", {2, 3}}}), (Json{{"clips", 2}, {"group", 50}}));
  EXPECT_EQ(fresh.session().next_id, 51u);
}

TEST(ClipUnloop, RemovesOrFlattensTheCopiesOfALoop) {
  const auto looped = [](tssn::Session& s) {
    std::vector<tssn::Clip> clips;
    for (std::uint64_t i = 0; i < 4; ++i) {
      auto clip = testing::audio_clip(10 + i, static_cast<std::int64_t>(i) * 1000, 1000);
      clip.loop_id = 9;
      clip.group = 3;
      clips.push_back(clip);
    }
    auto tail = testing::audio_clip(14, 4000, 400);
    tail.loop_id = 9;
    clips.push_back(tail);
    s.tracks[0].playlists[0].clips = clips;
    s.edit.selected_clips = {12, 14};
  };
  Engine removing = clip_more_engine(looped);
  EXPECT_EQ(testing::track_ok(removing, "clip.unloop", {{"clips", {12}}}), (Json{{"copies", 4}, {"removed", true}}));
  EXPECT_EQ(testing::clip_layout(removing.session()), (testing::ClipLayout{{10, 0, 1000}}));
  EXPECT_EQ(removing.session().edit.selected_clips, std::vector<std::uint64_t>{});
  Engine flattening = clip_more_engine(looped);
  EXPECT_EQ(testing::track_ok(flattening, "clip.unloop", {{"clips", {14}}, {"mode", "flatten"}}),
            (Json{{"copies", 4}, {"removed", false}}));
  for (const auto& clip : flattening.session().tracks[0].playlists[0].clips) {
    EXPECT_FALSE(clip.loop_id.has_value());
    EXPECT_FALSE(clip.group.has_value());
  }
}

TEST(ClipConform, StretchesToTheSessionTempoAndRemembersTheClipsOwn) {
  Engine engine = clip_more_engine();
  const Json first = testing::track_ok(engine, "clip.conform_to_tempo", {{"clips", {1, 4}}});
  EXPECT_EQ(first, (Json{{"clips", {{{"bpm", 120.0}, {"clip", 1}, {"source_bpm", 120.0}, {"stretch", 1.0}}}}}));
  const auto set_tempo = [&](double bpm) {
    auto& tempo = engine.session_mut().tempo;
    tempo.tempos = {{0, bpm}};
    time::rebuild_tempo_times(tempo);
  };
  set_tempo(60.0);
  testing::track_ok(engine, "clip.conform_to_tempo", {{"clips", {1}}});
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 0).length, 96000);
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 0).stretch, 2.0);
  // A given tempo wins over the stored one; the ratio is held to 0.05..20.
  testing::track_ok(engine, "clip.conform_to_tempo", {{"clips", {2}}, {"source_bpm", 50}});
  EXPECT_NEAR(testing::clip_at(engine.session(), 0, 1).stretch, 50.0 / 60.0, 1e-12);
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 1).length, 40000);
  set_tempo(10.0);
  testing::track_ok(engine, "clip.conform_to_tempo", {{"clips", {3}}, {"source_bpm", 1000}, {"x", 1}});
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 2).stretch, 20.0);
}

TEST(ClipMoreCommands, RefuseAndChangeNothing) {
  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const Case cases[] = {
      {"clip.conform_to_tempo", {{"clips", {1}}, {"source_bpm", 4}}, "bad parameters for `clip.conform_to_tempo`: source_bpm must be 5..1000"},
      {"clip.unloop", {{"clips", {1}}, {"mode", "Remove"}}, "bad parameters for `clip.unloop`: unknown mode `Remove`"},
      {"clip.unloop", {{"clips", {4}}}, "bad parameters for `clip.unloop`: the selection is not a looped clip"},
      {"clip.regroup", {{"clips", {1}}}, "bad parameters for `clip.regroup`: select two or more clips"},
      {"clip.effects_set", {{"clips", {1}}, {"params", {1, 2}}}, "bad parameters for `clip.effects_set`: `params` must be an object of numbers"},
      {"clip.effects_bypass", {{"clips", Json::array()}}, "bad parameters for `clip.effects_bypass`: select a clip"},
  };
  testing::expect_refusals_change_nothing(cases, [] { return clip_more_engine(); });
}

}  // namespace
}  // namespace tessaphon::engine
