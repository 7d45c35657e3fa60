#include "tessaphon/engine/edit/clipboard_auto_names.hpp"

#include <atomic>
#include <map>
#include <optional>
#include <random>

#include "tessaphon/base/sip_hash.hpp"

namespace tessaphon::engine {

namespace {

std::atomic<std::uint64_t> draw_counter{0};

struct ThreadKeys {
  std::uint64_t k0, k1;
  ThreadKeys() {
    std::random_device device;
    k0 = (std::uint64_t{device()} << 32) | device();
    k1 = (std::uint64_t{device()} << 32) | device();
  }
};

std::uint64_t draw() {
  thread_local const ThreadKeys keys;
  base::SipHasher13 hasher(keys.k0, keys.k1);
  hasher.write_u64(draw_counter.fetch_add(1, std::memory_order_relaxed));
  return hasher.finish();
}

bool same_rule(const tssn::AutoName& a, const tssn::AutoName& b) {
  // The running number moves as clips are named; it does not make another rule.
  return a.id == b.id && a.name == b.name && a.suffix == b.suffix && a.zeros == b.zeros;
}

}  // namespace

std::uint64_t fresh_auto_name_id(const tssn::Session& session) {
  for (;;) {
    const std::uint64_t id = draw();
    if (id == 0) continue;
    bool used = false;
    for (const auto& [key, rule] : session.auto_names) used = used || rule.id == id;
    if (!used) return id;
  }
}

void collect_clipboard_auto_names(Clipboard& clipboard, const tssn::Session& session) {
  tssn::AutoNames rules;
  for (const auto& track : clipboard.clips) {
    for (const auto& clip : track) {
      if (!clip.auto_name) continue;
      if (const auto at = session.auto_names.find(*clip.auto_name); at != session.auto_names.end())
        rules.emplace(at->first, at->second);
    }
  }
  clipboard.auto_names = std::move(rules);
}

void merge_clipboard_auto_names(Clipboard& clipboard, tssn::Session& session) {
  std::map<std::uint64_t, std::uint64_t> session_key;  // clipboard key to session key
  tssn::AutoNames rekeyed;
  for (const auto& [key, rule] : clipboard.auto_names) {
    std::optional<std::uint64_t> found;
    for (const auto& [existing, kept] : session.auto_names) {
      if (same_rule(kept, rule)) {
        found = existing;
        break;
      }
    }
    if (!found) {
      // A full identifier space refuses rather than hand out a key a rule already uses.
      const auto fresh = tssn::allocate_id(session);
      if (!fresh) continue;
      session.auto_names.emplace(*fresh, rule);
      found = *fresh;
    }
    session_key.emplace(key, *found);
    rekeyed.emplace(*found, session.auto_names.at(*found));
  }
  for (auto& track : clipboard.clips) {
    for (auto& clip : track) {
      if (!clip.auto_name) continue;
      const auto at = session_key.find(*clip.auto_name);
      clip.auto_name = at == session_key.end() ? std::nullopt : std::optional<std::uint64_t>(at->second);
    }
  }
  clipboard.auto_names = std::move(rekeyed);
}

}  // namespace tessaphon::engine
