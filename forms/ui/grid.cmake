# The list grid's windows: the server-mode grid view, its cell painting and the
# advanced search window.
list(APPEND VELMORA_FORMS_UI_SOURCES
  grid_cell_painter.h grid_cell_painter.cpp
  grid_presentation_model.h grid_presentation_model.cpp
  server_mode_grid_view.h server_mode_grid_view.cpp
  generic_query_form.h generic_query_form.cpp
)
