// The main window as designed, in pixels at 96 pixels per inch: the numbers that
// the frame's layout, its scale items and the settings' defaults and ranges share.
// The controls' own rectangles, captions and tab orders are in Form1Design.cpp.
#pragma once

#include <iterator>

namespace form1design {

// The window: client area and position (the outer corner of the frame).
constexpr int kClientWidth = 410;
constexpr int kClientHeight = 446;
constexpr int kLeft = 16;
constexpr int kTop = 0;
// The list on the left, the splitter bar beside it and the page control after it.
constexpr int kListWidth = 170;
constexpr int kSplitterWidth = 3;
constexpr int kPageControlWidth = 237;
// The page control keeps room for the controls of its widest page (the copy buttons
// end at 217, the Go button at 216; a little less than its design width of 237, so
// that rounding at any scale never pushes the window over its designed size).
constexpr int kPageMinimumWidth = 230;
// The list keeps at least this width when the bar is dragged.
constexpr int kListMinimumWidth = 30;
// The lowest control of the pages ends here (the spin button of the edit tab).
constexpr int kPagesContentHeight = 391;
// The filter field above the list, and the gap between it and the list.
constexpr int kFilterHeight = 21;
constexpr int kFilterGap = 2;
// The status line at the foot of the pages, below their lowest control.
constexpr int kStatusHeight = 15;
constexpr int kStatusMargin = 6;
// The title view keeps this distance to the page's right edge.
constexpr int kTitleRightMargin = 12;

// Fonts in points: the window's Tahoma, the list's as designed and the range of
// TrackBar1 that chooses it. The title label is 19 pixels high.
constexpr int kFontPoints = 8;
constexpr int kListFontPoints = 8;
constexpr int kListFontMinimum = 6;
constexpr int kListFontMaximum = 20;
constexpr int kTitlePixels = 19;

// The idle minutes after which a window with a master password locks: the default and
// the most LockMinutesEdit takes (a day).
constexpr int kLockMinutes = 10;
constexpr int kLockMinutesMaximum = 24 * 60;

// Pixels per inch of the items of ScaleComboBox ("100%" to "200%").
constexpr int kScalePixelsPerInch[] = {96, 125, 144, 168, 192};
constexpr int kScaleItems = static_cast<int>(std::size(kScalePixelsPerInch));

}  // namespace form1design
