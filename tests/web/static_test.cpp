// The static dashboard files, served by the real server to a real client.
#include "web/static_handler.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <regex>

#include "support/http_client.h"
#include "support/test_server.h"
#include "web/assets.h"
#include "web/content_type.h"

namespace kelvo::web {
namespace {

using testing::HttpClient;
using testing::HttpReply;
using testing::TestServer;

// Decompresses a whole gzip stream held in memory. Window bits of 15 + 16 make zlib accept only a
// gzip wrapper, so a raw or zlib-wrapped body fails.
std::string gunzip(std::string_view gz) {
  z_stream zs{};
  inflateInit2(&zs, 15 + 16);
  std::string out;
  char buf[16384];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  zs.avail_in = static_cast<uInt>(gz.size());
  int rc;
  // All input is supplied at once, and inflate runs through the 16 KiB buffer until it stops
  // returning Z_OK. A complete stream ends with Z_STREAM_END; truncated or corrupt input ends it
  // with another code.
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    // The bytes written by this call are the buffer size minus the space inflate left unused.
    out.append(buf, sizeof buf - zs.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&zs);
  // Any result other than a complete stream becomes a fixed text, so the caller's comparison with
  // the original fails visibly.
  return rc == Z_STREAM_END ? out : "<not gzip>";
}

std::string repeated(std::string_view unit, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; ++i) s += unit;
  return s;
}

// A font-sized binary file: gzip's magic bytes, then noise.
std::string bigFont() {
  std::string s = "\x1F\x8B\x08";
  // The fixed seed makes the noise, and so the file's bytes, the same on every run.
  std::mt19937 rng(7);
  while (s.size() < 300 * 1024) s += static_cast<char>(rng());
  return s;
}

struct Fixture {
  std::string index = "<!doctype html><html><head><title>Kelvo</title></head><body>" +
                      repeated("<div class=\"row\">dashboard</div>", 40) + "</body></html>";
  // Five hundred copies of one line compress well, so the gzip variant is much smaller than the
  // original.
  std::string app = repeated("export function f(x) { return x * 2; }\n", 500);
  // Only three bytes, too small for gzip to shrink, which the no-compression test relies on.
  std::string tiny = "a{}";
  std::string font = bigFont();
  std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(100, '\0');
  // The tree served in these tests; the names cover the root index, a hashed asset, a tiny
  // stylesheet, a gzip-named binary and an image.
  std::vector<EmbeddedFile> files = {
      {"index.html", index},       {"assets/app-1234.js", app}, {"assets/tiny.css", tiny},
      {"fonts/Big-Regular.ttf.gz", font}, {"kelvo.png", png},
  };
};

class Static : public ::testing::Test {
 protected:
  Fixture f;
  // Members are built in declaration order, so the fixture exists before files, and files before
  // the server that serves them.
  std::shared_ptr<const StaticFiles> files = std::make_shared<const StaticFiles>(Tree(f.files));
  // The lambda holds its own shared_ptr copy, so the handler's files stay alive for as long as the
  // server thread might call it.
  TestServer server{[files = files](http::Request& r) { return files->serve(r); }};
  HttpClient client;

  HttpReply get(const std::string& path, std::vector<std::string> headers = {}) {
    return client.get(server.url(path), headers);
  }
};

TEST_F(Static, RootServesIndexRevalidatedByItsEntityTag) {
  auto r = get("/");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, f.index);
  EXPECT_EQ(r.header("Cache-Control"), "no-cache");
  EXPECT_EQ(r.header("Content-Type"), "text/html; charset=utf-8");
  // The tag is 24 lowercase hex digits inside quotes, the same shape that etagOf produces.
  EXPECT_TRUE(std::regex_match(r.header("ETag"), std::regex("\"[0-9a-f]{24}\""))) << r.header("ETag");
  EXPECT_FALSE(r.has("Last-Modified"));
  // "/" and "/index.html" must carry the same tag, because they are the same content.
  EXPECT_EQ(get("/index.html").header("ETag"), r.header("ETag"));
}

