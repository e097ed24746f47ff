/*
 * Loads the speech library at run time, looks up four of its functions by name and passes lines of
 * text to them over one connection. Open does everything that can fail and makes a Speech only
 * once the library, its functions and the connection are all there, so Say uses them unchecked.
 * All of these sit in one Library object, whose destructor undoes as much as was done.
 */
#include "hosts/window/speech.h"

#include <dlfcn.h>

namespace hosts {
namespace {

// The client library's soname, and the little of its interface that is used, as its
// documentation gives it; its connection is opaque here.
constexpr const char* SpeechLibrary = "libspeechd.so.2";
constexpr int SingleMode = 0;    // SPD_MODE_SINGLE
constexpr int TextPriority = 3;  // SPD_TEXT: said in order, given way to messages
using OpenFunction = void* (*)(const char*, const char*, const char*, int);
using SayFunction = int (*)(void*, int, const char*);
using CancelFunction = int (*)(void*);
using CloseFunction = void (*)(void*);

}  // namespace

struct Speech::Library {
  void* handle = nullptr;
  void* connection = nullptr;
  SayFunction say = nullptr;
  CancelFunction cancel = nullptr;
  CloseFunction close = nullptr;

  // The connection goes first, since `close` is code inside the library that dlclose may unload.
  // Both checks are needed because Open's early returns leave this partly filled.
  ~Library() {
    if (connection != nullptr && close != nullptr) close(connection);
    if (handle != nullptr) ::dlclose(handle);
  }
};

std::unique_ptr<Speech> Speech::Open(std::string* why) {
  auto library = std::make_unique<Library>();
  library->handle = ::dlopen(SpeechLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library->handle == nullptr) {
    *why = std::string("speech-dispatcher's library cannot be loaded (") + SpeechLibrary + ")";
    return nullptr;
  }
  const auto open = reinterpret_cast<OpenFunction>(::dlsym(library->handle, "spd_open"));
  library->say = reinterpret_cast<SayFunction>(::dlsym(library->handle, "spd_say"));
  library->cancel = reinterpret_cast<CancelFunction>(::dlsym(library->handle, "spd_cancel"));
  library->close = reinterpret_cast<CloseFunction>(::dlsym(library->handle, "spd_close"));
  if (open == nullptr || library->say == nullptr || library->cancel == nullptr ||
      library->close == nullptr) {
    *why = std::string(SpeechLibrary) + " lacks the functions of speech-dispatcher";
    return nullptr;
  }
  library->connection = open("kesh", "main", nullptr, SingleMode);
  if (library->connection == nullptr) {
    *why = "speech-dispatcher does not answer";
    return nullptr;
  }
  return std::unique_ptr<Speech>(new Speech(std::move(library)));
}

Speech::Speech(std::unique_ptr<Library> library) : library_(std::move(library)) {}

// Defaulted here, where Library is complete: the header only declares it, and unique_ptr cannot
// delete an incomplete type.
Speech::~Speech() = default;

void Speech::Say(const std::vector<std::string>& lines, bool instead) {
  if (lines.empty()) return;
  // Cancelled once, before the loop, so the new lines do not cut each other off. An empty list has
  // already returned and silences nothing.
  if (instead) library_->cancel(library_->connection);
  for (const std::string& line : lines) {
    if (!line.empty()) library_->say(library_->connection, TextPriority, line.c_str());
  }
}

}  // namespace hosts
