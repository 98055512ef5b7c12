#include "platform/SysError.h"

#include "platform/Strings.h"

namespace platform {

std::u16string SysErrorMessage(int os_error) {
  switch (os_error) {
    case kErrIsFolder:
      return u"ファイルではなくフォルダーです。";
    case kErrIsFifo:
      return u"通常のファイルではなく名前付きパイプ (FIFO) です。";
    case kErrIsDevice:
      return u"通常のファイルではなくデバイスです。";
    case kErrIsSocket:
      return u"通常のファイルではなくソケットです。";
    case kErrNotRegular:
      return u"通常のファイルではありません。";
    case kErrDanglingLink:
      return u"シンボリック リンクのリンク先がありません。";
    default:
      break;
  }
  switch (KindOfError(os_error)) {
    case ErrorKind::FileNotFound:
      return u"指定されたファイルが見つかりません。";
    case ErrorKind::PathNotFound:
      return u"指定されたパスが見つかりません。";
    case ErrorKind::AccessDenied:
      return u"アクセスが拒否されました。";
    case ErrorKind::DiskFull:
      return u"ディスクに十分な空き領域がありません。";
    case ErrorKind::WriteProtected:
      return u"メディアは書き込み禁止になっています。";
    case ErrorKind::InUse:
      return u"プロセスはファイルにアクセスできません。別のプロセスが使用中です。";
    case ErrorKind::FileExists:
      return u"ファイルが既に存在するため、作成できません。";
    case ErrorKind::DeviceError:
      return u"I/O デバイス エラーのため、要求を実行できませんでした。";
    case ErrorKind::TooManyOpenFiles:
      return u"システムはファイルを開くことができません。";
    case ErrorKind::OutOfMemory:
      return u"このコマンドを実行するための十分な記憶域がありません。";
    case ErrorKind::FileTooLarge:
      return u"ファイルが大きすぎます。";
    case ErrorKind::Other:
      break;
  }
  return Format(u"システム エラー。コード: %d。", {IntToText(os_error)});
}

std::u16string InOutErrorText(int os_error) {
  switch (KindOfError(os_error)) {
    case ErrorKind::FileNotFound:
      return u"ファイルが見つかりません";
    case ErrorKind::AccessDenied:
      return u"ファイルへのアクセスが拒否されました";
    case ErrorKind::DiskFull:
      return u"ディスクがいっぱいです";
    default:
      return Format(u"I/O エラー %d", {IntToText(os_error)});
  }
}

}  // namespace platform
