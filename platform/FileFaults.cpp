// The fault seam of the file layer, the same on every system.
#include "platform/Files.h"

#include <functional>
#include <utility>

#include "platform/TestSeams.h"

namespace platform {

namespace {
std::function<int(TFileStep)>& FaultHook() {
  static std::function<int(TFileStep)> hook;
  return hook;
}
}  // namespace

int detail::InjectedFault(TFileStep step) {
  return FaultHook() ? FaultHook()(step) : 0;
}

template <>
std::function<int(TFileStep)> TScopedFileFaultHook::Exchange(std::function<int(TFileStep)> hook) {
  return std::exchange(FaultHook(), std::move(hook));
}

}  // namespace platform
