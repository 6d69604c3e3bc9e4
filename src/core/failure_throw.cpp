// Out-of-line throws keep the checked fast paths small.
#include "checked_int.h"
#include "extended_real.h"

namespace duskline {

void throw_integer_overflow() {
    throw IntegerOverflow();
}
void throw_range_check_error() {
    throw RangeCheckError();
}
void throw_float_zero_divide() {
    throw FloatZeroDivide();
}
void throw_float_invalid_operation() {
    throw FloatInvalidOperation();
}
void throw_float_overflow() {
    throw FloatOverflow();
}

} // namespace duskline
