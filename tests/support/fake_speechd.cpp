// A stand-in for speech-dispatcher's client library (libspeechd.so.2) that writes
// down what it is asked, one line a call, in the file KESH_FAKE_SPEECH_FILE names:
// "say TEXT", "cancel", "close".
#include <cstdio>
#include <cstdlib>

namespace {

int TheConnection;

void Note(const char* what, const char* text) {
  const char* path = std::getenv("KESH_FAKE_SPEECH_FILE");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, text != nullptr ? "%s %s\n" : "%s\n", what, text);
    std::fclose(file);
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* spd_open(const char*, const char*, const char*, int) {
  return &TheConnection;
}

__attribute__((visibility("default"))) int spd_say(void*, int, const char* text) {
  Note("say", text);
  return 0;
}

__attribute__((visibility("default"))) int spd_cancel(void*) {
  Note("cancel", nullptr);
  return 0;
}

__attribute__((visibility("default"))) void spd_close(void*) {
  Note("close", nullptr);
}
}
