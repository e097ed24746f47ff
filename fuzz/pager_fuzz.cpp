// Arbitrary article bytes and arbitrary pager keys: the load and every page must stay
// inside the buffer and the screen, leave the text as it was, and keep the pager's
// line index within the text.
//
// Input: one byte k, then k key bytes, then the file's bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/headless_run.h"
#include "data/screens.h"
#include "machine/machine.h"
#include "viewer/article_loader.h"
#include "viewer/pager.h"

namespace {

const char* const Keys[] = {"pgup", "pgdn",  "up",    "down", "home",
                            "end",  "enter", "space", "f1",   "0x7F"};

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "pager_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/kesh-fuzz-XXXXXX";
  if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t key_count = data[0] % 64;
  if (size < 1 + key_count) return 0;
  const std::uint8_t* file = data + 1 + key_count;
  const std::size_t file_size = size - 1 - key_count;
  {
    std::ofstream out("article.1_1", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file), static_cast<std::streamsize>(file_size));
  }
  std::string script = "enter";
  for (std::size_t i = 0; i < key_count; ++i) script += std::string(" ") + Keys[data[1 + i] % 10];

  app::HeadlessRequest request;
  request.script = script;
  std::string error;
  const int status = app::RunHeadless(request, &error);
  Check(status == 3, "the script should end inside the pager");

  const std::size_t loaded = file_size < kesh::ArticleCapacity ? file_size : kesh::ArticleCapacity;
  Check(std::memcmp(kesh::ArticleBuffer + 2, file, loaded) == 0, "the pager changed the text");
  Check(std::memcmp(machine::TextScreen, kesh::MenuImage, 160) == 0, "row 0 was written");
  const kesh::PagerVariables& p = kesh::Pager;
  const int last_top = p.LineCount > 21 ? p.LineCount - 21 : 0;
  Check(p.TopLine <= last_top, "TopLine past the last page");
  Check(p.BottomLine == (p.TopLine + 21 < p.LineCount ? p.TopLine + 21 : p.LineCount),
        "BottomLine");
  for (int r = 1; r <= 21; ++r) {
    for (int c = 1; c <= 78; ++c)
      Check(machine::TextScreen[160 * r + 2 * c + 1] == 0x03, "text area attribute");
  }
  return 0;
}
