// The program's failures: each carries the exact message the user sees.
//
// A failure ends the event handler it occurs in (and every handler that
// called that one directly); the platform layer then shows the message in an
// error box whose text is error_box_text(message).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace duskline {

class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Checked 32- or 64-bit signed integer addition, subtraction, multiplication
// or absolute value that overflowed its type.
class IntegerOverflow : public Failure {
  public:
    IntegerOverflow() : Failure("Integer overflow") {}
};

// A value stored into a 32-bit signed integer lay outside its range.
class RangeCheckError : public Failure {
  public:
    RangeCheckError() : Failure("Range check error") {}
};

// A non-zero real divided by zero.
class FloatZeroDivide : public Failure {
  public:
    FloatZeroDivide() : Failure("Floating point division by zero") {}
};

// An invalid real operation: 0/0, inf - inf, 0 * inf, or rounding a NaN or a
// value outside the 64-bit integer range.
class FloatInvalidOperation : public Failure {
  public:
    FloatInvalidOperation() : Failure("Invalid floating point operation") {}
};

// A real operation on finite values whose result is too large to represent.
class FloatOverflow : public Failure {
  public:
    FloatOverflow() : Failure("Floating point overflow") {}
};

// The text of the error box for a failure message: the message itself, with a
// full stop appended when its last character's code is above that of the full
// stop ("Integer overflow" -> "Integer overflow."; "x." and "x)" stay as they
// are). An empty message stays empty.
std::string error_box_text(std::string_view message);

} // namespace duskline
