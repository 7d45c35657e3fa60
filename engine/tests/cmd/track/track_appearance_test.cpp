// Names with their folder buses, comments, heights and their preset steps, views and colours.
#include "tessaphon/engine/cmd/track/track_appearance.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using testing::track_with_id;
using Height = tssn::TrackHeight;
using HK = tssn::TrackHeight::Kind;

TEST(TrackRename, NamesAreTrimmedCutAndKeepTheFolderBusInStep) {
  auto session = tssn::new_session();
  const auto lead = add_test_track(session, tssn::TrackKind::Audio, "Lead");
  add_test_track(session, tssn::TrackKind::Audio, "Lead Vox");
  const auto drums = add_test_track(session, tssn::TrackKind::Folder, "Drums");
  const auto drums_bus = tssn::ensure_bus(session, "Drums Bus", {}).value();
  (void)tssn::ensure_bus(session, "Kit Bus", {});
  session.tracks[2].mixer.input = tssn::OutputTarget::to_bus(drums_bus);
  Engine engine = engine_new(std::move(session));

  EXPECT_EQ(track_ok(engine, "track.rename", {{"track", lead}, {"name", "  Lead 2\t"}}), Json({{"name", "Lead 2"}}));
  track_ok(engine, "track.rename", {{"track", lead}, {"name", std::string(100, 'x')}});
  EXPECT_EQ(track_with_id(engine.session(), lead).name, std::string(64, 'x'));
  track_ok(engine, "track.rename", {{"track", lead}, {"name", "lead vox"}});  // names compare exactly
  EXPECT_EQ(track_with_id(engine.session(), lead).name, "lead vox");

  const auto steps = engine.undo_stack.size();
  EXPECT_EQ(track_ok(engine, "track.rename", {{"track", lead}, {"name", "lead vox"}}), Json({{"name", "lead vox"}}));
  EXPECT_EQ(engine.undo_stack.size(), steps);  // its own name: nothing to undo

  track_ok(engine, "track.rename", {{"track", drums}, {"name", "Kit"}});
  EXPECT_EQ(engine.session().busses[0].name, "Kit Bus 2");
  track_ok(engine, "track.rename", {{"track", drums}, {"name", "Perc"}});
  EXPECT_EQ(engine.session().busses[0].name, "Perc Bus");
}

TEST(TrackRename, AFolderWithItsOwnNameStillBringsItsBusInStep) {
  auto session = tssn::new_session();
  const auto drums = add_test_track(session, tssn::TrackKind::Folder, "Drums");
  const auto bus = tssn::ensure_bus(session, "Old Bus", {}).value();
  session.tracks[0].mixer.input = tssn::OutputTarget::to_bus(bus);
  Engine engine = engine_new(std::move(session));
  track_ok(engine, "track.rename", {{"track", drums}, {"name", "Drums"}});
  EXPECT_EQ(engine.session().busses[0].name, "Drums Bus");
  EXPECT_EQ(engine.undo_stack.size(), 1u);
}

TEST(TrackComments, TextIsStoredAsGivenAndAnythingElseClears) {
  auto session = tssn::new_session();
  const auto id = add_test_track(session, tssn::TrackKind::Audio, "A");
  Engine engine = engine_new(std::move(session));
  EXPECT_EQ(track_ok(engine, "track.comments", {{"track", id}, {"comments", " take 3 "}}), Json::object());
  EXPECT_EQ(track_with_id(engine.session(), id).comments, " take 3 ");
  track_ok(engine, "track.comments", {{"track", id}});
  EXPECT_EQ(track_with_id(engine.session(), id).comments, "");
}

