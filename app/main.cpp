// The program entry: no arguments are read.
#include <QApplication>

#include "app/Toolkit.h"
#include "app/Translations.h"
#include "app/Unit1.h"
#include "platform/Hardening.h"

int main(int, char** argv) {
  platform::HardenProcess();  // no core file, no attaching: the book is decrypted in memory
  // The command line is ignored: the toolkit gets the program's name only.
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  // The application object sets the process locale (setlocale); only after that may
  // another thread convert text or format numbers.
  QApplication app(toolkitArgc, toolkitArgv);
  // Key files and vault are read while the toolkit starts; the window takes them over.
  std::future<TStartupLoad> early = StartLoading();
  QApplication::setApplicationName(QStringLiteral("TOVEK"));
  QApplication::setQuitOnLastWindowClosed(true);
  Q_INIT_RESOURCE(tovek);
  toolkit::InstallTranslations();
  toolkit::EnsureFonts();
  toolkit::ApplyStyle(QStringLiteral("Glow"));
  TForm1 form(std::move(early));
  if (form.Ended()) return 0;  // キャンセル at the master password's dialog
  form.show();
  return app.exec();
}
