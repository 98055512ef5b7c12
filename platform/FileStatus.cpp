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
      return kErrIsFolder;
    case TFileKind::Fifo:
      return kErrIsFifo;
    case TFileKind::Device:
      return kErrIsDevice;
    case TFileKind::Socket:
      return kErrIsSocket;
    case TFileKind::DanglingLink:
      return kErrDanglingLink;
    case TFileKind::Other:
      break;
  }
  return kErrNotRegular;
}

}  // namespace platform
