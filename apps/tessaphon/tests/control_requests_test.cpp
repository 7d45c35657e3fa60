#include "control_requests.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/inspect/inspect.hpp"
#include "tessaphon/engine/catalog/menu_catalog.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "ui_command_table.hpp"

namespace {

using namespace tessaphon;
using app::ControlRequest;
using nlohmann::json;
using std::chrono::milliseconds;

// An application as start-up builds it, without a window and without audio, with a control
// queue the test feeds in place of the server's connections.
class ControlDispatch : public testing::Test {
 protected:
  ControlDispatch() {
    app_ = std::make_unique<app::App>(
        desktop_ui::new_app_state(engine::engine_new(tssn::Session{}), std::nullopt, {}),
        std::nullopt, app::Switch::Unset, app::Switch::Unset, app::Switch::Unset, nullptr);
    auto [sender, receiver] = app::make_control_queue(100);
    sender_.emplace(std::move(sender));
    app_->control.emplace(std::move(receiver));
  }

  // Queues one request and gives the receiving end of its reply channel.
  app::ControlReplyReceiver queue(const std::string& method, json params) {
    auto [reply, receiver] = app::make_control_reply_channel();
    EXPECT_EQ(sender_->try_send(ControlRequest(method, std::move(params), std::move(reply))),
              app::ControlSendResult::Queued);
    return std::move(receiver);
  }

  // One request answered in one frame.
  json ask(const std::string& method, json params = json::object()) {
    auto receiver = queue(method, std::move(params));
    app::drain_control_requests(*app_, ctx_);
    return receiver.wait_for(milliseconds(0)).value_or(json("<no reply>"));
  }

  gui::Context ctx_;
  std::unique_ptr<app::App> app_;
  std::optional<app::ControlSender> sender_;
};

TEST_F(ControlDispatch, QuitSetsTheQuitFlagAndAnswersAnEmptyResult) {
  EXPECT_EQ(ask("app.quit").dump(), R"({"ok":true,"result":{}})");
  EXPECT_TRUE(app_->state.quit_confirmed);
}

TEST_F(ControlDispatch, UnknownMethodsAreNamedAndMatchedExactly) {
  for (const std::string method : {"ui.unknown", "ui.screenshots", "App.quit", "", "session.save"}) {
    EXPECT_EQ(ask(method), app::control_error("unknown method `" + method + "`")) << method;
  }
  EXPECT_FALSE(app_->state.quit_confirmed);
}

TEST_F(ControlDispatch, CommandIdComesFromCommandElseIdAndRefusalsPassThrough) {
  struct Case {
    const char* method;
    json params;
    std::optional<std::string> error;  // none: the command ran
  };
  const Case cases[] = {
      {"command", {{"command", "transport.play"}}, std::nullopt},
      {"engine.execute", {{"id", "transport.play"}}, std::nullopt},
      {"command", json::object(), "unknown command ``"},
      {"command", json::array({"transport.play"}), "unknown command ``"},
      // A present `command` that is no string is the empty id; `id` is not consulted.
      {"command", {{"command", 5}, {"id", "transport.play"}}, "unknown command ``"},
      {"engine.execute", {{"command", "no.such"}}, "unknown command `no.such`"},
  };
  for (const auto& c : cases) {
    const json reply = ask(c.method, c.params);
    if (c.error) {
      EXPECT_EQ(reply, app::control_error(*c.error)) << c.params;
    } else {
      EXPECT_EQ(reply["ok"], true) << c.params << " " << reply;
      EXPECT_TRUE(reply.contains("result"));
    }
  }
}

TEST_F(ControlDispatch, CommandArgumentsReachTheEngineUnchanged) {
  // The engine's own answer to the same arguments is what the client sees.
  const json args = {{"from", json::array()}};
  engine::Engine reference = engine::engine_new(tssn::Session{});
  const auto expected = engine::execute_command(reference, "transport.play", args);
  const json reply = ask("command", {{"command", "transport.play"}, {"params", args}});
  if (expected)
    EXPECT_EQ(reply, app::control_ok(*expected));
  else
    EXPECT_EQ(reply, app::control_error(engine::to_text(expected.error())));
}

TEST_F(ControlDispatch, QuitCommandTakesTheMenuRoadAndIsRefusedWhileRecording) {
  app_->state.engine.transport.recording = true;
  EXPECT_EQ(ask("command", {{"command", "app.quit"}}),
            app::control_error("`app.quit` is not available: stop recording first"));
  EXPECT_FALSE(app_->state.quit_confirmed);

  app_->state.engine.transport.recording = false;
  EXPECT_EQ(ask("command", {{"command", "app.quit"}}), app::control_ok(json::object()));
  EXPECT_TRUE(app_->state.quit_confirmed);
}

TEST_F(ControlDispatch, CommandListingIsTheEnginesWithTheDesktopRowsAppended) {
  engine::Engine reference = engine::engine_new(tssn::Session{});
  const json params = {{"filter", "MIX"}};
  const auto listed = engine::execute_command(reference, "engine.commands", params);
  const json reply = ask("engine.commands", params);
  ASSERT_TRUE(listed.has_value());
  ASSERT_TRUE(reply["result"].is_array()) << reply;
  const json& entries = reply["result"];
  ASSERT_GE(entries.size(), listed->size());
  EXPECT_EQ(json(std::vector<json>(entries.begin(), entries.begin() + listed->size())), *listed);
  std::vector<std::string> ui_ids;
  for (auto it = entries.begin() + listed->size(); it != entries.end(); ++it)
    ui_ids.push_back((*it)["id"]);
  EXPECT_EQ(ui_ids, (std::vector<std::string>{"window.mix", "window.toggle_mix_edit",
                                               "window.mix_separate", "window.narrow_mix",
                                               "view.mix_section", "ui.bounce_dialog"}));
}

std::vector<std::string> ui_ids(std::optional<std::string_view> filter) {
  json entries = json::array();
  app::append_ui_command_entries(entries, filter);
  std::vector<std::string> ids;
  for (const auto& e : entries) ids.push_back(e["id"]);
  return ids;
}

TEST(UiCommandRows, FilterMatchesIdOrLabelWithAsciiLettersLowered) {
  EXPECT_EQ(ui_ids("MIX"), (std::vector<std::string>{"window.mix", "window.toggle_mix_edit",
                                                     "window.mix_separate", "window.narrow_mix",
                                                     "view.mix_section", "ui.bounce_dialog"}));
  EXPECT_EQ(ui_ids("Bounce"), std::vector<std::string>{"ui.bounce_dialog"});  // id and label
  EXPECT_EQ(ui_ids("viradeviz"), std::vector<std::string>{});  // menu paths are not searched
  EXPECT_EQ(ui_ids("no such row"), std::vector<std::string>{});
  EXPECT_EQ(ui_ids(std::nullopt).size(), app::ui_command_table().size());
  EXPECT_EQ(ui_ids(""), ui_ids(std::nullopt));
  EXPECT_EQ(ui_ids(std::nullopt).front(), "app.checkForUpdates");
  EXPECT_EQ(ui_ids(std::nullopt).back(), "ui.sends_default");
}

TEST(UiCommandRows, EntriesCarryMenuAndShortcutOrTheirEmptyForms) {
  json entries = json::array();
  app::append_ui_command_entries(entries, "window.task_manager");
  app::append_ui_command_entries(entries, "ui.sends_default");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].dump(),
            R"({"enabled":true,"id":"window.task_manager","label":"Task Manager",)"
            R"("menu":"Window > Task Manager","params":"{}","shortcut":"Alt+'"})");
  EXPECT_EQ(entries[1].dump(),
            R"({"enabled":true,"id":"ui.sends_default","label":"Sends Default to",)"
            R"("menu":"","params":"{}","shortcut":null})");
}

