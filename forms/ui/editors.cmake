# The layout control, the data-aware controls and the editors generated from the field
# catalogue.
list(APPEND VELMORA_FORMS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/layout_control.h ${CMAKE_CURRENT_LIST_DIR}/layout_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_customizer.h ${CMAKE_CURRENT_LIST_DIR}/layout_customizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_config.h ${CMAKE_CURRENT_LIST_DIR}/main_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/db_field_link.h ${CMAKE_CURRENT_LIST_DIR}/db_field_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pending_edit.h
  ${CMAKE_CURRENT_LIST_DIR}/db_text_controls.h ${CMAKE_CURRENT_LIST_DIR}/db_text_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/db_number_edit.h ${CMAKE_CURRENT_LIST_DIR}/db_number_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/db_date_edit.h ${CMAKE_CURRENT_LIST_DIR}/db_date_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/db_check_controls.h ${CMAKE_CURRENT_LIST_DIR}/db_check_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/db_combo_box.h ${CMAKE_CURRENT_LIST_DIR}/db_combo_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lookup_combo_box.h ${CMAKE_CURRENT_LIST_DIR}/lookup_combo_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/db_link_controls.h ${CMAKE_CURRENT_LIST_DIR}/db_link_controls.cpp
)
list(APPEND VELMORA_FORMS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/db_grid_model.h ${CMAKE_CURRENT_LIST_DIR}/db_grid_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/repository_delegates.h ${CMAKE_CURRENT_LIST_DIR}/repository_delegates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml_memo_grid.h ${CMAKE_CURRENT_LIST_DIR}/xml_memo_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/related_components.h ${CMAKE_CURRENT_LIST_DIR}/related_components.cpp
)
list(APPEND VELMORA_FORMS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/db_grid_export.h ${CMAKE_CURRENT_LIST_DIR}/db_grid_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blob_canvas.h ${CMAKE_CURRENT_LIST_DIR}/blob_canvas.cpp
)
