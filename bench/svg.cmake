find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 cairo)
tessaphon_bench(svg_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/svg_bench.cpp
  DEPS tessaphon_svg tessaphon_ui_contract PkgConfig::BENCH_RSVG)
target_compile_definitions(svg_bench PRIVATE
  TESSAPHON_HOSTILE_SVG_DIR="${PROJECT_SOURCE_DIR}/libs/svg/tests/data/hostile")
tessaphon_bench(fonts_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fonts_bench.cpp
  DEPS tessaphon_ui_contract)
