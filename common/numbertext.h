#pragma once

#include <QString>

// Numbers read from text and rounded the way the suite's stored data expects.
namespace NumberText {

// The leading number of a text: blanks before and between the digits are skipped, a sign,
// a decimal point and an exponent (E or D followed by digits) are taken in, and reading stops
// at the first other character. A text without a leading number reads 0.
double leadingNumber(QStringView text);

// Whether the text starts with a number (blanks and a sign before it allowed): "12 %" does,
// "abc" and "" do not.
bool hasLeadingNumber(QStringView text);

// The leading number as a whole number (rounded half to even, clamped to int).
int leadingInt(QStringView text);

// Rounds half to even (2.5 -> 2, 3.5 -> 4), as stored figures and percentages are rounded.
double roundHalfEven(double value);

} // namespace NumberText
