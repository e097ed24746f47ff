// The DOS file services over the files a host keeps itself, as the browser page's
// machine has them: the bytes the host hands over, read through the handles.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "machine/host.h"

namespace {

// A host that keeps its files in a map from name to bytes and counts how often it is asked. The
// count lets a test tell a name the machine refused by itself from one the host did not have. The
// waits do nothing, since these tests only open, read and close.
class KeptFiles : public machine::Host {
 public:
  void AwaitKey() override {}
  void AwaitRetrace() override {}
  bool FindFile(const char* name, machine::HostFile* file) override {
    // Counted before the lookup, so that misses count as well.
    ++asked;
    // On a hit the HostFile points into the string held by the map, so that entry must not be
    // changed or erased while the pointer is in use.
    const auto kept = files.find(name);
    if (kept == files.end()) return false;
    *file = {reinterpret_cast<const std::uint8_t*>(kept->second.data()), kept->second.size()};
    return true;
  }

  std::map<std::string, std::string> files;
  int asked = 0;
};

class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The machine's state is global; powering on closes handles an earlier test left open.
    machine::PowerOn();
    machine::AttachHost(&host_);
  }
  // Detaches the host before host_ is destroyed, so the machine does not keep a pointer to a dead
  // object.
  void TearDown() override { machine::AttachHost(nullptr); }

  // What one read of `count` bytes gives, or "failed".
  static std::string Read(std::uint16_t handle, std::uint16_t count) {
    // Holds 64 bytes, so `count` must not be larger.
    char buffer[64] = {};
    std::uint16_t n = 0;
    if (!machine::ReadFile(handle, buffer, count, &n)) return "failed";
    // Built from the count read, because the buffer has no terminator when a read fills it. A read
    // at the end gives "", which stays distinct from "failed".
    return std::string(buffer, n);
  }

  KeptFiles host_;
};

// Eleven bytes read three at a time come as 3, 3, 3 and 2. Further reads succeed with no bytes;
// only closing the handle makes a read fail.
TEST_F(HostFiles, ReadsGoOnWhereTheLastEndedUntilTheEnd) {
  host_.files["article.1_1"] = "hello world";
  std::uint16_t handle;
  ASSERT_TRUE(machine::OpenFile("article.1_1", &handle));
  for (const char* piece : {"hel", "lo ", "wor", "ld", "", ""}) {
    EXPECT_EQ(Read(handle, 3), piece);
  }
  machine::CloseFile(handle);
  EXPECT_EQ(Read(handle, 3), "failed");
}

// The position belongs to the handle and not to the file: the second starts at 'a' though the
// first already stands at 4, and the first then goes on with "ef".
TEST_F(HostFiles, EachHandleReadsFromTheStart) {
  host_.files["a"] = "abcdef";
  std::uint16_t first, second;
  ASSERT_TRUE(machine::OpenFile("a", &first));
  EXPECT_EQ(Read(first, 4), "abcd");
  ASSERT_TRUE(machine::OpenFile("a", &second));
  EXPECT_NE(first, second);
  EXPECT_EQ(Read(second, 64), "abcdef");
  EXPECT_EQ(Read(first, 64), "ef");
}

TEST_F(HostFiles, AnEmptyFileOpensAndEndsAtOnce) {
  host_.files["empty"] = "";
  std::uint16_t handle;
  ASSERT_TRUE(machine::OpenFile("empty", &handle));
  EXPECT_EQ(Read(handle, 10), "");
}

TEST_F(HostFiles, WhatTheHostDoesNotHaveFailsToOpen) {
  std::uint16_t handle;
  EXPECT_FALSE(machine::OpenFile("missing", &handle));
  EXPECT_EQ(host_.asked, 1);
  // Names that are no file of the current directory never reach the host.
  host_.files["sub/file"] = "x";
  for (const char* name : {"", "sub/file", "/etc/passwd"}) {
    EXPECT_FALSE(machine::OpenFile(name, &handle)) << name;
  }
  // Still 1, the question about "missing": the three names above were turned down before the host
  // was asked, even "sub/file", which it has.
  EXPECT_EQ(host_.asked, 1);
  machine::AttachHost(nullptr);
  host_.files["there"] = "x";
  EXPECT_FALSE(machine::OpenFile("there", &handle)) << "no host, no files";
}

// Fifteen files can be open at once. The sixteenth open fails until any one handle is closed, here
// one from the middle.
TEST_F(HostFiles, HandlesRunOutAndComeBack) {
  host_.files["f"] = "x";
  std::uint16_t handles[15];
  for (auto& h : handles) ASSERT_TRUE(machine::OpenFile("f", &h));
  std::uint16_t extra;
  EXPECT_FALSE(machine::OpenFile("f", &extra));
  machine::CloseFile(handles[3]);
  ASSERT_TRUE(machine::OpenFile("f", &extra));
  EXPECT_EQ(Read(extra, 5), "x");
  // All fifteen handles are taken again at this point, so the loop below passes only if each was
  // closed. The host stays attached, or the opens would fail.
  machine::PowerOn();  // closes them all
  for (auto& h : handles) ASSERT_TRUE(machine::OpenFile("f", &h));
}

}  // namespace
