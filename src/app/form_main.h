// The main window: start-up, presentation set-up, the 30 ms frame tick, the
// input handlers and the orderly end. It talks to the window through
// TWindowHost and to everything else through the platform seams.
#pragma once

#include <cstdint>
#include <string>

#include "app/service_watchdog.h"
#include "seams/window_host.h"

class TEarlyLoad;
class TMenuWatch;

struct TTimer {
  bool Enabled = false;  // ticks reach TimerTimer only while enabled
};

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Switches the desktop to a display mode; callers pass the low 16 bits.
void SetDisplayMode(uint16_t width, uint16_t height);

// Puts this room's shared state back as a process starts: the command line's
// Options as if none were given. A global added to this room belongs in this
// reset and in DescribeAppState.
void ResetAppState();
// This room's globals as "name=value" lines, so that a test can tell them
// from a fresh process's.
std::string DescribeAppState();

class TfrmMain : public TWindowEvents {
public:
  explicit TfrmMain(TWindowHost& host) : host_(host) {}

  TTimer Timer;
  // The rectangle the enlarged picture fills, set where the maximised
  // picture is fitted to the drawing area.
  TRect StretchRect;
  // The desktop size before the full-screen mode switched it.
  int32_t SavedWidth = 0;
  int32_t SavedHeight = 0;

  // Runs the start-up sequence; throws when a step fails.
  void FormCreate();
  // For a start whose configuration has been read and whose menus are being
  // loaded on a worker: FormCreate then waits for that load where it would
  // load the menus itself.
  void UseEarlyLoad(TEarlyLoad& load) { earlyLoad_ = &load; }
  // Reloads the menus between ticks when a file of the set changes.
  void UseWatch(TMenuWatch& watch) { watch_ = &watch; }
  // Sets up the presentation mode, shows the window, enters the main menu.
  void FormShow();
  void TimerTimer();
  void FormCloseQuery(bool& canClose);
  void FormDestroy();
  void FormResize() {}
  void FormMouseMove(int x, int y);
  void FormMouseDown(int x, int y);
  void FormMouseUp();
  void FormKeyPress(uint8_t key);
  // A finger: a tap is a press where it lands, and once the tick has seen
  // it no pointer is left resting there. A finger that went down on a
  // scrollbar drags its value along.
  void FormTouchDown(int x, int y);
  void FormTouchMove(int x, int y);
  void FormTouchUp();
  // Asks to close: runs FormCloseQuery, then ends the message loop.
  void Close();
  // Whether the maximised presentation is in use (full screen wins over it).
  bool Maximised() const;

  // Window events, each a handler whose errors go to the default report.
  void OnTick() override;
  void OnMouseMove(int x, int y) override;
  void OnMouseDown(int button, int x, int y) override;
  void OnMouseUp(int button, int x, int y) override;
  void OnKeyPress(uint8_t key) override;
  void OnCloseRequest() override;
  void OnQuitRequest() override;
  void OnNavigate(TNavigation direction) override;
  void OnActivate(uint8_t key) override;
  void OnTouchDown(int x, int y) override;
  void OnTouchMove(int x, int y) override;
  void OnTouchUp(int x, int y) override;
  void OnClientArea(const TClientArea& area) override;
  void OnShown() override;

private:
  TWindowHost& host_;
  TEarlyLoad* earlyLoad_ = nullptr;
  TMenuWatch* watch_ = nullptr;
  int32_t startMenu_ = -1;  // set by FormCreate; -1: the main menu
  long ticksPresented_ = 0;
  TServiceWatchdog watchdog_;
  // When the last input came, the menu last stopped running or the window
  // last appeared (clock seam's time): the idle time counts from there.
  uint32_t idleSince_ = 0;

  // Whether the pending press was seen by a tick's pointer tracking, and
  // whether its button was released before that.
  bool pressSeen_ = true;
  // Where the pointer last was in the window: only a move away from it is
  // a real move, which takes over from the arrows' focus.
  int pointerX_ = -1, pointerY_ = -1;
  // A pointer nobody sees (HideCursor=1), or one a touch left behind, rests
  // where it is parked and shows no hover until it really moves: away from
  // where the window system first reports it (parkKnown_ false: not yet),
  // or from where the finger was lifted.
  bool parked_ = false;
  bool parkKnown_ = false;
  int parkX_ = -1, parkY_ = -1;
  bool releasedEarly_ = false;
  // A finger is down; it was lifted, and the pointer leaves once the tick
  // has seen its press.
  bool touching_ = false;
  bool lifted_ = false;
  // The scrollbar the finger holds (-1: none), in the menu current then.
  int32_t dragged_ = -1;
  int32_t draggedMenu_ = -1;
  uint32_t draggedGeneration_ = 0;

  // Where the picture lies in the drawing area, in its pixels; Scale says
  // how large.
  int32_t pictureLeft_ = 0, pictureTop_ = 0;

  // Lays the picture out in the drawing area as the mode asks.
  void PlacePicture(const TClientArea& area);
  void Present();
  void MapPosition(int x, int y);
  void SettlePress();
  void PointerAway();
  // The pointer rests unseen from now on, where it is next reported (or at
  // the given place, known already).
  void ParkPointer();
  void ParkPointerAt(int x, int y);
  void TakeExitPath();
  // The user did something: the idle time starts again.
  void NoteInput();
  // Enters the configured idle menu once the menu ran long enough without input.
  void GoToIdleMenu();
  // Whether the window's input reaches the menu now.
  bool TakesInput() const;
};
