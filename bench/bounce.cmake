find_package(nlohmann_json 3.11 REQUIRED)
tessaphon_bench(bounce_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bounce_bench.cpp
                DEPS tessaphon_engine tessaphon_audio nlohmann_json::nlohmann_json)
