find_package(nlohmann_json 3.11 REQUIRED)
tessaphon_bench(strip_silence_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/strip_silence_bench.cpp
                DEPS tessaphon_engine nlohmann_json::nlohmann_json)
