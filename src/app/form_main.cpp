// The frame tick keeps one short path: the menu's step (menu/tick.h) tracks
// the pointer (which may run a command), the place it or the focus came to
// is spoken, then the exit path is taken if one was asked for, else the
// step composes and counts the frame and it is presented.
#include "app/form_main.h"

#include <algorithm>
#include <exception>

#include "app/early_load.h"
#include "app/options.h"
#include "app/watch.h"
#include "back_buffer/back_buffer.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "engine/music.h"
#include "menu/focus.h"
#include "menu/interaction.h"
#include "menu/launch.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "menu/renderer.h"
#include "menu/spoken_focus.h"
#include "menu/start.h"
#include "menu/tick.h"
#include "seams/seams.h"

namespace {

int ScreenWidth() { return Platform().Display->ScreenWidth(); }
int ScreenHeight() { return Platform().Display->ScreenHeight(); }

// The window's start: config.cfg has been read already when an early load
// runs (it names the script that load reads), the colour is the window's,
// the client area takes the back buffer's size, and the menus may come from
// the early load.
class TWindowStart final : public TStart {
public:
  TWindowStart(TWindowHost& host, TEarlyLoad* earlyLoad)
      : TStart(Options.Menu), host_(host), earlyLoad_(earlyLoad) {}

private:
  TWindowHost& host_;
  TEarlyLoad* earlyLoad_;

  void ReadConfig() override {
    if (!earlyLoad_) TStart::ReadConfig();
  }
  void UseColour(uint32_t pixel) override { host_.SetColor(pixel); }
  void UseSize(int32_t width, int32_t height) override {
    host_.SetClientSize(width, height);
    CreateBackBuffer(width, height);
  }
  void Load() override {
    if (earlyLoad_) {
      earlyLoad_->Finish();
    } else {
      LoadMenus();
    }
  }
};

}  // namespace

void SetDisplayMode(uint16_t width, uint16_t height) {
  Platform().Display->SetDisplayMode(width, height);
}

void ResetAppState() {
  Options = TOptions{};
}

std::string DescribeAppState() {
  return "app.Options.Dialogs=" + std::to_string(Options.Dialogs) + "\n" +
         "app.Options.Folder=" + Options.Folder + "\n" +
         "app.Options.Menu=" + Options.Menu + "\n" +
         "app.Options.ExitAfterFrames=" + std::to_string(Options.ExitAfterFrames) + "\n" +
         "app.Options.Check=" + std::to_string(Options.Check) + "\n" +
         "app.Options.Screenshot=" + Options.Screenshot + "\n" +
         "app.Options.Ticks=" + std::to_string(Options.Ticks) + "\n" +
         "app.Options.Watch=" + std::to_string(Options.Watch) + "\n" +
         "app.Options.ScreenshotAll=" + Options.ScreenshotAll + "\n" +
         "app.Options.States.Hovered=" + std::to_string(Options.States.Hovered.size()) + "\n" +
         "app.Options.States.Focused=" + std::to_string(Options.States.Focused) + "\n" +
         "app.Options.States.Checked=" + std::to_string(Options.States.Checked.size()) + "\n";
}

bool TfrmMain::Maximised() const { return Config.MaxScreen && !Config.FullScreen; }

void TfrmMain::FormCreate() {
  startMenu_ = TWindowStart(host_, earlyLoad_).Run();
  InitAudio();
  if (Config.MaxScreen || Config.FullScreen) host_.SetBorderless(true);
  if (Config.HideCursor) host_.SetPointerHidden(true);
}

