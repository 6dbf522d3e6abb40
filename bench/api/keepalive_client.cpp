/*
 * Wraps one libcurl easy handle so that repeated GETs go through the same handle and can reuse its
 * connection. The constructor sets the Host and bearer headers, the proxy bypass, the timeout and
 * the body sink once. get() then only swaps the URL, clears the shared body_ buffer and times
 * curl_easy_perform. onBody appends into body_, so each get() must clear it before the transfer
 * and moves it out into the Reply afterwards.
 */
#include "keepalive_client.h"

#include <curl/curl.h>

#include <chrono>

namespace kelvo::bench {
namespace {

// libcurl write callback: appends each chunk to the std::string given as WRITEDATA; returning size
// * n tells libcurl the whole chunk was taken, and any smaller count would abort the transfer.
size_t onBody(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

}  // namespace

KeepAliveClient::KeepAliveClient(int port, const std::string& token)
    : base_("http://127.0.0.1:" + std::to_string(port)) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  curl_ = curl_easy_init();
  curl_slist* h = curl_slist_append(nullptr, ("Host: localhost:" + std::to_string(port)).c_str());
  h = curl_slist_append(h, ("Authorization: Bearer " + token).c_str());
  headers_ = h;
  CURL* c = static_cast<CURL*>(curl_);
  // "*" bypasses any proxy from the environment for every host, so loopback requests reach the
  // tracker directly.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
  curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 60000L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body_);
}

KeepAliveClient::~KeepAliveClient() {
  curl_easy_cleanup(static_cast<CURL*>(curl_));
  curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

Result<Reply> KeepAliveClient::get(const std::string& path) {
  CURL* c = static_cast<CURL*>(curl_);
  const std::string url = base_ + path;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  body_.clear();
  auto start = std::chrono::steady_clock::now();
  CURLcode rc = curl_easy_perform(c);
  // The time spans the whole perform, so it also includes connecting whenever the connection had
  // to be opened again.
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (rc != CURLE_OK) return fail(std::string("GET ") + path + ": " + curl_easy_strerror(rc));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // A non-200 answer puts the status and the body received so far into the error.
  if (status != 200) return fail("GET " + path + ": status " + std::to_string(status) + ": " + body_);
  return Reply{std::move(body_), ms};
}

}  // namespace kelvo::bench
