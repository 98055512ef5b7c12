#include "app/SecretCopy.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "app/SecretClipboard.h"

namespace {

// Qt's edit menu shows each command's key after a tab: that is how Copy and Cut are
// found whatever language the menu is in.
bool IsCommand(const QAction* action, QKeySequence::StandardKey key) {
  const QString shown = QKeySequence(key).toString(QKeySequence::NativeText);
  return !shown.isEmpty() && action->text().endsWith(QLatin1Char('\t') + shown);
}

}  // namespace

TSecretCopy::TSecretCopy(TSecretClipboard& clipboard, QObject* parent)
    : QObject(parent), FClipboard(clipboard) {}

void TSecretCopy::Watch(QLineEdit* edit) {
  edit->installEventFilter(this);
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(edit, &QLineEdit::customContextMenuRequested, this, [this, edit](const QPoint& at) {
    QMenu* menu = MakeMenu(edit);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(edit->mapToGlobal(at));
  });
}

void TSecretCopy::WatchSelection(QLineEdit* edit) {
  if (FSecretSelections.isEmpty()) {
    connect(QGuiApplication::clipboard(), &QClipboard::selectionChanged, this,
            &TSecretCopy::SelectionChanged);
  }
  FSecretSelections << edit;
  connect(edit, &QObject::destroyed, this, [this, edit] { FSecretSelections.removeAll(edit); });
}

void TSecretCopy::SelectionChanged() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (FMarkingSelection || !clipboard->ownsSelection()) return;
  // Qt's edit puts its selected text there itself, unmarked: when that text is a
  // secret's, it is put there again marked, and cleared later.
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (!edit || !FSecretSelections.contains(edit) || !edit->hasSelectedText()) return;
  const QString text = clipboard->text(QClipboard::Selection);
  if (text != edit->selectedText()) return;
  FMarkingSelection = true;
  FClipboard.SetSelectionText(text);
  FMarkingSelection = false;
}

QMenu* TSecretCopy::MakeMenu(QLineEdit* edit) {
  QMenu* menu = edit->createStandardContextMenu();
  for (QAction* action : menu->actions()) {
    const bool copy = IsCommand(action, QKeySequence::Copy);
    const bool cut = IsCommand(action, QKeySequence::Cut);
    if (!copy && !cut) continue;
    // Qt's own copy (and cut) is connected to the edit: replaced by ours.
    QObject::disconnect(action, &QAction::triggered, edit, nullptr);
    connect(action, &QAction::triggered, this, [this, edit, cut] { Copy(edit, cut); });
  }
  return menu;
}

void TSecretCopy::Copy(QLineEdit* edit, bool cut) {
  if (!edit->hasSelectedText() || edit->echoMode() != QLineEdit::Normal) return;
  FClipboard.SetText(edit->selectedText());
  if (cut && !edit->isReadOnly()) edit->del();
}

bool TSecretCopy::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool copy = key->matches(QKeySequence::Copy);
    const bool cut = key->matches(QKeySequence::Cut);
    if (edit && (copy || cut)) {
      Copy(edit, cut);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
