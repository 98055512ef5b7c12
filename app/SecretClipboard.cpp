#include "app/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageAuthenticationCode>
#include <QMimeData>

#include "platform/OsRandom.h"

const char* const TSecretClipboard::kSecretHintFormat = "x-kde-passwordManagerHint";

TSecretClipboard::TSecretClipboard(QObject* parent) : QObject(parent), FKey(32, '\0') {
  platform::OsRandomBytes(FKey.data(), static_cast<size_t>(FKey.size()));
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, &TSecretClipboard::ClearIfOurs);
}

QByteArray TSecretClipboard::Digest(const QString& text) const {
  // Straight from the string's own buffer: no further copy of the value is made.
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, FKey);
  mac.addData(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype{2});
  return mac.result();
}

void TSecretClipboard::SetText(const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  data->setData(QString::fromLatin1(kSecretHintFormat), QByteArrayLiteral("secret"));
  QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
  FLastDigest = Digest(text);
  FPending = true;
  FTimer.start(FClearDelay);
}

void TSecretClipboard::ClearIfOurs() {
  FTimer.stop();
  if (!FPending) return;
  FPending = false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
  if (data && data->hasFormat(QString::fromLatin1(kSecretHintFormat)) &&
      Digest(data->text()) == FLastDigest)
    clipboard->clear(QClipboard::Clipboard);
  FLastDigest.clear();
}
