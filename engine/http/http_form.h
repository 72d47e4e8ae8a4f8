#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/uri.h"

namespace engine {

// An application/x-www-form-urlencoded form: fields in the order they were added.
class HttpForm {
 public:
  HttpForm() = default;
  HttpForm(std::initializer_list<std::pair<std::string, std::string>> fields) : fields_(fields) {}

  HttpForm& AddField(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  bool empty() const { return fields_.empty(); }
  const QueryFields& fields() const { return fields_; }
  // "a=1&b=2"; one field with empty name and value gives "=".
  std::string Encode() const { return FormUrlEncode(fields_); }

 private:
  QueryFields fields_;
};

// A multipart/form-data form: text fields and file parts.
class MultipartForm {
 public:
  struct Part {
    std::string name;
    std::string data;
    std::string file_name;     // empty for a text field
    std::string content_type;  // empty for a text field
  };

  MultipartForm& AddField(std::string name, std::string value);
  MultipartForm& AddFile(std::string name, std::string data, std::string file_name,
                         std::string content_type = "application/octet-stream");

  const std::vector<Part>& parts() const { return parts_; }
  bool empty() const { return parts_.empty(); }

  // The body, and in *content_type its header value with the boundary. The boundary is
  // chosen so that it occurs in no part.
  std::string Encode(std::string* content_type) const;

 private:
  std::vector<Part> parts_;
};

}  // namespace engine
