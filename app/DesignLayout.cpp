#include "app/DesignLayout.h"

void TDesignLayout::Add(QWidget* control, QRect design, int anchors) {
  FItems.push_back({control, design, anchors, false});
}

void TDesignLayout::AddAutoSize(QWidget* control, QPoint design) {
  FItems.push_back({control, QRect(design, QSize()), akLeft | akTop, true});
}

void TDesignLayout::Apply(int pixelsPerInch, int containerWidth) const {
  const int delta = containerWidth - Scale(FDesignWidth, pixelsPerInch);
  for (const TItem& item : FItems) {
    const int x = Scale(item.design.x(), pixelsPerInch);
    const int y = Scale(item.design.y(), pixelsPerInch);
    if (item.autoSize) {
      item.control->adjustSize();
      item.control->move(x, y);
      continue;
    }
    int left = x;
    int width = Scale(item.design.width(), pixelsPerInch);
    const bool anchoredLeft = item.anchors & akLeft;
    const bool anchoredRight = item.anchors & akRight;
    if (anchoredLeft && anchoredRight)
      width += delta;
    else if (anchoredRight)
      left += delta;
    item.control->setGeometry(left, y, qMax(0, width), Scale(item.design.height(), pixelsPerInch));
  }
}
