// SignalRegistry_t: the one registry through which objects talk by named signals. It files
// functors under (sender, signal name), named slots under (object, slot name) and relays from a
// signal to another object's slot, fires them in connection order, and forgets an object when the
// object is destroyed. Main thread only.
//
// Emission forms: an argument passed as an lvalue reaches every target as the emitter's own record
// (a target taking a reference may change it and the emitter sees the change); an argument passed
// as an rvalue (for instance InputEvent(event)) is copied afresh for every target and relay.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/BaseFunctor.h"
#include "core/Principis.h"

class SignalRegistry_t {
 public:
  SignalRegistry_t();
  ~SignalRegistry_t();
  SignalRegistry_t(const SignalRegistry_t&) = delete;
  SignalRegistry_t& operator=(const SignalRegistry_t&) = delete;

  // A member function of the receiver, run when the sender fires the signal. Without bound values
  // the emission's arguments are passed (a target without parameters listens to any emission);
  // with bound values (one per parameter) those are passed instead, whatever the emission carries.
  template <typename C, typename M, typename... B,
            typename = std::enable_if_t<std::is_member_function_pointer<M>::value>>
  void connect(Principis* sender, const char* signal, C* receiver, M method, const B&... bound) {
    using Target = typename Orvel::signals::MemberTargetFor<M>::Type;
    using Class = typename Orvel::signals::MemberTraits<M>::Class;
    Class* object = receiver;
    file(sender, signal, static_cast<Principis*>(receiver),
         makeFunctor(static_cast<Principis*>(receiver), static_cast<void*>(object),
                     std::make_unique<Target>(method), bound...));
  }

  // A free function whose first parameter is the receiver (relaySignal is one), with one bound
  // value per further parameter. One form per count lets an overloaded name pick its overload.
  template <typename C, typename T, typename R>
  void connect(Principis* sender, const char* signal, C* receiver, R (*function)(T*)) {
    connectFree(sender, signal, receiver, function);
  }
  template <typename C, typename T, typename R, typename P1, typename B1>
  void connect(Principis* sender, const char* signal, C* receiver, R (*function)(T*, P1), const B1& b1) {
    connectFree(sender, signal, receiver, function, b1);
  }
  template <typename C, typename T, typename R, typename P1, typename P2, typename B1, typename B2>
  void connect(Principis* sender, const char* signal, C* receiver, R (*function)(T*, P1, P2), const B1& b1,
               const B2& b2) {
    connectFree(sender, signal, receiver, function, b1, b2);
  }

  // Removes the earliest connection of this receiver and member function to the signal (bound
  // values play no part); prints a message when there is none.
  template <typename C, typename M, typename = std::enable_if_t<std::is_member_function_pointer<M>::value>>
  void disconnect(Principis* sender, const char* signal, C* receiver, M method) {
    disconnectTarget(sender, signal, static_cast<Principis*>(receiver), typeid(M), &method);
  }
  // An overloaded free function must be named with its type (static_cast) here.
  template <typename C, typename T, typename R, typename... P>
  void disconnect(Principis* sender, const char* signal, C* receiver, R (*function)(T*, P...)) {
    disconnectTarget(sender, signal, static_cast<Principis*>(receiver), typeid(function), &function);
  }

  // A named slot of the object, served by one of its own member functions with one parameter.
  template <typename C, typename M, typename = std::enable_if_t<std::is_member_function_pointer<M>::value>>
  void addSlot(C* object, const char* slot, M method) {
    using Target = typename Orvel::signals::MemberTargetFor<M>::Type;
    using Class = typename Orvel::signals::MemberTraits<M>::Class;
    Class* self = object;
    Principis* owner = static_cast<Principis*>(object);
    fileSlot(owner, slot, makeFunctor(owner, static_cast<void*>(self), std::make_unique<Target>(method)));
  }

  // Every emission of the sender's signal then triggers the target's slot with the same arguments.
  void connectSignalToSlot(Principis* sender, const char* signal, Principis* target, const char* slot);

  // Forgets everything about the object: its connections as sender, receiver and slot owner, its
  // relays and its named values. The Principis destructor calls it.
  void removeObject(Principis* object);

