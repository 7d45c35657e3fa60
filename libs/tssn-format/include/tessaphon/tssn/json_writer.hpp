#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::tssn {

// JSON text in one of two layouts. The pretty form, that of the session document, puts every
// member and element on a line of its own, two spaces of indentation per level, ": " after a key,
// empty containers as "{}" and "[]". The compact form has no whitespace at all.
//
// One writer serves three outputs, which produce byte for byte the same text: a growable buffer,
// a counter that only measures, and a buffer with a byte limit. Writing past the limit fails the
// writer; the failure is sticky, so record writers need not check after every call and the caller
// asks `failed()` (or `finish()`) once at the end.
class JsonWriter {
 public:
  enum class Mode : std::uint8_t { Grow, Count, Bounded };
  enum class Layout : std::uint8_t { Pretty, Compact };

  // A growable buffer that starts with room for 128 bytes.
  explicit JsonWriter(Layout layout = Layout::Pretty);
  static JsonWriter counter(Layout layout = Layout::Pretty);
  // Holds at most `limit` bytes; the first reservation is capped at 1 MiB.
  static JsonWriter bounded(std::uint64_t limit, Layout layout = Layout::Pretty);
  // Room for `bytes` up front, as measured by a counter, so a large text is never copied to grow.
  void reserve(std::size_t bytes) { buffer_.reserve(bytes); }

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // Starts a member of the current object; the member's value follows.
  void key(std::string_view name);

  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void value(bool flag);
  void value_u64(std::uint64_t number);
  void value_i64(std::int64_t number);
  // The fewest digits that read back to the same value of the field's width; null when not finite.
  // The session document writes a plus sign in a positive exponent ("1e+16"); other texts do not.
  void value_f64(double number, bool plus_in_exponent = true);
  void value_f32(float number);
  void value_null();

  // Shorthands for the common "key, then value" step.
  void member(std::string_view name, std::string_view text) { key(name); value(text); }
  void member(std::string_view name, const char* text) { key(name); value(std::string_view(text)); }
  void member(std::string_view name, bool flag) { key(name); value(flag); }
  void member_u64(std::string_view name, std::uint64_t n) { key(name); value_u64(n); }
  void member_i64(std::string_view name, std::int64_t n) { key(name); value_i64(n); }
  void member_f64(std::string_view name, double n) { key(name); value_f64(n); }
  void member_f32(std::string_view name, float n) { key(name); value_f32(n); }

  bool failed() const { return failed_; }
  // For a bounded writer: some byte did not fit.
  bool overflowed() const { return overflow_; }
  // Bytes written (counted, saturating, for the counter).
  std::uint64_t size() const { return mode_ == Mode::Count ? count_ : buffer_.size(); }
  const std::string& text() const { return buffer_; }
  // The text, or the output's failure message ("failed to write whole buffer").
  std::expected<std::string, std::string> finish() &&;

 private:
  JsonWriter(Mode mode, std::uint64_t limit, Layout layout);
  void write(std::string_view bytes);
  void write_char(char c);
  void item_prefix();
  void newline_indent(std::size_t depth);

  Mode mode_;
  Layout layout_;
  bool failed_ = false;
  bool overflow_ = false;
  std::uint64_t limit_ = 0;
  std::uint64_t count_ = 0;
  std::string buffer_;
  // One entry per open container: bit 0 set for an array, bit 1 once it holds an item.
  std::vector<std::uint8_t> open_;
};

// Float texts of the document: shortest round-trip digits laid out plainly for magnitudes in
// [1e-5, 1e16) (64-bit) or [1e-6, 1e13) (32-bit), otherwise as "d.ddde+x"; whole values keep ".0".
// Returns the length written into `out`, which needs 32 bytes. Non-finite values are the caller's.
std::size_t format_f64(double value, char* out, bool plus_in_exponent = true);
std::size_t format_f32(float value, char* out);

}  // namespace tessaphon::tssn
