# The preview window, its models panel and the report parameter form.
list(APPEND VELMORA_REPORTS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/preview_search.h ${CMAKE_CURRENT_LIST_DIR}/preview_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_page_view.h ${CMAKE_CURRENT_LIST_DIR}/preview_page_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_printing.h ${CMAKE_CURRENT_LIST_DIR}/page_printing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/form_preview.h ${CMAKE_CURRENT_LIST_DIR}/form_preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parameter_form.h ${CMAKE_CURRENT_LIST_DIR}/parameter_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_report_windows.h ${CMAKE_CURRENT_LIST_DIR}/register_report_windows.cpp
)