TEST_F(Static, TextFilesComeGzippedWhenTheClientAcceptsIt) {
  auto plain = get("/assets/app-1234.js");
  std::string tag = plain.header("ETag");
  struct Case {
    const char* acceptEncoding;
    bool gzip;
  } cases[] = {
      {"gzip, deflate", true}, {"GZIP; q=0.5", true},   {"deflate, gzip;q=0.001", true},
      {"gzip;level=1", true},  {"gzip;q=0", false},     {"gzip; q=0.0", false},
      {"gzip ; q = 0.00", false}, {"gzip;q=0.000", false}, {"gzip;q=0, gzip", false},
      {"x-gzip", false},       {"*", false},            {"br", false},
  };
  // In the cases, coding names and q match without regard to case or spaces. Any positive q,
  // however small, accepts gzip, while every spelling of q=0 refuses it, even when a bare gzip
  // follows. "x-gzip", "*" and "br" never select gzip.
  for (const auto& c : cases) {
    auto r = get("/assets/app-1234.js", {std::string("Accept-Encoding: ") + c.acceptEncoding});
    std::string what = c.acceptEncoding;
    EXPECT_EQ(r.status, 200) << what;
    // Vary and the long-lived immutable Cache-Control appear whether or not the body is
    // compressed.
    EXPECT_EQ(r.header("Vary"), "Accept-Encoding") << what;
    EXPECT_EQ(r.header("Cache-Control"), "public, max-age=31536000, immutable") << what;
    EXPECT_EQ(r.header("Content-Type"), "text/javascript; charset=utf-8") << what;
    if (c.gzip) {
      EXPECT_EQ(r.header("Content-Encoding"), "gzip") << what;
      // The gzip tag is the plain tag with "-gz" before its closing quote: "\"0a1b\"" becomes
      // "\"0a1b-gz\"".
      EXPECT_EQ(r.header("ETag"), tag.substr(0, tag.size() - 1) + "-gz\"") << what;
      EXPECT_LT(r.body.size(), f.app.size()) << what;
      EXPECT_EQ(gunzip(r.body), f.app) << what;
    } else {
      EXPECT_FALSE(r.has("Content-Encoding")) << what;
      EXPECT_EQ(r.header("ETag"), tag) << what;
      EXPECT_EQ(r.body, f.app) << what;
    }
  }
}

TEST_F(Static, ATextFileThatGzipWouldNotShrinkIsAlwaysSentAsIs) {
  auto r = get("/assets/tiny.css", {"Accept-Encoding: gzip"});
  EXPECT_EQ(r.body, f.tiny);
  EXPECT_FALSE(r.has("Content-Encoding"));
  // A file that never has a compressed variant also sends no Vary header.
  EXPECT_FALSE(r.has("Vary"));
}

TEST_F(Static, AMatchingIfNoneMatchAnswersNotModified) {
  std::string tag = get("/").header("ETag");
  // Requested with gzip accepted, so this is the tag of the compressed variant of the index.
  std::string gzTag = get("/", {"Accept-Encoding: gzip"}).header("ETag");
  struct Case {
    std::vector<std::string> headers;
    long status;
  } cases[] = {
      {{"If-None-Match: " + tag}, 304},
      {{"If-None-Match: W/" + tag}, 304},
      {{"If-None-Match: \"other\", " + tag}, 304},
      {{"If-None-Match: *"}, 304},
      {{"If-None-Match: " + gzTag, "Accept-Encoding: gzip"}, 304},
      {{"If-None-Match: " + gzTag}, 200},  // the tag of the other variant
      {{"If-None-Match: \"other\""}, 200},
  };
  // The cases show that a weak "W/" prefix, a list containing the tag, or "*" all match. The gzip
  // tag matches only when the request also accepts gzip; without it, the client holds the other
  // variant and gets 200.
  for (const auto& c : cases) {
    auto r = get("/", c.headers);
    EXPECT_EQ(r.status, c.status) << c.headers[0];
    // Only 304 answers are checked further. They carry the tag and Cache-Control but no body and
    // no Content-Type.
    if (c.status != 304) continue;
    EXPECT_EQ(r.body, "") << c.headers[0];
    EXPECT_FALSE(r.header("ETag").empty()) << c.headers[0];
    EXPECT_EQ(r.header("Cache-Control"), "no-cache") << c.headers[0];
    EXPECT_FALSE(r.has("Content-Type")) << c.headers[0];
  }
}

