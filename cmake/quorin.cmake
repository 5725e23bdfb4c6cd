# quorin_sources(file...): add a subsystem's sources to the core archive.
function(quorin_sources)
  target_sources(quorin_core PRIVATE ${ARGN})
endfunction()

# quorin_test(name file...): a GoogleTest binary linked against the core.
# Tests run headless from the built content folder.
# The fuzz configuration builds the targets under fuzz/ only.
function(quorin_test name)
  if(QUORIN_FUZZ)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARGN} ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
    target_link_libraries(${name} PRIVATE quorin_core GTest::gtest)
    return()
  endif()
  add_executable(${name} ${ARGN} ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
  target_link_libraries(${name} PRIVATE quorin_core GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    QUORIN_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUORIN_TEST_CONTENT_DIR="${QUORIN_CONTENT_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

# quorin_tool(name file...): a content tool in build/tools.
function(quorin_tool name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE quorin_core)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUORIN_TOOLS_DIR})
endfunction()

# quorin_bench(name file...): a benchmark in build/bench.
function(quorin_bench name)
  if(QUORIN_FUZZ)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
    target_link_libraries(${name} PRIVATE quorin_core)
    return()
  endif()
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE quorin_core)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUORIN_BENCH_DIR})
endfunction()
