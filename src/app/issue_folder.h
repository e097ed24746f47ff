// Where the article files are: the folder named on the command line, or the first
// of the current folder, the issue installed beside the program and the source
// tree's issue (from a build folder) that holds any of them.
#pragma once

#include <string>

struct stat;

namespace app {

// "article.C_I", the name under which the reader opens item I of category C.
std::string ArticleName(int category, int item);

// Whether `folder` holds a regular file under the name of an item the menu opens.
bool HoldsArticles(const std::string& folder);

// The folder to read: `given` when it is a readable folder with article files,
// else the first of the lookup that holds any. The installed issue is found from
// the program's own path, asked for only when the current folder holds none. The
// current folder is left out where it is `Where::NotHere`: a served reader's home is
// not the publisher's. On failure returns false with a one-line message that names
// where it looked.
enum class Where { HereFirst, NotHere };
bool FindIssueFolder(const std::string& given, std::string* folder, std::string* error,
                     Where where = Where::HereFirst);

// How the named folder and its article files are asked about: stat(2), unless a test
// stands in for it with failures no file's mode can bring about for root.
using StatName = int (*)(const char* path, struct stat* info);
bool FindIssueFolder(const std::string& given, std::string* folder, std::string* error,
                     StatName stat_name, Where where = Where::HereFirst);

// The running program's own path ("" when the system does not tell).
std::string ExecutablePath();

}  // namespace app
