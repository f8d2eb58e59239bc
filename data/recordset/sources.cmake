list(APPEND VELMORA_DATA_SOURCES
  recordset/field_def.h recordset/field_def.cpp
  recordset/value_conversion.h recordset/value_conversion.cpp
  recordset/record_store.h recordset/record_store.cpp
  recordset/field.h recordset/field.cpp
  recordset/record_set.h recordset/record_set.cpp
  recordset/data_packet.h recordset/data_packet.cpp
)
list(APPEND VELMORA_DATA_SOURCES
  recordset/update_statements.h recordset/update_statements.cpp
  recordset/provider.h recordset/provider.cpp
  recordset/dataset_copy.h recordset/dataset_copy.cpp
)
list(APPEND VELMORA_DATA_SOURCES recordset/query.h recordset/query.cpp)
