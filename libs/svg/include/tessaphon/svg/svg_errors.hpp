#pragma once
// The limits of one guarded SVG load and the refusals it can answer, each with its fixed sentence.
#include <cstdint>
#include <string>
#include <variant>

namespace tessaphon::svg {

// Plain values, copied by the caller for each load.
struct SvgLimits {
  std::uint64_t max_bytes = 1048576;         // input, inflated and decoded text alike
  std::uint64_t max_text_depth = 32;         // nesting seen by the raw-text scan
  std::uint64_t max_tree_depth = 32;         // reference-aware depth of the parsed tree
  std::uint64_t max_entity_text = 16777216;  // text that entity references may expand to
  std::uint64_t max_element_attributes = 4096;
  std::uint64_t max_attribute_cost = 268435456;  // sum over tags of the squared attribute count
  std::uint32_t xml_node_limit = 10000;
  bool check_entity_markup = true;
  bool allow_dtd = false;
  friend bool operator==(const SvgLimits&, const SvgLimits&) = default;
};

struct SvgTooLarge {
  std::uint64_t limit = 0;
  friend bool operator==(const SvgTooLarge&, const SvgTooLarge&) = default;
};
struct SvgDamaged {
  std::string message;
  friend bool operator==(const SvgDamaged&, const SvgDamaged&) = default;
};
struct SvgNestedCompression {
  std::uint64_t decoded_bytes = 0;
  friend bool operator==(const SvgNestedCompression&, const SvgNestedCompression&) = default;
};
struct SvgNotText {
  friend bool operator==(const SvgNotText&, const SvgNotText&) = default;
};

struct SvgDecodeError {
  std::variant<SvgTooLarge, SvgDamaged, SvgNestedCompression, SvgNotText> kind;
  friend bool operator==(const SvgDecodeError&, const SvgDecodeError&) = default;
};

struct SvgEntityExpansion {
  friend bool operator==(const SvgEntityExpansion&, const SvgEntityExpansion&) = default;
};
struct SvgEntityMarkup {
  friend bool operator==(const SvgEntityMarkup&, const SvgEntityMarkup&) = default;
};
struct SvgTooDeep {
  std::uint64_t bound = 0;
  friend bool operator==(const SvgTooDeep&, const SvgTooDeep&) = default;
};
struct SvgTooManyAttributes {
  std::uint64_t per_tag = 0;
  friend bool operator==(const SvgTooManyAttributes&, const SvgTooManyAttributes&) = default;
};
struct SvgStyleSheetError {
  std::string message;
  friend bool operator==(const SvgStyleSheetError&, const SvgStyleSheetError&) = default;
};
struct SvgInvalidXml {
  std::string message;
  friend bool operator==(const SvgInvalidXml&, const SvgInvalidXml&) = default;
};
struct SvgInvalidTree {
  std::string message;
  friend bool operator==(const SvgInvalidTree&, const SvgInvalidTree&) = default;
};

struct SvgLoadError {
  std::variant<SvgDecodeError, SvgEntityExpansion, SvgEntityMarkup, SvgTooDeep,
               SvgTooManyAttributes, SvgStyleSheetError, SvgInvalidXml, SvgInvalidTree>
      kind;
  friend bool operator==(const SvgLoadError&, const SvgLoadError&) = default;
};

void svg_decode_error_text(const SvgDecodeError& error, std::string& sink);
void svg_load_error_text(const SvgLoadError& error, std::string& sink);
std::string to_text(const SvgDecodeError& error);
std::string to_text(const SvgLoadError& error);

}  // namespace tessaphon::svg
