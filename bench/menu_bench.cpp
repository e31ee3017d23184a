// Composition and loading speed. A tick's step with no pointer over the
// menu, composed in full, or a tick of a menu that stands still but for one
// widget, is set beside one memcpy of the back buffer, the floor for touching
// every pixel once; a load of UTF-8 data files beside the same text in
// Windows-1252.
#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/check_probe.h"
#include "back_buffer/back_buffer.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "formats/codepage.h"
#include "menu/check.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "menu/renderer.h"
#include "menu/tick.h"
#include "os/os.h"
#include "os/image_file.h"
#include "os/paths.h"

namespace {

TBitmapPtr Strip(int frameWidth, int height, int frames, uint32_t color) {
  return std::make_shared<TBitmap>(frameWidth * frames, height, color);
}

TMenuWidget Widget(const char* kind, int x, int y, int w, int h, int frames) {
  TMenuWidget widget;
  widget.Kind = KindOf(kind);
  widget.X = x;
  widget.Y = y;
  widget.Width = w;
  widget.Height = h;
  widget.Normal = Strip(w, h, frames, 0x204060);
  widget.Hover = Strip(w, h, frames, 0x6080A0);
  widget.FrameDelay = 2;
  return widget;
}

// A menu like the demo's: background, four animated buttons, a checkbox,
// a scrollbar, a picture and six captions.
void BuildDemoLikeMenu() {
  FreeMenus();
  CreateBackBuffer(640, 480);
  TMenus& menu = Menus.emplace_back();
  menu.Background = std::make_shared<TBitmap>(640, 480, 0x101830);
  menu.CheckOn = std::make_shared<TBitmap>(20, 20, 0x40FF40);
  menu.CheckOff = std::make_shared<TBitmap>(20, 20, 0x404040);
  for (int i = 0; i < 4; ++i) menu.Widgets.push_back(Widget("button", 220, 150 + i * 60, 200, 44, 10));
  menu.Widgets.push_back(Widget("checkbox", 60, 420, 24, 24, 1));
  TMenuWidget bar = Widget("scrollbar", 300, 420, 240, 20, 1);
  bar.Normal = std::make_shared<TBitmap>(60, 20, 0x808080);
  bar.Hover = bar.Normal;
  menu.Widgets.push_back(bar);
  menu.Widgets.push_back(Widget("picture", 270, 30, 100, 100, 12));
  for (int i = 0; i < 6; ++i) menu.Widgets.push_back(Widget("picture", 230, 160 + i * 40, 180, 24, 1));
  CurrentMenu = 0;
  RunState = kRunMenu;
}

void BuildLargeMenu() {
  FreeMenus();
  CreateBackBuffer(1920, 1080);
  TMenus& menu = Menus.emplace_back();
  menu.Background = std::make_shared<TBitmap>(1920, 1080, 0x101830);
  for (int i = 0; i < 300; ++i) {
    menu.Widgets.push_back(Widget(i % 3 == 0 ? "picture" : "button", (i % 20) * 95, (i / 20) * 70,
                                  90, 64, 8));
  }
  CurrentMenu = 0;
  RunState = kRunMenu;
}

void RunRender(benchmark::State& state) {
  int64_t written = 0;
  for (auto _ : state) {
    ForgetRenderedFrame();  // a full composition every time
    StepMenu(kPointerAway, kPointerAway);
    written += LastRenderWork().Written;
    benchmark::DoNotOptimize(BackBuffer.Bits);
  }
  state.SetBytesProcessed(state.iterations() * BackBuffer.Width * BackBuffer.Height * 4);
  state.counters["pixels_written"] =
      benchmark::Counter(static_cast<double>(written), benchmark::Counter::kAvgIterations);
}

void BM_RenderMenu_Demo640x480(benchmark::State& state) {
  BuildDemoLikeMenu();
  RunRender(state);
}
BENCHMARK(BM_RenderMenu_Demo640x480);

// The same menu with anti-aliased buttons: every button strip has alpha,
// opaque inside and half covering on a two-pixel rim.
void BM_RenderMenu_Demo640x480_AlphaButtons(benchmark::State& state) {
  BuildDemoLikeMenu();
  for (TMenuWidget& w : Menus[0].Widgets) {
    if (w.Kind != TWidgetKind::Button) continue;
    for (TBitmapPtr* strip : {&w.Normal, &w.Hover}) {
      auto glass = std::make_shared<TBitmap>(**strip);
      glass->Alpha = true;
      for (int y = 0; y < glass->Height; ++y)
        for (int x = 0; x < glass->Width; ++x) {
          const int fx = x % w.Width;
          const bool rim = fx < 2 || fx >= w.Width - 2 || y < 2 || y >= glass->Height - 2;
          glass->Row(y)[x] |= (rim ? 0x80u : 0xFFu) << 24;
        }
      *strip = glass;
    }
  }
  RunRender(state);
}
BENCHMARK(BM_RenderMenu_Demo640x480_AlphaButtons);

void BM_RenderMenu_1920x1080_300Widgets(benchmark::State& state) {
  BuildLargeMenu();
  RunRender(state);
}
BENCHMARK(BM_RenderMenu_1920x1080_300Widgets);

// Ticks of the 300 widgets standing still, or with one of them animated:
// every tick it shows the next of its frames, each of another colour.
void BM_RenderMenu_1920x1080_300Widgets_Ticks(benchmark::State& state) {
  BuildLargeMenu();
  for (TMenuWidget& w : Menus[0].Widgets) {
    w.Normal = w.Hover = Strip(w.Width, w.Height, 1, 0x204060);
  }
  if (state.range(0) > 0) {
    TMenuWidget& w = Menus[0].Widgets[150];
    constexpr int kFrames = 8;
    w.Normal = w.Hover = Strip(w.Width, w.Height, kFrames, 0);
    for (int y = 0; y < w.Height; ++y)
      for (int x = 0; x < w.Width * kFrames; ++x)
        w.Normal->Row(y)[x] = 0x102030u * static_cast<uint32_t>(1 + x / w.Width);
    w.FrameDelay = 1;
  }
  AdvanceFrame();  // the whole picture, once
  int64_t written = 0;
  for (auto _ : state) {
    AdvanceFrame();
    written += LastRenderWork().Written;
    benchmark::DoNotOptimize(BackBuffer.Bits);
  }
  state.counters["pixels_written"] =
      benchmark::Counter(static_cast<double>(written), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderMenu_1920x1080_300Widgets_Ticks)->ArgName("animated")->Arg(0)->Arg(1);

void BM_MemcpyBackBuffer(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1)) * 4;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyBackBuffer)->Args({640, 480})->Args({1920, 1080});

