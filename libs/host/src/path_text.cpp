#include "tessaphon/host/path_text.hpp"

#include <algorithm>
#include <vector>

#include "code_pages.hpp"
#include "tessaphon/base/utf8.hpp"

namespace tessaphon::host {

std::string_view to_text(PathProblem problem) {
  switch (problem) {
    case PathProblem::OnAnotherComputer: return "the path is on another computer";
    case PathProblem::NamesDevice: return "the path names a device, not a file";
    case PathProblem::NotFilePath: return "the link is not a file path";
    case PathProblem::NotValid: return "the path is not valid";
  }
  return {};
}

namespace {

using Problem = std::unexpected<PathProblem>;

enum class PrefixKind { Relative, Rooted, DriveRelative, DriveAbsolute, VerbatimDisk, Unc };

struct ParsedPath {
  PrefixKind kind = PrefixKind::Relative;
  char letter = 0;
  std::string server;
  std::string share;
  bool verbatim = false;
  std::vector<std::string> components;
};

bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return base::ascii_lower(a) == base::ascii_lower(b);
}

bool is_forbidden(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x2215 || c == 0x29F5 || c == 0xFF0F ||
         c == 0xFF3C;
}

bool has_forbidden_character(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();)
    if (is_forbidden(base::decode_utf8(text, pos))) return true;
  return false;
}

bool only_dots_and_spaces(std::string_view s) {
  return std::ranges::all_of(s, [](char c) { return c == '.' || c == ' '; });
}

// Schemes that make a text a link rather than a path (every "ms-" scheme too).
constexpr std::string_view kLinkSchemes[] = {
    "ws",    "ftp",   "jar",    "smb",      "sms",       "ssh",        "tel",
    "wss",   "blob",  "data",   "file",     "ftps",      "http",       "news",
    "nntp",  "sftp",  "about",  "https",    "shell",     "mailto",     "webdav",
    "vbscript", "search-ms", "javascript", "view-source"};

bool is_link_scheme(std::string_view lowered) {
  if (lowered.starts_with("ms-")) return true;
  return std::ranges::find(kLinkSchemes, lowered) != std::end(kLinkSchemes);
}

// Percent-decoding of a link body. Runs of escaped bytes that are not UTF-8 are read as
// Windows-1252, as links written by older programs are.
std::string percent_decode(std::string_view body) {
  std::string out;
  std::string run;
  auto flush = [&] {
    if (run.empty()) return;
    if (base::is_valid_utf8(run)) {
      out += run;
    } else {
      for (const char b : run) base::append_utf8(out, ansi_code_page_char(1252, std::uint8_t(b)));
    }
    run.clear();
  };
  for (std::size_t i = 0; i < body.size();) {
    if (body[i] == '%' && i + 2 < body.size() && is_hex(body[i + 1]) && is_hex(body[i + 2])) {
      run.push_back(static_cast<char>(hex_value(body[i + 1]) * 16 + hex_value(body[i + 2])));
      i += 3;
    } else {
      flush();
      out.push_back(body[i]);
      ++i;
    }
  }
  flush();
  return out;
}

// A "file:" link turned into a path text; other texts pass unchanged.
std::expected<std::string, PathProblem> unwrap_file_link(std::string_view text) {
  if (text.size() < 5 || !equals_ignoring_case(text.substr(0, 5), "file:"))
    return std::string(text);
  std::string_view body = text.substr(5);
  body = body.substr(0, body.find_first_of("?#"));
  std::string path = percent_decode(body);
  if (path.empty() || has_forbidden_character(path)) return Problem(PathProblem::NotValid);

  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    std::size_t host_end = 2;
    while (host_end < path.size() && !is_separator(path[host_end])) ++host_end;
    const std::string_view host = std::string_view(path).substr(2, host_end - 2);
    const std::string rest = path.substr(host_end);
    if (host.size() == 2 && is_ascii_letter(host[0]) && (host[1] == ':' || host[1] == '|'))
      return std::string(1, host[0]) + ":" + rest;
    if (!host.empty() && !equals_ignoring_case(host, "localhost"))
      return Problem(PathProblem::OnAnotherComputer);
    if (rest.empty()) return Problem(PathProblem::NotValid);
    path = rest;
  }
  // "/C|/x" and "/C:" name a drive.
  if (path.size() >= 3 && is_separator(path[0]) && is_ascii_letter(path[1]) &&
      (path[2] == ':' || path[2] == '|') && (path.size() == 3 || is_separator(path[3])))
    return std::string(1, path[1]) + ":" + path.substr(3);
  return path;
}

