// The window tests' program: the application object on Qt's offscreen platform, the
// program's resources and style, and one key pair for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "tests/app/WindowFixture.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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
