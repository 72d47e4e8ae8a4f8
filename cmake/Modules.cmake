# Helpers that keep each folder's CMakeLists.txt to a line or two.

set(QUILLORA_WARNINGS -Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12's flow-based warnings fire falsely inside the standard library once
  # inlining is on (-O2/-O3): keep them visible but not fatal.
  list(APPEND QUILLORA_WARNINGS -Wno-error=restrict -Wno-error=stringop-overflow
       -Wno-error=stringop-overread -Wno-error=array-bounds -Wno-error=maybe-uninitialized)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # RapidJSON's member iterators compare through a C++17-style operator!= that clang flags in
  # C++20 at every range-for over an object (the fuzz preset builds with clang).
  list(APPEND QUILLORA_WARNINGS -Wno-ambiguous-reversed-operator)
endif()
set_property(GLOBAL PROPERTY QUILLORA_LAYER_engine "")
set_property(GLOBAL PROPERTY QUILLORA_LAYER_platform "")
set_property(GLOBAL PROPERTY QUILLORA_LAYER_game "")

# q_module(NAME [DIRS folders...] [DEPS targets...])
# A static library of the .cpp files in the current folder (not its children),
# or in the listed folders relative to it. Names starting with engine_,
# platform_ or game_ join that layer's link target.
function(q_module name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  foreach(layer engine platform game)
    if(name MATCHES "^${layer}_")
      set_property(GLOBAL APPEND PROPERTY QUILLORA_LAYER_${layer} ${name})
    endif()
  endforeach()
endfunction()

# q_layer(engine): one target that links every module of the layer.
function(q_layer layer)
  get_property(modules GLOBAL PROPERTY QUILLORA_LAYER_${layer})
  add_library(${layer} INTERFACE)
  target_link_libraries(${layer} INTERFACE ${modules})
endfunction()

# q_tests(NAME [DEPS targets...])
# A GoogleTest executable of the .cpp files in the current folder.
function(q_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()  # a folder whose tests are still being written
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QUILLORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUILLORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# q_bench(NAME [DEPS targets...])
function(q_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${QUILLORA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# q_fuzz(NAME [DEPS targets...])
# The libFuzzer target fuzz_NAME of NAME.cpp in the current folder (fuzz preset only). Its ctest
# runs every seed of corpus/NAME, then fuzzes for QUILLORA_FUZZ_SECONDS; a crash, leak, time-out
# or sanitizer report fails it and leaves the input under <build>/fuzz/NAME/.
set(QUILLORA_FUZZ_SECONDS 10 CACHE STRING "Length of each fuzz target's timed run in the tests")
function(q_fuzz name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT QUILLORA_FUZZ)
    return()
  endif()
  add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_compile_options(fuzz_${name} PRIVATE ${QUILLORA_WARNINGS})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS} engine_core)  # engine_core: quiet logs
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(quillora_fuzz fuzz_${name})
  add_test(NAME fuzz.${name}
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/fuzz/run-target $<TARGET_FILE:fuzz_${name}>
                   ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name} ${CMAKE_BINARY_DIR}/fuzz/${name}
                   ${QUILLORA_FUZZ_SECONDS})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
endfunction()
