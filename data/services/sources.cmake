list(APPEND VELMORA_DATA_SOURCES
  services/atomic_file.h services/atomic_file.cpp
  services/ini_file.h services/ini_file.cpp
  services/paths.h services/paths.cpp
  services/schema_upgrade.h services/schema_upgrade.cpp
  services/backup.h services/backup.cpp
  services/password.h services/password.cpp
)
