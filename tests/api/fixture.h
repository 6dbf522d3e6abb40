// The API server over a store on a real database file in a temporary
// directory, called through its router as the web service would.
#pragma once

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <memory>
#include <string>

#include "api/server.h"
#include "http/router.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace kelvo::api {

class ApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = store::Store::Open(dir.file("kelvo.db"), {std::chrono::seconds(5), std::chrono::seconds(60)});
    ASSERT_TRUE(s) << s.error().message();
    db = std::move(*s);
    server = Server::New(*db, options());
    server->Mount(router);
  }
  void TearDown() override {
    server.reset();
    if (db) (void)db->Close();
  }
  virtual Options options() { return {}; }

  http::Response call(const std::string& method, const std::string& target, std::string body = "") {
    http::Request r = http::Request::make(method, target);
    r.body = std::move(body);
    return router.serve(r);
  }
  // The response body as JSON; fails the test when it is not.
  static boost::json::value parsed(const http::Response& r) {
    boost::system::error_code ec;
    auto v = boost::json::parse(r.body.view(), ec);
    EXPECT_FALSE(ec) << r.body.view();
    return v;
  }
  static std::string errorOf(const http::Response& r) {
    auto v = parsed(r);
    return v.is_object() && v.as_object().contains("error") ? std::string(v.at("error").as_string()) : "<none>";
  }

  testing::TempDir dir;
  std::unique_ptr<store::Store> db;
  std::unique_ptr<Server> server;
  http::Router router;
};

}  // namespace kelvo::api
