// HTTP header fields: ordered, names compared without regard to ASCII case,
// a name may repeat. Requests and responses both use it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo::http {

class Headers {
 public:
  using Field = std::pair<std::string, std::string>;

  // The first value of `name`, "" when absent.
  std::string_view get(std::string_view name) const;
  bool has(std::string_view name) const;
  // Every value of `name`, in order.
  std::vector<std::string_view> values(std::string_view name) const;

  // Replaces every field of that name by one.
  void set(std::string_view name, std::string_view value);
  void add(std::string_view name, std::string_view value);
  void remove(std::string_view name);

  auto begin() const { return fields_.begin(); }
  auto end() const { return fields_.end(); }
  bool empty() const { return fields_.empty(); }

 private:
  std::vector<Field> fields_;
};

}  // namespace kelvo::http
