list(APPEND VELMORA_CLI_SOURCES reports_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_reports)
