# Third-party libraries, all from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
if(QUILLORA_BENCH)
  find_package(benchmark REQUIRED)
endif()

pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# Pictures: PNG and JPEG only, each with its own long-fuzzed decoder.
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)

# RapidJSON and stb are found by header; Debian's libstb carries the
# implementations, so we link it instead of defining STB_*_IMPLEMENTATION.
# The client uses stb only for fonts (stb_truetype); pictures go through
# libspng and TurboJPEG.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(q_rapidjson INTERFACE)
target_include_directories(q_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})

find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
add_library(q_stb INTERFACE)
target_include_directories(q_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(q_stb INTERFACE ${STB_LIBRARY})
