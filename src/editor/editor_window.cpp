// The editor's window: SDL draws the back buffer the renderer composed, the
// selection and the snap guides over it, and Dear ImGui the panel and the
// question asked before unsaved work is lost. This file only translates
// events into the session's calls and shows what the session holds.
#include "editor/editor_window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "back_buffer/back_buffer.h"
#include "base/errors.h"
#include "editor/edit_session.h"
#include "editor/new_set.h"
#include "engine/config.h"
#include "menu/loaders.h"
#include "menu/renderer.h"
#include "menu/command_words.h"
#include "menu/start.h"
#include "menu/check.h"
#include "os/file_stamps.h"
#include "os/image_file.h"
#include "os/os.h"
#include "formats/codepage.h"
#include "sdl/sdl_host.h"
#include "sdl/sdl_keys.h"
#include "text/font_lookup.h"
#include "seams/seams.h"

namespace {

constexpr int kPanelWidth = 380;
constexpr int kMinHeight = 640;
constexpr uint32_t kTickMs = 30;

// The start of a run, without the window's colour, which the editor does
// not show, and without entering the menu: no entry command runs. A folder
// without a menu script gets one to begin with.
class TEditStart final : public TStart {
public:
  using TStart::TStart;
  std::string Note;  // what the start has to say besides

private:
  bool TakesColour() const override { return false; }
  void UseSize(int32_t width, int32_t height) override { CreateBackBuffer(width, height); }
  void Load() override {
    (void)StartNewSetIfNone();
    LoadMenus();
  }
  // A menu the set does not have: the main menu, said.
  int32_t FindStartMenu() override {
    try {
      return TStart::FindStartMenu();
    } catch (const EError& e) {
      Note = std::string(e.what()) + "; the main menu is shown";
      return StartMenuIndex("");
    }
  }
};

TEditModifiers ModifiersOf(uint16_t mod) {
  return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
}

std::optional<TEditKey> EditKeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_TAB: return TEditKey::Tab;
    case SDLK_LEFT: return TEditKey::Left;
    case SDLK_RIGHT: return TEditKey::Right;
    case SDLK_UP: return TEditKey::Up;
    case SDLK_DOWN: return TEditKey::Down;
    case SDLK_PAGEUP: return TEditKey::PageUp;
    case SDLK_PAGEDOWN: return TEditKey::PageDown;
    case SDLK_ESCAPE: return TEditKey::Escape;
    case SDLK_DELETE: return TEditKey::Delete;
    case SDLK_INSERT: return TEditKey::Insert;
    case SDLK_z: return TEditKey::Z;
    case SDLK_y: return TEditKey::Y;
    case SDLK_s: return TEditKey::S;
    case SDLK_d: return TEditKey::D;
    case SDLK_m: return TEditKey::M;
    default: return std::nullopt;
  }
}

// SDL's objects, released in order.
struct TSdlWindow {
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Picture = nullptr;
  // The software renderer draws into the window system's image of the
  // window, which keeps what it shows between frames.
  bool KeepsImage = false;
  ~TSdlWindow() {
    if (Picture) SDL_DestroyTexture(Picture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// The style's colours laid over the panel's background once, so that what
// they fill is copied, not blended, every frame; a software renderer
// blends a pixel at several times the cost of a copy. The colours that
// dim or mark what lies beneath stay as they are.
ImVec4 gPanelBack;

void MakeOpaque(ImGuiStyle& style) {
  ImVec4& back = style.Colors[ImGuiCol_WindowBg];
  back.w = 1.0f;
  gPanelBack = back;
  for (int i = 0; i < ImGuiCol_COUNT; ++i) {
    if (i == ImGuiCol_ModalWindowDimBg || i == ImGuiCol_NavWindowingDimBg || i == ImGuiCol_NavWindowingHighlight ||
        i == ImGuiCol_TextSelectedBg || i == ImGuiCol_DragDropTarget)
      continue;
    ImVec4& c = style.Colors[i];
    c = ImVec4(c.x * c.w + back.x * (1 - c.w), c.y * c.w + back.y * (1 - c.w), c.z * c.w + back.z * (1 - c.w), 1.0f);
  }
  // The window's own background is what the frame is cleared to.
  back.w = 0.0f;
}

// The panel's background colour to draw with.
void SetPanelColour(SDL_Renderer* renderer) {
  const auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  SDL_SetRenderDrawColor(renderer, channel(gPanelBack.x), channel(gPanelBack.y), channel(gPanelBack.z), 255);
}

// Clears the window to the panel's background colour.
void ClearToPanel(SDL_Renderer* renderer) {
  SetPanelColour(renderer);
  SDL_RenderClear(renderer);
}

// What the renderer has drawn so far, written as PNG.
void WriteWindowPicture(SDL_Renderer* renderer, const std::string& file) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
    throw EError(std::string("Cannot read the editor's window: ") + SDL_GetError());
  TBitmap shown(w, h);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, shown.Pixels.data(), w * 4) != 0)
    throw EError(std::string("Cannot read the editor's window: ") + SDL_GetError());
  WritePng(file, shown);
}

class TEditorWindow {
public:
  TEditorWindow(TEditorSession& session, TSdlWindow& sdl) : session_(session), sdl_(sdl) {}

