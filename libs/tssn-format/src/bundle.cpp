#include "tessaphon/tssn/bundle.hpp"

#include <algorithm>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/text_limits.hpp"
#include "zip_archive.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::size_t kMaxEndRecords = 16;

ArchiveError error_of(ArchiveError::Kind kind, std::string text, std::uint64_t count = 0, std::uint64_t limit = 0) {
  ArchiveError e;
  e.kind = kind;
  e.text = std::move(text);
  e.count = count;
  e.limit = limit;
  return e;
}

std::unexpected<std::string> refuse(const ArchiveError& e) { return std::unexpected(archive_error_text(e)); }

// The file name after the last "/" has the extension "tssn" exactly; ".tssn" and ".." have none.
bool is_session_entry(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return false;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return name.substr(dot + 1) == "tssn";
}

// Declared entry count of the end record that really closes a central directory, if any.
std::expected<void, ArchiveError> pre_scan(std::span<const std::uint8_t> data, const BundleLimits& limits) {
  std::size_t candidates = 0;
  const std::vector<zip::EndRecord> ends = zip::end_records(data, candidates);
  if (ends.size() > kMaxEndRecords) {
    return std::unexpected(error_of(ArchiveError::Kind::TooManyEndRecords, {}, kMaxEndRecords));
  }
  for (const zip::EndRecord& end : ends) {
    bool has_directory = false;
    for (std::uint64_t at = end.directory_offset; at + 4 <= end.position && !has_directory; ++at) {
      has_directory = zip::le32(data, static_cast<std::size_t>(at)) == zip::kCentralSignature;
    }
    if (!has_directory) continue;
    const std::uint64_t declared = std::max(end.entries_on_disk, end.entries_total);
    if (declared > limits.max_entries) {
      return std::unexpected(error_of(ArchiveError::Kind::TooManyEntries, {}, declared, limits.max_entries));
    }
    break;
  }
  return {};
}

// Central-directory records counted from the directory's start, stopping at another signature or
// one past the number of distinct entries.
std::uint64_t directory_records(std::span<const std::uint8_t> data, std::uint64_t offset, std::uint64_t distinct) {
  std::uint64_t count = 0;
  auto at = static_cast<std::size_t>(offset);
  while (count <= distinct && at + 46 <= data.size() && zip::le32(data, at) == zip::kCentralSignature) {
    ++count;
    at += 46 + zip::le16(data, at + 28) + zip::le16(data, at + 30) + zip::le16(data, at + 32);
  }
  return count;
}

struct Budget {
  std::uint64_t total = 0;
  std::uint64_t used = 0;
};

std::expected<std::vector<std::uint8_t>, ArchiveError> guarded_read(std::span<const std::uint8_t> data,
                                                                     const zip::Entry& entry, Budget& budget,
                                                                     std::uint64_t per_entry) {
  if (entry.flags & 1 || (entry.method != 0 && entry.method != 8)) {
    const auto failed = zip::read_entry(data, entry, 0);
    ArchiveError e = error_of(ArchiveError::Kind::EntryRead, entry.name);
    e.failure = failed ? std::string("unreadable entry") : failed.error();
    return std::unexpected(e);
  }
  if (entry.size > per_entry) return std::unexpected(error_of(ArchiveError::Kind::EntryTooLarge, entry.name, 0, per_entry));
  const std::uint64_t remaining = budget.total > budget.used ? budget.total - budget.used : 0;
  const std::uint64_t allowed = std::min(entry.size, remaining);
  auto bytes = zip::read_entry(data, entry, allowed + 1);
  if (!bytes) {
    ArchiveError e = error_of(ArchiveError::Kind::EntryRead, entry.name);
    e.failure = bytes.error();
    return std::unexpected(e);
  }
  if (bytes->size() <= allowed) {
    budget.used = budget.used + bytes->size() < budget.used ? UINT64_MAX : budget.used + bytes->size();
    return std::move(*bytes);
  }
  if (remaining < entry.size) return std::unexpected(error_of(ArchiveError::Kind::ArchiveFull, entry.name, 0, budget.total));
  return std::unexpected(error_of(ArchiveError::Kind::EntryTooLarge, entry.name, 0, entry.size));
}

}  // namespace

