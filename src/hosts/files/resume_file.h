// Where the reader left an issue folder, kept between runs in a small file of its
// own under the state folder ($XDG_STATE_HOME/kesh). The file is read at the start,
// written whenever an article is left and at the end, each time whole through a
// temporary file and a rename, so that a crash leaves the old file or the new one.
// A file that cannot be read as one of ours (corrupt, of another version, too large,
// a link, a folder) is left alone and never written over; nothing of it ever stops
// the reading.
#pragma once

#include <memory>
#include <string>

#include "hosts/common/finder.h"
#include "hosts/common/resume_state.h"
#include "reader_view/reader_view.h"

namespace hosts {

class ResumeKeeper;
// The keeper for the issue folder the reader runs in, under $XDG_STATE_HOME/kesh.
std::unique_ptr<ResumeKeeper> OpenResumeKeeper();

class ResumeKeeper {
 public:
  // The state of the issue folder at `real_folder` (where the reader runs), in
  // `state_folder`; an empty `state_folder` keeps nothing.
  ResumeKeeper(std::string state_folder, std::string real_folder);

  // At the first wait for a key: the offer to go on with the last article, and the
  // marks, handed to the finder.
  void Start(const view::ReaderView& reader, Finder* finder);
  // At every wait: follows the article being read, and writes the file when one is
  // left.
  void Follow(const view::ReaderView& reader, const Finder& finder);
  // At the end of the run: writes the file. The one line to say about it, or empty.
  std::string Finish(const Finder& finder);

  const std::string& Path() const { return path_; }

 private:
  void Save(const Finder& finder);
  void Note(const std::string& line);

  std::string state_folder_;
  std::string path_;
  ResumeState state_;
  bool writable_ = true;
  bool paging_ = false;
  std::string note_;
};

}  // namespace hosts
