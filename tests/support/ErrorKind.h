// Asserting the kind of an error where its text is not the point.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/Exception.h"

inline void PrintTo(TErrorKind kind, std::ostream* os) {
  *os << ErrorKindName(kind);
}

// `statement` throws an Exception (or a class derived from it) of kind `kind`.
#define EXPECT_THROW_KIND(statement, kind)                                           \
  do {                                                                               \
    try {                                                                            \
      statement;                                                                     \
      ADD_FAILURE() << #statement " threw nothing";                                  \
    } catch (const Exception& thrown_) {                                             \
      EXPECT_EQ(thrown_.Kind(), kind) << #statement " threw: " << thrown_.what();    \
    } catch (const std::exception& thrown_) {                                        \
      ADD_FAILURE() << #statement " threw a standard exception: " << thrown_.what(); \
    }                                                                                \
  } while (false)
