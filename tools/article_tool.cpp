// Builds the bundled issue's article files from their UTF-8 sources: code page 437,
// CR LF line ends, at most 65,520 bytes each.
//
//   article_tool SOURCE_DIR ISSUE_DIR
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "tool_support.h"

// Walks SOURCE_DIR without descending into it, converts each file whose name fits the article
// pattern and writes the result to ISSUE_DIR. Other names are passed over silently. Wrong
// arguments exit with 2, an exception with 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: article_tool SOURCE_DIR ISSUE_DIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  int written = 0;
  try {
    for (const auto& entry : fs::directory_iterator(argv[1])) {
      // The 15 characters are "article." (8), three for C_I, which are not checked themselves, and
      // ".txt" (4).
      const std::string name = entry.path().filename().string();
      // article.C_I.txt -> article.C_I
      if (name.size() != 15 || name.rfind("article.", 0) != 0 || name.substr(11) != ".txt")
        continue;
      std::string error;
      std::vector<std::uint8_t> bytes =
          tools::ToDosText(tools::ReadTextFile(entry.path().string()), &error);
      if (!error.empty()) tools::Fail(entry.path().string(), 0, error);
      // Measured after conversion, since CR LF line ends and code page 437 change the byte count.
      if (bytes.size() > 65520) tools::Fail(entry.path().string(), 0, "longer than 65,520 bytes");
      tools::WriteFileIfChanged((fs::path(argv[2]) / name.substr(0, 11)).string(),
                                std::string(bytes.begin(), bytes.end()));
      ++written;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "article_tool: %s\n", e.what());
    return 1;
  }
  std::printf("article_tool: %d articles\n", written);
  return 0;
}
