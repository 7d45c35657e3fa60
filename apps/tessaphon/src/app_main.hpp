#pragma once

namespace tessaphon::app {

// The process entry: runs the start-up sequence and gives the exit status.
int run_process(int argc, char** argv);

}  // namespace tessaphon::app
