#pragma once
// Desktop file dialogs, shown through the desktop's dialog program.
#include <optional>
#include <string>
#include <vector>

namespace tessaphon::desktop {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

enum class DialogKind { OpenFile, OpenFiles, SaveFile, PickFolder };

struct FileDialogRequest {
  DialogKind kind = DialogKind::OpenFile;
  std::optional<FileFilter> filter;
  std::optional<std::string> start_dir;
  std::optional<std::string> file_name;  // proposed name of a file to save
  friend bool operator==(const FileDialogRequest&, const FileDialogRequest&) = default;
};

// The dialog program's arguments for `request`, program name first.
std::vector<std::string> dialog_program_arguments(const FileDialogRequest& request);

// Shows the dialog and blocks until it closes: the chosen paths, empty when the user cancelled
// or no dialog program is installed (logged once).
std::vector<std::string> run_file_dialog(const FileDialogRequest& request);

}  // namespace tessaphon::desktop
