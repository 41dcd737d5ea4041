// Whether this test program is built with AddressSanitizer or ThreadSanitizer (GCC's macros, or
// clang's __has_feature). Tests that set address-space or thread limits skip there: the
// sanitizers' shadow memory and threads of their own do not fit under them.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kBuiltWithSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kBuiltWithSanitizer = true;
#else
inline constexpr bool kBuiltWithSanitizer = false;
#endif
#else
inline constexpr bool kBuiltWithSanitizer = false;
#endif
