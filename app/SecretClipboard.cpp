#include "app/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageAuthenticationCode>
#include <QMimeData>

#include "platform/OsRandom.h"

const char* const TSecretClipboard::kSecretHintFormat = "x-kde-passwordManagerHint";

const QList<TSecretClipboard::TMark>& TSecretClipboard::SecretMarks() {
  static const QList<TMark> marks = [] {
    QList<TMark> list{{QString::fromLatin1(kSecretHintFormat), QByteArrayLiteral("secret")}};
#ifdef Q_OS_WIN
    // Qt's Windows clipboard registers a format of a MIME type's own name and hands it the
    // bytes unchanged. A DWORD 0 in "CanIncludeInClipboardHistory" and
    // "CanUploadToCloudClipboard" keeps the copy out of the history and off other devices;
    // any data in "ExcludeClipboardContentFromMonitorProcessing" asks programs that watch
    // the clipboard to leave it alone. (The form
    // application/x-qt-windows-mime;value="..." names a format only when Qt reads one.)
    const QByteArray dwordZero(4, '\0');
    for (const char* format : {"ExcludeClipboardContentFromMonitorProcessing",
                               "CanIncludeInClipboardHistory", "CanUploadToCloudClipboard"})
      list.push_back({QString::fromLatin1(format), dwordZero});
#endif
    return list;
  }();
  return marks;
}

namespace {

constexpr QClipboard::Mode kModes[2] = {QClipboard::Clipboard, QClipboard::Selection};

}  // namespace

TSecretClipboard::TSecretClipboard(QObject* parent) : QObject(parent), FKey(32, '\0') {
  platform::OsRandomBytes(FKey.data(), static_cast<size_t>(FKey.size()));
  for (int slot = 0; slot < 2; ++slot) {
    FSlots[slot].Timer.setSingleShot(true);
    connect(&FSlots[slot].Timer, &QTimer::timeout, this, [this, slot] { ClearSlot(slot); });
  }
}

QByteArray TSecretClipboard::Digest(const QString& text) const {
  // Straight from the string's own buffer: no further copy of the value is made.
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, FKey);
  mac.addData(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype{2});
  return mac.result();
}

void TSecretClipboard::SetText(const QString& text) {
  Put(0, text);
}

void TSecretClipboard::SetSelectionText(const QString& text) {
  if (QGuiApplication::clipboard()->supportsSelection()) Put(1, text);
}

void TSecretClipboard::Put(int slot, const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  for (const TMark& mark : SecretMarks()) data->setData(mark.Format, mark.Data);
  QGuiApplication::clipboard()->setMimeData(data, kModes[slot]);
  TSlot& s = FSlots[slot];
  s.LastDigest = Digest(text);
  s.Pending = true;
  s.Timer.start(FClearDelay);
}

void TSecretClipboard::ClearIfOurs() {
  ClearSlot(0);
  ClearSlot(1);
}

void TSecretClipboard::ClearSlot(int slot) {
  TSlot& s = FSlots[slot];
  s.Timer.stop();
  if (!s.Pending) return;
  s.Pending = false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard->mimeData(kModes[slot]);
  if (data && data->hasFormat(QString::fromLatin1(kSecretHintFormat)) &&
      Digest(data->text()) == s.LastDigest)
    clipboard->clear(kModes[slot]);
  s.LastDigest.clear();
}
