// What every system shares of FileStatus.h: the refusal error of each kind.
#include "platform/FileStatus.h"

#include "platform/SysError.h"

namespace platform {

int RefusalError(TFileKind kind) {
  switch (kind) {
    case TFileKind::Missing:
    case TFileKind::Regular:
      return 0;
    case TFileKind::Folder:
      return kErrorIsFolder;
    case TFileKind::Fifo:
      return kErrorIsFifo;
    case TFileKind::Device:
      return kErrorIsDevice;
    case TFileKind::Socket:
      return kErrorIsSocket;
    case TFileKind::DanglingLink:
      return kErrorDanglingLink;
    case TFileKind::Other:
      break;
  }
  return kErrorNotRegular;
}

}  // namespace platform
