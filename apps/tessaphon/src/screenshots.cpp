#include "screenshots.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "control_requests.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/engine/core/file_access.hpp"
#include "tessaphon/tssn/base64.hpp"

namespace tessaphon::app {

namespace {

using nlohmann::json;

constexpr std::uint64_t kPixelCeiling = std::uint64_t{1} << 62;
constexpr const char* kNoSize = "screenshot unavailable: the window has no capturable size yet";

std::optional<std::uint64_t> checked_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t out = 0;
  if (__builtin_mul_overflow(a, b, &out)) return std::nullopt;
  return out;
}

std::optional<std::uint64_t> checked_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return std::nullopt;
  return out;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return checked_add(a, b).value_or(std::numeric_limits<std::uint64_t>::max());
}

// Points times scale, rounded half away from zero; none unless positive and finite.
std::optional<std::uint64_t> pixels(float points, float scale) {
  const float product = points * scale;
  if (!std::isfinite(product)) return std::nullopt;
  const double rounded = std::round(static_cast<double>(product));
  if (!(rounded > 0.0)) return std::nullopt;
  if (rounded >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(rounded);
}

bool same_window(const ScreenshotGeometry& a, const ScreenshotGeometry& b) {
  return a.width == b.width && a.height == b.height && a.pixels_per_point == b.pixels_per_point &&
         a.max_texture_side == b.max_texture_side;
}

// The most bytes the delivered image may take: a pixel of slack each way around the expected
// size, never over the per-image limit.
std::uint64_t slot_limit(const ScreenshotRequest& r) {
  std::uint64_t bytes = r.image_bytes;
  if (const auto size = screenshot_size(r.geometry)) {
    const auto product = checked_mul(size->width + 1, size->height + 1);
    if (product && *product < kPixelCeiling) bytes = 4 * *product;
  }
  return std::min(kScreenshotImageLimit, bytes);
}

std::uint64_t reserved(const ScreenshotQueue& q) {
  std::uint64_t sum = 0;
  for (const ScreenshotRequest& r : q.requests) sum = saturating_add(sum, r.reservation);
  return sum;
}

// The deadline, session and focus checks both passes share: the failure text, if any.
std::optional<std::string> ended(const ScreenshotRequest& r, const ScreenshotEnv& env) {
  if (env.now >= r.deadline) return "screenshot timed out";
  if (env.session_generation != r.session_generation)
    return "screenshot canceled: the session changed";
  if (env.geometry.focused != r.geometry.focused) return "screenshot canceled: focus changed";
  return std::nullopt;
}

void send_capture(ScreenshotRequest& r, const ScreenshotEnv& env) {
  auto [slot, weak] = new_capture_slot(slot_limit(r), env.repaint);
  r.slot = std::move(slot);
  r.captured = true;
  if (env.capture) env.capture(std::move(weak));
}

// Checks a delivered image against the window: the refusal's text, or a mismatch (an empty
// text), or nothing when it is accepted.
std::optional<std::string> image_check(const gui::RgbaImage& image, const ScreenshotRequest& r,
                                       const ScreenshotEnv& env) {
  const std::uint64_t big_w = image.width;
  const std::uint64_t big_h = image.height;
  std::uint64_t w = 1;
  std::uint64_t h = 1;
  if (const auto size = screenshot_size(env.geometry)) {
    w = std::max<std::uint64_t>(size->width, 1);
    h = std::max<std::uint64_t>(size->height, 1);
  }
  const auto count = checked_mul(big_w, big_h);
  if (!count || *count >= kPixelCeiling) return "screenshot dimensions overflow";
  if (4 * *count > slot_limit(r)) return "screenshot too large: the image exceeded its reservation";
  if (big_w == 0 || big_h == 0) return "screenshot has zero size";
  if (image.pixels.size() / 4 != *count || image.pixels.size() % 4 != 0)
    return "screenshot pixel count does not match its dimensions";
  const float rw = static_cast<float>(big_w) / static_cast<float>(w);
  const float rh = static_cast<float>(big_h) / static_cast<float>(h);
  if (big_w > w + 1 || big_h > h + 1 || std::abs(rw - rh) > 0.02f) return std::string();
  if (rw < 0.1f || rh < 0.1f)
    return fmt::format("screenshot is much smaller than its {}x{} viewport", w, h);
  return std::nullopt;
}

json answer(const ScreenshotRequest& r, const gui::RgbaImage& image,
            std::expected<void, std::string>& failure) {
  auto png = encode_screenshot_png(image);
  if (!png) {
    failure = std::unexpected(png.error());
    return {};
  }
  json result = json::object();
  result["height"] = image.height;
  result["request"] = r.number;
  result["width"] = image.width;
  if (r.path) {
    if (auto written = write_screenshot_file(*r.path, *png); !written) {
      failure = std::unexpected(written.error());
      return {};
    }
    result["path"] = *r.path;
  } else {
    result["png_base64"] = tssn::base64_encode(*png);
  }
  return result;
}

}  // namespace

