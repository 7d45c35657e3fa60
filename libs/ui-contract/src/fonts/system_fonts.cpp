#include "tessaphon/ui_contract/fonts/system_fonts.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>

#include "tessaphon/base/utf8.hpp"

extern char** environ;

namespace tessaphon::ui_contract {
namespace {

constexpr std::string_view kFormat = "--format=%{file}\\n%{index}\\n%{lang}\\n";

struct ChildOutput {
  bool ok = false;
  std::string text;
};

// Runs the program with its arguments as given (no shell), reading its standard output; a child
// that runs past the timeout or writes more than the cap is killed and counts as a failure.
ChildOutput run_child(const FcMatchRun& run, const std::vector<std::string>& arguments) {
  ChildOutput result;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  std::vector<std::string> owned = arguments;
  owned.insert(owned.begin(), run.program);
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, run.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + run.timeout;
  bool failed = false;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      failed = true;
      break;
    }
    pollfd fd{pipe_fds[0], POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (result.text.size() + static_cast<std::size_t>(got) > run.max_output) {
      failed = true;
      break;
    }
    result.text.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  if (failed) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.ok = !failed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Files read during one probe; the Korean and Chinese faces often share one large collection.
using FileCache = std::map<std::string, gui::FontBytes>;

std::optional<gui::FontBytes> read_font_file(const std::string& path, FileCache* cache = nullptr) {
  if (cache != nullptr)
    if (auto hit = cache->find(path); hit != cache->end()) return hit->second;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) > kMaxSystemFontBytes)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad() || bytes.size() > kMaxSystemFontBytes) return std::nullopt;
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  if (cache != nullptr) cache->emplace(path, shared);
  return shared;
}

bool has_font_signature(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 4) return false;
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), 4);
  return head == "true" || head == "ttcf" || head == "OTTO" || head == std::string_view("\0\1\0\0", 4);
}

std::optional<gui::FontData> from_fontconfig(const FaceQuery& query, const FcMatchRun& run,
                                             FileCache* cache) {
  const ChildOutput output = run_child(run, {std::string(kFormat), query.pattern});
  if (!output.ok || !base::is_valid_utf8(output.text)) return std::nullopt;
  std::vector<std::string_view> lines;
  std::string_view rest = output.text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  if (lines.size() < 2) return std::nullopt;
  const std::string_view file = trim(lines[0]);
  std::string_view index_text = trim(lines[1]);
  if (file.empty()) return std::nullopt;
  if (index_text.starts_with('+')) index_text.remove_prefix(1);
  std::uint32_t index = 0;
  const auto [end, error] = std::from_chars(index_text.data(), index_text.data() + index_text.size(), index);
  if (index_text.empty() || error != std::errc() || end != index_text.data() + index_text.size())
    return std::nullopt;
  if (query.language) {
    bool listed = false;
    std::string_view langs = lines.size() > 2 ? lines[2] : std::string_view{};
    while (!listed) {
      const auto bar = langs.find('|');
      listed = trim(langs.substr(0, bar)) == *query.language;
      if (bar == std::string_view::npos) break;
      langs.remove_prefix(bar + 1);
    }
    if (!listed) return std::nullopt;
  }
  auto bytes = read_font_file(std::string(file), cache);
  if (!bytes || !has_font_signature(**bytes)) return std::nullopt;
  // Fontconfig keeps a variable font's instance number above the low 16 bits.
  return gui::FontData{*bytes, index & 0xFFFF, {}, {}};
}

void prepend(std::vector<std::string>& list, const std::string& name) { list.insert(list.begin(), name); }

}  // namespace

