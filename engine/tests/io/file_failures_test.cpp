#include "tessaphon/engine/io/file_failures.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

TEST(FileFailures, SentencesOfEachConversion) {
  struct Case {
    CommandError error;
    std::string text;
  };
  const Case cases[] = {
      {path_io_failure("/in/missing.wav", host::io_error_from_os(ENOENT)),
       "/in/missing.wav: No such file or directory (os error 2)"},
      {path_permission_denied("/locked"), "/locked: permission denied"},
      {json_failure_message({"expected `,`", 3, 14}), "expected `,` at line 3 column 14"},
      {json_failure_message({"EOF while parsing", 0, 0}), "EOF while parsing"},
      {bundle_failure_message(BundleFailureKind::Reader, "files share a name"), "bundle: files share a name"},
      {bundle_failure_message(BundleFailureKind::Archive, "too many entries"), "too many entries"},
      {interchange_failure_message("no composition"), "interchange: no composition"},
      {path_io_failure(std::filesystem::path("bad\xff"), host::io_error_from_os(EACCES)),
       "bad\xEF\xBF\xBD: Permission denied (os error 13)"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_text(c.error), c.text);
}

TEST(FileFailures, CommitTooLongNamesTheTrack) {
  auto track = testing::track(1);
  track.name = "Pad";
  EXPECT_EQ(to_text(commit_too_long_error(track)),
            "bad parameters for `track.commit`: `Pad` is too long to commit within the offline render limit");
}


}  // namespace
}  // namespace tessaphon::engine