TEST_F(Static, OnlyFilesAreServedAndDirectoriesAreNeverListed) {
  struct Case {
    const char* path;
    long status;
    const char* location;  // for redirects
  } cases[] = {
      {"/assets/", 404, ""},
      {"/assets", 301, "/assets/"},
      {"/assets?v=2", 301, "/assets/?v=2"},
      {"//assets", 301, "/assets/"},  // never a redirect to another host
      {"/nonexistent", 404, ""},
      {"/dashboard/settings", 404, ""},  // no single-page fallback
      {"/index.html/", 404, ""},
      {"/%2e%2e/%2e%2e/index.html", 200, ""},
      {"/assets/../index.html", 200, ""},
      {"/assets%2Fapp-1234.js", 200, ""},
  };
  // In the cases, a directory without its slash is redirected with the slash added and the query
  // kept. A doubled leading slash collapses, so Location stays a path on this host. Encoded dots
  // cannot climb above the root, so they land on /index.html. An encoded slash is decoded into a
  // real separator.
  for (const auto& c : cases) {
    auto r = get(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    if (c.status == 404) {
      // Every 404 carries the same fixed plain-text body.
      EXPECT_EQ(r.body, "404 page not found\n") << c.path;
    }
    if (c.status == 301) {
      EXPECT_EQ(r.header("Location"), c.location) << c.path;
    }
  }
}

TEST_F(Static, LargeBinaryFilesComeByteForByteWithRanges) {
  // A file named .gz is served as stored, even when gzip is accepted: no Content-Encoding and no
  // Vary, and its type comes from its content.
  auto whole = get("/fonts/Big-Regular.ttf.gz", {"Accept-Encoding: gzip"});
  std::string size = std::to_string(f.font.size());
  EXPECT_EQ(whole.status, 200);
  EXPECT_TRUE(whole.body == f.font);
  EXPECT_EQ(whole.header("Content-Type"), "application/x-gzip");
  EXPECT_FALSE(whole.has("Content-Encoding"));
  EXPECT_FALSE(whole.has("Vary"));
  EXPECT_EQ(whole.header("Accept-Ranges"), "bytes");
  EXPECT_EQ(whole.header("Cache-Control"), "no-cache");
  std::string tag = whole.header("ETag");

  // Range bounds are inclusive, so 100-199 is 100 bytes starting at offset 100.
  auto part = get("/fonts/Big-Regular.ttf.gz", {"Range: bytes=100-199"});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.header("Content-Range"), "bytes 100-199/" + size);
  EXPECT_TRUE(part.body == f.font.substr(100, 100));

  // A suffix range with no start means the last 10 bytes of the file.
  auto tail = get("/fonts/Big-Regular.ttf.gz", {"Range: bytes=-10"});
  EXPECT_TRUE(tail.body == f.font.substr(f.font.size() - 10));

  auto ifRange = get("/fonts/Big-Regular.ttf.gz", {"Range: bytes=0-9", "If-Range: " + tag});
  EXPECT_EQ(ifRange.status, 206);
  // An If-Range tag that does not match ignores the Range and sends the whole file with 200.
  auto staleIfRange = get("/fonts/Big-Regular.ttf.gz", {"Range: bytes=0-9", "If-Range: \"stale\""});
  EXPECT_EQ(staleIfRange.status, 200);
  EXPECT_EQ(staleIfRange.body.size(), f.font.size());

  // A start equal to the size is past the last byte at size − 1, so the answer is 416 with a
  // Content-Range naming only the size.
  auto beyond = get("/fonts/Big-Regular.ttf.gz", {"Range: bytes=" + size + "-"});
  EXPECT_EQ(beyond.status, 416);
  EXPECT_EQ(beyond.header("Content-Range"), "bytes */" + size);
  // A unit other than bytes is also answered with 416.
  EXPECT_EQ(get("/fonts/Big-Regular.ttf.gz", {"Range: pages=1-2"}).status, 416);

  auto multi = get("/fonts/Big-Regular.ttf.gz", {"Range: bytes=0-1,10-11"});
  EXPECT_EQ(multi.status, 206);
  std::string type = multi.header("Content-Type");
  ASSERT_TRUE(type.starts_with("multipart/byteranges; boundary=")) << type;
  // The boundary is everything after the first '=' in the Content-Type.
  std::string boundary = type.substr(type.find('=') + 1);
  // Each part is a boundary line, its own Content-Range and Content-Type, a blank line, the bytes
  // and a CRLF; a closing boundary ending in "--" follows the last part.
  EXPECT_EQ(multi.body, "--" + boundary + "\r\nContent-Range: bytes 0-1/" + size +
                            "\r\nContent-Type: application/x-gzip\r\n\r\n" + f.font.substr(0, 2) + "\r\n--" + boundary +
                            "\r\nContent-Range: bytes 10-11/" + size +
                            "\r\nContent-Type: application/x-gzip\r\n\r\n" + f.font.substr(10, 2) + "\r\n--" +
                            boundary + "--\r\n");
}

