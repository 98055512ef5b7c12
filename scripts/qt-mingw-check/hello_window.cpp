// A window that shows Latin and Japanese text through the Windows platform plugin, checks
// what it got and closes itself after 1.5 s, or after the milliseconds given as its argument.
// Exits with 0 when everything looked right.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStyleFactory>
#include <QTimer>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int failures = 0;
  auto check = [&failures](bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
  };
  check(QGuiApplication::platformName() == QLatin1String("windows"), "windows platform plugin");
  QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
  check(fusion != nullptr, "Fusion style");
  if (fusion) QApplication::setStyle(fusion);

  QLabel label(QStringLiteral("TOVEK \u30D1\u30B9\u30EF\u30FC\u30C9 - Qt %1")
                   .arg(QLatin1String(qVersion())));
  label.setMinimumSize(320, 80);
  label.show();
  check(QFontMetrics(label.font()).horizontalAdvance(label.text()) > 0, "text has a width");

  bool exposed = false;
  const int showFor = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1500;
  QTimer::singleShot(showFor > 0 ? showFor : 1500, &app, [&] {
    exposed = label.windowHandle() && label.windowHandle()->isExposed();
    app.quit();
  });
  const int rc = app.exec();
  check(rc == 0, "event loop ended normally");
  check(exposed, "window exposed");
  std::fflush(stdout);
  return failures == 0 ? 0 : 1;
}
