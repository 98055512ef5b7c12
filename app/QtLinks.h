// The settings component reaches the window and fonts through its own small
// interfaces; these bind them to Qt.
#pragma once

#include <QRect>

#include <functional>

#include "settings/FontLink.h"
#include "settings/WindowLink.h"

#include "app/ScreenPlacement.h"

class QWidget;
class TForm1;

// The client rectangle `wanted` for the top-level `window` as BringOnScreen places it on
// the screens there are now, with room for the window's frame.
QRect PlacedOnScreen(const QWidget& window, const TWideRect& wanted);
// Moves and shrinks `window` where needed so that it is on a screen and fits into it.
void FitOnScreen(QWidget& window);

// The placement record of a top-level window: the normal rectangle is the window's
// client rectangle in normal state (left, top, right, bottom in screen coordinates),
// the show state normal 1, minimized 2, maximized 3. Handing back the placement that
// GetPlacement gave moves nothing; a rectangle that would not be visible is brought
// onto the nearest screen (BringOnScreen).
class TQtWindowLink : public settings::TWindowLink {
 public:
  // `normalRect` tells the window's rectangle in normal state (also while it is
  // maximized or minimized).
  TQtWindowLink(QWidget& window, std::function<QRect()> normalRect);

  settings::TWindowPlacement GetPlacement() override;
  void SetPlacement(const settings::TWindowPlacement& placement) override;
  int32_t Left() const override;
  void SetLeft(int32_t value) override;
  int32_t Top() const override;
  void SetTop(int32_t value) override;
  int32_t Width() const override;
  void SetWidth(int32_t value) override;
  int32_t Height() const override;
  void SetHeight(int32_t value) override;

 private:
  QWidget& FWindow;
  std::function<QRect()> FNormalRect;
  uint32_t FFlags = 0;
  settings::TPoint FMinPosition{-1, -1};
  settings::TPoint FMaxPosition{-1, -1};
};

// A widget's font: name, size in points, style bits, colour (red in the low byte).
class TQtFontLink : public settings::TFontLink {
 public:
  explicit TQtFontLink(QWidget& widget) : FWidget(widget) {}
  settings::TFontAttributes Attributes() const override;
  void AssignNew(const settings::TFontAttributes& attributes) override;

 private:
  QWidget& FWidget;
};
