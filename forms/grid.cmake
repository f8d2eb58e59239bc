# The list grid's core: the server-mode source, designed columns, stored arrangements
# (layout.ini) and the advanced search's query.
list(APPEND VELMORA_FORMS_SOURCES
  server_mode_source.h server_mode_source.cpp
  grid_columns.h grid_columns.cpp
  grid_layout_store.h grid_layout_store.cpp
  search_query.h search_query.cpp
)
