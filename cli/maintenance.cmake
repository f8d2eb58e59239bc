# velmora-cli compact / restore: the database maintenance of the main window.
list(APPEND VELMORA_CLI_SOURCES maintenance_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_app_core)
