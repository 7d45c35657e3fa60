#include "tessaphon/desktop/file_dialog.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tessaphon::desktop;
namespace fs = std::filesystem;

namespace {

TEST(FileDialog, ArgumentsCarryKindStartFolderNameAndFilter) {
  FileDialogRequest save;
  save.kind = DialogKind::SaveFile;
  save.filter = FileFilter{"Audio", {"wav", "aiff"}};
  save.start_dir = "/home/u/Mixes";
  save.file_name = "Final mix.wav";
  EXPECT_EQ(dialog_program_arguments(save),
            (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                      "--filename=/home/u/Mixes/Final mix.wav",
                                      "--file-filter=Audio | *.wav *.aiff"}));
  FileDialogRequest folder;
  folder.kind = DialogKind::PickFolder;
  EXPECT_EQ(dialog_program_arguments(folder),
            (std::vector<std::string>{"zenity", "--file-selection", "--directory"}));
}

// The dialog program is absent on build machines; a stand-in on PATH answers as it would.
TEST(FileDialog, RunsTheProgramAndSplitsItsAnswer) {
  const fs::path dir = fs::temp_directory_path() / ("tessaphon-dialog-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path program = dir / "zenity";
  std::ofstream(program) << "#!/bin/sh\n"
                            "case \"$*\" in *--directory*) exit 1;; esac\n"
                            "printf '/tmp/a b.wav\\n/tmp/c.wav\\n'\n";
  fs::permissions(program, fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);

  FileDialogRequest files;
  files.kind = DialogKind::OpenFiles;
  EXPECT_EQ(run_file_dialog(files), (std::vector<std::string>{"/tmp/a b.wav", "/tmp/c.wav"}));
  FileDialogRequest folder;
  folder.kind = DialogKind::PickFolder;
  EXPECT_TRUE(run_file_dialog(folder).empty());  // the user cancelled

  setenv("PATH", old_path.c_str(), 1);
  fs::remove_all(dir);
}

}  // namespace
