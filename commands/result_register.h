#pragma once
// The result register that dialogs and plug-ins write and getret reads.
#include <cstdint>

namespace tavrel {

struct ResultRegister {
  int32_t number = 0;      // ResultNumber
  char string[256] = {};   // ResultString, NUL-terminated
};

}  // namespace tavrel
