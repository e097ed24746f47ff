/*
 * Joins the finder, the burst of keys it types and the optional keeper of the reading place. Use
 * comes before the first TapSome, which acts on the start place only once; Type and TapSome then
 * feed the burst, and Finish closes the reading.
 */
#include "hosts/files/reader_aid.h"

#include <vector>

#include "hosts/common/issue_search.h"

namespace hosts {

ReaderAid::ReaderAid()
    : finder_([](int category, int item, std::vector<std::uint8_t>* bytes) {
        // The reader runs in the folder.
        return ReadArticleFile("", category, item, bytes);
      }) {}

void ReaderAid::Use(const Conveniences& conveniences) {
  reader_keys_ = conveniences.reader_keys;
  open_ = conveniences.open;
  // Null when the reading is not kept, so each later use tests it first.
  resume_ = conveniences.resume ? OpenResumeKeeper() : nullptr;
}

bool ReaderAid::Type(std::uint8_t make_code, char32_t character) {
  if (!reader_keys_) return false;
  if (!finder_.Type(view::Current(), TypedKey{make_code, character})) return false;
  burst_.Add(finder_.Keys(view::Current()));
  return true;
}

bool ReaderAid::TapSome(const std::function<void(const KeyTap&)>& tap) {
  if (resume_) resume_->Follow(view::Current(), finder_);
  if (!opened_) {
    opened_ = true;
    if (resume_) resume_->Start(view::Current(), &finder_);
    // Category 0 means no place was given. A given place is opened after the keeper's Start.
    if (open_.category != 0)
      finder_.Open(view::Current(), ItemPlace{open_.category, open_.item}, open_.line);
  }
  // The finder is asked for more keys only once the earlier ones have all been tapped.
  if (!burst_.Pending()) burst_.Add(finder_.Keys(view::Current()));
  return burst_.TapSome(tap);
}

std::string ReaderAid::Finish() {
  return resume_ ? resume_->Finish(finder_) : std::string();
}

}  // namespace hosts
