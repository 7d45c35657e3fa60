# Sources are compiled in batches: one translation unit includes several sources of a target, so
# the headers they share (GoogleTest, JSON, fmt, the standard library) are parsed, and their
# templates instantiated and optimised, once per batch instead of once per file. This roughly halves
# the compile time of a cold build. Functions and types with internal linkage therefore need names
# unique within their target. A batch includes its sources by a path relative to itself, the same
# in every clone, so the compiler cache still hits in a clone in another folder.
set(TESSAPHON_BATCH_SIZE 8 CACHE STRING "Sources per compiled batch; 1 compiles each source alone")
# The targets built in batches so far; a target joins once its internal names are unique.
set(TESSAPHON_BATCHED_TARGETS
  tessaphon_engine tessaphon_engine_tests
  tessaphon_host tessaphon_host_tests
  tessaphon_xml tessaphon_xml_tests)

# tessaphon_batched_sources(<out-var> <target> <source>...)
# Sets <out-var> to the batch files of the C++ sources; other files pass through.
function(tessaphon_batched_sources out_var target)
  if(target IN_LIST TESSAPHON_BATCHED_TARGETS)
    # The folders whose internal names the name check compares, one folder a target.
    list(GET ARGN 0 first)
    get_filename_component(first ${first} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(folder ${first} DIRECTORY)
    string(REGEX REPLACE "/(src|tests)/.*$" "/\\1" folder "${folder}")
    set_property(GLOBAL APPEND PROPERTY TESSAPHON_BATCHED_FOLDERS ${folder})
  endif()
  if(TESSAPHON_BATCH_SIZE LESS_EQUAL 1 OR NOT target IN_LIST TESSAPHON_BATCHED_TARGETS)
    set(${out_var} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches)
  set(result "")
  set(batch "")
  set(count 0)
  set(index 0)
  foreach(source IN LISTS ARGN)
    if(NOT source MATCHES "\\.cpp$")
      list(APPEND result ${source})
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${dir} ${path})
    string(APPEND batch "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL TESSAPHON_BATCH_SIZE)
      file(CONFIGURE OUTPUT ${dir}/batch_${index}.cpp CONTENT "${batch}" @ONLY)
      list(APPEND result ${dir}/batch_${index}.cpp)
      set(batch "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    file(CONFIGURE OUTPUT ${dir}/batch_${index}.cpp CONTENT "${batch}" @ONLY)
    list(APPEND result ${dir}/batch_${index}.cpp)
  endif()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# tessaphon_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library `tessaphon_<name>` per folder, public headers under include/.
# Without SOURCES the library is headers only (an interface library).
function(tessaphon_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    add_library(tessaphon_${name} INTERFACE)
    target_include_directories(tessaphon_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(tessaphon_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  tessaphon_batched_sources(sources tessaphon_${name} ${ARG_SOURCES})
  add_library(tessaphon_${name} STATIC ${sources})
  target_include_directories(tessaphon_${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(tessaphon_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tessaphon_tests(<name> SOURCES ... [DEPS ...])
# The one test executable of a library, `tessaphon_<name>_tests`, its cases registered with ctest.
# Tests run with the library folder as working directory, so tests/data/ is reachable by a relative
# path (an absolute one would differ between clones and defeat the compiler cache).
function(tessaphon_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target tessaphon_${name}_tests)
  tessaphon_batched_sources(sources ${target} ${ARG_SOURCES})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_definitions(${target} PRIVATE TESSAPHON_TEST_DATA="tests/data")
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# tessaphon_embed(<target> <file> <namespace> <function>)
# Compiles the bytes of <file> into <target> behind `std::span<const unsigned char> <function>()`.
function(tessaphon_embed target file namespace function)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${function}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNAMESPACE=${namespace} -DSYMBOL=${function}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
