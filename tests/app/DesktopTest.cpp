// The window on the desktop: Qt's own texts in Japanese, and TOVEK's icon.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/AppIcon.h"
#include "app/Translations.h"
#include "platform/ProgramFolder.h"

namespace {

QString SystemTranslation() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
}

TEST(Desktop, QtsOwnTextsAreJapanese) {
  ASSERT_TRUE(QFile::exists(SystemTranslation())) << "qt6-translations-l10n is not installed";
  EXPECT_EQ(toolkit::InstallTranslations(), SystemTranslation());
  QMessageBox box(QMessageBox::Question, QStringLiteral("TOVEK"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")))
      << box.button(QMessageBox::Yes)->text().toStdString();
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
  EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("キャンセル")));
  // The file dialogs: Qt's own dialog (no desktop's), as the window shows it.
  QFileDialog save(nullptr);
  save.setOption(QFileDialog::DontUseNativeDialog);
  save.setAcceptMode(QFileDialog::AcceptSave);
  const QString accept =
      save.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->text();
  EXPECT_TRUE(accept.startsWith(QStringLiteral("保存"))) << accept.toStdString();
  // The question before a file is replaced.
  const QString replace =
      QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
  EXPECT_TRUE(replace.contains(QStringLiteral("%1"))) << replace.toStdString();
  EXPECT_FALSE(replace.contains(QStringLiteral("replace"))) << replace.toStdString();
}

TEST(Desktop, ATranslationBesideTheExecutableComesFirst) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  EXPECT_EQ(toolkit::FindTranslation(folder), SystemTranslation());
  ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("translations")));
  const QString portable = folder + QStringLiteral("translations/qtbase_ja.qm");
  ASSERT_TRUE(QFile::copy(SystemTranslation(), portable));
  EXPECT_EQ(toolkit::FindTranslation(folder), portable);
}

TEST(Desktop, TheIconHasEverySizeTheDesktopAsksFor) {
  const QIcon icon = toolkit::AppIcon();
  ASSERT_FALSE(icon.isNull());
  for (int size : toolkit::AppIconSizes()) {
    SCOPED_TRACE(size);
    const QImage image(QStringLiteral(":/icons/tovek-%1.png").arg(size));
    EXPECT_EQ(image.size(), QSize(size, size));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    // Transparent corners, an opaque middle.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
  }
}

}  // namespace
