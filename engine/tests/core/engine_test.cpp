#include "tessaphon/engine/core/engine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/session/default_inputs.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;

// Scratch commands, run through the same entry as catalogue commands.

std::expected<Json, CommandError> add_track(Engine& engine, const Json& params) {
  auto& session = engine.session_mut();
  const auto name = param_str(params, "name");
  auto id = tssn::add_track(session, tssn::TrackKind::Audio, {},
                            name ? std::optional<std::string>(*name) : std::nullopt);
  if (!id) return std::unexpected(CommandError::message(id.error()));
  return Json(*id);
}

std::expected<Json, CommandError> rename_session(Engine& engine, const Json& params) {
  const auto name = param_str(params, "name");
  if (!name) return std::unexpected(CommandError::bad_parameters("test.rename", "`name` required"));
  engine.session_mut().name = *name;
  return Json::object();
}

// Changes the session and the engine's other state, then refuses.
std::expected<Json, CommandError> change_then_refuse(Engine& engine, const Json&) {
  engine.session_mut().name = "changed";
  engine.clipboard.length = 99;
  engine.transport_requests.push_back({TransportRequestKind::Stop, 0});
  return std::unexpected(CommandError::message("refused late"));
}

// Changes the session and the engine's other state, then fails internally.
std::expected<Json, CommandError> change_then_throw(Engine& engine, const Json& params) {
  engine.session_mut().name = "changed";
  engine.clipboard.length = 99;
  engine.clipboard.clips.emplace_back();
  engine.transport_requests.push_back({TransportRequestKind::Stop, 0});
  engine.last_selection = LastSelection{{1, 2}, {3}};
  if (param_bool_or(params, "plain", false)) throw 7;
  throw std::runtime_error("boom");
}

std::expected<Json, CommandError> set_volume(Engine& engine, const Json& params) {
  auto& session = engine.session_mut();
  session.tracks.at(0).mixer.volume_db = static_cast<float>(params.at("db").get<double>());
  return Json::object();
}

std::expected<Json, CommandError> nothing(Engine&, const Json&) {
  return Json::object();
}

std::expected<Json, CommandError> zoom_then_refuse(Engine& engine, const Json&) {
  engine.session_mut_view().edit.zoom.samples_per_px = 7.0;
  return std::unexpected(CommandError::message("no"));
}

std::optional<std::string> never(const Engine&) {
  return std::string("never here");
}

CommandSpec spec(std::string_view id, CommandHandler run, bool undoable = true,
                 AvailabilityCheck check = always_available) {
  CommandSpec s;
  s.id = id;
  s.title = id;
  s.params = "{}";
  s.available = check;
  s.run = run;
  s.journaled = true;
  s.undoable = undoable;
  return s;
}

const CommandSpec kAddTrack = [] {
  auto s = spec("test.add_track", add_track);
  s.title = "New Track";
  return s;
}();
const CommandSpec kRename = [] {
  auto s = spec("test.rename", rename_session);
  s.title = "Rename Session";
  return s;
}();
const CommandSpec kChangeThenRefuse = spec("test.refuse", change_then_refuse);
const CommandSpec kChangeThenThrow = spec("test.throw", change_then_throw);
const CommandSpec kVolume = spec("test.volume", set_volume);
const CommandSpec kNothing = spec("test.nothing", nothing);
const CommandSpec kUnavailable = spec("test.unavailable", nothing, true, never);
const CommandSpec kZoomRefuse = [] {
  auto s = spec("test.zoom", zoom_then_refuse, false);
  s.journaled = false;
  s.view_only = true;
  return s;
}();

std::string session_text_of(const tssn::Session& session) {
  return write_session_text(session).value();
}

std::string error_text(const std::expected<Json, CommandError>& result) {
  return result ? std::string("(succeeded)") : to_text(result.error());
}

tssn::Session opened_session() {
  auto session = tssn::new_session();
  apply_default_inputs(session);
  return session;
}

