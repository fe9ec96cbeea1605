// Helpers of the store tests: a UserInfo that records what it is asked, a listener that
// keeps every reply as bytes, and builders of the records an editor sends. Test code only.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Log.h"
#include "platform/dataspace/BinaryIO.h"
#include "platform/dataspace/UserInfo.h"

namespace quillora {
namespace dataspace {
namespace testsupport {

using ByteVector = std::vector<uint8_t>;

inline ByteVector bytesOf(const Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }

// A UserInfo that answers with the values set here and notes each call as a line:
// "setTouchMode 5", "getPalmSize pen", "setPalmSize pen 1.5", "loadToolsInfo",
// "saveToolsInfo 3 bytes", "getTouchMode". Any thread.
class RecordingUserInfo : public UserInfo {
 public:
  int32_t touchMode = 17;
  float palmSize = 2.5f;
  ByteVector toolsInfo{2, 0, 1, 2, 3, 4};

  int32_t UserInfo_getTouchMode() override {
    note("getTouchMode");
    return touchMode;
  }
  void UserInfo_setTouchMode(int32_t mode) override { note("setTouchMode " + std::to_string(mode)); }
  float UserInfo_getPalmSize(const wchar_t* key) override {
    note("getPalmSize " + narrow(key));
    return palmSize;
  }
  void UserInfo_setPalmSize(const wchar_t* key, float value) override {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    note("setPalmSize " + narrow(key) + " " + text);
  }
  Bytes UserInfo_loadToolsInfo() override {
    note("loadToolsInfo");
    return Bytes(toolsInfo.data(), static_cast<int32_t>(toolsInfo.size()));
  }
  void UserInfo_saveToolsInfo(const Bytes& blob) override {
    note("saveToolsInfo " + std::to_string(blob.size()) + " bytes");
    std::lock_guard<std::mutex> hold(mutex_);
    savedToolsInfo_ = bytesOf(blob);
  }

  // Takes the calls noted so far.
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<std::string> out;
    out.swap(calls_);
    return out;
  }
  ByteVector savedToolsInfo() {
    std::lock_guard<std::mutex> hold(mutex_);
    return savedToolsInfo_;
  }

 private:
  // Keys are ASCII in these tests; anything else shows as '?'.
  static std::string narrow(const wchar_t* key) {
    std::string out;
    for (; *key; ++key) out += *key > 0 && *key < 0x80 ? static_cast<char>(*key) : '?';
    return out;
  }
  void note(std::string call) {
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.push_back(std::move(call));
  }

