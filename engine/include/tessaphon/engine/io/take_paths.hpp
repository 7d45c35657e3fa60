#pragma once
// The names of recorded takes in the session's "Audio Files" folder, the names of a take's
// continuation files, and the path texts the recovery of an interrupted recording writes.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/tssn/session.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// record root / "Audio Files" / <stem>_<nn>.wav: the track name made a file stem, "_" and the take
// number with at least two digits.
std::filesystem::path take_file_path(const std::filesystem::path& record_root, const tssn::Track& track,
                                     std::uint64_t number);

// The first of up to 1000 take numbers from `first` whose file does not exist yet and that is not
// among `planned` (the takes already given to other tracks). When every candidate is taken the
// take is refused with a sentence: reusing a name would overwrite a take.
std::expected<std::filesystem::path, std::string> free_take_file_path(
    const std::filesystem::path& record_root, const tssn::Track& track, std::uint64_t first,
    std::span<const std::filesystem::path> planned = {});

// The stem of a path's file name: the name without its last "." and what follows; the whole name
// when nothing precedes that ".", when there is none, or for ".."; empty without a file name.
std::string file_stem_of(const std::filesystem::path& path);

// File `number` of a long take: "<stem>-<number>.wav" in the first file's folder; touches no file.
std::filesystem::path take_part_path(const std::filesystem::path& take, std::uint64_t number);

// One text per component: "/" for the root, "." and "..", and each name as UTF-8 with invalid
// sequences replaced. Repeated separators, a trailing separator and "." inside the path give
// nothing, as the platform's component splitting has it.
std::vector<std::string> path_component_texts(const std::filesystem::path& path);

// The resolved absolute paths of the sources that have loaded audio, in stored order; a path that
// cannot be resolved is left out.
std::vector<std::filesystem::path> canonical_source_paths(std::span<const tssn::Source> sources,
                                                          const tssn::Session& session);

}  // namespace tessaphon::engine
