#include "tessaphon/svg/svg_errors.hpp"

#include <fmt/format.h>

namespace tessaphon::svg {

void svg_decode_error_text(const SvgDecodeError& error, std::string& sink) {
  struct Writer {
    std::string& out;
    void operator()(const SvgTooLarge& e) const {
      out += fmt::format("the SVG is larger than the {} byte limit", e.limit);
    }
    void operator()(const SvgDamaged& e) const {
      out += "the compressed SVG is damaged: ";
      out += e.message;
    }
    void operator()(const SvgNestedCompression& e) const {
      out += fmt::format(
          "the compressed SVG holds another compressed file, not UTF-8 SVG text ({} decoded bytes)",
          e.decoded_bytes);
    }
    void operator()(const SvgNotText&) const { out += "the SVG is not UTF-8, UTF-16 or ISO 8859-1"; }
  };
  std::visit(Writer{sink}, error.kind);
}

void svg_load_error_text(const SvgLoadError& error, std::string& sink) {
  struct Writer {
    std::string& out;
    void operator()(const SvgDecodeError& e) const { svg_decode_error_text(e, out); }
    void operator()(const SvgEntityExpansion&) const {
      out += "the SVG's entities expand to too much text";
    }
    void operator()(const SvgEntityMarkup&) const {
      out += "the SVG's document type declares an entity holding markup, which isn't supported";
    }
    void operator()(const SvgTooDeep& e) const {
      out += fmt::format("the SVG's elements are nested more than {} levels deep", e.bound);
    }
    void operator()(const SvgTooManyAttributes& e) const {
      out += fmt::format(
          "an element of the SVG has more than {} attributes, or its elements have too many in all",
          e.per_tag);
    }
    void operator()(const SvgStyleSheetError& e) const {
      out += "the SVG's style sheet can't be checked: ";
      out += e.message;
    }
    void operator()(const SvgInvalidXml& e) const {
      out += "invalid SVG: ";
      out += e.message;
    }
    void operator()(const SvgInvalidTree& e) const {
      out += "invalid SVG: ";
      out += e.message;
    }
  };
  std::visit(Writer{sink}, error.kind);
}

std::string to_text(const SvgDecodeError& error) {
  std::string text;
  svg_decode_error_text(error, text);
  return text;
}

std::string to_text(const SvgLoadError& error) {
  std::string text;
  svg_load_error_text(error, text);
  return text;
}

}  // namespace tessaphon::svg
