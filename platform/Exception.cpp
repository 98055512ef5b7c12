#include "platform/Exception.h"

#include "platform/Strings.h"
#include "platform/SysError.h"

Exception::Exception(std::u16string message)
    : FMessage(std::move(message)), FUtf8(platform::ToUtf8(FMessage)) {}

Exception::Exception(std::string_view utf8_message)
    : FMessage(platform::FromUtf8(utf8_message)), FUtf8(utf8_message) {}

EArgumentOutOfRangeException::EArgumentOutOfRangeException() : Exception("引数が範囲外です") {}

EStringListError::EStringListError(int index)
    : Exception(platform::Format(u"リストのインデックスが範囲を超えています (%d)",
                                 {platform::IntToText(index)})) {}

EEncodingError::EEncodingError()
    : Exception("Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません") {}

EInOutError::EInOutError(int os_error)
    : Exception(platform::InOutErrorText(os_error)), FErrorCode(os_error) {}

EFOpenError::EFOpenError(std::u16string_view path, int os_error)
    : Exception(platform::Format(u"ファイル %s は開けません。 %s ",
                                 {std::u16string(path), platform::SysErrorMessage(os_error)})) {}

EFCreateError::EFCreateError(std::u16string_view path, int os_error)
    : Exception(platform::Format(u"ファイル \"%s\" を作成できません。%s",
                                 {std::u16string(path), platform::SysErrorMessage(os_error)})) {}
