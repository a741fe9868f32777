// What the benchmark process holds in memory right now, as the system counts it (resident pages),
// for the benchmarks that report memory beside their times.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>

inline size_t residentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

inline double residentMegabytes() { return double(residentBytes()) / (1024.0 * 1024.0); }
