// The one exception of the engine: a record reader that meets a record it cannot read
// throws it with a constant text. Callers catch it and give a null result, or trace
// and drop the record; it never leaves the engine.
#pragma once

#include <cstdint>
#include <exception>

namespace quillora {

class RecordError : public std::exception {
 public:
  // text: a string constant (never freed or copied). offset: where in the record the
  // fault lies, -1 when unknown.
  explicit RecordError(const char* text, int32_t offset = -1) noexcept
      : text_(text), offset_(offset) {}

  const char* what() const noexcept override { return text_; }
  const char* text() const noexcept { return text_; }
  int32_t offset() const noexcept { return offset_; }

 private:
  const char* text_;  // not owned; static
  int32_t offset_;
};

// Runs read() and gives its result, or a value-initialised one (a null Ptr, 0, an empty
// container) when it throws RecordError. For the fromBytes-style entries.
template <class Read>
auto readOrNull(Read&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const RecordError&) {
    return decltype(read()){};
  }
}

}  // namespace quillora
