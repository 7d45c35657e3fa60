#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "screenshot_slot.hpp"
#include "screenshots.hpp"
#include "tessaphon/tssn/base64.hpp"

namespace {

using namespace tessaphon::app;
using nlohmann::json;
namespace gui = tessaphon::gui;

constexpr std::uint64_t kMiB = 1 << 20;

ScreenshotGeometry window(float w, float h, std::uint32_t side = 8192, float ppp = 1.0f,
                          bool focused = true) {
  return {w, h, side, ppp, focused};
}

std::shared_ptr<const gui::RgbaImage> image(std::uint32_t w, std::uint32_t h) {
  return std::make_shared<const gui::RgbaImage>(
      gui::RgbaImage{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 200)});
}

// A fake world: a clock, a window and a session that tests move, and a record of what the steps
// asked of the toolkit.
struct World {
  ScreenshotQueue queue;
  ScreenshotClock::time_point now{};
  ScreenshotGeometry geometry = window(200, 100);
  std::uint64_t generation = 0;
  bool discarding = false;
  std::vector<std::weak_ptr<CaptureSlot>> captures;
  int repaints = 0;

  ScreenshotEnv env() {
    return {now, geometry, generation, discarding,
            [this](std::weak_ptr<CaptureSlot> s) { captures.push_back(std::move(s)); },
            [this] { ++repaints; }};
  }
  // Queues a request; the receiver of its reply.
  ControlReplyReceiver ask(json params = json::object()) {
    auto [reply, receiver] = make_control_reply_channel();
    const auto refused = request_screenshot(queue, params, reply, env());
    if (refused) (void)reply.send(*refused);
    return std::move(receiver);
  }
};

std::string error_of(ControlReplyReceiver& r) {
  const auto got = r.wait_for(std::chrono::milliseconds(0));
  if (!got) return "<no reply>";
  return got->value("error", std::string("<ok>"));
}

bool no_reply(ControlReplyReceiver& r) {
  return !r.wait_for(std::chrono::milliseconds(0)).has_value();
}

TEST(ScreenshotBudget, LimitsTheImageAndTheEncodingPeak) {
  struct Case {
    const char* what;
    ScreenshotGeometry geometry;
    bool path;
    std::uint64_t others;
    std::string error;
    std::uint64_t reservation;
  };
  const Case cases[] = {
      {"5000 x 4000 pixels", window(5000, 4000), true, 0,
       "screenshot too large: 80000000 bytes over the 67108864-byte per-image limit", 0},
      {"cut to a 4096 side, to a file", window(5000, 4000, 4096), true, 0, "", 200'712'096},
      {"cut to a 4096 side, inline", window(5000, 4000, 4096), false, 0,
       "screenshot too large: 228029560 bytes of encoding peak over the 201326592-byte budget", 0},
      {"others' reservations count", window(1000, 1000), true, 190 * kMiB,
       "screenshot too large: 211484536 bytes of encoding peak over the 201326592-byte budget", 0},
      {"points times scale, halves away from zero", window(100.25f, 50, 8192, 2.0f), true, 0, "",
       0},
      {"no size yet", window(0, 0), true, 0,
       "screenshot unavailable: the window has no capturable size yet", 0},
      {"a scale that is not a number", window(10, 10, 8192, NAN), false, 0,
       "screenshot unavailable: the window has no capturable size yet", 0},
      {"a largest side of 0 counts as 1", window(10, 10, 0), true, 0, "", 4 + 4 / 16 + 1 + 4096 + 8},
  };
  for (const Case& c : cases) {
    ScreenshotRequest r;
    if (c.path) r.path = "/tmp/shot.png";
    const auto got = screenshot_budget(r, c.geometry, c.others);
    EXPECT_EQ(got ? std::string() : got.error(), c.error) << c.what;
    if (got && c.reservation != 0) EXPECT_EQ(r.reservation, c.reservation) << c.what;
  }
  EXPECT_EQ(screenshot_size(window(100.25f, 50, 8192, 2.0f)), (ScreenshotSize{201, 100, 80400}));
}

TEST(ScreenshotRequests, AreRefusedWhenTheQueueIsFullOrThePathTooLong) {
  World w;
  std::vector<ControlReplyReceiver> queued;
  for (int i = 0; i < 8; ++i) queued.push_back(w.ask({{"path", "/tmp/x.png"}}));
  for (auto& r : queued) EXPECT_TRUE(no_reply(r));
  auto ninth = w.ask();
  EXPECT_EQ(error_of(ninth), "screenshot queue full");
  EXPECT_EQ(w.queue.requests.back().number, 8u);

  World fresh;
  auto long_path = fresh.ask({{"path", std::string(4097, 'a')}});
  EXPECT_EQ(error_of(long_path), "screenshot path longer than 4096 bytes");
  // A path that is no string asks for the image inline.
  auto inline_one = fresh.ask({{"path", 7}});
  ASSERT_EQ(fresh.queue.requests.size(), 1u);
  EXPECT_FALSE(fresh.queue.requests[0].path.has_value());
  EXPECT_EQ(fresh.queue.requests[0].number, 1u);
}