ScreenshotEnv screenshot_env(App& app, gui::Context& ctx) {
  ScreenshotEnv env;
  env.now = ScreenshotClock::now();
  const gui::ViewportInfo viewport = ctx.viewport();
  if (viewport.inner_rect) {
    env.geometry.width = viewport.inner_rect->width();
    env.geometry.height = viewport.inner_rect->height();
  }
  env.geometry.max_texture_side = ctx.max_texture_side();
  env.geometry.pixels_per_point = ctx.pixels_per_point();
  env.geometry.focused = viewport.focused.value_or(false);
  env.session_generation = app.session_generation;
  env.discarding = ctx.will_discard();
  gui::Context* context = &ctx;
  env.capture = [context](std::weak_ptr<CaptureSlot> slot) {
    auto deliver = std::make_shared<std::function<void(std::shared_ptr<const gui::RgbaImage>)>>(
        [slot = std::move(slot)](std::shared_ptr<const gui::RgbaImage> image) {
          deliver_screenshot(slot, std::move(image));
        });
    context->send_viewport_cmd_to(gui::kRootViewport, gui::viewport_command::Screenshot{deliver});
  };
  env.repaint = [context] { context->request_repaint(); };
  return env;
}

std::optional<ScreenshotSize> screenshot_size(const ScreenshotGeometry& g) {
  auto w = pixels(g.width, g.pixels_per_point);
  auto h = pixels(g.height, g.pixels_per_point);
  if (!w || !h) return std::nullopt;
  const std::uint64_t side = std::max<std::uint32_t>(g.max_texture_side, 1);
  *w = std::min(*w, side);
  *h = std::min(*h, side);
  const auto count = checked_mul(*w, *h);
  if (!count || *count >= kPixelCeiling) return std::nullopt;
  return ScreenshotSize{*w, *h, 4 * *count};
}

std::expected<void, std::string> screenshot_budget(ScreenshotRequest& request,
                                                   const ScreenshotGeometry& geometry,
                                                   std::uint64_t others) {
  const auto size = screenshot_size(geometry);
  if (!size) return std::unexpected(std::string(kNoSize));
  const std::uint64_t bytes = size->bytes;
  const auto png_bound = checked_add(bytes, bytes / 16)
                             .and_then([&](std::uint64_t v) { return checked_add(v, size->height); })
                             .and_then([](std::uint64_t v) { return checked_add(v, 4096); });
  if (!png_bound) return std::unexpected(std::string(kNoSize));
  auto peak = checked_mul(bytes, 2).and_then([&](std::uint64_t v) { return checked_add(v, *png_bound); });
  if (!peak) return std::unexpected(std::string(kNoSize));
  if (!request.path) {
    // The PNG bytes, the image and the Base64 text are held together.
    const auto inline_peak =
        checked_mul((*png_bound + 2) / 3, 4)
            .and_then([&](std::uint64_t v) { return checked_add(v, *png_bound); })
            .and_then([&](std::uint64_t v) { return checked_add(v, bytes); });
    if (!inline_peak) return std::unexpected(std::string(kNoSize));
    peak = std::max(*peak, *inline_peak);
  }
  if (bytes > kScreenshotImageLimit) {
    return std::unexpected(fmt::format("screenshot too large: {} bytes over the {}-byte per-image limit",
                                       bytes, kScreenshotImageLimit));
  }
  const std::uint64_t total = saturating_add(*peak, others);
  if (total > kScreenshotBudget) {
    return std::unexpected(fmt::format(
        "screenshot too large: {} bytes of encoding peak over the {}-byte budget", total,
        kScreenshotBudget));
  }
  request.image_bytes = bytes;
  request.reservation = *peak;
  return {};
}

std::optional<json> request_screenshot(ScreenshotQueue& queue, const json& params,
                                       ControlReply& reply, const ScreenshotEnv& env) {
  if (queue.requests.size() >= kScreenshotQueueLimit) return control_error("screenshot queue full");
  ScreenshotRequest request;
  if (params.is_object()) {
    const auto found = params.find("path");
    if (found != params.end() && found->is_string()) request.path = found->get<std::string>();
  }
  if (auto budget = screenshot_budget(request, env.geometry, reserved(queue)); !budget)
    return control_error(budget.error());
  if (request.path && request.path->size() > kScreenshotPathLimit)
    return control_error(fmt::format("screenshot path longer than {} bytes", kScreenshotPathLimit));
  request.reply = std::move(reply);
  request.number = queue.next_number++;
  request.deadline = env.now + kScreenshotDeadline;
  request.geometry = env.geometry;
  request.session_generation = env.session_generation;
  queue.requests.push_back(std::move(request));
  if (env.repaint) env.repaint();
  return std::nullopt;
}

void fail_screenshot_request(ScreenshotRequest& request, std::string_view text) {
  release_capture_slot(request.slot);
  (void)request.reply.send(control_error(text));
}

