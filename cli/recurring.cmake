# velmora-cli recurring: the automatic invoices without a window.
list(APPEND VELMORA_CLI_SOURCES recurring_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_documents)
