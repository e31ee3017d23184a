// sway and cage started headless as the compositor user, the binary in them,
// grim reading their output, and the virtual pointer and keyboard client.
#include "window/wayland_session.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/input-event-codes.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "window/x_session.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace fs = std::filesystem;

namespace window_test {

unsigned CompositorUser() { return geteuid() == 0 ? 65534u : geteuid(); }

namespace {

using Clock = std::chrono::steady_clock;

// Compositors start in well under a second on an idle machine.
constexpr std::chrono::seconds kStartDeadline{20};

// In the forked child: from root to the compositor user, for good; any
// other user is the compositor user already.
void BecomeCompositorUser() {
  if (geteuid() != 0) return;
  const unsigned user = CompositorUser();
  if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
      setresuid(user, user, user) != 0)
    _exit(126);
}

// In the forked child: an environment of the session's own, so nothing of
// the test's (its DISPLAY, its offscreen video driver) leaks in.
void SetCompositorEnvironment(const TCompositorFolders& folders) {
  clearenv();
  setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
  setenv("XDG_RUNTIME_DIR", folders.Runtime().c_str(), 1);
  setenv("HOME", folders.Home().c_str(), 1);
  setenv("WLR_BACKENDS", "headless", 1);
  setenv("WLR_RENDERER", "pixman", 1);
  setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The compositor draws the pointer into the output that grim reads: all
  // its cursors, the compositor's and the clients', are see-through.
  setenv("XCURSOR_PATH", folders.Cursors().c_str(), 1);
  setenv("XCURSOR_THEME", "default", 1);
  setenv("XCURSOR_SIZE", "24", 1);
}

// An Xcursor file of one 1 x 1 image that is fully transparent.
std::string BlankCursor() {
  std::string bytes;
  const auto put = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  constexpr uint32_t kImage = 0xFFFD0002, kSize = 24;
  put(0x72756358);  // "Xcur"
  put(16);          // header size
  put(0x10000);     // version
  put(1);           // one table entry
  put(kImage);
  put(kSize);
  put(28);  // where the image starts: after the header and the table
  put(36);  // image header size
  put(kImage);
  put(kSize);
  put(1);  // version
  put(1);  // width
  put(1);  // height
  put(0);  // hot spot x
  put(0);  // hot spot y
  put(0);  // delay
  put(0);  // the pixel, ARGB: transparent
  return bytes;
}

// A session needs these programs; without one it cannot start at all.
void RequirePrograms(std::initializer_list<const char*> paths) {
  for (const char* path : paths)
    if (access(path, X_OK) != 0)
      throw std::runtime_error(std::string("cannot run ") + path +
                               " (scripts/install-deps installs it)");
}

void HandOver(const std::string& path) {
  if (geteuid() != 0) return;  // the test's own files are the compositor user's
  if (chown(path.c_str(), CompositorUser(), CompositorUser()) != 0)
    throw std::runtime_error("cannot hand " + path + " to the compositor user");
}

// The folder and all below it belong to the compositor user, who runs the
// binary: it reads the set and writes config.cfg there.
void HandOverTree(const std::string& folder) {
  HandOver(folder);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    HandOver(entry.path().string());
}

// The output as grim reads it (wlr-screencopy, without the cursor), or
// nothing when it cannot be read or is not width x height.
std::vector<TRgb> GrimGrab(const TCompositorFolders& folders, const std::string& socket, int width,
                           int height, const TRect& area) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  std::vector<std::string> args{"/usr/bin/grim", "-t", "ppm", "-"};
  std::vector<char*> argv = Argv(args);
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (dup2(fds[1], 1) < 0) _exit(127);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    SetCompositorEnvironment(folders);
    setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    BecomeCompositorUser();
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string ppm;
  if (pid > 0) {
    char buffer[65536];
    for (;;) {
      const ssize_t got = read(fds[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      ppm.append(buffer, static_cast<size_t>(got));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ppm.clear();
  }
  close(fds[0]);
  // P6, width, height, 255, one white space, then RGB bytes.
  int w = 0, h = 0, maxValue = 0, headerLength = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxValue, &headerLength) != 3 ||
      w != width || h != height || maxValue != 255)
    return {};
  const size_t start = static_cast<size_t>(headerLength) + 1;
  if (ppm.size() < start + static_cast<size_t>(w) * static_cast<size_t>(h) * 3) return {};
  std::vector<TRgb> pixels;
  pixels.reserve(static_cast<size_t>(area.w) * static_cast<size_t>(area.h));
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      const auto* p =
          reinterpret_cast<const unsigned char*>(ppm.data()) + start +
          (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
      pixels.push_back(static_cast<TRgb>(p[0]) << 16 | static_cast<TRgb>(p[1]) << 8 | p[2]);
    }
  }
  return pixels;
}

