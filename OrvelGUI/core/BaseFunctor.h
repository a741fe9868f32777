// The functors that the signal registry files for each connection: a target (a member function
// of the receiver, or a free function taking the receiver first), the receiver, the number of
// parameters of the target and, for the specific functors, copies of bound values that replace
// whatever an emission carries. Emissions reach a plain functor's target through type-checked
// argument references, so a target never runs with arguments of types it was not written for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/Principis.h"

namespace Orvel {
namespace signals {

// One argument of an emission, seen through its type.
struct ArgRef {
  const std::type_info* type = nullptr;  // the decayed type of the emitted value
  void* value = nullptr;                 // the emitter's record or this invocation's copy
  int arithmetic = -1;                   // ArithmeticKind of the value, -1 for other types
  bool isNull = false;                   // the value is a nullptr literal
  bool isObject = false;                 // the value points to an object of the root class
  Principis* object = nullptr;           // that object, seen as its root class
  std::string* text = nullptr;           // the value when it is a standard string or derives from one
};

template <typename T, typename = void>
struct IsComplete : std::false_type {};
template <typename T>
struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

// Pointers to classes of the root class hierarchy: an emitted one may reach a parameter that
// points to a base or a derived class, checked with dynamic_cast.
template <typename Q, typename = void>
struct IsObjectPointer : std::false_type {};
template <typename Q>
struct IsObjectPointer<
    Q, std::enable_if_t<std::is_pointer<Q>::value && std::is_class<std::remove_pointer_t<Q>>::value &&
                        IsComplete<std::remove_pointer_t<Q>>::value>>
    : std::is_convertible<Q, const Principis*> {};

enum ArithmeticKind {
  kBool,
  kChar,
  kSignedChar,
  kUnsignedChar,
  kShort,
  kUnsignedShort,
  kInt,
  kUnsignedInt,
  kLong,
  kUnsignedLong,
  kLongLong,
  kUnsignedLongLong,
  kFloat,
  kDouble,
  kLongDouble
};

template <typename T>
constexpr int arithmeticKindOf() {
  using U = std::remove_cv_t<T>;
  if (std::is_same<U, bool>::value) return kBool;
  if (std::is_same<U, char>::value) return kChar;
  if (std::is_same<U, signed char>::value) return kSignedChar;
  if (std::is_same<U, unsigned char>::value) return kUnsignedChar;
  if (std::is_same<U, short>::value) return kShort;
  if (std::is_same<U, unsigned short>::value) return kUnsignedShort;
  if (std::is_same<U, int>::value) return kInt;
  if (std::is_same<U, unsigned int>::value) return kUnsignedInt;
  if (std::is_same<U, long>::value) return kLong;
  if (std::is_same<U, unsigned long>::value) return kUnsignedLong;
  if (std::is_same<U, long long>::value) return kLongLong;
  if (std::is_same<U, unsigned long long>::value) return kUnsignedLongLong;
  if (std::is_same<U, float>::value) return kFloat;
  if (std::is_same<U, double>::value) return kDouble;
  if (std::is_same<U, long double>::value) return kLongDouble;
  return -1;
}

template <typename T>
T convertArithmetic(const ArgRef& a) {
  switch (a.arithmetic) {
    case kBool:
      return static_cast<T>(*static_cast<bool*>(a.value));
    case kChar:
      return static_cast<T>(*static_cast<char*>(a.value));
    case kSignedChar:
      return static_cast<T>(*static_cast<signed char*>(a.value));
    case kUnsignedChar:
      return static_cast<T>(*static_cast<unsigned char*>(a.value));
    case kShort:
      return static_cast<T>(*static_cast<short*>(a.value));
    case kUnsignedShort:
      return static_cast<T>(*static_cast<unsigned short*>(a.value));
    case kInt:
      return static_cast<T>(*static_cast<int*>(a.value));
    case kUnsignedInt:
      return static_cast<T>(*static_cast<unsigned int*>(a.value));
    case kLong:
      return static_cast<T>(*static_cast<long*>(a.value));
    case kUnsignedLong:
      return static_cast<T>(*static_cast<unsigned long*>(a.value));
    case kLongLong:
      return static_cast<T>(*static_cast<long long*>(a.value));
    case kUnsignedLongLong:
      return static_cast<T>(*static_cast<unsigned long long*>(a.value));
    case kFloat:
      return static_cast<T>(*static_cast<float*>(a.value));
    case kDouble:
      return static_cast<T>(*static_cast<double*>(a.value));
    case kLongDouble:
      return static_cast<T>(*static_cast<long double*>(a.value));
    default:
      return T();
  }
}

// Turns one emitted argument into the parameter P of a target: the same type is passed through
// (by reference where P is a reference); numbers convert between numeric types as a call would
// convert them; texts pass between the standard string and the engine's string type; pointers
// to root-class objects follow the class hierarchy; anything else does not fit.
template <typename P>
class ParamFrom {
  using Q = std::remove_cv_t<std::remove_reference_t<P>>;
  static constexpr bool kWritableRef =
      std::is_lvalue_reference<P>::value && !std::is_const<std::remove_reference_t<P>>::value;

