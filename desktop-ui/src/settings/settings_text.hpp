#pragma once
// The pretty text of the settings file: two blanks of indentation per level, one member or
// element per line, ": " after each key, empty arrays and objects as [] and {}.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaphon::desktop_ui::settings {

// How a floating-point number in a value is printed: record fields hold 32-bit floats widened
// exactly and print as the shortest text of the float; a stored document's numbers are doubles.
enum class Numbers { F32, F64 };

// Builds the text; the first text value that is not valid UTF-8 makes it fail, since the file
// could not be read back.
class PrettyText {
 public:
  void value(const nlohmann::ordered_json& v, int level, Numbers numbers);
  void value(const nlohmann::json& v, int level, Numbers numbers);
  void string(std::string_view text);
  void f32(float v);
  void raw(std::string_view text) { out_ += text; }
  void newline(int level);

  bool failed() const { return failed_; }
  std::string& text() { return out_; }

 private:
  template <class J>
  void any_value(const J& v, int level, Numbers numbers);

  std::string out_;
  bool failed_ = false;
};

}  // namespace tessaphon::desktop_ui::settings
