#include "app/StartupLoad.h"

#include "app/TestSeams.h"

#include <system_error>

namespace {

using toolkit::seams::TStartupCoreFunc;

TStartupCoreFunc& CoreFactory() {
  static TStartupCoreFunc factory;
  return factory;
}

TStartupLoad Load(TStartupCoreFunc make) {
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
    return LoadWhenTaken();
  }
}

std::future<TStartupLoad> LoadWhenTaken() {
  return std::async(std::launch::deferred, Load, CoreFactory());
}

toolkit::seams::TStartupCoreSeam::TStartupCoreSeam(TStartupCoreFunc make)
    : TToolkitSeamGuard(CoreFactory(), std::move(make)) {}
