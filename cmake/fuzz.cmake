# Fuzzing harnesses (tests/fuzz/). The normal test suite replays every seed and every input that
# once crashed through the same harness functions; with SKY_FUZZ=ON (clang) each harness is also
# a libFuzzer target, fuzz_<name>. scripts/fuzz.sh configures such a build of its own.
option(SKY_FUZZ "Build the libFuzzer targets (clang; give the sanitizer flags in CMAKE_CXX_FLAGS)" OFF)

set(SKY_FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
set(SKY_FUZZ_ENGINE_TARGETS manifest server_list dvd_description zip_memory decompress prefs_cmdline translation
    release_signature)
set(SKY_FUZZ_RENDER_TARGETS png bmp)

function(sky_fuzz_replay test_target)
  if(TARGET ${test_target})
    set(srcs ${SKY_FUZZ_DIR}/fuzz_support.cpp)
    foreach(t ${ARGN})
      list(APPEND srcs ${SKY_FUZZ_DIR}/targets/${t}.cpp)
    endforeach()
    target_sources(${test_target} PRIVATE ${srcs})
    target_compile_definitions(${test_target} PRIVATE SKY_FUZZ_DIR="${SKY_FUZZ_DIR}")
  endif()
endfunction()
sky_fuzz_replay(test_engine ${SKY_FUZZ_ENGINE_TARGETS})
sky_fuzz_replay(test_render ${SKY_FUZZ_RENDER_TARGETS})

if(SKY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SKY_FUZZ needs clang (libFuzzer)")
  endif()
  # The image codecs alone, so the image targets need no window or OpenGL layer.
  add_library(sky_fuzz_codecs STATIC ${CMAKE_SOURCE_DIR}/source_code/core/OGL/tex/TEX_png.cpp
              ${CMAKE_SOURCE_DIR}/source_code/core/OGL/tex/TEX_bmp.cpp ${CMAKE_SOURCE_DIR}/source_code/core/OGL/tex/TEX_image.cpp)
  target_include_directories(sky_fuzz_codecs PUBLIC ${CMAKE_SOURCE_DIR}/source_code)
  target_link_libraries(sky_fuzz_codecs PUBLIC sky_base PNG::PNG)

  add_custom_target(fuzz_targets)
  function(sky_fuzz_target name lib)
    add_executable(fuzz_${name} ${SKY_FUZZ_DIR}/fuzz_main.cpp ${SKY_FUZZ_DIR}/fuzz_support.cpp
                   ${SKY_FUZZ_DIR}/targets/${name}.cpp)
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(fuzz_${name} PRIVATE SKY_FUZZING SKY_FUZZ_ENTRY=fuzz_${name})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${lib})
    add_dependencies(fuzz_targets fuzz_${name})
  endfunction()
  foreach(t ${SKY_FUZZ_ENGINE_TARGETS})
    sky_fuzz_target(${t} sky_engine)
  endforeach()
  foreach(t ${SKY_FUZZ_RENDER_TARGETS})
    sky_fuzz_target(${t} sky_fuzz_codecs)
  endforeach()
endif()
