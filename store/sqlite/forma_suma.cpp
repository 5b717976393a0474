#include "forma_suma.h"

#include <sqlite3.h>

namespace store::sqlite {

namespace {

constexpr int version_compensada = 3043000;

} // namespace

FormaSuma forma_suma()
{
    // The library loaded at run time, not the header built against, decides.
    return sqlite3_libversion_number() >= version_compensada ? FormaSuma::compensada : FormaSuma::simple;
}

} // namespace store::sqlite
