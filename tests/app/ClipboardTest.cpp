// Copies from the window go through the secret clipboard: marked as secret for
// clipboard managers, cleared after a while and at close.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "tests/app/WindowFixture.h"

namespace windowtest {
namespace {

TEST_F(WindowTest, MaskedCopyGivesTheRealValueMarkedSecretAndClearsItLater) {
  MakeVault(kThree);
  TForm1& f = Start();
  ASSERT_TRUE(f.MaskCheck->isChecked());
  UserSelect(0);
  f.Clipboard.SetClearDelay(50);
  f.CopyPassBtn->click();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("pa55"));
  EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
  f.CopyNote2Btn->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("n2a"));
  QTest::qWait(200);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  // Something else copied meanwhile stays.
  f.CopyIDBtn->click();
  QGuiApplication::clipboard()->setText(QStringLiteral("other"));
  QTest::qWait(200);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("other"));
  // At close, a value still there is removed.
  f.Clipboard.SetClearDelay(60000);
  f.CopyIDBtn->click();
  f.close();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

// The edits' own copies (keys and context menu) go through the secret clipboard too.
TEST_F(WindowTest, EditCopiesGoThroughTheSecretClipboard) {
  MakeVault(kThree);
  TForm1& f = StartShown();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  UserSelect(0);
  auto secret = [] {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QStringLiteral("x-kde-passwordManagerHint"));
  };
  // Masked: nothing is copied, as Qt's edit does it.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  f.PassView->setFocus();
  f.PassView->selectAll();
  QTest::keyClick(f.PassView, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  // Keys.
  f.MaskCheck->setChecked(false);
  f.PassView->selectAll();
  QTest::keyClick(f.PassView, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pa55"));
  EXPECT_TRUE(secret());
  EXPECT_TRUE(f.Clipboard.Pending());
  f.PageControl1->setCurrentWidget(f.TabSheet2);
  f.TitleEdit->setFocus();
  f.TitleEdit->setSelection(0, 3);
  QTest::keyClick(f.TitleEdit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Alp"));
  EXPECT_TRUE(secret());
  EXPECT_EQ(f.TitleEdit->text(), QStringLiteral("ha"));
  // The context menu's Copy, also in the Pass edit's own menu.
  QGuiApplication::clipboard()->clear();
  const QString copyKey =
      QLatin1Char('\t') + QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText);
  for (QLineEdit* e : {f.Note1Edit, f.PassEdit}) {
    SCOPED_TRACE(e->objectName().toStdString());
    e->setSelection(0, 2);  // the menu offers Copy only with a selection
    std::unique_ptr<QMenu> menu(e == f.PassEdit ? f.MakePassEditMenu() : f.EditCopies.MakeMenu(e));
    QAction* copy = nullptr;
    for (QAction* a : menu->actions())
      if (a->text().endsWith(copyKey)) copy = a;
    ASSERT_NE(copy, nullptr);
    QGuiApplication::clipboard()->clear();
    int changes = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] { ++changes; });
    copy->trigger();
    QObject::disconnect(counting);
    EXPECT_EQ(changes, 1);  // Qt's own plain copy does not run as well
    EXPECT_EQ(QGuiApplication::clipboard()->text(), e->text().left(2));
    EXPECT_TRUE(secret());
  }
}

}  // namespace
}  // namespace windowtest
