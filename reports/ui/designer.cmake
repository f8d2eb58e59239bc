# The report designer: headless editing (document, undo steps, geometry, properties,
# expressions, object looks) and its windows.
list(APPEND VELMORA_REPORTS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/designer/geometry_model.h ${CMAKE_CURRENT_LIST_DIR}/designer/geometry_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/layout_model.h ${CMAKE_CURRENT_LIST_DIR}/designer/layout_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/designer_commands.h ${CMAKE_CURRENT_LIST_DIR}/designer/designer_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/designer_model.h ${CMAKE_CURRENT_LIST_DIR}/designer/designer_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/properties_model.h ${CMAKE_CURRENT_LIST_DIR}/designer/properties_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/expression_model.h ${CMAKE_CURRENT_LIST_DIR}/designer/expression_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/look_model.h ${CMAKE_CURRENT_LIST_DIR}/designer/look_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/sample_data_model.h ${CMAKE_CURRENT_LIST_DIR}/designer/sample_data_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/designer_environment.h ${CMAKE_CURRENT_LIST_DIR}/designer/designer_environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/designer_canvas.h ${CMAKE_CURRENT_LIST_DIR}/designer/designer_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/property_editor.h ${CMAKE_CURRENT_LIST_DIR}/designer/property_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/expression_dialog.h ${CMAKE_CURRENT_LIST_DIR}/designer/expression_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/designer_preview.h ${CMAKE_CURRENT_LIST_DIR}/designer/designer_preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/designer/designer_window.h ${CMAKE_CURRENT_LIST_DIR}/designer/designer_window.cpp
)
