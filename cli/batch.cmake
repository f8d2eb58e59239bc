list(APPEND VELMORA_CLI_SOURCES batch_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_batch)