TEST(CommandEntry, SequenceUndoneAndRedoneGivesTheExpectedSessionTextAtEveryStep) {
  Engine engine = engine_new(tssn::new_session());

  // The expected sessions, built directly with the session model.
  tssn::Session expected = opened_session();
  const std::string start = session_text_of(expected);
  ASSERT_TRUE(tssn::add_track(expected, tssn::TrackKind::Audio, {}, "Bass"));
  apply_default_inputs(expected);  // the marker is already there: nothing changes
  const std::string with_track = session_text_of(expected);
  expected.name = "Demo";
  const std::string renamed = session_text_of(expected);
  expected.edit.playhead = 4800;
  expected.edit.selection = {4800, 4800};
  const std::string located = session_text_of(expected);

  EXPECT_EQ(session_text_of(engine.session()), start);
  ASSERT_TRUE(execute_command_spec(engine, kAddTrack, {{"name", "Bass"}}));
  EXPECT_EQ(session_text_of(engine.session()), with_track);
  ASSERT_TRUE(execute_command_spec(engine, kRename, {{"name", "Demo"}}));
  EXPECT_EQ(session_text_of(engine.session()), renamed);
  // A journaled command that is not undoable changes the session but leaves no step.
  ASSERT_TRUE(execute_command(engine, "transport.locate", {{"at", 4800}}));
  EXPECT_EQ(session_text_of(engine.session()), located);
  ASSERT_EQ(engine.undo_stack.size(), 2u);
  EXPECT_EQ(engine.undo_stack.back().title, "Rename Session");

  // Each step goes back to the whole session before the command that made it.
  struct Step {
    const char* command;
    const char* answer_key;
    const std::string& text;
  };
  const Step steps[] = {
      {"edit.undo", "undone", with_track},  // the locate is undone with the rename before it
      {"edit.undo", "undone", start},
      {"edit.redo", "redone", with_track},
      {"edit.redo", "redone", located},
  };
  for (const auto& step : steps) {
    const auto before = engine.revision();
    auto answer = execute_command(engine, step.command, Json::object());
    ASSERT_TRUE(answer) << step.command << ": " << error_text(answer);
    EXPECT_EQ((*answer)[step.answer_key], true);
    EXPECT_EQ(session_text_of(engine.session()), step.text) << step.command;
    EXPECT_EQ(engine.revision(), before + 1);
  }

  // A new step after an undo drops the redo steps.
  ASSERT_TRUE(execute_command(engine, "edit.undo", Json::object()));
  ASSERT_TRUE(execute_command_spec(engine, kRename, {{"name", "Other"}}));
  EXPECT_TRUE(engine.redo_stack.empty());
  EXPECT_EQ(error_text(execute_command(engine, "edit.redo", Json::object())),
            "`edit.redo` is not available: nothing to redo");

  std::vector<std::string> journaled;
  for (const auto& entry : engine.journal) journaled.push_back(entry.command);
  EXPECT_THAT(journaled,
              ElementsAre("test.add_track", "test.rename", "transport.locate", "edit.undo",
                          "edit.undo", "edit.redo", "edit.redo", "edit.undo", "test.rename"));
}

