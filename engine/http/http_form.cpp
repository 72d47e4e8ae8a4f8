/*
 * Builds the body of a multipart form. Parts are stored as they were given, and only Encode
 * escapes names, strips line breaks from content types and picks the boundary that separates the
 * parts. Part data is written unchanged, which is why the boundary has to be checked against it.
 */
#include "engine/http/http_form.h"

namespace engine {
namespace {

// Quotes and line breaks in a name would end the header early.
std::string EscapeHeaderParam(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '"':
        out += "%22";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string CleanHeaderValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '\r' && c != '\n') out.push_back(c);
  }
  return out;
}

}  // namespace

MultipartForm& MultipartForm::AddField(std::string name, std::string value) {
  parts_.push_back({std::move(name), std::move(value), {}, {}});
  return *this;
}

MultipartForm& MultipartForm::AddFile(std::string name, std::string data, std::string file_name,
                                      std::string content_type) {
  // Encode tells a file from a text field by these two strings, so a file with an empty name still
  // needs a content type.
  if (content_type.empty()) content_type = "application/octet-stream";
  parts_.push_back(
      {std::move(name), std::move(data), std::move(file_name), std::move(content_type)});
  return *this;
}

std::string MultipartForm::Encode(std::string* content_type) const {
  std::string boundary;
  for (unsigned attempt = 0;; ++attempt) {
    // The first try ends in 104729, the second in 112648; a new one is tried until no part's data
    // contains it.
    boundary = "----QuilloraFormBoundary" + std::to_string(attempt * 7919u + 104729u);
    bool clash = false;
    for (const Part& part : parts_) {
      if (part.data.find(boundary) != std::string::npos) {
        clash = true;
        break;
      }
    }
    if (!clash) break;
  }
  std::string body;
  for (const Part& part : parts_) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + EscapeHeaderParam(part.name) + "\"";
    if (!part.file_name.empty() || !part.content_type.empty()) {
      body += "; filename=\"" + EscapeHeaderParam(part.file_name) + "\"\r\n";
      body += "Content-Type: " + CleanHeaderValue(part.content_type);
    }
    // The first line break ends the last header line, the second makes the empty line that
    // separates headers from data.
    body += "\r\n\r\n";
    body += part.data;
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  if (content_type != nullptr) *content_type = "multipart/form-data; boundary=" + boundary;
  return body;
}

}  // namespace engine
