#include "app/AppIcon.h"

namespace toolkit {

const QList<int>& AppIconSizes() {
  static const QList<int> sizes{16, 24, 32, 48, 64, 128, 256};
  return sizes;
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : AppIconSizes())
    icon.addFile(QStringLiteral(":/icons/tovek-%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace toolkit
