#include "app/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

const char* const TSecretClipboard::kSecretHintFormat = "x-kde-passwordManagerHint";

TSecretClipboard::TSecretClipboard(QObject* parent) : QObject(parent) {
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, &TSecretClipboard::ClearIfOurs);
}

TSecretClipboard::~TSecretClipboard() {
  FLastText.fill(QChar(0));
}

void TSecretClipboard::SetText(const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  data->setData(QString::fromLatin1(kSecretHintFormat), QByteArrayLiteral("secret"));
  QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
  FLastText.fill(QChar(0));
  FLastText = text;
  FPending = true;
  FTimer.start(FClearDelay);
}

void TSecretClipboard::ClearIfOurs() {
  FTimer.stop();
  if (!FPending) return;
  FPending = false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
  if (data && data->hasFormat(QString::fromLatin1(kSecretHintFormat)) && data->text() == FLastText)
    clipboard->clear(QClipboard::Clipboard);
  FLastText.fill(QChar(0));
  FLastText.clear();
}