// The first entry of the folder whose name starts with prefix and does not
// end with suffixToSkip; "" while there is none.
std::string FindEntry(const std::string& folder, const std::string& prefix,
                      const std::string& suffixToSkip) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    if (!suffixToSkip.empty() && name.size() >= suffixToSkip.size() &&
        name.compare(name.size() - suffixToSkip.size(), suffixToSkip.size(), suffixToSkip) == 0)
      continue;
    return name;
  }
  return "";
}

// sway's answer to one message over its IPC socket (i3's protocol:
// "i3-ipc", length, type, payload); "" when it cannot be asked.
std::string SwayAsk(const std::string& ipcPath, uint32_t type, const std::string& payload = "") {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", ipcPath.c_str());
  std::string reply;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    std::string request = "i3-ipc";
    const auto length = static_cast<uint32_t>(payload.size());
    request.append(reinterpret_cast<const char*>(&length), 4);
    request.append(reinterpret_cast<const char*>(&type), 4);
    request += payload;
    if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      std::string data;
      char buffer[65536];
      for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        data.append(buffer, static_cast<size_t>(got));
        if (data.size() >= 14) {
          uint32_t size = 0;
          std::memcpy(&size, data.data() + 6, 4);
          if (data.size() >= 14 + static_cast<size_t>(size)) {
            reply = data.substr(14, size);
            break;
          }
        }
      }
    }
  }
  close(fd);
  return reply;
}

constexpr uint32_t kRunCommand = 0, kGetTree = 4;

std::string SwayTree(const std::string& ipcPath) { return SwayAsk(ipcPath, kGetTree); }

// The views in sway's tree (its JSON as the IPC socket gives it): every
// node with a process, by its id and its place on the screen.
class TTreeReader {
public:
  explicit TTreeReader(const std::string& text) : text_(text) {}

  std::vector<TShownWindow> Views() {
    Value();
    return views_;
  }

private:
  struct TNode {
    std::map<std::string, std::string> scalars;  // numbers, words and strings by key
    TRect rect;
  };

  [[noreturn]] void Fail() const {
    throw std::runtime_error("sway's tree does not read as JSON at " + std::to_string(at_));
  }

