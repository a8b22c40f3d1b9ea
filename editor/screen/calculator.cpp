// The pop-up calculator. Numbers are doubles (15 significant digits, more
// than the 11 the display can show); the texts of the operands are what the
// user typed, and every computation reads them afresh.
#include "editor/screen/calculator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/keyboard.h"
#include "common/video.h"
#include "config/settings.h"
#include "editor/screen/ascii_table.h"
#include "editor/screen/screen.h"

// ---------------------------------------------------------------- number texts

std::string FixedText(double value, int decimals, int width) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return std::string(static_cast<size_t>(width > 40 ? width : 40), '*');
  // Fifteen significant digits: the binary fraction's noise (0.1 + 0.2)
  // goes, and a tie such as 2.675 rounds as written.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const bool negative = buf[0] == '-';
  const char* m = buf + (negative ? 1 : 0);
  std::string digits;
  digits += m[0];
  digits.append(m + 2, 14);
  const int exponent = std::atoi(m + 17);
  // digits with the point after `point` of them, zeros added on both sides.
  int point = exponent + 1;
  if (point < 1) {
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  const size_t keep = static_cast<size_t>(point + decimals);
  if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i > 0)
      ++digits[i - 1];
    else {
      digits.insert(0, 1, '1');
      ++point;
    }
  }
  size_t first = 0;  // leading zeros of the integer part go, one digit stays
  while (first + 1 < static_cast<size_t>(point) && digits[first] == '0') ++first;
  std::string text = digits.substr(first, static_cast<size_t>(point) - first);
  if (decimals > 0) text += "." + digits.substr(static_cast<size_t>(point));
  if (negative && digits.find_first_not_of('0') != std::string::npos) text.insert(0, 1, '-');
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

double DecimalValue(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  const size_t start = i;
  if (text[i] == '-' || text[i] == '+') ++i;
  int digits = 0, points = 0;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      ++digits;
    else if (text[i] == '.')
      ++points;
    else
      return 0;
  }
  if (digits == 0 || points > 1) return 0;
  return std::strtod(text.c_str() + start, nullptr);
}

int DecimalsOf(const std::string& text) {
  size_t p = text.find('.');
  return p == std::string::npos ? 0 : static_cast<int>(text.size() - p - 1);
}

namespace {
constexpr char HexDigitChars[] = "0123456789ABCDEF";
constexpr int HeldHexDigits = 11;
}  // namespace

double HexValue(const std::string& text) {
  double v = 0;
  size_t i = text.find_first_not_of(' ');
  for (; i != std::string::npos && i < text.size(); ++i) {
    const char* d = text[i] ? std::strchr(HexDigitChars, text[i]) : nullptr;
    if (!d) break;
    v = v * 16 + static_cast<double>(d - HexDigitChars);
  }
  return v;
}

std::string HexText(double value) {
  double v = std::floor(std::fabs(value));
  const double most = std::ldexp(1.0, 4 * HeldHexDigits) - 1;  // 11 digits of F
  if (!(v <= most)) v = most;
  uint64_t n = static_cast<uint64_t>(v);
  if (n == 0) return "0";
  std::string text;
  for (; n; n >>= 4) text.insert(0, 1, HexDigitChars[n & 15]);
  return text;
}

// ---------------------------------------------------------------- the calculator

