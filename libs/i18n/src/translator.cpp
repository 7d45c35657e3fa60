#include "tessaphon/i18n/translator.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/i18n/placeholders.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::i18n {
namespace {

std::atomic<std::uint64_t> object_counter{1};

bool is_name_char(char32_t cp) {
  if (cp == U'_') return true;
  if (cp < 0x80) return (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') ||
                        (cp >= U'0' && cp <= U'9');
  if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(static_cast<UChar32>(cp));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_translatable_name(std::string_view name) {
  if (name.empty()) return false;
  std::size_t pos = 0;
  while (pos < name.size()) {
    if (!is_name_char(base::decode_utf8(name, pos))) return false;
  }
  return true;
}

// Messages whose translation was refused, so each is reported once per process.
struct WarnedSet {
  std::mutex mutex;
  std::unordered_set<std::string> keys;
};

WarnedSet& warned_set() {
  static WarnedSet set;
  return set;
}

void warn_refused(const MessageKey& key, std::string_view translation) {
  const std::string_view set_key = key.id.empty() ? key.source : key.id;
  bool inserted = false;
  {
    auto& set = warned_set();
    std::lock_guard lock(set.mutex);
    inserted = set.keys.emplace(set_key).second;
  }
  if (inserted) {
    log::warn("tessaphon_i18n::words", "translation of {} ignored: {} lacks a placeholder of {}",
              set_key, translation, key.source);
  }
}

}  // namespace

std::size_t MessageKeyHash::operator()(const MessageKey& key) const noexcept {
  const std::hash<std::string_view> hash;
  std::size_t h = hash(key.id);
  h = h * 0x9E3779B97F4A7C15ULL ^ hash(key.source);
  h = h * 0x9E3779B97F4A7C15ULL ^ hash(key.context);
  return h;
}

std::optional<SharedText> TranslatorCore::cached(const MessageKey& key) const {
  std::lock_guard lock(mutex_);
  if (cache_.empty()) return std::nullopt;
  const auto found = cache_.find(key);
  if (found == cache_.end()) return std::nullopt;
  return found->second;
}

SharedText TranslatorCore::store(const MessageKey& key, SharedText value) {
  std::lock_guard lock(mutex_);
  return cache_.try_emplace(key, std::move(value)).first->second;
}

std::uint64_t next_object_serial() { return object_counter.fetch_add(1); }

std::vector<std::string_view> translatable_placeholder_names(std::string_view text) {
  std::vector<std::string_view> names;
  std::size_t open = text.find('{');
  while (open != std::string_view::npos) {
    const std::size_t next_open = text.find('{', open + 1);
    const std::string_view piece = text.substr(open + 1, next_open == std::string_view::npos
                                                            ? std::string_view::npos
                                                            : next_open - open - 1);
    const std::size_t close = piece.find('}');
    if (close != std::string_view::npos && is_translatable_name(piece.substr(0, close)))
      names.push_back(piece.substr(0, close));
    open = next_open;
  }
  return names;
}

Translation i18n_translate(const Translator& translator, const MessageKey& key) {
  Translation result{key.source, std::nullopt};
  if (!translator.core) return result;
  auto translation = translator.core->lookup()(key);
  if (!translation || translation->empty()) return result;
  const auto wanted = translatable_placeholder_names(key.source);
  if (!wanted.empty()) {
    const auto present = translatable_placeholder_names(*translation);
    for (const auto name : wanted) {
      if (std::find(present.begin(), present.end(), name) == present.end()) {
        warn_refused(key, *translation);
        return result;
      }
    }
  }
  result.owned = std::move(translation);
  return result;
}

SharedText i18n_text_cached(const Translator& translator, const MessageKey& key) {
  if (!translator.core) return nullptr;
  if (auto hit = translator.core->cached(key)) return std::move(*hit);
  // The lookup runs outside the lock; two threads that miss together both translate, and the
  // first to store wins.
  Translation translation = i18n_translate(translator, key);
  SharedText value;
  if (translation.owned) value = std::make_shared<const std::string>(std::move(*translation.owned));
  return translator.core->store(key, std::move(value));
}

std::string i18n_translate_counted(const Translator& translator, const CountedMessage& message,
                                   std::uint64_t count, std::string_view number_text) {
  const MessageKey& key = message.key;
  if (translator.plural) {
    const std::string_view text = key.id.empty() ? key.source : key.id;
    if (auto finished = (*translator.plural)(text, count, message.one, key.source))
      return std::move(*finished);
  }
  Translation translation = i18n_translate(translator, key);
  std::string template_text;
  if (translation.owned)
    template_text = std::move(*translation.owned);
  else
    template_text = std::string(count == 1 ? message.one : key.source);
  const PlaceholderArg args[] = {{"n", number_text}};
  return i18n_fill_placeholders(template_text, args);
}

}  // namespace tessaphon::i18n
