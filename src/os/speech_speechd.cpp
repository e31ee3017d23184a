// Speech through speech-dispatcher (libspeechd). The address comes from
// SPEECHD_ADDRESS or the user's default socket, and a server that is not
// running is started as libspeechd starts it. The connection is single-mode:
// every command waits for its reply, on the talking thread.
#include <libspeechd.h>
#include <pthread.h>
#include <signal.h>

#include <cstdlib>

#include "os/speech.h"

namespace {

class TSpeechDispatcher final : public TSpeechService {
public:
  ~TSpeechDispatcher() override {
    if (connection_) spd_close(connection_);
  }

  bool Open(std::string& error) override {
    // A server that goes away leaves a socket whose writes would raise
    // SIGPIPE; on this thread they fail instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    char* why = nullptr;
    connection_ = spd_open2("menushell", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &why);
    if (connection_) return true;
    error = why ? why : "no reason given";
    std::free(why);
    return false;
  }

  bool Say(const std::string& text, std::string& error) override {
    if (spd_cancel(connection_) != 0 ||
        (!text.empty() && spd_say(connection_, SPD_TEXT, text.c_str()) < 0)) {
      error = "it stopped answering";
      return false;
    }
    return true;
  }

private:
  SPDConnection* connection_ = nullptr;
};

}  // namespace

std::unique_ptr<TSpeech> OsMakeSpeech() {
  return MakeThreadedSpeech(std::make_unique<TSpeechDispatcher>());
}
