#pragma once
// Guarded SVG loading: bytes to a drawable tree, only after every limit has passed. The renderer
// never reads the caller's bytes; it gets text written afresh from the checked tree, without a
// document type, embedded or filter images, inclusions or any base location, so nothing outside
// that text is ever read.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/svg/svg_errors.hpp"
#include "tessaphon/svg/svg_guard_model.hpp"
#include "tessaphon/xml/xml_reader.hpp"

namespace tessaphon::svg {

struct SvgTreeOptions {
  std::optional<std::string> style_sheet;  // applied after the document's own sheets
};

// A loaded drawing: the renderer's handle, the guard's model of it and its document size.
class SvgTree {
 public:
  struct Parts;
  explicit SvgTree(std::unique_ptr<Parts> parts);
  SvgTree(SvgTree&&) noexcept;
  SvgTree& operator=(SvgTree&&) noexcept;
  ~SvgTree();

  float width() const;
  float height() const;
  const GuardModel& model() const;
  // The text the renderer was given.
  const std::string& renderer_text() const;
  const Parts& parts() const { return *parts_; }

 private:
  std::unique_ptr<Parts> parts_;
};

// The pre-scan, the XML read and the document walk; the parsed root element.
std::expected<xml::XmlElement, SvgLoadError> parse_guarded(std::string_view text,
                                                           const SvgLimits& limits);

std::expected<SvgTree, SvgLoadError> build_svg_tree(const xml::XmlElement& root,
                                                    const SvgTreeOptions& options);

std::expected<SvgTree, SvgLoadError> load_svg(std::string_view bytes, const SvgLimits& limits,
                                              const SvgTreeOptions& options);

// The checked tree written as text for the renderer.
std::string renderer_text_of(const xml::XmlElement& root);

}  // namespace tessaphon::svg
