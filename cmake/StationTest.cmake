# Unit tests that need a printk file or fixed paths, and every whole-program
# test, run inside a throw-away station (see station-sim/sandbox).
set(STATION_SANDBOX ${PROJECT_SOURCE_DIR}/station-sim/sandbox)

# station_test(<name> <target> [LABELS ...] [TIMEOUT s])
# Registers <target> with CTest so that it runs in a fresh sandbox.
function(station_test name target)
  cmake_parse_arguments(ST "" "TIMEOUT" "LABELS" ${ARGN})
  if(NOT ST_TIMEOUT)
    set(ST_TIMEOUT 300)
  endif()
  add_test(NAME ${name}
           COMMAND ${STATION_SANDBOX} --root ${CMAKE_BINARY_DIR}/stations/${name} -- $<TARGET_FILE:${target}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ST_TIMEOUT} LABELS "sandbox;${ST_LABELS}")
endfunction()