  // Deepest nesting of emissions inside one another; deeper ones are refused as a connection
  // cycle (scripts can connect signals in a loop).
  static constexpr int kMaxNesting = 100;

  // Fires the signal: every functor in connection order, then every relayed slot.
  template <typename... A>
  void callSignal(Principis* sender, const char* signal, A&&... args) {
    static_assert(sizeof...(A) <= 2, "signals carry at most two arguments");
    Invocation<A...> invocation(args...);
    std::shared_ptr<RelayList> relays;
    walk(signalList(sender, signal, &relays), signal, false, static_cast<int>(sizeof...(A)), invocation);
    walkRelays(relays, [&](Principis* target, const char* slot) {
      triggerSlot(target, slot, Relayed<A>::pass(args)...);
    });
  }

  // Runs the object's slot; a trigger never fans out to relays.
  template <typename... A>
  void triggerSlot(Principis* object, const char* slot, A&&... args) {
    static_assert(sizeof...(A) <= 2, "slots take at most two arguments");
    Invocation<A...> invocation(args...);
    walk(slotList(object, slot), slot, true, static_cast<int>(sizeof...(A)), invocation);
  }

  // Whether a list is filed under the name for the object, empty or not.
  bool hasSlot(Principis* object, const char* slot);

  template <typename T>
  T getNamedValue(Principis* object, const char* name) {
    return static_cast<T>(namedValues[object][name]);
  }
  template <typename T>
  void setNamedValue(Principis* object, const char* name, T value) {
    namedValues[object][name] = static_cast<int32_t>(value);
  }

  // How many live functors are filed under (sender, signal) and (object, slot): for diagnostics.
  size_t connectionCount(Principis* sender, const char* signal) const;
  size_t slotCount(Principis* object, const char* slot) const;
  // Whether the registry holds anything at all about the object (as key or as receiver/target).
  bool knows(Principis* object) const;

 private:
  struct FunctorList {
    std::vector<BaseFunctor*> functors;
    int walkers = 0;
    bool hasRetired = false;
  };
  struct RelayEntry {
    Principis* target;
    std::string slot;
    bool retired;
  };
  struct RelayList {
    std::vector<RelayEntry> entries;
    int walkers = 0;
    bool hasRetired = false;
  };
  using FunctorListPtr = std::shared_ptr<FunctorList>;
  using RelayListPtr = std::shared_ptr<RelayList>;
  using Pair = std::pair<Principis*, std::string>;

  // Runs one functor with the emission's arguments.
  class InvocationBase {
   public:
    virtual bool invoke(BaseFunctor& f) const = 0;

   protected:
    ~InvocationBase() = default;
  };

  // Holds, per invocation, either the emitter's record (lvalue) or a fresh copy (rvalue).
  template <typename A>
  struct Arg {
    using Value = std::decay_t<A>;
    static constexpr bool kByReference =
        std::is_lvalue_reference<A>::value && !std::is_array<std::remove_reference_t<A>>::value;
    using Stored = std::conditional_t<kByReference, std::remove_reference_t<A>&, Value>;
    explicit Arg(std::remove_reference_t<A>& a) : stored(a) {}
    Orvel::signals::ArgRef ref() {
      Orvel::signals::ArgRef r;
      r.type = &typeid(Value);
      r.value = const_cast<void*>(static_cast<const volatile void*>(&stored));
      r.arithmetic = Orvel::signals::arithmeticKindOf<Value>();
      r.isNull = std::is_same<Value, std::nullptr_t>::value;
      if constexpr (std::is_base_of<std::string, Value>::value)
        r.text = const_cast<std::string*>(static_cast<const std::string*>(&stored));
      if constexpr (Orvel::signals::IsObjectPointer<Value>::value) {
        r.isObject = true;
        r.object = const_cast<Principis*>(static_cast<const Principis*>(stored));
      }
      return r;
    }
    Stored stored;
  };

  template <typename... A>
  class Invocation final : public InvocationBase {
   public:
    explicit Invocation(std::remove_reference_t<A>&... a) : args(a...) {}
    bool invoke(BaseFunctor& f) const override { return invokeImpl(f, std::index_sequence_for<A...>{}); }

