#include "tessaphon/desktop/file_dialog.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "tessaphon/log/log.hpp"

extern char** environ;

namespace tessaphon::desktop {

namespace {
constexpr std::string_view kTarget = "tessaphon::file_dialog";
constexpr const char* kProgram = "zenity";
}  // namespace

std::vector<std::string> dialog_program_arguments(const FileDialogRequest& request) {
  std::vector<std::string> args = {kProgram, "--file-selection"};
  switch (request.kind) {
    case DialogKind::OpenFile: break;
    case DialogKind::OpenFiles:
      args.push_back("--multiple");
      args.push_back("--separator=\n");
      break;
    case DialogKind::SaveFile:
      args.push_back("--save");
      args.push_back("--confirm-overwrite");
      break;
    case DialogKind::PickFolder: args.push_back("--directory"); break;
  }
  // The program takes the starting folder and the proposed name as one path; a folder alone ends
  // in a slash so that it is opened rather than proposed as a name.
  std::string start;
  if (request.start_dir) start = *request.start_dir + "/";
  if (request.file_name) start += *request.file_name;
  if (!start.empty()) args.push_back("--filename=" + start);
  if (request.filter) {
    std::string patterns;
    for (const auto& ext : request.filter->extensions) {
      if (!patterns.empty()) patterns += ' ';
      patterns += "*." + ext;
    }
    args.push_back("--file-filter=" + request.filter->name + " | " + patterns);
  }
  return args;
}

std::vector<std::string> run_file_dialog(const FileDialogRequest& request) {
  const std::vector<std::string> args = dialog_program_arguments(request);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = 0;
  // The arguments go to the program as they are, never through a shell.
  const int spawned = posix_spawnp(&pid, kProgram, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
      log::warn(kTarget, "no file dialog: {} cannot be started", kProgram);
    return {};
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};  // cancelled
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) paths.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

}  // namespace tessaphon::desktop