  std::mutex mutex_;
  std::vector<std::string> calls_;
  ByteVector savedToolsInfo_;
};

// Keeps every reply record of a store. Any thread.
class ReplyRecorder : public BinaryIO::Notify {
 public:
  void BinaryIONotify_OnData(const uint8_t* data, int32_t pos, int32_t len) override {
    std::lock_guard<std::mutex> hold(mutex_);
    replies_.emplace_back(data + pos, data + pos + len);
  }
  // Takes the replies kept so far.
  std::vector<ByteVector> take() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<ByteVector> out;
    out.swap(replies_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<ByteVector> replies_;
};

// Hands record to the store from a heap block of exactly its size, after `lead` bytes of
// something else (the record starts at pos = lead), so that a read past either end is
// caught by the address sanitizer.
inline void sendRecord(BinaryIO& store, const ByteVector& record, int32_t lead = 0) {
  const size_t total = static_cast<size_t>(lead) + record.size();
  std::unique_ptr<uint8_t[]> block(new uint8_t[total ? total : 1]);
  std::memset(block.get(), 0xEE, static_cast<size_t>(lead));
  if (!record.empty()) std::memcpy(block.get() + lead, record.data(), record.size());
  store.SendDat(block.get(), lead, static_cast<int32_t>(record.size()));
}

// Record builders: every number big-endian.
inline void put16(ByteVector& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
inline void put32(ByteVector& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v >> 16));
  put16(out, static_cast<uint16_t>(v));
}
inline void put64(ByteVector& out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v >> 32));
  put32(out, static_cast<uint32_t>(v));
}
inline void putFloat(ByteVector& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  put32(out, bits);
}
// Head of kind (version 0) and a 48-bit id.
inline ByteVector headAndId(uint16_t kind, int64_t id) {
  ByteVector out;
  put64(out, static_cast<uint64_t>(kind) << 52 | (static_cast<uint64_t>(id) & 0xFFFFFFFFFFFFull));
  return out;
}
// A command of two bytes.
inline ByteVector command(uint16_t kind) {
  ByteVector out;
  put16(out, static_cast<uint16_t>(kind << 4));
  return out;
}
inline ByteVector commandWithId(uint16_t kind, int64_t id) { return headAndId(kind, id); }
inline ByteVector commandWithInt(uint16_t kind, int32_t value) {
  ByteVector out = command(kind);
  put32(out, static_cast<uint32_t>(value));
  return out;
}
inline ByteVector askBriefPage(int64_t pageId, int32_t size) {
  ByteVector out = headAndId(0xF24, pageId);
  put32(out, static_cast<uint32_t>(size));
  return out;
}
// An object record: the common prefix naming resources, then tail (kind-specific bytes).
inline ByteVector objectRecord(uint16_t kind, int64_t id, const std::vector<int64_t>& resources = {},
                               const ByteVector& tail = {}) {
  ByteVector out = headAndId(kind, id);
  put32(out, 0);  // owner
  out.push_back(0);
  out.push_back(static_cast<uint8_t>(resources.size()));
  for (int64_t r : resources) put64(out, static_cast<uint64_t>(r));
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}
inline ByteVector resourceRecord(uint16_t kind, int64_t id, const ByteVector& payload = {}) {
  ByteVector out = headAndId(kind, id);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
inline ByteVector pageRecord(int64_t id, const std::vector<int64_t>& objects, float width = 400,
                             float height = 300) {
  ByteVector out = headAndId(0x00C, id);
  putFloat(out, width);
  putFloat(out, height);
  put32(out, static_cast<uint32_t>(objects.size()));
  for (int64_t o : objects) put64(out, static_cast<uint64_t>(o));
  return out;
}
inline ByteVector documentRecord(int64_t id, const std::vector<int64_t>& pages, float position = 0,
                                 float extentRight = 400) {
  ByteVector out = headAndId(0x00B, id);
  put64(out, 0);
  putFloat(out, position);
  putFloat(out, 0);
  putFloat(out, 0);
  putFloat(out, extentRight);
  putFloat(out, 0);
  put32(out, static_cast<uint32_t>(pages.size()));
  for (int64_t p : pages) put64(out, static_cast<uint64_t>(p));
  return out;
}
// A palm-size record (kind 0x005) or command (0xF05) with an ASCII key and its zero unit.
inline ByteVector palmSizeRecord(float value, const std::string& key) {
  ByteVector out = command(0x005);
  putFloat(out, value);
  for (char c : key) put16(out, static_cast<uint16_t>(c));
  put16(out, 0);
  return out;
}
inline ByteVector askPalmSize(const std::string& key) {
  ByteVector out = command(0xF05);
  for (char c : key) put16(out, static_cast<uint16_t>(c));
  put16(out, 0);
  return out;
}

// A reply in words: "LastId 2", "History 1 of [1 5]", "Document 5 [2 4] at 1 to 400",
// "Page 4 [3 7]", "Meta 400x300", "BriefPage 4", "ToolsInfo 6", "TouchMode 17",
// "PalmSize 2.5 (10 bytes)"; an object or resource record as "0x201 3 (N bytes)".
inline std::string describe(const ByteVector& r) {
  const auto ids = [&](int32_t countAt, int32_t from) {
    std::string out = "[";
    const int32_t n = getInt32BE(r.data(), countAt);
    for (int32_t i = 0; i < n; ++i) {
      if (i) out += ' ';
      out += std::to_string(getInt64BE(r.data(), from + 8 * i));
    }
    return out + "]";
  };
  const auto number = [](float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", f);
    return std::string(text);
  };
  const uint16_t kind = r.size() >= 2 ? static_cast<uint16_t>(getUInt16BE(r.data(), 0) >> 4) : 0;
  const std::string id = r.size() >= 8 ? std::to_string(getInt64BE(r.data(), 0) & 0xFFFFFFFFFFFFll) : "?";
  switch (kind) {
    case 0x001:
      return "LastId " + id;
    case 0x002: {
      std::string out = "History " + std::to_string(static_cast<int16_t>(getUInt16BE(r.data(), 2))) + " of [";
      const int n = static_cast<int16_t>(getUInt16BE(r.data(), 4));
      for (int i = 0; i < n; ++i) out += (i ? " " : "") + std::to_string(getInt64BE(r.data(), 6 + 8 * i));
      return out + "]";
    }
    case 0x003:
      return "ToolsInfo " + std::to_string(r.size() - 2);
    case 0x004:
      return "TouchMode " + std::to_string(r[2]);
    case 0x005:
      return "PalmSize " + number(getFloatBE(r.data(), 2)) + " (" + std::to_string(r.size()) + " bytes)";
    case 0x00A:
      return "Meta " + number(getFloatBE(r.data(), 2)) + "x" + number(getFloatBE(r.data(), 6));
    case 0x00B:
      return "Document " + id + " " + ids(36, 40) + " at " + number(getFloatBE(r.data(), 16)) + " to " +
             number(getFloatBE(r.data(), 28));
    case 0x00C:
      return "Page " + std::to_string(getInt64BE(r.data(), 0) & 0x7FFFFFFFFFFFll) + " " + ids(16, 20);
    case 0x00D:
      return "BriefPage " + std::to_string(getInt64BE(r.data(), 0) & 0x7FFFFFFFFFFFll);
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "0x%x %s (%zu bytes)", kind, id.c_str(), r.size());
      return text;
    }
  }
}
inline std::vector<std::string> describe(const std::vector<ByteVector>& replies) {
  std::vector<std::string> out;
  for (const ByteVector& r : replies) out.push_back(describe(r));
  return out;
}

// The kind of a reply.
inline uint16_t kindOf(const ByteVector& record) {
  return record.size() >= 2 ? static_cast<uint16_t>(getUInt16BE(record.data(), 0) >> 4) : 0;
}
// The 48-bit id of a record.
inline int64_t idOf(const ByteVector& record) {
  return record.size() >= 8 ? getInt64BE(record.data(), 0) & 0xFFFFFFFFFFFFll : -1;
}

}  // namespace testsupport
}  // namespace dataspace
}  // namespace quillora
