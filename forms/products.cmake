# The products' rules: the two prices of a product kept in step, the VAT and price
# tools, and the settings of the description editor (headless).
list(APPEND VELMORA_FORMS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/product_prices.h ${CMAKE_CURRENT_LIST_DIR}/product_prices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_tools.h ${CMAKE_CURRENT_LIST_DIR}/product_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_description_settings.h ${CMAKE_CURRENT_LIST_DIR}/product_description_settings.cpp
)