  void SkipSpace() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }

  bool Take(char c) {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  char Next() {
    SkipSpace();
    if (at_ >= text_.size()) Fail();
    return text_[at_];
  }

  // At the opening quote; escapes are kept as the character they escape,
  // enough for the keys and numbers read here.
  std::string String() {
    std::string s;
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (text_[at_] == '\\') ++at_;
      if (at_ < text_.size()) s += text_[at_++];
    }
    if (at_ >= text_.size()) Fail();
    ++at_;
    return s;
  }

  // A value; an object's scalars go into node.
  std::string Value(TNode* node = nullptr) {
    const char c = Next();
    if (c == '{') {
      TNode own;
      Object(node ? *node : own);
      return "";
    }
    if (c == '[') {
      ++at_;
      if (Take(']')) return "";
      do Value();
      while (Take(','));
      if (!Take(']')) Fail();
      return "";
    }
    if (c == '"') return String();
    const size_t start = at_;
    while (at_ < text_.size() && !std::strchr(",}] \t\r\n", text_[at_])) ++at_;
    if (at_ == start) Fail();
    return text_.substr(start, at_ - start);
  }

  static int Number(const TNode& node, const char* key) {
    const auto found = node.scalars.find(key);
    return found == node.scalars.end() ? 0 : std::atoi(found->second.c_str());
  }

  void Object(TNode& node) {
    ++at_;
    if (!Take('}')) {
      do {
        if (Next() != '"') Fail();
        const std::string key = String();
        if (!Take(':')) Fail();
        const char c = Next();
        if (key == "rect" && c == '{') {
          TNode rect;
          Value(&rect);
          node.rect = {Number(rect, "x"), Number(rect, "y"), Number(rect, "width"),
                       Number(rect, "height")};
        } else if (c == '{' || c == '[') {
          Value();
        } else {
          node.scalars[key] = Value();
        }
      } while (Take(','));
      if (!Take('}')) Fail();
    }
    const auto pid = node.scalars.find("pid");
    if (pid != node.scalars.end() && std::atol(pid->second.c_str()) > 0)
      views_.push_back({std::strtoul(node.scalars["id"].c_str(), nullptr, 10), node.rect});
  }

  const std::string& text_;
  size_t at_ = 0;
  std::vector<TShownWindow> views_;
};

// Starts a program (a compositor; with a socket, a client of it) as the
// compositor user in the folders' environment, its output going to the log.
pid_t StartAsCompositorUser(const TCompositorFolders& folders, std::vector<std::string> args,
                            const std::string& log, const std::string& socket = "") {
  std::vector<char*> argv = Argv(args);
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(127);
    SetCompositorEnvironment(folders);
    if (!socket.empty()) setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    BecomeCompositorUser();
    execv(argv[0], argv.data());
    std::fprintf(stderr, "cannot run %s (scripts/install-deps installs it)\n", argv[0]);
    _exit(127);
  }
  if (pid < 0) throw std::runtime_error("cannot fork");
  return pid;
}

// The binary (args) natively as a client of the compositor at socket, as
// the compositor user, with the set handed over to that user.
std::unique_ptr<TApp> StartNativeClient(const TCompositorFolders& folders,
                                        const std::string& socket, std::vector<std::string> args,
                                        const std::string& folder, const std::string& logDir) {
  HandOverTree(folder);
  HandOver(logDir);
  const std::string out = logDir + "/stdout.txt", err = logDir + "/stderr.txt";
  return std::make_unique<TApp>(
      std::move(args),
      [&] {
        SetCompositorEnvironment(folders);
        setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "wayland", 1);
        BecomeCompositorUser();
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
      },
      out, err);
}

