// Checks of a caller's promises (preconditions), in two tiers. Outside input is never
// checked this way: bad bytes from a file, a bad index from the user and the like get
// an Exception in every build, with the kind and message the caller expects.
//
// TOVEK_CHECK(condition): always compiled in. For cheap tests (a comparison or two)
// that keep memory safe: a buffer size, an index, a count that a loop writes by. A
// routine states such a promise in a comment at its declaration ("Count <= C"), and
// checks it where it would otherwise write or read past a buffer.
//
// TOVEK_ASSERT(condition): compiled in where TOVEK_ASSERTIONS is defined (the
// sanitizer build) and not evaluated elsewhere. For tests that cost as much as the
// work they guard (comparing whole numbers, overlap of operands in a kernel's inner
// loop) or that sit where a branch would slow the fastest paths.
//
// A failed check of either tier writes the condition, file and line to standard error
// and aborts the process. It does not throw: a broken promise means the program's own
// state is not what its code believes, and an exception would be caught by the window's
// error box (which keeps the program running, so that the next "保存" could write that
// state into the vault) or by the block threads (which would report it as a block that
// failed to decrypt). Abort keeps every file as it was last written whole.
#pragma once

namespace platform {

[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line);

}  // namespace platform

#define TOVEK_CHECK(condition) \
  ((condition) ? (void)0 : ::platform::AssertionFailed(#condition, __FILE__, __LINE__))

#if defined(TOVEK_ASSERTIONS)
#define TOVEK_ASSERT(condition) TOVEK_CHECK(condition)
#else
// sizeof keeps the names in the condition used without evaluating it.
#define TOVEK_ASSERT(condition) ((void)sizeof(!(condition)))
#endif
