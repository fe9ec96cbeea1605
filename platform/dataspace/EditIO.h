// The editor's side of a channel to a store: requests and committed items go out as
// records, and the store's replies come back as messages to a Notify on its UI thread.
// The editor-side archive is its only client; DirectBinaryIO links it to a store in
// this process.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/Bytes.h"
#include "platform/Handler.h"
#include "platform/JObject.h"
#include "platform/document/QuilloraDocument.h"
#include "platform/document/QuilloraMetaDocument.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace dataspace {

class EditIO : public JObject {
 public:
  // What RequestInfo asks for.
  enum Info : int32_t {
    kInfoToolsInfo = 1,       // the tool palette (answered with change ToolsInfo)
    kInfoTouchMode = 2,       // the touch mode
    kInfoKeepCurrentOnly = 11  // the store drops every version but the current one
  };

  // Receives a store's replies on the UI thread of the dispatcher it was built under.
  // Payload pointers are valid for the call; a receiver that keeps one takes its own
  // counted reference.
  class Notify : public Handler {
   public:
    // Message codes, one per kind of reply.
    enum Code : int32_t {
      kLastId = 1,        // b: low 32 bits, c: high 32 bits of the id
      kHistory = 2,       // payload: Bytes of n x 8 ids as sent; a: index (below n)
      kToolsInfo = 3,     // payload: Bytes of the record after its head
      kTouchMode = 4,     // a: the mode byte
      kPalmSize = 5,      // payload: Bytes of the record after its head (float, key)
      kMetaDocument = 10, // payload: the parsed QuilloraMetaDocument
      kDocument = 11,     // payload: the parsed QuilloraDocument
      kPage = 12,         // payload: Bytes of the whole Page record
      kBriefPage = 13,    // payload: Bytes of the whole BriefPage record
      kObject = 14,       // payload: Bytes of the whole object record
      kResource = 15      // payload: the resource made from the record
    };

    // One reply on its way to the UI thread; owns its payload.
    class NotifyObject : public Handler::Message {
     public:
      NotifyObject(int32_t code, Ptr<JObject> payload, int32_t a = 0, int32_t b = 0, int32_t c = 0)
          : code(code), payload(std::move(payload)), a(a), b(b), c(c) {}

      const int32_t code;
      const Ptr<JObject> payload;  // counted; may be null
      const int32_t a;
      const int32_t b;
      const int32_t c;
    };

    // Calls the operation of the message's code and deletes the message.
    void handleMessage(Message* message) override;

    virtual void EditIO_Notify_OnLastId(int64_t id) = 0;
    // ids: n x 8 bytes, each a big-endian 64-bit version id, oldest first.
    virtual void EditIO_Notify_OnHistory(int32_t index, Bytes* ids) = 0;
    virtual void EditIO_Notify_OnToolsInfo(Bytes* blob) = 0;
    virtual void EditIO_Notify_OnTouchMode(uint8_t mode) = 0;
    virtual void EditIO_Notify_OnPalmSize(const wchar_t* key, float value) = 0;
    virtual void EditIO_Notify_OnMetaDocumentData(document::QuilloraMetaDocument* meta) = 0;
    virtual void EditIO_Notify_OnDocumentData(document::QuilloraDocument* document) = 0;
    // The whole record, at least 2 bytes.
    virtual void EditIO_Notify_OnPageData(Bytes* record) = 0;
    virtual void EditIO_Notify_OnBriefPageData(Bytes* record) = 0;
    virtual void BinaryIONotify_OnObjectData(Bytes* record) = 0;
    virtual void EditIO_Notify_OnResourceData(document::QuilloraResource* resource) = 0;
  };

  // Attaches listener (not owned): from here on the store's replies reach it, the
  // store's LastId first. The owner calls UnlockEdit before listener goes.
  virtual void LockEdit(Notify* listener) = 0;
  // Detaches. Once it returns, nothing more reaches the listener.
  virtual void UnlockEdit() = 0;

  // Requests. Each queues its record for the store and returns true; false (nothing
  // sent) while the channel has no store or is not attached.
  virtual bool RequestInfo(int32_t what) = 0;
  virtual bool SetToolsInfo(const Bytes& blob) = 0;
  virtual bool SetTouchMode(int32_t mode) = 0;
  // Asks for the palm size stored under key; the answer comes back as a palm size.
  virtual bool RequestPalmSize(const wchar_t* key) = 0;
  // Stores value (a negative value as 0) under key.
  virtual bool SendPalmSize(const wchar_t* key, float value) = 0;
  // The store answers with its meta document, History and current version; value is
  // not used (0).
  virtual bool OpenCurrent(int32_t value) = 0;
  virtual bool OpenDocument(int64_t id) = 0;
  virtual bool OpenPage(int32_t index) = 0;
  virtual bool OpenPageById(int64_t id) = 0;
  virtual bool RequestBriefPage(int64_t id, int32_t size) = 0;
  virtual bool RequestObject(int64_t id) = 0;
  virtual bool RequestResource(int64_t id) = 0;

  // Committed items. The record is made before these return, so the item may go on
  // changing on the UI thread (a placeholder filled in) without racing the channel.
  virtual bool WriteDocument(Ptr<document::QuilloraDocument> document) = 0;
  virtual bool WritePage(Ptr<document::QuilloraPage> page) = 0;
  virtual bool WriteObject(Ptr<document::QuilloraObject> object) = 0;
  // A resource whose record is shorter than a head and an id is not sent.
  virtual bool WriteResource(Ptr<document::QuilloraResource> resource) = 0;
};

}  // namespace dataspace
}  // namespace quillora