TEST(CommandEntry, RefusalsBeforeTheHandlerChangeNothing) {
  struct Case {
    const char* name;
    Json params;
    const char* text;
  };
  const Case cases[] = {
      {"transport.Play", Json::object(), "unknown command `transport.Play`"},
      {"", Json::object(), "unknown command ``"},
      {"edit.undo", Json::object(), "`edit.undo` is not available: nothing to undo"},
      {"edit.redo", {{"rescan", true}}, "`edit.redo` is not available: nothing to redo"},
      {"transport.locate", Json::object(), "bad parameters for `transport.locate`: `at` required"},
      {"transport.locate",
       {{"at", "xyz"}},
       "bad parameters for `transport.locate`: cannot parse position `xyz`"},
      {"transport.locate",
       {{"at", nullptr}},
       "bad parameters for `transport.locate`: `at` must be samples, {seconds}, or a time string"},
      {"transport.play",
       {{"from", {{"secs", 1}}}},
       "bad parameters for `transport.play`: `from` must be samples, {seconds}, or a time string"},
      {"transport.play",
       {{"from", "timecode:garbage"}},
       "bad parameters for `transport.play`: cannot parse position `timecode:garbage`"},
  };
  for (const auto& c : cases) {
    Engine engine = engine_new(tssn::new_session());
    const auto session = engine.shared_session();
    const auto revision = engine.revision();
    EXPECT_EQ(error_text(execute_command(engine, c.name, c.params)), c.text) << c.name;
    EXPECT_EQ(engine.shared_session(), session) << c.name;
    EXPECT_EQ(engine.revision(), revision) << c.name;
    EXPECT_TRUE(engine.journal.empty()) << c.name;
    EXPECT_TRUE(engine.transport_requests.empty()) << c.name;
  }
}

TEST(CommandEntry, RecordingGuardsOnlyTheCommandsThatEndTheSession) {
  Engine engine = engine_new(tssn::new_session());
  engine.transport.recording = true;
  for (const char* name :
       {"app.quit", "session.new", "session.open", "session.close", "session.revert"}) {
    const auto guarded = spec(name, nothing, false);
    EXPECT_EQ(error_text(execute_command_spec(engine, guarded, Json::object())),
              std::string("`") + name + "` is not available: stop recording first");
  }
  EXPECT_TRUE(execute_command_spec(engine, spec("session.save", nothing, false), Json::object()));
  engine.transport.recording = false;
  EXPECT_TRUE(execute_command_spec(engine, spec("session.open", nothing, false), Json::object()));
}

TEST(CommandEntry, NamingATargetSkipsTheAvailabilityCheck) {
  // Any of the eight keys, with any value, null included; other keys do not.
  for (const char* key : {"track", "tracks", "clip", "clips", "sources", "start", "end", "at"}) {
    Engine engine = engine_new(tssn::new_session());
    EXPECT_TRUE(execute_command_spec(engine, kUnavailable, {{key, nullptr}})) << key;
  }
  Engine engine = engine_new(tssn::new_session());
  EXPECT_EQ(error_text(execute_command_spec(engine, kUnavailable, {{"length", 1}})),
            "`test.unavailable` is not available: never here");
  EXPECT_EQ(error_text(execute_command_spec(engine, kUnavailable, Json::array({"at"}))),
            "`test.unavailable` is not available: never here");

  // With the check skipped, undo and redo with nothing to take answer false and change nothing.
  for (const Json& params :
       {Json{{"tracks", nullptr}}, Json{{"at", nullptr}}, Json{{"clip", -1}}}) {
    const auto revision = engine.revision();
    auto undone = execute_command(engine, "edit.undo", params);
    ASSERT_TRUE(undone) << error_text(undone);
    EXPECT_EQ(*undone, (Json{{"undone", false}}));
    auto redone = execute_command(engine, "edit.redo", params);
    ASSERT_TRUE(redone) << error_text(redone);
    EXPECT_EQ(*redone, (Json{{"redone", false}}));
    EXPECT_EQ(engine.revision(), revision);
  }
}

TEST(CommandEntry, HandlerRefusalRollsBackTheSessionButNotTheEngine) {
  Engine engine = engine_new(tssn::new_session());
  const auto session = engine.shared_session();
  const auto revision = engine.revision();
  EXPECT_EQ(error_text(execute_command_spec(engine, kChangeThenRefuse, Json::object())),
            "refused late");
  EXPECT_EQ(engine.shared_session(), session);
  EXPECT_EQ(engine.session().name, "Untitled");
  EXPECT_EQ(engine.revision(), revision + 2);  // one by the write access, one by the roll-back
  EXPECT_FALSE(engine.session_changed());
  EXPECT_EQ(engine.clipboard.length, 99);
  EXPECT_EQ(engine.transport_requests.size(), 1u);
  EXPECT_TRUE(engine.undo_stack.empty());
  EXPECT_TRUE(engine.journal.empty());
}

