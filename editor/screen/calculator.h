// The pop-up calculator: one binary operation at a time (first operand,
// operator, second operand, then = or Enter), in decimal or hexadecimal.
// It saves the screen under its box and puts it back when it closes; nothing
// it computes goes back to the editor.
#pragma once
#include <string>

// Opens the calculator with its upper-left corner at (x, y), moved to the
// nearest of columns 1..65 and rows 1..13, and runs it until Esc. Opens
// nothing when the screen under it cannot be saved.
void Calculator(int x, int y);
// Ctrl-F8: the calculator at CALCULATOR_LOCATION.
void CalculatorCommand();

// The calculator's number texts, kept apart from the screen so that the
// arithmetic can be checked on its own.
// A number in fixed point with `decimals` digits after the point (rounded
// half away from zero on its 15 significant digits), right-aligned in
// `width` characters; longer texts are not cut.
std::string FixedText(double value, int decimals, int width);
// A decimal text's value: leading blanks, an optional sign, digits with at
// most one point and at least one digit; any other text counts as 0.
double DecimalValue(const std::string& text);
// Digits after the first point of a text, 0 without a point.
int DecimalsOf(const std::string& text);
// A hexadecimal text's value: leading blanks skipped, then hexadecimal digits
// up to the first character that is not one (a point typed in decimal mode
// ends the number there); no digits count as 0.
double HexValue(const std::string& text);
// The integer part of the magnitude in upper-case hexadecimal, without
// leading zeros; at most 11 digits.
std::string HexText(double value);
