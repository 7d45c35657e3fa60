#pragma once
// Translating the UI libraries' texts: a Translator asks its lookup function once per message,
// refuses translations that drop a placeholder of the English text and caches every answer.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaphon::i18n {

// Names one UI text; the three texts live as long as the program.
struct MessageKey {
  std::string_view id;       // "common.ok"; may be empty
  std::string_view source;   // the English text
  std::string_view context;  // may be empty
  friend bool operator==(const MessageKey&, const MessageKey&) = default;
};

struct MessageKeyHash {
  std::size_t operator()(const MessageKey& key) const noexcept;
};

// A counted text: `key.source` is the English form for every count but 1, `one` the form for 1.
struct CountedMessage {
  MessageKey key;
  std::string_view one;
};

using SharedText = std::shared_ptr<const std::string>;

// Finds a message's translation in one language; nothing when there is none.
using LookupFunction = std::function<std::optional<std::string>(const MessageKey&)>;
// Writes a counted text: (message id or source, count, one form, other form).
using PluralFunction = std::function<std::optional<std::string>(
    std::string_view, std::uint64_t, std::string_view, std::string_view)>;

class TranslatorCore {
 public:
  explicit TranslatorCore(LookupFunction lookup) : lookup_(std::move(lookup)) {}

  const LookupFunction& lookup() const { return lookup_; }

  // The cached answer for `key`: nothing when not asked yet, else the stored value (which may
  // itself be none, meaning "show the source").
  std::optional<SharedText> cached(const MessageKey& key) const;
  // Stores `value` unless another thread stored one first; gives the stored value.
  SharedText store(const MessageKey& key, SharedText value);

 private:
  LookupFunction lookup_;
  mutable std::mutex mutex_;
  std::unordered_map<MessageKey, SharedText, MessageKeyHash> cache_;
};

// Values that users of a Translator keep beside it; nothing here reads them.
struct TranslatorAttachments {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const void>> values;
};

// The translation object of one language; copies share everything.
struct Translator {
  std::shared_ptr<const PluralFunction> plural;
  std::shared_ptr<TranslatorCore> core;  // none: every text is its source
  std::shared_ptr<TranslatorAttachments> attachments = std::make_shared<TranslatorAttachments>();
  std::uint64_t serial = 0;  // 0 only for the empty translator
};

// The next number of the process-wide counter of translators and formatters (1, 2, ...).
std::uint64_t next_object_serial();

// The outcome of one translation: the key's own source or an owned translation.
struct Translation {
  std::string_view source;
  std::optional<std::string> owned;
  std::string_view text() const { return owned ? std::string_view(*owned) : source; }
  bool is_source() const { return !owned.has_value(); }
};

// The translation of `key`, cached per translator; none means "show key.source".
SharedText i18n_text_cached(const Translator& translator, const MessageKey& key);

// The translation of `key` or its source; a translation that lacks a placeholder of the source
// is refused (warned once per message and process).
Translation i18n_translate(const Translator& translator, const MessageKey& key);

// The counted text for `count`, with "{n}" filled by `number_text` (the count as the format
// locale writes it).
std::string i18n_translate_counted(const Translator& translator, const CountedMessage& message,
                                   std::uint64_t count, std::string_view number_text);

// The names of "{name}" placeholders whose characters are all letters, numbers or "_".
std::vector<std::string_view> translatable_placeholder_names(std::string_view text);

}  // namespace tessaphon::i18n
