#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "data/cp437.h"
#include "data/menu_shape.h"
#include "hosts/common/help_card.h"
#include "hosts/common/hints.h"
#include "hosts/common/issue_search.h"
#include "hosts/common/pointer.h"
#include "hosts/common/reader_keys.h"
#include "hosts/common/screen_overlay.h"
#include "hosts/common/screen_words.h"
#include "hosts/web/screen_cells.h"
#include "reader_view/reader_view.h"
#include "text/utf8.h"

// The page's side of each wait lives in machine_side.js as the object KeshHost.

// clang-format off
// A changed rectangle of a picture of width x height: its lines of the picture's
// whole width from line y on, at rgba.
EM_JS(void, ShowPicture, (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  KeshHost.present(HEAPU8, rgba, width, height, x, y, w, h);
});
EM_JS(int, PeekEvent, (), { return KeshHost.peekEvent(); });
EM_JS(void, DropEvent, (), { KeshHost.dropEvent(); });
EM_ASYNC_JS(void, UntilEvent, (), { await KeshHost.untilEvent(); });
// Every refresh in play waits until it falls due, `ms` from now: Asyncify's own sleep,
// handed the page's function itself, makes no promise of its own each time (an import
// that may sleep, named in the link's ASYNCIFY_IMPORTS).
EM_JS(void, UntilNextRefresh, (double ms), {
  KeshHost.nextRefreshIn(ms);
  Asyncify.handleSleep(KeshHost.untilNextRefresh);
});
// The file's size, or -1 when it cannot be had; its bytes wait for TakeFetchedFile.
EM_ASYNC_JS(int, FetchFile, (const char* name), {
  Module.fetchedFile = await KeshHost.fetchFile(UTF8ToString(name));
  return Module.fetchedFile ? Module.fetchedFile.length : -1;
});
EM_JS(void, TakeFetchedFile, (std::uint8_t* into), {
  HEAPU8.set(Module.fetchedFile, into);
  Module.fetchedFile = null;
});
EM_JS(void, ShowHint, (const char* text), { KeshHost.showHint(UTF8ToString(text)); });
EM_JS(void, ShowScreen, (const char* name), { KeshHost.showScreen(UTF8ToString(name)); });
EM_JS(void, ShowScreenText, (const char* text), { KeshHost.showScreenText(UTF8ToString(text)); });
EM_JS(void, ShowCells, (const char* rows, const std::uint8_t* attributes, int count), {
  KeshHost.showCells(UTF8ToString(rows), HEAPU8.slice(attributes, attributes + count));
});
EM_JS(void, ShowNoCells, (), { KeshHost.showCells(null, null); });
EM_JS(void, ShowEnd, (int status), { KeshHost.ended(status); });
EM_JS(void, ShowCard, (const char* text), { KeshHost.showCard(UTF8ToString(text)); });
EM_JS(void, ShowContrast, (int raised), { KeshHost.showContrast(raised !== 0); });
EM_ASYNC_JS(void, UntilNever, (), { await new Promise(() => {}); });
EM_JS(int, AskFlag, (const char* name), { return KeshHost.flag(UTF8ToString(name)) ? 1 : 0; });
EM_JS(int, AskTouch, (), { return KeshHost.touchDevice() ? 1 : 0; });
// The place the address names (#2.3:41): category << 20 | item << 16 | line from 0;
// 0 for none. With 1 << 24 it is where the last reading left off, only offered.
EM_JS(int, AskPlace, (), { return KeshHost.place(); });
EM_JS(void, ShowPlace, (const char* place), { KeshHost.showPlace(UTF8ToString(place)); });
EM_JS(void, ShowHits, (const char* json), { KeshHost.showHits(UTF8ToString(json)); });
// clang-format on

