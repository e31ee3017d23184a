// A speech-dispatcher of the test's own: a unix socket in a folder of the
// test that answers the SSIP commands of libspeechd as the server would, and
// records them, so that a test can see what a client asked to be said.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TFakeSpeechd {
public:
  // Listens on `folder`/speechd.sock.
  explicit TFakeSpeechd(const std::string& folder);
  ~TFakeSpeechd();
  TFakeSpeechd(const TFakeSpeechd&) = delete;
  TFakeSpeechd& operator=(const TFakeSpeechd&) = delete;

  // What SPEECHD_ADDRESS names this server by.
  std::string Address() const { return "unix_socket:" + path_; }

  // The commands so far, one each, as sent ("SET SELF PRIORITY TEXT",
  // "CANCEL SELF"); a SPEAK with its text after a blank, the text's lines
  // joined by line feeds ("SPEAK Start the game").
  std::vector<std::string> Commands();
  // Only the CANCEL and SPEAK commands.
  std::vector<std::string> Speech();
  int Connections();
  // Waits until the commands hold `command`, or the time is up; false then.
  bool WaitFor(const std::string& command,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // While held, the server takes commands and records them but answers
  // none, as a service that is slow to start would.
  void Hold();
  void Release();

private:
  std::string path_;
  int listener_ = -1;
  int wakeRead_ = -1, wakeWrite_ = -1;  // tells the server thread to end
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> commands_;
  int connections_ = 0;
  bool held_ = false;
  bool ending_ = false;
  int nextMessage_ = 1;
  std::thread thread_;

  void Serve();
  // Answers one client until it goes or the server ends; false: ending.
  bool Talk(int client);
  void Record(const std::string& command);
};
