/*
 * Keeps the registry's bookkeeping: functors, slots and relays are filed in per-object maps of
 * shared lists, which walk runs in order when a signal fires or a slot is triggered. Each list
 * counts the walks running over it. While any walk runs, removal only marks entries retired, and
 * the last walk to finish erases and deletes them, so a handler may disconnect or destroy objects,
 * its own sender included, without the walk losing its place. receiverIndex and relayTargetIndex
 * record, for each receiver or relay target, which (sender, signal) lists to search on removal.
 */
#include "core/SignalRegistry_t.h"

#include <algorithm>

#include "core/Printer_t.h"

namespace {
// The registry most recently constructed. relaySignal does nothing while this is null.
SignalRegistry_t* theRegistry = nullptr;

}  // namespace

SignalRegistry_t* getSignalRegistry() { return theRegistry; }

SignalRegistry_t::SignalRegistry_t() { theRegistry = this; }

// Functors are raw pointers owned by their lists, retired ones included, so each is deleted here.
// Relay entries hold only a target and a slot name and need no such step.
SignalRegistry_t::~SignalRegistry_t() {
  for (auto& object : signalTable)
    for (auto& named : object.second)
      for (BaseFunctor* f : named.second->functors) delete f;
  for (auto& object : slotTable)
    for (auto& named : object.second)
      for (BaseFunctor* f : named.second->functors) delete f;
  // A registry constructed later may have replaced the global, so it is cleared only when it still
  // points here.
  if (theRegistry == this) theRegistry = nullptr;
}

// Connecting the same receiver twice appends two index pairs. removeObject then searches that list
// twice and finds nothing left the second time.
void SignalRegistry_t::file(Principis* sender, const char* signal, Principis* receiver,
                            BaseFunctor* functor) {
  FunctorListPtr& list = signalTable[sender][signal];
  if (!list) list = std::make_shared<FunctorList>();
  list->functors.push_back(functor);
  receiverIndex[receiver].emplace_back(sender, signal);
}

void SignalRegistry_t::fileSlot(Principis* owner, const char* slot, BaseFunctor* functor) {
  FunctorListPtr& list = slotTable[owner][slot];
  if (!list) list = std::make_shared<FunctorList>();
  list->functors.push_back(functor);
}

void SignalRegistry_t::connectSignalToSlot(Principis* sender, const char* signal, Principis* target,
                                           const char* slot) {
  RelayListPtr& list = relayTable[sender][signal];
  if (!list) list = std::make_shared<RelayList>();
  list->entries.push_back(RelayEntry{target, slot, false});
  relayTargetIndex[target].emplace_back(sender, signal);
}

// An index is valid only for the current contents. With no walk running, the erase shifts every
// later functor down by one.
void SignalRegistry_t::retire(FunctorList& list, size_t index) {
  BaseFunctor* f = list.functors[index];
  if (list.walkers > 0) {
    // A walk is at or before this place: deleting now would shift the list under it (skipping a
    // listener) and could free a functor whose target is still running.
    f->retired = true;
    list.hasRetired = true;
  } else {
    list.functors.erase(list.functors.begin() + static_cast<std::ptrdiff_t>(index));
    delete f;
  }
}

void SignalRegistry_t::retireAll(FunctorList& list) {
  if (list.walkers > 0) {
    for (BaseFunctor* f : list.functors) f->retired = true;
    // hasRetired is set only when finishWalk will have something to erase.
    list.hasRetired = !list.functors.empty();
  } else {
    for (BaseFunctor* f : list.functors) delete f;
    list.functors.clear();
  }
}

// Only the outermost walk compacts. For a signal fired again from its own handler, walkers is 2:
// the inner finish drops it to 1 and returns, and the outer one deletes the retired functors. The
// predicate deletes as it decides, because remove_if tests each element once.
void SignalRegistry_t::finishWalk(FunctorList& list) {
  if (--list.walkers > 0 || !list.hasRetired) return;
  auto kept = std::remove_if(list.functors.begin(), list.functors.end(), [](BaseFunctor* f) {
    if (!f->retired) return false;
    delete f;
    return true;
  });
  list.functors.erase(kept, list.functors.end());
  list.hasRetired = false;
}

void SignalRegistry_t::finishWalk(RelayList& list) {
  if (--list.walkers > 0 || !list.hasRetired) return;
  list.entries.erase(
      std::remove_if(list.entries.begin(), list.entries.end(), [](const RelayEntry& e) { return e.retired; }),
      list.entries.end());
  list.hasRetired = false;
}

