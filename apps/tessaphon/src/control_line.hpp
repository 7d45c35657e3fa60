#pragma once
// One request line of the control protocol read into a request, and the error replies the
// connection writes. Kept apart from the sockets so the reader can be exercised on its own.
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaphon::app {

// The tail of every refusal after which the server closes the connection.
inline constexpr std::string_view closing = "; closing the connection";

struct ParsedRequest {
  nlohmann::json id;
  std::string method;
  nlohmann::json params;
};

// Reads one request from a line that holds no line feed. The error is the reply's text.
std::expected<ParsedRequest, std::string> parse_request_line(std::string_view line);

nlohmann::json error_reply(std::string text);
nlohmann::json error_reply(std::string text, nlohmann::json id);

}  // namespace tessaphon::app