void TfrmMain::FormShow() {
  if (Config.FullScreen) {
    SavedWidth = ScreenWidth();
    SavedHeight = ScreenHeight();
    SetDisplayMode(static_cast<uint16_t>(Config.ScreenWidth),
                   static_cast<uint16_t>(Config.ScreenHeight));
  } else if (Config.MaxScreen) {
    host_.SetState(TWindowState::Maximized);
  } else {
    host_.SetState(TWindowState::Maximized);
    host_.SetState(TWindowState::Normal);
    int width = 0, height = 0;
    host_.GetWindowSize(width, height);
    // Centring on the screen turns a negative corner into 0.
    host_.SetPosition(std::max(0, (ScreenWidth() - width) / 2),
                      std::max(0, (ScreenHeight() - height) / 2));
  }
  PlacePicture(host_.ClientArea());
  // The window appears over a pointer nobody sees, resting wherever it was.
  if (Config.HideCursor) ParkPointer();
  Timer.Enabled = true;
  // The window appears with the main menu's picture, which does not depend
  // on its entry command.
  const int32_t start = startMenu_ >= 0 ? startMenu_ : MainMenuIndex;
  DrawMenu(start);
  Present();
  host_.Show();
  watchdog_.Ready();
  idleSince_ = Platform().Clock->GetTickCount();
  // Nothing of the menus is held across the entry: what follows reads the
  // shared state again.
  (void)EnterMenu(start);
  // An exit asked for by the main menu's entry command (or a close during
  // its wait) must not be lost.
  if (RunState != kRunExit) RunState = kRunMenu;
  // The menu is on screen as soon as it is entered, not one tick later (a
  // wait in its entry command has had ticks of its own).
  if (RunState != kRunExit) {
    DrawMenu(CurrentMenu);
    Present();
  }
}

void TfrmMain::TimerTimer() {
  watchdog_.Tick(Platform().Clock->GetTickCount());
  // While a started program runs the menu neither draws nor tracks; an exit
  // asked for meanwhile is still taken.
  if (SteppedAside()) {
    if (RunState == kRunExit) TakeExitPath();
    NoteInput();  // the idle time counts from the return
    return;
  }
  if (watch_) watch_->Tick();
  GoToIdleMenu();
  const bool composed = StepMenu(MouseX, MouseY, [this] {
    if (RunState != kRunExit) SpeakChangedPlace();
    SettlePress();
  });
  if (!composed) {
    TakeExitPath();
    return;
  }
  Present();
  RestAudio();
  // As a service manager would ask once enough frames were seen.
  if (++ticksPresented_ == Options.ExitAfterFrames) OnQuitRequest();
  if (RunState == kRunMenu) MouseDown = false;
}

void TfrmMain::TakeExitPath() {
  if (Timer.Enabled) {
    Timer.Enabled = false;
    Shutdown();
  }
  Close();
}

void TfrmMain::NoteInput() { idleSince_ = Platform().Clock->GetTickCount(); }

void TfrmMain::GoToIdleMenu() {
  if (Config.IdleSeconds <= 0 || RunState != kRunMenu) {
    NoteInput();  // the idle time counts only while the menu runs
    return;
  }
  const uint32_t idle = Platform().Clock->GetTickCount() - idleSince_;
  if (idle < static_cast<uint64_t>(Config.IdleSeconds) * 1000) return;
  NoteInput();
  const int32_t target = FindMenu(Menus, Config.IdleMenu);
  // Already there: entering it again would only restart its entry command.
  if (target < 0 || target == CurrentMenu) return;
  (void)EnterMenu(target);
}

bool TfrmMain::TakesInput() const { return !SteppedAside(); }

void TfrmMain::PlacePicture(const TClientArea& area) {
  const int32_t width = Config.ScreenWidth, height = Config.ScreenHeight;
  if (width <= 0 || height <= 0) return;
  const bool fit = Maximised() && Config.FitScreen;
  // The picture is drawn at the density of the output, so that it keeps its
  // size there and stays crisp; fitted, it takes the largest whole factor
  // the area holds. A factor above 255 would wrap in the 8-bit Scale and
  // shrink the picture, so the largest that fits is kept instead; an area
  // smaller than the picture shows it 1:1, cut, rather than not at all.
  const int factor = fit ? std::min(area.Width / width, area.Height / height) : area.Density;
  Scale = static_cast<uint8_t>(std::clamp(factor, 1, 255));
  const int32_t sw = width * Scale, sh = height * Scale;
  if (Config.FullScreen) {
    // The display shows the picture's size: it lies at the origin, also
    // where the display could not switch.
    pictureLeft_ = pictureTop_ = 0;
  } else if (fit) {
    pictureLeft_ = RoundHalfEven((area.Width - sw) / 2.0);
    pictureTop_ = RoundHalfEven((area.Height - sh) / 2.0);
    StretchRect = {pictureLeft_, pictureTop_, pictureLeft_ + sw, pictureTop_ + sh};
  } else {
    // Centred by truncation, in the window it was given whatever its size.
    pictureLeft_ = (area.Width - sw) / 2;
    pictureTop_ = (area.Height - sh) / 2;
  }
}