std::string archive_error_text(const ArchiveError& e) {
  switch (e.kind) {
    case ArchiveError::Kind::NotZip: return e.text;
    case ArchiveError::Kind::TooManyEntries: return "too many files";
    case ArchiveError::Kind::TooManyEndRecords:
      return "more than " + std::to_string(e.count) + " end of central directory records";
    case ArchiveError::Kind::EntryTooLarge:
    case ArchiveError::Kind::ArchiveFull: return "too large";
    case ArchiveError::Kind::EntryRead: return e.text + ": " + e.failure;
    case ArchiveError::Kind::WriteFailed: return "the ZIP archive could not be written: " + e.text;
  }
  return e.text;
}

std::string archive_error_message(const ArchiveError& e) {
  switch (e.kind) {
    case ArchiveError::Kind::NotZip: return "not a ZIP archive: " + e.text;
    case ArchiveError::Kind::TooManyEntries:
      return "the archive declares " + std::to_string(e.count) + " entries, more than " + std::to_string(e.limit);
    case ArchiveError::Kind::EntryTooLarge:
      return e.text + " is larger than " + std::to_string(e.limit) + " bytes";
    case ArchiveError::Kind::ArchiveFull:
      return e.text + " does not fit in what is left of the " + std::to_string(e.limit) + " bytes the archive may expand to";
    default: return archive_error_text(e);
  }
}

std::expected<SessionBundle, std::string> read_session_bundle(std::span<const std::uint8_t> data,
                                                              const BundleLimits& limits) {
  if (auto scanned = pre_scan(data, limits); !scanned) return refuse(scanned.error());
  auto archive = zip::open_archive(data);
  if (!archive) return refuse(error_of(ArchiveError::Kind::NotZip, archive.error()));
  const std::vector<zip::Entry>& entries = archive->entries;
  if (entries.size() > limits.max_entries) {
    return refuse(error_of(ArchiveError::Kind::TooManyEntries, {}, entries.size(), limits.max_entries));
  }
  if (directory_records(data, archive->directory_offset, entries.size()) > entries.size()) {
    return std::unexpected(std::string("files share a name"));
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  for (const zip::Entry& e : entries) {
    if (e.compressed_size == 0) continue;
    const auto start = zip::data_start(data, e);
    if (!start) return refuse(error_of(ArchiveError::Kind::NotZip, start.error()));
    const std::uint64_t end = *start + e.compressed_size < *start ? UINT64_MAX : *start + e.compressed_size;
    ranges.emplace_back(*start, end);
  }
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].second > archive->directory_offset || (i > 0 && ranges[i].first < ranges[i - 1].second)) {
      return std::unexpected(std::string("files share data"));
    }
  }
  if (entries.empty()) return std::unexpected(std::string("no .tssn session inside"));

  std::unordered_map<std::string_view, std::size_t> by_name;
  for (std::size_t i = 0; i < entries.size(); ++i) by_name.emplace(entries[i].name, i);
  SessionBundle bundle;
  Budget budget{limits.max_expanded_bytes, 0};
  bool have_session = false;
  for (const zip::Entry& listed : entries) {
    if (listed.is_directory()) continue;
    const bool is_session = !have_session && is_session_entry(listed.name);
    const auto found = by_name.find(listed.name);
    if (found == by_name.end()) return std::unexpected(listed.name + ": missing entry");
    const zip::Entry& entry = entries[found->second];
    if (is_session && entry.size > limits.max_session_bytes) {
      return std::unexpected(entry.name + " is too large to open (over " + limit_text(limits.max_session_bytes) + ")");
    }
    auto bytes = guarded_read(data, entry, budget, limits.max_expanded_bytes);
    if (!bytes) return refuse(bytes.error());
    if (is_session) {
      std::string text(bytes->begin(), bytes->end());
      if (!base::is_valid_utf8(text)) return std::unexpected(entry.name + " is not text");
      bundle.session_text = std::move(text);
      have_session = true;
    } else {
      bundle.media.emplace(entry.name, std::move(*bytes));
    }
  }
  if (!have_session) return std::unexpected(std::string("no .tssn session inside"));
  return bundle;
}

}  // namespace tessaphon::tssn
