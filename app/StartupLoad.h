// The slow part of start-up, begun early: the key files and the vault are read and
// decrypted on a worker thread while the toolkit starts and the window's controls are
// made. FormCreate takes the result over and reports its errors at the steps where
// they belong. A window made without an early load takes a deferred one (LoadWhenTaken):
// the same work, done on the window's thread when FormCreate takes it, so that every
// window starts the same way.
#pragma once

#include <exception>
#include <future>
#include <memory>

#include "core/AccountCore.h"

struct TStartupLoad {
  std::unique_ptr<TAccountCore> Core;  // null when it could not be made (KeysError says why)
  std::exception_ptr KeysError;        // from the key files (then the vault was not read)
  std::exception_ptr BookError;        // from LoadVault or LoadEntries
};

// Starts loading the program folder's key files and vault. Every error, also one in
// making the book, ends up in the result; the future itself never holds an exception.
// Start it only once the toolkit's application object exists and the locale is set:
// the worker converts text and formats numbers, which must not race with setlocale.
// The code page converters are per thread, so the window may convert text of its own
// while the worker runs.
std::future<TStartupLoad> StartLoading();
// The same load, done only when its result is taken, on the thread that takes it.
std::future<TStartupLoad> LoadWhenTaken();
