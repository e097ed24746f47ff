/*
 * Checks a message byte by byte with GoogleTest expectations, so that one call reports each
 * offending position.
 */
#include "support/messages.h"

#include <gtest/gtest.h>

namespace testing_support {

void ExpectOnePrintableLine(const std::string& message, const std::string& what) {
  ASSERT_FALSE(message.empty()) << what;
  EXPECT_EQ(message.back(), '\n') << what;
  for (std::size_t i = 0; i + 1 < message.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(message[i]);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << what << ": byte " << i;
    // In UTF-8 the C1 controls are C2 80 to C2 9F; C2 A0, a no-break space, passes.
    if (byte == 0xC2 && i + 2 < message.size()) {
      const unsigned char next = static_cast<unsigned char>(message[i + 1]);
      EXPECT_FALSE(next >= 0x80 && next <= 0x9F) << what << ": a C1 control at " << i;
    }
  }
}

}  // namespace testing_support