TEST_F(Static, HeadSendsTheHeadersOnly) {
  auto get1 = get("/kelvo.png");
  auto head = client.request("HEAD", server.url("/kelvo.png"));
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  // Content-Length gives the size the GET body would have, although no body is sent.
  EXPECT_EQ(head.header("Content-Length"), std::to_string(f.png.size()));
  EXPECT_EQ(head.header("Content-Type"), "image/png");
  EXPECT_EQ(head.header("ETag"), get1.header("ETag"));
}

TEST_F(Static, OtherMethodsGetThePlainFileServer) {
  // Methods other than GET and HEAD still get the file, 404s and redirects, but without the ETag
  // and Cache-Control that GET adds.
  auto post = client.request("POST", server.url("/index.html"));
  EXPECT_EQ(post.status, 200);
  EXPECT_EQ(post.body, f.index);
  EXPECT_FALSE(post.has("ETag"));
  EXPECT_FALSE(post.has("Cache-Control"));
  EXPECT_EQ(client.request("DELETE", server.url("/nonexistent")).status, 404);
  EXPECT_EQ(client.request("PUT", server.url("/assets")).header("Location"), "/assets/");
}

TEST(AppTree, WithoutABuiltDashboardServesThePlaceholder) {
  // An empty tree has no index.html, so "/" is answered with the built-in placeholder page, which
  // names the build command to run.
  StaticFiles files(appTreeFrom({}));
  auto req = http::Request::make("GET", "/");
  auto r = files.serve(req);
  std::string body(r.body.view());
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(body.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(body.find("<title>Kelvo</title>"), std::string::npos);
  EXPECT_NE(body.find("<h1>Kelvo — Quillmoor</h1>"), std::string::npos);
  EXPECT_NE(body.find("npm run build"), std::string::npos);

  Fixture f;
  StaticFiles built(appTreeFrom(f.files));
  // Once the tree has an index.html, that file replaces the placeholder.
  EXPECT_EQ(built.serve(req).body.view(), f.index);
}

TEST(EntityTag, IsTheStartOfTheSha256OfTheUncompressedContent) {
  // The first 24 hex digits of the SHA-256 of "abc", quoted, with the suffix placed inside the
  // closing quote.
  EXPECT_EQ(etagOf("abc", ""), "\"ba7816bf8f01cfea414140de\"");
  EXPECT_EQ(etagOf("abc", "-gz"), "\"ba7816bf8f01cfea414140de-gz\"");
}

TEST(ContentType, ByExtensionElseSniffed) {
  struct Case {
    const char* name;
    std::string content;
    const char* want;
  } cases[] = {
      {"a.html", "x", "text/html; charset=utf-8"},
      {"a.js", "x", "text/javascript; charset=utf-8"},
      {"a.css", "x", "text/css; charset=utf-8"},
      {"a.json", "x", "application/json"},
      {"a.svg", "x", "image/svg+xml"},
      {"a.png", "x", "image/png"},
      {"a.JS", "x", "text/javascript; charset=utf-8"},
      {"f.ttf.gz", "\x1F\x8B\x08rest", "application/x-gzip"},
      {"LICENSE", "plain words\n", "text/plain; charset=utf-8"},
      {"page", "  <!DOCTYPE html><p>", "text/html; charset=utf-8"},
      {"blob", std::string("\x00\x01\x02", 3), "application/octet-stream"},
      {"d.v1/file", "text", "text/plain; charset=utf-8"},
  };
  // In the cases, extensions match without regard to case, and a dot in a directory name is not an
  // extension. Names without an extension are sniffed: leading spaces before a doctype still mean
  // HTML, and control bytes mean octet-stream.
  for (const auto& c : cases) EXPECT_EQ(contentTypeFor(c.name, c.content), c.want) << c.name;
}

}  // namespace
}  // namespace kelvo::web
