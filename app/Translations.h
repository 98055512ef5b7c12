// The toolkit's own texts (file dialogs, standard buttons, edit menus) in Japanese,
// like the rest of the window.
#pragma once

#include <QString>

namespace toolkit {

// Loads Qt's Japanese translation "qtbase_ja.qm" and installs it in the application:
// first from the program folder ("translations/" beside the executable, or the
// folder itself, for a portable copy), then from Qt's own translations folder.
// Also makes Japanese the default locale for dates and numbers the toolkit shows.
// Returns the file that was loaded, empty when none was found.
QString InstallTranslations();
// The translation file that InstallTranslations loads for `programFolder` (ending
// with "/"), empty when there is none.
QString FindTranslation(const QString& programFolder);

}  // namespace toolkit
