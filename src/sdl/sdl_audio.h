// Music streams over SDL_mixer.
#pragma once

#include <memory>

#include "seams/seams.h"

class TSdlAudio final : public TAudio {
public:
  TSdlAudio();
  ~TSdlAudio() override;
  bool Init() override;
  void Free() override;
  uint32_t StreamCreateFile(const std::string& path, bool loop) override;
  bool StreamFree(uint32_t stream) override;
  bool ChannelPlay(uint32_t stream, bool restart) override;
  bool ChannelStop(uint32_t stream) override;
  bool ChannelActive(uint32_t stream) override;
  void Rest() override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Opens the audio subsystem and SDL_mixer with the music formats menus use;
// false when no device opens. CloseMixer undoes it.
bool OpenMixer();
void CloseMixer();
