#pragma once
// Whether this test program is built with a sanitizer whose allocator takes
// the place of glibc's malloc: its arenas are then gone, and its shadow
// memory and quarantine make a process's peak memory no measure of the
// program's own.

namespace orvika::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool under_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool under_sanitizer = true;
#else
inline constexpr bool under_sanitizer = false;
#endif
#else
inline constexpr bool under_sanitizer = false;
#endif

}  // namespace orvika::test
