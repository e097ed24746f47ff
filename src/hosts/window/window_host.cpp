#include "hosts/window/window_host.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "hosts/common/png_file.h"
#include "hosts/common/printable.h"
#include "hosts/common/snapshot.h"
#include "hosts/window/key_map.h"
#include "hosts/window/pictures_folder.h"

namespace hosts {
namespace {

constexpr const char* Title = "KESH Magazine #2";
constexpr auto TitleNoticeTime = std::chrono::seconds(4);

bool IsHostKey(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_F11 || key.scancode == SDL_SCANCODE_F12) return true;
  const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  return enter && (key.mod & KMOD_ALT) != 0;
}

}  // namespace

bool DisplayAvailable() {
  if (!StartVideo(nullptr)) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  return true;
}

WindowHost::WindowHost(Recorder* record, const Conveniences& conveniences)
    : display_(Title, conveniences.scale),
      wait_(display_.Window(), signals_),
      shown_(display_.GetPainter().Format()),
      picture_(std::make_unique<machine::Picture>()),
      pacer_(Clock::now()),
      record_(record) {
  SDL_StopTextInput();
}

void WindowHost::Present() {
  // The window keeps what it shows; only what changed in the machine's memory, or
  // all of it after a change to the window, is drawn again.
  shown_.Look();
  display_.GetPainter().Paint(shown_, needs_present_);
  needs_present_ = false;
}

void WindowHost::ShowTitle(const std::string& title, Clock::duration for_how_long) {
  display_.SetTitle(title);
  title_back_at_ = Clock::now() + for_how_long;
}

void WindowHost::RestoreTitleIfDue(Clock::time_point now) {
  if (title_back_at_ && now >= *title_back_at_) {
    display_.SetTitle(Title);
    title_back_at_.reset();
  }
}

void WindowHost::SaveScreenshot() {
  machine::RenderDisplay(*picture_);
  const std::string folder = PicturesFolder();
  std::string error;
  if (!MakeDirectories(folder, &error)) {
    ShowTitle(std::string(Title) + " - no screenshot: " + error, TitleNoticeTime);
    if (record_) record_->Note("F12 screenshot failed", machine::Refreshes());
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string path;
  std::error_code ignored;
  for (int nth = 1;; ++nth) {
    path = folder + "/" + ScreenshotName(local, nth);
    if (!std::filesystem::exists(path, ignored)) break;
  }
  if (WritePng(path, *picture_, &error)) {
    const std::string shown = Printable(path, PathCharacters);
    ShowTitle(std::string(Title) + " - screenshot saved to " + shown, TitleNoticeTime);
    if (record_) record_->Note("F12 screenshot: " + shown, machine::Refreshes());
  } else {
    ShowTitle(std::string(Title) + " - no screenshot: " + error, TitleNoticeTime);
    if (record_) record_->Note("F12 screenshot failed", machine::Refreshes());
  }
}

void WindowHost::TakeKey(const SDL_KeyboardEvent& key) {
  if (key.repeat) return;  // the typematic is ours
  const SDL_Scancode scancode = key.keysym.scancode;
  const std::uint8_t make = MakeCode(scancode);
  if (make == 0) return;
  if (key.state == SDL_PRESSED) {
    if (IsHostKey(key.keysym)) {
      pending_.push_back(
          {scancode == SDL_SCANCODE_F12 ? Pending::Kind::Screenshot : Pending::Kind::Fullscreen});
      return;
    }
    const std::uint8_t character = CharacterFor(scancode, key.keysym.mod);
    held_.push_back(scancode);
    typematic_.Press({make, character}, Clock::now());
    pending_.push_back({Pending::Kind::Press, make, character});
    return;
  }
  // Keys that went down before the window had the keyboard, or that were the host's,
  // have no release to give.
  auto found = std::find(held_.begin(), held_.end(), scancode);
  if (found == held_.end()) return;
  held_.erase(found);
  typematic_.Release(make);
  pending_.push_back({Pending::Kind::Release, make});
}

void WindowHost::ReleaseAll() {
  for (SDL_Scancode scancode : held_)
    pending_.push_back({Pending::Kind::Release, MakeCode(scancode)});
  held_.clear();
  typematic_.Stop();
}

void WindowHost::TakeEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      pending_.push_back({Pending::Kind::Close});
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TakeKey(event.key);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          ReleaseAll();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          needs_present_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      display_.GetPainter().DeviceLost();
      needs_present_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      needs_present_ = true;
      break;
    default:
      break;
  }
}

