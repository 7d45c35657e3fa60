#include "tessaphon/engine/core/journal.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

// {"t":"xxx..."} of exactly `bytes` bytes of compact text.
Json params_of_size(std::size_t bytes) {
  const std::size_t overhead = std::string(R"({"t":""})").size();
  return Json{{"t", std::string(bytes - overhead, 'x')}};
}

TEST(Journal, KeepsParametersUpToTheCapWhole) {
  const Json truncated = {{"__truncated__", true}};
  struct Case {
    std::size_t bytes;
    bool kept;
  };
  for (const auto& c : {Case{65'536, true}, Case{65'537, false}, Case{1'000'000, false}}) {
    Engine engine = engine_new(tssn::new_session());
    const Json params = params_of_size(c.bytes);
    ASSERT_EQ(json_text(params).size(), c.bytes);
    journal_append(engine, "file.import_audio", params);
    ASSERT_EQ(engine.journal.size(), 1u);
    EXPECT_EQ(engine.journal.back().command, "file.import_audio");
    EXPECT_EQ(*engine.journal.back().params, c.kept ? params : truncated) << c.bytes;
  }
}

TEST(Journal, EmptyParametersAreKeptAsTheyCame) {
  Engine engine = engine_new(tssn::new_session());
  journal_append(engine, "a.b", Json::object());
  journal_append(engine, "a.b", nullptr);
  EXPECT_EQ(*engine.journal[0].params, Json::object());
  EXPECT_TRUE(engine.journal[1].params->is_null());
}

TEST(Journal, HoldsTheLastTenThousandRuns) {
  Engine engine = engine_new(tssn::new_session());
  for (int i = 0; i < 10'001; ++i) journal_append(engine, "n." + std::to_string(i), Json::object());
  ASSERT_EQ(engine.journal.size(), kJournalLimit);
  EXPECT_EQ(engine.journal.front().command, "n.1");
  EXPECT_EQ(engine.journal.back().command, "n.10000");
}

TEST(CappedWriter, KeepsWhatFitsAndFailsFromTheCapOn) {
  CappedWriter writer(4);
  EXPECT_TRUE(writer.write("ab"));
  EXPECT_FALSE(writer.write("cde"));
  EXPECT_EQ(writer.bytes(), "abcd");
  EXPECT_FALSE(writer.write(""));  // already full
}

TEST(Journal, OnlySuccessfulJournaledRunsAreRecorded) {
  Engine engine = engine_new(tssn::new_session());
  EXPECT_FALSE(execute_command(engine, "transport.locate", Json::object()));  // bad parameters
  EXPECT_FALSE(execute_command(engine, "edit.undo", Json::object()));         // not available
  EXPECT_FALSE(execute_command(engine, "no.such", Json::object()));
  EXPECT_TRUE(execute_command(engine, "engine.vst3_plugins", Json::object()));  // not journaled
  EXPECT_TRUE(engine.journal.empty());
  const Json params = {{"at", {{"seconds", 1}}}, {"extra", Json::array({1, 2})}};
  ASSERT_TRUE(execute_command(engine, "transport.locate", params));
  ASSERT_EQ(engine.journal.size(), 1u);
  EXPECT_EQ(*engine.journal.back().params, params);  // as received, before resolution
}

}  // namespace
}  // namespace tessaphon::engine
