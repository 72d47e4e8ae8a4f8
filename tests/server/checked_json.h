// Answers read with checked access: a member that is missing or of another type fails the test
// that reads it and reads as null, zero or empty, so one wrong key fails one test instead of
// aborting the whole binary in the parser's assertion.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace server::testing {

// Holds a borrowed pointer into a parsed document and the path that led to it, such as
// answer.items[0], for use in failure messages. A null pointer stands for an absent value. Views
// obtained from this one point into the same document, so that document must outlive them all.
class JsonView {
 public:
  JsonView() = default;
  JsonView(const rapidjson::Value* value, std::string path)
      : value_(value), path_(std::move(path)) {}

  bool Exists() const { return value_ != nullptr; }
  // True for an absent value as well as for a JSON null; Exists tells the two apart.
  bool IsNull() const { return !value_ || value_->IsNull(); }
  bool IsObject() const { return value_ && value_->IsObject(); }
  bool IsArray() const { return value_ && value_->IsArray(); }
  bool IsString() const { return value_ && value_->IsString(); }
  bool IsNumber() const { return value_ && value_->IsNumber(); }
  bool IsBool() const { return value_ && value_->IsBool(); }
  bool IsInt() const { return value_ && value_->IsInt(); }
  bool IsInt64() const { return value_ && value_->IsInt64(); }
  // The way to ask about a member without failing the test. The name is passed with its length, so
  // it need not be null-terminated.
  bool HasMember(std::string_view name) const {
    return IsObject() &&
           value_->FindMember(rapidjson::Value(rapidjson::StringRef(
               name.data(), static_cast<rapidjson::SizeType>(name.size())))) != value_->MemberEnd();
  }

  // A member; a missing one fails the test.
  JsonView operator[](std::string_view name) const {
    // Built before the checks because the absent view returned on failure carries the path too.
    std::string path = path_ + "." + std::string(name);
    if (!IsObject()) {
      // An absent parent lands here as well, so each further lookup in a chain after a missing
      // member adds its own failure.
      ADD_FAILURE() << path_ << " is not an object, so it has no " << name;
      return {nullptr, path};
    }
    auto it = value_->FindMember(rapidjson::Value(
        rapidjson::StringRef(name.data(), static_cast<rapidjson::SizeType>(name.size()))));
    if (it == value_->MemberEnd()) {
      ADD_FAILURE() << "the answer lacks " << path;
      return {nullptr, path};
    }
    return {&it->value, path};
  }
  // Without this overload and the next, a string literal would convert equally well to string_view
  // and std::string, and the call would be ambiguous.
  JsonView operator[](const char* name) const { return (*this)[std::string_view(name)]; }
  JsonView operator[](const std::string& name) const { return (*this)[std::string_view(name)]; }
  // An element; one past the end fails the test.
  JsonView operator[](size_t index) const {
    std::string path = path_ + "[" + std::to_string(index) + "]";
    // The range is checked on the full size_t before the cast below narrows the index.
    if (!IsArray() || index >= value_->Size()) {
      ADD_FAILURE() << "the answer lacks " << path;
      return {nullptr, path};
    }
    return {&(*value_)[static_cast<rapidjson::SizeType>(index)], path};
  }
  // Gives a literal 0 an exact match; otherwise it could be a size_t or a null const char*. A
  // negative index becomes a huge size_t and fails the range check.
  JsonView operator[](int index) const { return (*this)[static_cast<size_t>(index)]; }

  size_t Size() const {
    if (!IsArray()) {
      ADD_FAILURE() << path_ << " is not a list";
      return 0;
    }
    return value_->Size();
  }
  std::vector<JsonView> Elements() const {
    std::vector<JsonView> elements;
    // The size is read once, so a value that is not a list reports one failure and yields no
    // elements.
    for (size_t i = 0, n = Size(); i < n; ++i) elements.push_back((*this)[i]);
    return elements;
  }
  // Member names in order.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    if (!IsObject()) {
      ADD_FAILURE() << path_ << " is not an object";
      return keys;
    }
    for (const auto& member : value_->GetObject()) keys.emplace_back(member.name.GetString());
    return keys;
  }

  int32_t GetInt() const {
    // The value is dereferenced only when the check passed, so null and mistyped values both give
    // 0.
    return Check(value_ && value_->IsInt(), "a 32-bit number") ? value_->GetInt() : 0;
  }
  int64_t GetInt64() const {
    return Check(value_ && value_->IsInt64(), "a 64-bit number") ? value_->GetInt64() : 0;
  }
  double GetDouble() const {
    return Check(value_ && value_->IsNumber(), "a number") ? value_->GetDouble() : 0;
  }
  bool GetBool() const { return Check(IsBool(), "true or false") && value_->GetBool(); }
  std::string GetString() const {
    // Built from pointer and length, so text with embedded null characters is kept whole.
    return Check(IsString(), "a text") ? std::string(value_->GetString(), value_->GetStringLength())
                                       : std::string();
  }
  // The value written back as JSON text; empty when absent.
  std::string Text() const {
    if (!value_) return {};
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value_->Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
  }
  const std::string& path() const { return path_; }

 private:
  // Stays silent for an absent value, because the failed lookup or parse that produced it has
  // already reported it. A default-constructed view therefore reads as zero or empty without a
  // failure.
  bool Check(bool ok, const char* what) const {
    if (!ok && value_) ADD_FAILURE() << path_ << " is not " << what;
    return ok;
  }

  const rapidjson::Value* value_ = nullptr;
  std::string path_;
};

// A parsed answer and the checked view of its top value.
class JsonAnswer : public JsonView {
 public:
  // Goes through the private constructor so that the document exists before the base view is
  // initialised; members are constructed after bases.
  explicit JsonAnswer(const std::string& text)
      : JsonAnswer(std::make_unique<rapidjson::Document>(), text) {}

 private:
  // The base parses into the document first, and only then does ownership move into document_. The
  // move leaves the document at its heap address, so the pointer in the base stays valid.
  JsonAnswer(std::unique_ptr<rapidjson::Document> document, const std::string& text)
      : JsonView(Parse(*document, text), "answer"), document_(std::move(document)) {}
  static const rapidjson::Value* Parse(rapidjson::Document& document, const std::string& text) {
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError()) {
      // At most 200 characters of the text are shown, which keeps a long answer from flooding the
      // log.
      ADD_FAILURE() << "the answer is not JSON: " << text.substr(0, 200);
      return nullptr;
    }
    return &document;
  }

  // Copies of the answer share the document. A plain JsonView copied out of it does not keep the
  // document alive.
  std::shared_ptr<rapidjson::Document> document_;
};

}  // namespace server::testing
