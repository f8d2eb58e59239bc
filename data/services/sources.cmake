list(APPEND VELMORA_DATA_SOURCES
  services/atomic_file.h services/atomic_file.cpp
  services/ini_file.h services/ini_file.cpp
  services/paths.h services/paths.cpp
  services/schema_upgrade.h services/schema_upgrade.cpp
  services/backup.h services/backup.cpp
  services/sqlite_maintenance.h services/sqlite_maintenance.cpp
  services/sqlite_handle.h
  services/password.h services/password.cpp
  services/configuration.h services/configuration.cpp
  services/query_text.h services/query_text.cpp
  services/class_registry.h services/class_registry.cpp
  services/inet_url.h services/inet_url.cpp
  services/busy_indicator.h services/busy_indicator.cpp
  services/gradient.h services/gradient.cpp
  services/company_files.h services/company_files.cpp
  services/spell_checker.h services/spell_checker.cpp
  services/desktop_mail_client.h services/desktop_mail_client.cpp
  services/send_email.h services/send_email.cpp
)