// A menu set of 100 menus, 20 image widgets and 2 text widgets each; the
// 2,000 image widgets name `distinctStrips` different strip files. The set
// is one a check finds nothing wrong with.
std::filesystem::path WriteLargeMenuSet(int distinctStrips) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("menushell_bench_" + std::to_string(OsProcessId()));
  fs::create_directories(dir / "data");
  auto writeBmp = [&](const std::string& name, int w, int h) {
    WriteBmp((dir / name).string(), TBitmap(w, h, 0x404040));
  };
  writeBmp("bg.bmp", 640, 480);
  for (int i = 0; i < distinctStrips; ++i) writeBmp("strip" + std::to_string(i) + ".bmp", 320, 40);
  std::ofstream script(dir / "menus.dat", std::ios::binary);
  script << "100\r\n";
  for (int m = 0; m < 100; ++m) {
    const std::string name = m == 0 ? "MainMenu" : "Menu" + std::to_string(m);
    script << name << "\r\nbg.bmp\r\n\r\n\r\n\r\n20\r\n";
    for (int i = 0; i < 20; ++i) {
      const std::string strip = "strip" + std::to_string((m * 20 + i) % distinctStrips) + ".bmp";
      script << "picture\r\n" << (i * 28) << "\r\n10\r\n80\r\n40\r\n" << strip << "\r\n"
             << strip << "\r\n3\r\n\r\n0\r\n";
    }
    std::ofstream mn(dir / "data" / (name + ".mn"), std::ios::binary);
    // One caption goes back to the main menu, the other on to the next menu.
    const std::string next = m == 99 ? "MainMenu" : "Menu" + std::to_string(m + 1);
    for (int t = 0; t < 2; ++t) {
      mn << "button\r\n" << (100 + t * 200) << "\r\n400\r\n180\r\n30\r\nTransparent\r\nArial\r\n"
         << "14\r\nclWhite\r\nCaption " << t << "\r\n" << (t == 0 ? "MainMenu" : next)
         << "\r\n0\r\n\r\n";
    }
  }
  return dir;
}