// Refuses texts that are links with a scheme or name a device before a ":".
std::optional<PathProblem> scheme_problem(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2 || !is_ascii_letter(text[0])) return std::nullopt;
  const std::string_view candidate = text.substr(0, colon);
  const bool scheme_like = std::ranges::all_of(candidate, [](char c) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
  if (!scheme_like) return std::nullopt;
  if (is_reserved_device_name(candidate)) return PathProblem::NamesDevice;
  const std::size_t segment_end = text.find_first_of("/\\");
  if (text.substr(0, segment_end).ends_with(':')) return PathProblem::NotFilePath;
  std::size_t at = 0;
  while (at <= candidate.size()) {
    std::size_t plus = candidate.find('+', at);
    if (plus == std::string_view::npos) plus = candidate.size();
    if (is_link_scheme(base::ascii_lower(candidate.substr(at, plus - at))))
      return PathProblem::NotFilePath;
    at = plus + 1;
  }
  return std::nullopt;
}

std::expected<void, PathProblem> split_ordinary(std::string_view text, bool checks,
                                                std::vector<std::string>& out) {
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = at;
    while (end < text.size() && !is_separator(text[end])) ++end;
    const std::string_view piece = text.substr(at, end - at);
    if (!piece.empty()) {
      if (checks && is_reserved_device_name(piece)) return Problem(PathProblem::NamesDevice);
      if (checks && piece != "." && piece != ".." && only_dots_and_spaces(piece))
        return Problem(PathProblem::NotValid);
      out.emplace_back(piece);
    }
    at = end + 1;
  }
  return {};
}

std::expected<void, PathProblem> split_verbatim(std::string_view text, bool checks,
                                                std::vector<std::string>& out) {
  for (std::size_t at = 0;;) {
    std::size_t end = text.find('\\', at);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    const std::string_view piece = text.substr(at, end - at);
    if (piece.empty()) {
      if (!last) return Problem(PathProblem::NotValid);  // only a trailing "\" may be empty
    } else {
      if (piece == "." || piece == ".." || piece.find('/') != std::string_view::npos)
        return Problem(PathProblem::NotValid);
      if (checks && is_reserved_device_name(piece)) return Problem(PathProblem::NamesDevice);
      if (checks && only_dots_and_spaces(piece)) return Problem(PathProblem::NotValid);
      out.emplace_back(piece);
    }
    if (last) return {};
    at = end + 1;
  }
}

// Server, share and components of a network path; `verbatim` allows only "\" between them.
std::expected<ParsedPath, PathProblem> parse_network(std::string_view rest, bool verbatim,
                                                     bool checks) {
  auto next_separator = [&](std::size_t from) {
    if (verbatim) return std::min(rest.find('\\', from), rest.size());
    while (from < rest.size() && !is_separator(rest[from])) ++from;
    return from;
  };
  ParsedPath p;
  p.kind = PrefixKind::Unc;
  p.verbatim = verbatim;
  const std::size_t server_end = next_separator(0);
  p.server = rest.substr(0, server_end);
  const std::size_t share_start = std::min(server_end + 1, rest.size());
  const std::size_t share_end = next_separator(share_start);
  p.share = rest.substr(share_start, share_end - share_start);
  if (p.server.empty() || p.share.empty()) return Problem(PathProblem::OnAnotherComputer);
  const std::string_view remainder = rest.substr(std::min(share_end + 1, rest.size()));
  auto split = verbatim ? split_verbatim(remainder, checks, p.components)
                        : split_ordinary(remainder, checks, p.components);
  if (!split) return Problem(split.error());
  return p;
}

