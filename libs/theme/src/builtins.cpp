#include "tessaphon/theme/builtins.hpp"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "embedded_texts.hpp"
#include "tessaphon/theme/format.hpp"

namespace tessaphon::theme {
namespace {

struct BuiltinText {
  std::string_view key;
  std::span<const unsigned char> (*text)();
};

constexpr BuiltinText kBuiltins[] = {
    {"orvella", embedded::theme_orvella},
    {"pro", embedded::theme_pro},
    {"pro-light-gray", embedded::theme_pro_light_gray},
    {"graphite", embedded::theme_graphite},
    {"studio", embedded::theme_studio},
    {"solarized-dark", embedded::theme_solarized_dark},
    {"adwaita", embedded::theme_adwaita},
    {"breeze", embedded::theme_breeze},
    {"classic", embedded::theme_classic},
    {"soft", embedded::theme_soft},
    {"kestrin-modern", embedded::theme_kestrin_modern},
    {"kestrin-modern-medium", embedded::theme_kestrin_modern_medium},
};

std::string joined_problems(const std::vector<ThemeProblem>& problems) {
  std::string text;
  for (const ThemeProblem& p : problems) {
    if (!text.empty()) text += "; ";
    text += format_problem(p);
  }
  return text;
}

// A built-in that does not read is a defect of the program, so it stops here.
std::vector<DesignTheme> read_builtins() {
  std::vector<DesignTheme> themes;
  themes.reserve(std::size(kBuiltins));
  for (const BuiltinText& builtin : kBuiltins) {
    auto theme = read_theme_text(embedded::as_text(builtin.text()));
    if (!theme) {
      std::fprintf(stderr, "built-in theme %.*s.json is invalid: %s\n",
                   static_cast<int>(builtin.key.size()), builtin.key.data(),
                   joined_problems(theme.error()).c_str());
      std::abort();
    }
    themes.push_back(std::move(*theme));
  }
  return themes;
}

}  // namespace

std::span<const DesignTheme> builtin_themes() {
  static const std::vector<DesignTheme> themes = read_builtins();
  return themes;
}

const DesignTheme& choose_builtin_theme(std::string_view id) {
  const std::span<const DesignTheme> themes = builtin_themes();
  for (const DesignTheme& theme : themes) {
    if (theme.id.text() == id) return theme;
  }
  for (const DesignTheme& theme : themes) {
    if (theme.id.text() == kBrandThemeId) return theme;
  }
  return themes.front();
}

}  // namespace tessaphon::theme
