# The record list and editor windows and the master data windows.
list(APPEND VELMORA_FORMS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/list_messages.h ${CMAKE_CURRENT_LIST_DIR}/list_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qdbform.h ${CMAKE_CURRENT_LIST_DIR}/qdbform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qdbform_list.h ${CMAKE_CURRENT_LIST_DIR}/qdbform_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master/master_editors.h ${CMAKE_CURRENT_LIST_DIR}/master/master_editors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master/master_lists_windows.h ${CMAKE_CURRENT_LIST_DIR}/master/master_lists_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_forms.h ${CMAKE_CURRENT_LIST_DIR}/register_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_scripting.h ${CMAKE_CURRENT_LIST_DIR}/list_scripting.cpp
)
list(APPEND VELMORA_FORMS_UI_PRIVATE_LIBS velmora_script_ui)
