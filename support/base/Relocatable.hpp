#pragma once
// Containers of the library move their elements with a plain byte copy (no copy
// constructor, no destructor call on the old place). That is sound only for types whose
// objects do not care where they live: no pointer into themselves, no address kept by
// someone else. Plain data qualifies by itself; a class with its own copy constructor or
// destructor states it by opting in here.
//
//   template <> struct TriviallyRelocatable<MyHandle> : std::true_type {};
//   or, for a plain class: LIB_RELOCATABLE(MyHandle);
//
// The library's handles (RString, RStringB, Ref) opt in. Standard containers, strings and
// function objects do not: some implementations keep pointers into themselves.

#include <type_traits>

template <class T>
struct TriviallyRelocatable : std::bool_constant<std::is_trivially_copyable_v<T>>
{
};

template <class T>
inline constexpr bool IsTriviallyRelocatable = TriviallyRelocatable<std::remove_cv_t<T>>::value;

#define LIB_RELOCATABLE(Type)                                                                                          \
  template <>                                                                                                          \
  struct TriviallyRelocatable<Type> : std::true_type                                                                   \
  {                                                                                                                    \
  }
