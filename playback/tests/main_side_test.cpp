// The main thread's plug-in bookkeeping: which slots get instances, what is forgotten, and editor
// requests for slots without an editor.
#include <gtest/gtest.h>

#include <memory>

#include "tessaphon/playback/main_side.hpp"

namespace tessaphon::playback {
namespace {

tssn::Session session_with_hosted(std::vector<std::pair<std::uint64_t, std::string>> track_plugins,
                                  std::uint32_t rate = 48000) {
  auto s = tssn::new_session();
  s.sample_rate = rate;
  std::vector<tssn::Track> tracks;
  for (const auto& [id, plugin] : track_plugins) {
    tssn::Track t;
    t.id = id;
    t.format = {tssn::ChannelVariant::Stereo, 0};
    t.mixer = tssn::new_mixer(t.format);
    tssn::Insert ins;
    ins.plugin = plugin;
    t.mixer.inserts[0] = ins;
    tracks.push_back(t);
  }
  s.tracks = tssn::TrackList(std::move(tracks));
  return s;
}

PlaybackMainSide main_side_at(float rate) {
  PlaybackMainSide side;
  side.sample_rate = rate;
  return side;
}

TEST(MainSide, AnUncreatablePluginIsRecordedAndTriedAgainOnlyWhenItsSlotChanges) {
  auto side = main_side_at(48000.0f);
  const auto s = session_with_hosted({{1, "clap:missing"}});
  EXPECT_TRUE(prepare_plugin_pieces(side, s).empty());
  ASSERT_TRUE(side.instances.contains({1, 0}));
  EXPECT_FALSE(side.instances.at({1, 0}).loaded);
  EXPECT_EQ(side.instances.at({1, 0}).plugin_id, "clap:missing");
  // Unchanged: the record stays as it was.
  EXPECT_TRUE(prepare_plugin_pieces(side, s).empty());
  EXPECT_EQ(side.instances.at({1, 0}).plugin_id, "clap:missing");
  // A different plug-in in the slot replaces the record.
  prepare_plugin_pieces(side, session_with_hosted({{1, "clap:other"}}));
  EXPECT_EQ(side.instances.at({1, 0}).plugin_id, "clap:other");
}

TEST(MainSide, RemovedSlotsAndRateChangesForgetTheirRecords) {
  struct Case {
    std::vector<std::pair<std::uint64_t, std::string>> tracks;
    std::size_t records_left;
  };
  const Case cases[] = {
      {{{1, "clap:a"}}, 1},  // track 2 left
      {{}, 0},               // every track left
  };
  for (const Case& c : cases) {
    auto side = main_side_at(48000.0f);
    prepare_plugin_pieces(side, session_with_hosted({{1, "clap:a"}, {2, "clap:b"}}));
    side.states[{2, 0}] = nullptr;
    side.refused_state.insert({2, 0});
    prepare_plugin_pieces(side, session_with_hosted(c.tracks));
    EXPECT_EQ(side.instances.size(), c.records_left);
    EXPECT_FALSE(side.states.contains({2, 0}));
    EXPECT_FALSE(side.refused_state.contains({2, 0}));
  }
  // 0.4 Hz keeps the rate the instances were made for; 1 Hz moves it.
  auto side = main_side_at(48000.0f);
  prepare_plugin_pieces(side, session_with_hosted({{1, "clap:a"}}));
  side.refused_state.insert({1, 0});
  auto near = session_with_hosted({{1, "clap:a"}});
  near.sample_rate = 48000;
  side.sample_rate = 48000.4f;
  prepare_plugin_pieces(side, near);
  EXPECT_EQ(side.sample_rate, 48000.4f);
  EXPECT_TRUE(side.refused_state.contains({1, 0}));
  prepare_plugin_pieces(side, session_with_hosted({{1, "clap:a"}}, 48001));
  EXPECT_EQ(side.sample_rate, 48001.0f);
  EXPECT_FALSE(side.refused_state.contains({1, 0}));
}

TEST(MainSide, ASlotWithoutAnEditorSaysSo) {
  auto side = main_side_at(48000.0f);
  const auto result = open_plugin_editor(side, {7, 0});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "this plugin has no editor (or it is not loaded)");
}

class CountingEditor : public dsp::PluginEditorHandle {
 public:
  explicit CountingEditor(int& closed, bool fails) : closed_(closed), fails_(fails) {}
  std::expected<void, std::string> open() override {
    if (fails_) return std::unexpected(std::string("the editor window could not be made"));
    return {};
  }
  void close() override { ++closed_; }
  bool is_open() const override { return false; }
  std::vector<dsp::ParamChange> take_param_changes() override { return {}; }
  bool take_state_dirty() override { return false; }
  void set_param(std::string_view, float) override {}
  std::optional<std::string> value_text(std::string_view, float) const override { return std::nullopt; }

 private:
  int& closed_;
  bool fails_;
};

TEST(MainSide, OpeningAnEditorClearsRefusedStateAndForgettingClosesIt) {
  auto side = main_side_at(48000.0f);
  int closed = 0;
  side.editors[{1, 0}] = std::make_unique<CountingEditor>(closed, false);
  side.editors[{2, 0}] = std::make_unique<CountingEditor>(closed, true);
  side.refused_state = {{1, 0}, {2, 0}};
  EXPECT_TRUE(open_plugin_editor(side, {1, 0}));
  EXPECT_EQ(open_plugin_editor(side, {2, 0}).error(), "the editor window could not be made");
  EXPECT_EQ(side.refused_state, (std::set<PluginKey>{{2, 0}}));
  forget_plugin(side, {1, 0});
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(side.editors.contains({1, 0}));
}

}  // namespace
}  // namespace tessaphon::playback
