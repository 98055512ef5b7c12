// TOVEK's own icon (app/resources/icons), in every size the desktop may ask for.
#pragma once

#include <QIcon>
#include <QList>

namespace toolkit {

// The pixel sizes of the icon's images (square).
const QList<int>& AppIconSizes();
// The icon from the program's resources.
QIcon AppIcon();

}  // namespace toolkit
