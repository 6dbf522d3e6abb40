/*
 * Sends one outgoing HTTP request with libcurl and gathers the response body into memory, stopping
 * once the body would pass its cap. A call initialises the library once per process, builds a
 * fresh easy handle and header list that are freed on every return, and routes each received body
 * chunk through `onBody` into a `Sink`. Body overflow is reported before any transport error,
 * because curl turns the aborted write into a failure of its own.
 */
#include "httpclient/client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kelvo::httpclient {
namespace {

// Shared between `send` and `onBody` for one transfer; `out` points into the response being built.
struct Sink {
  std::string* out;
  size_t limit;
  bool overflow = false;
};

// Curl write callback: `size * n` is the length of this chunk, and returning fewer bytes than that
// makes curl stop the transfer.
size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t bytes = size * n;
  // A body that ends exactly at the limit is accepted; with the 1 MiB default (1048576), 1048000
  // bytes held plus a 1000-byte chunk gives 1049000, which overflows and keeps nothing of that
  // chunk.
  if (sink->out->size() + bytes > sink->limit) {
    sink->overflow = true;
    return 0;  // aborts the transfer
  }
  sink->out->append(data, bytes);
  return bytes;
}

}  // namespace

Result<Response> send(const Request& request) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail("http client: cannot initialise");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  for (const auto& [k, v] : request.headers) {
    std::string line = k + ": " + v;
    // Each append returns the list's new head, so ownership leaves the holder during the call and
    // returns with the new head.
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  }
  // An empty Expect header keeps curl from waiting for "100 Continue".
  headers.reset(curl_slist_append(headers.release(), "Expect:"));

  Response resp;
  Sink sink{&resp.body, request.maxBodyBytes};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  // Any request with a body is sent as a POST transfer, while the custom method above still sets
  // the verb on the wire.
  if (request.method == "POST" || !request.body.empty()) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

  // A body abort also makes `rc` an error, so the overflow flag is tested first to report the real
  // cause.
  CURLcode rc = curl_easy_perform(c);
  if (sink.overflow) return fail("http client: response body too large");
  if (rc != CURLE_OK) return fail(std::string("http client: ") + curl_easy_strerror(rc));
  // The status is read only after a completed transfer; it stays 0 when curl has none.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resp.status);
  return resp;
}

}  // namespace kelvo::httpclient
