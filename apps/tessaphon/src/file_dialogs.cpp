#include "file_dialogs.hpp"

#include <sys/stat.h>

#include "app.hpp"
#include "tessaphon/base/utf8.hpp"

namespace tessaphon::app {

namespace {

const std::vector<std::string>& audio_extensions() {
  static const std::vector<std::string> extensions = {
      "wav", "wave", "bwf", "rf64", "aif", "aiff", "aifc", "flac", "mp3", "mp2",
      "mp1", "mpa",  "ogg", "oga",  "opus", "m4a", "m4b",  "mp4",  "mov", "aac",
      "adts", "ac3", "eac3", "ec3", "caf",  "mkv", "mka",  "webm"};
  return extensions;
}

desktop::FileFilter session_filter() { return {"Tessaphon Session", {"tssn"}}; }

std::optional<std::string> first(std::vector<std::string> paths) {
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

}  // namespace

desktop::FileFilter open_filter_for(std::string_view command) {
  if (command == "session.open") return session_filter();
  if (command == "file.import_aaf") return {"AAF session data", {"aaf"}};
  if (command == "file.import_midi") return {"MIDI", {"mid", "midi", "smf"}};
  return {"Audio", audio_extensions()};
}

desktop::FileFilter save_filter_for(std::string_view command) {
  if (command == "file.bounce_mix")
    return {"Audio", {"wav", "wave", "bwf", "aif", "aiff", "aifc", "flac"}};
  return session_filter();
}

desktop::FileDialogRequest save_request_for(std::string_view command, std::string_view suggested) {
  desktop::FileDialogRequest request;
  request.kind = desktop::DialogKind::SaveFile;
  request.filter = save_filter_for(command);
  const std::string path(suggested);
  const auto slash = path.rfind('/');
  if (slash != std::string::npos) {
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) request.start_dir = parent;
  }
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!name.empty() && name != "." && name != ".." && base::is_valid_utf8(name))
    request.file_name = name;
  return request;
}

desktop_ui::DialogHooks dialog_hooks() {
  desktop_ui::DialogHooks hooks;
  hooks.pick_file_for = [](std::string_view command) {
    desktop::FileDialogRequest request;
    request.filter = open_filter_for(command);
    return first(desktop::run_file_dialog(request));
  };
  hooks.save_file_for = [](std::string_view command, std::string_view suggested) {
    return first(desktop::run_file_dialog(save_request_for(command, suggested)));
  };
  hooks.pick_folder = [](std::string_view start) {
    desktop::FileDialogRequest request;
    request.kind = desktop::DialogKind::PickFolder;
    if (!start.empty()) request.start_dir = std::string(start);
    return first(desktop::run_file_dialog(request));
  };
  hooks.pick_audio_files = [] {
    desktop::FileDialogRequest request;
    request.kind = desktop::DialogKind::OpenFiles;
    request.filter = open_filter_for("file.import_audio");
    return desktop::run_file_dialog(request);
  };
  return hooks;
}

}  // namespace tessaphon::app
