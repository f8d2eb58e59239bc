list(APPEND VELMORA_DATA_SOURCES
  numbering/next_index.h numbering/next_index.cpp
  numbering/serie.h numbering/serie.cpp
  numbering/key_search.h numbering/key_search.cpp
  numbering/next_database_id.h numbering/next_database_id.cpp
  numbering/invoicing_id.h numbering/invoicing_id.cpp
)