  // Handles one event; pointer and keys reach the session unless the panel
  // takes them.
  void Handle(const SDL_Event& e) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    // The panel lies beside the picture, never over it, so a press is the
    // picture's by where it is; ImGui's own answer dates from the last frame,
    // before the pointer came over the picture.
    const auto onPicture = [&](int32_t x, int32_t y) {
      return x >= 0 && y >= 0 && x < Shown(session_.MenuWidth()) && y < Shown(session_.MenuHeight());
    };
    if (capturingHotKey_ && TakeHotKey(e)) return;
    switch (e.type) {
      case SDL_QUIT: (void)session_.RequestClose(); break;
      case SDL_WINDOWEVENT:
        // The window's image is to be drawn and sent whole again.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
          whole_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && onPicture(e.button.x, e.button.y))
          session_.PointerDown(InMenu(e.button.x), InMenu(e.button.y),
                               ModifiersOf(static_cast<uint16_t>(SDL_GetModState())));
        break;
      case SDL_MOUSEMOTION:
        session_.PointerMove(InMenu(e.motion.x), InMenu(e.motion.y),
                             ModifiersOf(static_cast<uint16_t>(SDL_GetModState())));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          session_.PointerUp(InMenu(e.button.x), InMenu(e.button.y),
                             ModifiersOf(static_cast<uint16_t>(SDL_GetModState())));
        break;
      case SDL_KEYDOWN:
        if (io.WantCaptureKeyboard) break;
        if (e.key.keysym.sym == SDLK_SPACE) {
          paused_ = !paused_;
        } else if ((e.key.keysym.mod & KMOD_CTRL) && ZoomStep(e.key.keysym.sym) != 0) {
          Zoom(zoom_ + ZoomStep(e.key.keysym.sym));
        } else if (const auto key = EditKeyOf(e.key.keysym.sym)) {
          session_.Key(*key, ModifiersOf(e.key.keysym.mod));
        }
        break;
      default: break;
    }
  }

  void Pause() { paused_ = true; }

  // Shows the picture at half its size (0), at its size (1) or 2 or 3
  // times as large, the window following.
  void Zoom(int32_t zoom) {
    zoom = std::clamp(zoom, 0, 3);
    if (zoom == zoom_) return;
    zoom_ = zoom;
    session_.HandleReach = kHandleReach * Den() / Num();
    SDL_SetWindowSize(sdl_.Window, Shown(session_.MenuWidth()) + kPanelWidth,
                      std::max(Shown(session_.MenuHeight()), kMinHeight));
    if (sdl_.Picture) MakePicture();
  }

  // The picture's texture at the scale, sent whole.
  void MakePicture() {
    if (sdl_.Picture) SDL_DestroyTexture(sdl_.Picture);
    sdl_.Picture = SDL_CreateTexture(sdl_.Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     Shown(BackBuffer.Width), Shown(BackBuffer.Height));
    if (!sdl_.Picture) throw EError(std::string("Cannot open the editor's window: ") + SDL_GetError());
    uploaded_.reset();
    whole_ = true;
    Upload();
  }

  // Moves the animation on when a tick is due; returns whether the picture
  // changed.
  bool Tick() {
    const uint32_t now = SDL_GetTicks();
    if (paused_ || now - lastTick_ < kTickMs) return false;
    lastTick_ = now;
    CurrentMenu = session_.Menu();
    const bool drawn = AdvanceFrame();
    Upload();
    return drawn;
  }

  // How long until the next tick is due; a long while when paused.
  uint32_t UntilTick() const {
    if (paused_) return 250;
    const uint32_t since = SDL_GetTicks() - lastTick_;
    return since >= kTickMs ? 0 : kTickMs - since;
  }

  // Whether the panel is being typed in, whose cursor blinks.
  static bool Typing() { return ImGui::GetIO().WantTextInput; }

  // Draws the window; with a file named, its picture is written there too.
  // Where the window keeps its image, a frame draws and sends only what
  // changed: the parts of the picture drawn anew, where marks over it
  // appeared or went, and the panel.
  void Frame(const std::string& pictureFile = "") {
    Compose();
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    Panel();
    CloseQuestion();
    ImGui::Render();
    const SDL_Rect picture{0, 0, Shown(BackBuffer.Width), Shown(BackBuffer.Height)};
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_.Window, &w, &h);
    const SDL_Rect panel{picture.w, 0, std::max(0, w - picture.w), h};
    // A popup or the close question may lie over the picture; the frame
    // after it went draws the picture whole again.
    const bool panelOver = PanelDrawsLeftOf(picture.w);
    const std::vector<TMark> marks = Marks();
    std::vector<SDL_Rect> bounds = MarkBounds(marks);
    const bool whole = !sdl_.KeepsImage || whole_ || panelOver || panelOver_ || !pictureFile.empty();
    std::vector<SDL_Rect> sent;
    // Filled, not blended (the panel's drawing leaves blending on).
    SDL_SetRenderDrawBlendMode(sdl_.Renderer, SDL_BLENDMODE_NONE);
    if (whole) {
      // The picture covers its part of the window; the panel's background is
      // filled here, which the panel then does not blend over again; below
      // the picture lies grey.
      const SDL_Rect below{0, picture.h, picture.w, std::max(0, h - picture.h)};
      SDL_SetRenderDrawColor(sdl_.Renderer, 40, 40, 40, 255);
      SDL_RenderFillRect(sdl_.Renderer, &below);
      SDL_RenderCopy(sdl_.Renderer, sdl_.Picture, nullptr, &picture);
    } else {
      // Where the picture changed, and where a mark was or is now and the
      // other frame had none.
      sent = changed_;
      for (const SDL_Rect& m : bounds)
        if (std::none_of(marks_.begin(), marks_.end(), [&](const SDL_Rect& o) { return SameRect(m, o); }))
          sent.push_back(m);
      for (const SDL_Rect& o : marks_)
        if (std::none_of(bounds.begin(), bounds.end(), [&](const SDL_Rect& m) { return SameRect(m, o); }))
          sent.push_back(o);
      for (SDL_Rect& r : sent) {
        SDL_Rect inside{};
        r = SDL_IntersectRect(&r, &picture, &inside) ? inside : SDL_Rect{0, 0, 0, 0};
      }
      std::erase_if(sent, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
      // Many small parts go as the one rectangle that holds them.
      if (sent.size() > 16) {
        SDL_Rect all = sent[0];
        for (const SDL_Rect& r : sent) SDL_UnionRect(&all, &r, &all);
        sent.assign(1, all);
      }
      for (const SDL_Rect& r : sent) SDL_RenderCopy(sdl_.Renderer, sdl_.Picture, &r, &r);
    }
    // The marks are drawn whole over the picture: drawn again where they
    // were, they change nothing.
    SDL_RenderSetClipRect(sdl_.Renderer, &picture);
    DrawMarks(marks);
    SDL_RenderSetClipRect(sdl_.Renderer, nullptr);
    SetPanelColour(sdl_.Renderer);
    SDL_RenderFillRect(sdl_.Renderer, &panel);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    if (!pictureFile.empty()) WriteWindowPicture(sdl_.Renderer, pictureFile);
    if (whole) {
      SDL_RenderPresent(sdl_.Renderer);
    } else {
      sent.push_back(panel);
      SDL_RenderFlush(sdl_.Renderer);
      SDL_UpdateWindowSurfaceRects(sdl_.Window, sent.data(), static_cast<int>(sent.size()));
    }
    whole_ = false;
    panelOver_ = panelOver;
    marks_ = std::move(bounds);
    changed_.clear();
    UpdateTitle();
  }

