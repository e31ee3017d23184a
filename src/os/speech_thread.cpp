// The talking thread: one mailbox holding the newest request, a thread that
// waits on it, and the one line on stderr when the service is not there.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "os/speech.h"

namespace {

class TThreadedSpeech final : public TSpeech {
public:
  explicit TThreadedSpeech(std::unique_ptr<TSpeechService> service)
      : thread_([this, s = std::move(service)]() mutable { Run(std::move(s)); }) {}

  ~TThreadedSpeech() override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void Say(const std::string& text) override { Post(text); }
  void Silence() override { Post(""); }

private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::string> pending_;  // the newest request not yet run
  bool closing_ = false;
  std::thread thread_;  // last: it starts once the members above exist

  void Post(const std::string& text) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      pending_ = text;
    }
    wake_.notify_one();
  }

  // The next request, or none when the seam is going away.
  std::optional<std::string> Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return closing_ || pending_.has_value(); });
    if (closing_) return std::nullopt;
    std::optional<std::string> request = std::move(pending_);
    pending_.reset();
    return request;
  }

  void Run(std::unique_ptr<TSpeechService> service) {
    bool open = false, answered = false;
    while (std::optional<std::string> text = Next()) {
      std::string error;
      if (!open && !service->Open(error)) {
        WriteStderrLine("Speak=1, but there is no speech service (" + error + "): nothing is spoken");
        break;
      }
      open = true;
      if (!service->Say(*text, error)) {
        // A service that never spoke (a voice that cannot talk) is none.
        WriteStderrLine(answered ? "the speech service failed (" + error + "): nothing more is spoken"
                                 : "Speak=1, but there is no speech service (" + error +
                                       "): nothing is spoken");
        break;
      }
      answered = true;
    }
    service.reset();
    // Requests that come after a failure are dropped here until the end.
    while (Next()) {
    }
  }
};

}  // namespace

std::unique_ptr<TSpeech> MakeThreadedSpeech(std::unique_ptr<TSpeechService> service) {
  return std::make_unique<TThreadedSpeech>(std::move(service));
}
