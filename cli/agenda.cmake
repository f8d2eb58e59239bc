# velmora-cli agenda commands: the company's appointments as iCalendar and back.
list(APPEND VELMORA_CLI_SOURCES agenda_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_agenda)
