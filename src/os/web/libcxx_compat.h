// Pieces of the C++20 library that the web build's library lacks: Debian's
// emscripten (3.1.6) ships libc++ 13, without std::bit_cast, while its
// compiler (clang 14) has the builtin that later libc++ implements it with.
// The web build includes this header before every source (cmake/web.cmake);
// with a complete library it adds nothing.
#pragma once

#include <type_traits>
#include <version>

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_bit_cast)
namespace std {  // NOLINT(cert-dcl58-cpp): the standard's own name, missing from this library

template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
           is_trivially_copyable_v<From>)
[[nodiscard]] constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace std
#endif
