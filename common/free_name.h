// The rule for the files the programs create under names of their own (the
// swap file, overflow files, emergency copies, journals): a name that is
// taken gives another, up to one limit of names.
#pragma once

// How many names one creation tries before it gives up.
constexpr int NameTries = 100;

// What came of creating a file under one name.
enum class NameTry {
  Made,    // the file is made under this name
  Taken,   // the name is taken (or its place cannot take the file): try the next
  Failed,  // any other failure: no other name helps
};

// Calls create(0), create(1), ... with the number of the name to try, until
// one comes back Made or Failed, at most NameTries times; true when the file
// was made.
template <typename Create>
bool CreateUnderFreeName(Create create) {
  for (int n = 0; n < NameTries; ++n) {
    const NameTry r = create(n);
    if (r != NameTry::Taken) return r == NameTry::Made;
  }
  return false;
}
