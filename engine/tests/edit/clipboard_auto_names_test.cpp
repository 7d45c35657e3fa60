#include "tessaphon/engine/edit/clipboard_auto_names.hpp"

#include <gtest/gtest.h>

#include <set>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

tssn::AutoName rule(std::string name, std::uint64_t id, std::uint64_t number = 1) {
  return tssn::AutoName{std::move(name), number, 2, "-x", id};
}

tssn::Clip named_clip(std::uint64_t id, std::optional<std::uint64_t> key) {
  auto clip = testing::audio_clip(id, 0, 10);
  clip.auto_name = key;
  return clip;
}

TEST(FreshAutoNameId, NeverZeroNeverInUse) {
  auto session = tssn::new_session();
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 1000; ++i) {
    const auto id = fresh_auto_name_id(session);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(seen.insert(id).second);
    session.auto_names.emplace(static_cast<std::uint64_t>(i + 1), rule("r", id));
  }
}

TEST(ClipboardAutoNames, SharedNamesAreCopiedOnceAndPastedOnce) {
  auto source = tssn::new_session();
  source.auto_names = {{5, rule("Take", 77)}, {6, rule("Other", 88)}};
  Clipboard clipboard;
  clipboard.clips = {{named_clip(1, 5), named_clip(2, 5)}, {named_clip(3, 99), named_clip(4, std::nullopt)}};
  collect_clipboard_auto_names(clipboard, source);
  ASSERT_EQ(clipboard.auto_names.size(), 1u);
  EXPECT_EQ(clipboard.auto_names.at(5), rule("Take", 77));

  auto target = tssn::new_session();
  target.next_id = 40;
  target.auto_names = {{3, rule("Take", 77, 9)}};  // the same rule with its own running number
  for (int paste = 0; paste < 2; ++paste) {
    Clipboard copy = clipboard;
    merge_clipboard_auto_names(copy, target);
    EXPECT_EQ(target.auto_names.size(), 1u);
    EXPECT_EQ(copy.clips[0][0].auto_name, 3u);
    EXPECT_EQ(copy.clips[0][1].auto_name, 3u);
    EXPECT_EQ(copy.clips[1][0].auto_name, std::nullopt);  // its rule was never copied
    EXPECT_EQ(copy.auto_names.at(3), rule("Take", 77, 9));
  }

  auto fresh = tssn::new_session();
  fresh.next_id = 40;
  for (int paste = 0; paste < 2; ++paste) {
    Clipboard copy = clipboard;
    merge_clipboard_auto_names(copy, fresh);
    EXPECT_EQ(copy.clips[0][0].auto_name, 40u);
  }
  EXPECT_EQ(fresh.auto_names.size(), 1u);
  EXPECT_EQ(fresh.next_id, 41u);
}

TEST(ClipboardAutoNames, AFullIdentifierSpaceDropsTheNameRatherThanReuseAKey) {
  auto session = tssn::new_session();
  session.next_id = std::numeric_limits<std::uint64_t>::max();
  Clipboard clipboard;
  clipboard.clips = {{named_clip(1, 5)}};
  clipboard.auto_names = {{5, rule("Take", 77)}};
  merge_clipboard_auto_names(clipboard, session);
  EXPECT_TRUE(session.auto_names.empty());
  EXPECT_EQ(clipboard.clips[0][0].auto_name, std::nullopt);
}

}  // namespace
}  // namespace tessaphon::engine
