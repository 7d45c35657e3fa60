// Plug-in editors, their edits and their state, asked for through a running (silent) playback
// handle. Test editors and state readers stand in for what the plug-in hosts provide.
#include "tessaphon/playback/plugin_editors.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "lib/handle_state.hpp"

namespace tessaphon::playback {
namespace {

// What a test editor was asked, kept apart so that the test can read it after the editor is gone.
struct EditorLog {
  int is_open_calls = 0;
  int closed = 0;
  std::vector<std::pair<std::string, float>> params_set;
};

class TestEditor : public dsp::PluginEditorHandle {
 public:
  TestEditor(std::shared_ptr<EditorLog> log, std::vector<dsp::ParamChange> edits, bool dirty)
      : log_(std::move(log)), edits_(std::move(edits)), dirty_(dirty) {}
  std::expected<void, std::string> open() override {
    open_ = true;
    return {};
  }
  void close() override {
    open_ = false;
    ++log_->closed;
  }
  bool is_open() const override {
    ++log_->is_open_calls;
    return open_;
  }
  std::vector<dsp::ParamChange> take_param_changes() override { return std::exchange(edits_, {}); }
  bool take_state_dirty() override { return std::exchange(dirty_, false); }
  void set_param(std::string_view id, float value) override { log_->params_set.emplace_back(std::string(id), value); }
  std::optional<std::string> value_text(std::string_view id, float value) const override {
    return std::string(id) + "=" + std::to_string(static_cast<int>(value));
  }

