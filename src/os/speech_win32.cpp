// Speech through SAPI: one ISpVoice, made in a multithreaded COM apartment
// of the talking thread. Each request is spoken asynchronously with the
// queue purged first, so a request cuts off the last at once.
#include <windows.h>
#include <sapi.h>

#include <cstdio>

#include "os/speech.h"
#include "os/win32_text.h"

namespace {

// The voice's class and interface, named here so that no GUID library is
// needed.
const CLSID kSpVoiceClass = {0x96749377, 0x3391, 0x11d2, {0x9e, 0xe3, 0x00, 0xc0, 0x4f, 0x79, 0x73, 0x96}};
const IID kSpVoiceInterface = {0x6c44df74, 0x72b9, 0x4992, {0xa1, 0xec, 0xef, 0x99, 0x6e, 0x04, 0x22, 0xd4}};

std::string ComError(const char* what, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return std::string(what) + " failed with " + code;
}

class TSapiVoice final : public TSpeechService {
public:
  ~TSapiVoice() override {
    if (voice_) voice_->Release();
    if (comReady_) CoUninitialize();
  }

  bool Open(std::string& error) override {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    comReady_ = SUCCEEDED(init);
    if (!comReady_) {
      error = ComError("CoInitializeEx", init);
      return false;
    }
    void* voice = nullptr;
    const HRESULT made = CoCreateInstance(kSpVoiceClass, nullptr, CLSCTX_ALL, kSpVoiceInterface, &voice);
    if (FAILED(made) || !voice) {
      error = ComError("making a SAPI voice", made);
      return false;
    }
    voice_ = static_cast<ISpVoice*>(voice);
    return true;
  }

  bool Say(const std::string& text, std::string& error) override {
    // An empty text with the purge only silences the voice.
    const std::wstring wide = Utf8ToWide(text);
    const HRESULT said = voice_->Speak(wide.c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr);
    if (FAILED(said)) {
      error = ComError("ISpVoice::Speak", said);
      return false;
    }
    return true;
  }

private:
  ISpVoice* voice_ = nullptr;
  bool comReady_ = false;
};

}  // namespace

std::unique_ptr<TSpeech> OsMakeSpeech() { return MakeThreadedSpeech(std::make_unique<TSapiVoice>()); }
