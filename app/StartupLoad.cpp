#include "app/StartupLoad.h"

std::future<TStartupLoad> StartLoading() {
  return std::async(std::launch::async, [] {
    TStartupLoad load;
    load.Core = std::make_unique<TAccountCore>();
    try {
      load.Core->LoadKeys(TKeyMode::LoadOrGenerate);
    } catch (...) {
      load.KeysError = std::current_exception();
      return load;
    }
    try {
      load.Core->OpenBook();
    } catch (...) {
      load.BookError = std::current_exception();
    }
    return load;
  });
}
