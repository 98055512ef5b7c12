// The main window's controls and nothing else: no key files, no settings, no vault.
// The start-up time of TOVEK is measured against this window (scripts/startup-time.sh).
#include <QApplication>

#include "app/Toolkit.h"
#include "app/Translations.h"
#include "app/Unit1.h"

int main(int, char** argv) {
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  QApplication app(toolkitArgc, toolkitArgv);
  QApplication::setApplicationName(QStringLiteral("TOVEK"));
  Q_INIT_RESOURCE(tovek);
  toolkit::InstallTranslations();
  toolkit::EnsureFonts();
  toolkit::ApplyStyle(QStringLiteral("Glow"));
  TForm1 form(TForm1::TCreateMode::ControlsOnly);
  form.show();
  return app.exec();
}