// type and pointer identify the member or free function. Only the first live match is retired, so
// a connection made twice needs two disconnects.
void SignalRegistry_t::disconnectTarget(Principis* sender, const char* signal, Principis* receiver,
                                        const std::type_info& type, const void* pointer) {
  FunctorListPtr& list = signalTable[sender][signal];
  if (list) {
    for (size_t i = 0; i < list->functors.size(); ++i) {
      BaseFunctor* f = list->functors[i];
      if (!f->retired && f->receiver == receiver && f->target().isTarget(type, pointer)) {
        retire(*list, i);
        return;
      }
    }
  }
  // Reached both when the sender has no list and when no functor matched.
  writeToStandardOutput(std::string("\nDisconnect called for signal \"") + signal +
                        "\" but no connection found");
}

void SignalRegistry_t::removeObject(Principis* object) {
  namedValues.erase(object);

  auto received = receiverIndex.find(object);
  if (received != receiverIndex.end()) {
    for (const Pair& pair : received->second) {
      auto sender = signalTable.find(pair.first);
      if (sender == signalTable.end()) continue;
      auto named = sender->second.find(pair.second);
      if (named == sender->second.end() || !named->second) continue;
      FunctorList& list = *named->second;
      // i advances only when nothing was erased, because an immediate erase moves the next functor
      // into slot i. erases records beforehand which of the two ways retire will take.
      for (size_t i = 0; i < list.functors.size();) {
        BaseFunctor* f = list.functors[i];
        const bool erases = list.walkers == 0;
        if (!f->retired && f->receiver == object) {
          retire(list, i);
          if (erases) continue;
        }
        ++i;
      }
    }
  }

  auto targeted = relayTargetIndex.find(object);
  if (targeted != relayTargetIndex.end()) {
    for (const Pair& pair : targeted->second) {
      auto sender = relayTable.find(pair.first);
      if (sender == relayTable.end()) continue;
      auto named = sender->second.find(pair.second);
      if (named == sender->second.end() || !named->second) continue;
      RelayList& list = *named->second;
      // The same deferred-or-immediate choice as retire, applied to relay entries.
      if (list.walkers > 0) {
        for (RelayEntry& e : list.entries)
          if (e.target == object) {
            e.retired = true;
            list.hasRetired = true;
          }
      } else {
        list.entries.erase(std::remove_if(list.entries.begin(), list.entries.end(),
                                          [object](const RelayEntry& e) { return e.target == object; }),
                           list.entries.end());
      }
    }
  }

  // A list being walked right now stays alive through the walker's reference and is emptied when
  // that walk ends, so an object may be destroyed from inside its own emission.
  auto own = signalTable.find(object);
  // Erasing the map entry drops the registry's reference. A list that is being walked survives
  // through the walker's copy and is emptied by finishWalk.
  if (own != signalTable.end()) {
    for (auto& named : own->second)
      if (named.second) retireAll(*named.second);
    signalTable.erase(own);
  }
  auto slots = slotTable.find(object);
  if (slots != slotTable.end()) {
    for (auto& named : slots->second)
      if (named.second) retireAll(*named.second);
    slotTable.erase(slots);
  }
  auto relays = relayTable.find(object);
  if (relays != relayTable.end()) {
    for (auto& named : relays->second) {
      if (!named.second) continue;
      // If no walk holds the list, these marks go unread and the list is freed with the erased map
      // entry.
      for (RelayEntry& e : named.second->entries) e.retired = true;
      named.second->hasRetired = !named.second->entries.empty();
    }
    relayTable.erase(relays);
  }

  // The index entries are dropped last because both indexes were read above.
  receiverIndex.erase(object);
  relayTargetIndex.erase(object);
}

// Creates both lists on first use. Firing a never-connected signal therefore leaves empty entries
// for the sender, and removeObject clears them.
SignalRegistry_t::FunctorListPtr SignalRegistry_t::signalList(Principis* sender, const char* signal,
                                                              RelayListPtr* relays) {
  FunctorListPtr& list = signalTable[sender][signal];
  if (!list) list = std::make_shared<FunctorList>();
  RelayListPtr& relayList = relayTable[sender][signal];
  if (!relayList) relayList = std::make_shared<RelayList>();
  *relays = relayList;
  return list;
}

