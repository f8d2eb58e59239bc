# The layout control, the data-aware controls and the editors generated from the field
# catalogue.
list(APPEND VELMORA_FORMS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/layout_control.h ${CMAKE_CURRENT_LIST_DIR}/layout_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_customizer.h ${CMAKE_CURRENT_LIST_DIR}/layout_customizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_config.h ${CMAKE_CURRENT_LIST_DIR}/main_config.cpp
)
