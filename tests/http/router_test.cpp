// Routing as a plain function: which handler a method and path reach.
#include "http/router.h"

#include <gtest/gtest.h>

namespace kelvo::http {
namespace {

// A router whose handlers answer with their own name and route values.
Router namedRoutes() {
  // Each handler answers with its name plus each route value as " key=value", so a result such as
  // "goal id=7" shows both the route that matched and what it captured.
  Router r;
  auto named = [](std::string name) {
    return [name](Request& req) {
      std::string body = name;
      for (const auto& [k, v] : req.params) body += " " + k + "=" + v;
      Response resp;
      resp.body = body;
      return resp;
    };
  };
  r.handle("GET", "/api/health", named("health"));
  r.handle("PUT", "/api/goals/order", named("order"));
  r.handle("PUT", "/api/goals/{id}", named("goal"));
  r.handle("GET", "/api/apps/{name}/icon", named("icon"));
  // {host...} takes the rest of the path, slashes included, and may be empty, as the cases below
  // show.
  r.handle("POST", "/api/websites/{host...}", named("website"));
  r.handle("POST", "/api/browser-tab", named("tab"));
  // The fallback takes every request that no route matches, including a known path with a method
  // that has no route.
  r.fallback(named("static"));
  return r;
}

// Runs one request through the router and reduces the result to the handler's body when the status
// is 200, and to the status as text otherwise, e.g. "400" for a malformed target.
std::string reach(const Router& r, const std::string& method, const std::string& target) {
  Request req = Request::make(method, target);
  Response resp = r.serve(req);
  return resp.status == 200 ? std::string(resp.body.view()) : std::to_string(resp.status);
}

TEST(Router, ReachesTheMostSpecificRoute) {
  Router r = namedRoutes();
  // HEAD reaches the GET route and a query string is ignored. Route values arrive decoded, so %20
  // in the app name becomes a space.
  struct Case {
    const char* method;
    const char* target;
    const char* want;
  } cases[] = {
      {"GET", "/api/health", "health"},
      {"HEAD", "/api/health", "health"},
      {"GET", "/api/health?x=1", "health"},
      {"POST", "/api/health", "static"},  // no 405: a known path with another method falls through
      {"GET", "/api/health/", "static"},
      {"PUT", "/api/goals/order", "order"},  // the literal beats {id}
      {"PUT", "/api/goals/7", "goal id=7"},
      {"PUT", "/api/goals/", "static"},  // {id} needs a non-empty segment
      {"PUT", "/api/goals/7/x", "static"},
      {"GET", "/api/apps/Fire%20fox/icon", "icon name=Fire fox"},
      {"POST", "/api/websites/example.com", "website host=example.com"},
      {"POST", "/api/websites/example.com/docs/", "website host=example.com/docs/"},
      {"POST", "/api/websites/example.com%2Fdocs", "website host=example.com/docs"},
      {"POST", "/api/websites/", "website host="},
      {"POST", "/api/websites", "static"},
      {"GET", "/", "static"},
      {"DELETE", "/anything/else", "static"},
  };
  for (const auto& c : cases) EXPECT_EQ(reach(r, c.method, c.target), c.want) << c.method << " " << c.target;
}

// Percent-encoding can make a path reach the handler of its plain form, or
// none; never a different one.
TEST(Router, EncodedPathsMeanWhatTheyDecodeTo) {
  Router r = namedRoutes();
  // Splitting happens on literal slashes before decoding, so %2F never starts a new segment. The
  // empty segment from a doubled slash matches no route. A bad escape, or a target that does not
  // start with "/", gives 400.
  struct Case {
    const char* target;
    const char* want;
  } cases[] = {
      {"/%61pi/health", "health"},
      {"/api/%68ealth", "health"},
      {"//api/health", "static"},
      {"/api//health", "static"},
      {"/api%2Fhealth", "static"},       // an encoded "/" stays inside its segment
      {"/api/health%2F", "static"},
      {"/api/goals/or%64er", "order"},
      {"/api/health%", "400"},
      {"/api/health%zz", "400"},
      {"*", "400"},
      {"http://localhost/api/health", "400"},
  };
  for (const auto& c : cases) {
    // Only PUT is routed under /api/goals, so those paths are sent as PUT and every other path as
    // GET; a path that decodes to nothing routed shows as "static".
    std::string method = std::string(c.target).starts_with("/api/goals") ? "PUT" : "GET";
    EXPECT_EQ(reach(r, method, c.target), c.want) << c.target;
  }
}

TEST(Router, RefusesABodyOverTheLimitOfTheRouteItWouldReach) {
  Router r;
  bool called = false;
  // /api/restore gets a limit of 1 << 20 = 1048576 bytes, while /api/goals and the fallback keep
  // kDefaultBodyLimit.
  r.handle("POST", "/api/restore", [&](Request&) { called = true; return Response{}; }, 1 << 20);
  r.handle("POST", "/api/goals", [&](Request&) { called = true; return Response{}; });
  r.fallback([&](Request&) { called = true; return Response{}; });

  // bodyLimitFor finds the route a request would reach without calling its handler, so the server
  // can size the body read before dispatch.
  EXPECT_EQ(r.bodyLimitFor(Request::make("POST", "/api/restore")), 1u << 20);
  EXPECT_EQ(r.bodyLimitFor(Request::make("POST", "/api/goals")), kDefaultBodyLimit);
  EXPECT_EQ(r.bodyLimitFor(Request::make("POST", "/elsewhere")), kDefaultBodyLimit);

  for (const char* target : {"/api/goals", "/elsewhere"}) {
    Request req = Request::make("POST", target);
    // bodyTooLarge marks a body over the route's limit. By default the router answers 413 itself
    // and never calls the handler, which the final check on called confirms.
    req.bodyTooLarge = true;
    Response resp = r.serve(req);
    EXPECT_EQ(resp.status, 413) << target;
    EXPECT_EQ(resp.body.view(), "request body too large\n");
  }
  EXPECT_FALSE(called);
}

TEST(Router, ARouteMayAnswerAnOversizedBodyItself) {
  Router r;
  r.handle("PUT", "/api/goals/{id}", [](Request& req) {
    return plainText(400, std::string(req.pathValue("id")) + (req.bodyTooLarge ? " too large" : " fine"));
  }, kDefaultBodyLimit, Oversized::ToHandler);
  Request req = Request::make("PUT", "/api/goals/7");
  req.bodyTooLarge = true;
  EXPECT_EQ(r.serve(req).body.view(), "7 too large\n");
}

// pathIs and pathHasPrefix compare decoded segments: %2D matches "-", an encoded slash never
// matches a real one, and a trailing slash breaks an exact match. decodedPath joins the decoded
// segments and drops the query.
TEST(Request, PathTestsUseTheDecodedSegments) {
  EXPECT_TRUE(Request::make("POST", "/api/browser%2Dtab").pathIs("/api/browser-tab"));
  EXPECT_FALSE(Request::make("POST", "/api%2Fbrowser-tab").pathIs("/api/browser-tab"));
  EXPECT_FALSE(Request::make("POST", "/api/browser-tab/").pathIs("/api/browser-tab"));
  EXPECT_TRUE(Request::make("GET", "/api/").pathHasPrefix("/api/"));
  EXPECT_TRUE(Request::make("GET", "/%61pi/x").pathHasPrefix("/api/"));
  EXPECT_FALSE(Request::make("GET", "/api").pathHasPrefix("/api/"));
  EXPECT_FALSE(Request::make("GET", "/api%2Fx").pathHasPrefix("/api/"));
  EXPECT_EQ(Request::make("GET", "/a%2Fb/c?q").decodedPath(), "/a/b/c");
}

}  // namespace
}  // namespace kelvo::http
