// A two-way mapping between names and values, such as the widget flag names and their bits.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/Printer_t.h"

template <typename A, typename B>
class OrvelBimap {
 public:
  void insert(const A& a, const B& b) {
    valueToName[b] = a;
    nameToValue[a] = b;
  }

  // An unknown name is reported and answers the value of the smallest name; asking an empty
  // bimap is a programming error.
  B& get(const A& a) {
    auto found = nameToValue.find(a);
    if (found != nameToValue.end()) return found->second;
    errorPrinter.newLine() << "Requested value at nonexistent key : \"" << a << "\" in bimap";
    if (nameToValue.empty()) {
      errorPrinter.newLine() << "\tAnd bimap is empty";
      std::fflush(stdout);
      std::fprintf(stderr, "OrvelGUI/OrvelBimap: get: Assertion `0' failed.\n");
      std::abort();
    }
    return nameToValue.begin()->second;
  }

  std::map<B, A> valueToName;
  std::map<A, B> nameToValue;
};