TEST(CommandEntry, InternalFailureRollsBackTheSessionAndTheEngine) {
  for (const bool plain : {false, true}) {
    Engine engine = engine_new(tssn::new_session());
    engine.clipboard.length = 5;
    engine.transport_requests.push_back({TransportRequestKind::Play, 0});
    const auto session = engine.shared_session();
    const auto revision = engine.revision();
    EXPECT_EQ(
        error_text(execute_command_spec(engine, kChangeThenThrow, {{"plain", plain}})),
        plain ? "internal error in `test.throw`: panic" : "internal error in `test.throw`: boom");
    EXPECT_EQ(engine.shared_session(), session);
    EXPECT_EQ(engine.revision(), revision + 1);
    EXPECT_FALSE(engine.session_changed());
    Clipboard kept;
    kept.length = 5;
    EXPECT_EQ(engine.clipboard, kept);
    EXPECT_THAT(engine.transport_requests,
                ElementsAre(TransportRequest{TransportRequestKind::Play, 0}));
    EXPECT_FALSE(engine.last_selection);
    EXPECT_TRUE(engine.journal.empty());
  }
}

TEST(CommandEntry, ViewOnlyRefusalPutsTheZoomBackWithoutMovingTheRevision) {
  Engine engine = engine_new(tssn::new_session());
  const auto revision = engine.revision();
  const auto zoom = engine.session().edit.zoom;
  EXPECT_EQ(error_text(execute_command_spec(engine, kZoomRefuse, Json::object())), "no");
  EXPECT_EQ(engine.session().edit.zoom, zoom);
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_TRUE(engine.undo_stack.empty());
  EXPECT_TRUE(engine.journal.empty());
}

TEST(CommandEntry, SuccessRemembersTheSelectionItReplaced) {
  Engine engine = engine_new(tssn::new_session());
  engine.session_mut().edit.selection = {100, 200};
  ASSERT_TRUE(execute_command(engine, "transport.locate", {{"at", 150}}));  // inside: kept
  EXPECT_FALSE(engine.last_selection);
  ASSERT_TRUE(execute_command(engine, "transport.locate", {{"at", 300}}));
  EXPECT_EQ(engine.last_selection, (LastSelection{{100, 200}, {}}));
}

TEST(CoalescedEntry, OneGestureLeavesOneUndoStep) {
  Engine engine = engine_new(tssn::new_session());
  ASSERT_TRUE(execute_command_spec(engine, kAddTrack, Json::object()));
  const auto before_gesture = engine.shared_session();
  for (double db : {-1.0, -2.0, -3.0})
    ASSERT_TRUE(execute_coalesced_spec(engine, kVolume, {{"db", db}}, "fader 1"));
  ASSERT_EQ(engine.undo_stack.size(), 2u);
  EXPECT_EQ(engine.undo_stack.back().session, before_gesture);
  EXPECT_EQ(engine.session().tracks[0].mixer.volume_db, -3.0f);
  EXPECT_EQ(engine.last_coalesce_key, "fader 1");

  // An unrelated change ends the gesture: the next run with the same key starts a new step.
  ASSERT_TRUE(execute_command_spec(engine, kRename, {{"name", "x"}}));
  ASSERT_TRUE(execute_coalesced_spec(engine, kVolume, {{"db", -4.0}}, "fader 1"));
  EXPECT_EQ(engine.undo_stack.size(), 4u);

  // The override stands for every key; a run that changed nothing still sets the key.
  engine.coalesce_key_override = "automation_pass";
  ASSERT_TRUE(execute_coalesced_spec(engine, kVolume, {{"db", -5.0}}, "fader 2"));
  ASSERT_TRUE(execute_coalesced_spec(engine, kNothing, Json::object(), "anything"));
  ASSERT_TRUE(execute_coalesced_spec(engine, kVolume, {{"db", -6.0}}, "fader 3"));
  EXPECT_EQ(engine.undo_stack.size(), 5u);
  EXPECT_EQ(engine.last_coalesce_key, "automation_pass");

  // An error leaves the key as the entry left it.
  EXPECT_FALSE(execute_coalesced(engine, "no.such", Json::object(), "k"));
  EXPECT_EQ(engine.last_coalesce_key, "automation_pass");
}

