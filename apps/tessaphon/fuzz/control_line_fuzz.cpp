// Fuzz entry point of the control server's request line reader: one line (the input up to its
// first line feed) read into a request or an error reply, and the reply written as the
// connection writes it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "control_line.hpp"

using nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  line = line.substr(0, line.find('\n'));
  using namespace tessaphon::app;
  auto parsed = parse_request_line(line);
  json reply = parsed ? json::object({{"ok", true}}) : error_reply(std::move(parsed.error()));
  if (parsed) reply["id"] = std::move(parsed->id);
  const std::string text = reply.dump(-1, ' ', false, json::error_handler_t::replace);
  // One reply is one line.
  if (text.find('\n') != std::string::npos) std::abort();
  return 0;
}