private:
  TEditorSession& session_;
  TSdlWindow& sdl_;
  bool paused_ = false;
  bool capturingHotKey_ = false;  // the next key pressed becomes the hotkey
  // The picture shown at half its size (0), at its size (1), or enlarged 2x
  // or 3x: each menu pixel a square.
  int32_t zoom_ = 1;
  int32_t Num() const { return zoom_ == 0 ? 1 : zoom_; }
  int32_t Den() const { return zoom_ == 0 ? 2 : 1; }
  // Menu pixels as window pixels; a size at half takes the odd pixel.
  int32_t Shown(int32_t menuPixels) const { return (menuPixels * Num() + Den() - 1) / Den(); }
  int32_t At(int32_t menuPixel) const { return menuPixel * Num() / Den(); }
  uint32_t lastTick_ = 0;
  std::optional<uint32_t> uploaded_;  // the back buffer generation the texture holds whole
  std::vector<uint32_t> enlarged_;    // a part of the picture, enlarged or halved to be sent
  std::string title_;
  bool whole_ = true;              // the next frame draws and sends the whole window
  bool panelOver_ = false;         // the last frame's panel drew over the picture
  std::vector<SDL_Rect> changed_;  // parts of the picture sent to its texture since the last frame
  std::vector<SDL_Rect> marks_;    // where the last frame's groups of marks lay
  // The text field being typed in, and what it holds until Enter.
  std::optional<size_t> typing_;
  std::array<std::string, 2 * kMenuFieldCount> typed_;  // a widget's fields, then the menu's

  // A window pixel in menu pixels, rounded down also left of the picture.
  int32_t InMenu(int32_t windowPixel) const {
    const int32_t scaled = windowPixel * Den();
    return scaled >= 0 ? scaled / Num() : -((-scaled + Num() - 1) / Num());
  }

  static int ZoomStep(SDL_Keycode key) {
    if (key == SDLK_EQUALS || key == SDLK_PLUS || key == SDLK_KP_PLUS) return 1;
    if (key == SDLK_MINUS || key == SDLK_KP_MINUS) return -1;
    return 0;
  }

  // A key as the menu takes it for a hotkey: the control code a key gives
  // (Enter, Escape, Ctrl with a letter), else the character it types.
  // Returns whether the event was used.
  bool TakeHotKey(const SDL_Event& e) {
    uint8_t code = 0;
    if (e.type == SDL_KEYDOWN) {
      code = KeyDownCharacter(e.key.keysym.sym, e.key.keysym.mod);
      if (code == 0) return true;  // its text follows, if it types any
    } else if (e.type == SDL_TEXTINPUT) {
      const auto codePoints = Utf8ToCodePoints(e.text.text);
      if (!codePoints || codePoints->empty()) return true;
      code = UnicodeToWindows1252((*codePoints)[0]);
      if (code == 0) return true;
    } else {
      return false;
    }
    capturingHotKey_ = false;
    (void)session_.SetNumber(TMenuField::HotKey, code);
    return true;
  }

  // The picture as the session's changes leave it.
  void Compose() {
    CurrentMenu = session_.Menu();
    (void)RenderMenu();
    Upload();
  }

  // Sends the parts of the back buffer the last composition drew to the
  // picture's texture (all of it the first time) at the size shown:
  // enlarged, each menu pixel a square, or halved, so that a frame copies
  // the picture without scaling it.
  void Upload() {
    if (BackBuffer.Generation != uploaded_) {
      uploaded_ = BackBuffer.Generation;
      UploadPart({0, 0, BackBuffer.Width, BackBuffer.Height});
      return;
    }
    for (const TPixelRect& part : BackBuffer.Damage) UploadPart(part);
  }

  void UploadPart(const TPixelRect& part) {
    changed_.push_back({At(part.X), At(part.Y), Shown(part.X + part.W) - At(part.X),
                        Shown(part.Y + part.H) - At(part.Y)});
    const auto* bits = reinterpret_cast<const uint32_t*>(BackBuffer.Bits);
    const size_t first = static_cast<size_t>(part.Y) * BackBuffer.Width + part.X;
    if (zoom_ == 1) {
      const SDL_Rect rect{part.X, part.Y, part.W, part.H};
      SDL_UpdateTexture(sdl_.Picture, &rect, bits + first, BackBuffer.Width * 4);
      return;
    }
    if (zoom_ == 0) {
      UploadHalved(part);
      return;
    }
    const int32_t k = zoom_, w = part.W * k;
    enlarged_.resize(static_cast<size_t>(w) * part.H * k);
    for (int32_t y = 0; y < part.H; ++y) {
      const uint32_t* from = bits + first + static_cast<size_t>(y) * BackBuffer.Width;
      uint32_t* row = enlarged_.data() + static_cast<size_t>(y) * k * w;
      for (int32_t x = 0; x < part.W; ++x) std::fill_n(row + x * k, k, from[x]);
      for (int32_t copy = 1; copy < k; ++copy) std::copy_n(row, w, row + static_cast<size_t>(copy) * w);
    }
    const SDL_Rect rect{part.X * k, part.Y * k, w, part.H * k};
    SDL_UpdateTexture(sdl_.Picture, &rect, enlarged_.data(), w * 4);
  }

  // A part of the picture at half its size: each pixel shown is the mean of
  // the 2 x 2 it stands for (of those inside the picture).
  void UploadHalved(const TPixelRect& part) {
    const auto* bits = reinterpret_cast<const uint32_t*>(BackBuffer.Bits);
    const int32_t x0 = part.X / 2, y0 = part.Y / 2;
    const int32_t x1 = (part.X + part.W + 1) / 2, y1 = (part.Y + part.H + 1) / 2;
    const int32_t w = x1 - x0, h = y1 - y0;
    enlarged_.resize(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint32_t sum[3] = {0, 0, 0}, n = 0;
        for (int32_t dy = 0; dy < 2; ++dy)
          for (int32_t dx = 0; dx < 2; ++dx) {
            const int32_t sx = 2 * (x0 + x) + dx, sy = 2 * (y0 + y) + dy;
            if (sx >= BackBuffer.Width || sy >= BackBuffer.Height) continue;
            const uint32_t p = bits[static_cast<size_t>(sy) * BackBuffer.Width + sx];
            sum[0] += p & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += (p >> 16) & 0xFF;
            ++n;
          }
        enlarged_[static_cast<size_t>(y) * w + x] = (sum[2] / n) << 16 | (sum[1] / n) << 8 | (sum[0] / n);
      }
    const SDL_Rect rect{x0, y0, w, h};
    SDL_UpdateTexture(sdl_.Picture, &rect, enlarged_.data(), w * 4);
  }

  static bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  }

  // Whether the panel's drawing reaches left of its edge, over the picture.
  static bool PanelDrawsLeftOf(int32_t edge) {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return false;
    float least = 1e9f;
    for (int i = 0; i < data->CmdListsCount; ++i)
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) least = std::min(least, v.pos.x);
    return least < static_cast<float>(edge);
  }

  // A mark over the picture: a rectangle outlined or filled. The marks of
  // one thing (a guide, a flagged widget, the selection with its handles)
  // share a group.
  struct TMark {
    SDL_Rect Rect;
    SDL_Color Colour;
    bool Filled;
    int32_t Group;
  };

  // The marks in the order they are drawn: the snap guides, the frames of
  // the widgets the check has something to say about, and the selection
  // with its handles.
  std::vector<TMark> Marks() const {
    constexpr SDL_Color kGuide{255, 0, 200, 255}, kFlagged{255, 140, 0, 255}, kOutline{0, 200, 255, 255},
                        kHandle{255, 255, 255, 255}, kHandleEdge{0, 120, 200, 255};
    std::vector<TMark> marks;
    int32_t group = 0;
    const TSnapGuides& guides = session_.Guides();
    if (guides.X) marks.push_back({{At(*guides.X), 0, 1, Shown(session_.MenuHeight())}, kGuide, true, group++});
    if (guides.Y) marks.push_back({{0, At(*guides.Y), Shown(session_.MenuWidth()), 1}, kGuide, true, group++});
    for (const TDiagnostic& d : session_.Diagnostics()) {
      const int32_t w = session_.ConcernOf(d);
      if (w < 0) continue;
      const TEditRect c = session_.RectOf(w);
      marks.push_back({{At(c.X) - 1, At(c.Y) - 1, Shown(c.Width) + 2, Shown(c.Height) + 2}, kFlagged, false, group++});
    }
    if (session_.Selected() < 0) return marks;
    const TEditRect s = session_.RectOf(session_.Selected());
    marks.push_back({{At(s.X), At(s.Y), Shown(s.Width), Shown(s.Height)}, kOutline, false, group});
    for (const THandle& h : HandlesOf(s)) {
      const SDL_Rect box{At(h.X) - kHandleHalf, At(h.Y) - kHandleHalf, 2 * kHandleHalf + 1, 2 * kHandleHalf + 1};
      marks.push_back({box, kHandle, true, group});
      marks.push_back({box, kHandleEdge, false, group});
    }
    return marks;
  }

  // Where each group of marks lies.
  static std::vector<SDL_Rect> MarkBounds(const std::vector<TMark>& marks) {
    std::vector<SDL_Rect> bounds;
    for (size_t i = 0; i < marks.size(); ++i) {
      if (i == 0 || marks[i].Group != marks[i - 1].Group)
        bounds.push_back(marks[i].Rect);
      else
        SDL_UnionRect(&bounds.back(), &marks[i].Rect, &bounds.back());
    }
    return bounds;
  }

  void DrawMarks(const std::vector<TMark>& marks) {
    for (const TMark& m : marks) {
      SDL_SetRenderDrawColor(sdl_.Renderer, m.Colour.r, m.Colour.g, m.Colour.b, m.Colour.a);
      if (m.Filled)
        SDL_RenderFillRect(sdl_.Renderer, &m.Rect);
      else
        SDL_RenderDrawRect(sdl_.Renderer, &m.Rect);
    }
  }

  void UpdateTitle() {
    const std::string title = (session_.Unsaved() ? "*" : "") + session_.File(0).Shown + " - " +
                              Menus[static_cast<size_t>(session_.Menu())].Name + " - menushell editor";
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(sdl_.Window, title.c_str());
  }

  void NumberField(const char* label, TMenuField field, int32_t widget) {
    const TFieldPlace place = session_.Place(widget, field);
    if (place.Line == 0) return;
    int value = 0;
    if (!ParseNumber(place.Text, value)) {
      ImGui::Text("%s: %s", label, place.Text.c_str());
      return;
    }
    if (ImGui::InputInt(label, &value, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue))
      (void)session_.SetNumber(field, value);
  }

  // X, Y, Width and Height, dragged (or typed after a double click); the
  // picture follows the drag, which becomes one change when let go.
  void RectFields(int32_t widget) {
    const TEditRect r = session_.RectOf(widget);
    std::array<int, 4> values{r.X, r.Y, r.Width, r.Height};
    static constexpr const char* kLabels[] = {"X", "Y", "Width", "Height"};
    for (size_t i = 0; i < values.size(); ++i) {
      if (ImGui::DragInt(kLabels[i], &values[i], 0.25f, i < 2 ? -10000 : 1, 10000))
        session_.PreviewRect({values[0], values[1], values[2], values[3]});
      if (ImGui::IsItemDeactivated()) (void)session_.EndPreview();
    }
  }

  // How the Normal strip is cut: its frames, stepped through the counts
  // that divide it, the widget's width following.
  void FramesField(int32_t widget) {
    const TMenuWidget& w = Menus[static_cast<size_t>(session_.Menu())].Widgets[static_cast<size_t>(widget)];
    if (!CutIntoFrames(w.Kind) || !w.Normal) return;
    const int32_t frames = session_.Frames();
    if (frames == 0) {
      ImGui::TextColored(ImVec4(1.0f, 0.55f, 0.0f, 1.0f), "The width does not divide the %d px strip", w.Normal->Width);
      return;
    }
    if (ImGui::ArrowButton("##fewer", ImGuiDir_Left)) (void)session_.StepFrames(-1);
    ImGui::SameLine();
    if (ImGui::ArrowButton("##more", ImGuiDir_Right)) (void)session_.StepFrames(1);
    ImGui::SameLine();
    ImGui::Text("%d frame%s of the %d px strip", frames, frames == 1 ? "" : "s", w.Normal->Width);
  }

  void TextField(const char* label, TMenuField field, int32_t widget) {
    TypedText(label, static_cast<size_t>(field), session_.Place(widget, field),
              [&](const std::string& text) { (void)session_.SetText(field, text); });
  }

  void MenuTextField(const char* label, TMenuField field) {
    TypedText(label, kMenuFieldCount + static_cast<size_t>(field), session_.MenuPlace(field),
              [&](const std::string& text) { (void)session_.SetMenuText(field, text); });
  }

  // A text typed into a field takes effect with Enter; until then the field
  // shows what is typed, else what the file holds.
  template <typename Set>
  void TypedText(const char* label, size_t key, const TFieldPlace& place, Set set) {
    if (place.Line == 0) return;
    std::string& typed = typed_[key];
    if (typing_ != key) typed = place.Text;
    if (ImGui::InputText(label, &typed, ImGuiInputTextFlags_EnterReturnsTrue)) set(typed);
    if (ImGui::IsItemActive())
      typing_ = key;
    else if (typing_ == key)
      typing_.reset();
  }

  // A hotkey's code as the key that types it: a character, or the name of
  // a control key; empty for none (0) or what is not a code.
  static std::string HotKeyName(const std::string& text) {
    int code = 0;
    if (!ParseNumber(text, code) || code <= 0 || code > 255) return "";
    switch (code) {
      case 8: return "Backspace";
      case 9: return "Tab";
      case 13: return "Enter";
      case 27: return "Escape";
      case 32: return "Space";
      default: break;
    }
    if (code < 32) return "Ctrl+" + std::string(1, static_cast<char>('A' + code - 1));
    return "'" + Windows1252ToUtf8(std::string(1, static_cast<char>(code))) + "'";
  }

  static bool ParseNumber(const std::string& text, int& value) {
    try {
      size_t used = 0;
      value = std::stoi(text, &used);
      return used == text.size();
    } catch (const std::exception&) {
      return false;
    }
  }

  void Panel() {
    const auto width = static_cast<float>(kPanelWidth);
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(Shown(session_.MenuWidth())), 0));
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_.Window, &w, &h);
    ImGui::SetNextWindowSize(ImVec2(width, static_cast<float>(h)));
    // No border: it would be drawn over the picture's last column.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("Layout", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoTitleBar);
    ImGui::PopStyleVar();
    const int32_t menu = session_.Menu();
    if (ImGui::BeginCombo("Menu", Menus[static_cast<size_t>(menu)].Name.c_str())) {
      for (size_t i = 0; i < Menus.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(Menus[i].Name.c_str(), static_cast<int32_t>(i) == menu))
          session_.GoToMenu(static_cast<int32_t>(i));
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    if (ImGui::Button("< Previous menu")) session_.GoToMenu(menu - 1);
    ImGui::SameLine();
    if (ImGui::Button("Next menu >")) session_.GoToMenu(menu + 1);
    ImGui::SameLine();
    if (ImGui::Button("Add a menu")) (void)session_.AddMenu();
    if (ImGui::Button("Undo")) (void)session_.Undo();
    ImGui::SameLine();
    if (ImGui::Button("Redo")) (void)session_.Redo();
    ImGui::SameLine();
    if (ImGui::Button("Save")) (void)session_.Save();
    ImGui::SameLine();
    static constexpr TWidgetKind kKinds[] = {TWidgetKind::Button, TWidgetKind::Checkbox, TWidgetKind::Picture};
    ImGui::SetNextItemWidth(90);
    if (ImGui::BeginCombo("##kind", KindName(session_.NewKind))) {
      for (const TWidgetKind kind : kKinds)
        if (ImGui::Selectable(KindName(kind), kind == session_.NewKind)) session_.NewKind = kind;
      ImGui::EndCombo();
    }
    ImGui::SameLine();
    if (ImGui::Button("Add")) (void)session_.AddWidget(session_.NewKind);
    if (ImGui::Button("Add a caption")) (void)session_.AddCaption();
    if (!session_.Status().empty()) ImGui::TextWrapped("%s", session_.Status().c_str());
    if (session_.SaveRefused() && ImGui::Button("Reload from disk (drops the changes)")) (void)session_.Reload();
    Problems();
    if (ImGui::CollapsingHeader("This menu")) {
      ImGui::TextDisabled("%s, line %d", session_.File(0).Shown.c_str(), session_.MenuPlace(TMenuField::Name).Line);
      MenuTextField("Name", TMenuField::Name);
      MenuTextField("Background", TMenuField::Background);
      PictureChoice("##background",
                    [&](const std::string& name) { (void)session_.SetMenuText(TMenuField::Background, name); });
      MenuTextField("Check on", TMenuField::CheckOn);
      MenuTextField("Check off", TMenuField::CheckOff);
      MenuTextField("Entry command", TMenuField::EnterCommand);
    }
    ImGui::Separator();
    const int32_t widget = session_.Selected();
    if (widget < 0) {
      ImGui::TextWrapped("Click a widget, or press Tab, to select it.");
    } else {
      WidgetFields(widget);
    }
    ImGui::Separator();
    if (ImGui::CollapsingHeader("Keys"))
      ImGui::TextWrapped(
        "Click selects (Alt: the widget beneath), Tab walks. Drag to move, handles to resize (Alt: no "
        "snap). Arrows: 1 px, Shift: 10 px, Ctrl: resize. Alt+Up/Down: later/earlier. Insert adds (Add), Ctrl+D "
        "duplicates, Delete removes. PageUp/PageDown: menus, Ctrl+M adds one. Ctrl+Z undo, Ctrl+Y redo, "
        "Ctrl+S save, Ctrl+= / Ctrl+- zoom (half to 3x), Space pauses the animation.");
    ImGui::End();
  }

  // A list of the set's pictures beside an image field; the one picked is
  // named in the field.
  template <typename Use>
  void PictureChoice(const char* id, Use use) {
    ImGui::SameLine();
    ImGui::SetNextItemWidth(24);
    if (!ImGui::BeginCombo(id, "", ImGuiComboFlags_NoPreview)) return;
    const auto names = OsListFolder(".");
    for (const std::string& name : BackgroundCandidates(names.value_or(std::vector<std::string>{})))
      if (ImGui::Selectable(name.c_str())) use(name);
    ImGui::EndCombo();
  }

  // The command words and the menu names, offered for the command field.
  void CommandChoice() {
    if (session_.Place(session_.Selected(), TMenuField::Command).Line == 0) return;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(24);
    if (!ImGui::BeginCombo("##commands", "", ImGuiComboFlags_NoPreview)) return;
    const auto offer = [&](const std::string& text) {
      if (ImGui::Selectable(text.c_str())) (void)session_.SetText(TMenuField::Command, text);
    };
    for (const std::string& word : WidgetCommandWords()) offer(word);
    ImGui::Separator();
    for (const TMenus& menu : Menus) offer(menu.Name);
    ImGui::EndCombo();
  }

  // The check's findings for the shown menu, in a box of a few lines that
  // scrolls; a click on one selects the widget it concerns.
  void Problems() {
    const auto& found = session_.Diagnostics();
    const auto count = std::count_if(found.begin(), found.end(),
                                     [&](const TDiagnostic& d) { return session_.ConcernOf(d) != -2; });
    if (count == 0) return;
    ImGui::Separator();
    ImGui::Text("The check finds (%d):", static_cast<int>(count));
    ImGui::BeginChild("findings", ImVec2(0, 7 * ImGui::GetTextLineHeightWithSpacing()), false);
    int shown = 0;
    for (const TDiagnostic& d : found) {
      const int32_t concern = session_.ConcernOf(d);
      if (concern == -2) continue;
      ImGui::PushID(shown++);
      const std::string line = (concern >= 0 ? "widget " + std::to_string(concern) : std::string("the menu")) +
                               ", line " + std::to_string(d.Line) + ": " + d.Text;
      const bool selected = concern >= 0 && concern == session_.Selected();
      if (selected) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.55f, 0.0f, 1.0f));
      ImGui::TextWrapped("%s", line.c_str());
      if (selected) ImGui::PopStyleColor();
      if (ImGui::IsItemClicked() && concern >= 0) session_.Select(concern);
      ImGui::PopID();
    }
    ImGui::EndChild();
  }

  void WidgetFields(int32_t widget) {
    const TRecordPlace record = session_.RecordOf(widget);
    const TEditedFile& file = session_.File(record.File);
    const TMenuFileKind kind = file.Disk.Edit.Kind();
    ImGui::Text("Widget %d", widget);
    const std::string kindText = session_.Place(widget, TMenuField::Kind).Text;
    if (ImGui::BeginCombo("Kind", kindText.c_str())) {
      for (const TWidgetKind k : {TWidgetKind::Button, TWidgetKind::Checkbox, TWidgetKind::Picture,
                                  TWidgetKind::Scrollbar})
        if (ImGui::Selectable(KindName(k), kindText == KindName(k))) (void)session_.SetText(TMenuField::Kind, KindName(k));
      ImGui::EndCombo();
    }
    ImGui::TextWrapped("%s, line %d", file.Shown.c_str(), session_.Place(widget, TMenuField::Kind).Line);
    RectFields(widget);
    if (kind == TMenuFileKind::Script) FramesField(widget);
    const auto field = [&](const char* label, TMenuField f) {
      if (IsNumberField(kind, f))
        NumberField(label, f, widget);
      else
        TextField(label, f, widget);
    };
    if (kind == TMenuFileKind::Script) {
      field("Normal", TMenuField::Normal);
      PictureChoice("##normal", [&](const std::string& name) { (void)session_.SetText(TMenuField::Normal, name); });
      field("Hover", TMenuField::Hover);
      PictureChoice("##hover", [&](const std::string& name) { (void)session_.SetText(TMenuField::Hover, name); });
      field("Frame delay", TMenuField::FrameDelay);
      field("Tag", TMenuField::Tag);
    } else {
      field("Caption", TMenuField::Caption);
      field("Font", TMenuField::Font);
      field("Size", TMenuField::FontSize);
      field("Colour", TMenuField::FontColour);
      field("Backdrop", TMenuField::Backdrop);
    }
    field("Command", TMenuField::Command);
    CommandChoice();
    field("Hotkey", TMenuField::HotKey);
    if (const std::string key = HotKeyName(session_.Place(widget, TMenuField::HotKey).Text); !key.empty())
      ImGui::TextDisabled("The hotkey is %s", key.c_str());
    if (session_.Place(widget, TMenuField::HotKey).Line != 0) {
      if (ImGui::Button(capturingHotKey_ ? "Press the hotkey..." : "Set the hotkey by pressing it"))
        capturingHotKey_ = !capturingHotKey_;
    }
    if (ImGui::Button("Duplicate")) (void)session_.DuplicateSelected();
    ImGui::SameLine();
    if (ImGui::Button("Delete")) (void)session_.DeleteSelected();
    ImGui::SameLine();
    if (ImGui::Button("Earlier")) (void)session_.ReorderSelected(-1);
    ImGui::SameLine();
    if (ImGui::Button("Later")) (void)session_.ReorderSelected(1);
  }

  void CloseQuestion() {
    constexpr const char* kQuestion = "Unsaved changes";
    if (session_.CloseQuestionPending() && !ImGui::IsPopupOpen(kQuestion)) ImGui::OpenPopup(kQuestion);
    if (!ImGui::BeginPopupModal(kQuestion, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::Text("Save the changes before closing?");
    std::optional<TCloseAnswer> answer;
    if (ImGui::Button("Save")) answer = TCloseAnswer::Save;
    ImGui::SameLine();
    if (ImGui::Button("Discard")) answer = TCloseAnswer::Discard;
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) answer = TCloseAnswer::Cancel;
    if (answer) {
      session_.AnswerClose(*answer);
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
};

// Until the set loads: why it does not, with the check's findings, in the
// window where the editor will be; the set is loaded again whenever a file
// the load looked at (or the folder) changes, or the button asks.
class TNotLoaded {
public:
  TNotLoaded(TSdlWindow& sdl, TMediaProbe* probe) : sdl_(sdl), probe_(probe) {}

  // A load that failed with this error: said once per new reason.
  void Failed(const std::exception& e) {
    const auto* located = dynamic_cast<const ELocatedError*>(&e);
    std::string text = located && !located->File.empty()
                           ? FormatDiagnostic({located->File, located->Line, TSeverity::Error, e.what()})
                           : std::string(e.what());
    std::vector<TFileStamp> looked = TakeFileStamps();
    looked.push_back(StampFile("."));
    watch_.Reset(looked);
    if (text == failure_) return;
    failure_ = std::move(text);
    WriteStderrLine(failure_);
    findings_.clear();
    if (!probe_) return;
    try {
      for (const TDiagnostic& d : CheckMenuSet(*probe_)) findings_.push_back(FormatDiagnostic(d));
    } catch (const std::exception&) {
      // The failure above says enough.
    }
    (void)TakeFileStamps();
  }

  // Whether to load again: a file changed, or the button was pressed.
  bool LoadAgain() {
    if (again_) {
      again_ = false;
      return true;
    }
    const uint32_t now = SDL_GetTicks();
    if (now - lastLook_ < 500) return false;
    lastLook_ = now;
    return watch_.Changed();
  }

  void Frame(const std::string& pictureFile = "") {
    ClearToPanel(sdl_.Renderer);
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_.Window, &w, &h);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(w), static_cast<float>(h)));
    ImGui::Begin("Not loaded", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoTitleBar);
    ImGui::TextColored(ImVec4(1.0f, 0.55f, 0.0f, 1.0f), "The menu set does not load, so there is nothing to edit yet:");
    ImGui::TextWrapped("%s", failure_.c_str());
    if (!findings_.empty()) {
      ImGui::Separator();
      ImGui::Text("The check finds:");
      for (const std::string& line : findings_) ImGui::TextWrapped("%s", line.c_str());
    }
    ImGui::Separator();
    ImGui::TextWrapped("Mend the files in a text editor: the set is loaded again as soon as they change.");
    if (ImGui::Button("Load again")) again_ = true;
    ImGui::End();
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    if (!pictureFile.empty()) WriteWindowPicture(sdl_.Renderer, pictureFile);
    SDL_RenderPresent(sdl_.Renderer);
  }

