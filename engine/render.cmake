# The renderer: world and masked passes, targets, 2-D drawing, the overhead map.
quorin_sources(
  ${CMAKE_CURRENT_LIST_DIR}/render_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_world.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_planes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_masked.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_2d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_map.cpp)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/render_fixture.cpp)
  quorin_test(render_tests
    ${CMAKE_CURRENT_LIST_DIR}/tests/render_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/render_world_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/render_sprite_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/render_2d_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/render_content_test.cpp)
  target_link_libraries(render_tests PRIVATE quorin_content)
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/engview.cpp)
  quorin_tool(engview ${CMAKE_SOURCE_DIR}/tools/engview.cpp)
  target_link_libraries(engview PRIVATE quorin_content)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/bench_render.cpp)
  quorin_bench(bench_render ${CMAKE_SOURCE_DIR}/bench/bench_render.cpp)
  target_link_libraries(bench_render PRIVATE quorin_content)
endif()
