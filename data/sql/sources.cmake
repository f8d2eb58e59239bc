list(APPEND VELMORA_DATA_SOURCES
  sql/sql_tokenizer.h sql/sql_tokenizer.cpp
  sql/sql_ast.h
  sql/sql_parser.h sql/sql_parser.cpp
  sql/value_type.h
  sql/function_mapping.h sql/function_mapping.cpp
  sql/column_types.h sql/column_types.cpp
  sql/sql_emitter.h sql/sql_emitter.cpp
  sql/access_translator.cpp
  sql/access_functions.h sql/access_functions.cpp
  sql/backend_functions.h sql/sqlite_functions.cpp sql/postgres_functions.cpp
)