TEST_F(ControlDispatch, InspectionIsFullOnlyForTheTextFull) {
  struct Case {
    const char* method;
    json params;
    engine::InspectDetail detail;
  };
  const Case cases[] = {
      {"session.inspect", {{"detail", "full"}}, engine::InspectDetail::Full},
      {"document.inspect", {{"detail", "full"}}, engine::InspectDetail::Full},
      {"session.inspect", {{"detail", "Full"}}, engine::InspectDetail::Summary},
      {"session.inspect", {{"detail", true}}, engine::InspectDetail::Summary},
      {"document.inspect", json::array({"full"}), engine::InspectDetail::Summary},
  };
  // A track with an automation lane tells the two details apart.
  tssn::Session session;
  const auto track = tssn::add_track(session, tssn::TrackKind::Audio, tssn::ChannelFormat{});
  ASSERT_TRUE(track.has_value());
  tssn::AutomationLane lane;
  lane.points = {{0, 0.5f}, {100, 1.0f}};
  session.tracks.front().automation.push_back(lane);
  app_->state.engine = engine::engine_new(session);
  const json summary = engine::inspect_session(app_->state.engine, engine::InspectDetail::Summary);
  const json full = engine::inspect_session(app_->state.engine, engine::InspectDetail::Full);
  ASSERT_NE(summary, full);
  for (const auto& c : cases) {
    const json reply = ask(c.method, c.params);
    EXPECT_EQ(reply, app::control_ok(c.detail == engine::InspectDetail::Full ? full : summary))
        << c.method << " " << c.params;
  }
}

TEST_F(ControlDispatch, ParityIsTheMenuReportWithTheDesktopEntries) {
  const json reply = ask("engine.parity");
  ASSERT_EQ(reply["ok"], true) << reply;
  EXPECT_EQ(reply["result"], engine::parity_report({}));
  EXPECT_TRUE(reply["result"].contains("total"));
}

