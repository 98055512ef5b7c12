// How the settings component reaches a window: its placement record, position and
// size. The window layer implements this for its own windows.
#pragma once

#include <cstdint>

namespace settings {

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct TRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Show states of a window as the placement record numbers them (the system's SW_*
// values; named apart from them, since <windows.h> defines those as macros).
inline constexpr uint32_t swHide = 0;
inline constexpr uint32_t swShowNormal = 1;
inline constexpr uint32_t swShowMinimized = 2;
inline constexpr uint32_t swShowMaximized = 3;
// Placement flags (the system's WPF_* values).
inline constexpr uint32_t wpfSetMinPosition = 1;
inline constexpr uint32_t wpfRestoreToMaximized = 2;

// The window placement record. `length` is the record's size, 44.
struct TWindowPlacement {
  uint32_t length = 44;
  uint32_t flags = 0;
  uint32_t showCmd = swShowNormal;
  TPoint ptMinPosition;
  TPoint ptMaxPosition;
  TRect rcNormalPosition;  // left, top, right, bottom edges of the normal (restored) frame
};
static_assert(sizeof(TWindowPlacement) == 44, "the placement record is 44 bytes long");

class TWindowLink {
 public:
  virtual ~TWindowLink() = default;

  // The window's current placement (the window is created first if it does not exist
  // yet), and handing a placement back: normal rectangle and show state are applied.
  virtual TWindowPlacement GetPlacement() = 0;
  virtual void SetPlacement(const TWindowPlacement& placement) = 0;

  // Position and size of the window's frame.
  virtual int32_t Left() const = 0;
  virtual void SetLeft(int32_t value) = 0;
  virtual int32_t Top() const = 0;
  virtual void SetTop(int32_t value) = 0;
  virtual int32_t Width() const = 0;
  virtual void SetWidth(int32_t value) = 0;
  virtual int32_t Height() const = 0;
  virtual void SetHeight(int32_t value) = 0;
};

}  // namespace settings
