#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::tssn {

// A refusal of the document reader: the message and where the reader stood.
struct ReadError {
  std::string message;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  // "{message} at line {line} column {column}", or the message alone when the line is 0.
  std::string display() const;
  friend bool operator==(const ReadError&, const ReadError&) = default;
};

// The single-pass pull reader of the session document: strict JSON over UTF-8 text, read
// straight into the records with no tree in between. Every operation returns false on the first
// refusal, which the reader keeps (`error()`); nothing after that is read.
//
// Containers taken into records count against a nesting limit of 128 levels; values that are
// skipped (unknown keys, `check_json_text`) are not limited and are walked with an explicit
// stack, so a deeply nested hostile document costs heap bits, never call-stack frames.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // Scalars. Each passes white space and accepts only its own kind of JSON value.
  bool read_bool(bool& out);
  bool read_u8(std::uint8_t& out);
  bool read_u16(std::uint16_t& out);
  bool read_u32(std::uint32_t& out);
  bool read_u64(std::uint64_t& out);
  // A count: an unsigned 64-bit integer named as a count in messages.
  bool read_count(std::uint64_t& out);
  bool read_i32(std::int32_t& out);
  bool read_i64(std::int64_t& out);
  // Decimal texts are rounded once, directly to single precision. The writer puts null where a
  // float was not finite, so null reads back as NaN for the normalisation to repair.
  bool read_f32(float& out);
  bool read_f64(double& out);
  bool read_string(std::string& out);
  // A string of exactly one character.
  bool read_char(char32_t& out);
  // "null"; anything else is a value of the wrong kind, expecting "unit".
  bool read_unit();
  // Any JSON number; `out` holds it only when it is written as a whole unsigned number that fits
  // 64 bits (no sign, fraction or exponent).
  bool read_any_number(std::optional<std::uint64_t>& out);
  // True in `is_null` when the next value is null (then taken); otherwise nothing is taken.
  bool read_null(bool& is_null);

  template <class T, class Read>
  bool read_optional(std::optional<T>& out, Read&& read) {
    bool is_null = false;
    if (!read_null(is_null)) return false;
    if (is_null) {
      out.reset();
      return true;
    }
    return read(*this, out.emplace());
  }

  // Lists: `begin_list` takes the "[", then `next_element` before every element tells whether
  // one follows (the closing "]" is taken when none does; the list's level is the caller's to
  // leave, as `read_list` does).
  bool begin_list(std::string_view expecting = "a sequence");
  bool next_element(bool& more);
  // Gives back the nesting level of a list whose "]" `next_element` took.
  void leave() { ++depth_left_; }

  // Into any list with `clear` and `emplace_back`.
  template <class List, class Read>
  bool read_list(List& out, Read&& read) {
    out.clear();
    if (!begin_list()) return false;
    for (;;) {
      bool more = false;
      if (!next_element(more)) return false;
      if (!more) {
        leave();
        return true;
      }
      if (!read(*this, out.emplace_back())) return false;
    }
  }

  // Fixed-length arrays of one kind ("an array of length N") and pairs ("a tuple of size 2").
  template <class Array, class Read>
  bool read_array(Array& out, std::string_view expecting, Read&& read) {
    if (!begin_list(expecting)) return false;
    for (std::size_t i = 0; i < std::size(out); ++i) {
      bool more = false;
      if (!next_element(more)) return false;
      if (!more) return fail_short_array(i, expecting);
      if (!read(*this, out[i])) return false;
    }
    if (!end_fixed_array()) return false;
    leave();
    return true;
  }
  template <class A, class B, class ReadA, class ReadB>
  bool read_pair(A& first, B& second, ReadA&& read_first, ReadB&& read_second) {
    constexpr std::string_view kExpecting = "a tuple of size 2";
    if (!begin_list(kExpecting)) return false;
    bool more = false;
    if (!next_element(more)) return false;
    if (!more) return fail_short_array(0, kExpecting);
    if (!read_first(*this, first)) return false;
    if (!next_element(more)) return false;
    if (!more) return fail_short_array(1, kExpecting);
    if (!read_second(*this, second)) return false;
    if (!end_fixed_array()) return false;
    leave();
    return true;
  }
  bool fail_short_array(std::size_t given, std::string_view expecting);
  // After the last element of a fixed-length array or a record in array form.
  bool end_fixed_array();

  // Maps. `begin_map` takes the "{"; `next_key` reads the next key and its ":" or tells that the
  // map ended (taking the "}").
  bool begin_map(std::string_view expecting = "a map");
  bool next_key(bool& more, std::string_view& key);
  // A key holding the decimal digits of an unsigned 64-bit number.
  bool next_numeric_key(bool& more, std::uint64_t& key);

  // A map keyed by identifiers ({"12": value}); a later entry with the same key replaces the
  // earlier one.
  template <class Map, class Read>
  bool read_id_map(Map& out, Read&& read) {
    out.clear();
    if (!begin_map()) return false;
    for (;;) {
      bool more = false;
      std::uint64_t key = 0;
      if (!next_numeric_key(more, key)) return false;
      if (!more) return true;
      typename Map::mapped_type value{};
      if (!read(*this, value)) return false;
      out.insert_or_assign(key, std::move(value));
    }
  }

  // Records: a JSON object with the record's keys, or an array of its values in field order.
  enum class FieldRule : std::uint8_t {
    Required,  // absent: "missing field"; short array: "invalid length"
    Default,   // absent or past the end of the array: keeps the value it had before the read
    Optional,  // absent from the object: keeps its value (none); short array: "invalid length"
  };
  template <class T>
  struct Field {
    std::string_view key;
    FieldRule rule;
    bool (*read)(JsonReader&, T&);
  };
  template <class T>
  struct Record {
    std::string_view expecting;        // "struct Clip"
    std::string_view expecting_array;  // "struct Clip with 19 elements"
    std::span<const Field<T>> fields;
  };
  // `out` holds the record's defaults on entry; fields read from the text replace them.
  template <class T>
  bool read_record(const Record<T>& record, T& out);

  // Enumerations: "Name", or an object {"Name": data}. On success `index` is the position of the
  // name in `names` and `in_object` tells whether the data value comes next. A unit variant calls
  // `read_unit()` when in an object; then `end_enum` closes the object.
  bool begin_enum(std::span<const std::string_view> names, std::size_t& index, bool& in_object);
  bool end_enum(bool in_object);
  // A variant with data that was named by a bare string; `expected` is "newtype variant" or
  // "struct variant".
  bool fail_unit_variant(std::string_view expected);
  // An enumeration whose variants carry no data.
  bool read_unit_enum(std::span<const std::string_view> names, std::size_t& index);

  // Skips one JSON value, checking its syntax only.
  bool skip_value();
  // Only white space may follow the document's value.
  bool finish();

  bool failed() const { return error_.has_value(); }
  const ReadError& error() const { return *error_; }
  ReadError take_error() { return std::move(*error_); }

  // Refusals at the last byte taken (`fail_here`) or at the next byte, not taken (`fail_peek`).
  bool fail_here(std::string message);
  bool fail_peek(std::string message);
  // "unknown variant `{}`, expected {}".
  bool fail_unknown_variant(std::string_view name, std::span<const std::string_view> names);
  // "invalid type: {D}, expected {expecting}" for the value at the reader, which is read if it is
  // a scalar (positions then point at its last byte).
  bool fail_invalid_type(std::string_view expecting);

  // Passes white space; the next byte or -1 at the end of the text.
  int peek_token();
  std::size_t position() const { return pos_; }

 private:
  struct Number {
    enum class Kind : std::uint8_t { Unsigned, Signed, Float } kind;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
  };
  template <class T>
  bool read_record_object(const Record<T>& record, T& out);
  template <class T>
  bool read_record_array(const Record<T>& record, T& out);

  bool enter();
  void skip_ws();
  bool parse_ident(std::string_view rest);
  bool parse_string(std::string_view& out);
  bool parse_hex4(std::uint16_t& out);
  bool parse_unicode_escape(std::string& out);
  bool skip_string();
  bool parse_number(Number& out, bool single, bool eof_is_value);
  bool skip_number();
  bool read_number(Number& out, std::string_view expecting, bool single);
  // Takes `opener` ("[" or "{") as one more nesting level, or fails naming what was expected.
  bool open_nested(char opener, std::string_view expecting);
  // A float field: null reads as NaN; a number converts once, straight from its written kind.
  template <class F>
  bool read_float(F& out, std::string_view expecting);
  bool read_unsigned(std::uint64_t max, std::string_view expecting, std::uint64_t& out);
  bool read_signed(std::int64_t min, std::int64_t max, std::string_view expecting,
                   std::int64_t& out);
  bool fail_at(std::size_t index, std::string message);
  // After a record's body was refused for a missing or repeated field: the position follows the
  // white space after the last byte taken.
  bool fail_after_blanks(std::string message);
  bool match_field(std::string_view key, std::span<const std::string_view> keys,
                   std::size_t& index) const;
  bool record_key(bool& more, bool& first, std::string_view& key);
  bool fail_missing(std::string_view key);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_left_ = 128;
  std::string scratch_;
  std::optional<ReadError> error_;
};

