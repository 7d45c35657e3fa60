#include "tessaphon/xml/xml_reader.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>

#include "tessaphon/base/utf8.hpp"
#include "xml_input.hpp"
#include "xml_text.hpp"
#include "xml_tokenizer.hpp"

namespace tessaphon::xml {

std::string_view to_text(XmlReadErrorKind kind) {
  switch (kind) {
    case XmlReadErrorKind::InputTooLarge: return "InputTooLarge";
    case XmlReadErrorKind::TooDeep: return "TooDeep";
    case XmlReadErrorKind::TooManyNodes: return "TooManyNodes";
    case XmlReadErrorKind::TooManyElements: return "TooManyElements";
    case XmlReadErrorKind::TooManyAttributes: return "TooManyAttributes";
    case XmlReadErrorKind::TooManyAttributesInTotal: return "TooManyAttributesInTotal";
    case XmlReadErrorKind::DoctypeForbidden: return "DoctypeForbidden";
    case XmlReadErrorKind::EntityForbidden: return "EntityForbidden";
    case XmlReadErrorKind::InvalidUtf8: return "InvalidUtf8";
    case XmlReadErrorKind::Malformed: return "Malformed";
    case XmlReadErrorKind::NoRootElement: return "NoRootElement";
  }
  return {};
}

namespace {

using Failure = std::unexpected<XmlReadError>;

constexpr std::string_view kXmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";
// Namespace identities: a stack position, or one of these two.
constexpr std::uint64_t kNoNamespace = UINT64_MAX;
constexpr std::uint64_t kXmlNamespace = UINT64_MAX - 1;

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

Failure limit_error(XmlReadErrorKind kind, std::uint64_t limit) {
  return Failure(XmlReadError{kind, limit, 0, {}});
}

Failure malformed(std::uint64_t position, std::string message) {
  return Failure(XmlReadError{XmlReadErrorKind::Malformed, 0, position, std::move(message)});
}

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_reference_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '#' || c == '-' || c == '.' || c == ':' || c == '_';
}

bool is_namespace_declaration(std::string_view name) {
  return name == "xmlns" || name.starts_with("xmlns:");
}

struct OpenName {
  std::string_view raw;
  std::size_t namespaces_before = 0;
};

struct NamespaceDeclaration {
  std::string prefix;
  std::string uri;
  std::uint64_t identity = 0;
};

// The attribute names of one start tag so far, raw and expanded. Hash sets keep the duplicate
// checks linear however many attributes a profile allows.
struct SeenAttributes {
  std::unordered_set<std::string_view> names;
  std::unordered_set<std::string> expanded;
};

class TreeBuilder {
 public:
  TreeBuilder(const XmlReadOptions& options, std::string_view text)
      : options_(options), tokens_(text) {}

  std::expected<XmlElement, XmlReadError> run();

 private:
  std::expected<void, XmlReadError> handle(const XmlEvent& event);
  // A start tag, in steps: may an element start here, the namespaces it declares, its name and
  // attributes, then the element opened under the document's limits.
  std::expected<void, XmlReadError> start(const XmlEvent& event);
  std::expected<void, XmlReadError> check_new_start(std::uint64_t at);
  std::expected<void, XmlReadError> declare_namespaces(const XmlEvent& event);
  std::expected<void, XmlReadError> read_attributes(const XmlEvent& event,
                                                    XmlElement& element) const;
  std::expected<void, XmlReadError> check_attribute_name(std::string_view raw_name,
                                                         bool declaration, std::uint64_t at,
                                                         SeenAttributes& seen) const;
  std::expected<void, XmlReadError> open_element(XmlElement element, std::uint64_t at);
  std::expected<void, XmlReadError> end_innermost();
  std::expected<void, XmlReadError> apply_end();
  std::expected<void, XmlReadError> add_text(std::string text);
  std::expected<void, XmlReadError> add_node(XmlNode node);
  std::expected<void, XmlReadError> count_node();

