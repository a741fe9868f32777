// LinkSlot: where a lower layer reaches a service that a part built above it provides. The lower
// layer declares the interface and one slot for it; the owner of an implementation installs it
// for as long as it lives and takes it out when it goes (LinkInstallation does both). A caller
// that finds the slot empty answers neutrally, and the first such call of the run says so on the
// error printer, so that a missing installation does not go unnoticed. A program part that runs
// alone on purpose (a tool, a test of one layer) installs a quiet stand-in instead.
#pragma once

#include <atomic>
#include <string>

#include "core/Printer_t.h"

template <typename Interface>
class LinkSlot {
 public:
  // `what` completes "nothing is installed to ...", for the one line an empty slot prints.
  explicit constexpr LinkSlot(const char* what) : what(what) {}
  LinkSlot(const LinkSlot&) = delete;
  LinkSlot& operator=(const LinkSlot&) = delete;

  // The caller keeps ownership and must remove it before it goes.
  void install(Interface* link) { current.store(link, std::memory_order_release); }
  // Fills the slot only while it is empty; true when `link` is now installed.
  bool installIfEmpty(Interface* link) {
    Interface* expected = nullptr;
    return current.compare_exchange_strong(expected, link, std::memory_order_acq_rel) || expected == link;
  }
  // Empties the slot only while it still holds `link`: a later owner's installation stays.
  void remove(Interface* link) {
    Interface* expected = link;
    current.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  }

  // The installed link, or null after saying once that there is none.
  Interface* use() const {
    Interface* link = current.load(std::memory_order_acquire);
    if (link == nullptr && !reported.exchange(true, std::memory_order_relaxed))
      errorPrinter.newLine() << std::string("Nothing is installed to ") + what + "; going on without it";
    return link;
  }
  // The installed link or null, without a word: for callers to whom either is normal.
  Interface* installed() const { return current.load(std::memory_order_acquire); }

 private:
  const char* what;
  std::atomic<Interface*> current{nullptr};
  mutable std::atomic<bool> reported{false};
};

// Installs a link for as long as it lives; on leaving it takes the link out again unless another
// owner has replaced it in the meantime.
template <typename Interface>
class LinkInstallation {
 public:
  LinkInstallation(LinkSlot<Interface>& slot, Interface* link) : slot(slot), link(link) {
    slot.install(link);
  }
  ~LinkInstallation() { slot.remove(link); }
  LinkInstallation(const LinkInstallation&) = delete;
  LinkInstallation& operator=(const LinkInstallation&) = delete;

 private:
  LinkSlot<Interface>& slot;
  Interface* link;
};
