// Whether the test is built with AddressSanitizer, under either compiler:
// tests that cap the address space skip themselves there, as the sanitizer
// reserves more than any such cap allows.
#pragma once

namespace d88test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace d88test
