list(APPEND VELMORA_DATA_SOURCES
  localization/shown_text.h
  localization/languages.h localization/languages.cpp
  localization/localizer.h localization/localizer.cpp
)
