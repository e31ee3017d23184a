// Implemented in speech_thread.cpp, with speech_speechd.cpp or speech_win32.cpp.
// The system's speech service behind the speech seam: speech-dispatcher on
// Linux, SAPI on Windows. The talking happens on a thread of its own, which
// reaches the service at the first words, so a tick never waits for it.
#pragma once

#include <memory>
#include <string>

#include "seams/seams.h"

// What one system's service does; every call comes from the talking thread,
// which also lets go of the service.
class TSpeechService {
public:
  virtual ~TSpeechService() = default;
  // Reaches the service; false, with why in `error`, when there is none.
  virtual bool Open(std::string& error) = 0;
  // Cuts off what is being said, then says `text` (UTF-8; empty: nothing).
  // False, with why in `error`, when the service failed.
  virtual bool Say(const std::string& text, std::string& error) = 0;
};

// A speech seam that hands each request to a thread of its own, where the
// service runs it. Of the requests waiting there only the newest is run,
// since each one cuts off those before it. A service that cannot be reached,
// or fails, is told in one line on stderr (one that fails its first words
// counts as none); nothing is said after it.
std::unique_ptr<TSpeech> MakeThreadedSpeech(std::unique_ptr<TSpeechService> service);

// This system's service behind such a seam. Nothing is opened before the
// first words.
std::unique_ptr<TSpeech> OsMakeSpeech();
