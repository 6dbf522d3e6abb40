/*
 * Tests Access from the outside: the token file it creates or reads in a directory, the cookie
 * derived from the token, one-time sign-in codes under an injected clock, bearer checks, and the
 * escaping in the sign-in page.
 */
#include "access/access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/files.h"
#include "support/temp_dir.h"

namespace kelvo::access {
namespace {

TEST(Access, TokenFileIsCreatedOnceOwnerOnly) {
  testing::TempDir dir;
  auto a = Access::Load(dir.path());
  ASSERT_TRUE(a) << a.error().message();
  std::string token = *files::readAll(dir.file("token"));
  // The file holds 64 hex characters and a newline, so the first non-hex character sits at index
  // 64.
  ASSERT_EQ(token.size(), 65u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), 64u);
  struct stat st {};
  ::stat(dir.file("token").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto again = Access::Load(dir.path());
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->cookieName(), (*a)->cookieName()) << "the cookie survives a restart";
  EXPECT_EQ(*files::readAll(dir.file("token")), token);
  // The cookie name is a fixed prefix followed by ten characters, 16 in all.
  EXPECT_EQ((*a)->cookieName().rfind("kelvo_", 0), 0u);
  EXPECT_EQ((*a)->cookieName().size(), 16u);
}

TEST(Access, TokenFileContents) {
  struct Case {
    std::string content;
    bool ok;
  } cases[] = {
      {std::string(64, 'a') + "\n", true},
      {"   " + std::string(64, 'b') + "  \n", true},
      {std::string(32, 'c'), true},
      {"  " + std::string(31, 'd') + " \n", false},
  };
  // Spaces and the newline around the token are trimmed before the length check: 32 characters
  // pass, 31 fail.
  for (const auto& c : cases) {
    testing::TempDir dir;
    // The file is written with mode 0644, so the check below shows Load narrowing it to 0600, for
    // the rejected file too.
    ASSERT_TRUE(files::writeAll(dir.file("token"), c.content, 0644));
    auto a = Access::Load(dir.path());
    EXPECT_EQ(bool(a), c.ok) << c.content;
    if (!c.ok) {
      EXPECT_EQ(a.error().message(),
                "access: token file \"" + dir.file("token") + "\" is too short; delete it to generate a new one");
    }
    struct stat st {};
    ::stat(dir.file("token").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "tightened on every start";
  }
}

TEST(Access, NewTokenSignsEveryBrowserOut) {
  Access a(std::string(64, 'a')), b(std::string(64, 'b'));
  EXPECT_NE(a.cookieName(), b.cookieName());
  // The name=value pair is the part of Set-Cookie before the first ';'.
  std::string cookieA = a.setCookie().substr(0, a.setCookie().find(';'));
  EXPECT_TRUE(a.hasCookie(cookieA));
  EXPECT_FALSE(b.hasCookie(cookieA));
}

TEST(Access, CodesAreSingleUseAndExpire) {
  Access a(std::string(64, 'a'));
  auto t0 = std::chrono::system_clock::now();
  auto t = t0;
  // The injected clock lets the test move time forward and back without waiting.
  a.now = [&] { return t; };
  std::string code = a.NewCode();
  ASSERT_EQ(code.size(), 32u);
  EXPECT_TRUE(a.redeem(code));
  EXPECT_FALSE(a.redeem(code)) << "twice";
  EXPECT_FALSE(a.redeem(""));

  std::string late = a.NewCode();
  // At 61 seconds the code is past its 60-second life, and the failed redeem removes it, so moving
  // the clock back does not revive it.
  t = t0 + std::chrono::seconds(61);
  EXPECT_FALSE(a.redeem(late));
  t = t0;
  EXPECT_FALSE(a.redeem(late)) << "removed even though it had expired";

  std::string edge = a.NewCode();
  t = t0 + std::chrono::seconds(60);
  EXPECT_TRUE(a.redeem(edge)) << "valid up to and including its expiry";
}

TEST(Access, TheCodeExpiringFirstMakesRoomForThe33rd) {
  Access a(std::string(64, 'a'));
  auto t0 = std::chrono::system_clock::now();
  auto t = t0;
  a.now = [&] { return t; };
  std::vector<std::string> codes;
  // Each code is issued a millisecond after the last, so codes[0] expires first and is the one
  // dropped when the 33rd arrives.
  for (int i = 0; i < 33; ++i) {
    t = t0 + std::chrono::milliseconds(i);
    codes.push_back(a.NewCode());
  }
  EXPECT_FALSE(a.redeem(codes[0]));
  for (int i = 1; i < 33; ++i) EXPECT_TRUE(a.redeem(codes[size_t(i)])) << i;
}

TEST(Access, CookieAndBearerChecks) {
  Access a(std::string(64, 'f'));
  std::string set = a.setCookie();
  EXPECT_NE(set.find("; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict"), std::string::npos);
  EXPECT_EQ(set.find("Secure"), std::string::npos);
  EXPECT_EQ(set.find("Domain"), std::string::npos);
  std::string pair = set.substr(0, set.find(';'));
  EXPECT_TRUE(a.hasCookie("other=1; " + pair));
  // A value with an extra character, a value of the wrong length and an empty header are all
  // rejected.
  EXPECT_FALSE(a.hasCookie(pair + "0"));
  EXPECT_FALSE(a.hasCookie(a.cookieName() + "=short"));
  EXPECT_FALSE(a.hasCookie(""));

  std::string token(64, 'f');
  // The scheme is matched in any case, and spaces around the token are ignored.
  for (std::string h : {"Bearer " + token, "bearer " + token, "BEARER " + token, "Bearer   " + token + "  "})
    EXPECT_TRUE(a.hasBearer(h)) << h;
  for (std::string h : {std::string("Bearer "), "Bearer " + token + "x", "Basic " + token, token, std::string()})
    EXPECT_FALSE(a.hasBearer(h)) << h;
}

TEST(Access, SignInPageEscapesItsTexts) {
  Text t = builtInText();
  t.Title = "<b>\"A & B\"</b>";
  t.Lang = "de";
  std::string page = SignInPage(true, t);
  EXPECT_NE(page.find("<html lang=\"de\">"), std::string::npos);
  // The double quote is written as &#34;, while the ampersand and angle brackets become named
  // entities.
  EXPECT_NE(page.find("<h1>&lt;b&gt;&#34;A &amp; B&#34;&lt;/b&gt;</h1>"), std::string::npos);
  EXPECT_NE(page.find(t.Expired), std::string::npos);
  // The expiry notice appears only when the first argument is true.
  EXPECT_EQ(SignInPage(false, t).find(t.Expired), std::string::npos);
  EXPECT_EQ(page.find("src="), std::string::npos) << "self-contained";
}

}  // namespace
}  // namespace kelvo::access
