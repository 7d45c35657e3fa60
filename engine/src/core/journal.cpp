#include "tessaphon/engine/core/journal.hpp"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/json_value_writer.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::engine {

namespace {

// Whether the parameters' compact text fits the cap. The writer stops at the first byte past it,
// so at most the cap's worth of bytes is ever buffered, however large the parameters.
bool fits_journal_cap(const Json& params) {
  auto out = tssn::JsonWriter::bounded(kJournalEntryCap, tssn::JsonWriter::Layout::Compact);
  tssn::write_json_value(out, params);
  return !out.failed();
}

}  // namespace

bool CappedWriter::write(std::string_view bytes) {
  if (buffer_.size() >= limit_) return false;
  const std::size_t room = limit_ - buffer_.size();
  const std::size_t taken = std::min(room, bytes.size());
  buffer_.append(bytes.substr(0, taken));
  return taken == bytes.size();
}

void journal_append(Engine& engine, std::string_view command, const Json& params) {
  std::shared_ptr<const Json> kept;
  if (fits_journal_cap(params)) {
    kept = std::make_shared<const Json>(params);
  } else {
    Json marker = Json::object();
    marker["__truncated__"] = true;
    kept = std::make_shared<const Json>(std::move(marker));
  }
  engine.journal.push_back(JournalEntry{std::string(command), std::move(kept)});
  if (engine.journal.size() > kJournalLimit) engine.journal.pop_front();
}

}  // namespace tessaphon::engine