SignalRegistry_t::FunctorListPtr SignalRegistry_t::slotList(Principis* object, const char* slot) {
  FunctorListPtr& list = slotTable[object][slot];
  if (!list) list = std::make_shared<FunctorList>();
  return list;
}

void SignalRegistry_t::walk(const FunctorListPtr& listRef, const char* name, bool isSlot, int argumentCount,
                            const InvocationBase& invocation) {
  // With kMaxNesting at 100, a signal connected back to itself stops at its hundredth nested
  // emission and prints one message.
  if (nesting >= kMaxNesting) {
    errorPrinter.newLine() << "\"" << name << "\" fired " << kMaxNesting
                           << " levels deep inside other emissions: the connections form a cycle; not run";
    return;
  }
  // The copy keeps the list alive even if removeObject erases its table entry during the walk.
  const FunctorListPtr list = listRef;  // the list outlives its owner's removal during the walk
  // The destructor restores nesting and finishes the walk on every exit path, an exception from a
  // target included.
  struct Walking {
    FunctorList& list;
    int& nesting;
    ~Walking() {
      --nesting;
      finishWalk(list);
    }
  } walking{*list, nesting};
  ++list->walkers;
  ++nesting;

  // The size is read again on each pass, so functors connected by a handler run in this same walk.
  // Removed ones are only marked and are skipped.
  for (size_t i = 0; i < list->functors.size(); ++i) {
    BaseFunctor* f = list->functors[i];
    if (f->retired) continue;
    // Bound or parameterless functors ignore what the emission carries. A functor with one bound
    // value, fired with two arguments, still runs with its bound value.
    if (f->boundCount != 0 || f->argumentCount == 0) {
      f->call();
    } else if (f->argumentCount == argumentCount) {
      if (!invocation.invoke(*f))
        errorPrinter.newLine() << "Arguments of \"" << name
                               << "\" do not fit the parameter types of a connected target; it was not run";
    } else if (isSlot) {
      errorPrinter.newLine() << "Wrong number of arguments to slot trigger \"" << name << "\"";
    } else {
      writeToStandardOutput(std::string("\nWrong number of arguments to for signal call \"") + name + "\"");
    }
  }
}

// Uses operator[], so a query about an unknown object adds an empty map for it.
bool SignalRegistry_t::hasSlot(Principis* object, const char* slot) {
  auto& named = slotTable[object];
  return named.find(slot) != named.end();
}

size_t SignalRegistry_t::connectionCount(Principis* sender, const char* signal) const {
  auto s = signalTable.find(sender);
  if (s == signalTable.end()) return 0;
  auto n = s->second.find(signal);
  if (n == s->second.end() || !n->second) return 0;
  return static_cast<size_t>(std::count_if(n->second->functors.begin(), n->second->functors.end(),
                                           [](BaseFunctor* f) { return !f->retired; }));
}

// Counts every filed functor, retired ones included, whereas connectionCount skips them.
size_t SignalRegistry_t::slotCount(Principis* object, const char* slot) const {
  auto s = slotTable.find(object);
  if (s == slotTable.end()) return 0;
  auto n = s->second.find(slot);
  if (n == s->second.end() || !n->second) return 0;
  return n->second->functors.size();
}

// The keyed lookups are checked first. The full scans then find an object that appears only as a
// live receiver or relay target.
bool SignalRegistry_t::knows(Principis* object) const {
  if (signalTable.count(object) || slotTable.count(object) || relayTable.count(object) ||
      receiverIndex.count(object) || relayTargetIndex.count(object) || namedValues.count(object))
    return true;
  for (const auto& sender : signalTable)
    for (const auto& named : sender.second)
      for (BaseFunctor* f : named.second->functors)
        if (!f->retired && f->receiver == object) return true;
  for (const auto& sender : relayTable)
    for (const auto& named : sender.second)
      for (const RelayEntry& e : named.second->entries)
        if (!e.retired && e.target == object) return true;
  return false;
}

// Does nothing when no registry exists, for instance before one is constructed or after it is
// destroyed.
void relaySignal(Principis* object, const char* signal) {
  if (SignalRegistry_t* registry = getSignalRegistry()) registry->callSignal(object, signal);
}

void relaySignal(Principis* object, const char* signal, unsigned int value) {
  if (SignalRegistry_t* registry = getSignalRegistry()) registry->callSignal(object, signal, value);
}
