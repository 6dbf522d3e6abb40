// Serves a directory tree with the tracker's own request handler (guards,
// router, static files) for benchmarks: the files are read into memory once
// and served as the embedded dashboard is.
//
//   http_bench_server <dir> <addr>
//
// Prints "listening <addr>" once ready; stops on SIGINT or SIGTERM.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/http_handler.h"
#include "base/files.h"
#include "base/stop.h"
#include "http/router.h"
#include "http/server.h"
#include "web/static_handler.h"

using namespace kelvo;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: http_bench_server <dir> <addr>\n");
    return 2;
  }
  std::string root = argv[1];
  std::vector<std::pair<std::string, std::string>> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    auto bytes = files::readAll(entry.path().string());
    if (!bytes) {
      std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
      return 1;
    }
    contents.emplace_back(std::filesystem::relative(entry.path(), root).generic_string(), std::move(*bytes));
  }
  std::vector<EmbeddedFile> table;
  for (const auto& [name, bytes] : contents) table.push_back({name, bytes});

  auto listener = http::Listener::open(argv[2]);
  if (!listener) {
    std::fprintf(stderr, "%s\n", listener.error().message().c_str());
    return 1;
  }
  std::string addr = listener->address();
  std::string port = std::to_string(listener->port());
  auto files = std::make_shared<const web::StaticFiles>(web::Tree(table));
  auto router = std::make_shared<http::Router>();
  router->fallback([files](http::Request& r) { return files->serve(r); });
  http::ServerOptions opts;
  opts.bodyLimit = [router](const http::Request& r) { return router->bodyLimitFor(r); };
  http::Server server(std::move(*listener),
                      app::httpHandler([router](http::Request& r) { return router->serve(r); }, {}, argv[2], port),
                      opts);

  SignalStop stop;
  std::thread serving([&] { (void)server.serve(); });
  std::printf("listening %s\n", addr.c_str());
  std::fflush(stdout);
  waitForStop(stop.token());
  (void)server.shutdown(std::chrono::seconds(1));
  serving.join();
  return 0;
}
