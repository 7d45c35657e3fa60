#pragma once
// The command journal: the name and a copy of the parameters of every successful journaled run,
// oldest first, kept in memory beside the undo history for as long as the engine lives.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

inline constexpr std::size_t kJournalLimit = 10'000;
// Parameters whose compact JSON text is longer than this are not kept.
inline constexpr std::size_t kJournalEntryCap = 65'536;

struct JournalEntry {
  std::string command;
  // A deep copy of the parameters as the command received them, or {"__truncated__": true}.
  // Held by pointer so that this header needs no complete JSON type; never null.
  std::shared_ptr<const Json> params;
};

// Entries are appended at the back and dropped from the front without moving the others.
using Journal = std::deque<JournalEntry>;

// A byte sink with a hard limit, used only to measure parameters. A write that does not fit
// whole keeps what fits and fails with "journal entry cap".
class CappedWriter {
 public:
  explicit CappedWriter(std::size_t limit = kJournalEntryCap) : limit_(limit) {}
  // False once the limit is reached or passed.
  bool write(std::string_view bytes);
  const std::string& bytes() const { return buffer_; }
  static constexpr std::string_view kErrorText = "journal entry cap";

 private:
  std::size_t limit_;
  std::string buffer_;
};

// Records one run. Oversized parameters are replaced by the marker; nothing here fails.
void journal_append(Engine& engine, std::string_view command, const Json& params);

}  // namespace tessaphon::engine
