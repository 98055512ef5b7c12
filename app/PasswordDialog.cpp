#include "app/PasswordDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppIcon.h"
#include "app/TestSeams.h"
#include "app/Toolkit.h"

namespace {

using toolkit::seams::TPasswordFunc;

TPasswordFunc& PasswordSeam() {
  static TPasswordFunc seam;
  return seam;
}

QLineEdit* MakeField(QWidget* parent, QFormLayout* form, const QString& caption, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setEchoMode(QLineEdit::Password);
  // No copying out of the field, no input method holding the text.
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  edit->setMinimumWidth(220);
  form->addRow(caption, edit);
  return edit;
}

// The field's text as a password, taken straight from the toolkit's copy: no other
// copy of it is made outside wiping storage.
TMasterPassword TypedPassword(const QLineEdit* edit) {
  const QString text = edit->text();
  return TMasterPassword::FromUtf16(std::u16string_view(
      reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

// Empties a field. The toolkit's own copies of the text are out of reach; the
// password lives on only in wiping storage (TMasterPassword).
void Empty(QLineEdit* edit) {
  if (edit) edit->clear();
}

}  // namespace

TPasswordDialog::TPasswordDialog(QWidget* owner, const TPasswordRequest& request)
    : QDialog(owner), CurrentEdit(nullptr), NewEdit(nullptr), AgainEdit(nullptr) {
  setObjectName(QStringLiteral("PasswordDialog"));
  setWindowTitle(QApplication::applicationName() + QStringLiteral(" - マスターパスワード"));
  setWindowModality(Qt::ApplicationModal);
  setWindowIcon(toolkit::AppIcon());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  TextLabel = new QLabel(this);
  TextLabel->setWordWrap(true);
  NoteLabel = new QLabel(this);
  NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
  NoteLabel->setWordWrap(true);
  NoteLabel->setTextFormat(Qt::PlainText);
  NoteLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
  layout->addWidget(TextLabel);
  layout->addWidget(NoteLabel);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  switch (request.Kind) {
    case TPasswordKind::Open:
      TextLabel->setText(QStringLiteral("鍵ファイルはマスターパスワードで保護されています。"));
      CurrentEdit = MakeField(this, form, QStringLiteral("マスターパスワード"), "CurrentEdit");
      break;
    case TPasswordKind::Set:
      TextLabel->setText(
          QStringLiteral("マスターパスワードを設定すると、鍵ファイルはこのパスワードで暗号化され、"
                         "起動するときとロックを解除するときにパスワードを尋ねます。\n"
                         "パスワードを忘れると帳簿は二度と開けません。取り戻す方法はありません。"));
      break;
    case TPasswordKind::Change:
      TextLabel->setText(QStringLiteral("マスターパスワードを変更します。"));
      CurrentEdit = MakeField(this, form, QStringLiteral("現在のパスワード"), "CurrentEdit");
      break;
    case TPasswordKind::Remove:
      TextLabel->setText(QStringLiteral("マスターパスワードを外します。"));
      CurrentEdit = MakeField(this, form, QStringLiteral("現在のパスワード"), "CurrentEdit");
      break;
  }
  if (request.Kind == TPasswordKind::Set || request.Kind == TPasswordKind::Change) {
    NewEdit = MakeField(this, form, QStringLiteral("新しいパスワード"), "NewEdit");
    AgainEdit = MakeField(this, form, QStringLiteral("もう一度"), "AgainEdit");
  }
  NoteLabel->setText(request.Note);
  NoteLabel->setVisible(!request.Note.isEmpty());
  auto* buttons = new QDialogButtonBox(this);
  OkBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  CancelBtn = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  OkBtn->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(this, &QDialog::rejected, this, [this] {
    for (QLineEdit* e : {CurrentEdit, NewEdit, AgainEdit}) Empty(e);
  });
  layout->addWidget(buttons);
  setFixedSize(sizeHint());
  (CurrentEdit ? CurrentEdit : NewEdit)->setFocus();
}

void TPasswordDialog::Refuse(const QString& why) {
  NoteLabel->setText(why);
  NoteLabel->setVisible(true);
  setFixedSize(sizeHint());
}

void TPasswordDialog::accept() {
  for (QLineEdit* e : {CurrentEdit, NewEdit}) {
    if (e && e->text().isEmpty()) {
      e->setFocus();
      Refuse(QStringLiteral("パスワードを入力してください。"));
      return;
    }
  }
  if (NewEdit && NewEdit->text() != AgainEdit->text()) {
    Empty(AgainEdit);
    AgainEdit->setFocus();
    Refuse(QStringLiteral("新しいパスワードが一致しません。もう一度入力してください。"));
    return;
  }
  TPasswordAnswer answer;
  try {
    if (CurrentEdit) answer.Current = TypedPassword(CurrentEdit);
    if (NewEdit) answer.New = TypedPassword(NewEdit);
  } catch (const EPasswordText& e) {
    Refuse(toolkit::ExceptionMessage(e));
    return;
  }
  FAnswer = std::move(answer);
  for (QLineEdit* e : {CurrentEdit, NewEdit, AgainEdit}) Empty(e);
  QDialog::accept();
}

std::optional<TPasswordAnswer> AskPassword(QWidget* owner, const TPasswordRequest& request) {
  if (PasswordSeam()) return PasswordSeam()(owner, request);
  // Before the window is shown the dialog is a window of its own (with its own taskbar
  // button on Windows, where a window owned by a hidden one has none), placed over
  // where the window will open.
  const bool ownerShown = owner && owner->isVisible();
  TPasswordDialog dialog(ownerShown ? owner : nullptr, request);
  if (owner && !ownerShown) {
    dialog.adjustSize();
    dialog.move(owner->geometry().center() - dialog.rect().center());
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.TakeAnswer();
}

toolkit::seams::TPasswordDialogSeam::TPasswordDialogSeam(TPasswordFunc ask)
    : TToolkitSeamGuard(PasswordSeam(), std::move(ask)) {}