 private:
  std::shared_ptr<EditorLog> log_;
  std::vector<dsp::ParamChange> edits_;
  bool dirty_;
  bool open_ = false;
};

class TestState : public dsp::PluginStateHandle {
 public:
  explicit TestState(std::optional<std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {}
  std::optional<std::vector<std::uint8_t>> save_state() override { return bytes_; }

 private:
  std::optional<std::vector<std::uint8_t>> bytes_;
};

constexpr PluginKey kSynth{1, -1};
constexpr PluginKey kEq{1, 0};
constexpr PluginKey kVerb{2, 3};
constexpr PluginKey kBare{9, 0};  // a slot without editor or state reader

// A silent handle whose main side holds test editors and state readers for three slots.
struct EditorRig {
  EditorRig() : handle(start_silent_playback(nullptr)) {
    PlaybackMainSide& side = handle.state().main_side;
    side.editors[kEq] = std::make_unique<TestEditor>(log, std::vector<dsp::ParamChange>{{"gain", 0.5f}, {"q", 2.0f}}, true);
    side.editors[kSynth] = std::make_unique<TestEditor>(log, std::vector<dsp::ParamChange>{{"cutoff", 0.25f}}, false);
    side.editors[kVerb] = std::make_unique<TestEditor>(log, std::vector<dsp::ParamChange>{}, true);
    side.states[kSynth] = std::make_unique<TestState>(std::vector<std::uint8_t>{1, 2});
    side.states[kEq] = std::make_unique<TestState>(std::vector<std::uint8_t>{3});
    side.states[kVerb] = std::make_unique<TestState>(std::nullopt);  // answers nothing
    side.refused_state.insert(kEq);
  }
  std::shared_ptr<EditorLog> log = std::make_shared<EditorLog>();
  PlaybackHandle handle;
};

TEST(PluginEditors, OpenCloseAndQueriesFollowTheSlotsHandle) {
  EditorRig rig;
  PlaybackHandle& h = rig.handle;
  EXPECT_TRUE(playback_locked_query(h, kEq));
  EXPECT_FALSE(playback_locked_query(h, kBare));
  EXPECT_FALSE(playback_locked_query_2(h, kEq));
  EXPECT_FALSE(any_editor_open(h));

  EXPECT_EQ(playback_locked_editor_call(h, kBare).error(), "this plugin has no editor (or it is not loaded)");
  ASSERT_TRUE(playback_locked_editor_call(h, kVerb));
  EXPECT_TRUE(playback_locked_query_2(h, kVerb));
  EXPECT_FALSE(playback_locked_query_2(h, kBare));
  EXPECT_TRUE(any_editor_open(h));

  close_plugin_editor(h, kVerb);
  close_plugin_editor(h, kBare);  // nothing to close
  EXPECT_FALSE(playback_locked_query_2(h, kVerb));
  ASSERT_TRUE(playback_locked_editor_call(h, kSynth));
  ASSERT_TRUE(playback_locked_editor_call(h, kVerb));
  close_all_plugin_editors(h);
  EXPECT_FALSE(any_editor_open(h));
  EXPECT_EQ(rig.log->closed, 1 + 3);
  // Closing keeps the handles: the editors can be opened again.
  EXPECT_TRUE(playback_locked_query(h, kSynth));
}

TEST(PluginEditors, AnyEditorOpenStopsAtTheFirstOpenOne) {
  EditorRig rig;
  ASSERT_TRUE(playback_locked_editor_call(rig.handle, kSynth));  // first in slot order
  rig.log->is_open_calls = 0;
  EXPECT_TRUE(any_editor_open(rig.handle));
  EXPECT_EQ(rig.log->is_open_calls, 1);
}

TEST(PluginEditors, ParametersReachTheEditorAndItsTextsComeBack) {
  EditorRig rig;
  set_editor_param(rig.handle, kEq, "gain", 0.75f);
  set_editor_param(rig.handle, kBare, "gain", 0.1f);
  EXPECT_EQ(rig.log->params_set, (std::vector<std::pair<std::string, float>>{{"gain", 0.75f}}));
  EXPECT_EQ(editor_param_text(rig.handle, kEq, "freq", 440.0f), "freq=440");
  EXPECT_EQ(editor_param_text(rig.handle, kBare, "freq", 440.0f), std::nullopt);
}

TEST(PluginEditors, EditsAndStateChangesAreTakenOnceInSlotOrder) {
  EditorRig rig;
  const std::vector<EditorParamEdit> expected{{kSynth, "cutoff", 0.25f}, {kEq, "gain", 0.5f}, {kEq, "q", 2.0f}};
  EXPECT_EQ(take_editor_param_edits(rig.handle), expected);
  EXPECT_TRUE(take_editor_param_edits(rig.handle).empty());
  EXPECT_EQ(changed_plugin_keys(rig.handle), (std::vector<PluginKey>{kEq, kVerb}));
  EXPECT_TRUE(changed_plugin_keys(rig.handle).empty());
}

TEST(PluginEditors, StatesLeaveOutRefusedAndSilentPluginsUntilTheEditorOpens) {
  EditorRig rig;
  PlaybackHandle& h = rig.handle;
  EXPECT_EQ(collect_plugin_states(h), (std::vector<PluginStateBytes>{{kSynth, {1, 2}}}));
  const std::vector<PluginKey> asked{kVerb, kEq, kBare};
  EXPECT_TRUE(collect_changed_states(h, asked).empty());
  // Opening the editor of the plug-in that refused its stored state makes its live state count.
  ASSERT_TRUE(playback_locked_editor_call(h, kEq));
  EXPECT_EQ(collect_plugin_states(h), (std::vector<PluginStateBytes>{{kSynth, {1, 2}}, {kEq, {3}}}));
  EXPECT_EQ(collect_changed_states(h, asked), (std::vector<PluginStateBytes>{{kEq, {3}}}));
}

tssn::Session session_with_gain(std::optional<std::string> stored_state) {
  auto s = tssn::new_session();
  tssn::Track t;
  t.id = 4;
  t.format = {tssn::ChannelVariant::Stereo, 0};
  t.mixer = tssn::new_mixer(t.format);
  t.mixer.inserts[0] = tssn::Insert{"gain"};
  t.mixer.inserts[0]->state = std::move(stored_state);
  s.tracks = tssn::TrackList(std::vector<tssn::Track>{t});
  return s;
}

TEST(PluginEditors, BuiltInsAreMadeOnTheMainSideWithTheirStoredStateAndHaveNoEditor) {
  struct Case {
    std::optional<std::string> stored;
    bool refused;
  };
  // The built-ins keep their settings in parameters and take no stored state bytes.
  for (const Case& c : {Case{std::nullopt, false}, Case{"AQID", true}}) {
    PlaybackHandle handle = start_silent_playback(std::make_shared<tssn::Session>(session_with_gain(c.stored)));
    {
      std::lock_guard lock(handle.state().main_lock);
      const PlaybackMainSide& side = handle.state().main_side;
      ASSERT_TRUE(side.instances.contains({4, 0}));
      EXPECT_TRUE(side.instances.at({4, 0}).loaded);
      EXPECT_EQ(side.instances.at({4, 0}).plugin_id, "gain");
      EXPECT_EQ(side.refused_state.contains({4, 0}), c.refused);
    }
    EXPECT_FALSE(playback_locked_query(handle, {4, 0}));
    EXPECT_EQ(playback_locked_editor_call(handle, {4, 0}).error(), "this plugin has no editor (or it is not loaded)");
    EXPECT_TRUE(collect_plugin_states(handle).empty());
  }
}

}  // namespace
}  // namespace tessaphon::playback
