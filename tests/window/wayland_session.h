// Headless Wayland compositors of the test's own (sway, scaled if asked; cage,
// the one-client kiosk; weston, without a seat) with the real binary in them:
// the output read with grim, pointer and keys from a client holding a virtual
// pointer and keyboard, or from wtype.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "window/session.h"

struct wl_display;

namespace window_test {

class TXClient;

// The compositors refuse to run as root: run as root, the tests start them,
// the binary and grim as user 65534, in folders of the session's own that it
// may enter; run as anyone else, as that user.
unsigned CompositorUser();

// A compositor's folders: a runtime folder (mode 700) and a home for the
// user, a cursor theme, and a copy of the binary in a folder the user can enter (the
// checkout may be below a folder of mode 700). Removed with the object.
class TCompositorFolders {
public:
  TCompositorFolders();
  ~TCompositorFolders();
  TCompositorFolders(const TCompositorFolders&) = delete;
  TCompositorFolders& operator=(const TCompositorFolders&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Runtime() const { return runtime_; }
  const std::string& Home() const { return home_; }
  const std::string& Binary() const { return binary_; }
  // A cursor theme "default" whose cursors show nothing.
  const std::string& Cursors() const { return cursors_; }

private:
  std::string path_, runtime_, home_, binary_, cursors_;
};

// A client of the compositor that holds one virtual pointer and one virtual
// keyboard with a full US keymap (or that of the layout the test asks for)
// for its whole life: the seat has a pointer and a keyboard from before the
// binary starts until after it ends.
class TVirtualInput {
public:
  // socket is the compositor's socket's path. Throws when the compositor
  // offers neither protocol.
  explicit TVirtualInput(const std::string& socket);
  ~TVirtualInput();
  TVirtualInput(const TVirtualInput&) = delete;
  TVirtualInput& operator=(const TVirtualInput&) = delete;

  // To x / width, y / height of the whole output layout.
  void MoveTo(int x, int y, int width, int height);
  // Linux button codes (BTN_LEFT...).
  void Button(unsigned code, bool down);
  void PressKey(unsigned long keysym, bool ctrl);
  // Sends the keymap of the layout ("ara") instead, as the keyboard's own.
  void UseLayout(const std::string& layout);

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// sway on a headless output of the given size in pixels, and scale: the
// layout is width / scale x height / scale. Windows float where they ask
// to be (centred, at their own size) without a border, as on a desktop.
class TSwaySession final : public TSession {
public:
  TSwaySession(int width, int height, int scale = 1);
  ~TSwaySession() override;

  std::string Name() const override { return "sway (" + socket_ + ")"; }
  TRect Screen() const override { return {0, 0, width_, height_}; }
  std::vector<TRgb> Grab(const TRect& area) override;
  // sway clears an output without a background to a grey of 0.25.
  TRgb Bare() const override { return 0x3F3F3F; }

  // The binary runs natively (SDL's wayland driver) as the compositor's user.
  std::unique_ptr<TApp> Start(const std::string& folder, const std::string& logDir,
                              const std::vector<std::string>& options = {}) override;
  // SDL shows the boxes through zenity, a client of sway of its own.
  std::unique_ptr<TApp> StartWithDialogs(const std::string& folder,
                                         const std::string& logDir) override;
  // A view of the process is in sway's tree (asked over its IPC socket).
  bool HasWindow(TApp& app) override;
  // The views in sway's tree.
  std::vector<TShownWindow> Windows() override;
  // Focuses the view, which raises a floating one.
  void BringToFront(unsigned long id) override;

  void MoveTo(int x, int y) override;
  void Click(int x, int y, unsigned button, bool held) override;
  // Presses the left button at one place, moves the pointer to another in
  // a few steps and lets go there.
  void Drag(int fromX, int fromY, int toX, int toY);
  void PressKey(unsigned long keysym, bool ctrl = false) override;
  // The test's virtual keyboard sends the layout's keymap, which sway hands
  // to the focused client as that of the seat's keyboard.
  void UseLayout(const std::string& layout) override;
  // Types the text with wtype, which makes a virtual keyboard of its own
  // with a keymap of its own for the one call, as on-screen keyboards do.
  void TypeWithWtype(const std::string& text);
  // sway dies (SIGKILL): its clients lose their connection.
  void KillCompositor();

protected:
  std::string ClientMark() const override { return "XDG_RUNTIME_DIR=" + folders_.Runtime(); }

private:
  std::unique_ptr<TApp> Run(std::vector<std::string> options, const std::string& folder,
                            const std::string& logDir);

  int width_, height_, scale_;
  TCompositorFolders folders_;
  pid_t pid_ = -1;
  std::string socket_, ipc_;
  std::unique_ptr<TVirtualInput> input_;
};

// cage: one client over the whole 1280 x 720 output. It lives as long as
// its client, so each Start starts a cage of its own running the binary,
// natively or through XWayland. Natively there is no input to drive (cage
// offers no virtual input); through XWayland, XTest drives the X client.
class TCageSession final : public TSession {
public:
  explicit TCageSession(bool xwayland);
  ~TCageSession() override;

  std::string Name() const override;
  TRect Screen() const override { return {0, 0, 1280, 720}; }
  std::vector<TRgb> Grab(const TRect& area) override;
  TRgb Bare() const override { return 0x000000; }
  bool ScreenOutlivesApp() const override { return false; }
  bool DrivesInput() const override { return xwayland_; }

  std::unique_ptr<TApp> Start(const std::string& folder, const std::string& logDir,
                              const std::vector<std::string>& options = {}) override;
  // Natively: the output shows anything but black; through XWayland: the X
  // server has a mapped top-level window.
  bool HasWindow(TApp& app) override;

  void MoveTo(int x, int y) override;
  void Click(int x, int y, unsigned button, bool held) override;
  void PressKey(unsigned long keysym, bool ctrl = false) override;

protected:
  std::string ClientMark() const override { return "XDG_RUNTIME_DIR=" + folders_.Runtime(); }

private:
  // What the running cage told its client: its Wayland socket and X display.
  bool ReadDisplays();
  TXClient& X();

  bool xwayland_;
  TCompositorFolders folders_;
  std::string info_;  // where the client writes the two names
  std::string socket_, display_;
  std::unique_ptr<TXClient> x_;
};

// weston on its headless backend: an output and a desktop shell, but no
// seat at all, as a compositor without input devices has. Nothing reads its
// output back.
class TWestonSession {
public:
  TWestonSession();
  ~TWestonSession();
  TWestonSession(const TWestonSession&) = delete;
  TWestonSession& operator=(const TWestonSession&) = delete;

  std::string Name() const { return "weston (" + socket_ + ")"; }
  // The binary natively, "--no-dialogs FOLDER", as the compositor's user.
  std::unique_ptr<TApp> Start(const std::string& folder, const std::string& logDir);

private:
  TCompositorFolders folders_;
  pid_t pid_ = -1;
  std::string socket_;
};

}  // namespace window_test
