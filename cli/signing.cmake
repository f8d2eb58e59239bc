list(APPEND VELMORA_CLI_SOURCES signing_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_signing)
