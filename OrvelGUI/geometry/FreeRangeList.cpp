/*
 * Keeps free ranges in a multiset ordered by count, plus two multimaps from start and from end to
 * iterators into that multiset. Every insert and erase passes through insert and erase here, so
 * the three containers stay in step.
 */
#include "geometry/FreeRangeList.h"

#include <algorithm>
#include <vector>

// The indexes are rebuilt, not copied, because copied entries would point into the other list's
// set.
FreeRangeList::FreeRangeList(const FreeRangeList& other) : ranges(other.ranges) { rebuildIndexes(); }

FreeRangeList& FreeRangeList::operator=(const FreeRangeList& other) {
  if (this != &other) {
    ranges = other.ranges;
    rebuildIndexes();
  }
  return *this;
}

void FreeRangeList::rebuildIndexes() {
  byStart.clear();
  byEnd.clear();
  for (Entry it = ranges.begin(); it != ranges.end(); ++it) {
    byStart.emplace(it->start, it);
    byEnd.emplace(it->start + it->count, it);
  }
}

void FreeRangeList::insert(const FreeRange& r) {
  const Entry it = ranges.insert(r);
  byStart.emplace(r.start, it);
  byEnd.emplace(r.start + r.count, it);
}

// Among entries under the same key, removes only the one holding exactly this iterator.
void FreeRangeList::forget(std::multimap<int, Entry>& index, int key, Entry entry) {
  auto span = index.equal_range(key);
  for (auto it = span.first; it != span.second; ++it)
    if (it->second == entry) {
      index.erase(it);
      return;
    }
}

void FreeRangeList::erase(Entry entry) {
  // Index entries are removed first, while entry and its fields are still valid.
  forget(byStart, entry->start, entry);
  forget(byEnd, entry->start + entry->count, entry);
  ranges.erase(entry);
}

int FreeRangeList::take(int n) {
  // The first range of count >= n in count order: the smallest that fits, the oldest among equals.
  const Entry it = ranges.lower_bound(FreeRange(0, n));
  if (it == ranges.end()) return -1;
  const FreeRange taken = *it;
  erase(it);
  if (taken.count != n) insert(FreeRange(taken.start + n, taken.count - n));
  return taken.start;
}

namespace {

// Among several neighbours at the same place (possible only with empty ranges) the longest is
// merged, so an empty range never keeps two real ones apart.
template <typename Index, typename Entry>
bool longestAt(const Index& index, int key, const Entry* exclude, Entry& chosen) {
  bool found = false;
  auto span = index.equal_range(key);
  for (auto it = span.first; it != span.second; ++it) {
    if (exclude && it->second == *exclude) continue;
    if (!found || it->second->count > chosen->count) {
      chosen = it->second;
      found = true;
    }
  }
  return found;
}

}  // namespace

// E.g. free (0, 4) and (10, 6) with r = (4, 6) become one range (0, 16).
void FreeRangeList::insertMerged(const FreeRange& r) {
  Entry predecessor, successor;
  const bool hasPredecessor = longestAt(byEnd, r.start, static_cast<const Entry*>(nullptr), predecessor);
  const bool hasSuccessor =
      longestAt(byStart, r.start + r.count, hasPredecessor ? &predecessor : nullptr, successor);
  FreeRange merged = r;
  if (hasPredecessor) {
    // The predecessor's fields are read before erase invalidates it.
    merged = FreeRange(predecessor->start, r.count + predecessor->count);
    erase(predecessor);
  }
  if (hasSuccessor) {
    merged.count += successor->count;
    erase(successor);
  }
  insert(merged);
}

void FreeRangeList::trim(int limit) {
  Ordered kept;
  for (const FreeRange& r : ranges) {
    // E.g. limit 10 turns (8, 5) into (8, 2) and drops (12, 3).
    const int count = std::min(r.count, limit - r.start);
    if (count > 0) kept.insert(FreeRange(r.start, count));
  }
  ranges.swap(kept);
  rebuildIndexes();
}

void FreeRangeList::clear() {
  ranges.clear();
  byStart.clear();
  byEnd.clear();
}

// Swapping sets keeps their iterators valid, now belonging to the other list, so the swapped
// indexes still match.
void FreeRangeList::swap(FreeRangeList& other) {
  ranges.swap(other.ranges);
  byStart.swap(other.byStart);
  byEnd.swap(other.byEnd);
}
