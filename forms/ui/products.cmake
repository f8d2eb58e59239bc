# The product editor with its description panel, and the VAT and price tools.
list(APPEND VELMORA_FORMS_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/products/product_description_panel.h ${CMAKE_CURRENT_LIST_DIR}/products/product_description_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/products/form_productos.h ${CMAKE_CURRENT_LIST_DIR}/products/form_productos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/products/product_tool_support.h ${CMAKE_CURRENT_LIST_DIR}/products/product_tool_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/products/form_actualizar_iva.h ${CMAKE_CURRENT_LIST_DIR}/products/form_actualizar_iva.cpp
  ${CMAKE_CURRENT_LIST_DIR}/products/form_actualizar_precios.h ${CMAKE_CURRENT_LIST_DIR}/products/form_actualizar_precios.cpp
)
