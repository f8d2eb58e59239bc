list(APPEND VELMORA_CLI_SOURCES numbering_commands.cpp)
