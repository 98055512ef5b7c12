// The main window's frame and nothing else: its controls, layout and fonts, but no
// handlers, key files, settings or vault. The start-up time of TOVEK is measured
// against this window (scripts/startup-time.sh).
#include <QApplication>

#include "app/Form1Frame.h"
#include "app/Toolkit.h"
#include "app/Translations.h"

int main(int, char** argv) {
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  QApplication app(toolkitArgc, toolkitArgv);
  QApplication::setApplicationName(QStringLiteral("TOVEK"));
  Q_INIT_RESOURCE(tovek);
  toolkit::InstallTranslations();
  toolkit::EnsureFonts();
  toolkit::ApplyStyle(QStringLiteral("Glow"));
  TForm1Frame form;
  form.show();
  return app.exec();
}
