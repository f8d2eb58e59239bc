list(APPEND VELMORA_CLI_SOURCES sepa_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_banking)
