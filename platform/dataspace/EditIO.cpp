/*
 * Turns one queued reply into at most one call on the listener. handleMessage takes the message
 * over, switches on its code and passes on either the integers in a, b and c or the payload, cast
 * to the type that goes with the code. The casts are unchecked, so whoever builds a NotifyObject
 * must pair code and payload as the Code enum lists them. A palm size is decoded here, with
 * palmSizeKey reading its key; pages, objects and the like go on as the bytes or parsed objects
 * they came as.
 */
#include "platform/dataspace/EditIO.h"

#include <memory>
#include <string>

#include "os/Utf16.h"
#include "platform/ByteOrder.h"
#include "platform/Log.h"

namespace quillora {
namespace dataspace {

namespace {

// A palm-size payload: the float, then at least a zero unit.
constexpr int32_t kPalmSizePayloadMinimum = 8;

// The key of a palm-size payload: its big-endian units from byte 4 up to the first zero
// unit (or the end), as wide text of the build.
std::wstring palmSizeKey(const Bytes& payload) {
  os::Utf16String units;
  // An odd last byte is ignored: with 9 bytes, at = 8 leaves 1 and the loop ends.
  for (int32_t at = 4; payload.size() - at >= 2; at += 2) {
    const uint16_t unit = getUInt16BE(payload.data(), at);
    if (unit == 0) break;
    units.push_back(static_cast<os::Utf16Char>(unit));
  }
  return os::utf16ToWide(units);
}

}  // namespace

void EditIO::Notify::handleMessage(Message* message) {
  // The unique_ptr deletes the message on every way out, the unknown code included, and its
  // payload reference goes only after the listener has returned.
  std::unique_ptr<NotifyObject> notify(static_cast<NotifyObject*>(message));
  JObject* payload = notify->payload.get();
  switch (notify->code) {
    case kLastId:
      // Both halves pass through uint32_t so that a low half with its top bit set is not
      // sign-extended over the high one; c = 1 and b = 2 give 0x100000002.
      EditIO_Notify_OnLastId(static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(notify->c)) << 32 |
                                                  static_cast<uint32_t>(notify->b)));
      break;
    case kHistory:
      EditIO_Notify_OnHistory(notify->a, static_cast<Bytes*>(payload));
      break;
    case kToolsInfo:
      EditIO_Notify_OnToolsInfo(static_cast<Bytes*>(payload));
      break;
    case kTouchMode:
      EditIO_Notify_OnTouchMode(static_cast<uint8_t>(notify->a));
      break;
    case kPalmSize: {
      const Bytes* bytes = static_cast<Bytes*>(payload);
      // A missing or shorter payload ends here without a call or a log line, which also keeps
      // getFloatBE inside the bytes.
      if (bytes && bytes->size() >= kPalmSizePayloadMinimum) {
        const std::wstring key = palmSizeKey(*bytes);
        EditIO_Notify_OnPalmSize(key.c_str(), getFloatBE(bytes->data(), 0));
      }
      break;
    }
    case kMetaDocument:
      EditIO_Notify_OnMetaDocumentData(static_cast<document::QuilloraMetaDocument*>(payload));
      break;
    case kDocument:
      EditIO_Notify_OnDocumentData(static_cast<document::QuilloraDocument*>(payload));
      break;
    case kPage:
      EditIO_Notify_OnPageData(static_cast<Bytes*>(payload));
      break;
    case kBriefPage:
      EditIO_Notify_OnBriefPageData(static_cast<Bytes*>(payload));
      break;
    case kObject:
      BinaryIONotify_OnObjectData(static_cast<Bytes*>(payload));
      break;
    case kResource:
      EditIO_Notify_OnResourceData(static_cast<document::QuilloraResource*>(payload));
      break;
    default:
      logError(QX_HERE, "QX", "EditIO::Notify::handleMessage Unknown Message(%d) !!!", notify->code);
      break;
  }
}

}  // namespace dataspace
}  // namespace quillora
