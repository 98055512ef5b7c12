// The clipboard as the window's copy buttons and keys use it: a copied value is
// marked as secret for clipboard managers and is taken off the clipboard again after
// a while, or when the window closes, if the clipboard still holds it.
//
// To recognise the value later this class keeps only a keyed digest of it, never the
// text: the value itself lives in the clipboard's data (Qt's and the desktop's), which
// no program can wipe, and in the string that was handed in.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class TSecretClipboard : public QObject {
  Q_OBJECT
 public:
  explicit TSecretClipboard(QObject* parent = nullptr);

  // Puts `text` on the clipboard as plain text, replacing what was there.
  void SetText(const QString& text);
  // The same for the primary selection of X11 (what a user selects in a field, pasted
  // with the middle button), where the system has one.
  void SetSelectionText(const QString& text);
  // Clears the clipboard and the selection where they still hold the last value put there.
  void ClearIfOurs();
  // Time until a copied value is cleared; 20 seconds unless a test sets another.
  void SetClearDelay(int milliseconds) { FClearDelay = milliseconds; }
  int ClearDelay() const { return FClearDelay; }
  bool Pending() const { return FSlots[0].Pending; }

  // The clipboard format that tells clipboard managers not to keep the value.
  static const char* const kSecretHintFormat;

  // A clipboard format put beside the text, and its content.
  struct TMark {
    QString Format;
    QByteArray Data;
  };
  // Every format that marks a copy as secret on this system: KDE's hint for clipboard
  // managers; on Windows also the registered formats that keep the copy out of the
  // clipboard history, the cloud clipboard and programs that watch the clipboard.
  static const QList<TMark>& SecretMarks();

 private:
  // The clipboard (0) and the selection (1): the last value put there, by its digest.
  struct TSlot {
    QTimer Timer;
    QByteArray LastDigest;
    bool Pending = false;
  };
  QByteArray Digest(const QString& text) const;
  void Put(int slot, const QString& text);
  void ClearSlot(int slot);

  QByteArray FKey;  // random, made once per clipboard object
  TSlot FSlots[2];
  int FClearDelay = 20000;
};
