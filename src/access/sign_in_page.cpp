/*
 * Builds the self-contained sign-in page: HTML-escaped texts, an inline style that follows the
 * system colour scheme, and an inline script. The script looks for a tracker where this browser is
 * already signed in. builtInText supplies the English defaults, which the middleware uses when no
 * Page function is set.
 */
#include <string>

#include "access/access.h"

namespace kelvo::access {
namespace {

// Escapes the five characters that matter in element text and in double-quoted attributes, since
// Lang is placed inside lang="...".
std::string escapeHTML(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '\'': out += "&#39;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&#34;"; break;
      default: out += c;
    }
  }
  return out;
}

// Canvas and CanvasText with color-scheme light dark make the page follow the system theme without
// any script.
constexpr std::string_view kStyle = R"(<style>
:root{color-scheme:light dark}
html,body{height:100%;margin:0}
body{display:grid;place-items:center;font:16px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans",sans-serif;background:Canvas;color:CanvasText}
main{max-width:26rem;padding:2rem;text-align:center}
h1{font-size:1.25rem;margin:0 0 .75rem}
p{opacity:.8;margin:.5rem 0}
.note{font-size:.875rem;opacity:.65}
</style>)";

// Finds the tracker this browser is signed in to: first this port (the
// browser may have been signed in meanwhile), then the neighbouring ports
// where another tracker of this user may listen.
constexpr std::string_view kScript = R"(<script>
(function(){
if(location.hostname!=="localhost")return;
var me=Number(location.port||80),note=document.getElementById("s");
note.hidden=false;
function ask(port){
var c=new AbortController(),t=setTimeout(function(){c.abort()},1500);
return fetch("http://localhost:"+port+"/auth/check",{credentials:"include",signal:c.signal})
.then(function(r){return r.ok?r.json():{}}).then(function(j){return j&&j.ok===true?port:0})
.catch(function(){return 0}).finally(function(){clearTimeout(t)});
}
var target=location.pathname==="/auth"?"/":location.pathname;
ask(me).then(function(ok){
if(ok){
var last=Number(sessionStorage.getItem("kelvo-reloaded")||0);
if(Date.now()-last>10000){sessionStorage.setItem("kelvo-reloaded",String(Date.now()));location.replace(target);return;}
}
var ports=[3737,3738,3739].filter(function(p){return p!==me});
Promise.all(ports.map(ask)).then(function(found){
for(var i=0;i<found.length;i++){if(found[i]){location.replace("http://localhost:"+found[i]+target);return;}}
note.hidden=true;
});
});
})();
</script>)";

}  // namespace

// Fields in order: Title, Body, Expired, Searching, Lang. "en" goes into the html element's lang
// attribute.
Text builtInText() {
  return {"This dashboard is private",
          "Open it from the Kelvo icon in your system tray or menu bar, or run “kelvo open” in a terminal.",
          "That sign-in link has expired or was already used.", "Looking for your Kelvo…", "en"};
}

std::string SignInPage(bool expired, const Text& t) {
  std::string page;
  // 4096 bytes is a starting reservation; the string grows if the page is larger.
  page.reserve(4096);
  page += "<!doctype html>\n<html lang=\"" + escapeHTML(t.Lang) + "\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<meta name=\"robots\" content=\"noindex\">\n<title>Kelvo</title>\n";
  page += kStyle;
  page += "\n</head>\n<body>\n<main>\n<h1>" + escapeHTML(t.Title) + "</h1>\n";
  // The expired notice appears only after a failed /auth and comes before the body text.
  if (expired) page += "<p class=\"note\">" + escapeHTML(t.Expired) + "</p>\n";
  page += "<p>" + escapeHTML(t.Body) + "</p>\n";
  page += "<p class=\"note\" id=\"s\" hidden>" + escapeHTML(t.Searching) + "</p>\n</main>\n";
  // The script runs only when the hostname is localhost, and allows 1.5 s per port check. It
  // reloads its own port at most once per 10 s, using a sessionStorage stamp. It sends "/auth" to
  // "/" so that a spent code is not retried. If no port answers true, it hides the search note
  // again.
  page += kScript;
  page += "\n</body>\n</html>\n";
  return page;
}

}  // namespace kelvo::access