// Loads the menu set in `dir` (removed afterwards) once per iteration.
void TimeLoads(benchmark::State& state, const std::filesystem::path& dir) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  Config.MenuFileName = "menus.dat";
  for (auto _ : state) {
    LoadMenus();
    benchmark::DoNotOptimize(Menus.data());
    FreeMenus();
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}

void BM_LoadMenus_100Menus(benchmark::State& state) {
  TimeLoads(state, WriteLargeMenuSet(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadMenus_100Menus)->ArgName("distinct_strips")->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond);

// `menushell --check` on the same set: config.cfg, the same load with its
// lines kept, and the warnings pass with the real music and font probes.
void BM_CheckMenuSet_100Menus(benchmark::State& state) {
  const auto dir = WriteLargeMenuSet(static_cast<int>(state.range(0)));
  const auto previous = std::filesystem::current_path();
  const std::string previousExeDir = ExeDir();
  std::filesystem::current_path(dir);
  SetExeDir(dir.string());
  TCheckProbe probe;
  for (auto _ : state) {
    const std::vector<TDiagnostic> found = CheckMenuSet(probe);
    if (!found.empty()) state.SkipWithError(FormatDiagnostic(found.front()).c_str());
    benchmark::DoNotOptimize(found.data());
  }
  SetExeDir(previousExeDir);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CheckMenuSet_100Menus)->ArgName("distinct_strips")->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond);

// The two ways a data file can hold its text.
enum TEncoding : int64_t { kWindows1252 = 0, kUtf8WithMark = 1 };

const char* EncodingName(int64_t encoding) {
  return encoding == kUtf8WithMark ? "UTF-8 with mark" : "Windows-1252";
}