private:
  TSdlWindow& sdl_;
  TMediaProbe* probe_;
  std::string failure_;
  std::vector<std::string> findings_;
  TFileWatch watch_;
  uint32_t lastLook_ = 0;
  bool again_ = false;
};

// The panel's text in the system's sans-serif face, with the Latin, Greek
// and Cyrillic letters captions and names are written in; ImGui's own font
// (ASCII only) where there is none.
void UsePanelFont() {
  static const ImWchar kRanges[] = {
      0x0020, 0x024F,  // Latin, with its supplement and extensions
      0x0370, 0x03FF,  // Greek
      0x0400, 0x052F,  // Cyrillic
      0x2000, 0x206F,  // punctuation: dashes, quotes, the ellipsis
      0x20AC, 0x20AC,  // the euro sign
      0x25CC, 0x25CC,  // the dotted circle a lone mark is shown on
      0,
  };
#ifdef _WIN32
  const char* face = "Segoe UI";
#else
  const char* face = "DejaVu Sans";
#endif
  const auto file = MatchFace(face, false);
  if (!file) return;
  ImGuiIO& io = ImGui::GetIO();
  ImFontConfig config;
  config.FontNo = file->Index;
  constexpr float kSize = 15.0f;
  if (file->Bytes) {
    // The atlas reads the bytes while it is built; they stay with the face.
    static std::shared_ptr<const std::string> kept;
    kept = file->Bytes;
    config.FontDataOwnedByAtlas = false;
    io.Fonts->AddFontFromMemoryTTF(const_cast<char*>(kept->data()), static_cast<int>(kept->size()), kSize,
                                   &config, kRanges);
  } else {
    io.Fonts->AddFontFromFileTTF(file->Path.c_str(), kSize, &config, kRanges);
  }
}

