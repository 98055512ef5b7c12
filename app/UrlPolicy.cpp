#include "app/UrlPolicy.h"

#include <QRegularExpression>

TGoTarget UrlForGo(const QString& text) {
  const QString s = text.trimmed();
  if (s.isEmpty()) return {};
  // A bare host name, perhaps with a port and a path: a web address.
  static const QRegularExpression bareHost(QStringLiteral(
      R"(^(localhost|[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*\.[A-Za-z]{2,}\.?)(:[0-9]{1,5})?([/?#]\S*)?$)"));
  if (bareHost.match(s).hasMatch())
    return {QUrl(QStringLiteral("http://") + s, QUrl::TolerantMode), false};
  const QUrl url(s, QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  if (url.isValid()) {
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("ftp")) &&
        !url.host().isEmpty())
      return {url, false};
    if (scheme == QLatin1String("mailto") && !url.path().isEmpty()) return {url, false};
  }
  // Anything else (a local file, another scheme) opens only when the user agrees.
  const QUrl guess = QUrl::fromUserInput(s, QString(), QUrl::AssumeLocalFile);
  return {guess.isValid() ? guess : url, true};
}
