find_package(nlohmann_json 3.11 REQUIRED)
tessaphon_bench(control_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/control_bench.cpp
                DEPS tessaphon_app nlohmann_json::nlohmann_json)
# The control server's header is private to the application.
target_include_directories(control_bench PRIVATE ${PROJECT_SOURCE_DIR}/apps/tessaphon/src)
