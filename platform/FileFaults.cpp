// The fault seam of the file layer, the same on every system.
#include "platform/Files.h"

#include <functional>
#include <utility>

#include "platform/TestSeams.h"

namespace platform {

namespace {
std::function<int(FileStep)>& FaultHook() {
  static std::function<int(FileStep)> hook;
  return hook;
}
}  // namespace

int detail::InjectedFault(FileStep step) {
  return FaultHook() ? FaultHook()(step) : 0;
}

template <>
std::function<int(FileStep)> TScopedFileFaultHook::Exchange(std::function<int(FileStep)> hook) {
  return std::exchange(FaultHook(), std::move(hook));
}

}  // namespace platform