   private:
    template <size_t... I>
    bool invokeImpl(BaseFunctor& f, std::index_sequence<I...>) const {
      std::tuple<Arg<A>...> fresh(Arg<A>(std::get<I>(args))...);
      (void)fresh;
      Orvel::signals::ArgRef refs[sizeof...(A) + 1] = {std::get<I>(fresh).ref()...};
      return f.callWith(refs);
    }
    std::tuple<std::remove_reference_t<A>&...> args;
  };

  // Relays hand copy-form arguments on as new copies and reference-form ones as the same record.
  template <typename A>
  struct Relayed {
    static decltype(auto) pass(std::remove_reference_t<A>& a) {
      if constexpr (std::is_lvalue_reference<A>::value)
        return static_cast<A>(a);
      else
        return std::decay_t<A>(a);
    }
  };

  template <typename C, typename T, typename R, typename... P, typename... B>
  void connectFree(Principis* sender, const char* signal, C* receiver, R (*function)(T*, P...),
                   const B&... bound) {
    using Target = Orvel::signals::FreeTarget<T, R, P...>;
    T* object = receiver;
    file(sender, signal, static_cast<Principis*>(receiver),
         makeFunctor(static_cast<Principis*>(receiver), static_cast<void*>(object),
                     std::make_unique<Target>(function), bound...));
  }

  template <typename Target, typename... B>
  static BaseFunctor* makeFunctor(Principis* receiver, void* object, std::unique_ptr<Target> target,
                                  const B&... bound) {
    if constexpr (sizeof...(B) == 0) {
      return new TypedBaseFunctor<typename Target::Result>(receiver, object, std::move(target));
    } else {
      std::unique_ptr<typename Target::Typed> typed(std::move(target));
      return makeBound(receiver, object, std::move(typed), bound...);
    }
  }
  template <typename R, typename... P, typename... B>
  static BaseFunctor* makeBound(Principis* receiver, void* object,
                                std::unique_ptr<Orvel::signals::TypedTarget<R, P...>> target,
                                const B&... bound) {
    static_assert(sizeof...(P) == sizeof...(B), "bind one value per parameter of the target");
    return new BoundFunctor<R, std::tuple<P...>, std::tuple<Orvel::signals::BoundType<B>...>>(
        receiver, object, std::move(target), bound...);
  }

  void file(Principis* sender, const char* signal, Principis* receiver, BaseFunctor* functor);
  void fileSlot(Principis* owner, const char* slot, BaseFunctor* functor);
  void disconnectTarget(Principis* sender, const char* signal, Principis* receiver,
                        const std::type_info& type, const void* pointer);
  FunctorListPtr signalList(Principis* sender, const char* signal, RelayListPtr* relays);
  FunctorListPtr slotList(Principis* object, const char* slot);
  void walk(const FunctorListPtr& list, const char* name, bool isSlot, int argumentCount,
            const InvocationBase& invocation);
  template <typename F>
  void walkRelays(const RelayListPtr& list, F&& trigger) {
    if (list->entries.empty()) return;
    ++list->walkers;
    for (size_t i = 0; i < list->entries.size(); ++i) {
      if (list->entries[i].retired) continue;
      const RelayEntry entry = list->entries[i];
      trigger(entry.target, entry.slot.c_str());
    }
    finishWalk(*list);
  }
  static void retire(FunctorList& list, size_t index);
  static void finishWalk(FunctorList& list);
  static void finishWalk(RelayList& list);
  static void retireAll(FunctorList& list);

  std::unordered_map<Principis*, std::map<std::string, FunctorListPtr>> signalTable;
  std::unordered_map<Principis*, std::map<std::string, FunctorListPtr>> slotTable;
  std::unordered_map<Principis*, std::map<std::string, RelayListPtr>> relayTable;
  std::unordered_map<Principis*, std::vector<Pair>> receiverIndex;
  std::unordered_map<Principis*, std::vector<Pair>> relayTargetIndex;
  std::unordered_map<Principis*, std::map<std::string, int32_t>> namedValues;
  int nesting = 0;  // emissions and triggers running inside one another
};

// Fires the named signal of the object without arguments: connected with the name bound, it turns
// a signal of one object into a signal of another.
void relaySignal(Principis* object, const char* signal);
// The same, firing the signal with the value (a widget's id).
void relaySignal(Principis* object, const char* signal, unsigned int value);
