quorin_sources(
  ${CMAKE_CURRENT_LIST_DIR}/clip_world.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clip_move.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clip_hull.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clip_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clip_ray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clip_tags.cpp)

quorin_test(clip_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/clip_arith_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/clip_hull_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/clip_move_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/clip_probe_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/clip_ray_test.cpp)

quorin_bench(bench_collide ${CMAKE_SOURCE_DIR}/bench/bench_collide.cpp)
