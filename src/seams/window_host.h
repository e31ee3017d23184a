// The main window as the application shell sees it: size, colour, frame,
// state, position, caption, presentation of a 32-bit image, a 30 ms timer
// dispatched from the message loop, and the loop itself. The SDL host is the
// real one; tests drive the form through a recorder.
#pragma once

#include <cstdint>
#include <string>

#include "formats/bitmap.h"
#include "formats/damage.h"

// The window's drawing area as it really is: a window system may give
// another size than the one asked for, or change it later. In pixels; an
// output scaled by the window system has Density pixels per window unit
// (a whole number, at least 1), and the picture is drawn at that density.
struct TClientArea {
  int Width = 0, Height = 0;
  int Density = 1;

  bool operator==(const TClientArea&) const = default;
};

// An arrow of the keyboard, a pad's D-pad or its stick.
enum class TNavigation { Left, Right, Up, Down };

// Pointer positions are in pixels of the drawing area.
struct TWindowEvents {
  virtual ~TWindowEvents() = default;
  virtual void OnTick() = 0;
  virtual void OnMouseMove(int x, int y) = 0;
  virtual void OnMouseDown(int button, int x, int y) = 0;
  virtual void OnMouseUp(int button, int x, int y) = 0;
  virtual void OnKeyPress(uint8_t key) = 0;
  virtual void OnCloseRequest() = 0;  // the window system asks to close
  // A signal (SIGTERM, SIGINT) asks the program to end; unlike a close
  // request, a kiosk does not refuse it.
  virtual void OnQuitRequest() { OnCloseRequest(); }
  virtual void OnNavigate(TNavigation) {}
  // Return, keypad Enter, a pad's A or Start: runs the focused widget; with
  // nothing focused, `key` (0: none) is pressed instead.
  virtual void OnActivate(uint8_t key) { if (key != 0) OnKeyPress(key); }
  // One finger on a touch screen going down, moving and lifted, in pixels
  // of the drawing area; a second finger meanwhile is not reported. Without
  // a touch of its own, a window takes a finger for the left button.
  virtual void OnTouchDown(int x, int y) { OnMouseDown(1, x, y); }
  virtual void OnTouchMove(int x, int y) { OnMouseMove(x, y); }
  virtual void OnTouchUp(int x, int y) { OnMouseUp(1, x, y); }
  // The drawing area took another size or density.
  virtual void OnClientArea(const TClientArea&) {}
  // The window appeared again: it came back from stepping aside, or the
  // window system restored it.
  virtual void OnShown() {}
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
  // The drawing area now, or, before the window appears, as it will be.
  virtual TClientArea ClientArea() = 0;
  virtual void SetPosition(int left, int top) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Whether the pointer shows over the window.
  virtual void SetPointerHidden(bool) {}
  // Makes the window visible, centred on the screen.
  virtual void Show() = 0;
  // Ends the message loop.
  virtual void Close() = 0;
  // Clears the drawing area to the window colour and draws the image at
  // (x, y), 1:1, or enlarged by a whole factor into (x, y, w, h) with
  // nearest-neighbour, all in pixels of the drawing area. `damage` says
  // where the image differs from the one at the previous call (empty: the
  // same picture); the host may send only those parts, or nothing, unless
  // the window lost or changed what it showed meanwhile.
  virtual void Present(const TBitmap& image, int x, int y, int w, int h, const TDamage& damage) = 0;
};
