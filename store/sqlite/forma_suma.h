#pragma once

#include "store/suma.h"

namespace store::sqlite {

// The form the linked SQLite's SUM adds reals in: compensated since 3.43, a plain running sum before.
FormaSuma forma_suma();

} // namespace store::sqlite
