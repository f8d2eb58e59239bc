list(APPEND VELMORA_DATA_SOURCES
  banking/bank_text.h banking/bank_text.cpp
  banking/iban.h banking/iban.cpp
  banking/tax_id.h banking/tax_id.cpp
  banking/swift.h banking/swift.cpp
  banking/decimal_round.h banking/decimal_round.cpp
)
