#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <memory>

#include "platform/ProgramFolder.h"

namespace toolkit {

namespace {

QLocale Japanese() {
  return QLocale(QLocale::Japanese, QLocale::Japan);
}

}  // namespace

QString FindTranslation(const QString& programFolder) {
  const QString places[] = {programFolder + QStringLiteral("translations"), programFolder,
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  for (const QString& place : places) {
    QTranslator probe;
    if (probe.load(Japanese(), QStringLiteral("qtbase"), QStringLiteral("_"), place))
      return probe.filePath();
  }
  return QString();
}

QString InstallTranslations() {
  QLocale::setDefault(Japanese());
  // One translator for the whole run.
  static QPointer<QTranslator> installed;
  if (installed) return installed->filePath();
  const std::u16string folder = platform::ProgramFolder();
  // With Qt's own separator "/": the program folder ends with the system's delimiter,
  // and QTranslator joins names with "/".
  const QString file = FindTranslation(QDir::fromNativeSeparators(
      QString::fromUtf16(folder.data(), static_cast<qsizetype>(folder.size()))));
  if (file.isEmpty()) return QString();
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  if (!translator->load(file)) return QString();
  QCoreApplication::installTranslator(translator.get());
  installed = translator.release();
  return installed->filePath();
}

}  // namespace toolkit
