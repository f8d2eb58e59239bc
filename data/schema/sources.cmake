list(APPEND VELMORA_DATA_SOURCES
  schema/builtin_steps.h schema/builtin_steps.cpp
  schema/demo_data.h schema/demo_data.cpp
  schema/velmora_schema.qrc
)