namespace hosts {
namespace {

// How the page packs an event: kind << 24 | a << 16 | b << 8 | c.
enum class EventKind : int {
  Press = 1,
  Release,
  Click,
  Wheel,
  Character,
  Scroll,
  Contrast,
  FindCharacter,
  Find,
  OpenHit,
  PromptText
};
//   Press: a = machine::Shift, c = make code.  Release: c = make code.
//   Click: a = text row, b = text column, c = Button.  Wheel: a = notches + 128.
//   Character: c = a printable character typed on a phone's keyboard.
//   Scroll: a = ScrollBy, c = a signed count of lines or pages (touch gestures).
//   FindCharacter: a character of the search field's pattern, in a, b and c.
//   Find: search the issue for that pattern.  OpenHit: open hit number a, b, c.
//   PromptText: a character beyond ASCII for the search's prompt in the low 21 bits;
//   bit 23 when the key's press follows, which the prompt then takes.
enum class ScrollBy : int { Lines, Pages, Back };

bool Paging(const view::ReaderView& reader) {
  return reader.screen == view::Screen::Pager || reader.screen == view::Screen::Reward;
}

int Field(int event, int shift) {
  return (event >> shift) & 0xFF;
}

}  // namespace

WebHost::WebHost(const Conveniences& conveniences, SessionRecord* record)
    : conveniences_(conveniences),
      finder_([this](int category, int item, std::vector<std::uint8_t>* bytes) {
        return ReadArticle(category, item, bytes);
      }),
      record_(record),
      pacer_(Clock::now()),
      touch_(AskTouch() != 0) {
  ShowContrast(conveniences_.contrast);
}

void WebHost::Present() {
  const CanvasImage::Draw draw = [this](const CanvasBand& band) {
    ShowPicture(band.rgba, canvas_.Width(), canvas_.Height(), band.rect.x, band.rect.y,
                band.rect.width, band.rect.height);
  };
  if (machine::VideoMode() == machine::GraphicsMode) {
    canvas_.UpdateIndexed(machine::GraphicsFrame, machine::Dac(), draw);
    // The text view has nothing to show of a picture.
    if (text_shown_) ShowNoCells();
    text_shown_ = false;
  } else {
    // The match found last is drawn in reverse in the page's copy of the cells.
    const bool overlaid =
        OverlayScreen(machine::TextScreen, finder_.Highlight(view::Current()), "", overlaid_);
    const std::uint8_t* cells = overlaid ? overlaid_ : machine::TextScreen;
    // Text mode's picture is drawn only where its cells changed; the page's text view
    // gets the program's cells as text.
    if (canvas_.UpdateText(cells, conveniences_.contrast, draw) || !text_shown_) {
      text_shown_ = true;
      const ScreenCells text_cells = CellsOf(machine::TextScreen);
      ShowCells(text_cells.rows.c_str(),
                reinterpret_cast<const std::uint8_t*>(text_cells.attributes.data()),
                static_cast<int>(text_cells.attributes.size()));
    }
  }
  const view::ReaderView reader = view::Current();
  if (reader.screen != shown_screen_) {
    shown_screen_ = reader.screen;
    ShowScreen(view::ScreenName(reader.screen));
  }
  // The hint changes with the screen, and in play with how the game stands.
  const HintStyle style{touch_, conveniences_.reader_keys, conveniences_.mouse,
                        conveniences_.reader_keys && !touch_};
  std::string hint =
      conveniences_.hints ? AidedHint(finder_, reader, Hint(reader, style)) : FinderLine(finder_);
  if (hint != shown_hint_) {
    shown_hint_ = std::move(hint);
    ShowHint(shown_hint_.c_str());
  }
  // The address follows the article and its top line.
  if (reader.screen != view::Screen::Pager && !shown_place_.empty()) {
    shown_place_.clear();
    ShowPlace("");
  } else if (reader.screen == view::Screen::Pager) {
    const int category = reader.menu.category;
    std::string place = std::to_string(category) + "." +
                        std::to_string(reader.menu.item[category - 1]) + ":" +
                        std::to_string(reader.pager.top_line + 1);
    if (place != shown_place_) {
      shown_place_ = std::move(place);
      ShowPlace(shown_place_.c_str());
    }
  }
  // The screen reader is told what changed, in the words every host says.
  ReaderMoment moment;
  moment.reader = reader;
  moment.text_screen = machine::TextScreen;
  moment.reader_keys = conveniences_.reader_keys;
  moment.tell_keys = conveniences_.hints;
  Say(words_.Follow(moment, asked_));
  asked_ = false;
}

void WebHost::Say(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  ShowScreenText(text.c_str());
}

void WebHost::Press(std::uint8_t make_code, std::uint8_t character) {
  asked_ = true;
  machine::KeyPress(make_code, character);
  record_->Press(make_code, character, machine::Refreshes(), waits_);
  pressed_since_refresh_[make_code] = 1;
}

void WebHost::Release(std::uint8_t make_code) {
  machine::KeyRelease(make_code);
  record_->Release(make_code, machine::Refreshes(), waits_);
}

void WebHost::Tap(const KeyTap& tap) {
  Press(tap.make_code, tap.character);
  Release(tap.make_code);
}

bool WebHost::DeliverNextEvent(bool retrace_wait) {
  // The game reads the one code the keyboard last sent each frame: after an Esc in
  // play, nothing else goes this refresh, or a release sent after it would hide it.
  if (retrace_wait && pressed_since_refresh_[machine::scan::Esc]) return false;
  const int event = PeekEvent();
  if (event < 0) return false;
  const auto kind = static_cast<EventKind>(event >> 24);
  const auto make_code = static_cast<std::uint8_t>(Field(event, 0) & 0x7F);
  if (kind == EventKind::Release && retrace_wait && pressed_since_refresh_[make_code]) {
    return false;
  }
  DropEvent();
  // F1's card goes with the next key, click or touch, which does nothing else; the
  // key's release is left out with it.
  if (card_shown_ && kind != EventKind::Release && kind != EventKind::Contrast) {
    card_shown_ = false;
    ShowCard("");
    if (kind == EventKind::Press) translated_[make_code] = true;
    return true;
  }
  switch (kind) {
    case EventKind::Contrast:
      conveniences_.contrast = !conveniences_.contrast;
      ShowContrast(conveniences_.contrast);
      canvas_.DrawAllAgain();  // in the new colours
      break;
    case EventKind::Press:
      PressKey(make_code, static_cast<machine::Shift>(Field(event, 16)));
      break;
    case EventKind::Release:
      ReleaseKey(make_code);
      break;
    case EventKind::Character: {
      std::uint8_t typed_code = 0;
      machine::Shift shift = machine::Shift::None;
      if (!machine::KeyTyping(static_cast<std::uint8_t>(Field(event, 0)), &typed_code, &shift))
        break;
      PressKey(typed_code, shift);
      ReleaseKey(typed_code);
      break;
    }
    case EventKind::Click:
    case EventKind::Wheel: {
      if (!conveniences_.mouse) break;
      const view::ReaderView reader = view::Current();
      const KeyTaps taps = kind == EventKind::Click
                               ? ClickKeys(reader, Field(event, 16), Field(event, 8),
                                           static_cast<Button>(Field(event, 0)))
                               : WheelKeys(reader, Field(event, 16) - 128);
      for (int i = 0; i < taps.count; ++i) Tap(taps.taps[i]);
      break;
    }
    case EventKind::FindCharacter:
      find_pattern_ += static_cast<char32_t>(event & 0xFFFFFF);
      break;
    case EventKind::Find:
      FindInIssue();
      break;
    case EventKind::OpenHit:
      OpenHit(event & 0xFFFFFF);
      break;
    case EventKind::PromptText:
      if (conveniences_.reader_keys && finder_.Prompting()) {
        finder_.Type(view::Current(), TypedKey{0, static_cast<char32_t>(event & 0x1FFFFF)});
        prompt_takes_press_ = (event >> 23 & 1) != 0;
      }
      break;
    case EventKind::Scroll:
      if (conveniences_.mouse && Paging(view::Current())) {
        Scroll(Field(event, 16), static_cast<std::int8_t>(Field(event, 0)));
      }
      break;
  }
  return true;
}

void WebHost::PressKey(std::uint8_t make_code, machine::Shift shift) {
  if (conveniences_.help_card && make_code == HelpMakeCode) {
    const HintStyle style{touch_, conveniences_.reader_keys, conveniences_.mouse};
    std::string text;
    for (const std::u32string& line : HelpCard(view::Current().screen, style, false)) {
      for (char32_t c : line) kesh::utf8::Append(c, &text);
      text += '\n';
    }
    card_shown_ = true;
    ShowCard(text.c_str());
    translated_[make_code] = true;
    return;
  }
  const std::uint8_t character = machine::BiosCharacter(make_code, shift);
  // In play W asks where the ships are; it never reaches the game.
  if (AsksWhere(view::Current(), character)) {
    translated_[make_code] = true;
    ReaderMoment moment;
    moment.reader = view::Current();
    Say(words_.Where(moment));
    return;
  }
  // The key whose text the prompt took already.
  if (std::exchange(prompt_takes_press_, false)) {
    translated_[make_code] = true;
    return;
  }
  if (conveniences_.reader_keys && finder_.Type(view::Current(), TypedKey{make_code, character})) {
    translated_[make_code] = true;
    burst_.Add(finder_.Keys(view::Current()));
    return;
  }
  const auto reader_key =
      conveniences_.reader_keys ? ReaderKey(view::Current(), character) : std::optional<KeyTap>();
  translated_[make_code] = reader_key.has_value();
  if (reader_key) {
    Tap(*reader_key);
  } else {
    course_.Press(make_code, character);
    Press(make_code, character);
  }
}

void WebHost::ReleaseKey(std::uint8_t make_code) {
  if (translated_[make_code]) {
    translated_[make_code] = false;
    return;
  }
  Release(make_code);
  // After Fire is let go in play, the direction still held goes down again.
  const std::optional<HeldCourse::Key> again = course_.Release(make_code);
  if (again && conveniences_.held_course && view::Current().screen == view::Screen::Game)
    Press(again->make_code, again->character);
}

void WebHost::Scroll(int by, int count) {
  namespace scan = machine::scan;
  if (by == static_cast<int>(ScrollBy::Back)) {
    Tap({scan::Esc, machine::BiosCharacter(scan::Esc, machine::Shift::None)});
    return;
  }
  const bool pages = by == static_cast<int>(ScrollBy::Pages);
  const std::uint8_t key =
      count > 0 ? (pages ? scan::PgDn : scan::Down) : (pages ? scan::PgUp : scan::Up);
  KeyTaps taps;
  for (int i = 0; i < (count > 0 ? count : -count) && taps.Add(key); ++i) {
  }
  for (int i = 0; i < taps.count; ++i) Tap(taps.taps[i]);
}

namespace {

// Text for JSON's strings.
void AppendJson(std::string_view text, std::string* out) {
  *out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      *out += escaped;
    } else {
      *out += c;
    }
  }
  *out += '"';
}

