// Bit operators for a scoped enum whose enumerators are single flags. An enum takes them by
// declaring `constexpr bool enum_flags(E) { return true; }` beside itself; other scoped enums
// stay without them.
#pragma once
#include <concepts>
#include <type_traits>

namespace core {

template <class E>
concept FlagEnum = std::is_enum_v<E> && requires(E e) {
  { enum_flags(e) } -> std::same_as<bool>;
};

template <FlagEnum E>
constexpr E operator|(E a, E b) {
  using U = std::underlying_type_t<E>;
  return E(U(a) | U(b));
}

template <FlagEnum E>
constexpr E operator&(E a, E b) {
  using U = std::underlying_type_t<E>;
  return E(U(a) & U(b));
}

template <FlagEnum E>
constexpr E& operator|=(E& a, E b) {
  return a = a | b;
}

// Whether flags holds every flag of wanted.
template <FlagEnum E>
constexpr bool has_flags(E flags, E wanted) {
  return (flags & wanted) == wanted;
}

// Whether flags holds any flag of these.
template <FlagEnum E>
constexpr bool has_any_flag(E flags, E these) {
  return (flags & these) != E{};
}

}  // namespace core
