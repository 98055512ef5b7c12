// The clipboard as the window's copy buttons use it: a copied value is marked as
// secret for clipboard managers and is taken off the clipboard again after a
// while, or when the window closes, if the clipboard still holds it.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class TSecretClipboard : public QObject {
  Q_OBJECT
 public:
  explicit TSecretClipboard(QObject* parent = nullptr);
  ~TSecretClipboard() override;

  // Puts `text` on the clipboard as plain text, replacing what was there.
  void SetText(const QString& text);
  // Clears the clipboard if it still holds the last value put there.
  void ClearIfOurs();
  // Time until a copied value is cleared; 20 seconds unless a test sets another.
  void SetClearDelay(int milliseconds) { FClearDelay = milliseconds; }
  int ClearDelay() const { return FClearDelay; }
  bool Pending() const { return FPending; }

  // The clipboard format that tells clipboard managers not to keep the value.
  static const char* const kSecretHintFormat;

 private:
  QTimer FTimer;
  QString FLastText;
  bool FPending = false;
  int FClearDelay = 20000;
};
