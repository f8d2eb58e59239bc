# Record list commands and the master lists' descriptors (headless).
list(APPEND VELMORA_FORMS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/record_list_controller.h ${CMAKE_CURRENT_LIST_DIR}/record_list_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master_lists.h ${CMAKE_CURRENT_LIST_DIR}/master_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/set_enable_list.h ${CMAKE_CURRENT_LIST_DIR}/set_enable_list.cpp
)
list(APPEND VELMORA_FORMS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/list_party_account.h ${CMAKE_CURRENT_LIST_DIR}/list_party_account.cpp
)
list(APPEND VELMORA_FORMS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/document_references.h ${CMAKE_CURRENT_LIST_DIR}/document_references.cpp
)
