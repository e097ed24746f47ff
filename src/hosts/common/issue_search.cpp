/*
 * Loads single article files into memory and runs the text search over the whole issue. The search
 * knows its articles only through the source function it is given, so the file reader here can
 * stand behind it, or anything else that fills a byte vector.
 */
#include "hosts/common/issue_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data/menu_shape.h"

namespace hosts {
namespace {

constexpr std::size_t ArticleCapacity = 65520;

}  // namespace

bool ReadArticleFile(const std::string& folder, int category, int item,
                     std::vector<std::uint8_t>* bytes) {
  if (kesh::IsBlankSlot(category, item)) return false;
  std::string name = "article.";
  // One character for each number: category 3, item 2 gives "article.3_2". The sum yields a digit
  // only from 0 to 9.
  name += static_cast<char>('0' + category);
  name += '_';
  name += static_cast<char>('0' + item);
  const std::string path = folder.empty() ? name : folder + "/" + name;
  // O_NONBLOCK lets the open of a FIFO with no writer return at once; the file type check below
  // then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  bytes->assign(ArticleCapacity, 0);
  std::size_t total = 0;
  // A read may bring fewer bytes than asked for, so it is repeated until the buffer is full or
  // nothing more comes.
  while (total < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + total, bytes->size() - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes->resize(total);
  return true;
}

std::vector<IssueHit> SearchIssue(const ArticleSource& source, std::u32string_view pattern) {
  std::vector<IssueHit> hits;
  std::vector<std::uint8_t> bytes;
  for (int c = 1; c <= kesh::CategoryCount; ++c) {
    for (int i = 1; i <= kesh::ItemsPerCategory; ++i) {
      // One buffer serves every article; when the source returns false its contents are not looked
      // at.
      if (kesh::IsBlankSlot(c, i) || !source(c, i, &bytes)) continue;
      for (const TextMatch& match : FindMatches(bytes.data(), bytes.size(), pattern))
        hits.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(i), match});
    }
  }
  return hits;
}

}  // namespace hosts
