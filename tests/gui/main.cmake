# The main window's tests: the real window, offscreen, driven through scripted dialogs. One program per area.
add_library(korvane_main_window_test_support STATIC Main_Test_Support.cpp)
target_include_directories(korvane_main_window_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(korvane_main_window_test_support
  PUBLIC korvane_gui korvane_test_support Qt6::Test PRIVATE korvane_warnings)

function(korvane_main_window_test Name Source)
  add_executable(${Name} ${Source})
  set_target_properties(${Name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${Name} PRIVATE korvane_main_window_test_support korvane_warnings)
  add_test(NAME ${Name} COMMAND ${Name})
  set_tests_properties(${Name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

korvane_main_window_test(gui_main_start_up Main_Start_Up_Test.cpp)
korvane_main_window_test(gui_main_file_commands Main_File_Commands_Test.cpp)
korvane_main_window_test(gui_main_block_list Main_Block_List_Test.cpp)
korvane_main_window_test(gui_main_inspector Main_Inspector_Test.cpp)
korvane_main_window_test(gui_main_rotation Main_Rotation_Test.cpp)