constexpr std::size_t HitsShown = 200;

}  // namespace

void WebHost::FindInIssue() {
  const std::u32string pattern = std::exchange(find_pattern_, {});
  std::vector<std::uint8_t> bytes;
  const ArticleSource source = [this](int category, int item, std::vector<std::uint8_t>* out) {
    return ReadArticle(category, item, out);
  };
  page_hits_ = SearchIssue(source, pattern);
  // One line of a hit as the pager shows it, for the list.
  std::string json = "{\"hits\":[";
  for (std::size_t k = 0; k < page_hits_.size() && k < HitsShown; ++k) {
    const IssueHit& hit = page_hits_[k];
    if (!ReadArticle(hit.category, hit.item, &bytes)) continue;
    std::size_t start = 0;
    for (std::size_t line = 0, at = 0; line < hit.match.line && at < bytes.size(); ++at) {
      if (bytes[at] == 0x0D) {
        ++line;
        start = at + 2;
      }
    }
    std::string text;
    for (std::size_t at = start; at < bytes.size() && bytes[at] != 0x0D; ++at)
      kesh::data::AppendGlyph(bytes[at] == 0x09 ? ' ' : bytes[at], &text);
    if (k > 0) json += ',';
    json += "{\"category\":" + std::to_string(hit.category) +
            ",\"item\":" + std::to_string(hit.item) +
            ",\"line\":" + std::to_string(hit.match.line + 1) + ",\"title\":";
    AppendJson(ItemTitle(hit.category, hit.item), &json);
    json += ",\"text\":";
    AppendJson(text, &json);
    json += '}';
  }
  json += "],\"more\":";
  json += page_hits_.size() > HitsShown ? "true}" : "false}";
  ShowHits(json.c_str());
}