void request_screenshot_captures(ScreenshotQueue& queue, const ScreenshotEnv& env) {
  if (queue.requests.empty()) return;
  if (env.discarding) {
    if (env.repaint) env.repaint();
    return;
  }
  std::size_t in_flight = 0;
  for (const ScreenshotRequest& r : queue.requests) in_flight += r.captured ? 1 : 0;
  std::uint64_t sum = reserved(queue);
  std::vector<ScreenshotRequest> kept;
  for (ScreenshotRequest& r : queue.requests) {
    sum -= std::min(sum, r.reservation);
    if (r.captured) {
      kept.push_back(std::move(r));
      continue;
    }
    if (auto text = ended(r, env)) {
      fail_screenshot_request(r, *text);
      continue;
    }
    if (in_flight >= kScreenshotsInFlight) {
      kept.push_back(std::move(r));
      continue;
    }
    if (!same_window(env.geometry, r.geometry)) {
      if (r.changes < std::numeric_limits<std::uint32_t>::max()) ++r.changes;
      if (r.changes > 2) {
        fail_screenshot_request(r, "screenshot stale: the window kept changing");
        continue;
      }
      if (auto budget = screenshot_budget(r, env.geometry, sum); !budget) {
        fail_screenshot_request(r, budget.error());
        continue;
      }
      r.geometry = env.geometry;
    }
    send_capture(r, env);
    ++in_flight;
    kept.push_back(std::move(r));
  }
  queue.requests = std::move(kept);
  if (env.repaint) env.repaint();
}

void finish_screenshots(ScreenshotQueue& queue, const ScreenshotEnv& env) {
  if (queue.requests.empty()) return;
  std::uint64_t sum = reserved(queue);
  std::vector<ScreenshotRequest> kept;
  for (ScreenshotRequest& r : queue.requests) {
    sum -= std::min(sum, r.reservation);
    if (auto text = ended(r, env)) {
      fail_screenshot_request(r, *text);
      continue;
    }
    if (!r.captured || !r.slot) {
      kept.push_back(std::move(r));
      continue;
    }
    std::optional<CaptureResult> result = take_screenshot_result(*r.slot);
    if (!result) {
      kept.push_back(std::move(r));
      continue;
    }
    if (const auto* error = std::get_if<CaptureError>(&*result)) {
      fail_screenshot_request(r, capture_error_text(*error));
      continue;
    }
    const CaptureImage image = std::get<CaptureImage>(*result);
    const std::optional<std::string> outcome = image_check(*image, r, env);
    const bool mismatch = outcome && outcome->empty();
    if (mismatch || env.geometry != r.geometry || !screenshot_size(r.geometry)) {
      if (r.changes > 1) {
        fail_screenshot_request(r, "screenshot stale: the window changed while it was captured");
        continue;
      }
      if (auto budget = screenshot_budget(r, env.geometry, sum); !budget) {
        fail_screenshot_request(r, budget.error());
        continue;
      }
      ++r.changes;
      r.geometry = env.geometry;
      r.captured = false;
      release_capture_slot(r.slot);
      kept.push_back(std::move(r));
      continue;
    }
    if (outcome) {
      fail_screenshot_request(r, *outcome);
      continue;
    }
    std::expected<void, std::string> failure;
    json result_json = answer(r, *image, failure);
    if (!failure) {
      fail_screenshot_request(r, failure.error());
      continue;
    }
    release_capture_slot(r.slot);
    (void)r.reply.send(control_ok(std::move(result_json)));
  }
  queue.requests = std::move(kept);
  if (!queue.requests.empty() && env.repaint) env.repaint();
}

std::expected<std::vector<std::uint8_t>, std::string> encode_screenshot_png(
    const gui::RgbaImage& image) {
  const auto count = checked_mul(image.width, image.height);
  if (!count || *count >= kPixelCeiling) return std::unexpected(std::string("image dimensions overflow"));
  if (image.pixels.size() != *count * 4) return std::unexpected(std::string("bad image size"));
  gui::RgbaImage copy;
  try {
    copy = image;
  } catch (const std::bad_alloc& failure) {
    return std::unexpected(fmt::format("cannot allocate {} bytes for the screenshot: {}",
                                       image.pixels.size(), failure.what()));
  }
  return gui::encode_png_rgba(copy);
}

std::expected<void, std::string> write_screenshot_file(const std::string& path,
                                                       const std::vector<std::uint8_t>& bytes) {
  const auto fail = [&](int error) {
    return std::unexpected(path + ": " + engine::errno_text(error));
  };
  const std::string temporary = fmt::format("{}.{}.partial", path, ::getpid());
  auto opened = engine::open_granted_file(temporary, engine::FileAccess::Write,
                                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (!opened) {
    if (!opened.error().refusal.empty()) return std::unexpected(opened.error().refusal);
    return fail(opened.error().error);
  }
  const int fd = opened->fd();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      ::unlink(temporary.c_str());
      return fail(error);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(error);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(error);
  }
  return {};
}

}  // namespace tessaphon::app
