#include "app/StartupLoad.h"

#include <system_error>

namespace {

std::function<std::unique_ptr<TAccountCore>()>& CoreFactory() {
  static std::function<std::unique_ptr<TAccountCore>()> factory;
  return factory;
}

TStartupLoad Load(std::function<std::unique_ptr<TAccountCore>()> make) {
  TStartupLoad load;
  try {
    load.Core = make ? make() : std::make_unique<TAccountCore>();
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
}

}  // namespace

std::future<TStartupLoad> StartLoading() {
  try {
    return std::async(std::launch::async, Load, CoreFactory());
  } catch (const std::system_error&) {
    // No thread to be had: the work is done when the window takes the result.
    return std::async(std::launch::deferred, Load, CoreFactory());
  }
}

void SetStartupCoreFactoryForTests(std::function<std::unique_ptr<TAccountCore>()> factory) {
  CoreFactory() = std::move(factory);
}
