/*
 * Keeps, for each line, a bitmap of the columns whose blanks were tabs, tied by a hash to the text
 * it describes. After a text change the bits are moved to their new columns and the hash is taken
 * afresh; a reader trusts the bits only while that hash matches. Block text carries the same bits
 * without the hash, cut and joined along with its characters.
 */
#include "editor/text/line_tabs.h"

#include <cstring>

namespace {

constexpr size_t Bits = sizeof LineRec{}.readTabs * 8;

// A column past the bitmap reads as clear, which TabsSpliced and its callers' long shifts rely on.
// Column 9 is bit 1 of byte 1.
bool Bit(const uint8_t* marks, size_t i) { return i < Bits && ((marks[i / 8] >> (i % 8)) & 1); }

void SetBit(uint8_t* marks, size_t i, bool on) {
  if (i >= Bits) return;
  const auto mask = static_cast<uint8_t>(1u << (i % 8));
  marks[i / 8] = static_cast<uint8_t>(on ? marks[i / 8] | mask : marks[i / 8] & ~mask);
}

bool NoBits(const uint8_t* marks) {
  uint64_t any = 0;
  for (size_t i = 0; i < Bits / 8; i += 8) {
    uint64_t w;
    std::memcpy(&w, marks + i, 8);
    any |= w;
  }
  return any == 0;
}

// Bits out of step describe another text: they are dropped.
void Begin(LineRec* l, bool inStep) {
  if (!inStep) std::memset(l->readTabs, 0, sizeof l->readTabs);
}

// The bits describe the text as it now stands; none lies past its end. A
// line without bits needs no hash: no bits are in step with any text.
void Stamp(LineRec* l) {
  if (NoBits(l->readTabs)) {
    l->tabsHash = 0;
    return;
  }
  for (size_t i = l->len; i < Bits; ++i) SetBit(l->readTabs, i, false);
  l->tabsHash = LineHash(l->text, l->len);
}

}  // namespace

uint32_t LineHash(const uint8_t* s, size_t n) {
  // 8 bytes a step: it is computed for every line read into memory and every
  // line of memory written.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  // The last 0 to 7 bytes are padded with zeros to a full word; the length mixed into the seed
  // tells apart texts that differ only in that padding.
  uint64_t w = 0;
  std::memcpy(&w, s + i, n - i);
  h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 32;
  const uint32_t r = static_cast<uint32_t>(h);
  // 0 means that no hash is recorded, so a result of 0 becomes 1.
  return r ? r : 1;
}

LineMarks MarksOf(const LineRec* l) {
  LineMarks m;
  m.readHash = l->readHash;
  m.tabsHash = l->tabsHash;
  std::memcpy(m.readTabs, l->readTabs, sizeof m.readTabs);
  return m;
}

void SetMarks(LineRec* l, const LineMarks& m) {
  l->readHash = m.readHash;
  l->tabsHash = m.tabsHash;
  std::memcpy(l->readTabs, m.readTabs, sizeof l->readTabs);
}

bool NoMarks(const LineMarks& m) { return m.readHash == 0 && m.tabsHash == 0 && NoBits(m.readTabs); }

bool TabsInStep(const LineRec* l) { return NoBits(l->readTabs) || l->tabsHash == LineHash(l->text, l->len); }

bool CameAsTab(const LineRec* l, size_t i) {
  // The hash of the whole line comes last, so that most columns are settled by the cheaper tests.
  return i < l->len && l->text[i] == ' ' && Bit(l->readTabs, i) && TabsInStep(l);
}

void TabsSpliced(LineRec* l, bool inStep, size_t at, size_t removed, size_t inserted) {
  Begin(l, inStep);
  if (NoBits(l->readTabs)) {
    l->tabsHash = 0;  // nothing to move (the usual line: no tab came with it)
    return;
  }
  uint8_t old[sizeof l->readTabs];
  std::memcpy(old, l->readTabs, sizeof old);
  for (size_t i = at; i < Bits; ++i) {
    // Inserted columns take the out-of-range index and so come out clear; later ones look back to
    // where they stood. With at 4, removed 1 and inserted 3, columns 4 to 6 are cleared and column
    // 7 takes old bit 5.
    const size_t from = i - at < inserted ? Bits : i - inserted + removed;
    SetBit(l->readTabs, i, Bit(old, from));
  }
  Stamp(l);
}

void TabsCopied(const LineRec* from, bool fromInStep, size_t fromAt, size_t n, LineRec* to, bool toInStep,
                size_t at) {
  uint8_t source[sizeof from->readTabs];
  // Copied first because from and to may be the same line, whose bits are overwritten below.
  std::memcpy(source, from->readTabs, sizeof source);
  Begin(to, toInStep);
  for (size_t i = 0; i < n; ++i) SetBit(to->readTabs, at + i, fromInStep && Bit(source, fromAt + i));
  Stamp(to);
}

void TabsPasted(LineRec* l, size_t at, std::string_view tabs) {
  if (tabs.empty()) return;
  // Bits are only set here, never cleared: the columns of other pasted characters must already be
  // clear.
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]) SetBit(l->readTabs, at + i, true);
  Stamp(l);
}

MarkedText MarkedChars(const LineRec* l, int from, int to) {
  MarkedText m;
  from = from < 1 ? 1 : from;
  to = to > l->len ? l->len : to;
  // An empty line ends here too, with no read hash.
  if (to < from) return m;
  const size_t at = static_cast<size_t>(from - 1), n = static_cast<size_t>(to - from + 1);
  m.text.assign(reinterpret_cast<const char*>(l->text) + at, n);
  if (TabsInStep(l))
    for (size_t i = 0; i < n; ++i) SetBit(m.marks.readTabs, i, Bit(l->readTabs, at + i));
  // The hash is compared with the present text, since an edited line still keeps the readHash it
  // came with.
  if (n == l->len && l->readHash != 0 && l->readHash == LineHash(l->text, l->len)) m.marks.readHash = l->readHash;
  return m;
}

MarkedText MarkedPart(const MarkedText& m, size_t from, size_t n) {
  MarkedText p;
  if (from >= m.text.size()) return p;
  p.text = m.text.substr(from, n);
  for (size_t i = 0; i < p.text.size(); ++i) SetBit(p.marks.readTabs, i, Bit(m.marks.readTabs, from + i));
  // Equal sizes mean that from was 0 and nothing was cut off.
  if (p.text.size() == m.text.size()) p.marks.readHash = m.marks.readHash;
  return p;
}

MarkedText operator+(const MarkedText& m, const MarkedText& more) {
  if (more.text.empty()) return m;
  if (m.text.empty()) return more;
  MarkedText r = m;
  r.marks.readHash = 0;
  r.text += more.text;
  for (size_t i = 0; i < more.text.size(); ++i) SetBit(r.marks.readTabs, m.text.size() + i, Bit(more.marks.readTabs, i));
  return r;
}
