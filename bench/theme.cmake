tessaphon_bench(theme_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/theme_bench.cpp DEPS tessaphon_theme)
# The bench reads the built-in theme documents from its own copies of the texts.
foreach(builtin IN ITEMS orvella pro pro-light-gray graphite studio solarized-dark adwaita breeze
                         classic soft kestrin-modern kestrin-modern-medium)
  string(REPLACE "-" "_" symbol "bench_theme_${builtin}")
  tessaphon_embed(theme_bench ${PROJECT_SOURCE_DIR}/libs/theme/data/${builtin}.json theme_bench_texts ${symbol})
endforeach()