std::expected<ParsedPath, PathProblem> parse_path(std::string_view text, bool checks) {
  ParsedPath p;
  if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) {
    const std::string_view rest = text.substr(2);
    std::size_t first_end = 0;
    while (first_end < rest.size() && !is_separator(rest[first_end])) ++first_end;
    const std::string_view first = rest.substr(0, first_end);
    if (first != "?" && first != ".") return parse_network(rest, false, checks);
    if (text.starts_with("\\\\?\\")) {
      const std::string_view after = text.substr(4);
      const std::size_t slash = after.find('\\');
      if (slash != std::string_view::npos) {
        const std::string_view part = after.substr(0, slash);
        const std::string_view remainder = after.substr(slash + 1);
        if (part.size() == 2 && is_ascii_letter(part[0]) && part[1] == ':') {
          p.kind = PrefixKind::VerbatimDisk;
          p.letter = part[0];
          p.verbatim = true;
          if (auto split = split_verbatim(remainder, checks, p.components); !split)
            return Problem(split.error());
          return p;
        }
        if (equals_ignoring_case(part, "UNC")) return parse_network(remainder, true, checks);
      }
      return Problem(PathProblem::NamesDevice);
    }
    // "\\.\", "//?/", "//./": only a network path behind "UNC" names no device.
    std::size_t next_start = std::min(first_end + 1, rest.size());
    std::size_t next_end = next_start;
    while (next_end < rest.size() && !is_separator(rest[next_end])) ++next_end;
    if (first_end < rest.size() &&
        equals_ignoring_case(rest.substr(next_start, next_end - next_start), "UNC"))
      return parse_network(rest.substr(std::min(next_end + 1, rest.size())), false, checks);
    return Problem(PathProblem::NamesDevice);
  }
  if (!text.empty() && is_separator(text[0])) {
    if (text.size() >= 3 && text[1] == '?' && text[2] == '?' &&
        (text.size() == 3 || is_separator(text[3])))
      return Problem(PathProblem::NamesDevice);
    p.kind = PrefixKind::Rooted;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':') {
    p.letter = text[0];
    const bool absolute = text.size() >= 3 && is_separator(text[2]);
    p.kind = absolute ? PrefixKind::DriveAbsolute : PrefixKind::DriveRelative;
    text.remove_prefix(absolute ? 3 : 2);
  }
  if (auto split = split_ordinary(text, checks, p.components); !split)
    return Problem(split.error());
  return p;
}

// `path` continued from `base` by the kind of `path`.
ParsedPath combine(const ParsedPath& path, const ParsedPath& base) {
  auto from_base = [&](bool drop_last_of_base) {
    ParsedPath out = base;
    if (drop_last_of_base && !out.components.empty()) out.components.pop_back();
    if (!drop_last_of_base) out.components.clear();
    out.components.insert(out.components.end(), path.components.begin(), path.components.end());
    return out;
  };
  switch (path.kind) {
    case PrefixKind::Relative:
      return from_base(true);
    case PrefixKind::Rooted:
      if (base.kind == PrefixKind::Rooted || base.kind == PrefixKind::DriveAbsolute ||
          base.kind == PrefixKind::VerbatimDisk || base.kind == PrefixKind::Unc)
        return from_base(false);
      return path;
    case PrefixKind::DriveRelative:
      if ((base.kind == PrefixKind::DriveAbsolute || base.kind == PrefixKind::VerbatimDisk) &&
          base::ascii_lower(std::string(1, base.letter)) ==
              base::ascii_lower(std::string(1, path.letter)))
        return from_base(true);
      return path;
    default:
      return path;
  }
}

std::expected<void, PathProblem> normalize(ParsedPath& p) {
  std::vector<std::string> kept;
  for (auto& c : p.components) {
    if (c == ".") continue;
    if (c == "..") {
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
        continue;
      }
      if (p.kind != PrefixKind::Relative && p.kind != PrefixKind::DriveRelative)
        return Problem(PathProblem::NotValid);  // above the root
    }
    kept.push_back(std::move(c));
  }
  p.components = std::move(kept);
  return {};
}

