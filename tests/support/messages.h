// What a one-line message on standard error must be, whatever outside text it quotes.
#pragma once

#include <string>

namespace testing_support {

// One line: a final line feed and no other byte below 20h, no DEL, no C1 control.
void ExpectOnePrintableLine(const std::string& message, const std::string& what);

}  // namespace testing_support
