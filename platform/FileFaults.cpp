// The fault seam of the file layer, the same on every system.
#include "platform/Files.h"

#include <utility>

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

void SetFileFaultHook(std::function<int(FileStep)> hook) {
  FaultHook() = std::move(hook);
}

TScopedFileFaultHook::TScopedFileFaultHook(std::function<int(FileStep)> hook)
    : FFormer(std::exchange(FaultHook(), std::move(hook))) {}

TScopedFileFaultHook::~TScopedFileFaultHook() {
  FaultHook() = std::move(FFormer);
}

}  // namespace platform
