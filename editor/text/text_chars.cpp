#include "editor/text/text_chars.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/cp437.h"
#include "common/letter_case.h"
#include "common/video.h"

char32_t TextCodePoint(const FileState& f, uint8_t b) {
  return f.Form == TextForm::Utf8 ? TableCodePoint(f.Chars, b) : Cp437CodePoint(b);
}

int TextByteFor(FileState& f, char32_t cp) {
  if (f.Form == TextForm::Pc) return PcByteOf(cp);
  return AddToTable(f.Chars, cp);
}

int TextByteOfPc(FileState& f, uint8_t pc) {
  if (pc < 128 || f.Form == TextForm::Pc) return pc;
  return AddToTable(f.Chars, Cp437CodePoint(pc));
}

std::string TextBytesOfUtf8(FileState& f, const std::string& utf8, size_t& leftOut) {
  leftOut = 0;
  std::string out;
  out.reserve(utf8.size());
  const auto* u = reinterpret_cast<const uint8_t*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const int len = u[i] < 0x80 ? -1 : DecodeUtf8(u + i, utf8.size() - i, cp);
    if (len <= 0) {
      // ASCII, or a byte that is not UTF-8: as a file's byte would load.
      const int b = u[i] < 0x80 ? u[i] : TextByteOfPc(f, u[i]);
      if (b >= 0)
        out += static_cast<char>(b);
      else
        ++leftOut;
      ++i;
      continue;
    }
    const int b = TextByteFor(f, cp);
    if (b > 0)
      out += static_cast<char>(b);
    else
      ++leftOut;
    i += static_cast<size_t>(len);
  }
  return out;
}

namespace {

// The bytes of f of PC bytes (a PC text's block): false when a character
// cannot be held (text is then unchanged).
bool TextBytesOfPc(FileState& f, std::string& text) {
  if (f.Form == TextForm::Pc) return true;
  std::string out = text;
  for (char& c : out) {
    const int b = TextByteOfPc(f, static_cast<uint8_t>(c));
    if (b < 0) return false;
    c = static_cast<char>(b);
  }
  text = std::move(out);
  return true;
}

}  // namespace

bool ConvertTextBytes(const FileState& from, FileState& to, std::string& text) {
  if (from.Form == TextForm::Pc) return TextBytesOfPc(to, text);
  std::string out = text;
  for (char& c : out) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < 128) continue;
    const int t = TextByteFor(to, TextCodePoint(from, b));
    if (t < 0) return false;
    c = static_cast<char>(t);
  }
  text = std::move(out);
  return true;
}

std::string TableFullMessage() { return "The text holds 128 kinds of characters -- no room for another!"; }

namespace {

uint8_t OtherCase(FileState& f, uint8_t b, bool upper) {
  if (b < 128 || f.Form == TextForm::Pc) {
    return upper ? UpperAscii(b) : LowerAscii(b);
  }
  const char32_t cp = TextCodePoint(f, b);
  const char32_t other = upper ? UpperCodePoint(cp) : LowerCodePoint(cp);
  if (other == cp) return b;
  const int t = AddToTable(f.Chars, other);
  return t < 0 ? b : static_cast<uint8_t>(t);
}

}  // namespace

uint8_t TextUpper(FileState& f, uint8_t b) { return OtherCase(f, b, true); }
uint8_t TextLower(FileState& f, uint8_t b) { return OtherCase(f, b, false); }

void CaseFolding(const FileState& f, uint8_t fold[256]) {
  for (int b = 0; b < 256; ++b) fold[b] = UpperAscii(static_cast<unsigned char>(b));
  if (f.Form == TextForm::Pc) return;
  // Each of the table's characters folds onto the first byte whose character
  // has the same upper case.
  for (int i = 0; i < f.Chars.count; ++i) {
    const char32_t up = UpperCodePoint(f.Chars.point[i]);
    for (int j = 0; j <= i; ++j)
      if (UpperCodePoint(f.Chars.point[j]) == up) {
        fold[128 + i] = static_cast<uint8_t>(128 + j);
        break;
      }
  }
}

namespace {

// A cell whose byte is past ASCII gets its character, or the placeholder.
void ShowTableCell(const CharTable& t, int cell, uint8_t placeholderAttr) {
  const uint8_t b = VideoMemory[cell * 2];
  const bool given = b - 128 < t.count;
  const char32_t cp = given ? t.point[b - 128] : TableCodePoint(t, b);
  if (given ? t.oneCell[b - 128] : FitsOneCell(cp)) {
    CellPoints[cell] = cp;
  } else {
    VideoMemory[cell * 2 + 1] = placeholderAttr;
    CellPoints[cell] = PlaceholderPoint;
  }
}

}  // namespace

void ShowTextCells(const FileState& f, int col, int row, int cells, uint8_t placeholderAttr) {
  if (f.Form == TextForm::Pc) return;
  if (row < 1 || row > ScreenRows || col < 1) return;
  const int first = (row - 1) * ScreenCols + col - 1;
  const CharTable& t = f.Chars;
  const int last = std::min(first + cells, row * ScreenCols);  // past the cells asked for, in the row
  // Every cell of each row painted passes here. Video memory holds a cell
  // as its byte and then its colour, so 8 bytes hold 4 cells, and the bytes
  // past ASCII among them are found at once; only those cells are changed.
  int cell = first;
  if constexpr (std::endian::native == std::endian::little) {
    for (; cell + 4 <= last; cell += 4) {
      uint64_t word;
      std::memcpy(&word, VideoMemory + cell * 2, 8);
      const uint64_t high = (word >> 7) & 0x0001000100010001ull;  // bit 16 i: cell i's byte is past ASCII
      // Bits 0, 16, 32 and 48 multiplied to bits 48..51, without carries.
      for (unsigned past = static_cast<unsigned>((high * 0x0001000200040008ull) >> 48); past; past &= past - 1)
        ShowTableCell(t, cell + std::countr_zero(past), placeholderAttr);
    }
  }
  for (; cell < last; ++cell)
    if (VideoMemory[cell * 2] >= 128) ShowTableCell(t, cell, placeholderAttr);
}
