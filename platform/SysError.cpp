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
    case kErrIsLink:
      return u"ファイルではなくシンボリック リンクです。";
    case kErrNoLocks:
      return u"このファイル システムはファイルのロックに対応していません。";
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
    case ErrorKind::IsFolder:
      return u"ファイルではなくフォルダーです。";
    case ErrorKind::NotAFolder:
      return u"パスの途中に、フォルダーではなくファイルがあります。";
    case ErrorKind::NameTooLong:
      return u"ファイル名またはパスが長すぎます。";
    case ErrorKind::BadName:
      return u"ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。";
    case ErrorKind::TooManyLinks:
      return u"シンボリック リンクが多すぎるか、循環しています。";
    case ErrorKind::CrossDevice:
      return u"システムはファイルを別のディスク ドライブに移動できません。";
    case ErrorKind::NoLocks:
      return u"このファイル システムはファイルのロックに対応していません。";
    case ErrorKind::Deadlock:
      return u"待ち続けるとデッドロックになるため、ロックを取得できません。";
    case ErrorKind::Interrupted:
      return u"操作がシグナルによって中断されました。";
    case ErrorKind::InvalidHandle:
      return u"ハンドルが無効です。";
    case ErrorKind::NoDevice:
      return u"デバイスがないか、準備ができていません。";
    case ErrorKind::InvalidArgument:
      return u"パラメーターが間違っています。";
    case ErrorKind::NotSupported:
      return u"この操作はファイル システムでサポートされていません。";
    case ErrorKind::NotPermitted:
      return u"この操作は許可されていません。";
    case ErrorKind::FolderNotEmpty:
      return u"ディレクトリが空ではありません。";
    case ErrorKind::HardLinkLimit:
      return u"ファイルのハード リンクが多すぎます。";
    case ErrorKind::Stale:
      return u"ネットワーク上のファイルが、開いている間に削除されたか置き換えられました。";
    case ErrorKind::Network:
      return u"ネットワーク上のフォルダーに接続できません。";
    case ErrorKind::Corrupt:
      return u"ファイル システムが壊れているため、読み書きできません。";
    case ErrorKind::CannotSeek:
      return u"ファイル内の位置を移動できません。";
    case ErrorKind::Cancelled:
      return u"操作は取り消されました。";
    case ErrorKind::DeletePending:
      return u"ファイルは削除されようとしています。";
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
