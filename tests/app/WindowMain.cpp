// The window tests' program: the application object on Qt's offscreen platform, the
// program's resources and style, and one key pair for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "tests/app/WindowFixture.h"

int main(int argc, char** argv) {
  // The offscreen platform with one screen of 1280 x 1024 (its own default is 800 x 600,
  // smaller than the window at 200 %), as on the end-to-end run's virtual display.
  QTemporaryDir platformDir;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    const QString config = platformDir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280,
                   "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
  }
  QApplication app(argc, argv);
  Q_INIT_RESOURCE(tovek);
  toolkit::EnsureFonts();
  if (!toolkit::ApplyStyle(QStringLiteral("Glow"))) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  // One key pair for every test.
  QTemporaryDir keys;
  windowtest::gKeyFolder = keys.path() + QLatin1Char('/');
  {
    TAccountCore core(U16FromQString(windowtest::gKeyFolder));
    core.LoadKeys(TKeyMode::LoadOrGenerate);
  }
  return RUN_ALL_TESTS();
}
