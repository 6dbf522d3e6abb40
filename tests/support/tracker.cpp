/*
 * Launches the kelvo binary as a child process logged in under a data home of its own, reads the
 * port and token that the child writes into that home, and sends authenticated requests to it.
 * start must come before port, token, url and call, because those values come only from the
 * child's files. stop sends SIGTERM, expects a clean exit and releases the child; the destructor
 * calls it only while a child is still held.
 */
#include "support/tracker.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "base/files.h"

namespace kelvo::testing {

void Tracker::start(const std::string& home, const std::map<std::string, std::string>& env) {
  ProcessOptions o;
  o.args = {"--login"};
  o.env = {{"XDG_DATA_HOME", home}, {"KELVO_HTTP_ADDR", "127.0.0.1:0"}, {"KELVO_LOG_LEVEL", ""},
           {"KELVO_LOG_FORMAT", ""}, {"KELVO_TEST_OPENED", home + "/opened"}};
  // Entries in `env` are applied last, so they replace the defaults above, including the empty log
  // settings.
  for (const auto& [k, v] : env) o.env[k] = v;
  child_ = std::make_unique<Child>(kelvoBinary(), o);
  ASSERT_TRUE(child_->waitForErr("msg=listening")) << child_->errSoFar();
  std::string p = *files::readAll(home + "/kelvo/port");
  // Drops the file's final character so that port_ can be spliced directly into URLs and the Host
  // header.
  port_ = p.substr(0, p.size() - 1);
  // The token file is written just after the listener opens.
  for (int i = 0; i < 500 && token_.size() != 65; ++i) {
    // A missing file reads as empty, so it counts as not ready. With 500 tries at 10 ms each, the
    // wait lasts about five seconds.
    token_ = files::readAll(home + "/kelvo/token").value_or("");
    if (token_.size() != 65) ::usleep(10000);
  }
  ASSERT_EQ(token_.size(), 65u);
  // The expected size of 65 includes one trailing character, which is removed here before the
  // token goes into the Bearer header.
  token_.pop_back();
}

ProcessResult Tracker::stop() {
  child_->signal(SIGTERM);
  ProcessResult r = child_->wait();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  child_.reset();
  return r;
}

Tracker::~Tracker() {
  if (child_) stop();
}

HttpReply Tracker::call(HttpClient& client, const std::string& method, const std::string& path,
                        const std::string& body, std::vector<std::string> headers) const {
  // Host and Authorization are appended after the caller's headers, never replacing them.
  headers.push_back(host());
  headers.push_back(bearer());
  if (!body.empty()) headers.push_back("Content-Type: application/json");
  return client.request(method, url(path), headers, body);
}

}  // namespace kelvo::testing
