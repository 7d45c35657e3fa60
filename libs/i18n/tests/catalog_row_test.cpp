#include "tessaphon/i18n/catalog_row.hpp"

#include <gtest/gtest.h>

namespace tessaphon::i18n {
namespace {

TEST(CatalogRow, RefusesRowsWithTheFirstBrokenRule) {
  struct Case {
    const char* line;
    std::size_t plural_forms;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {"no tabs at all", 2, "1 columns; expected 3"},
      {"\tSave\tEnregistrer\textra", 2, "4 columns; expected 3"},
      {"\tSave\tEnre\rgistrer", 2, "invisible character in the row"},
      {"\tSave\t\xEF\xBB\xBFSauver", 2, "invisible character in the row"},
      {"\tSave\tSau\xC2\x85ver", 2, "invisible character in the row"},  // C1 control
      {"\tSave\tSauv\xC3", 2, "invalid UTF-8 in the row"},  // a cut-off character
      {"\tSave\tSauver\\", 2, "trailing backslash"},
      {"\tSave\tSauver\\q", 2, "unknown escape \\q"},
      {"\tSave\tSauver\\\xC3\xA9", 2, "unknown escape \\\xC3\xA9"},
      {"\tSave\t", 2, "empty source text or translation"},
      {"@ID\tcommon.ok\tOK", 2, "unknown reserved context @ID"},
      {"\tDelete {count} items\tSupprimer {n} \xC3\xA9l\xC3\xA9ments", 2,
       "placeholders differ from the source text"},
      {"\t{a} and {a}\t{a}", 2, "placeholders differ from the source text"},
      {"\tSave as\xE2\x80\xA6\tEnregistrer sous", 2,
       "trailing \xE2\x80\xA6 differs from the source text"},
      {"\tSave as...\tEnregistrer sous", 2, nullptr},  // three full stops are no ellipsis
      {"\tSave as\xE2\x80\xA6\tEnregistrer sous\xE2\x80\xA6", 2, nullptr},
      {"menu\tSave\tEnregistrer", 2, nullptr},
      {"@id\tcommon.ok\tOK {extra}", 2, nullptr},
      {"@plural\t{n} file\t{n} fichier", 2, "plural source text must be one|other"},
      {"@plural\t{n} file|files\ta|b", 2,
       "plural source forms must be nonempty with the same placeholders"},
      {"@plural\t|{n} files\ta|b", 2,
       "plural source forms must be nonempty with the same placeholders"},
      {"@plural\t{n} file|{n} files\t{n} a|{n} b", 3, "expected 3 nonempty plural forms"},
      {"@plural\t{n} file|{n} files\t{n} a||{n} c", 3, "expected 3 nonempty plural forms"},
      {"@plural\t{n} file|{n} files\t{n} a|{n} b", 0, "expected 0 nonempty plural forms"},
      {"@plural\t{n} file|{n} files\t{n} a|b", 2,
       "plural form placeholders differ from the source text"},
      {"@plural\t{n} file|{n} files\t{n} fichier|{n} fichiers", 2, nullptr},
      {"@msg\t{a}{b}\t{a}{b}", 2, "unmatchable message template"},
      {"@msg\t{count}\t{count}", 2, "unmatchable message template"},
      {"@msg\tSaved {name}\t{name} enregistr\xC3\xA9", 2, nullptr},
      {"@msgplural\t{n} file|{n}\t{n} a|{n} b", 2, "unmatchable message template"},
      {"@msgplural\t{n} file|{n} files\t{n} a|{n} b", 2, nullptr},
  };
  for (const auto& c : cases) {
    const auto row = parse_catalog_row(c.line, c.plural_forms);
    if (c.error == nullptr) {
      EXPECT_TRUE(row.has_value()) << c.line << ": " << (row ? "" : row.error());
    } else {
      ASSERT_FALSE(row.has_value()) << c.line;
      EXPECT_EQ(row.error(), c.error) << c.line;
    }
  }
}

TEST(CatalogRow, ResolvesEscapesInEveryColumn) {
  const auto row = parse_catalog_row("ctx\\tx\tLine\\none\tLigne\\\\un", 2);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(*row, (CatalogRow{"ctx\tx", "Line\none", "Ligne\\un"}));
}

TEST(CatalogRow, PlaceholderNamesStopAtAnUnclosedBrace) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(placeholder_names("{b} {a} {b}"), (Names{"a", "b", "b"}));
  EXPECT_EQ(placeholder_names("{{x}}"), (Names{"{x"}));
  EXPECT_EQ(placeholder_names("{} and {a"), (Names{""}));
  EXPECT_EQ(placeholder_names("{ a {b}"), (Names{" a {b"}));
}

TEST(MessageTemplate, CompilesLiteralsAndPlaceholders) {
  const auto saved = compile_message_template("Saved {name}", {"x"}, false);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->pieces,
            (std::vector<TemplatePiece>{LiteralPiece{"Saved "}, PlaceholderPiece{"name"}}));
  EXPECT_EQ(saved->literal_len, 6u);
  EXPECT_EQ(saved->translations, std::vector<std::string>{"x"});

  const auto spaced = compile_message_template("{a} {b}", {}, true);
  ASSERT_TRUE(spaced.has_value());
  EXPECT_EQ(spaced->pieces, (std::vector<TemplatePiece>{PlaceholderPiece{"a"}, LiteralPiece{" "},
                                                        PlaceholderPiece{"b"}}));
  EXPECT_TRUE(spaced->plural);

  const auto braces = compile_message_template("{{braces}} }x{", {}, false);
  ASSERT_TRUE(braces.has_value());
  EXPECT_EQ(braces->pieces, (std::vector<TemplatePiece>{LiteralPiece{"{braces} }x{"}}));

  EXPECT_FALSE(compile_message_template("{a}{b}", {}, false));
  EXPECT_FALSE(compile_message_template("{count}", {}, false));
  EXPECT_FALSE(compile_message_template("", {}, false));
}

}  // namespace
}  // namespace tessaphon::i18n