template <class T>
bool JsonReader::read_record(const Record<T>& record, T& out) {
  const int c = peek_token();
  if (c == '{') {
    if (!enter()) return false;
    ++pos_;
    const bool ok = read_record_object(record, out);
    leave();
    return ok;
  }
  if (c == '[') {
    if (!enter()) return false;
    ++pos_;
    const bool ok = read_record_array(record, out);
    leave();
    return ok;
  }
  if (c < 0) return fail_peek("EOF while parsing a value");
  return fail_invalid_type(record.expecting);
}

template <class T>
bool JsonReader::read_record_object(const Record<T>& record, T& out) {
  std::uint64_t seen = 0;
  bool first = true;
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!record_key(more, first, key)) return false;
    if (!more) break;
    std::size_t index = record.fields.size();
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      if (record.fields[i].key == key) {
        index = i;
        break;
      }
    }
    if (index < record.fields.size() && (seen >> index & 1)) {
      return fail_after_blanks("duplicate field `" + std::string(key) + "`");
    }
    const int colon = peek_token();
    if (colon != ':') {
      return fail_peek(colon < 0 ? "EOF while parsing an object" : "expected `:`");
    }
    ++pos_;
    if (index == record.fields.size()) {
      if (!skip_value()) return false;
      continue;
    }
    seen |= std::uint64_t{1} << index;
    if (!record.fields[index].read(*this, out)) return false;
  }
  // The closing brace is taken before a missing field is reported, so the refusal points at it.
  ++pos_;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    if (!(seen >> i & 1) && record.fields[i].rule == FieldRule::Required) {
      return fail_missing(record.fields[i].key);
    }
  }
  return true;
}

template <class T>
bool JsonReader::read_record_array(const Record<T>& record, T& out) {
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    bool more = false;
    if (!next_element(more)) return false;
    if (!more) {
      // `next_element` took the "]"; the fields left take their defaults or refuse.
      for (std::size_t j = i; j < record.fields.size(); ++j) {
        if (record.fields[j].rule != FieldRule::Default) {
          return fail_short_array(j, record.expecting_array);
        }
      }
      return true;
    }
    if (!record.fields[i].read(*this, out)) return false;
  }
  return end_fixed_array();
}

// "Check the whole text is one JSON value" and "read the whole text as one record".
std::expected<void, ReadError> check_json_text(std::string_view text);

}  // namespace tessaphon::tssn