TEST(TrackHeight, NumbersAndWordsGiveAPresetOrCustomPoints) {
  const std::pair<Json, Json> cases[] = {
      {100, {{"Custom", 100}}}, {88, "Medium"},     {"Medium", "Medium"}, {5, "Micro"},
      {1000, "Extreme"},        {87.5, "Medium"},   {"MEDIUM", "Medium"}, {-3.0, "Micro"},
      {16.4, "Micro"},          {300, {{"Custom", 300}}},
  };
  for (const auto& [height, answer] : cases) {
    SCOPED_TRACE(height.dump());
    auto session = tssn::new_session();
    add_test_track(session, tssn::TrackKind::Audio, "A");
    add_test_track(session, tssn::TrackKind::Audio, "B");
    Engine engine = engine_new(std::move(session));
    EXPECT_EQ(track_ok(engine, "track.height", {{"tracks", {"A", "B"}}, {"height", height}}), Json({{"height", answer}}));
    EXPECT_EQ(engine.session().tracks[0].height, engine.session().tracks[1].height);
  }
}

TEST(TrackHeightSteps, PresetsCustomAndFitStepOnePresetAtATime) {
  struct Case {
    Height from;
    std::optional<HK> up;
    std::optional<HK> down;
  };
  const Case cases[] = {
      {{HK::Medium, 0}, HK::Large, HK::Small},   {{HK::Extreme, 0}, std::nullopt, HK::Jumbo},
      {{HK::Micro, 0}, HK::Mini, std::nullopt},  {{HK::Custom, 100}, HK::Large, HK::Medium},
      {{HK::Custom, 16}, HK::Mini, std::nullopt}, {{HK::Custom, 500}, std::nullopt, HK::Jumbo},
      {{HK::Fit, 500}, std::nullopt, HK::Extreme}, {{HK::Fit, 10}, HK::Mini, std::nullopt},
  };
  for (const auto& c : cases) {
    for (const bool up : {true, false}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.from.kind)) + "/" + std::to_string(c.from.points) + (up ? " up" : " down"));
      auto session = tssn::new_session();
      add_test_track(session, tssn::TrackKind::Audio, "A");
      session.tracks[0].height = c.from;
      Engine engine = engine_new(std::move(session));
      const SharedSession before = engine.shared_session();
      const auto expected = up ? c.up : c.down;
      const Json answer = track_ok(engine, up ? "track.height_up" : "track.height_down", {{"track", "A"}});
      EXPECT_EQ(answer, Json({{"changed", expected ? 1 : 0}}));
      if (expected) {
        EXPECT_EQ(engine.session().tracks[0].height.kind, *expected);
        EXPECT_EQ(engine.session().tracks[0].height.points, c.from.points);  // kept beside the preset
      } else {
        EXPECT_EQ(engine.shared_session(), before);  // not even taken for change
        EXPECT_TRUE(engine.undo_stack.empty());
      }
    }
  }
}

TEST(TrackView, PlainViewsMatchExactlyAndParametersThroughTheirParser) {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "A");
  Engine engine = engine_new(std::move(session));
  for (const char* view : {"waveform", "clip_gain", "Volume", "pan"}) {
    EXPECT_EQ(track_ok(engine, "track.view", {{"track", "A"}, {"view", view}}), Json({{"view", view}}));
    EXPECT_EQ(engine.session().tracks[0].view, view);
  }
}

TEST(TrackColor, PaletteIndexesWrapAndArraysAreHeldToBytes) {
  const std::pair<Json, Json> cases[] = {
      {3, {104, 186, 98}}, {19, {104, 186, 98}}, {{300, -4, 2.5}, {255, 0, 0}}, {{1, 2, "3"}, {1, 2, 0}},
  };
  for (const auto& [color, rgb] : cases) {
    auto session = tssn::new_session();
    add_test_track(session, tssn::TrackKind::Audio, "A");
    Engine engine = engine_new(std::move(session));
    EXPECT_EQ(track_ok(engine, "track.color", {{"track", "A"}, {"color", color}}), Json({{"color", rgb}}));
    const auto& stored = engine.session().tracks[0].color;
    EXPECT_EQ(Json({stored[0], stored[1], stored[2]}), rgb);
  }
}

}  // namespace
}  // namespace tessaphon::engine
