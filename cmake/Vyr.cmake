# Project functions: output folders, RPATH, visibility and test registration live here.
include_guard(GLOBAL)

# vyr_add_library(<name> SOURCES ... [LINKS ...] [PRIVATE_LINKS ...])
# A core shared library: lib<name>.so in <build>/bin.
function(vyr_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_LINKS} PRIVATE ${A_PRIVATE_LINKS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${VYR_BIN_DIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()

# vyr_add_module(<name> <subfolder> SOURCES ... [LINKS ...])
# A module loaded by name (driver or plug-in): <name>.so without prefix.
function(vyr_add_module name subdir)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${VYR_BIN_DIR}/${subdir}
    BUILD_RPATH "$ORIGIN;$ORIGIN/..;$ORIGIN/../.."
    INSTALL_RPATH "$ORIGIN;$ORIGIN/..;$ORIGIN/../..")
endfunction()

function(vyr_add_driver name)
  vyr_add_module(${name} drivers ${ARGN})
endfunction()

# vyr_add_plugin(<name> SOURCES ... [LINKS ...])
# An engine plug-in: <build>/bin/plugins/Orbel/<name>Orbel.so.
function(vyr_add_plugin name)
  vyr_add_module(${name} plugins/Orbel ${ARGN})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}Orbel)
endfunction()

# vyr_add_program(<name> SOURCES ... [LINKS ...]): a program in <build>/bin.
function(vyr_add_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${VYR_BIN_DIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()

# vyr_add_tests(<name> SOURCES ... [LINKS ...])
# A GoogleTest program in <build>/tests; every test case is its own CTest entry
# (own process), so singletons start fresh.
# NO_LEAK_CHECK: in the sanitizer build, run without the leak checker (for
# programs whose exit the leak checker's own thread scan cannot survive).
function(vyr_add_tests name)
  cmake_parse_arguments(A "NO_LEAK_CHECK" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS} VyrTestSupport GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${VYR_TEST_DIR}
    BUILD_RPATH "${VYR_BIN_DIR}")
  set(extra)
  if(A_NO_LEAK_CHECK AND VYR_SANITIZE)
    set(extra ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${VYR_TEST_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VYR_BIN_DIR=${VYR_BIN_DIR}" ${extra})
endfunction()

# vyr_add_fuzzer(<name> SOURCES ... [LINKS ...] [DRIVERS ...])
# A libFuzzer target in <build>/fuzz, linked against the real libraries; DRIVERS
# are driver modules it loads, built before it.
function(vyr_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;DRIVERS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(A_DRIVERS)
    add_dependencies(${name} ${A_DRIVERS})
  endif()
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
    BUILD_RPATH "${VYR_BIN_DIR}")
  set_property(GLOBAL APPEND PROPERTY VYR_FUZZ_TARGETS ${name})
endfunction()
