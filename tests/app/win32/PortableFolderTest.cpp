// The window on Windows, run from a portable TOVEK folder (scripts/windows-gui-smoke.sh
// copies this program beside TOVEK.exe, where a book made elsewhere lies, and writes the
// titles the list must show into expected-titles.txt, one a line in UTF-8).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QListWidget>
#include <QTest>

#include <memory>
#include <optional>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "app/QtLinks.h"
#include "app/SecretClipboard.h"
#include "app/StartupLoad.h"
#include "app/TestSeams.h"
#include "app/Toolkit.h"
#include "app/Translations.h"
#include "app/Unit1.h"
#include "platform/ProgramFolder.h"

namespace {

QString Folder() {
  return QStringFromU16(platform::ProgramFolder());
}

QStringList ExpectedTitles() {
  QFile file(Folder() + QStringLiteral("expected-titles.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList titles = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (QString& t : titles) t = t.trimmed();
  titles.removeAll(QString());
  return titles;
}

TEST(PortableFolder, TheWindowListsTheBookBesideTheProgram) {
  const QStringList expected = ExpectedTitles();
  ASSERT_FALSE(expected.isEmpty()) << "expected-titles.txt missing beside the program";
  QStringList errors;
  const toolkit::seams::TErrorBoxSeam errorBoxes([&](const QString& m) { errors << m; });
  auto form = std::make_unique<TForm1>(StartLoading());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
  QStringList shown;
  for (int i = 0; i < form->ListBox1->count(); ++i) shown << form->ListBox1->item(i)->text();
  EXPECT_EQ(shown, expected) << shown.join(QLatin1Char('|')).toStdString();
  // The system's own Tahoma, no font loaded from a Linux folder.
  EXPECT_EQ(QFontInfo(form->font()).family().toStdString(), "Tahoma")
      << QFontDatabase::families().join(QLatin1Char('|')).toStdString();
  form->close();
}

TEST(PortableFolder, QtsFoldersAreInsideTheProgramFolder) {
  // Plugins (platforms\qwindows.dll) are looked for only there, never in the folder above.
  const QString folder = QDir::fromNativeSeparators(Folder());
  EXPECT_EQ(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/",
            folder.toStdString());
  EXPECT_EQ(QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString(),
            (folder + QStringLiteral("translations")).toStdString());
}

TEST(PortableFolder, QtsTextsComeFromTheTranslationsFolder) {
  // Qt names files with "/"; the program folder comes with the system's "\\".
  EXPECT_EQ(toolkit::InstallTranslations().toStdString(),
            QDir::fromNativeSeparators(Folder() + QStringLiteral("translations/qtbase_ja.qm"))
                .toStdString());
}

// The bytes of the clipboard format `name` as the system hands them to any program.
std::optional<QByteArray> NativeFormat(const wchar_t* name) {
  const UINT format = ::RegisterClipboardFormatW(name);
  if (format == 0 || !::OpenClipboard(nullptr)) return std::nullopt;
  std::optional<QByteArray> bytes;
  if (HANDLE h = ::GetClipboardData(format)) {
    if (const void* p = ::GlobalLock(h)) {
      bytes = QByteArray(static_cast<const char*>(p), static_cast<qsizetype>(::GlobalSize(h)));
      ::GlobalUnlock(h);
    }
  }
  ::CloseClipboard();
  return bytes;
}

TEST(PortableFolder, ACopiedSecretIsKeptOutOfHistoryCloudAndMonitors) {
  TSecretClipboard clipboard;
  clipboard.SetText(QStringLiteral("pw-ｐｗ"));
  const QByteArray zero(4, '\0');
  for (const wchar_t* name : {L"CanIncludeInClipboardHistory", L"CanUploadToCloudClipboard"}) {
    const auto bytes = NativeFormat(name);
    ASSERT_TRUE(bytes) << QString::fromWCharArray(name).toStdString() << " not on the clipboard";
    // GlobalSize may round up; the DWORD is the start.
    EXPECT_EQ(bytes->left(4), zero) << QString::fromWCharArray(name).toStdString();
  }
  EXPECT_TRUE(NativeFormat(L"ExcludeClipboardContentFromMonitorProcessing"));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE h = ::GetClipboardData(CF_UNICODETEXT);
  const QString text =
      h ? QString::fromWCharArray(static_cast<const wchar_t*>(::GlobalLock(h))) : QString();
  if (h) ::GlobalUnlock(h);
  ::CloseClipboard();
  EXPECT_EQ(text, QStringLiteral("pw-ｐｗ"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Q_INIT_RESOURCE(tovek);
  toolkit::ApplyStyle(QStringLiteral("Glow"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
