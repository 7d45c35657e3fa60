#include "tessaphon/engine/core/journal.hpp"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

struct CapReached {};

// Feeds the JSON writer's output into a capped writer; reaching the cap ends the serialisation.
class CappedAdapter final : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  explicit CappedAdapter(CappedWriter& sink) : sink_(sink) {}
  void write_character(char c) override { write_characters(&c, 1); }
  void write_characters(const char* bytes, std::size_t length) override {
    if (!sink_.write(std::string_view(bytes, length))) throw CapReached{};
  }

 private:
  CappedWriter& sink_;
};

// Whether the parameters' compact text (as the engine's JSON writer produces it) fits the cap.
// At most the cap's worth of bytes is ever buffered.
bool fits_journal_cap(const Json& params) {
  CappedWriter writer;
  auto adapter = std::make_shared<CappedAdapter>(writer);
  nlohmann::detail::serializer<Json> serializer(adapter, ' ', Json::error_handler_t::replace);
  try {
    serializer.dump(params, false, false, 0);
  } catch (const CapReached&) {
    return false;
  }
  return true;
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