// A file's bytes in the encoding asked for, the text unchanged; text the
// code page cannot hold stays UTF-8 with its mark.
std::string Encoded(const std::string& bytes, int64_t encoding) {
  const bool marked = StartsWithUtf8Mark(bytes);
  if (encoding == kUtf8WithMark) {
    return marked ? bytes : std::string(kUtf8Mark) + Windows1252ToUtf8(bytes);
  }
  if (!marked) return bytes;
  const std::optional<std::string> narrow = Utf8ToWindows1252(std::string_view(bytes).substr(kUtf8Mark.size()));
  return narrow ? *narrow : bytes;
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path BenchFolder(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("menushell_bench_" + name + "_" + std::to_string(OsProcessId()));
}

// A copy of the bundled demo whose menu script and caption files are all in
// one encoding. The Greek page's captions, and the Options caption that
// names it, have no Windows-1252 form and stay UTF-8 in both copies, so the
// two differ only in how the same Latin text is read.
std::filesystem::path CopyDemo(int64_t encoding) {
  namespace fs = std::filesystem;
  const fs::path dir = BenchFolder(std::string("demo") + (encoding == kUtf8WithMark ? "_utf8" : "_cp1252"));
  fs::remove_all(dir);
  fs::copy(MENUSHELL_DEMO_DIR, dir, fs::copy_options::recursive);
  std::vector<fs::path> texts = {dir / "menus.dat"};
  for (const auto& entry : fs::directory_iterator(dir / "data")) texts.push_back(entry.path());
  for (const fs::path& file : texts) WriteFileBytes(file, Encoded(ReadFileBytes(file), encoding));
  return dir;
}

// 200 captions over 10 menus, each a line or two of Latin text with the
// accents, signs and dashes Windows-1252 has, in one encoding.
std::filesystem::path WriteCaptionSet(int64_t encoding) {
  namespace fs = std::filesystem;
  const fs::path dir = BenchFolder(std::string("captions") + (encoding == kUtf8WithMark ? "_utf8" : "_cp1252"));
  fs::create_directories(dir / "data");
  WriteBmp((dir / "bg.bmp").string(), TBitmap(640, 480, 0x202040));
  std::string script = "10\r\n";
  for (int m = 0; m < 10; ++m) {
    const std::string name = m == 0 ? "MainMenu" : "Menu" + std::to_string(m);
    script += name + "\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\n";
    std::string mn;
    for (int t = 0; t < 20; ++t) {
      const std::string caption =
          "Caf\xE9 cr\xE8me br\xFBl\xE9" "e \x96 " + std::to_string(m * 20 + t) +
          " \xDC" "ber Gr\xF6\xDF" "e, jalape\xF1o \xB7 12 \x80 \x93" "d\xE9j\xE0 vu\x94";
      const std::string next = m == 9 ? "MainMenu" : "Menu" + std::to_string(m + 1);
      mn += "button\r\n" + std::to_string(10 + (t % 2) * 320) + "\r\n" + std::to_string(10 + (t / 2) * 46) +
            "\r\n300\r\n44\r\nTransparent\r\nArial\r\n12\r\nclWhite\r\n" + caption + "\r\n" +
            (t == 0 ? next : "MainMenu") + "\r\n0\r\n\r\n";
    }
    WriteFileBytes(dir / "data" / (name + ".mn"), Encoded(mn, encoding));
  }
  WriteFileBytes(dir / "menus.dat", Encoded(script, encoding));
  return dir;
}

// The same 200 captions, each of about fifty characters, in UTF-8: Latin,
// or in turn Arabic, Hebrew, Devanagari, Chinese and Thai, which the face
// (Arial) mostly lacks, so their letters come from fallback fonts and every
// line is composed, shaped and broken by the line-breaking rules.
std::filesystem::path WriteScriptCaptionSet(bool scripts) {
  namespace fs = std::filesystem;
  const fs::path dir = BenchFolder(std::string("scripts") + (scripts ? "_five" : "_latin"));
  fs::create_directories(dir / "data");
  WriteBmp((dir / "bg.bmp").string(), TBitmap(640, 480, 0x202040));
  const char* const lines[] = {
      "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85 \xD9\x81\xD9\x8A "
      "\xD8\xA7\xD9\x84\xD9\x85\xD8\xAA\xD8\xAD\xD9\x81 \xD9\x88\xD8\xA7\xD9\x84\xD8\xAD\xD8\xAF"
      "\xD9\x8A\xD9\x82\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x83\xD8\xA8\xD9\x8A\xD8\xB1\xD8\xA9",
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D, \xD7\x91\xD7\xA8\xD7\x95"
      "\xD7\x9B\xD7\x99\xD7\x9D \xD7\x94\xD7\x91\xD7\x90\xD7\x99\xD7\x9D \xD7\x9C\xD7\x9E\xD7\xA9"
      "\xD7\x97\xD7\xA7 (12)",
      "\xE0\xA4\x95\xE0\xA5\x83\xE0\xA4\xAA\xE0\xA4\xAF\xE0\xA4\xBE \xE0\xA4\x96\xE0\xA5\x87\xE0"
      "\xA4\xB2 \xE0\xA4\xB6\xE0\xA5\x81\xE0\xA4\xB0\xE0\xA5\x82 \xE0\xA4\x95\xE0\xA4\xB0\xE0\xA5"
      "\x87\xE0\xA4\x82 \xE0\xA4\xAA\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xB0\xE0\xA4\x82"
      "\xE0\xA4\xAD",
      "\xE6\xAC\xA2\xE8\xBF\x8E\xE6\x9D\xA5\xE5\x88\xB0\xE6\x88\x91\xE4\xBB\xAC\xE7\x9A\x84\xE6"
      "\xB8\xB8\xE6\x88\x8F\xE4\xB8\xAD\xE5\xBF\x83\xEF\xBC\x8C\xE8\xAF\xB7\xE6\x8A\x95\xE5\xB8"
      "\x81\xE5\x90\x8E\xE6\x8C\x89\xE5\xBC\x80\xE5\xA7\x8B\xE9\x94\xAE\xE3\x80\x82",
      "\xE0\xB8\x8B\xE0\xB8\xB7\xE0\xB9\x89\xE0\xB8\xAD\xE0\xB8\x95\xE0\xB8\xB1\xE0\xB9\x8B\xE0"
      "\xB8\xA7\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88\xE0\xB8\x99\xE0\xB8\xB5\xE0\xB9\x88 \xE0\xB8"
      "\x81\xE0\xB8\xA3\xE0\xB8\xB8\xE0\xB8\x93\xE0\xB8\xB2\xE0\xB9\x83\xE0\xB8\xAA\xE0\xB9\x88"
      "\xE0\xB9\x80\xE0\xB8\xAB\xE0\xB8\xA3\xE0\xB8\xB5\xE0\xB8\xA2\xE0\xB8\x8D",
  };
  std::string script = "10\r\n";
  for (int m = 0; m < 10; ++m) {
    const std::string name = m == 0 ? "MainMenu" : "Menu" + std::to_string(m);
    script += name + "\r\nbg.bmp\r\n\r\n\r\n\r\n0\r\n";
    std::string mn = std::string(kUtf8Mark);
    for (int t = 0; t < 20; ++t) {
      const std::string caption =
          scripts ? std::string(lines[(m * 20 + t) % 5]) + " " + std::to_string(m * 20 + t)
                  : "Welcome to the museum and the great garden, hall " + std::to_string(m * 20 + t);
      const std::string next = m == 9 ? "MainMenu" : "Menu" + std::to_string(m + 1);
      mn += "button\r\n" + std::to_string(10 + (t % 2) * 320) + "\r\n" + std::to_string(10 + (t / 2) * 46) +
            "\r\n300\r\n44\r\nTransparent\r\nArial\r\n12\r\nclWhite\r\n" + caption + "\r\n" +
            (t == 0 ? next : "MainMenu") + "\r\n0\r\n\r\n";
    }
    WriteFileBytes(dir / "data" / (name + ".mn"), mn);
  }
  WriteFileBytes(dir / "menus.dat", script);
  return dir;
}

void LoadFrom(benchmark::State& state, const std::filesystem::path& dir) {
  state.SetLabel(EncodingName(state.range(0)));
  TimeLoads(state, dir);
}

void BM_LoadMenus_Demo(benchmark::State& state) { LoadFrom(state, CopyDemo(state.range(0))); }
BENCHMARK(BM_LoadMenus_Demo)->ArgName("utf8")->Arg(kWindows1252)->Arg(kUtf8WithMark)->Unit(benchmark::kMillisecond);

void BM_LoadMenus_200Captions(benchmark::State& state) { LoadFrom(state, WriteCaptionSet(state.range(0))); }
BENCHMARK(BM_LoadMenus_200Captions)->ArgName("utf8")->Arg(kWindows1252)->Arg(kUtf8WithMark)->Unit(benchmark::kMillisecond);

void BM_LoadMenus_200CaptionsInScripts(benchmark::State& state) {
  state.SetLabel(state.range(0) ? "Arabic, Hebrew, Devanagari, Chinese, Thai" : "Latin");
  TimeLoads(state, WriteScriptCaptionSet(state.range(0) != 0));
}
BENCHMARK(BM_LoadMenus_200CaptionsInScripts)->ArgName("scripts")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
