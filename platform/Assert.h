// TOVEK_ASSERT(condition): a check of an internal precondition (a caller's promise,
// not outside input). It is compiled in where TOVEK_ASSERTIONS is defined (the
// sanitizer build) and aborts with the condition, file and line when it fails; in
// other builds the condition is not evaluated. Outside input is never checked this
// way: bad input gets an Exception in every build.
#pragma once

namespace platform {

[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line);

}  // namespace platform

#if defined(TOVEK_ASSERTIONS)
#define TOVEK_ASSERT(condition) \
  ((condition) ? (void)0 : ::platform::AssertionFailed(#condition, __FILE__, __LINE__))
#else
// sizeof keeps the names in the condition used without evaluating it.
#define TOVEK_ASSERT(condition) ((void)sizeof(!(condition)))
#endif
