#include "tessaphon/engine/cmd/view/zoom_toggle_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using Height = tssn::TrackHeight;

Height fit(std::uint16_t points) { return Height{Height::Kind::Fit, points}; }

Engine engine_with_tracks(int count, tssn::Range selection) {
  auto session = tssn::new_session();
  for (int i = 1; i <= count; ++i) {
    session.tracks.push_back(testing::track(static_cast<std::uint64_t>(i)));
    session.edit.selected_tracks.push_back(static_cast<std::uint64_t>(i));
  }
  session.edit.selection = selection;
  return engine_new(std::move(session));
}

Json toggle(Engine& engine, const Json& params = Json::object()) {
  auto result = execute_command(engine, "view.zoom_toggle", params);
  EXPECT_TRUE(result);
  return result ? *result : Json();
}

TEST(ZoomToggle, FitsTheVisibleSelectedTracksToTheHeight) {
  struct Case {
    int tracks;
    Json params;
    std::uint16_t points;
  };
  const Case cases[] = {
      {2, Json::object(), 299},           // 600 / 2 - 1
      {40, {{"height_px", 600}}, 16},      // 14, raised to 16
      {1, {{"height_px", 1e9}}, 65535},
      {1, {{"height_px", "900"}}, 599},    // not a number: 600
      {3, {{"height_px", 1000.9}}, 332},   // 332.63, cut
  };
  for (const auto& c : cases) {
    Engine engine = engine_with_tracks(c.tracks, {0, 0});
    EXPECT_EQ(toggle(engine, c.params), (Json{{"on", true}}));
    EXPECT_EQ(engine.session().tracks.front().height, fit(c.points)) << c.params.dump();
  }
}

TEST(ZoomToggle, AHiddenTrackKeepsItsHeightAndIsNotRemembered) {
  Engine engine = engine_with_tracks(3, {0, 0});
  engine.session_mut().tracks[1].hidden = true;
  toggle(engine);
  const auto& session = engine.session();
  EXPECT_EQ(session.tracks[0].height, fit(299));
  EXPECT_EQ(session.tracks[1].height, Height{});
  EXPECT_EQ(session.tracks[2].height, fit(299));
  ASSERT_TRUE(session.edit.zoom_toggle);
  EXPECT_EQ(session.edit.zoom_toggle->heights.size(), 2u);
}

TEST(ZoomToggle, ZoomsTheSelectionIntoTheWidth) {
  struct Case {
    tssn::Range selection;
    Json params;
    double samples_per_px;
  };
  const Case cases[] = {
      {{0, 48000}, {{"width_px", 50}}, 480.0},  // at least 100 pixels
      {{0, 48000}, Json::object(), 40.0},
      {{1000, 1100}, Json::object(), 0.25},  // 0.083, raised
      {{0, 4'000'000'000}, {{"width_px", 100}}, 1'000'000.0},
  };
  for (const auto& c : cases) {
    Engine engine = engine_with_tracks(1, c.selection);
    toggle(engine, c.params);
    EXPECT_EQ(engine.session().edit.zoom.samples_per_px, c.samples_per_px) << c.params.dump();
    EXPECT_EQ(engine.session().edit.zoom.scroll, c.selection.start);
  }
}

TEST(ZoomToggle, TogglingTwiceRestoresTheViewAndHeights) {
  Engine engine = engine_with_tracks(3, {48000, 96000});
  {
    auto& session = engine.session_mut();
    session.edit.zoom = {512.0, 4800, 1.0f, {}};
    session.tracks[0].height = Height{Height::Kind::Large, 0};
    session.tracks[1].height = Height{Height::Kind::Custom, 77};
  }
  const auto before = engine.session();
  const auto revision = engine.revision();
  toggle(engine);
  EXPECT_EQ(engine.revision(), revision + 1);
  EXPECT_TRUE(engine.session_changed());
  // Changes in between, and a deleted track, do not stop the restore.
  {
    auto& session = engine.session_mut();
    session.edit.selection = {0, 10};
    session.edit.selected_tracks = {1};
    session.tracks.pop_back();
  }
  EXPECT_EQ(toggle(engine), (Json{{"on", false}}));
  const auto& after = engine.session();
  EXPECT_EQ(after.edit.zoom.samples_per_px, 512.0);
  EXPECT_EQ(after.edit.zoom.scroll, 4800);
  EXPECT_EQ(after.tracks[0].height, before.tracks[0].height);
  EXPECT_EQ(after.tracks[1].height, before.tracks[1].height);
  EXPECT_FALSE(after.edit.zoom_toggle);
  EXPECT_TRUE(engine.undo_stack.empty());  // not undoable
}

TEST(ZoomToggle, AnEmptySelectionKeepsTheZoomButStillRemembersAndRefits) {
  Engine engine = engine_with_tracks(1, {500, 500});
  const auto zoom = engine.session().edit.zoom;
  toggle(engine);
  EXPECT_EQ(engine.session().edit.zoom, zoom);
  ASSERT_TRUE(engine.session().edit.zoom_toggle);
  EXPECT_EQ(engine.session().edit.zoom_toggle->samples_per_px, zoom.samples_per_px);
  EXPECT_EQ(engine.session().tracks[0].height, fit(599));
}

TEST(ZoomToggle, CancelForgetsWithoutRestoring) {
  Engine engine = engine_with_tracks(1, {0, 48000});
  auto canceled = execute_command(engine, "view.zoom_toggle_cancel", Json::object());
  ASSERT_TRUE(canceled);
  EXPECT_EQ(*canceled, (Json{{"canceled", false}, {"on", false}}));
  toggle(engine);
  const auto fitted = engine.session().edit.zoom;
  canceled = execute_command(engine, "view.zoom_toggle_cancel", Json::object());
  EXPECT_EQ(*canceled, (Json{{"canceled", true}, {"on", false}}));
  EXPECT_EQ(engine.session().edit.zoom, fitted);
  EXPECT_EQ(toggle(engine), (Json{{"on", true}}));  // on again, not a restore
}

}  // namespace
}  // namespace tessaphon::engine
