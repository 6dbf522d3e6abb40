// The build-time embedding of a directory tree, run on a fixture tree: every
// file arrives byte for byte under its relative path.
#include <gtest/gtest.h>

#include <span>

#include "base/embedded.h"
#include "base/files.h"

namespace kelvo::web::fixture {
std::span<const EmbeddedFile> embeddedFixture();
}

namespace kelvo::web {
namespace {

TEST(Embedding, CarriesEveryFileOfTheTreeByteForByte) {
  auto files = fixture::embeddedFixture();
  std::vector<std::string> names;
  for (const auto& f : files) {
    names.emplace_back(f.name);
    auto disk = files::readAll(std::string(KELVO_EMBED_FIXTURE) + "/" + std::string(f.name));
    ASSERT_TRUE(disk) << f.name;
    EXPECT_TRUE(f.bytes == *disk) << f.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"bytes.bin", "empty.txt", "index.html", "name with space é.txt",
                                             "nested/deeper/data.json"}));
}

}  // namespace
}  // namespace kelvo::web