TEST_F(ControlDispatch, AudioHealthWithoutAnOutputStream) {
  EXPECT_EQ(ask("audio.health"), app::control_error("no audio output"));
  // The silent clock drives the transport without any output stream, and is reported as such.
  app_->state.playback = playback::start_silent_playback(app_->state.engine.shared_session());
  const json reply = ask("audio.health", {{"reset", true}});
  ASSERT_EQ(reply["ok"], true) << reply;
  EXPECT_EQ(reply["result"]["device"], "No audio device (silent)");
  EXPECT_EQ(reply["result"]["silent"], true);
  EXPECT_EQ(reply["result"]["sample_rate"], app_->state.engine.shared_session()->sample_rate);
}

TEST(AudioHealth, ReportsTheCountersAndResetStartsThemFromZero) {
  playback::OutputStatus output;
  output.device = "hw:0";
  output.sample_rate = 48000;
  output.health->callbacks = 10;
  output.health->xruns = 2;
  output.health->late_callbacks = 1;
  output.health->worst_load = 1250;

  EXPECT_EQ(app::audio_health_result(output, false).dump(),
            R"({"buffer_frames":null,"device":"hw:0","health":{"callbacks":10,)"
            R"("late_callbacks":1,"worst_load":1.25,"xruns":2},"sample_rate":48000,)"
            R"("silent":false})");
  // A read without reset leaves the counters running.
  EXPECT_EQ(app::audio_health_result(output, true)["health"]["callbacks"], 10);
  output.health->callbacks += 3;
  output.buffer_frames = 256;
  const json second = app::audio_health_result(output, true);
  EXPECT_EQ(second["health"].dump(),
            R"({"callbacks":3,"late_callbacks":0,"worst_load":0.0,"xruns":0})");
  EXPECT_EQ(second["buffer_frames"], 256);
}

TEST(CommonParams, ReadOnceWithDefaultsAndClampedSteps) {
  struct Case {
    json params;
    app::CommonParams expected;
  };
  const Case cases[] = {
      {json::object(), {0.0f, 0.0f, 8}},
      {json::array({1, 2}), {0.0f, 0.0f, 8}},
      {{{"x", 1.5}, {"y", -2}, {"steps", 3}}, {1.5f, -2.0f, 3}},
      {{{"steps", 0}}, {0.0f, 0.0f, 1}},
      {{{"steps", 200}}, {0.0f, 0.0f, 200}},
      {{{"steps", 201}}, {0.0f, 0.0f, 200}},
      {{{"steps", -3}}, {0.0f, 0.0f, 8}},
      {{{"steps", 2.5}}, {0.0f, 0.0f, 8}},
      {{{"steps", "4"}, {"x", "1"}}, {0.0f, 0.0f, 8}},
  };
  for (const auto& c : cases) EXPECT_EQ(app::read_common_params(c.params), c.expected) << c.params;
}

TEST_F(ControlDispatch, AFrameAnswersAtMost65InQueueOrderAndTheRestNextFrame) {
  std::vector<app::ControlReplyReceiver> replies;
  for (int i = 0; i < 70; ++i) replies.push_back(queue(i % 2 == 0 ? "app.quit" : "ui.unknown", {}));
  // A client that gave up does not stop the others from being answered.
  { auto gone = queue("app.quit", {}); }

  app::drain_control_requests(*app_, ctx_);
  ASSERT_TRUE(app_->control.has_value());  // the receiver is put back
  int answered = 0;
  for (auto& r : replies) {
    if (auto value = r.wait_for(milliseconds(0))) {
      EXPECT_EQ((*value)["ok"], answered % 2 == 0) << answered;
      ++answered;
    }
  }
  EXPECT_EQ(answered, app::max_control_requests_per_frame);

  app::drain_control_requests(*app_, ctx_);
  for (int i = answered; i < 70; ++i) EXPECT_TRUE(replies[i].wait_for(milliseconds(0)).has_value());
}

TEST_F(ControlDispatch, AFullBatchAsksForAnotherPassAndAnEmptiedQueueDoesNot) {
  int wakes = 0;
  app_->wake_ui = [&wakes] { ++wakes; };
  std::vector<app::ControlReplyReceiver> replies;
  for (int i = 0; i < app::max_control_requests_per_frame + 3; ++i)
    replies.push_back(queue("ui.unknown", {}));
  app::drain_control_requests(*app_, ctx_);
  EXPECT_EQ(wakes, 1);  // three are left, and their wake-ups were used up by this pass
  app::drain_control_requests(*app_, ctx_);
  EXPECT_EQ(wakes, 1);
  replies.push_back(queue("ui.unknown", {}));
  app::drain_control_requests(*app_, ctx_);
  EXPECT_EQ(wakes, 1);
  for (auto& r : replies) EXPECT_TRUE(r.wait_for(milliseconds(0)).has_value());
}

TEST_F(ControlDispatch, NoReceiverMeansNothingToDrain) {
  app_->control.reset();
  app::drain_control_requests(*app_, ctx_);
  EXPECT_FALSE(app_->control.has_value());
}

}  // namespace