  // The bytes as UTF-8 text: a failure under `strict`, repaired otherwise.
  std::expected<std::string, XmlReadError> utf8(std::string_view bytes,
                                                std::uint64_t position) const;
  std::expected<std::string, XmlReadError> attribute_value(std::string_view raw,
                                                           std::uint64_t position) const;
  std::uint64_t namespace_of_prefix(std::string_view prefix) const;

  bool checks_end_names() const { return options_.strict || options_.check_end_names; }
  bool outside_root() const { return names_.empty(); }
  bool finished() const { return !options_.strict && root_.has_value(); }

  const XmlReadOptions& options_;
  XmlTokenizer tokens_;
  std::vector<XmlElement> open_;
  std::vector<OpenName> names_;
  std::vector<NamespaceDeclaration> namespaces_;
  std::optional<XmlElement> root_;
  bool root_seen_ = false;
  bool pending_end_ = false;
  std::uint64_t nodes_ = 0;
  std::uint64_t start_tags_ = 0;
  std::uint64_t kept_attributes_ = 0;
};

std::expected<std::string, XmlReadError> TreeBuilder::utf8(std::string_view bytes,
                                                           std::uint64_t position) const {
  if (const auto bad = first_invalid_utf8(bytes)) {
    if (options_.strict)
      return Failure(
          XmlReadError{XmlReadErrorKind::InvalidUtf8, 0, add_saturating(position, *bad), {}});
    return base::to_utf8_lossy(bytes);
  }
  return std::string(bytes);
}

std::expected<std::string, XmlReadError> TreeBuilder::attribute_value(
    std::string_view raw, std::uint64_t position) const {
  auto checked = utf8(raw, position);
  if (!checked) return Failure(checked.error());
  const std::string& s = *checked;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\t' || c == '\n') {
      out.push_back(' ');
      ++i;
    } else if (c == '\r') {
      out.push_back(' ');
      i += (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
    } else if (c == '&') {
      std::size_t j = i + 1;
      while (j < s.size() && is_reference_name_char(s[j])) ++j;
      if (j == i + 1 || j >= s.size() || s[j] != ';') {
        out.push_back('&');
        ++i;
        continue;
      }
      const std::string_view name = std::string_view(s).substr(i + 1, j - i - 1);
      if (const auto resolved = resolve_xml_reference(name)) {
        base::append_utf8(out, *resolved);
      } else if (options_.entity_policy == EntityPolicy::KeepLiteral) {
        out.append(s, i, j + 1 - i);
      } else if (options_.entity_policy == EntityPolicy::Reject) {
        return Failure(
            XmlReadError{XmlReadErrorKind::EntityForbidden, 0, position, std::string(name)});
      }
      i = j + 1;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

std::uint64_t TreeBuilder::namespace_of_prefix(std::string_view prefix) const {
  if (prefix == "xml") return kXmlNamespace;
  for (auto it = namespaces_.rbegin(); it != namespaces_.rend(); ++it)
    if (it->prefix == prefix) return it->identity;
  return kNoNamespace;
}

std::expected<void, XmlReadError> TreeBuilder::count_node() {
  nodes_ = add_saturating(nodes_, 1);
  if (nodes_ > options_.max_nodes) return limit_error(XmlReadErrorKind::TooManyNodes,
                                                      options_.max_nodes);
  return {};
}

std::expected<void, XmlReadError> TreeBuilder::add_node(XmlNode node) {
  if (open_.empty()) return {};
  if (auto counted = count_node(); !counted) return counted;
  open_.back().children.push_back(std::move(node));
  return {};
}

std::expected<void, XmlReadError> TreeBuilder::add_text(std::string text) {
  if (open_.empty()) return {};
  auto& children = open_.back().children;
  if (!children.empty()) {
    if (auto* last = std::get_if<XmlText>(&children.back().value)) {
      last->text += text;
      return {};
    }
  }
  return add_node(XmlNode{XmlText{std::move(text)}});
}

std::expected<void, XmlReadError> TreeBuilder::apply_end() {
  if (open_.empty()) return {};
  XmlElement& element = open_.back();
  if (options_.drop_whitespace_text) {
    auto& children = element.children;
    const auto is_element = [](const XmlNode& n) {
      return std::holds_alternative<XmlElement>(n.value);
    };
    const auto is_blank_text = [](const XmlNode& n) {
      const auto* text = std::get_if<XmlText>(&n.value);
      return text && base::trim_unicode_whitespace(text->text).empty();
    };
    const auto is_text = [](const XmlNode& n) { return std::holds_alternative<XmlText>(n.value); };
    const bool all_text_blank = std::ranges::all_of(
        children, [&](const XmlNode& n) { return !is_text(n) || is_blank_text(n); });
    if (all_text_blank && std::ranges::any_of(children, is_element)) {
      const auto removed = static_cast<std::uint64_t>(std::erase_if(children, is_text));
      nodes_ = nodes_ > removed ? nodes_ - removed : 0;
    }
  }
  if (auto counted = count_node(); !counted) return counted;
  XmlElement done = std::move(open_.back());
  open_.pop_back();
  if (open_.empty()) root_ = std::move(done);
  else open_.back().children.push_back(XmlNode{std::move(done)});
  return {};
}

std::expected<void, XmlReadError> TreeBuilder::end_innermost() {
  if (!names_.empty()) {
    namespaces_.resize(names_.back().namespaces_before);
    names_.pop_back();
  }
  return apply_end();
}

std::expected<void, XmlReadError> TreeBuilder::check_new_start(std::uint64_t at) {
  if (options_.strict && outside_root() && root_seen_)
    return malformed(at, "more than one root element");
  root_seen_ = true;
  if (names_.size() >= options_.max_depth)
    return limit_error(XmlReadErrorKind::TooDeep, options_.max_depth);
  return {};
}

std::expected<void, XmlReadError> TreeBuilder::declare_namespaces(const XmlEvent& event) {
  const std::uint64_t at = event.position;
  XmlAttributeReader reader(event.body);
  for (std::uint64_t looked = 0; looked < options_.max_attributes_per_element; ++looked) {
    const auto item = reader.next();
    if (!item) break;
    if (!*item) continue;
    const std::string_view name = (*item)->name;
    if (!is_namespace_declaration(name)) continue;
    const std::string_view prefix_bytes = name == "xmlns" ? std::string_view{} : name.substr(6);
    auto prefix = utf8(prefix_bytes, at);
    if (!prefix) return Failure(prefix.error());
    auto uri = attribute_value((*item)->value, at);
    if (!uri) return Failure(uri.error());
    std::uint64_t identity = namespaces_.size();
    if (*uri == kXmlNamespaceUri) {
      identity = kXmlNamespace;
    } else {
      for (const auto& declared : namespaces_)
        if (declared.uri == *uri) {
          identity = declared.identity;
          break;
        }
    }
    namespaces_.push_back({std::move(*prefix), std::move(*uri), identity});
  }
  if (namespaces_.size() > options_.max_attributes_per_element)
    return limit_error(XmlReadErrorKind::TooManyAttributes, options_.max_attributes_per_element);
  return {};
}

std::expected<void, XmlReadError> TreeBuilder::check_attribute_name(std::string_view raw_name,
                                                                    bool declaration,
                                                                    std::uint64_t at,
                                                                    SeenAttributes& seen) const {
  if (auto bad = first_invalid_utf8(raw_name))
    return Failure(XmlReadError{XmlReadErrorKind::InvalidUtf8, 0, add_saturating(at, *bad), {}});
  if (!seen.names.insert(raw_name).second)
    return malformed(at, "duplicate attribute `" + std::string(raw_name) + "`");
  if (declaration) return {};
  std::uint64_t ns = kNoNamespace;
  std::string_view local = raw_name;
  if (const auto colon = raw_name.find(':'); colon != std::string_view::npos) {
    ns = namespace_of_prefix(raw_name.substr(0, colon));
    if (ns != kNoNamespace) local = raw_name.substr(colon + 1);
  }
  // The identity in fixed width, then the local name: equal keys mean equal pairs.
  std::string key(sizeof ns, '\0');
  std::memcpy(key.data(), &ns, sizeof ns);
  key += local;
  if (!seen.expanded.insert(std::move(key)).second)
    return malformed(at, "duplicate expanded attribute `" + std::string(raw_name) + "`");
  return {};
}

std::expected<void, XmlReadError> TreeBuilder::read_attributes(const XmlEvent& event,
                                                               XmlElement& element) const {
  const std::uint64_t at = event.position;
  SeenAttributes seen;
  XmlAttributeReader reader(event.body);
  std::uint64_t items = 0;
  while (auto item = reader.next()) {
    items = add_saturating(items, 1);
    if (items > options_.max_attributes_per_element)
      return limit_error(XmlReadErrorKind::TooManyAttributes,
                         options_.max_attributes_per_element);
    if (!*item) {
      if (options_.strict) return malformed(at, std::move(item->error()));
      continue;
    }
    const std::string_view raw_name = (*item)->name;
    const bool declaration = is_namespace_declaration(raw_name);
    if (options_.strict) {
      if (auto checked = check_attribute_name(raw_name, declaration, at, seen); !checked)
        return checked;
    }
    if (declaration && !options_.keep_namespace_declarations) continue;
    auto attribute_name = utf8(raw_name, at);
    if (!attribute_name) return Failure(attribute_name.error());
    auto value = attribute_value((*item)->value, at);
    if (!value) return Failure(value.error());
    element.attributes.push_back({std::move(*attribute_name), std::move(*value)});
  }
  return {};
}

std::expected<void, XmlReadError> TreeBuilder::open_element(XmlElement element,
                                                            std::uint64_t at) {
  if (root_) return malformed(at, "more than one root element");
  start_tags_ = add_saturating(start_tags_, 1);
  if (start_tags_ > options_.max_elements)
    return limit_error(XmlReadErrorKind::TooManyElements, options_.max_elements);
  kept_attributes_ = add_saturating(kept_attributes_, element.attributes.size());
  if (kept_attributes_ > options_.max_attributes_total)
    return limit_error(XmlReadErrorKind::TooManyAttributesInTotal,
                       options_.max_attributes_total);
  open_.push_back(std::move(element));
  return {};
}

std::expected<void, XmlReadError> TreeBuilder::start(const XmlEvent& event) {
  const std::uint64_t at = event.position;
  if (auto allowed = check_new_start(at); !allowed) return allowed;
  const std::size_t namespaces_before = namespaces_.size();
  if (options_.strict) {
    if (auto declared = declare_namespaces(event); !declared) return declared;
  }
  auto name = utf8(event.name, at);
  if (!name) return Failure(name.error());
  XmlElement element(std::move(*name));
  if (auto read = read_attributes(event, element); !read) return read;
  names_.push_back({event.name, namespaces_before});
  return open_element(std::move(element), at);
}

std::expected<void, XmlReadError> TreeBuilder::handle(const XmlEvent& event) {
  const std::uint64_t at = event.position;
  switch (event.kind) {
    case XmlEventKind::StartTag:
      return start(event);
    case XmlEventKind::EmptyElementTag: {
      auto started = start(event);
      if (started) pending_end_ = true;
      return started;
    }
    case XmlEventKind::EndTag:
      if (names_.empty()) {
        if (checks_end_names()) return malformed(at, "an end tag has no start tag");
        return {};
      }
      if (checks_end_names() && event.name != names_.back().raw)
        return malformed(at, "the end tag `" + base::to_utf8_lossy(event.name) +
                                 "` does not match its start tag");
      return end_innermost();
    case XmlEventKind::Text: {
      if (event.body.empty()) return {};
      if (options_.strict && outside_root() &&
          !std::ranges::all_of(event.body, is_blank_byte))
        return malformed(at, "text outside the root element");
      auto text = utf8(event.body, at);
      if (!text) return Failure(text.error());
      return add_text(normalize_line_ends(*text));
    }
    case XmlEventKind::CData: {
      if (options_.strict && outside_root()) return malformed(at, "text outside the root element");
      auto text = utf8(event.body, at);
      if (!text) return Failure(text.error());
      if (options_.keep_cdata) return add_node(XmlNode{XmlCData{normalize_line_ends(*text)}});
      return add_text(normalize_line_ends(*text));
    }
    case XmlEventKind::Comment: {
      auto text = utf8(event.body, at);
      if (!text) return Failure(text.error());
      if (!options_.keep_comments) return {};
      return add_node(XmlNode{XmlComment{std::move(*text)}});
    }
    case XmlEventKind::ProcessingInstruction: {
      auto target = utf8(event.body.substr(0, event.target_length), at);
      if (!target) return Failure(target.error());
      std::string_view rest = event.body.substr(event.target_length);
      std::size_t skipped = 0;
      while (skipped < rest.size()) {
        std::size_t next = skipped;
        const char32_t cp = base::decode_utf8(rest, next);
        if (!base::is_unicode_whitespace(cp)) break;
        skipped = next;
      }
      auto content = utf8(rest.substr(skipped), at);
      if (!content) return Failure(content.error());
      if (!options_.keep_processing_instructions) return {};
      return add_node(
          XmlNode{XmlProcessingInstruction{std::move(*target), std::move(*content)}});
    }
    case XmlEventKind::XmlDeclaration:
      return {};
    case XmlEventKind::Doctype:
      if (options_.doctype_policy == DoctypePolicy::Reject ||
          (options_.doctype_policy == DoctypePolicy::RejectInternalSubset &&
           event.body.find('[') != std::string_view::npos))
        return Failure(XmlReadError{XmlReadErrorKind::DoctypeForbidden, 0, 0, {}});
      return {};
    case XmlEventKind::Reference: {
      if (options_.strict && outside_root()) return malformed(at, "text outside the root element");
      auto name = utf8(event.name, at);
      if (!name) return Failure(name.error());
      if (const auto resolved = resolve_xml_reference(*name)) {
        std::string text;
        base::append_utf8(text, *resolved);
        return add_text(std::move(text));
      }
      switch (options_.entity_policy) {
        case EntityPolicy::Drop: return {};
        case EntityPolicy::KeepLiteral: return add_text("&" + *name + ";");
        case EntityPolicy::Reject:
          return Failure(
              XmlReadError{XmlReadErrorKind::EntityForbidden, 0, at, std::move(*name)});
      }
      return {};
    }
    case XmlEventKind::EndOfInput:
      break;
  }
  return {};
}

std::expected<XmlElement, XmlReadError> TreeBuilder::run() {
  for (;;) {
    if (pending_end_) {
      pending_end_ = false;
      if (auto ended = end_innermost(); !ended) return Failure(ended.error());
      if (finished()) return std::move(*root_);
      continue;
    }
    auto event = tokens_.next();
    if (!event) return malformed(event.error().position, std::move(event.error().message));
    if (event->kind == XmlEventKind::EndOfInput) {
      if (checks_end_names() && !names_.empty())
        return malformed(event->position, "an element is not closed");
      while (!open_.empty())
        if (auto ended = end_innermost(); !ended) return Failure(ended.error());
      if (!root_) return Failure(XmlReadError{XmlReadErrorKind::NoRootElement, 0, 0, {}});
      return std::move(*root_);
    }
    const bool was_end = event->kind == XmlEventKind::EndTag;
    if (auto handled = handle(*event); !handled) return Failure(handled.error());
    if (was_end && finished()) return std::move(*root_);
  }
}

}  // namespace

std::expected<XmlElement, XmlReadError> read_xml_document(const XmlReadOptions& options,
                                                          std::string_view bytes) {
  if (bytes.size() > options.max_input_bytes)
    return limit_error(XmlReadErrorKind::InputTooLarge, options.max_input_bytes);
  if (doctype_refused(bytes, options.doctype_policy))
    return Failure(XmlReadError{XmlReadErrorKind::DoctypeForbidden, 0, 0, {}});
  DecodedInput input;
  decode_xml_input(bytes, input);
  return TreeBuilder(options, input.text).run();
}

}  // namespace tessaphon::xml
