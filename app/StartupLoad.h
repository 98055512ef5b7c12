// The slow part of start-up, begun early: the key files and the vault are read and
// decrypted on a worker thread while the toolkit starts and the window's controls are
// made. FormCreate takes the result over and reports its errors at the steps where
// they belong, so the window behaves as if it had done the work itself.
#pragma once

#include <exception>
#include <future>
#include <memory>

#include "app/core/AccountCore.h"

struct TStartupLoad {
  std::unique_ptr<TAccountCore> Core;
  std::exception_ptr KeysError;  // from the key files (then the vault was not read)
  std::exception_ptr BookError;  // from LoadVault or LoadEntries
};

// Starts loading the program folder's key files and vault. Nothing else of the
// program may use the code page converters until the result has been taken.
std::future<TStartupLoad> StartLoading();