const std::vector<FaceQuery>& system_face_queries() {
  static const std::vector<FaceQuery> queries = {
      {"sans-serif", std::nullopt,
       {{"/System/Library/Fonts/HelveticaNeue.ttc", 0}, {"/System/Library/Fonts/Helvetica.ttc", 0},
        {"C:\\Windows\\Fonts\\segoeui.ttf", 0}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
        {"/usr/share/fonts/TTF/DejaVuSans.ttf", 0}, {"/usr/share/fonts/dejavu/DejaVuSans.ttf", 0},
        {"/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf", 0},
        {"/usr/local/share/fonts/dejavu/DejaVuSans.ttf", 0},
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 0},
        {"/usr/share/fonts/liberation-sans-fonts/LiberationSans-Regular.ttf", 0}}},
      {"sans-serif:style=Bold", std::nullopt,
       {{"/System/Library/Fonts/HelveticaNeue.ttc", 1}, {"/System/Library/Fonts/Helvetica.ttc", 1},
        {"C:\\Windows\\Fonts\\segoeuib.ttf", 0}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0},
        {"/usr/share/fonts/TTF/DejaVuSans-Bold.ttf", 0}, {"/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf", 0},
        {"/usr/share/fonts/dejavu-sans-fonts/DejaVuSans-Bold.ttf", 0},
        {"/usr/local/share/fonts/dejavu/DejaVuSans-Bold.ttf", 0},
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", 0},
        {"/usr/share/fonts/liberation-sans-fonts/LiberationSans-Bold.ttf", 0}}},
      {"sans-serif:lang=ko", "ko",
       {{"/System/Library/Fonts/AppleSDGothicNeo.ttc", 0},
        {"/System/Library/Fonts/Supplemental/AppleGothic.ttf", 0}, {"C:\\Windows\\Fonts\\malgun.ttf", 0},
        {"C:\\Windows\\Fonts\\gulim.ttc", 0}, {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1},
        {"/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc", 1},
        {"/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc", 1},
        {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", 0},
        {"/usr/share/fonts/naver-nanum/NanumGothic.ttf", 0}}},
      {"sans-serif:lang=zh-cn", "zh-cn",
       {{"/System/Library/Fonts/PingFang.ttc", 0}, {"/System/Library/Fonts/Supplemental/Songti.ttc", 0},
        {"/System/Library/Fonts/STHeiti Light.ttc", 0}, {"C:\\Windows\\Fonts\\msyh.ttc", 0},
        {"C:\\Windows\\Fonts\\msyh.ttf", 0}, {"C:\\Windows\\Fonts\\simhei.ttf", 0},
        {"/usr/share/fonts/opentype/source-han-cjk/SourceHanSansSC-Regular.otf", 0},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
        {"/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc", 2},
        {"/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc", 2},
        {"/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf", 0},
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
        {"/usr/share/fonts/wqy-microhei/wqy-microhei.ttc", 0},
        {"/usr/share/fonts/truetype/arphic/uming.ttc", 0}}},
  };
  return queries;
}

namespace {

std::optional<gui::FontData> query_with_cache(const FaceQuery& query, bool system_fonts,
                                              const FcMatchRun& run, FileCache* cache) {
  if (!system_fonts) return std::nullopt;
  if (auto found = from_fontconfig(query, run, cache)) return found;
  for (const auto& [path, index] : query.fallback)
    if (auto bytes = read_font_file(path, cache)) return gui::FontData{*bytes, index, {}, {}};
  return std::nullopt;
}

}  // namespace

std::optional<gui::FontData> fc_match_query(const FaceQuery& query, bool system_fonts,
                                            const FcMatchRun& run) {
  return query_with_cache(query, system_fonts, run, nullptr);
}

gui::FontDefinitions system_fonts_probe(bool system_fonts, const gui::FontDefinitions& defaults,
                                        const std::vector<FaceQuery>& queries, const FcMatchRun& run) {
  gui::FontDefinitions definitions = defaults;
  const auto proportional = gui::FontFamily::proportional();
  auto family = definitions.families.find(proportional);
  const std::vector<std::string> base =
      family == definitions.families.end() ? std::vector<std::string>{} : family->second;
  auto store = [&](const char* name, gui::FontData data) {
    gui::add_font_face(definitions, name, std::make_shared<const gui::FontData>(std::move(data)));
  };
  std::optional<gui::FontData> answers[4];
  FileCache cache;
  for (std::size_t i = 0; i < queries.size() && i < 4; ++i)
    answers[i] = query_with_cache(queries[i], system_fonts, run, &cache);
  if (answers[0]) {
    store("system-regular", *answers[0]);
    if (family != definitions.families.end()) prepend(family->second, "system-regular");
  }
  std::vector<std::string> bold = base;
  if (answers[1]) {
    store("system-bold", *answers[1]);
    prepend(bold, "system-bold");
  } else if (definitions.font_data.contains("system-regular")) {
    prepend(bold, "system-regular");
  }
  definitions.families[gui::FontFamily::named("bold")] = bold;
  const std::pair<const char*, std::optional<gui::FontData>*> cjk[] = {{"system-han", &answers[3]},
                                                                        {"system-hangul", &answers[2]}};
  for (const auto& [name, answer] : cjk) {
    if (!*answer) continue;
    store(name, **answer);
    for (auto& [key, list] : definitions.families) list.emplace_back(name);
  }
  return definitions;
}

void install_system_fonts(FontSlot& slot, bool system_fonts, const gui::FontDefinitions& defaults,
                          const std::vector<FaceQuery>& queries, const FcMatchRun& run) {
  gui::FontDefinitions definitions = system_fonts_probe(system_fonts, defaults, queries, run);
  auto& families = definitions.families;
  const auto proportional_it = families.find(gui::FontFamily::proportional());
  const std::vector<std::string> proportional =
      proportional_it == families.end() ? std::vector<std::string>{} : proportional_it->second;
  const auto bold_it = families.find(gui::FontFamily::named("bold"));
  const std::vector<std::string> bold = bold_it == families.end() ? proportional : bold_it->second;
  families.try_emplace(gui::FontFamily::named("signature"), proportional);
  families.try_emplace(gui::FontFamily::named("semibold"), bold);
  fonts_install(slot, std::move(definitions));
}

}  // namespace tessaphon::ui_contract
