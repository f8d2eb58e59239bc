# The field catalogue, the shared editor definitions, stored layout arrangements and
# the grid export (headless).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::XLSXWRITER)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
endif()
list(APPEND VELMORA_FORMS_PRIVATE_LIBS PkgConfig::XLSXWRITER)
list(APPEND VELMORA_FORMS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/edit_repository.h ${CMAKE_CURRENT_LIST_DIR}/edit_repository.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_catalogue.h ${CMAKE_CURRENT_LIST_DIR}/field_catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_export.h ${CMAKE_CURRENT_LIST_DIR}/grid_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_arrangement.h ${CMAKE_CURRENT_LIST_DIR}/layout_arrangement.cpp
)
