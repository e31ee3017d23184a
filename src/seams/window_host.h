// The main window as the application shell sees it: size, colour, frame,
// state, position, caption, presentation of a 32-bit image, a 30 ms timer
// dispatched from the message loop, and the loop itself. The SDL host is the
// real one; tests drive the form through a recorder.
#pragma once

#include <cstdint>
#include <string>

#include "formats/bitmap.h"

// An arrow of the keyboard, a pad's D-pad or its stick.
enum class TNavigation { Left, Right, Up, Down };

struct TWindowEvents {
  virtual ~TWindowEvents() = default;
  virtual void OnTick() = 0;
  virtual void OnMouseMove(int x, int y) = 0;
  virtual void OnMouseDown(int button, int x, int y) = 0;
  virtual void OnMouseUp(int button, int x, int y) = 0;
  virtual void OnKeyPress(uint8_t key) = 0;
  virtual void OnCloseRequest() = 0;  // the window manager or a signal asks to close
  virtual void OnNavigate(TNavigation) {}
  // Return, keypad Enter, a pad's A or Start: runs the focused widget; with
  // nothing focused, `key` (0: none) is pressed instead.
  virtual void OnActivate(uint8_t key) { if (key != 0) OnKeyPress(key); }
};

enum class TWindowState { Normal, Maximized };

class TWindowHost {
public:
  virtual ~TWindowHost() = default;
  virtual void SetClientSize(int width, int height) = 0;
  virtual void SetColor(uint32_t pixel) = 0;
  virtual void SetBorderless(bool borderless) = 0;
  virtual void SetState(TWindowState state) = 0;
  // Outer size, frame included.
  virtual void GetWindowSize(int& width, int& height) = 0;
  virtual void SetPosition(int left, int top) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Makes the window visible, centred on the screen.
  virtual void Show() = 0;
  // Ends the message loop.
  virtual void Close() = 0;
  // Clears the client area to the window colour and draws the image at
  // (x, y), 1:1, or stretched into (x, y, w, h) with nearest-neighbour.
  // `changed` false says the image holds the same picture as at the
  // previous call; the host may then leave the window as it is, unless the
  // window lost or changed what it showed meanwhile.
  virtual void Present(const TBitmap& image, int x, int y, int w, int h, bool changed) = 0;
};
