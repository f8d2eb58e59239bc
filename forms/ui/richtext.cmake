# The rich-text edit bound to a data source (qRTF, qRTFPopup) and the shared
# floating format toolbar.
list(APPEND VELMORA_FORMS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/rich_text_edit.h ${CMAKE_CURRENT_LIST_DIR}/rich_text_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rich_text_toolbar.h ${CMAKE_CURRENT_LIST_DIR}/rich_text_toolbar.cpp
)
