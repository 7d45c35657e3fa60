#pragma once
// Catalogue faces that a font setup names without their bytes are loaded on demand: each key is
// asked for at most once while it is outstanding, a loaded face joins every stack waiting for it
// and the setup is committed again, and a failed key waits before it is asked for again, twice as
// long after each failure up to ten minutes.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/ui_contract/fonts/font_slot.hpp"
#include "tessaphon/ui_contract/fonts/font_stack.hpp"

namespace tessaphon::ui_contract {

// A catalogue face: its family and its style.
using FontKey = std::pair<std::string, std::string>;

using FontLoadResult = std::expected<std::vector<std::uint8_t>, std::string>;

// The application's loader: where files come from, its threads and its clock.
class FontLoader {
 public:
  virtual ~FontLoader() = default;
  // Starts loading the face; `done` runs once when the load ends, on any thread.
  virtual void load(const FontKey& key, std::function<void(FontLoadResult)> done) = 0;
  // Seconds on the loader's clock.
  virtual double now() = 0;
  // Runs `task` after `seconds`.
  virtual void after(double seconds, std::function<void()> task) = 0;
};

struct FontFailure {
  std::uint32_t attempts = 0;
  double next_attempt = 0.0;
};

// One per context, shared with the load tasks; every field is used under `lock`.
struct FontLoaderState {
  std::mutex lock;
  std::weak_ptr<FontLoaderState> self;
  std::shared_ptr<FontLoader> loader;
  std::shared_ptr<FontSlot> slot;
  std::function<void()> repaint;  // asks for a pass of every viewport of the context
  std::set<FontKey> requested;
  std::map<FontKey, gui::FontBytes> loaded;
  std::map<FontKey, FontFailure> failures;
  std::optional<FontSetup> setup;
};

// The delay before a key that failed `attempts` times is asked for again: 2 s doubling, at most
// 600 s.
double font_retry_delay(std::uint32_t attempts);

// The context's loader state, made on first use with the given loader, slot and repaint (which
// must stay callable from the loader's threads for as long as loads may end).
std::shared_ptr<FontLoaderState> context_font_state(gui::Context& ctx, std::shared_ptr<FontLoader> loader,
                                                    std::shared_ptr<FontSlot> slot,
                                                    std::function<void()> repaint);

// Commits a setup, first with the faces already loaded, then asks for the missing ones that are
// not waiting out a failure.
void font_setup_apply(const FontSetup& setup, FontSlot& slot, const std::shared_ptr<FontLoaderState>& state);

// Asks for a key at most once while it is outstanding; a key whose next attempt lies ahead is not
// asked for.
void font_load_request(const std::shared_ptr<FontLoaderState>& state, const FontKey& key);
void font_load_finished(const std::shared_ptr<FontLoaderState>& state, const FontKey& key, FontLoadResult result);

// The loaded face joins every stack of the setup that names it.
void font_setup_merge_face(FontSetup& setup, const FontKey& key, const gui::FontBytes& bytes);

}  // namespace tessaphon::ui_contract