void WebHost::OpenHit(int index) {
  const view::ReaderView reader = view::Current();
  if (index < 0 || static_cast<std::size_t>(index) >= page_hits_.size()) return;
  if (reader.screen != view::Screen::Menu && reader.screen != view::Screen::Pager) return;
  const IssueHit& hit = page_hits_[static_cast<std::size_t>(index)];
  finder_.Open(reader, ItemPlace{hit.category, hit.item}, hit.match.line);
}

bool WebHost::ReadArticle(int category, int item, std::vector<std::uint8_t>* bytes) {
  // The page fetches each article once, as the reader's own opening does.
  const std::string name = "article." + std::to_string(category) + "_" + std::to_string(item);
  machine::HostFile file;
  if (kesh::IsBlankSlot(category, item) || !FindFile(name.c_str(), &file)) return false;
  bytes->assign(file.bytes, file.bytes + std::min<std::size_t>(file.size, 65520));
  return true;
}

bool WebHost::TapBurst() {
  if (!opened_) {
    opened_ = true;
    if (const int place = AskPlace(); place != 0) {
      const ItemPlace item{static_cast<std::uint8_t>(place >> 20 & 7),
                           static_cast<std::uint8_t>(place >> 16 & 15)};
      const auto line = static_cast<std::uint16_t>(place & 0xFFFF);
      if (place >> 24 & 1) {
        // ?exact-keys keeps the original menu alone.
        if (conveniences_.reader_keys) finder_.Offer(view::Current(), item, line);
      } else {
        finder_.Open(view::Current(), item, line);
      }
    }
  }
  if (!burst_.Pending()) burst_.Add(finder_.Keys(view::Current()));
  return burst_.TapSome([this](const KeyTap& tap) { Tap(tap); });
}

