# velmora-cli script commands: run a script headless.
list(APPEND VELMORA_CLI_SOURCES script_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_script velmora_richtext)
