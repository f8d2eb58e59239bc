list(APPEND VELMORA_CLI_SOURCES export_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_reports)
