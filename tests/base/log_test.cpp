/*
 * Tests the logger's text and JSON record formats, its level filter and its behavior under
 * concurrent writers. Each test builds a Logger over a Capture whose sink appends every emitted
 * line to one string, and then matches that string with a regex. Records carry the time, the level
 * and the message, then the attributes from with, then the call's own attributes.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace kelvo::log {
namespace {

struct Capture {
  std::string text;
  Sink sink() {
    // The sink takes no lock of its own, so the concurrent test passes only if the logger hands it
    // one whole record at a time.
    return [this](std::string_view line) { text += line; };
  }
};

TEST(Log, TextRecordsCarryTimeLevelMsgThenAttributesInOrder) {
  Capture cap;
  Logger lg(cap.sink(), Level::Info, Format::Text);
  // Attributes bound with with come before the call's own. An Error prints as its quoted message,
  // numbers and booleans print bare, and a value with a space is quoted.
  lg.with({{"component", "monitor"}})
      .warn("sample failed", {{"err", Error("no window")}, {"count", 3}, {"ok", false}});
  std::regex want(
      R"(time=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z level=WARN msg="sample failed" component=monitor err="no window" count=3 ok=false\n)");
  EXPECT_TRUE(std::regex_match(cap.text, want)) << cap.text;
}

TEST(Log, JsonRecordsAreOneObjectPerLine) {
  Capture cap;
  Logger lg(cap.sink(), Level::Debug, Format::Json);
  // In JSON, quotes inside the message are escaped, an int64 stays a number, and a seconds
  // duration becomes the string "5s".
  lg.debug("hello \"you\"", {{"path", "/tmp/a b"}, {"n", int64_t{-7}}, {"interval", std::chrono::seconds(5)}});
  std::regex want(
      R"(\{"time":"[^"]+","level":"DEBUG","msg":"hello \\"you\\"","path":"/tmp/a b","n":-7,"interval":"5s"\}\n)");
  EXPECT_TRUE(std::regex_match(cap.text, want)) << cap.text;
}

TEST(Log, RecordsBelowTheLevelAreDropped) {
  Capture cap;
  Logger lg(cap.sink(), Level::Warn, Format::Text);
  lg.debug("a");
  lg.info("b");
  lg.warn("c");
  lg.error("d");
  EXPECT_EQ(cap.text.find("msg=a"), std::string::npos);
  EXPECT_EQ(cap.text.find("msg=b"), std::string::npos);
  EXPECT_NE(cap.text.find("msg=c"), std::string::npos);
  EXPECT_NE(cap.text.find("level=ERROR msg=d"), std::string::npos);
}

TEST(Log, ConcurrentWritersNeverInterleaveLines) {
  Capture cap;
  Logger lg(cap.sink(), Level::Info, Format::Text);
  std::vector<std::jthread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) lg.info("tick", {{"thread", t}, {"i", i}});
    });
  // Clearing the vector joins every jthread, so all 800 records are in cap.text before it is read.
  threads.clear();
  std::regex line(R"(time=\S+ level=INFO msg=tick thread=\d i=\d+)");
  size_t count = 0, start = 0;
  // Each line must match the pattern as a whole, so a line broken into by another thread would
  // fail. 4 threads times 200 records give 800 lines.
  for (size_t nl; (nl = cap.text.find('\n', start)) != std::string::npos; start = nl + 1, ++count)
    ASSERT_TRUE(std::regex_match(cap.text.substr(start, nl - start), line));
  EXPECT_EQ(count, 800u);
}

}  // namespace
}  // namespace kelvo::log