void WindowHost::TakeAllEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) TakeEvent(event);
}

void WindowHost::TakeRepeats(Clock::time_point now) {
  if (auto key = typematic_.TakeDue(now)) {
    pending_.push_back({Pending::Kind::Press, key->make_code, key->character});
  }
}

void WindowHost::Deliver(bool until_key) {
  while (!pending_.empty()) {
    const Pending event = pending_.front();
    pending_.pop_front();
    switch (event.kind) {
      case Pending::Kind::Close:
        pending_.clear();
        throw machine::ProgramEnd{0, false};
      case Pending::Kind::Screenshot:
        SaveScreenshot();
        break;
      case Pending::Kind::Fullscreen:
        display_.ToggleFullscreen();
        needs_present_ = true;
        break;
      case Pending::Kind::Press:
        machine::KeyPress(event.make_code, event.character);
        if (record_) record_->Press(event.make_code, event.character, machine::Refreshes(), waits_);
        break;
      case Pending::Kind::Release:
        machine::KeyRelease(event.make_code);
        if (record_) record_->Release(event.make_code, machine::Refreshes(), waits_);
        break;
    }
    if (until_key && machine::KeyAvailable()) return;
  }
}

void WindowHost::PassDueRefreshes(Clock::time_point now) {
  const std::uint64_t due = pacer_.Due(now);
  for (std::uint64_t i = 0; i < due; ++i) machine::RefreshPassed();
  pacer_.Pass(due);
}

std::optional<WindowHost::Clock::time_point> WindowHost::NextTimer() const {
  std::optional<Clock::time_point> next = typematic_.NextRepeat();
  if (title_back_at_ && (!next || *title_back_at_ < *next)) next = title_back_at_;
  return next;
}

void WindowHost::EndOnSignal() const {
  if (const int signal = signals_.EndSignal()) throw machine::ProgramEnd{128 + signal, false};
}

void WindowHost::Sleep(std::optional<Clock::time_point> until) {
  wait_.Wait(until);
  EndOnSignal();
  TakeAllEvents();
}

void WindowHost::AwaitKey() {
  ++waits_;
  if (record_) record_->Flush(waits_, machine::Refreshes(), Clock::now());
  Present();
  for (;;) {
    const auto now = Clock::now();
    // Refreshes go on while the program waits for a key; they are counted as they
    // come, before whatever woke us.
    PassDueRefreshes(now);
    RestoreTitleIfDue(now);
    TakeAllEvents();
    TakeRepeats(now);
    Deliver(true);
    if (machine::KeyAvailable()) return;
    if (needs_present_) Present();
    Sleep(NextTimer());
  }
}

void WindowHost::AwaitRetrace() {
  ++waits_;
  Present();
  auto now = Clock::now();
  if (record_) record_->FlushIfDue(waits_, machine::Refreshes(), now);
  pacer_.CatchUp(now);
  const auto deadline = pacer_.NextDeadline();
  for (;;) {
    RestoreTitleIfDue(now);
    TakeAllEvents();
    TakeRepeats(now);
    Deliver(false);
    if (needs_present_) Present();
    now = Clock::now();
    if (now >= deadline) break;
    const auto timer = NextTimer();
    Sleep(timer && *timer < deadline ? *timer : deadline);
    now = Clock::now();
  }
  pacer_.Pass();
  machine::RefreshPassed();
}

void WindowHost::Shutdown(const machine::ProgramEnd&) {
  final_refreshes_ = machine::Refreshes();
  pending_.clear();
}

}  // namespace hosts
