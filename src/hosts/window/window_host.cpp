#include "hosts/window/window_host.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

#include "hosts/common/hints.h"
#include "hosts/common/printable.h"
#include "hosts/common/reader_keys.h"
#include "hosts/common/screen_overlay.h"
#include "hosts/files/png_file.h"
#include "hosts/files/snapshot.h"
#include "hosts/window/key_map.h"
#include "hosts/window/pictures_folder.h"
#include "hosts/window/sharp_scaler.h"
#include "hosts/window/x_repeats.h"
#include "text/utf8.h"

namespace hosts {
namespace {

constexpr const char* Title = "KESH Magazine #2";
constexpr auto TitleNoticeTime = std::chrono::seconds(4);
// F12's picture: 4:3 as the window shows it, mode 13h's pixels exactly 5 by 6, text
// mode's lines three times each and its columns sharp.
constexpr int ScreenshotWidth = 1600, ScreenshotHeight = 1200;
constexpr int TextRows = 25, TextColumns = 80;

bool IsHostKey(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_F11 || key.scancode == SDL_SCANCODE_F12) return true;
  const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  return enter && (key.mod & KMOD_ALT) != 0;
}

}  // namespace

// Starts video only to see whether it works, then shuts SDL down entirely, so it must not be
// called while a window is open.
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
      pacer_(Clock::now()),
      record_(record),
      conveniences_(conveniences) {
  shown_.SetContrast(conveniences.contrast);
  SDL_StopTextInput();
  // The pointer matters only where it clicks and turns the wheel.
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  aid_.Use(conveniences_);
  titled_hint_ = CurrentHint();
  title_ = TitleWithHint();
  display_.SetTitle(title_);
  if (conveniences.speak) {
    std::string why;
    speech_ = Speech::Open(&why);
    if (!speech_) std::fprintf(stderr, "kesh: no speech: %s\n", why.c_str());
  }
  // What the desktop said of the window's first showing is answered by the first
  // picture, which comes after it: taken now, it does not ask for a second one.
  TakeAllEvents();
}

void WindowHost::Speak() {
  if (!speech_) return;
  ReaderMoment moment;
  moment.reader = view::Current();
  moment.text_screen = machine::TextScreen;
  moment.reader_keys = conveniences_.reader_keys;
  moment.tell_keys = conveniences_.hints;
  // In play the events queue up; elsewhere what is new stands over what was being said.
  speech_->Say(words_.Follow(moment, asked_), moment.reader.screen != view::Screen::Game);
  asked_ = false;
}

std::string_view WindowHost::CurrentHint() const {
  const HintStyle style{false, conveniences_.reader_keys, conveniences_.mouse,
                        conveniences_.reader_keys};
  return Hint(view::Current(), style);
}

std::string WindowHost::TitleWithHint() const {
  if (!conveniences_.hints) return Title;
  return std::string(Title) + " — " + AidedHint(aid_.GetFinder(), view::Current(), CurrentHint());
}

