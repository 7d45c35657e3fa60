#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaphon::tssn {

struct BundleLimits {
  std::uint64_t max_entries = 10000;
  std::uint64_t max_expanded_bytes = 1073741824;  // per entry and for the whole archive
  std::uint64_t max_session_bytes = 268435456;
};

// A zipped session: the text of its one top-level ".tssn" entry and the bytes of every other
// file entry, keyed by the entry's full name.
struct SessionBundle {
  std::string session_text;
  std::unordered_map<std::string, std::vector<std::uint8_t>> media;
};

// A refusal of the guarded archive layer.
struct ArchiveError {
  enum class Kind : std::uint8_t { NotZip, TooManyEntries, TooManyEndRecords, EntryTooLarge, ArchiveFull, EntryRead, WriteFailed };
  Kind kind = Kind::NotZip;
  std::string text;          // the ZIP reader's message, the entry name, or the write failure
  std::string failure;       // EntryRead: the read failure
  std::uint64_t count = 0;   // TooManyEntries: declared count; TooManyEndRecords: count
  std::uint64_t limit = 0;
  friend bool operator==(const ArchiveError&, const ArchiveError&) = default;
};

// The text the bundle reader gives for an archive error (it follows "bundle: ").
std::string archive_error_text(const ArchiveError& error);
// The sentence for an archive error shown on its own.
std::string archive_error_message(const ArchiveError& error);

// Reads a bundle held in memory. The archive-wide checks (end records, entry counts, shared names
// and data) run before anything is inflated; every entry is inflated under its declared size and
// the archive's budget. Entry names are never used as paths. The error text follows "bundle: ".
std::expected<SessionBundle, std::string> read_session_bundle(std::span<const std::uint8_t> data,
                                                              const BundleLimits& limits = {});

}  // namespace tessaphon::tssn