TEST(ScreenshotCaptures, FollowTheWindowAndEndOnTimeSessionOrFocus) {
  struct Case {
    const char* what;
    std::function<void(World&)> change;
    std::string error;  // empty: captured
  };
  const Case cases[] = {
      {"unchanged", [](World&) {}, ""},
      {"the deadline passed", [](World& w) { w.now += std::chrono::seconds(8); },
       "screenshot timed out"},
      {"another session", [](World& w) { ++w.generation; },
       "screenshot canceled: the session changed"},
      {"focus moved", [](World& w) { w.geometry.focused = false; },
       "screenshot canceled: focus changed"},
      {"resized once", [](World& w) { w.geometry.width = 300; }, ""},
  };
  for (const Case& c : cases) {
    World w;
    auto reply = w.ask();
    c.change(w);
    request_screenshot_captures(w.queue, w.env());
    if (c.error.empty()) {
      EXPECT_TRUE(no_reply(reply)) << c.what;
      ASSERT_EQ(w.captures.size(), 1u) << c.what;
      EXPECT_EQ(w.queue.requests[0].geometry, w.geometry) << c.what;
      // The slot allows a pixel of slack around the expected size.
      const auto size = screenshot_size(w.geometry);
      EXPECT_EQ(w.captures[0].lock()->reservation, 4 * (size->width + 1) * (size->height + 1));
    } else {
      EXPECT_EQ(error_of(reply), c.error) << c.what;
      EXPECT_TRUE(w.queue.requests.empty()) << c.what;
    }
  }
}

TEST(ScreenshotCaptures, WaitWhileThePassIsDiscardedAndKeepFourInFlight) {
  World w;
  std::vector<ControlReplyReceiver> replies;
  for (int i = 0; i < 6; ++i) replies.push_back(w.ask({{"path", "/tmp/x.png"}}));
  w.discarding = true;
  request_screenshot_captures(w.queue, w.env());
  EXPECT_TRUE(w.captures.empty());
  w.discarding = false;
  request_screenshot_captures(w.queue, w.env());
  EXPECT_EQ(w.captures.size(), 4u);
  EXPECT_EQ(w.queue.requests.size(), 6u);
}

TEST(ScreenshotCaptures, AWindowThatKeepsChangingMakesTheRequestStale) {
  World w;
  auto reply = w.ask();
  w.geometry.width = 210;  // first change, before the capture
  request_screenshot_captures(w.queue, w.env());
  deliver_screenshot(w.captures.at(0), image(210, 100));
  w.geometry.width = 220;  // second change, while the image was on its way
  finish_screenshots(w.queue, w.env());
  EXPECT_TRUE(no_reply(reply));
  w.geometry.width = 230;  // third change
  request_screenshot_captures(w.queue, w.env());
  EXPECT_EQ(error_of(reply), "screenshot stale: the window kept changing");
  EXPECT_EQ(w.captures.size(), 1u);
}

TEST(ScreenshotFinish, AnswersTheImageInlineOnceItArrives) {
  World w;
  auto reply = w.ask();
  request_screenshot_captures(w.queue, w.env());
  finish_screenshots(w.queue, w.env());  // nothing delivered yet
  EXPECT_TRUE(no_reply(reply));
  deliver_screenshot(w.captures.at(0), image(200, 100));
  finish_screenshots(w.queue, w.env());
  const auto got = reply.wait_for(std::chrono::milliseconds(0));
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ((*got)["ok"], true) << *got;
  const json& result = (*got)["result"];
  EXPECT_EQ(result["width"], 200);
  EXPECT_EQ(result["height"], 100);
  EXPECT_EQ(result["request"], 1);
  const auto png = tessaphon::tssn::base64_decode(result["png_base64"].get<std::string>());
  ASSERT_TRUE(png.has_value());
  const auto decoded = gui::decode_png_rgba(*png);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  EXPECT_EQ(decoded->width, 200u);
  EXPECT_TRUE(w.queue.requests.empty());
}

TEST(ScreenshotFinish, ChecksTheImageAgainstTheWindow) {
  struct Case {
    const char* what;
    std::shared_ptr<const gui::RgbaImage> image;
    std::string error;  // "<again>": captured again
  };
  const Case cases[] = {
      {"a pixel of slack is fine", image(201, 101), "<ok>"},
      {"half the size each way", image(100, 50), "<ok>"},
      {"the wrong shape", image(200, 50), "<again>"},
      {"far too small", image(10, 5), "screenshot is much smaller than its 200x100 viewport"},
  };
  for (const Case& c : cases) {
    World w;
    auto reply = w.ask();
    request_screenshot_captures(w.queue, w.env());
    deliver_screenshot(w.captures.at(0), c.image);
    finish_screenshots(w.queue, w.env());
    if (c.error == "<again>") {
      EXPECT_TRUE(no_reply(reply)) << c.what;
      ASSERT_EQ(w.queue.requests.size(), 1u);
      EXPECT_FALSE(w.queue.requests[0].captured);
      EXPECT_EQ(w.queue.requests[0].changes, 1u);
    } else {
      EXPECT_EQ(error_of(reply), c.error) << c.what;
    }
  }
}

