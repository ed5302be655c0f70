# Fuzz targets. Each target's entry, LLVMFuzzerTestOneInput, is built twice:
# in a -DSTATION_FUZZ=ON build (clang) as the libFuzzer program fuzz/fuzz_<name>,
# and in every build with tests as a unit test that feeds it each file of its
# corpus (corpus/<name> beside the target), so a GCC build replays them too.
# The targets are added with the tests (a fuzz build keeps STATION_TESTS on).
set(STATION_FUZZ_REPLAY ${CMAKE_CURRENT_LIST_DIR}/../fuzzing/replayCorpus.cpp)
if(STATION_FUZZ)
  add_custom_target(fuzz_targets)
endif()

# station_fuzz(<name> PREFIX <test prefix> SOURCES <files> [LIBRARIES <libs>] [INCLUDES <dirs>])
function(station_fuzz name)
  cmake_parse_arguments(SF "" "PREFIX" "SOURCES;LIBRARIES;INCLUDES" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(STATION_TESTS)
    add_executable(${name}_corpus_test ${SF_SOURCES} ${STATION_FUZZ_REPLAY})
    target_compile_definitions(${name}_corpus_test PRIVATE FUZZ_CORPUS="${corpus}")
    target_link_libraries(${name}_corpus_test PRIVATE ${SF_LIBRARIES} GTest::gtest_main)
    target_include_directories(${name}_corpus_test PRIVATE ${SF_INCLUDES})
    add_test(NAME ${SF_PREFIX}.fuzz_corpus.${name} COMMAND ${name}_corpus_test)
    set_tests_properties(${SF_PREFIX}.fuzz_corpus.${name} PROPERTIES TIMEOUT 120 LABELS fuzz_corpus)
  endif()
  if(STATION_FUZZ)
    add_executable(fuzz_${name} ${SF_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${SF_LIBRARIES})
    target_include_directories(fuzz_${name} PRIVATE ${SF_INCLUDES})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    # scripts/ci-fuzz finds each target's corpus here.
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/fuzz_${name}.corpus "${corpus}\n")
    add_dependencies(fuzz_targets fuzz_${name})
  endif()
endfunction()
