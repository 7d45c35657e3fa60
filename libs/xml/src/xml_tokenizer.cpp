#include "xml_tokenizer.hpp"

namespace tessaphon::xml {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes that end a tag or attribute name; everything else, UTF-8 included, may be part of one.
bool ends_name(char c) {
  return is_space(c) || c == '/' || c == '>' || c == '<' || c == '=' || c == '"' || c == '\'';
}

bool can_start_name(char c) {
  return !ends_name(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.' && c != '!' &&
         c != '?' && c != '&' && c != ';';
}

std::size_t name_end(std::string_view s, std::size_t from) {
  while (from < s.size() && !ends_name(s[from])) ++from;
  return from;
}

// Offset of the quote that closes the quoted run opening at `from`, or npos.
std::size_t closing_quote(std::string_view s, std::size_t from) {
  return s.find(s[from], from + 1);
}

std::unexpected<XmlSyntaxError> fail(std::size_t position, std::string message) {
  return std::unexpected(XmlSyntaxError{position, std::move(message)});
}

}  // namespace

std::expected<XmlEvent, XmlSyntaxError> XmlTokenizer::next() {
  if (pos_ >= input_.size()) return XmlEvent{XmlEventKind::EndOfInput, input_.size(), {}, {}, 0};
  if (input_[pos_] == '<') return markup();
  if (input_[pos_] == '&') {
    // A reference runs to a semicolon that comes before the next "&" or "<"; an ampersand
    // without one is plain text.
    const std::size_t stop = input_.find_first_of(";&<", pos_ + 1);
    if (stop != std::string_view::npos && input_[stop] == ';') {
      XmlEvent event{XmlEventKind::Reference, pos_, input_.substr(pos_ + 1, stop - pos_ - 1), {},
                     0};
      pos_ = stop + 1;
      return event;
    }
  }
  return text();
}

XmlEvent XmlTokenizer::text() {
  const std::size_t start = pos_;
  std::size_t at = pos_;
  for (;;) {
    at = input_.find_first_of("<&", at);
    if (at == std::string_view::npos) {
      at = input_.size();
      break;
    }
    if (input_[at] == '<') break;
    const std::size_t stop = input_.find_first_of(";&<", at + 1);
    if (stop != std::string_view::npos && input_[stop] == ';') break;  // a reference starts here
    if (stop == std::string_view::npos) {
      at = input_.size();
      break;
    }
    at = stop;
  }
  pos_ = at;
  return XmlEvent{XmlEventKind::Text, start, {}, input_.substr(start, at - start), 0};
}

std::expected<XmlEvent, XmlSyntaxError> XmlTokenizer::markup() {
  const std::string_view rest = input_.substr(pos_);
  const std::size_t start = pos_;
  if (rest.starts_with("<!--")) {
    const std::size_t end = input_.find("-->", start + 4);
    if (end == std::string_view::npos) return fail(start, "a comment is not closed");
    pos_ = end + 3;
    return XmlEvent{XmlEventKind::Comment, start, {}, input_.substr(start + 4, end - start - 4), 0};
  }
  if (rest.starts_with("<![CDATA[")) {
    const std::size_t end = input_.find("]]>", start + 9);
    if (end == std::string_view::npos) return fail(start, "a CDATA section is not closed");
    pos_ = end + 3;
    return XmlEvent{XmlEventKind::CData, start, {}, input_.substr(start + 9, end - start - 9), 0};
  }
  if (rest.starts_with("<!DOCTYPE")) return doctype();
  if (rest.starts_with("<!")) return fail(start, "unknown markup declaration");
  if (rest.starts_with("<?")) {
    const std::size_t target_end = name_end(input_, start + 2);
    const std::size_t end = input_.find("?>", start + 2);
    if (end == std::string_view::npos) return fail(start, "a processing instruction is not closed");
    if (target_end == start + 2 || !can_start_name(input_[start + 2]))
      return fail(start, "a processing instruction has no target");
    const std::size_t target_length = std::min(target_end, end) - (start + 2);
    const std::string_view body = input_.substr(start + 2, end - start - 2);
    pos_ = end + 2;
    const bool declaration = body.substr(0, target_length) == "xml";
    return XmlEvent{declaration ? XmlEventKind::XmlDeclaration : XmlEventKind::ProcessingInstruction,
                    start, {}, body, target_length};
  }
  if (rest.starts_with("</")) return end_tag();
  return start_tag();
}

std::expected<XmlEvent, XmlSyntaxError> XmlTokenizer::start_tag() {
  const std::size_t start = pos_;
  if (start + 1 >= input_.size() || !can_start_name(input_[start + 1]))
    return fail(start, "a start tag has no valid name");
  const std::size_t name_stop = name_end(input_, start + 1);
  std::size_t at = name_stop;
  while (at < input_.size()) {
    const char c = input_[at];
    if (c == '"' || c == '\'') {
      at = closing_quote(input_, at);
      if (at == std::string_view::npos) break;
      ++at;
    } else if (c == '>') {
      const bool empty = input_[at - 1] == '/' && at - 1 >= name_stop;
      const std::size_t region_end = empty ? at - 1 : at;
      pos_ = at + 1;
      return XmlEvent{empty ? XmlEventKind::EmptyElementTag : XmlEventKind::StartTag, start,
                      input_.substr(start + 1, name_stop - start - 1),
                      input_.substr(name_stop, region_end - name_stop), 0};
    } else if (c == '<') {
      return fail(at, "a start tag is not closed before the next tag");
    } else {
      ++at;
    }
  }
  return fail(start, "a start tag is not closed");
}

std::expected<XmlEvent, XmlSyntaxError> XmlTokenizer::end_tag() {
  const std::size_t start = pos_;
  const std::size_t close = input_.find('>', start + 2);
  if (close == std::string_view::npos) return fail(start, "an end tag is not closed");
  std::string_view name = input_.substr(start + 2, close - start - 2);
  while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
  if (name.empty() || !can_start_name(name.front()) || name_end(name, 0) != name.size())
    return fail(start, "an end tag has no valid name");
  pos_ = close + 1;
  return XmlEvent{XmlEventKind::EndTag, start, name, {}, 0};
}

std::expected<XmlEvent, XmlSyntaxError> XmlTokenizer::doctype() {
  const std::size_t start = pos_;
  const std::size_t content = start + 9;
  bool in_subset = false;
  std::size_t at = content;
  while (at < input_.size()) {
    const char c = input_[at];
    if (c == '"' || c == '\'') {
      at = closing_quote(input_, at);
      if (at == std::string_view::npos) break;
    } else if (in_subset && input_.substr(at).starts_with("<!--")) {
      at = input_.find("-->", at + 4);
      if (at == std::string_view::npos) break;
      at += 2;
    } else if (c == '[') {
      in_subset = true;
    } else if (c == ']') {
      in_subset = false;
    } else if (c == '>' && !in_subset) {
      pos_ = at + 1;
      return XmlEvent{XmlEventKind::Doctype, start, {}, input_.substr(content, at - content), 0};
    }
    ++at;
  }
  return fail(start, "a document type declaration is not closed");
}

void XmlAttributeReader::skip_item() {
  while (pos_ < region_.size() && !is_space(region_[pos_])) {
    if (region_[pos_] == '"' || region_[pos_] == '\'') {
      const std::size_t close = closing_quote(region_, pos_);
      pos_ = close == std::string_view::npos ? region_.size() : close + 1;
    } else {
      ++pos_;
    }
  }
}

std::optional<std::expected<XmlRawAttribute, std::string>> XmlAttributeReader::next() {
  const std::size_t before = pos_;
  while (pos_ < region_.size() && is_space(region_[pos_])) ++pos_;
  if (pos_ >= region_.size()) return std::nullopt;
  const bool separated = first_ || pos_ > before;
  first_ = false;

  const std::size_t name_start = pos_;
  if (!can_start_name(region_[pos_])) {
    skip_item();
    return std::unexpected(std::string("an attribute name is expected"));
  }
  pos_ = name_end(region_, pos_);
  const std::string_view name = region_.substr(name_start, pos_ - name_start);
  while (pos_ < region_.size() && is_space(region_[pos_])) ++pos_;
  if (pos_ >= region_.size() || region_[pos_] != '=')
    return std::unexpected(std::string("an attribute has no value"));
  ++pos_;
  while (pos_ < region_.size() && is_space(region_[pos_])) ++pos_;
  if (pos_ >= region_.size() || (region_[pos_] != '"' && region_[pos_] != '\'')) {
    skip_item();
    return std::unexpected(std::string("an attribute value is not quoted"));
  }
  const std::size_t close = closing_quote(region_, pos_);
  if (close == std::string_view::npos) {
    pos_ = region_.size();
    return std::unexpected(std::string("an attribute value is not closed"));
  }
  const std::string_view value = region_.substr(pos_ + 1, close - pos_ - 1);
  pos_ = close + 1;
  if (value.find('<') != std::string_view::npos)
    return std::unexpected(std::string("an attribute value holds \"<\""));
  if (!separated)
    return std::unexpected(std::string("attributes are not separated by white space"));
  return XmlRawAttribute{name, value};
}

}  // namespace tessaphon::xml
