# Fuzz targets: tests/fuzz/targets/<name>.cpp defines LLVMFuzzerTestOneInput for one parser of outside
# input; tests/fuzz/corpus/<name>/ holds its inputs. The ordinary build links every target with the
# replay driver and ctest replays its corpus (test fuzz.<name>), so an input that once crashed stays
# fixed; with TALYX_FUZZ=ON (make fuzz, clang) the targets are linked with libFuzzer as fuzz_<name>.
option(TALYX_FUZZ "Link the fuzz targets with libFuzzer (clang)" OFF)
file(GLOB TALYX_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/targets/*.cpp)
foreach(src ${TALYX_FUZZ_TARGETS})
  get_filename_component(fname ${src} NAME_WE)
  if(TALYX_FUZZ)
    add_executable(fuzz_${fname} EXCLUDE_FROM_ALL ${src})
    target_link_libraries(fuzz_${fname} PRIVATE talyx_test_support)
    target_link_options(fuzz_${fname} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(replay_${fname} ${src} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay/replay_main.cpp)
    target_link_libraries(replay_${fname} PRIVATE talyx_test_support)
    add_test(NAME fuzz.${fname} COMMAND replay_${fname} ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${fname})
  endif()
endforeach()
