# velmora-cli doc commands: documents written through the document session and script.
list(APPEND VELMORA_CLI_SOURCES document_commands.cpp)
list(APPEND VELMORA_CLI_LIBS velmora_documents velmora_script)