TEST(ScreenshotFinish, AResizeDuringTheCaptureRetriesUntilTheChangesRunOut) {
  World w;
  auto reply = w.ask();
  for (int round = 0; round < 3; ++round) {
    request_screenshot_captures(w.queue, w.env());
    deliver_screenshot(w.captures.back(), image(static_cast<std::uint32_t>(w.geometry.width), 100));
    w.geometry.width += 10;  // the window changed meanwhile
    finish_screenshots(w.queue, w.env());
  }
  EXPECT_EQ(w.captures.size(), 3u);
  EXPECT_EQ(error_of(reply), "screenshot stale: the window changed while it was captured");
}

TEST(ScreenshotFinish, WritesThePathThroughATemporaryAndNamesThePathInErrors) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "shots";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "shot.png").string();
  std::ofstream(target) << "old";
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {target, "<ok>"},
      {(dir / "missing" / "shot.png").string(),
       (dir / "missing" / "shot.png").string() + ": No such file or directory"},
      // A folder in the way: the rename fails and the folder stays as it was.
      {dir.string(), dir.string() + ": Is a directory"},
  };
  for (const Case& c : cases) {
    World w;
    auto reply = w.ask({{"path", c.path}});
    request_screenshot_captures(w.queue, w.env());
    deliver_screenshot(w.captures.at(0), image(200, 100));
    finish_screenshots(w.queue, w.env());
    EXPECT_EQ(error_of(reply), c.error) << c.path;
  }
  std::ifstream in(target, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(gui::decode_png_rgba(bytes).has_value());
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"shot.png"});
}

TEST(CaptureSlots, DeliveryChecksTheImageAndKeepsOnlyTheFirstOutcome) {
  struct Case {
    std::shared_ptr<const gui::RgbaImage> image;
    std::uint64_t reservation;
    std::string outcome;
  };
  const Case cases[] = {
      {std::make_shared<const gui::RgbaImage>(gui::RgbaImage{0, 600, {}}), 1000,
       "screenshot has 0 pixels for its 0\u00d7600 dimensions"},
      {image(1920, 1080), 8'294'400, "<image>"},
      {image(1920, 1080), 8'294'399,
       "screenshot uses 8294400 bytes, over the 8294399-byte per-image limit"},
      {std::make_shared<const gui::RgbaImage>(gui::RgbaImage{2, 2, std::vector<std::uint8_t>(12)}),
       1000, "screenshot has 3 pixels for its 2\u00d72 dimensions"},
      {std::make_shared<const gui::RgbaImage>(gui::RgbaImage{0xffffffffu, 0xffffffffu, {}}), 1000,
       "screenshot dimensions 4294967295\u00d74294967295 overflow the checked pixel or byte count"},
  };
  for (const Case& c : cases) {
    int wakes = 0;
    auto [slot, weak] = new_capture_slot(c.reservation, [&wakes] { ++wakes; });
    deliver_screenshot(weak, c.image);
    deliver_screenshot(weak, image(1, 1));  // too late: changes nothing
    EXPECT_EQ(wakes, 1);
    auto result = take_screenshot_result(*slot);
    ASSERT_TRUE(result.has_value());
    const std::string got = std::holds_alternative<CaptureImage>(*result)
                                ? "<image>"
                                : capture_error_text(std::get<CaptureError>(*result));
    EXPECT_EQ(got, c.outcome);
    EXPECT_FALSE(take_screenshot_result(*slot).has_value());  // handed out once
  }
}

TEST(CaptureSlots, ReleasingCancelsAndLateDeliveriesFindNothing) {
  int wakes = 0;
  auto [slot, weak] = new_capture_slot(1000, [&wakes] { ++wakes; });
  EXPECT_FALSE(take_screenshot_result(*slot).has_value());  // pending
  auto kept = slot;
  deliver_screenshot(weak, image(2, 2));
  release_capture_slot(slot);
  EXPECT_EQ(slot, nullptr);
  EXPECT_TRUE(std::holds_alternative<CaptureCancelled>(kept->state));
  kept.reset();
  deliver_screenshot(weak, image(2, 2));  // the request side is gone
  EXPECT_EQ(wakes, 1);
}

TEST(CaptureSlots, FailingARequestCancelsItsSlotAndRepliesOnce) {
  auto [reply, receiver] = make_control_reply_channel();
  ScreenshotRequest r;
  r.reply = std::move(reply);
  auto [slot, weak] = new_capture_slot(1000, nullptr);
  r.slot = slot;
  deliver_screenshot(weak, image(2, 2));
  fail_screenshot_request(r, "");
  EXPECT_TRUE(std::holds_alternative<CaptureCancelled>(slot->state));
  EXPECT_EQ(r.slot, nullptr);
  const auto got = receiver.wait_for(std::chrono::milliseconds(0));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->dump(), R"({"error":"","ok":false})");
  fail_screenshot_request(r, "again");  // the reply was sent: nothing more goes out
}

}  // namespace