void TfrmMain::Present() {
  if (!BackBuffer.Bitmap) return;
  const TBitmap& image = *BackBuffer.Bitmap;
  host_.Present(image, pictureLeft_, pictureTop_, image.Width * Scale, image.Height * Scale,
                BackBuffer.Damage);
}

void TfrmMain::FormCloseQuery(bool& canClose) {
  RunState = kRunExit;
  (void)canClose;  // every close is granted
}

void TfrmMain::Close() {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (canClose) host_.Close();
}

void TfrmMain::FormDestroy() {
  if (Config.FullScreen) {
    SetDisplayMode(static_cast<uint16_t>(SavedWidth), static_cast<uint16_t>(SavedHeight));
  }
}

void TfrmMain::MapPosition(int x, int y) {
  MouseX = x - pictureLeft_;
  MouseY = y - pictureTop_;
}

void TfrmMain::FormMouseMove(int x, int y) {
  if (parked_) {
    // The first report of a parked pointer says where it rests (the window
    // appearing over it, the window system's pointer following a finger).
    if (!parkKnown_) {
      parkKnown_ = true;
      parkX_ = x;
      parkY_ = y;
      return;
    }
    if (x == parkX_ && y == parkY_) return;
    parked_ = false;
  }
  if (x != pointerX_ || y != pointerY_) {
    FocusedWidget = -1;
    NoteInput();
  }
  pointerX_ = x;
  pointerY_ = y;
  MapPosition(x, y);
}

void TfrmMain::FormMouseDown(int x, int y) {
  NoteInput();
  MouseDown = true;
  pressSeen_ = false;
  releasedEarly_ = false;
  MapPosition(x, y);
}

void TfrmMain::FormMouseUp() {
  // A tap shorter than a tick still reaches the next tick's tracking.
  if (MouseDown && !pressSeen_) {
    releasedEarly_ = true;
    return;
  }
  MouseDown = false;
}

void TfrmMain::SettlePress() {
  pressSeen_ = true;
  // A released press had its one chance, whatever the tracking found.
  if (releasedEarly_) {
    releasedEarly_ = false;
    MouseDown = false;
  }
  if (lifted_) PointerAway();
}

void TfrmMain::PointerAway() {
  lifted_ = false;
  MouseX = MouseY = kPointerAway;
  pointerX_ = pointerY_ = -1;
}

void TfrmMain::ParkPointer() {
  parked_ = true;
  parkKnown_ = false;
}

void TfrmMain::ParkPointerAt(int x, int y) {
  parked_ = parkKnown_ = true;
  parkX_ = x;
  parkY_ = y;
}

void TfrmMain::FormTouchDown(int x, int y) {
  // A touch takes over from the arrows as a pointer move does.
  FocusedWidget = -1;
  touching_ = true;
  lifted_ = false;
  pointerX_ = x;
  pointerY_ = y;
  FormMouseDown(x, y);
  dragged_ = ScrollbarUnder(MouseX, MouseY);
  draggedMenu_ = CurrentMenu;
  draggedGeneration_ = MenusGeneration;
}

void TfrmMain::FormTouchMove(int x, int y) {
  if (!touching_) return;
  NoteInput();
  pointerX_ = x;
  pointerY_ = y;
  MapPosition(x, y);
  // Only while the menu the finger went down in is still the one shown.
  if (dragged_ >= 0 && draggedMenu_ == CurrentMenu && draggedGeneration_ == MenusGeneration)
    DragScrollbar(dragged_, MouseX);
}

