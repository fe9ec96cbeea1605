/*
 * Cuts a byte stream into requests and frames with a state machine that keeps its place between
 * calls to feed. The first byte of a unit picks the path: a brace leads to takeRequestByte until
 * the braces balance, a frame kind to five header bytes, then beginFrame and takeFrameData. Each
 * finished unit reaches the listener before the next one is looked at. A fault is final until
 * reset, and feed then refuses further bytes.
 */
#include "remote/protocol/RemoteStreamParser.h"

#include <algorithm>

namespace quillora::remote {

namespace {

bool isBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

const char* RemoteStreamParser::faultText(Fault fault) {
  switch (fault) {
    case Fault::kNone: return "none";
    case Fault::kBadByte: return "Invalid protocol";
    case Fault::kRequestTooLong: return "request too long";
    case Fault::kFrameTooShort: return "frame shorter than its header";
    case Fault::kFrameTooLarge: return "frame too large";
    case Fault::kRefused: return "frame refused";
  }
  return "?";
}

void RemoteStreamParser::reset() {
  state_ = State::kBetween;
  fault_ = Fault::kNone;
  request_.clear();
  depth_ = 0;
  inString_ = escaped_ = false;
  headerBytes_ = 0;
  frameSize_ = frameReceived_ = 0;
}

// Always returns false, so a caller can record the fault and stop in one statement.
bool RemoteStreamParser::fail(Fault fault) {
  state_ = State::kFailed;
  fault_ = fault;
  request_.clear();
  return false;
}

bool RemoteStreamParser::feed(const uint8_t* data, size_t length) {
  if (state_ == State::kFailed) return false;
  bool frameGrew = false;
  size_t i = 0;
  while (i < length) {
    switch (state_) {
      case State::kBetween: {
        const uint8_t c = data[i];
        if (isBlank(c)) {
          ++i;
        } else if (c == '{') {
          // The brace is not consumed here: takeRequestByte must see it to store it and bring the
          // depth to 1.
          state_ = State::kRequest;
          depth_ = 0;
          inString_ = escaped_ = false;
        } else if (c == kDocumentFrame || c == kNoteFrame) {
          state_ = State::kFrameHeader;
          headerBytes_ = 0;
        } else {
          return fail(Fault::kBadByte);
        }
        break;
      }
      case State::kRequest:
        if (!takeRequestByte(static_cast<char>(data[i++]))) return false;
        break;
      case State::kFrameHeader:
        header_[headerBytes_++] = data[i++];
        if (headerBytes_ == sizeof header_ && !beginFrame()) return false;
        break;
      case State::kFrameData: {
        size_t used = 0;
        if (!takeFrameData(data + i, length - i, &used)) return false;
        i += used;
        frameGrew = state_ == State::kFrameData;
        break;
      }
      case State::kFailed:
        return false;
    }
  }
  if (frameGrew && state_ == State::kFrameData) {
    // The size cannot be zero here, since beginFrame finishes empty frames itself. With 3 of 10
    // bytes in, this gives 30; the 64-bit product is needed because 100 times a large frame
    // overflows 32 bits.
    const int percent = static_cast<int>(uint64_t{frameReceived_} * 100 / frameSize_);
    listener_.onReceiveProgress(header_[0], percent);
  }
  return true;
}

bool RemoteStreamParser::takeRequestByte(char c) {
  // Tested before the byte is added, so a request whose closing brace is byte 4096 still passes.
  if (request_.size() == kMaxRequest) return fail(Fault::kRequestTooLong);
  request_.push_back(c);
  if (inString_) {
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      inString_ = false;
    }
    return true;
  }
  if (c == '"') {
    inString_ = true;
  } else if (c == '{') {
    ++depth_;
  } else if (c == '}' && --depth_ == 0) {
    // The text points into request_, so the listener must be called before it is cleared.
    listener_.onCommand(request_.c_str(), request_.size());
    request_.clear();
    state_ = State::kBetween;
  }
  return true;
}

bool RemoteStreamParser::beginFrame() {
  const uint32_t total = uint32_t{header_[1]} | uint32_t{header_[2]} << 8 | uint32_t{header_[3]} << 16 |
                         uint32_t{header_[4]} << 24;
  // Must come before the subtraction, which would wrap to a huge size for a total below 5.
  if (total < sizeof header_) return fail(Fault::kFrameTooShort);
  const uint32_t size = total - static_cast<uint32_t>(sizeof header_);
  const uint8_t kind = header_[0];
  if (size > (kind == kNoteFrame ? kMaxNoteData : kMaxDocumentData)) return fail(Fault::kFrameTooLarge);
  if (!listener_.onFrameBegin(kind, size)) return fail(Fault::kRefused);
  frameSize_ = size;
  frameReceived_ = 0;
  state_ = State::kFrameData;
  // No data byte will follow to finish an empty frame, so it is completed here and not at the next
  // read.
  if (size == 0) {
    state_ = State::kBetween;
    listener_.onUpload(kind, 0);
  }
  return true;
}

bool RemoteStreamParser::takeFrameData(const uint8_t* data, size_t length, size_t* used) {
  // Stops at the frame's end; bytes beyond it stay for feed to read as the next unit.
  const size_t take = std::min<size_t>(length, frameSize_ - frameReceived_);
  if (take > 0 && !listener_.onFrameData(data, take)) return fail(Fault::kRefused);
  frameReceived_ += static_cast<uint32_t>(take);
  *used = take;
  if (frameReceived_ == frameSize_) {
    state_ = State::kBetween;
    listener_.onUpload(header_[0], frameSize_);
  }
  return true;
}

}  // namespace quillora::remote
