#pragma once
#include <string>
#include <vector>

namespace tessaphon::app {

// The start-up sequence; gives the process's exit status. `args` are the process arguments after
// the program path, as raw bytes.
int app_main(std::vector<std::string> args);

// The process entry: runs `app_main` with the process's arguments.
int run_process(int argc, char** argv);

}  // namespace tessaphon::app
