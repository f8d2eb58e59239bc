list(APPEND VELMORA_CLI_SOURCES mail_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_mail)