 public:
  explicit ParamFrom(const ArgRef& a) {
    if (a.type && *a.type == typeid(Q)) {
      exact = static_cast<Q*>(a.value);
      fits = true;
    } else if constexpr (std::is_arithmetic<Q>::value && !kWritableRef) {
      if (a.arithmetic >= 0) {
        converted = convertArithmetic<Q>(a);
        fits = true;
      }
    } else if constexpr (std::is_same<Q, std::string>::value) {
      if (a.text) {
        exact = a.text;
        fits = true;
      }
    } else if constexpr (std::is_base_of<std::string, Q>::value && !kWritableRef) {
      if (a.text) {
        converted = Q(*a.text);
        fits = true;
      }
    } else if constexpr (std::is_pointer<Q>::value && !kWritableRef) {
      if (a.isNull) {
        converted = nullptr;
        fits = true;
      } else if constexpr (IsObjectPointer<Q>::value) {
        if (a.isObject) {
          converted = a.object ? dynamic_cast<Q>(a.object) : nullptr;
          fits = !a.object || converted;
        }
      }
    }
  }
  bool fits = false;
  P get() {
    if constexpr (kConverts) {
      if (!exact) return static_cast<P>(converted);
    }
    return static_cast<P>(*exact);
  }

 private:
  // Numbers, pointers and texts of the engine's string types can arrive converted.
  static constexpr bool kConverts =
      (std::is_arithmetic<Q>::value || std::is_pointer<Q>::value || std::is_base_of<std::string, Q>::value) &&
      !kWritableRef;
  Q* exact = nullptr;
  std::conditional_t<kConverts, Q, char> converted{};
};

template <typename M>
struct MemberTraits;
template <typename R, typename C, typename... P>
struct MemberTraits<R (C::*)(P...)> {
  using Result = R;
  using Class = C;
};
template <typename R, typename C, typename... P>
struct MemberTraits<R (C::*)(P...) const> {
  using Result = R;
  using Class = C;
};

// A target with its parameter types erased: what a plain functor needs to run it.
class TargetBase {
 public:
  virtual ~TargetBase() = default;
  virtual int arity() const = 0;
  // Runs a target without parameters (targets with parameters are never run this way).
  virtual void callEmpty(void* receiver) const = 0;
  // Runs the target with emitted arguments; false (nothing run) when they do not fit its parameters.
  virtual bool callWith(void* receiver, const ArgRef* args) const = 0;
  // Whether this target is the member function given as its type and a pointer to it.
  virtual bool isTarget(const std::type_info& type, const void* pointer) const = 0;
};

template <typename R, typename... P>
class TypedTarget : public TargetBase {
 public:
  virtual R invoke(void* receiver, P... p) const = 0;

  int arity() const override { return static_cast<int>(sizeof...(P)); }
  void callEmpty(void* receiver) const override {
    if constexpr (sizeof...(P) == 0) invoke(receiver);
  }
  bool callWith(void* receiver, const ArgRef* args) const override {
    return callWithImpl(receiver, args, std::index_sequence_for<P...>{});
  }

 private:
  template <size_t... I>
  bool callWithImpl(void* receiver, const ArgRef* args, std::index_sequence<I...>) const {
    (void)args;
    std::tuple<ParamFrom<P>...> params{ParamFrom<P>(args[I])...};
    if (!(true && ... && std::get<I>(params).fits)) return false;
    invoke(receiver, std::get<I>(params).get()...);
    return true;
  }
};

template <typename M, typename R, typename... P>
class MemberTarget final : public TypedTarget<R, P...> {
 public:
  using Result = R;
  using Typed = TypedTarget<R, P...>;
  using Class = typename MemberTraits<M>::Class;
  explicit MemberTarget(M m) : method(m) {}
  R invoke(void* receiver, P... p) const override {
    return (static_cast<Class*>(receiver)->*method)(std::forward<P>(p)...);
  }
  bool isTarget(const std::type_info& type, const void* pointer) const override {
    return type == typeid(M) && *static_cast<const M*>(pointer) == method;
  }

 private:
  M method;
};

template <typename T, typename R, typename... P>
class FreeTarget final : public TypedTarget<R, P...> {
 public:
  using Result = R;
  using Typed = TypedTarget<R, P...>;
  using Function = R (*)(T*, P...);
  explicit FreeTarget(Function f) : function(f) {}
  R invoke(void* receiver, P... p) const override {
    return function(static_cast<T*>(receiver), std::forward<P>(p)...);
  }
  bool isTarget(const std::type_info& type, const void* pointer) const override {
    return type == typeid(Function) && *static_cast<const Function*>(pointer) == function;
  }

