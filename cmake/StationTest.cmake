# Unit tests that need a printk file or fixed paths, and every whole-program
# test, run inside a throw-away station (see station-sim/sandbox).
set(STATION_SANDBOX ${PROJECT_SOURCE_DIR}/station-sim/sandbox)

# Each station gets a private /tmp, so a build folder under /tmp keeps its
# station roots in /var/tmp instead.
file(REAL_PATH ${CMAKE_BINARY_DIR} station_build_dir)
if(station_build_dir MATCHES "^/tmp(/|$)")
  string(SHA1 station_build_hash ${station_build_dir})
  string(SUBSTRING ${station_build_hash} 0 12 station_build_hash)
  set(station_roots /var/tmp/holmak-stations-${station_build_hash})
else()
  set(station_roots ${CMAKE_BINARY_DIR}/stations)
endif()
set(STATION_ROOTS ${station_roots} CACHE PATH "Station roots of the sandboxed tests (not under /tmp)")

# station_test(<name> <target> [LABELS ...] [TIMEOUT s])
# Registers <target> with CTest so that it runs in a fresh sandbox (under the
# emulator in a cross build).
function(station_test name target)
  cmake_parse_arguments(ST "" "TIMEOUT" "LABELS" ${ARGN})
  if(NOT ST_TIMEOUT)
    set(ST_TIMEOUT 300)
  endif()
  # Under user-mode emulation the same work takes several times as long.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    math(EXPR ST_TIMEOUT "${ST_TIMEOUT} * 5")
  endif()
  add_test(NAME ${name}
           COMMAND ${STATION_SANDBOX} --root ${STATION_ROOTS}/${name} --keep ${CMAKE_BINARY_DIR}
                   -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ST_TIMEOUT} LABELS "sandbox;${ST_LABELS}")
endfunction()

# ocpp_program_tests(<folder name> <station library> <timeout> <name>...)
# One whole-program test of ocpp per <name>Test.cpp, each in its own sandbox
# so that they run side by side: ocpp_<folder name>_<name>.
function(ocpp_program_tests folder station timeout)
  foreach(name ${ARGN})
    set(target ocpp_${folder}_${name}_test)
    add_executable(${target} ${name}Test.cpp)
    target_link_libraries(${target} PRIVATE ${station} GTest::gtest_main)
    add_dependencies(${target} ocpp)
    station_test(ocpp_${folder}_${name} ${target} TIMEOUT ${timeout})
  endforeach()
endfunction()
