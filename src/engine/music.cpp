// Music through the audio seam. Calls on a handle that names no live stream
// fail without effect, so only creation and resuming report anything.
#include "engine/music.h"

#include "os/os.h"
#include "os/paths.h"
#include "seams/seams.h"

uint32_t Stream = 0;

namespace {

bool IsFile(const std::string& path) { return OsIsRegularFile(path); }

}  // namespace

void InitAudio() {
  if (!Platform().Audio->Init()) ShowMessage("Error initializing audio!");
}

void FreeAudio() {
  Platform().Audio->StreamFree(Stream);
  Platform().Audio->Free();
}

void LoadMusic(const std::string& fileName, bool looping) {
  Platform().Audio->StreamFree(Stream);
  const std::string path = ExeDirPath(fileName);
  if (!IsFile(path)) return;
  Stream = Platform().Audio->StreamCreateFile(path, looping);
  if (Stream == 0) ShowMessage("Error creating stream!");
}

void RestartMusic() { Platform().Audio->ChannelPlay(Stream, true); }

void StopMusic() { Platform().Audio->ChannelStop(Stream); }

void ResumeMusic() {
  if (!Platform().Audio->ChannelPlay(Stream, false)) ShowMessage("Error playing stream!");
}

void RestAudio() { Platform().Audio->Rest(); }

bool MusicPlaying() { return Platform().Audio->ChannelActive(Stream); }
