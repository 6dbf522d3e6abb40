/*
 * Picks a Content-Type for a served file. It first looks up the lower-cased final extension in a
 * fixed table. Otherwise it sniffs at most the first 512 bytes: HTML and XML openings after
 * leading white space, then exact byte signatures at offset zero, then a WebP container test, and
 * finally a scan for binary control bytes.
 */
#include "web/content_type.h"

#include <array>
#include <utility>

#include "base/strings.h"

namespace kelvo::web {
namespace {

// Only this prefix is sniffed, so a binary byte after the first 512 still leaves the content typed
// as text/plain.
constexpr size_t kSniffLength = 512;

// Looked up with the extension already lower-cased, so ".PNG" matches ".png". An extension not
// listed here falls through to sniffing the content.
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kByExtension = {{
    {".avif", "image/avif"},
    {".css", "text/css; charset=utf-8"},
    {".gif", "image/gif"},
    {".htm", "text/html; charset=utf-8"},
    {".html", "text/html; charset=utf-8"},
    {".ico", "image/vnd.microsoft.icon"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".js", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".otf", "font/otf"},
    {".pdf", "application/pdf"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".webmanifest", "application/manifest+json"},
    {".webp", "image/webp"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".xml", "text/xml; charset=utf-8"},
    {".zip", "application/zip"},
}};

// Exact byte signatures at the start of the content.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kSignatures = {{
    {"%PDF-", "application/pdf"},
    {"%!PS-Adobe-", "application/postscript"},
    {"\xFE\xFF", "text/plain; charset=utf-16be"},
    {"\xFF\xFE", "text/plain; charset=utf-16le"},
    {"\xEF\xBB\xBF", "text/plain; charset=utf-8"},
    {std::string_view("\x00\x00\x01\x00", 4), "image/x-icon"},
    {std::string_view("\x00\x00\x02\x00", 4), "image/x-icon"},
    {"BM", "image/bmp"},
    {"GIF87a", "image/gif"},
    {"GIF89a", "image/gif"},
    {"\x89PNG\x0D\x0A\x1A\x0A", "image/png"},
    {"\xFF\xD8\xFF", "image/jpeg"},
    {std::string_view("\x00\x01\x00\x00", 4), "font/ttf"},
    {"OTTO", "font/otf"},
    {"ttcf", "font/collection"},
    {"wOFF", "font/woff"},
    {"wOF2", "font/woff2"},
    {"\x1F\x8B\x08", "application/x-gzip"},
    {"PK\x03\x04", "application/zip"},
    {std::string_view("\x00\x61\x73\x6D", 4), "application/wasm"},
}};

// Tags that mark HTML when they open the content (after white space),
// followed by a space or ">".
constexpr std::array<std::string_view, 17> kHtmlTags = {
    "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1",    "<DIV", "<FONT", "<TABLE",
    "<A",             "<STYLE", "<TITLE", "<B",    "<BODY",   "<BR",    "<P",   "<!--"};

// The white space skipped before the HTML and XML tests. Vertical tab is not in this set.
bool isSpace(char c) { return c == '\t' || c == '\n' || c == '\x0C' || c == '\r' || c == ' '; }

// A tag matches regardless of ASCII case, so "<Html>" counts. At least one byte must follow the
// tag, so content that is exactly "<html" with nothing after it is not HTML.
bool isHtml(std::string_view s) {
  for (auto tag : kHtmlTags) {
    if (s.size() < tag.size() + 1) continue;
    if (!str::equalsIgnoreAsciiCase(s.substr(0, tag.size()), tag)) continue;
    char end = s[tag.size()];
    if (end == ' ' || end == '>') return true;
  }
  return false;
}

// Tab, line feed, form feed, carriage return, escape (0x1B) and every byte from 0x20 up are not
// binary, so UTF-8 text stays text/plain.
bool isBinaryByte(unsigned char c) {
  return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
}

// Takes the extension, dot included, only from the last path segment. "css/app.min.js" gives
// ".js", while "dir.v2/LICENSE" gives none.
std::string_view extensionOf(std::string_view name) {
  size_t slash = name.rfind('/');
  std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : base.substr(dot);
}

}  // namespace

std::string sniffContentType(std::string_view content) {
  // substr clamps to the size, so content shorter than 512 bytes is used whole.
  content = content.substr(0, kSniffLength);
  std::string_view text = content;
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  // HTML and XML are tested on the trimmed text. The byte signatures below are tested on the
  // untrimmed content, so they must start at byte 0.
  if (isHtml(text)) return "text/html; charset=utf-8";
  if (text.starts_with("<?xml")) return "text/xml; charset=utf-8";
  for (const auto& [sig, type] : kSignatures)
    if (content.starts_with(sig)) return std::string(type);
  // Compares bytes 8 through 13, so content shorter than 14 bytes can never be typed as WebP.
  if (content.size() >= 14 && content.starts_with("RIFF") && content.substr(8, 6) == "WEBPVP") return "image/webp";
  for (char c : content)
    if (isBinaryByte(static_cast<unsigned char>(c))) return "application/octet-stream";
  return "text/plain; charset=utf-8";
}

std::string contentTypeFor(std::string_view name, std::string_view content) {
  // Lower-casing first makes "LOGO.SVG" get the same type as "logo.svg".
  std::string ext = str::asciiLower(extensionOf(name));
  for (const auto& [e, type] : kByExtension)
    if (e == ext) return std::string(type);
  return sniffContentType(content);
}

}  // namespace kelvo::web
