// Whether this test binary runs under AddressSanitizer, whose shadow memory
// takes terabytes of address space and whose quarantine keeps freed memory
// resident for a while: a test that limits the address space or measures
// resident memory cannot under it.
#pragma once

namespace duskline::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
inline constexpr bool address_sanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool address_sanitizer = false;
#endif

} // namespace duskline::test
