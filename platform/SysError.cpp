#include "platform/SysError.h"

#include <cerrno>

#include "platform/Strings.h"

namespace platform {

std::u16string SysErrorMessage(int os_error) {
  switch (os_error) {
    case ENOENT:
      return u"指定されたファイルが見つかりません。";
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return u"指定されたパスが見つかりません。";
    case EACCES:
    case EPERM:
    case EISDIR:
      return u"アクセスが拒否されました。";
    case ENOSPC:
    case EDQUOT:
      return u"ディスクに十分な空き領域がありません。";
    case EROFS:
      return u"メディアは書き込み禁止になっています。";
    case EBUSY:
    case ETXTBSY:
      return u"プロセスはファイルにアクセスできません。別のプロセスが使用中です。";
    case EEXIST:
      return u"ファイルが既に存在するため、作成できません。";
    case EIO:
      return u"I/O デバイス エラーのため、要求を実行できませんでした。";
    case EMFILE:
    case ENFILE:
      return u"システムはファイルを開くことができません。";
    case ENOMEM:
      return u"このコマンドを実行するための十分な記憶域がありません。";
    case EFBIG:
      return u"ファイルが大きすぎます。";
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
      return Format(u"システム エラー。コード: %d。", {IntToText(os_error)});
  }
}

std::u16string InOutErrorText(int os_error) {
  switch (os_error) {
    case ENOENT:
      return u"ファイルが見つかりません";
    case EACCES:
    case EPERM:
    case EISDIR:
      return u"ファイルへのアクセスが拒否されました";
    case ENOSPC:
    case EDQUOT:
      return u"ディスクがいっぱいです";
    default:
      return Format(u"I/O エラー %d", {IntToText(os_error)});
  }
}

}  // namespace platform