namespace {

constexpr int BoxWidth = 16, BoxHeight = 11;
constexpr size_t DisplayWidth = 11;
constexpr size_t MostHexDigitsTyped = 9;
constexpr int NoError = 0, OverflowError = 2, DivideError = 3;

// Everything one opening of the calculator knows.
struct CalcState {
  int x = 1, y = 1;           // upper-left corner of the box
  bool hex = false;           // hexadecimal mode (decimal at opening)
  std::string operand[2] = {"0", "0"};  // first (also each result) and second operand
  int typing = 0;             // the operand being typed: 0 first, 1 second
  bool fresh = false;         // a result stands: the next digit starts a new number
  char op = 0;                // '+', '-', '*', '/' or 0 for none
  double result = 0;          // kept from one computation to the next
  int decimals = 0;           // digits after the point in results
};

uint8_t Hi() { return Settings.CalcHi; }
uint8_t Lo() { return Settings.CalcLo; }

void ShowText(const CalcState& c, const std::string& text) {
  FASTDISPLAY(c.x + 13 - static_cast<int>(text.size()), c.y + 1, Hi(), text);
}

void ClearDisplay(const CalcState& c) { FASTDISPLAY(c.x + 2, c.y + 1, Hi(), std::string(DisplayWidth, ' ')); }

void RefreshDisplay(const CalcState& c, const std::string& text) {
  ClearDisplay(c);
  ShowText(c, text);
}

// The operator keys in column x + 13: "/" on row y + 3 down to "+" on row y + 6.
int OperatorRow(const CalcState& c, char op) {
  switch (op) {
    case '/': return c.y + 3;
    case '*': return c.y + 4;
    case '-': return c.y + 5;
    default: return c.y + 6;
  }
}

void ShowOperator(const CalcState& c) {
  for (char op : {'/', '*', '-', '+'}) FASTDISPLAY(c.x + 13, OperatorRow(c, op), Lo(), std::string(1, op));
  if (c.op) FASTDISPLAY(c.x + 13, OperatorRow(c, c.op), Hi(), std::string(1, c.op));
}

// "A B", "C D", "E F": active only in hexadecimal mode.
void ShowHexLabels(const CalcState& c) {
  const uint8_t a = c.hex ? Hi() : Lo();
  FASTDISPLAY(c.x + 2, c.y + 3, a, "A B");
  FASTDISPLAY(c.x + 2, c.y + 4, a, "C D");
  FASTDISPLAY(c.x + 2, c.y + 5, a, "E F");
}

void DrawCalculator(const CalcState& c) {
  const int x = c.x, y = c.y;
  const uint8_t border = Settings.CalcBorder;
  OpenBox(x, y, x + BoxWidth - 1, y + BoxHeight - 1, border, true, border);
  // Frames over the open box leave the two dividers.
  OpenBox(x, y, x + BoxWidth - 1, y + 2, border, false, border);
  OpenBox(x, y + 7, x + BoxWidth - 1, y + BoxHeight - 1, border, false, border);
  OpenBox(x, y, x + BoxWidth - 1, y + BoxHeight - 1, border, false, border);
  ShowHexLabels(c);
  FASTDISPLAY(x + 7, y + 3, Hi(), "1 2 3");
  FASTDISPLAY(x + 7, y + 4, Hi(), "4 5 6");
  FASTDISPLAY(x + 7, y + 5, Hi(), "7 8 9");
  FASTDISPLAY(x + 7, y + 6, Hi(), "  0  ");
  ShowOperator(c);
  FASTDISPLAY(x + 2, y + 8, Hi(), "Dec Esc:Exit");
  FASTDISPLAY(x + 2, y + 9, Hi(), "F1:CE  F2:C ");
}

bool IsModeDigit(const CalcState& c, KeyCode k) {
  if (k >= '0' && k <= '9') return true;
  if (c.hex) return k >= 'A' && k <= 'F';
  return k == '.';
}

// A key of the mode that is not its digit (A..F in decimal, "." in
// hexadecimal) is ignored altogether, also right after a result: the result
// stays shown and stays the first operand.
void EnterDigit(CalcState& c, KeyCode k) {
  if (!IsModeDigit(c, k)) return;
  if (c.fresh) {
    c.operand[0] = "0";
    c.typing = 0;
    ClearDisplay(c);
    c.fresh = false;
  }
  std::string& t = c.operand[c.typing];
  const char ch = static_cast<char>(k);
  if (t == "0" && ch != '.') t.clear();
  if (t.size() < DisplayWidth && (!c.hex || t.size() < MostHexDigitsTyped)) t += ch;
  ShowText(c, t);
}

void ChooseOperator(CalcState& c, KeyCode k) {
  c.op = static_cast<char>(k);
  ShowOperator(c);
  c.typing = 1;
  c.fresh = false;
  RefreshDisplay(c, c.operand[1]);
}

// The result's text for the first operand.
std::string ResultText(const CalcState& c) {
  return c.hex ? HexText(c.result) : FixedText(c.result, c.decimals, static_cast<int>(DisplayWidth));
}

void Compute(CalcState& c) {
  int error = NoError;
  c.decimals = 0;
  double a, b;
  if (c.hex) {
    a = HexValue(c.operand[0]);
    b = HexValue(c.operand[1]);
  } else {
    a = DecimalValue(c.operand[0]);
    b = DecimalValue(c.operand[1]);
    c.decimals = std::max(DecimalsOf(c.operand[0]), DecimalsOf(c.operand[1]));
  }
  if (c.op == '*' && (a == 0 || b == 0)) {
    c.result = 0;
  } else if (c.op == '/' && b == 0) {
    error = DivideError;
  } else if (c.op) {
    double t = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : a / b;
    if (FixedText(t, c.decimals, 10 - c.decimals).size() > DisplayWidth)
      error = OverflowError;
    else
      c.result = t;
  }
  if (error != NoError) {
    c.operand[0].clear();
    RefreshDisplay(c, error == OverflowError ? "   Overflow" : " Divide Err");
  } else {
    c.operand[0] = ResultText(c);
    RefreshDisplay(c, c.operand[0]);
  }
  c.operand[1].clear();
  c.fresh = true;
  c.op = 0;
  ShowOperator(c);
}

void SwitchMode(CalcState& c) {
  if (!c.hex) {
    c.result = DecimalValue(c.operand[0]);
    c.hex = true;
    c.operand[0] = HexText(c.result);
  } else {
    c.result = HexValue(c.operand[0]);
    c.hex = false;
    // Decimals left from an earlier computation never push the number out
    // of the display: fewer are shown when all would not fit.
    while (c.decimals > 0 && FixedText(c.result, c.decimals, 0).size() > DisplayWidth) --c.decimals;
    c.operand[0] = FixedText(c.result, c.decimals, static_cast<int>(DisplayWidth));
  }
  FASTDISPLAY(c.x + 2, c.y + 8, Hi(), c.hex ? "Hex" : "Dec");
  ShowHexLabels(c);
  RefreshDisplay(c, c.operand[0]);
}

void ClearAll(CalcState& c) {
  c.operand[0] = c.operand[1] = "0";
  c.result = 0;
  c.decimals = 0;
  c.typing = 0;
  c.op = 0;
  ShowOperator(c);
  RefreshDisplay(c, c.operand[0]);
}

}  // namespace

