# The main window's rebuild and rename against the work they cannot avoid; runs offscreen.
if(TARGET korvane_main_window_test_support)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  korvane_benchmark(main_window_bench Main_Window_Bench.cpp)
  target_link_libraries(main_window_bench PRIVATE korvane_main_window_test_support)
endif()
