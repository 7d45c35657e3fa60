# The painter, the renderer and text layout; raw HarfBuzz shaping runs beside the layout.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PAINT_BENCH_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
tessaphon_bench(paint_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/paint_bench.cpp
  DEPS tessaphon_gui tessaphon_platform_window tessaphon_platform_render PkgConfig::PAINT_BENCH_HARFBUZZ)
# The frame is handed to the renderer the way the event loop does it.
target_include_directories(paint_bench PRIVATE ${CMAKE_SOURCE_DIR}/platform/gui/src)
