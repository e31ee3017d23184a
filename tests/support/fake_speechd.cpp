// SSIP: a command is a line ending in CR LF; every reply line is a
// three-digit code, then "-" on all lines but the last and " " on the last.
// SPEAK is answered 230, then takes data lines up to a lone "." (a leading
// ".." stands for "."), answered 225 with the message's id.
#include "support/fake_speechd.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// One send may take only part of the text, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a client that has gone into a failed call; without it SIGPIPE could end the
// whole test process.
bool SendAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Only the text is put in upper case, so the prefix must be given in capitals: "cancel self"
// matches "CANCEL", but nothing matches "cancel".
bool StartsWith(const std::string& text, const std::string& prefix) {
  return Upper(text).rfind(prefix, 0) == 0;
}

}  // namespace

TFakeSpeechd::TFakeSpeechd(const std::string& folder) : path_(folder + "/speechd.sock") {
  listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating zero, which the copy below takes along; hence >=
  // and size() + 1.
  if (listener_ < 0 || path_.size() >= sizeof address.sun_path) throw std::runtime_error("no socket");
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  // A socket file left at this path would make bind fail.
  unlink(path_.c_str());
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 4) != 0)
    throw std::runtime_error("cannot listen on " + path_);
  int wake[2];
  if (pipe(wake) != 0) throw std::runtime_error("no pipe");
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  // The thread starts last, when the listener and the pipe it polls both exist. Clients can
  // connect as soon as the constructor returns.
  thread_ = std::thread([this] { Serve(); });
}

// The server thread may be asleep in either of two places: the notification frees it from a held
// answer, the byte in the pipe from a poll. It must be joined before the descriptors it uses are
// closed.
TFakeSpeechd::~TFakeSpeechd() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  (void)!write(wakeWrite_, "x", 1);
  thread_.join();
  close(listener_);
  close(wakeRead_);
  close(wakeWrite_);
  unlink(path_.c_str());
}

void TFakeSpeechd::Serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    // The byte in the pipe is not read by anyone, so it stays there to be seen by this poll as
    // well as the one in Talk.
    if (fds[1].revents) return;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++connections_;
    }
    changed_.notify_all();
    const bool goOn = Talk(client);
    close(client);
    if (!goOn) return;
  }
}

// A command may arrive in pieces, or several in one read, so bytes collect in the buffer and each
// complete line is handled before more are awaited.
bool TFakeSpeechd::Talk(int client) {
  std::string buffer, data, spoken;
  bool inData = false;
  for (;;) {
    size_t end;
    while ((end = buffer.find("\r\n")) != std::string::npos) {
      const std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      std::string reply;
      if (inData) {
        if (line != ".") {
          if (!data.empty()) data += '\n';
          // Undoes the client's dot doubling: "..5 left" is kept as ".5 left".
          data += line.rfind("..", 0) == 0 ? line.substr(1) : line;
          continue;
        }
        inData = false;
        // Told after the answer is sent: a test that sees the words may
        // end the server, and the client must still have its answer.
        spoken = "SPEAK " + data;
        // The first message is answered "225-1", then "225 OK MESSAGE QUEUED".
        const std::string id = std::to_string(nextMessage_++);
        reply = "225-" + id + "\r\n225 OK MESSAGE QUEUED\r\n";
      } else if (StartsWith(line, "SPEAK")) {
        inData = true;
        data.clear();
        reply = "230 OK RECEIVING DATA\r\n";
      } else {
        // Recorded before the wait below, so a test can see the command while its answer is still
        // held.
        Record(line);
        if (StartsWith(line, "SET SELF CLIENT_NAME")) reply = "208 OK CLIENT NAME SET\r\n";
        else if (StartsWith(line, "SET SELF PRIORITY")) reply = "202 OK PRIORITY SET\r\n";
        else if (StartsWith(line, "CANCEL")) reply = "210 OK CANCELED\r\n";
        else if (StartsWith(line, "STOP")) reply = "210 OK STOPPED\r\n";
        else if (StartsWith(line, "QUIT")) reply = "231 HAPPY HACKING\r\n";
        else reply = "300 ERR UNKNOWN COMMAND\r\n";
      }
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // Passes at once unless held. Ending counts too, or the destructor would wait forever for
        // a held server.
        changed_.wait(lock, [this] { return !held_ || ending_; });
        if (ending_) return false;
      }
      // True ends only this client: Serve closes it and accepts the next.
      if (!SendAll(client, reply) || StartsWith(line, "QUIT")) return true;
      if (!spoken.empty()) {
        Record(spoken);
        spoken.clear();
      }
    }
    pollfd fds[2] = {{client, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return false;
    char chunk[4096];
    const ssize_t n = recv(client, chunk, sizeof chunk, 0);
    if (n <= 0) return true;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

void TFakeSpeechd::Record(const std::string& command) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back(command);
  }
  changed_.notify_all();
}

std::vector<std::string> TFakeSpeechd::Commands() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

// Filters the copy that Commands returns, so the lock is not held meanwhile.
std::vector<std::string> TFakeSpeechd::Speech() {
  std::vector<std::string> out;
  for (const std::string& c : Commands()) {
    if (StartsWith(c, "CANCEL") || StartsWith(c, "SPEAK")) out.push_back(c);
  }
  return out;
}

int TFakeSpeechd::Connections() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

// Needs the whole command, matched exactly. One recorded before the call counts at once, so a
// repeated command may be met by its earlier copy.
bool TFakeSpeechd::WaitFor(const std::string& command, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    return std::find(commands_.begin(), commands_.end(), command) != commands_.end();
  });
}

// Needs no notification, since nothing waits for the hold to begin.
void TFakeSpeechd::Hold() {
  const std::lock_guard<std::mutex> lock(mutex_);
  held_ = true;
}

void TFakeSpeechd::Release() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}
