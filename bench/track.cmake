find_package(nlohmann_json 3.11 REQUIRED)
tessaphon_bench(track_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/track_bench.cpp
                DEPS tessaphon_engine nlohmann_json::nlohmann_json)
