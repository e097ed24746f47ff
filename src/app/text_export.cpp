/*
 * Turns the issue into plain text without running the reader. ListItems pairs the titles in the
 * stored menu screens with the files' sizes, while CatItem checks an item's number, reads its file
 * and converts the bytes with ShownText. Both get the file's name from ArticleName and its place
 * from PathOf. Glyphs go out through AppendGlyph as UTF-8, so a text's length in bytes can exceed
 * its length in cells.
 */
#include "app/text_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/issue_folder.h"
#include "app/quoted.h"
#include "data/cp437.h"
#include "data/menu_shape.h"
#include "data/screens.h"
#include "viewer/article_loader.h"
#include "viewer/text_buffer.h"

namespace app {
namespace {

constexpr int TitleCells = kesh::StripColumns - 1;  // a title starts at the strip's cell 1

// The title as the menu's stored item list shows it, without the blanks after it.
std::string Title(int category, int item, int* cells) {
  // Categories and items count from 1, the block's rows from 0: item 7 starts at 6 * 160 = 960.
  const std::uint8_t* row = kesh::ItemListBlock[category - 1] + (item - 1) * kesh::RowBytes;
  int length = TitleCells;
  while (length > 0 && row[2 * length] == ' ') --length;
  std::string title;
  for (int cell = 1; cell <= length; ++cell) kesh::data::AppendGlyph(row[2 * cell], &title);
  *cells = length;
  return title;
}

// The current folder adds no prefix, so messages then show the bare file name.
std::string PathOf(const std::string& folder, const std::string& name) {
  return folder == "." ? name : folder + "/" + name;
}

}  // namespace

std::string ShownText(const std::uint8_t* bytes, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    // A CR as the last byte still ends a line, since the extra step merely ends the loop. An LF
    // without a CR before it is shown as a glyph.
    if (byte == kesh::CarriageReturn) {
      out += '\n';
      ++i;  // the byte after a CR is its LF, whatever it is
    } else if (byte == kesh::Tab) {
      out += '\t';
    } else {
      kesh::data::AppendGlyph(byte, &out);
    }
  }
  return out;
}

std::string ListItems(const std::string& folder) {
  std::string out;
  for (int c = 1; c <= kesh::CategoryCount; ++c) {
    for (int i = 1; i <= kesh::ItemsPerCategory; ++i) {
      out += std::to_string(c) + "." + std::to_string(i);
      if (kesh::IsBlankSlot(c, i)) {
        out += '\n';
        continue;
      }
      int cells = 0;
      out += "  " + Title(c, i, &cells);
      // Pads by cells, not bytes, because a glyph may take several bytes: a 10-cell title gets 15
      // - 10 + 2 = 7 blanks, so the sizes start in one column.
      out += std::string(TitleCells - cells + 2, ' ');
      struct stat info;
      // Any failure of stat counts as missing, a folder that cannot be searched included.
      if (::stat(PathOf(folder, ArticleName(c, i)).c_str(), &info) != 0) {
        out += "missing";
      } else if (!S_ISREG(info.st_mode)) {
        out += "not a file";
      } else {
        out += std::to_string(info.st_size);
      }
      out += '\n';
    }
  }
  return out;
}

bool CatItem(const std::string& item, const std::string& folder, std::string* text,
             std::string* error) {
  // The length test comes first so that the indexing stays inside the string. One digit a side is
  // enough for 5 categories of 7 items: 5.7 passes, while 6.1 and 1.8 fail.
  const bool shaped = item.size() == 3 && item[1] == '.' && item[0] >= '1' &&
                      item[0] < '1' + kesh::CategoryCount && item[2] >= '1' &&
                      item[2] < '1' + kesh::ItemsPerCategory;
  if (!shaped) {
    *error = "no item " + Quoted(item) + " in the menu: items are 1.1 to " +
             std::to_string(kesh::CategoryCount) + "." + std::to_string(kesh::ItemsPerCategory);
    return false;
  }
  const int c = item[0] - '0', i = item[2] - '0';
  if (kesh::IsBlankSlot(c, i)) {
    *error = "item " + item + " is a blank slot of the menu";
    return false;
  }
  const std::string path = PathOf(folder, ArticleName(c, i));
  // As the reader opens it: read-only, and never stalled by a FIFO under the name.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + Quoted(path) + ": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  // Checks the open descriptor, not the path, so that the test and the reads concern the same
  // file. A folder can be opened read-only and is turned away here.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *error = Quoted(path) + " is not a regular file";
    return false;
  }
  // The loader reads no more than its buffer holds.
  std::vector<std::uint8_t> bytes(kesh::ArticleCapacity);
  std::size_t total = 0;
  // A read may return less than was asked for, so the loop goes on to the end of the file or a
  // full buffer; bytes past ArticleCapacity are left out.
  while (total < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + total, bytes.size() - total);
    if (n < 0 && errno == EINTR) continue;
    // The message is built before the close, which may change errno.
    if (n < 0) {
      *error = "cannot read " + Quoted(path) + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  *text = ShownText(bytes.data(), total);
  return true;
}

}  // namespace app