std::string render(const ParsedPath& p) {
  std::string out;
  char separator = '\\';
  switch (p.kind) {
    case PrefixKind::Relative:
      if (p.components.empty()) return ".";
      separator = '/';
      break;
    case PrefixKind::Rooted:
      out = "/";
      separator = '/';
      break;
    case PrefixKind::DriveRelative: out = std::string(1, p.letter) + ":"; break;
    case PrefixKind::DriveAbsolute: out = std::string(1, p.letter) + ":\\"; break;
    case PrefixKind::VerbatimDisk: out = "\\\\?\\" + std::string(1, p.letter) + ":\\"; break;
    case PrefixKind::Unc:
      out = (p.verbatim ? "\\\\?\\UNC\\" : "\\\\") + p.server + "\\" + p.share + "\\";
      break;
  }
  for (std::size_t i = 0; i < p.components.size(); ++i) {
    if (i > 0) out += separator;
    out += p.components[i];
  }
  return out;
}

// Steps after parsing: joining with the base, normalising and the network check.
std::expected<ParsedPath, PathProblem> settle(ParsedPath path,
                                              const std::optional<ParsedPath>& base) {
  if (base) path = combine(path, *base);
  if (auto normalized = normalize(path); !normalized) return Problem(normalized.error());
  if (path.kind == PrefixKind::Unc) {
    const bool same_share = base && base->kind == PrefixKind::Unc &&
                            equals_ignoring_case(base->server, path.server) &&
                            equals_ignoring_case(base->share, path.share);
    if (!same_share) return Problem(PathProblem::OnAnotherComputer);
  }
  return path;
}

std::expected<ParsedPath, PathProblem> resolve_parsed(std::string_view text,
                                                      std::optional<std::string_view> base_bytes) {
  if (text.empty() || has_forbidden_character(text)) return Problem(PathProblem::NotValid);
  auto unwrapped = unwrap_file_link(text);
  if (!unwrapped) return Problem(unwrapped.error());
  if (auto problem = scheme_problem(*unwrapped)) return Problem(*problem);
  auto path = parse_path(*unwrapped, true);
  if (!path) return path;
  if (!base_bytes) return settle(std::move(*path), std::nullopt);

  if (base::is_valid_utf8(*base_bytes)) {
    auto base = parse_path(*base_bytes, false);
    if (!base) {
      if (path->kind == PrefixKind::Relative) return Problem(base.error());
      return settle(std::move(*path), std::nullopt);
    }
    return settle(std::move(*path), std::move(*base));
  }
  // A base that is not UTF-8 matters only to a relative text. Resolve against the base's text
  // form, then rebuild from the base's own bytes; the two must agree on every component.
  if (path->kind != PrefixKind::Relative) return settle(std::move(*path), std::nullopt);
  const std::string lossy = base::to_utf8_lossy(*base_bytes);
  auto by_text = resolve_parsed(text, std::string_view(lossy));
  if (!by_text) return by_text;
  auto base = parse_path(*base_bytes, false);
  if (!base) return Problem(base.error());
  auto rebuilt = settle(std::move(*path), std::move(*base));
  if (!rebuilt) return rebuilt;
  if (rebuilt->components.size() != by_text->components.size())
    return Problem(PathProblem::NotValid);
  for (std::size_t i = 0; i < rebuilt->components.size(); ++i)
    if (base::to_utf8_lossy(rebuilt->components[i]) != by_text->components[i])
      return Problem(PathProblem::NotValid);
  return rebuilt;
}

}  // namespace

bool is_reserved_device_name(std::string_view component) {
  std::string_view stem = component.substr(0, component.find_first_of(":."));
  while (stem.ends_with(' ')) stem.remove_suffix(1);
  const std::string lowered = base::ascii_lower(stem);
  if (lowered == "aux" || lowered == "con" || lowered == "nul" || lowered == "prn" ||
      lowered == "conin$" || lowered == "conout$")
    return true;
  if (!lowered.starts_with("com") && !lowered.starts_with("lpt")) return false;
  const std::string_view digit = std::string_view(lowered).substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\u00B9" ||
         digit == "\u00B2" || digit == "\u00B3";
}

std::expected<std::string, PathProblem> resolve_path_text(std::string_view text,
                                                          std::optional<std::string_view> base) {
  auto resolved = resolve_parsed(text, base);
  if (!resolved) return Problem(resolved.error());
  return render(*resolved);
}

}  // namespace tessaphon::host