void TfrmMain::FormTouchUp() {
  if (!touching_) return;
  touching_ = false;
  dragged_ = -1;
  // The window system may move its own pointer along with the finger and
  // report it resting where the finger was lifted.
  ParkPointerAt(pointerX_, pointerY_);
  FormMouseUp();
  // A touch screen has no pointer resting where the finger was; a tap
  // shorter than a tick still lands first.
  if (pressSeen_) {
    PointerAway();
  } else {
    lifted_ = true;
  }
}

void TfrmMain::FormKeyPress(uint8_t key) {
  NoteInput();
  if (RunState != kRunMenu) return;
  const TMenus* menu = MenuAt(CurrentMenu);
  if (!menu) return;
  const auto& widgets = menu->Widgets;
  for (size_t i = 0; i < widgets.size(); ++i) {
    if (widgets[i].HotKey == key) {
      // The scan ends here: the command may have freed the widgets.
      (void)RunWidgetCommand(CurrentMenu, static_cast<int32_t>(i));
      return;
    }
  }
}

void TfrmMain::OnTick() {
  if (Timer.Enabled) RunReportingErrors([this] { TimerTimer(); });
}

void TfrmMain::OnMouseMove(int x, int y) {
  if (TakesInput()) RunReportingErrors([&] { FormMouseMove(x, y); });
}

void TfrmMain::OnMouseDown(int, int x, int y) {
  if (!TakesInput()) return;
  // A click is the pointer's own: it is where the button went down.
  parked_ = false;
  RunReportingErrors([&] { FormMouseDown(x, y); });
}

void TfrmMain::OnMouseUp(int, int, int) {
  if (TakesInput()) RunReportingErrors([&] { FormMouseUp(); });
}

void TfrmMain::OnKeyPress(uint8_t key) {
  if (TakesInput()) RunReportingErrors([&] { FormKeyPress(key); });
}

void TfrmMain::OnTouchDown(int x, int y) {
  if (TakesInput()) RunReportingErrors([&] { FormTouchDown(x, y); });
}

void TfrmMain::OnTouchMove(int x, int y) {
  if (TakesInput()) RunReportingErrors([&] { FormTouchMove(x, y); });
}

void TfrmMain::OnTouchUp(int, int) { RunReportingErrors([&] { FormTouchUp(); }); }

void TfrmMain::OnNavigate(TNavigation direction) {
  if (!TakesInput()) return;
  NoteInput();
  RunReportingErrors([&] { MoveFocus(direction); });
}

void TfrmMain::OnActivate(uint8_t key) {
  if (!TakesInput()) return;
  NoteInput();
  RunReportingErrors([&] {
    if (!ActivateFocus() && key != 0) FormKeyPress(key);
  });
}

void TfrmMain::OnClientArea(const TClientArea& area) {
  RunReportingErrors([&] {
    PlacePicture(area);
    // The pointer has not moved, but the picture has moved under it.
    if (pointerX_ >= 0) MapPosition(pointerX_, pointerY_);
  });
}

void TfrmMain::OnShown() {
  // The idle time counts from when the window is seen again, and a pointer
  // nobody sees rests wherever it is now.
  NoteInput();
  if (Config.HideCursor) {
    PointerAway();
    ParkPointer();
  }
}

void TfrmMain::OnCloseRequest() {
  // A kiosk is left only through the menu set's own "Exit" commands (or a
  // signal, which a service manager sends).
  if (Config.Kiosk) {
    WriteStderrLine("the window system asked to close the window: ignored (Kiosk=1)");
    return;
  }
  OnQuitRequest();
}

void TfrmMain::OnQuitRequest() {
  // The close runs the same orderly end as an "Exit": the next tick takes
  // the exit path. Without a running timer nothing else would, so close now.
  RunReportingErrors([this] {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!Timer.Enabled) host_.Close();
  });
}