unsigned LinuxButton(unsigned xButton) {
  switch (xButton) {
    case 2: return BTN_MIDDLE;
    case 3: return BTN_RIGHT;
    default: return BTN_LEFT;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

TCompositorFolders::TCompositorFolders() {
  std::string pattern = (fs::temp_directory_path() / "menushell-wayland-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a session folder");
  path_ = pattern;
  fs::permissions(path_, fs::perms(0755));
  runtime_ = path_ + "/runtime";
  home_ = path_ + "/home";
  fs::create_directory(runtime_);
  fs::permissions(runtime_, fs::perms(0700));
  HandOver(runtime_);
  fs::create_directory(home_);
  HandOver(home_);
  fs::create_directory(path_ + "/bin");
  fs::permissions(path_ + "/bin", fs::perms(0755));
  binary_ = path_ + "/bin/menushell";
  fs::copy_file(MENUSHELL_BINARY, binary_);
  fs::permissions(binary_, fs::perms(0755));
  cursors_ = path_ + "/icons";
  fs::create_directories(cursors_ + "/default/cursors");
  const std::string blank = BlankCursor();
  for (const char* name : {"left_ptr", "default", "arrow", "top_left_arrow", "text", "xterm",
                           "pointer", "hand1", "hand2", "watch", "wait", "crosshair"}) {
    std::ofstream(cursors_ + "/default/cursors/" + name, std::ios::binary) << blank;
  }
  for (const auto& entry : fs::recursive_directory_iterator(cursors_))
    fs::permissions(entry.path(), fs::perms(entry.is_directory() ? 0755 : 0644));
  fs::permissions(cursors_, fs::perms(0755));
}

TCompositorFolders::~TCompositorFolders() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// ---------------------------------------------------------------------------

struct TVirtualInput::TImpl {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboardManager = nullptr;
  zwlr_virtual_pointer_v1* pointer = nullptr;
  zwp_virtual_keyboard_v1* keyboard = nullptr;
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  std::string baseKeymap;              // the layout's keymap (US at first) as text
  std::vector<std::string> extraKeys;  // "key <I255> { [ eacute ] };"
  std::set<xkb_keycode_t> usedSpares;
  Clock::time_point start = Clock::now();

  // Sends what is queued and waits until the compositor has handled it. A
  // request it refused ends the connection: the test hears of it at once
  // rather than as input that never arrives.
  void Roundtrip() {
    if (wl_display_roundtrip(display) < 0 || wl_display_get_error(display) != 0)
      throw std::runtime_error("the compositor closed the input client's connection (error " +
                               std::to_string(wl_display_get_error(display)) + ")");
  }

  uint32_t Now() const {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  }

  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t) {
    auto* self = static_cast<TImpl*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat) {
      self->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
      self->pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
          wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
      self->keyboardManager = static_cast<zwp_virtual_keyboard_manager_v1*>(
          wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
  }
  static void GlobalRemove(void*, wl_registry*, uint32_t) {}

  // The keymap of the layout as text.
  std::string LayoutKeymap(const std::string& layout) const {
    const xkb_rule_names names{"evdev", "pc105", layout.c_str(), "", ""};
    xkb_keymap* compiled = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!compiled)
      throw std::runtime_error("cannot compile the keymap of the layout " + layout +
                               " (is xkb-data installed?)");
    char* text = xkb_keymap_get_as_string(compiled, XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string keymapText = text;
    std::free(text);
    xkb_keymap_unref(compiled);
    return keymapText;
  }

  // The keymap with the extra keys, compiled for our own state and sent to
  // the compositor, which passes it on to the focused client.
  void SendKeymap() {
    std::string text = baseKeymap;
    // The symbols section is the last one: "...};\n\n};" ends it and the map.
    const size_t mapEnd = text.rfind("};");
    const size_t symbolsEnd = mapEnd == std::string::npos ? mapEnd : text.rfind("};", mapEnd - 1);
    if (symbolsEnd == std::string::npos) throw std::runtime_error("unexpected keymap text");
    std::string extra;
    for (const std::string& key : extraKeys) extra += "\t" + key + "\n";
    text.insert(symbolsEnd, extra);
    xkb_keymap* compiled = xkb_keymap_new_from_string(
        context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!compiled) throw std::runtime_error("the keymap with extra keys does not compile");
    if (state) xkb_state_unref(state);
    if (keymap) xkb_keymap_unref(keymap);
    keymap = compiled;
    state = xkb_state_new(keymap);
    const int fd = memfd_create("menushell-keymap", MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot create the keymap's file");
    const size_t size = text.size() + 1;  // with its terminating zero
    if (write(fd, text.c_str(), size) != static_cast<ssize_t>(size)) {
      close(fd);
      throw std::runtime_error("cannot write the keymap's file");
    }
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<uint32_t>(size));
    Roundtrip();
    close(fd);
  }

  // The keycode whose first level gives the keysym, 0 when none does.
  xkb_keycode_t KeycodeFor(xkb_keysym_t keysym) const {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
         code <= xkb_keymap_max_keycode(keymap); ++code) {
      const xkb_keysym_t* syms = nullptr;
      const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms);
      for (int i = 0; i < count; ++i)
        if (syms[i] == keysym) return code;
    }
    return 0;
  }

  // Binds a keycode the map leaves empty to the keysym, as the X session
  // does, and sends the map again.
  xkb_keycode_t BindSpare(xkb_keysym_t keysym) {
    char name[64];
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
      throw std::runtime_error("a keysym without a name");
    for (xkb_keycode_t code = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
         code > xkb_keymap_min_keycode(keymap); --code) {
      const char* keyName = xkb_keymap_key_get_name(keymap, code);
      if (!keyName || xkb_keymap_num_layouts_for_key(keymap, code) != 0 || usedSpares.count(code))
        continue;
      usedSpares.insert(code);
      extraKeys.push_back(std::string("key <") + keyName + "> { [ " + name + " ] };");
      SendKeymap();
      // The client must take the new map before the key arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return code;
    }
    throw std::runtime_error("the keymap has no spare keycode");
  }

  void Key(xkb_keycode_t code, bool down) {
    zwp_virtual_keyboard_v1_key(
        keyboard, Now(), code - 8,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_modifiers(
        keyboard, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
  }
};

TVirtualInput::TVirtualInput(const std::string& socket) : impl_(std::make_unique<TImpl>()) {
  TImpl& s = *impl_;
  s.display = wl_display_connect(socket.c_str());
  if (!s.display) throw std::runtime_error("cannot connect to " + socket);
  static const wl_registry_listener kListener{&TImpl::Global, &TImpl::GlobalRemove};
  s.registry = wl_display_get_registry(s.display);
  wl_registry_add_listener(s.registry, &kListener, &s);
  wl_display_roundtrip(s.display);
  if (!s.seat || !s.pointerManager || !s.keyboardManager)
    throw std::runtime_error("the compositor offers no seat, virtual pointer or virtual keyboard");
  s.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(s.pointerManager, s.seat);
  s.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(s.keyboardManager, s.seat);
  s.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  s.baseKeymap = s.LayoutKeymap("us");
  s.SendKeymap();
}

void TVirtualInput::UseLayout(const std::string& layout) {
  TImpl& s = *impl_;
  s.baseKeymap = s.LayoutKeymap(layout);
  s.extraKeys.clear();
  s.usedSpares.clear();
  s.SendKeymap();
  // The client must take the new map before a key arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TVirtualInput::~TVirtualInput() {
  TImpl& s = *impl_;
  if (s.keyboard) zwp_virtual_keyboard_v1_destroy(s.keyboard);
  if (s.pointer) zwlr_virtual_pointer_v1_destroy(s.pointer);
  if (s.keyboardManager) zwp_virtual_keyboard_manager_v1_destroy(s.keyboardManager);
  if (s.pointerManager) zwlr_virtual_pointer_manager_v1_destroy(s.pointerManager);
  if (s.seat) wl_seat_destroy(s.seat);
  if (s.registry) wl_registry_destroy(s.registry);
  if (s.state) xkb_state_unref(s.state);
  if (s.keymap) xkb_keymap_unref(s.keymap);
  if (s.context) xkb_context_unref(s.context);
  wl_display_disconnect(s.display);
}

void TVirtualInput::MoveTo(int x, int y, int width, int height) {
  TImpl& s = *impl_;
  zwlr_virtual_pointer_v1_motion_absolute(s.pointer, s.Now(), static_cast<uint32_t>(x),
                                          static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                                          static_cast<uint32_t>(height));
  zwlr_virtual_pointer_v1_frame(s.pointer);
  s.Roundtrip();
}

void TVirtualInput::Button(unsigned code, bool down) {
  TImpl& s = *impl_;
  zwlr_virtual_pointer_v1_button(
      s.pointer, s.Now(), code,
      down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(s.pointer);
  s.Roundtrip();
}

void TVirtualInput::PressKey(unsigned long keysym, bool ctrl) {
  TImpl& s = *impl_;
  const auto sym = static_cast<xkb_keysym_t>(keysym);
  xkb_keycode_t code = s.KeycodeFor(sym);
  if (code == 0) code = s.BindSpare(sym);
  const xkb_keycode_t control = s.KeycodeFor(XKB_KEY_Control_L);
  if (ctrl) s.Key(control, true);
  s.Key(code, true);
  s.Key(code, false);
  if (ctrl) s.Key(control, false);
  s.Roundtrip();
}

// ---------------------------------------------------------------------------

TSwaySession::TSwaySession(int width, int height, int scale)
    : width_(width), height_(height), scale_(scale) {
  RequirePrograms({"/usr/bin/sway", "/usr/bin/grim"});
  const std::string config = folders_.Path() + "/sway.cfg";
  {
    std::ofstream out(config);
    out << "output HEADLESS-1 resolution " << width << "x" << height << " position 0 0 scale "
        << scale
        << "\n"
        // Every window floats at the size it asks for, centred, with no
        // border: the layout of a desktop, not of tiles.
        << "for_window [app_id=\".*\"] floating enable\n"
        << "default_border none\n"
        << "default_floating_border none\n"
        << "focus_follows_mouse yes\n"
        << "seat * xcursor_theme default 24\n"
        << "xwayland disable\n";
  }
  fs::permissions(config, fs::perms(0644));
  const std::string log = folders_.Path() + "/sway.log";
  pid_ = StartAsCompositorUser(folders_, {"/usr/bin/sway", "-c", config}, log);
  const auto fail = [&](const std::string& why) {
    input_.reset();
    Stop(pid_);
    pid_ = -1;
    throw std::runtime_error(why + "; sway said:\n" + ReadWhole(log));
  };
  // The sockets appear once sway accepts clients; the output is ready once
  // grim reads it at its size.
  const auto end = Clock::now() + kStartDeadline;
  for (;;) {
    if (Reap(pid_, std::chrono::milliseconds(0))) {
      pid_ = -1;
      throw std::runtime_error("sway ended at its start; it said:\n" + ReadWhole(log));
    }
    if (socket_.empty()) socket_ = FindEntry(folders_.Runtime(), "wayland-", ".lock");
    if (ipc_.empty()) {
      const std::string name = FindEntry(folders_.Runtime(), "sway-ipc.", "");
      if (!name.empty()) ipc_ = folders_.Runtime() + "/" + name;
    }
    if (!socket_.empty() && !ipc_.empty() && !Grab(Screen()).empty()) break;
    if (Clock::now() > end) fail("sway did not start in time");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  try {
    input_ = std::make_unique<TVirtualInput>(folders_.Runtime() + "/" + socket_);
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

TSwaySession::~TSwaySession() {
  input_.reset();
  if (pid_ > 0) Stop(pid_);
}

std::vector<TRgb> TSwaySession::Grab(const TRect& area) {
  return GrimGrab(folders_, socket_, width_, height_, area);
}

std::unique_ptr<TApp> TSwaySession::Start(const std::string& folder, const std::string& logDir,
                                          const std::vector<std::string>& options) {
  std::vector<std::string> all{"--no-dialogs"};
  all.insert(all.end(), options.begin(), options.end());
  return Run(std::move(all), folder, logDir);
}

std::unique_ptr<TApp> TSwaySession::StartWithDialogs(const std::string& folder,
                                                     const std::string& logDir) {
  RequirePrograms({"/usr/bin/zenity"});
  return Run({}, folder, logDir);
}

std::unique_ptr<TApp> TSwaySession::Run(std::vector<std::string> options,
                                        const std::string& folder, const std::string& logDir) {
  std::vector<std::string> args{folders_.Binary()};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(folder);
  return StartNativeClient(folders_, socket_, std::move(args), folder, logDir);
}

bool TSwaySession::HasWindow(TApp& app) {
  return app.Pid() > 0 &&
         SwayTree(ipc_).find("\"pid\": " + std::to_string(app.Pid()) + ",") != std::string::npos;
}

std::vector<TShownWindow> TSwaySession::Windows() {
  const std::string tree = SwayTree(ipc_);
  if (tree.empty()) throw std::runtime_error("sway gives no tree over " + ipc_);
  return TTreeReader(tree).Views();
}

void TSwaySession::BringToFront(unsigned long id) {
  const std::string reply = SwayAsk(ipc_, kRunCommand, "[con_id=" + std::to_string(id) + "] focus");
  if (reply.find("\"success\": true") == std::string::npos)
    throw std::runtime_error("sway would not focus window " + std::to_string(id) + ": " + reply);
}

void TSwaySession::MoveTo(int x, int y) {
  // The layout is in logical pixels; x / width is the same share of both.
  input_->MoveTo(x, y, width_, height_);
}

void TSwaySession::Click(int x, int y, unsigned button, bool held) {
  MoveTo(x, y);
  input_->Button(LinuxButton(button), true);
  if (held) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  input_->Button(LinuxButton(button), false);
}

void TSwaySession::Drag(int fromX, int fromY, int toX, int toY) {
  MoveTo(fromX, fromY);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  input_->Button(LinuxButton(1), true);
  constexpr int kSteps = 6;
  for (int i = 1; i <= kSteps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    MoveTo(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  input_->Button(LinuxButton(1), false);
}

void TSwaySession::PressKey(unsigned long keysym, bool ctrl) { input_->PressKey(keysym, ctrl); }

void TSwaySession::UseLayout(const std::string& layout) { input_->UseLayout(layout); }

void TSwaySession::TypeWithWtype(const std::string& text) {
  RequirePrograms({"/usr/bin/wtype"});
  const std::string log = folders_.Path() + "/wtype.log";
  const pid_t pid = StartAsCompositorUser(folders_, {"/usr/bin/wtype", text}, log, socket_);
  int status = 0;
  if (!Reap(pid, std::chrono::seconds(10), &status)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    throw std::runtime_error("wtype did not end");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("wtype failed: " + ReadWhole(log));
}

void TSwaySession::KillCompositor() {
  input_.reset();
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

// ---------------------------------------------------------------------------

TCageSession::TCageSession(bool xwayland)
    : xwayland_(xwayland), info_(folders_.Home() + "/displays") {
  // cage starts XWayland also for native clients.
  RequirePrograms({"/usr/bin/cage", "/usr/bin/Xwayland", "/usr/bin/grim"});
}

TCageSession::~TCageSession() = default;

std::string TCageSession::Name() const {
  return std::string("cage") + (xwayland_ ? " through XWayland" : "") +
         (socket_.empty() ? "" : " (" + socket_ + ")");
}

std::unique_ptr<TApp> TCageSession::Start(const std::string& folder, const std::string& logDir,
                                          const std::vector<std::string>& options) {
  HandOverTree(folder);
  HandOver(logDir);
  x_.reset();
  socket_.clear();
  display_.clear();
  std::error_code ignored;
  fs::remove(info_, ignored);
  const std::string out = logDir + "/stdout.txt", err = logDir + "/stderr.txt";
  const std::string log = logDir + "/cage.txt";
  // cage runs as users start it, without -d: it then asks its client to
  // draw its own decorations. The client is a shell that tells the test
  // cage's two names and then becomes the binary.
  // The output is turned upside down (-r twice; grim turns it back). cage
  // puts a client buffer the size of the output straight on the output
  // instead of drawing it, and on the headless backend screencopy then reads
  // the output's own buffer, which still holds whatever cage drew last (the
  // client's first, smaller frame). With the output turned, the client's
  // buffers no longer match it, so cage draws every frame and the screen
  // read is what the output shows.
  std::vector<std::string> args{
      "/usr/bin/cage",
      "-r",
      "-r",
      "--",
      "/bin/sh",
      "-c",
      "info=$1 out=$2 err=$3; shift 3; printf '%s\\n%s\\n' \"$WAYLAND_DISPLAY\" \"$DISPLAY\" "
      "> \"$info.new\" && mv \"$info.new\" \"$info\"; exec \"$@\" > \"$out\" 2> \"$err\"",
      "sh",
      info_,
      out,
      err,
      folders_.Binary(),
      "--no-dialogs"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(folder);
  const bool xwayland = xwayland_;
  return std::make_unique<TApp>(
      std::move(args),
      [&] {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(127);
        SetCompositorEnvironment(folders_);
        setenv("SDL_VIDEODRIVER", xwayland ? "x11" : "wayland", 1);
        BecomeCompositorUser();
      },
      out, err);
}

bool TCageSession::ReadDisplays() {
  if (!socket_.empty()) return true;
  std::ifstream in(info_);
  std::string socket, display;
  if (!std::getline(in, socket) || !std::getline(in, display) || socket.empty()) return false;
  socket_ = socket;
  display_ = display;
  return true;
}

TXClient& TCageSession::X() {
  if (!x_) {
    if (!ReadDisplays() || display_.empty())
      throw std::runtime_error("cage has not started its client with an X display");
    x_ = std::make_unique<TXClient>(display_, CompositorUser());
  }
  return *x_;
}

std::vector<TRgb> TCageSession::Grab(const TRect& area) {
  if (!ReadDisplays()) return {};
  const TRect screen = Screen();
  return GrimGrab(folders_, socket_, screen.w, screen.h, area);
}

bool TCageSession::HasWindow(TApp& app) {
  if (app.Pid() <= 0 || !ReadDisplays()) return false;
  if (xwayland_) {
    try {
      return X().FindWindow(0) != 0;
    } catch (const std::exception&) {
      return false;  // Xwayland starts as its first client connects
    }
  }
  for (const TRgb pixel : Grab(Screen()))
    if (pixel != Bare()) return true;
  return false;
}

void TCageSession::MoveTo(int x, int y) {
  if (!xwayland_) throw std::logic_error("cage offers no input to drive a native client");
  X().MoveTo(x, y);
}

void TCageSession::Click(int x, int y, unsigned button, bool held) {
  if (!xwayland_) throw std::logic_error("cage offers no input to drive a native client");
  X().Click(x, y, button, held);
}

void TCageSession::PressKey(unsigned long keysym, bool ctrl) {
  if (!xwayland_) throw std::logic_error("cage offers no input to drive a native client");
  X().PressKey(keysym, ctrl);
}

// ---------------------------------------------------------------------------

TWestonSession::TWestonSession() {
  RequirePrograms({"/usr/bin/weston"});
  const std::string log = folders_.Path() + "/weston.log";
  pid_ = StartAsCompositorUser(folders_,
                         {"/usr/bin/weston", "--backend=headless-backend.so", "--socket=wayland-1",
                          "--idle-time=0"},
                         log);
  const auto end = Clock::now() + kStartDeadline;
  while (!fs::exists(folders_.Runtime() + "/wayland-1")) {
    if (Reap(pid_, std::chrono::milliseconds(0))) {
      pid_ = -1;
      throw std::runtime_error("weston ended at its start; it said:\n" + ReadWhole(log));
    }
    if (Clock::now() > end) {
      Stop(pid_);
      pid_ = -1;
      throw std::runtime_error("weston did not start in time; it said:\n" + ReadWhole(log));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  socket_ = "wayland-1";
  // Its shell's first frames take a moment on a busy machine.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

TWestonSession::~TWestonSession() {
  if (pid_ > 0) Stop(pid_);
}

std::unique_ptr<TApp> TWestonSession::Start(const std::string& folder, const std::string& logDir) {
  return StartNativeClient(folders_, socket_, {folders_.Binary(), "--no-dialogs", folder}, folder,
                           logDir);
}

}  // namespace window_test