TEST(CoalescedEntry, MergingAtTheLimitKeepsTheOldestStep) {
  Engine engine = engine_new(tssn::new_session());
  ASSERT_TRUE(execute_command_spec(engine, kAddTrack, Json::object()));
  set_undo_levels(engine, 2);
  ASSERT_TRUE(execute_command_spec(engine, kRename, {{"name", "a"}}));
  ASSERT_TRUE(
      execute_coalesced_spec(engine, kVolume, {{"db", -1.0}}, "k"));  // a new step: the first goes
  const auto oldest = engine.undo_stack.front().session;
  ASSERT_TRUE(execute_coalesced_spec(engine, kVolume, {{"db", -2.0}}, "k"));
  ASSERT_EQ(engine.undo_stack.size(), 2u);
  EXPECT_EQ(engine.undo_stack.front().session, oldest);
  EXPECT_EQ(engine.undo_limit, 2u);
}

TEST(ReplaceSession, ResetsHistoryTransportAndModifiedMark) {
  Engine engine = engine_new(tssn::new_session());
  ASSERT_TRUE(execute_command_spec(engine, kAddTrack, Json::object()));
  engine.transport = {true, true, 999};
  engine.transport_requests.push_back({TransportRequestKind::Play, 0});
  engine.last_selection = LastSelection{};
  auto next = tssn::new_session();
  next.edit.selection = {-50, 10};
  const auto revision = engine.revision();
  engine.replace_session(std::move(next));
  EXPECT_TRUE(engine.undo_stack.empty());
  EXPECT_TRUE(engine.redo_stack.empty());
  EXPECT_FALSE(engine.is_modified());
  EXPECT_THAT(engine.transport_requests,
              ElementsAre(TransportRequest{TransportRequestKind::Reset, 0}));
  EXPECT_EQ(engine.transport, (TransportState{false, false, 0}));
  EXPECT_FALSE(engine.last_selection);
  EXPECT_EQ(engine.revision(), revision + 1);
  EXPECT_EQ(engine.journal.size(), 1u);  // the journal runs on across sessions
  EXPECT_TRUE(engine.session().edit.flags.contains(kNoneIsNoInput));
}

TEST(ModifiedMark, FollowsTheDocumentNotTheView) {
  Engine engine = engine_new(tssn::new_session());
  EXPECT_FALSE(engine.is_modified());
  engine.session_mut_view().edit.zoom.samples_per_px = 3.0;
  EXPECT_FALSE(engine.is_modified());  // view state is not the document
  engine.session_mut().name = "Other";
  EXPECT_TRUE(engine.is_modified());
  engine.session_mut().name = "Untitled";
  EXPECT_FALSE(engine.is_modified());
  engine.session_mut().name = "Saved";
  EXPECT_TRUE(engine.is_modified());

  engine.mark_session_saved("/tmp/a.tssn");
  EXPECT_FALSE(engine.is_modified());
  EXPECT_EQ(engine.session_path, std::filesystem::path("/tmp/a.tssn"));
  // A view change after the save sets the changed mark without moving the revision; the answer
  // worked out before the save must not come back.
  engine.session_mut_view().edit.zoom.scroll = 10;
  EXPECT_FALSE(engine.is_modified());
}