void Calculator(int x, int y) {
  CalcState c;
  c.x = std::clamp(x, 1, ScreenCols - BoxWidth + 1);
  c.y = std::clamp(y, 1, ScreenRows - 2 - BoxHeight + 1);
  const int x2 = c.x + BoxWidth - 1, y2 = c.y + BoxHeight - 1;
  if (!SaveScreen(c.x, c.y, x2, y2)) return;
  SetCursorShape(CursorShape::Hidden);
  DrawCalculator(c);
  RefreshDisplay(c, c.operand[0]);
  for (;;) {
    KeyCode k = GetKey();
    if (k >= 'a' && k <= 'f') k = static_cast<KeyCode>(k - 'a' + 'A');
    if ((k >= '0' && k <= '9') || (k >= 'A' && k <= 'F') || k == '.') {
      EnterDigit(c, k);
    } else if (k == '+' || k == '-' || k == '*' || k == '/') {
      ChooseOperator(c, k);
    } else if (k == '=' || k == Key::Enter) {
      Compute(c);
    } else if (k == ' ') {
      SwitchMode(c);
    } else if (k == Key::F1) {
      c.operand[c.typing] = "0";
      RefreshDisplay(c, c.operand[c.typing]);
    } else if (k == Key::F2) {
      ClearAll(c);
    } else if (k == Key::CtrlF1) {
      AsciiTable(Settings.AsciiX, Settings.AsciiY);
      SetCursorShape(CursorShape::Hidden);  // the table shows the editing cursor again as it closes
    } else if (k == Key::Esc) {
      break;
    }
  }
  SetEditCursorShape();
  RestoreScreen(c.x, c.y, x2, y2);
}

void CalculatorCommand() { Calculator(Settings.CalcX, Settings.CalcY); }
