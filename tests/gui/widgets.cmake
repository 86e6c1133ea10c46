# The window's small widgets and the about box, each driven offscreen on its own.
function(korvane_widget_test Name Source)
  add_executable(${Name} ${Source})
  set_target_properties(${Name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${Name} PRIVATE korvane_gui Qt6::Test korvane_warnings)
  add_test(NAME ${Name} COMMAND ${Name})
  set_tests_properties(${Name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

korvane_widget_test(gui_spin_edit Spin_Edit_Test.cpp)
korvane_widget_test(gui_speed_button Speed_Button_Test.cpp)
korvane_widget_test(gui_about_box About_Test.cpp)
