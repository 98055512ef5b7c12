// Copies from the window's edits go through the secret clipboard too: Ctrl+C, Ctrl+X
// (and the other keys of the desktop for copy and cut) and the Copy and Cut commands
// of an edit's context menu put the selected text there, marked as secret and taken
// off again after a while, instead of on the plain clipboard.
#pragma once

#include <QList>
#include <QObject>

class QLineEdit;
class QMenu;
class TSecretClipboard;

class TSecretCopy : public QObject {
  Q_OBJECT
 public:
  explicit TSecretCopy(TSecretClipboard& clipboard, QObject* parent = nullptr);

  // Routes the copies of `edit` (keys and context menu) through the secret clipboard.
  void Watch(QLineEdit* edit);
  // Text selected in `edit`, which holds a secret, goes into the X11 primary selection
  // (where Qt's edit puts it unmasked) only marked as secret and taken off again after a
  // while, as a copy to the clipboard.
  void WatchSelection(QLineEdit* edit);
  // The edit's own context menu with Copy and Cut routed likewise; the caller owns it.
  QMenu* MakeMenu(QLineEdit* edit);
  // The selected text of `edit` to the secret clipboard; with `cut` also removed.
  // A masked edit copies nothing, as Qt's own edit does.
  void Copy(QLineEdit* edit, bool cut);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectionChanged();

  TSecretClipboard& FClipboard;
  QList<QLineEdit*> FSecretSelections;
  bool FMarkingSelection = false;
};