TEST(Notices, KeepTheLastHundred) {
  Engine engine = engine_new(tssn::new_session());
  for (int i = 1; i <= 101; ++i) add_notice(engine, "notice " + std::to_string(i));
  ASSERT_EQ(engine.notices.size(), 100u);
  EXPECT_EQ(engine.notices.front(), "notice 2");
  EXPECT_EQ(engine.notices.back(), "notice 101");
}

TEST(PreparedImports, KeepFourAndReplaceTheSamePath) {
  Engine engine = engine_new(tssn::new_session());
  for (const char* path : {"/a.wav", "/b.wav", "/c.wav", "/d.wav", "/e.wav", "//c.wav/"})
    add_prepared_import(engine, PreparedImport{path, nullptr, 48000});
  std::vector<std::string> paths;
  for (const auto& item : engine.prepared_imports) paths.push_back(item.path.string());
  EXPECT_THAT(paths, ElementsAre("/b.wav", "/d.wav", "/e.wav", "//c.wav/"));

  add_prepared_import(engine, PreparedImport{"/f.wav", nullptr, 44100});
  EXPECT_FALSE(take_prepared_import(engine, "/f.wav"));  // decoded at another rate
  EXPECT_TRUE(take_prepared_import(engine, "/d.wav"));
  EXPECT_FALSE(take_prepared_import(engine, "/d.wav"));  // taken out
  clear_prepared_imports(engine);
  EXPECT_TRUE(engine.prepared_imports.empty());
}

TEST(SessionAccess, CopiesOnlyWhileTheSessionIsShared) {
  Engine engine = engine_new(tssn::new_session());
  const auto* saved = engine.shared_session().get();
  engine.session_mut_quiet();
  EXPECT_NE(engine.shared_session().get(), saved);  // the saved baseline holds it too: copied
  const auto* alone = engine.shared_session().get();
  engine.session_mut_quiet();
  EXPECT_EQ(engine.shared_session().get(), alone);         // nobody else holds the copy: written in place
  const SharedSession snapshot = engine.shared_session();  // playback takes a snapshot
  engine.session_mut_quiet().name = "Changed";
  EXPECT_NE(engine.shared_session().get(), alone);
  EXPECT_EQ(snapshot->name, "Untitled");

  const auto revision = engine.revision();
  engine.session_mut_live();
  EXPECT_EQ(engine.revision(), revision + 1);
  EXPECT_FALSE(engine.session_changed());
  engine.session_mut_view();
  EXPECT_EQ(engine.revision(), revision + 1);
  EXPECT_TRUE(engine.session_changed());
}

TEST(SessionAccess, AnUndoStepOfAOneTrackEditSharesEveryOtherTrack) {
  auto session = opened_session();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tssn::add_track(session, tssn::TrackKind::Audio, {}));
  session.tracks[0].playlists[0].clips.push_back(tssn::Clip{});
  Engine engine = engine_new(std::move(session));
  ASSERT_TRUE(execute_command_spec(engine, kVolume, Json{{"db", -6.0}}));
  ASSERT_EQ(engine.undo_stack.size(), 1u);
  const auto& before = engine.undo_stack.back().session->tracks;
  const auto& after = engine.session().tracks;
  EXPECT_FALSE(after.shares(0, before, 0));
  for (std::size_t i = 1; i < after.size(); ++i) EXPECT_TRUE(after.shares(i, before, i)) << i;
  EXPECT_EQ(before[0].mixer.volume_db, 0.0f);
  // The edited track's clip lists stay shared too.
  EXPECT_EQ(after[0].playlists[0].clips.data(), before[0].playlists[0].clips.data());
  EXPECT_TRUE(engine.is_modified());
  ASSERT_TRUE(undo(engine));
  EXPECT_FALSE(engine.is_modified());
}

}  // namespace
}  // namespace tessaphon::engine
