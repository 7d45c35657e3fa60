#include "app_main.hpp"

namespace tessaphon::app {

int run_process(int, char**) { return 0; }

}  // namespace tessaphon::app
