#include "tessaphon/desktop_ui/ui_state_names.hpp"

namespace tessaphon::desktop_ui {

namespace {

constexpr const char* kMainWindowNames[] = {"Edit", "Mix"};
constexpr const char* kPageNames[] = {"display",    "operation", "editing", "mixing", "metering",
                                      "processing", "midi",      "collaboration", "synchronization"};
constexpr const char* kReduceNames[] = {"never", "playback", "always"};
constexpr const char* kSendsNames[] = {"-inf", "0"};
constexpr const char* kThemeNames[] = {"system", "light", "dark"};
constexpr const char* kLanguageNames[] = {"en", "pt-BR", "fr", "es", "zh-Hans"};

}  // namespace

std::span<const char* const> stored_names(MainWindow) { return kMainWindowNames; }
std::span<const char* const> stored_names(PreferencesPage) { return kPageNames; }
std::span<const char* const> stored_names(ReduceVisualEffects) { return kReduceNames; }
std::span<const char* const> stored_names(SendsDefault) { return kSendsNames; }
std::span<const char* const> stored_names(ThemeMode) { return kThemeNames; }
std::span<const char* const> stored_names(Language) { return kLanguageNames; }

}  // namespace tessaphon::desktop_ui