void WebHost::PassDueRefreshes(Clock::time_point now) {
  const std::uint64_t due = pacer_.Due(now);
  for (std::uint64_t i = 0; i < due; ++i) RefreshPassed();
  pacer_.Pass(due);
}

void WebHost::RefreshPassed() {
  machine::RefreshPassed();
  for (std::uint8_t& pressed : pressed_since_refresh_) pressed = 0;
}

void WebHost::AwaitKey() {
  // One event at a time, as a script would run: a press that enters the queue ends
  // the wait and leaves the later events for the next one. Refreshes go on meanwhile
  // and are counted as they come, before whatever woke us.
  ++waits_;
  // Only the end of a burst is shown.
  if (TapBurst()) return;
  Present();
  for (;;) {
    PassDueRefreshes(Clock::now());
    while (!machine::KeyAvailable() && DeliverNextEvent(false)) {
      if (TapBurst()) return;
    }
    if (machine::KeyAvailable()) return;
    // What an event changed of the host's own drawing (the colours) shows at once.
    Present();
    UntilEvent();
  }
}

void WebHost::AwaitRetrace() {
  // A refresh already due passes at once, one per wait: a program that fell behind
  // by a monitor frame catches up, and the game keeps the VGA's 70 Hz on any monitor.
  // The picture is put to the canvas only when the page must wait for a frame.
  ++waits_;
  pacer_.CatchUp(Clock::now());
  while (DeliverNextEvent(true)) {
  }
  for (auto now = Clock::now(); now < pacer_.NextDeadline(); now = Clock::now()) {
    Present();
    UntilNextRefresh(
        std::chrono::duration<double, std::milli>(pacer_.NextDeadline() - now).count());
    while (DeliverNextEvent(true)) {
    }
  }
  pacer_.Pass();
  RefreshPassed();
}

bool WebHost::FindFile(const char* name, machine::HostFile* file) {
  auto kept = std::find_if(files_.begin(), files_.end(),
                           [name](const KeptFile& kept) { return kept.name == name; });
  if (kept == files_.end()) {
    const int size = FetchFile(name);
    if (size < 0) return false;
    files_.push_back({name, std::vector<std::uint8_t>(static_cast<std::size_t>(size))});
    kept = files_.end() - 1;
    TakeFetchedFile(kept->bytes.data());
  }
  *file = {kept->bytes.data(), kept->bytes.size()};
  return true;
}

void WebHost::ProgramExited(const machine::ProgramEnd& end) {
  // The page shows the end and the program is never resumed: a new machine is a new
  // instance of the module, so nothing of this one needs unwinding.
  Present();
  ShowEnd(end.status);
  for (;;) UntilNever();
}

bool PageWantsVga() {
  return AskFlag("novga") == 0;
}

Conveniences PageConveniences() {
  Conveniences conveniences;
  conveniences.hints = AskFlag("no-hints") == 0;
  const bool exact = AskFlag("exact-keys") != 0;
  conveniences.reader_keys = !exact;
  conveniences.mouse = !exact;
  conveniences.held_course = !exact;
  conveniences.help_card = !exact;
  conveniences.contrast = AskFlag("contrast") != 0;
  return conveniences;
}

}  // namespace hosts
