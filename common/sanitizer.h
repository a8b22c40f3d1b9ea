// Whether the program is built with the address sanitizer (g++ and clang
// say it in different ways): the heap then marks its free blocks out of
// bounds, and the tests that watch for reports know one can come.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define RIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RIX_ASAN 1
#endif
#endif
