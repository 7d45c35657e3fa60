// Fuzz entry point of the command-line parser. The input is the argument words separated by NUL
// bytes, matched against a command shaped like the program's own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/cli/command.hpp"

using namespace tessaphon::cli;

namespace {

std::expected<void, std::string> port_number(std::string_view value) {
  if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string_view::npos)
    return std::unexpected(std::string("not a port number"));
  return {};
}

const Command& command() {
  static const Command cached = [] {
    Command c("prog");
    c.about("Reads files")
        .version("1.0")
        .after_help("More words.")
        .arg(Arg::positional("files", "FILES").with_multiple_values().with_help("Files to open"))
        .arg(Arg::flag("demo", "demo").with_visible_alias("sample").with_help("Start the demo"))
        .arg(Arg::flag("quiet", "quiet"))
        .arg(Arg::option("port", "control", "PORT")
                 .with_negative_numbers()
                 .with_value_rule(port_number)
                 .with_help("Serve here"))
        .arg(Arg::option("name", "name", "NAME"));
    return c;
  }();
  return cached;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"/bin/prog"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (size > 0) words.push_back(word);
  const auto matched = command().parse(words);
  if (matched) {
    // Every value the parser hands out passed the option's own rule.
    if (const auto port = matched->value("port"); port && !port_number(*port)) std::abort();
    if (matched->values("files").size() >= words.size()) std::abort();
  } else {
    const std::string text = matched.error().render();
    if (text.empty()) std::abort();
    (void)matched.error().exit_code();
  }
  return 0;
}