 private:
  Function function;
};

template <typename M>
struct MemberTargetFor;
template <typename R, typename C, typename... P>
struct MemberTargetFor<R (C::*)(P...)> {
  using Type = MemberTarget<R (C::*)(P...), R, P...>;
  using Typed = TypedTarget<R, P...>;
};
template <typename R, typename C, typename... P>
struct MemberTargetFor<R (C::*)(P...) const> {
  using Type = MemberTarget<R (C::*)(P...) const, R, P...>;
  using Typed = TypedTarget<R, P...>;
};

// The type a bound value is filed as: arrays of characters (literals) become C strings.
template <typename B>
using BoundType = std::conditional_t<std::is_array<B>::value &&
                                         std::is_same<std::remove_cv_t<std::remove_extent_t<B>>, char>::value,
                                     const char*, std::decay_t<B>>;

// A C string bound into a functor is kept as its own copy of the characters.
template <typename B>
struct BoundStorage {
  using Type = B;
  static const B& pass(const Type& stored) { return stored; }
};
template <>
struct BoundStorage<const char*> {
  struct Type {
    Type(const char* s) : isNull(s == nullptr), text(s ? s : "") {}
    bool isNull;
    std::string text;
  };
  static const char* pass(const Type& stored) { return stored.isNull ? nullptr : stored.text.c_str(); }
};
template <>
struct BoundStorage<char*> : BoundStorage<const char*> {};

}  // namespace signals
}  // namespace Orvel

class BaseFunctor {
 public:
  BaseFunctor(Principis* receiver, void* receiverObject, int32_t argumentCount, int32_t boundCount)
      : receiver(receiver),
        receiverObject(receiverObject),
        argumentCount(argumentCount),
        boundCount(boundCount) {}
  virtual ~BaseFunctor() = default;
  BaseFunctor(const BaseFunctor&) = delete;
  BaseFunctor& operator=(const BaseFunctor&) = delete;

  // Runs the target with the bound values, or with no argument when there are none.
  virtual void call() = 0;
  // Runs a target without bound values with an emission's arguments; false when they do not fit.
  virtual bool callWith(const Orvel::signals::ArgRef* args) = 0;
  virtual const Orvel::signals::TargetBase& target() const = 0;

  Principis* receiver;   // compared by disconnect and removeObject
  void* receiverObject;  // the receiver as the target's own class sees it
  int32_t argumentCount;
  int32_t boundCount;
  // Taken out of its list while an emission walks the list; deleted when the walk ends.
  bool retired = false;
};

template <typename R>
class TypedBaseFunctor : public BaseFunctor {
 public:
  TypedBaseFunctor(Principis* receiver, void* receiverObject,
                   std::unique_ptr<Orvel::signals::TargetBase> target)
      : BaseFunctor(receiver, receiverObject, target->arity(), 0), fn(std::move(target)) {}

  void call() override { fn->callEmpty(receiverObject); }
  bool callWith(const Orvel::signals::ArgRef* args) override { return fn->callWith(receiverObject, args); }
  const Orvel::signals::TargetBase& target() const override { return *fn; }

 private:
  std::unique_ptr<Orvel::signals::TargetBase> fn;
};

// A functor that runs its target with copies of bound values, converted to the parameter types.
template <typename R, typename Params, typename Bound>
class BoundFunctor;

template <typename R, typename... A, typename... B>
class BoundFunctor<R, std::tuple<A...>, std::tuple<B...>> : public BaseFunctor {
  static_assert(sizeof...(A) == sizeof...(B), "one bound value per parameter");

 public:
  BoundFunctor(Principis* receiver, void* receiverObject,
               std::unique_ptr<Orvel::signals::TypedTarget<R, A...>> target, const B&... values)
      : BaseFunctor(receiver, receiverObject, static_cast<int32_t>(sizeof...(A)),
                    static_cast<int32_t>(sizeof...(B))),
        fn(std::move(target)),
        bound(values...) {}

  void call() override { callBound(std::index_sequence_for<A...>{}); }
  bool callWith(const Orvel::signals::ArgRef*) override {
    call();
    return true;
  }
  const Orvel::signals::TargetBase& target() const override { return *fn; }

 private:
  template <size_t... I>
  void callBound(std::index_sequence<I...>) {
    // Fresh copies each time: a target may change its arguments without touching the bound ones.
    std::tuple<std::remove_cv_t<std::remove_reference_t<A>>...> args(
        Orvel::signals::BoundStorage<B>::pass(std::get<I>(bound))...);
    fn->invoke(receiverObject, static_cast<A>(std::get<I>(args))...);
  }

  std::unique_ptr<Orvel::signals::TypedTarget<R, A...>> fn;
  std::tuple<typename Orvel::signals::BoundStorage<B>::Type...> bound;
};

template <typename R, typename A, typename B>
using SpecificFunctor1 = BoundFunctor<R, std::tuple<A>, std::tuple<B>>;
template <typename R, typename A1, typename A2, typename B1, typename B2>
using SpecificFunctor2 = BoundFunctor<R, std::tuple<A1, A2>, std::tuple<B1, B2>>;
template <typename R, typename A1, typename A2, typename A3, typename A4, typename B1, typename B2,
          typename B3, typename B4>
using SpecificFunctor4 = BoundFunctor<R, std::tuple<A1, A2, A3, A4>, std::tuple<B1, B2, B3, B4>>;
