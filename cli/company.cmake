list(APPEND VELMORA_CLI_SOURCES company.h company.cpp company_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_app_core)
