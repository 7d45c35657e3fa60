#include "tessaphon/theme/problem.hpp"

#include <gtest/gtest.h>

namespace tessaphon::theme {
namespace {

using K = ThemeProblemKind;

IdProblem id_problem(std::string_view text) {
  return check_identifier(text).value();
}

TEST(Identifier, AcceptsTheRule) {
  const std::string longest(64, 'z');
  for (const std::string_view text :
       {std::string_view("vantor.pro"), std::string_view("kestrin-modern-medium"),
        std::string_view("comfortable"), std::string_view("tessaphon"), std::string_view("9lives"),
        std::string_view("end-"), std::string_view("a..b"), std::string_view("a__b"),
        std::string_view(longest)}) {
    EXPECT_FALSE(check_identifier(text).has_value()) << text;
  }
}

TEST(Identifier, NamesTheFirstFault) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"a", "a theme id has 2 to 64 characters"},
      {std::string(65, 'a'), "a theme id has 2 to 64 characters"},
      {"_ab", "a theme id starts with a-z or 0-9"},
      {"-ab", "a theme id starts with a-z or 0-9"},
      {".ab", "a theme id starts with a-z or 0-9"},
      {"Ab", "a theme id starts with a-z or 0-9"},
      {"\xc3\xa9", "a theme id starts with a-z or 0-9"},
      {"aB", "a theme id can't contain 'B'; use a-z, 0-9, '.', '_' or '-'"},
      {"aBC", "a theme id can't contain 'B'; use a-z, 0-9, '.', '_' or '-'"},
      {"a b", "a theme id can't contain ' '; use a-z, 0-9, '.', '_' or '-'"},
      {"a'", "a theme id can't contain '\\''; use a-z, 0-9, '.', '_' or '-'"},
      {"a\t", "a theme id can't contain '\\t'; use a-z, 0-9, '.', '_' or '-'"},
      {"a\\", "a theme id can't contain '\\\\'; use a-z, 0-9, '.', '_' or '-'"},
      {"a\"", "a theme id can't contain '\"'; use a-z, 0-9, '.', '_' or '-'"},
      {"a\x01", "a theme id can't contain '\\u{1}'; use a-z, 0-9, '.', '_' or '-'"},
      {"a\xc3\xa9", "a theme id can't contain '\xc3\xa9'; use a-z, 0-9, '.', '_' or '-'"},
      {"a\xcc\x81", "a theme id can't contain '\\u{301}'; use a-z, 0-9, '.', '_' or '-'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(id_problem_message(id_problem(c.text)), c.message) << c.text;
  }
}

TEST(Identifier, CopiesShareOneText) {
  const auto id = parse_identifier("vantor.pro");
  ASSERT_TRUE(id.has_value());
  const Identifier copy = *id;
  EXPECT_EQ(copy.text(), "vantor.pro");
  EXPECT_EQ(copy.text().data(), id->text().data());
  EXPECT_EQ(copy.use_count(), 2);
  EXPECT_FALSE(parse_identifier("X").has_value());
}

ThemeProblem at(std::vector<std::string> path, ProblemDetail detail) {
  return ThemeProblem{std::move(path), std::move(detail)};
}

TEST(ThemeProblem, DisplaysPathAndMessage) {
  ProblemDetail too_long = problem(K::TextTooLong);
  too_long.number = 262145;
  ProblemDetail schema = problem_expected(K::WrongSchema, "vantor-design-theme");
  schema.text = "Vantor\"x\n";
  ProblemDetail newer = problem(K::SchemaVersionTooNew);
  newer.number = 2;
  ProblemDetail range = problem(K::OutOfRange);
  range.low = 0.5f;
  range.high = 32.0f;
  ProblemDetail small_range = problem(K::OutOfRange);
  small_range.low = 0.02f;
  small_range.high = 0.2f;
  ProblemDetail cycle = problem(K::ReferenceCycle);
  cycle.names = {"accent.solid", "accent.text", "accent.solid"};
  ProblemDetail settle = problem(K::NeverSettles);
  settle.names = {"text.faint", "text.muted"};
  ProblemDetail reference = problem(K::ReferenceToNoRole);
  reference.text = "acent.soft";
  ProblemDetail bad_id = problem(K::BadIdentifier);
  bad_id.id = id_problem("_x");
  struct Case {
    ThemeProblem problem;
    const char* text;
  };
  const Case cases[] = {
      {at({}, too_long), "file is 262145 bytes; the limit is 262144"},
      {at({"schema"}, schema), "schema: schema is \"Vantor\\\"x\\n\", not \"vantor-design-theme\""},
      {at({"schema_version"}, newer), "schema_version: schema_version 2 is newer than 1"},
      {at({"light", "surface.panel"}, problem(K::TranslucentSurface)),
       "light.\"surface.panel\": surfaces must be opaque"},
      {at({"apps", "tessaphon", "high_contrast", "dark", "text.normal"}, problem(K::UnknownToken)),
       "apps.tessaphon.high_contrast.dark.\"text.normal\": unknown token"},
      {at({"shape", "grip", "width"}, range), "shape.grip.width: outside 0.5 to 32"},
      {at({"base", "stroke", "icon"}, small_range), "base.stroke.icon: outside 0.02 to 0.2"},
      {at({"light", "accent.solid"}, cycle),
       "light.\"accent.solid\": references form a cycle: accent.solid -> accent.text -> "
       "accent.solid"},
      {at({"light", "text.muted"}, settle),
       "light.\"text.muted\": references depend on themselves through derivation and never settle: "
       "text.faint, text.muted"},
      {at({"dark", "state.selected"}, reference),
       "dark.\"state.selected\": reference {acent.soft} names no token"},
      {at({"id"}, bad_id), "id: a theme id starts with a-z or 0-9"},
      {at({"apps", ""}, problem(K::BadAppId)),
       "apps.\"\": not an app id: use 2 to 64 of a-z, 0-9, '.', '_' or '-', starting with a-z or "
       "0-9"},
      {at({"version"}, problem_expected(K::NotAccepted, "a non-negative integer")),
       "version: expected a non-negative integer"},
      {at({"base", "size", "control", "sm"},
          problem_expected(K::OrderingBroken, "at most base.size.control.md")),
       "base.size.control.sm: must be at most base.size.control.md"},
      {at({"light", "seeds"}, problem(K::ModeLeftOut)),
       "light.seeds: the theme's variants leave this mode out"},
      {at({"apps", "x", "light", "seeds"}, problem(K::SeedsOutOfPlace)),
       "apps.x.light.seeds: seeds are set in the theme's own light and dark maps only"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_problem(c.problem), c.text);
}

TEST(ThemeProblem, ListsOneProblemPerLine) {
  EXPECT_EQ(format_problem_list({}), "");
  EXPECT_EQ(
      format_problem_list({at({"id"}, problem(K::Missing)), at({"seeds"}, problem(K::Missing))}),
      "id: missing\nseeds: missing");
}

TEST(ProblemCollector, RecordsTheStackAsThePath) {
  ProblemCollector collector;
  collector.push("apps");
  collector.push("tessaphon");
  collector.record(problem(K::UnknownToken));
  collector.pop();
  const std::size_t mark = collector.count();
  EXPECT_FALSE(collector.recorded_since(mark));
  collector.record(problem(K::Missing));
  EXPECT_TRUE(collector.recorded_since(mark));
  const auto problems = collector.take();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].path, (std::vector<std::string>{"apps", "tessaphon"}));
  EXPECT_EQ(problems[1].path, (std::vector<std::string>{"apps"}));
}

}  // namespace
}  // namespace tessaphon::theme
