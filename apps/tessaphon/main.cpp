#include "app_main.hpp"

int main(int argc, char** argv) { return tessaphon::app::run_process(argc, argv); }