void WindowHost::Present() {
  // The window keeps what it shows; only what changed in the machine's memory, or
  // all of it after a change to the window, is drawn again.
  const view::ReaderView reader = view::Current();
  // The desktop's text, for characters no PC key types, only while the prompt wants it.
  if (aid_.GetFinder().Prompting() != text_input_) {
    text_input_ = aid_.GetFinder().Prompting();
    LetRepeatsThrough(text_input_);
    if (text_input_) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
  // Without a title in sight the prompt and the message go over the bottom row.
  const bool titled = conveniences_.hints && !full_screen_;
  const bool overlaid = OverlayScreen(machine::TextScreen, aid_.GetFinder().Highlight(reader),
                                      titled ? "" : FinderLine(aid_.GetFinder()), overlaid_);
  shown_.ShowCells(overlaid ? overlaid_ : machine::TextScreen);
  display_.SettleFullScreen();
  shown_.SetCard(card_shown_ ? &card_ : nullptr);
  shown_.Look();
  display_.GetPainter().Paint(shown_, needs_present_);
  needs_present_ = false;
  Speak();
  titled_hint_ = CurrentHint();
  if (const std::string title = TitleWithHint(); title != title_) {
    title_ = title;
    if (!title_back_at_) display_.SetTitle(title_);
  }
  // Drawing that waits for the server's answer leaves the library whatever events came
  // with it.
  if (!desktop_may_have_sent_)
    desktop_may_have_sent_ = wait_.LibraryHoldsEvents(display_.GetPainter().AwaitsAnswer());
}

// A second notice replaces the first and starts the time anew.
void WindowHost::ShowTitle(const std::string& title, Clock::duration for_how_long) {
  display_.SetTitle(title);
  title_back_at_ = Clock::now() + for_how_long;
}

void WindowHost::RestoreTitleIfDue(Clock::time_point now) {
  if (title_back_at_ && now >= *title_back_at_) {
    title_back_at_.reset();
    title_ = TitleWithHint();
    display_.SetTitle(title_);
  }
}

void WindowHost::SaveScreenshot() {
  // The picture as the window shows it, at 4:3 and a size that keeps text crisp.
  shown_.Look();
  // A scaler of its own leaves the painter's sizes alone, so the picture file does not depend on
  // how large the window is.
  SharpScaler scaler;
  scaler.SetSizes(shown_.Width(), shown_.Height(), ScreenshotWidth, ScreenshotHeight);
  std::vector<std::uint32_t> pixels(std::size_t(ScreenshotWidth) * ScreenshotHeight);
  scaler.Draw(shown_.Pixels(), {0, 0, ScreenshotWidth, ScreenshotHeight}, pixels.data(),
              ScreenshotWidth);
  const PixelFormat format = display_.GetPainter().Format();
  std::vector<std::uint8_t> rgb(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The cast keeps the low eight bits after the shift: with a red shift of 16, the pixel
    // 0x00AABBCC gives 0xAA.
    rgb[3 * i] = std::uint8_t(pixels[i] >> format.red_shift);
    rgb[3 * i + 1] = std::uint8_t(pixels[i] >> format.green_shift);
    rgb[3 * i + 2] = std::uint8_t(pixels[i] >> format.blue_shift);
  }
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
  // Counts up until a name is free, so an earlier screenshot is not overwritten. If the check
  // itself fails, exists returns false, which ends the loop and leaves WritePng to report any
  // trouble.
  for (int nth = 1;; ++nth) {
    path = folder + "/" + ScreenshotName(local, nth);
    if (!std::filesystem::exists(path, ignored)) break;
  }
  if (WritePng(path, ScreenshotWidth, ScreenshotHeight, rgb.data(), &error, true)) {
    const std::string shown = Printable(path, PathCharacters);
    ShowTitle(std::string(Title) + " - screenshot saved to " + shown, TitleNoticeTime);
    if (record_) record_->Note("F12 screenshot: " + shown, machine::Refreshes());
  } else {
    ShowTitle(std::string(Title) + " - no screenshot: " + error, TitleNoticeTime);
    if (record_) record_->Note("F12 screenshot failed", machine::Refreshes());
  }
}

void WindowHost::CellAt(int x, int y, int* row, int* column) const {
  *row = *column = -1;
  // The picture's area is in the drawing's pixels, the pointer in the window's.
  int width = 0, height = 0, pixel_width = 0, pixel_height = 0;
  SDL_GetWindowSize(display_.Window(), &width, &height);
  SDL_GetWindowSizeInPixels(display_.Window(), &pixel_width, &pixel_height);
  if (width <= 0 || height <= 0) return;
  // The two sizes differ on high-density displays: in a window 800 units wide with 1600 pixels, x
  // 400 becomes pixel 800.
  const long px = long(x) * pixel_width / width, py = long(y) * pixel_height / height;
  const PixelRect area = display_.GetPainter().Area();
  // An empty area contains no point, so this test also keeps the divisions below from dividing by
  // zero. In an area 1600 pixels wide starting at 0, pixel 1599 gives column 79, the last one.
  if (px < area.x || py < area.y || px >= area.x + area.width || py >= area.y + area.height) {
    return;
  }
  *row = int((py - area.y) * TextRows / area.height);
  *column = int((px - area.x) * TextColumns / area.width);
}

// F1's card stays until the next key or click, which does nothing else.
bool WindowHost::CloseCard() {
  if (!card_shown_) return false;
  card_shown_ = false;
  needs_present_ = true;
  return true;
}

void WindowHost::TakeKey(const SDL_KeyboardEvent& key) {
  if (key.repeat) return;  // the typematic is ours
  const SDL_Scancode scancode = key.keysym.scancode;
  const std::uint8_t make = MakeCode(scancode);
  if (make == 0) return;
  if (key.state == SDL_PRESSED) {
    // Its release is not looked for: the key never went to the program.
    if (CloseCard()) return;
    if (conveniences_.help_card && scancode == SDL_SCANCODE_F1) {
      const HintStyle style{false, conveniences_.reader_keys, conveniences_.mouse};
      card_ = DrawHelpCard(HelpCard(view::Current().screen, style, true));
      card_shown_ = true;
      needs_present_ = true;
      return;
    }
    if (IsHostKey(key.keysym)) {
      pending_.push_back(
          {scancode == SDL_SCANCODE_F12 ? Pending::Kind::Screenshot : Pending::Kind::Fullscreen});
      return;
    }
    const std::uint8_t character = CharacterFor(scancode, key.keysym.mod);
    held_.push_back(scancode);
    typematic_.Press({make, character}, Clock::now());
    if (limit_.AdmitPress(make, WaitingPresses())) {
      Pending press{Pending::Kind::Press, make, character};
      // What the desktop's layout says the key types, beyond ASCII for some.
      if (key.keysym.sym >= 0x80 && (key.keysym.sym & SDLK_SCANCODE_MASK) == 0)
        press.text = static_cast<char32_t>(key.keysym.sym);
      pending_.push_back(press);
    }
    return;
  }
  // Keys that went down before the window had the keyboard, or that were the host's,
  // have no release to give.
  auto found = std::find(held_.begin(), held_.end(), scancode);
  if (found == held_.end()) return;
  held_.erase(found);
  typematic_.Release(make);
  if (limit_.AdmitRelease(make)) pending_.push_back({Pending::Kind::Release, make});
}

int WindowHost::WaitingPresses() const {
  // Outside play the program takes the keys as fast as it reads them: none waits long.
  if (!in_play_) return 0;
  return static_cast<int>(std::count_if(pending_.begin(), pending_.end(), [](const Pending& p) {
    return p.kind == Pending::Kind::Press || p.kind == Pending::Kind::Repeat;
  }));
}

void WindowHost::ReleaseAll() {
  for (SDL_Scancode scancode : held_) {
    const std::uint8_t make = MakeCode(scancode);
    if (limit_.AdmitRelease(make)) pending_.push_back({Pending::Kind::Release, make});
  }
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
    case SDL_TEXTINPUT:
      // Text is asked for only while the prompt is open; ASCII comes as keys.
      for (char32_t ch : kesh::utf8::Decode(event.text.text)) {
        if (ch >= 0x80)
          pending_.push_back({Pending::Kind::Text, 0, 0, -1, -1, Button::Left, 0, ch});
      }
      break;
    case SDL_MOUSEBUTTONDOWN: {
      if (CloseCard() || !conveniences_.mouse) break;
      Pending click{Pending::Kind::Click};
      CellAt(event.button.x, event.button.y, &click.row, &click.column);
      const std::uint8_t button = event.button.button;
      if (button != SDL_BUTTON_LEFT && button != SDL_BUTTON_MIDDLE && button != SDL_BUTTON_RIGHT) {
        break;
      }
      click.button = button == SDL_BUTTON_LEFT     ? Button::Left
                     : button == SDL_BUTTON_MIDDLE ? Button::Middle
                                                   : Button::Right;
      pending_.push_back(click);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (!conveniences_.mouse || event.wheel.y == 0) break;
      // SDL counts notches away from the reader as positive.
      const int away =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      Pending wheel{Pending::Kind::Wheel};
      wheel.notches = -away;
      pending_.push_back(wheel);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          ReleaseAll();
          break;
        case SDL_WINDOWEVENT_MOVED:
          display_.SettleFullScreen();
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
  // One read of the connection a wake: each of SDL's polls reads it again, and finds
  // nothing the second time.
  if (desktop_may_have_sent_) {
    SDL_PumpEvents();
    desktop_may_have_sent_ = false;
  }
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    TakeEvent(event);
  }
}

void WindowHost::TakeRepeats(Clock::time_point now) {
  // The key's release may have come while the program drew, and the painter leaves
  // the connection unread: it is read before a repeat is made.
  if (const auto due = typematic_.NextRepeat();
      due && *due <= now && !desktop_may_have_sent_ && wait_.LibraryHoldsEvents(true)) {
    desktop_may_have_sent_ = true;
    TakeAllEvents();
  }
  if (auto key = typematic_.TakeDue(now);
      key && limit_.AdmitPress(key->make_code, WaitingPresses())) {
    pending_.push_back({Pending::Kind::Repeat, key->make_code, key->character});
  }
}

void WindowHost::RefreshPassed() {
  machine::RefreshPassed();
  // Clearing the marks lets Deliver pass on the releases it was holding back for this refresh.
  pressed_since_refresh_.fill(false);
}

void WindowHost::Press(std::uint8_t make_code, std::uint8_t character) {
  pressed_since_refresh_[make_code & 0x7F] = true;
  machine::KeyPress(make_code, character);
  if (record_) record_->Press(make_code, character, machine::Refreshes(), waits_);
}

void WindowHost::Release(std::uint8_t make_code) {
  machine::KeyRelease(make_code);
  if (record_) record_->Release(make_code, machine::Refreshes(), waits_);
}

// Press and release go out together, without the wait for a refresh that Deliver imposes on a
// key's own release.
void WindowHost::Tap(const KeyTap& tap) {
  Press(tap.make_code, tap.character);
  Release(tap.make_code);
}

bool WindowHost::TypeForFinder(const Pending& key) {
  if (!conveniences_.reader_keys) return false;
  // A key whose layout types a character beyond ASCII gives it as text to the prompt.
  if (aid_.GetFinder().Prompting() && key.text != 0) return true;
  if (!aid_.Type(key.make_code, key.character)) return false;
  finder_changed_ = true;
  return true;
}

bool WindowHost::TapBurst() {
  return aid_.TapSome([this](const KeyTap& tap) { Tap(tap); });
}

void WindowHost::PressKey(const Pending& key) {
  // In play W asks where the ships are, when they are spoken; it never reaches the game.
  if (speech_ && AsksWhere(view::Current(), key.character)) {
    translated_[key.make_code] = true;
    if (key.kind == Pending::Kind::Press) {
      ReaderMoment moment;
      moment.reader = view::Current();
      speech_->Say(words_.Where(moment), true);
    }
    return;
  }
  asked_ = true;
  if (TypeForFinder(key)) {
    // Its release is the finder's too.
    translated_[key.make_code] = true;
    return;
  }
  // Decided as the key reaches the program, on the screen it reaches it on.
  const auto reader_key = conveniences_.reader_keys ? ReaderKey(view::Current(), key.character)
                                                    : std::optional<KeyTap>();
  if (key.kind == Pending::Kind::Repeat && translated_[key.make_code] && !reader_key) {
    // The pager the key was held in has gone: its repeats stop there.
    typematic_.Release(key.make_code);
    return;
  }
  if (key.kind == Pending::Kind::Press) {
    translated_[key.make_code] = reader_key.has_value();
    course_.Press(key.make_code, key.character);
  }
  if (translated_[key.make_code] && reader_key) {
    Tap(*reader_key);  // its release is in the tap
  } else {
    Press(key.make_code, key.character);
  }
}

void WindowHost::ReleaseKey(std::uint8_t make_code) {
  if (translated_[make_code]) {
    translated_[make_code] = false;
  } else {
    Release(make_code);
  }
  const std::optional<HeldCourse::Key> again = course_.Release(make_code);
  if (again && conveniences_.held_course && view::Current().screen == view::Screen::Game)
    Press(again->make_code, again->character);
}

void WindowHost::Point(const Pending& event) {
  const view::ReaderView reader = view::Current();
  const KeyTaps taps = event.kind == Pending::Kind::Click
                           ? ClickKeys(reader, event.row, event.column, event.button)
                           : WheelKeys(reader, event.notches);
  // One click or wheel event can stand for several taps, or for none when the count is zero.
  for (int i = 0; i < taps.count; ++i) Tap(taps.taps[i]);
}

void WindowHost::Deliver(bool until_key) {
  // In play Esc is the way out: it goes before whatever else waits, though after the
  // release of an Esc before it.
  if (!until_key) {
    const auto esc = std::find_if(pending_.begin(), pending_.end(), [](const Pending& p) {
      return (p.kind == Pending::Kind::Press || p.kind == Pending::Kind::Release) &&
             p.make_code == machine::scan::Esc;
    });
    if (esc != pending_.end() && esc != pending_.begin() && esc->kind == Pending::Kind::Press) {
      const Pending event = *esc;
      pending_.erase(esc);
      PressKey(event);
    }
  }
  while (!pending_.empty()) {
    const Pending event = pending_.front();
    // The game reads the one code the keyboard last sent each frame: after an Esc in
    // play, nothing else goes this refresh, or a release sent after it would hide it.
    if (!until_key && pressed_since_refresh_[machine::scan::Esc]) return;
    if (!until_key && event.kind == Pending::Kind::Release && !translated_[event.make_code] &&
        pressed_since_refresh_[event.make_code]) {
      return;
    }
    pending_.pop_front();
    switch (event.kind) {
      case Pending::Kind::Close:
        pending_.clear();
        throw machine::ProgramEnd{0, false};
      case Pending::Kind::Text:
        if (conveniences_.reader_keys && aid_.GetFinder().Prompting()) {
          aid_.GetFinder().Type(view::Current(), TypedKey{0, event.text});
          finder_changed_ = true;
        }
        break;
      case Pending::Kind::Screenshot:
        SaveScreenshot();
        break;
      case Pending::Kind::Fullscreen:
        display_.ToggleFullscreen();
        full_screen_ = !full_screen_;
        needs_present_ = true;
        desktop_may_have_sent_ = true;
        break;
      case Pending::Kind::Press:
      case Pending::Kind::Repeat:
        PressKey(event);
        if (until_key && aid_.Pending() && TapBurst()) return;
        break;
      case Pending::Kind::Release:
        ReleaseKey(event.make_code);
        break;
      case Pending::Kind::Click:
      case Pending::Kind::Wheel:
        Point(event);
        break;
    }
    if (until_key && machine::KeyAvailable()) return;
  }
}

void WindowHost::PassDueRefreshes(Clock::time_point now) {
  const std::uint64_t due = pacer_.Due(now);
  // Refreshes are passed one by one, so the machine counts each of them even after a long sleep.
  for (std::uint64_t i = 0; i < due; ++i) RefreshPassed();
  pacer_.Pass(due);
}

// Gives the earlier of the next key repeat and the end of a title notice. With neither, it is
// empty, and AwaitKey then sleeps without a time limit.
std::optional<WindowHost::Clock::time_point> WindowHost::NextTimer() const {
  std::optional<Clock::time_point> next = typematic_.NextRepeat();
  if (title_back_at_ && (!next || *title_back_at_ < *next)) next = title_back_at_;
  return next;
}

void WindowHost::EndOnSignal() const {
  // Adding 128 follows the shell's convention for a program ended by a signal: SIGTERM, number 15,
  // gives 143.
  if (const int signal = signals_.EndSignal()) throw machine::ProgramEnd{128 + signal, false};
}

void WindowHost::Sleep(std::optional<Clock::time_point> until) {
  if (wait_.Wait(until)) desktop_may_have_sent_ = true;
  EndOnSignal();
  TakeAllEvents();
}

void WindowHost::AwaitKey() {
  ++waits_;
  in_play_ = false;
  if (record_) record_->Flush(waits_, machine::Refreshes(), Clock::now());
  // Only the end of a burst is shown.
  if (TapBurst()) return;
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
    // The prompt, the message and the highlight are the host's to show.
    if (needs_present_ || std::exchange(finder_changed_, false)) Present();
    Sleep(NextTimer());
  }
}

void WindowHost::AwaitRetrace() {
  ++waits_;
  in_play_ = true;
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
    // The program sees keys only at the refresh, so a repeat or a title that falls
    // due before it waits for it, and the host wakes once a refresh.
    if (wait_.WaitForTime(deadline)) desktop_may_have_sent_ = true;
    EndOnSignal();
    now = Clock::now();
  }
  pacer_.Pass();
  RefreshPassed();
}

void WindowHost::Shutdown(const machine::ProgramEnd&) {
  resume_note_ = aid_.Finish();
  final_refreshes_ = machine::Refreshes();
  pending_.clear();
}

}  // namespace hosts
