// The free ranges of one side (vertices or index slots) of a shared vertex array: kept in order
// of count for best-fit allocation, and indexed by where they start and end so that freeing can
// merge a range with its neighbours without walking the whole list.
#pragma once

#include <cstddef>
#include <map>
#include <set>

// A range of vertices or index slots; a count of -1 means no range.
struct FreeRange {
  int start = -1;
  int count = -1;
  FreeRange() = default;
  FreeRange(int s, int c) : start(s), count(c) {}
  bool operator==(const FreeRange& o) const { return start == o.start && count == o.count; }
  bool operator!=(const FreeRange& o) const { return !(*this == o); }
};

class FreeRangeList {
 public:
  struct ByCount {
    bool operator()(const FreeRange& a, const FreeRange& b) const { return a.count < b.count; }
  };
  // Ranges of equal count keep insertion order, so best fit takes the oldest of them.
  typedef std::multiset<FreeRange, ByCount> Ordered;
  typedef Ordered::const_iterator const_iterator;

  FreeRangeList() = default;
  FreeRangeList(const FreeRangeList& other);
  FreeRangeList& operator=(const FreeRangeList& other);

  const_iterator begin() const { return ranges.begin(); }
  const_iterator end() const { return ranges.end(); }
  size_t size() const { return ranges.size(); }
  bool empty() const { return ranges.empty(); }

  void insert(const FreeRange& r);
  // Takes n from the smallest range that holds n and answers its start, or -1 when none does.
  int take(int n);
  // Inserts r merged with the free ranges that end where it starts and start where it ends.
  void insertMerged(const FreeRange& r);
  // Drops what lies at or beyond limit, shortening a range that straddles it.
  void trim(int limit);
  void clear();
  void swap(FreeRangeList& other);

 private:
  typedef Ordered::iterator Entry;
  void erase(Entry entry);
  static void forget(std::multimap<int, Entry>& index, int key, Entry entry);
  void rebuildIndexes();

  Ordered ranges;
  std::multimap<int, Entry> byStart;
  std::multimap<int, Entry> byEnd;
};