// The display's refresh interval in ms (60 Hz where it does not say).
uint32_t RefreshInterval(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : 60;
  return static_cast<uint32_t>(std::max(1, 1000 / hz));
}

bool IsInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION: case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT: return true;
    default: return false;
  }
}

// How long input waited to be shown: from an event's arrival to the end of
// the frame presented after it, told with --exit-after-frames.
class TInputDelays {
public:
  void Arrived(uint32_t timestamp) {
    if (!oldest_) oldest_ = timestamp;
  }
  void Presented() {
    if (!oldest_) return;
    delays_.push_back(SDL_GetTicks() - *oldest_);
    oldest_.reset();
  }
  void Tell() const {
    if (delays_.empty()) return;
    std::vector<uint32_t> sorted = delays_;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](size_t percent) { return sorted[(sorted.size() - 1) * percent / 100]; };
    WriteStderrLine("input shown " + std::to_string(at(50)) + " ms after it came (median; 95th percentile " +
                    std::to_string(at(95)) + " ms, longest " + std::to_string(sorted.back()) + " ms, " +
                    std::to_string(sorted.size()) + " frames)");
  }

private:
  std::optional<uint32_t> oldest_;
  std::vector<uint32_t> delays_;
};

}  // namespace

int RunEditor(const TEditorRun& run, TMediaProbe* probe) {
  const auto began = std::chrono::steady_clock::now();
  const bool picture = !run.Screenshot.empty();
  // A picture of the window needs no screen.
  if (picture) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  ForgiveGoneWindowsBeforeVideo();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw EError(std::string("Cannot open the editor's window: ") + SDL_GetError());
  ForgiveGoneWindowsFromNowOn(SDL_GetCurrentVideoDriver());
  TSdlWindow sdl;
  sdl.Window = SDL_CreateWindow("menushell editor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                640 + kPanelWidth, kMinHeight, SDL_WINDOW_SHOWN);
  // As the menu's own window draws: where the window system keeps an image
  // of the window (X11, Windows), the software renderer draws into it and
  // only that image is sent, with no GL library loaded (which would only
  // stand in for a GPU in software where there is none); elsewhere (Wayland)
  // an accelerated renderer draws, in step with the display. A driver that
  // shows nothing (offscreen, dummy) has no GPU to use either. SDL is not to
  // stand in for the window's image with a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool ownImage = driver && SDL_strcasecmp(driver, "wayland") != 0;
  if (sdl.Window && !ownImage) sdl.Renderer = SDL_CreateRenderer(sdl.Window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (sdl.Window && !sdl.Renderer) {
    sdl.Renderer = SDL_CreateRenderer(sdl.Window, -1, SDL_RENDERER_SOFTWARE);
    sdl.KeepsImage = ownImage && sdl.Renderer;
  }
  if (!sdl.Renderer) throw EError(std::string("Cannot open the editor's window: ") + SDL_GetError());

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the menu set
  ImGui::StyleColorsDark();
  MakeOpaque(ImGui::GetStyle());
  UsePanelFont();
  ImGui_ImplSDL2_InitForSDLRenderer(sdl.Window);
  ImGui_ImplSDLRenderer_Init(sdl.Renderer);
  struct TImGuiEnd {
    ~TImGuiEnd() {
      ImGui_ImplSDLRenderer_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext();
    }
  } imguiEnd;

  long frames = 0;
  const auto enough = [&] { return run.ExitAfterFrames > 0 && ++frames >= run.ExitAfterFrames; };
  bool firstTold = false;
  const auto tellFirstFrame = [&] {
    if (run.ExitAfterFrames <= 0 || firstTold) return;
    firstTold = true;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    WriteStderrLine("first frame presented " + std::to_string(ms.count()) + " ms after the editor began");
  };

  // The set, loaded when it can be.
  std::optional<int32_t> start;
  std::string startNote;
  TNotLoaded notLoaded(sdl, probe);
  (void)TakeFileStamps();
  for (bool first = true;; first = false) {
    if (first || notLoaded.LoadAgain()) {
      try {
        TEditStart loading(run.Menu);
        start = loading.Run();
        startNote = loading.Note;
        (void)TakeFileStamps();
        break;
      } catch (const std::exception& e) {
        notLoaded.Failed(e);
      }
    }
    if (picture) break;
    SDL_Event e;
    bool quit = false;
    if (SDL_WaitEventTimeout(&e, 100)) do {
        ImGui_ImplSDL2_ProcessEvent(&e);
        quit = quit || e.type == SDL_QUIT;
      } while (SDL_PollEvent(&e));
    notLoaded.Frame();
    tellFirstFrame();
    if (quit || enough()) return 1;
  }
  if (!start) {
    // ImGui lays out its windows in the first frames.
    for (int i = 0; i < 3; ++i) notLoaded.Frame();
    notLoaded.Frame(run.Screenshot);
    return 1;
  }

  TEditorSession session(Menus, *start, BackBuffer.Width, BackBuffer.Height);
  session.UseChecker(probe);
  if (!startNote.empty()) session.Say(startNote);
  if (run.Select >= 0) session.Select(run.Select);
  SDL_SetWindowSize(sdl.Window, BackBuffer.Width + kPanelWidth, std::max(BackBuffer.Height, kMinHeight));
  TEditorWindow window(session, sdl);
  // A menu that does not fit the screen beside the panel is shown at half
  // its size (the panel's own least height is no reason to).
  SDL_Rect usable{};
  if (!picture && SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(sdl.Window)), &usable) == 0 &&
      usable.w > 0 && usable.h > 0 &&
      (BackBuffer.Width + kPanelWidth > usable.w || BackBuffer.Height > usable.h))
    window.Zoom(0);
  if (picture) {
    // The animation as far as the ticks take it, then still; ImGui lays out
    // its windows in the first frames.
    CurrentMenu = session.Menu();
    for (long i = 1; i < run.Ticks; ++i) (void)AdvanceFrame();
    window.MakePicture();
    window.Pause();
    for (int i = 0; i < 3; ++i) window.Frame();
    window.Frame(run.Screenshot);
    return 0;
  }
  window.MakePicture();
  // A frame is drawn when something happened or the picture changed, no
  // more often than the display refreshes, and a couple more after input,
  // which the panel shows a frame late (hover, focus).
  const uint32_t refreshMs = RefreshInterval(sdl.Window);
  TInputDelays delays;
  uint32_t lastFrame = 0;
  int owed = 1;  // frames still to draw
  const uint32_t loopBegan = SDL_GetTicks();
  while (!session.Closing()) {
    uint32_t wait = window.UntilTick();
    if (owed > 0) {
      const uint32_t since = SDL_GetTicks() - lastFrame;
      wait = std::min(wait, since >= refreshMs ? 0 : refreshMs - since);
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(wait))) {
      do {
        if (IsInput(e)) delays.Arrived(e.common.timestamp);
        window.Handle(e);
      } while (SDL_PollEvent(&e));
      owed = 3;
    }
    if (window.Tick() || TEditorWindow::Typing()) owed = std::max(owed, 1);
    // What the files opened were like matters to a watch, which the editor
    // does not keep.
    if (PendingFileStamps() > 0) (void)TakeFileStamps();
    if (owed > 0 && SDL_GetTicks() - lastFrame >= refreshMs) {
      // Paced from their starts, frames keep to the refresh rate.
      lastFrame = SDL_GetTicks();
      window.Frame();
      --owed;
      delays.Presented();
      tellFirstFrame();
    }
    // Measured runs close after as many ticks' time as asked.
    if (run.ExitAfterFrames > 0 && (SDL_GetTicks() - loopBegan) / kTickMs >= static_cast<uint32_t>(run.ExitAfterFrames) &&
        !session.CloseQuestionPending())
      (void)session.RequestClose();
  }
  if (run.ExitAfterFrames > 0) delays.Tell();
  return 0;
}
