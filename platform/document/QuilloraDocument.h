// One version of a note: its id, the ids of its pages in order, the page being shown
// and the note's extent. Every change of the page list makes a new version; a version
// that has an id is never changed (the archive edits a clone and commits it). Record
// kind 0x00B. UI thread, except toBin, which the channel's send thread calls on
// committed versions.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/Bytes.h"
#include "platform/JObject.h"
#include "platform/RectF.h"

namespace quillora {
namespace document {

class QuilloraMetaDocument;

class QuilloraDocument : public JObject {
 public:
  // Record size without the page ids: 40 + 8 n in all.
  static constexpr int32_t kRecordFixedSize = 40;

  // No pages, page position 0, extent (0, 0, content width of meta, 0).
  QuilloraDocument(const QuilloraMetaDocument& meta, int64_t id);

  // Reads the record of length bytes at data. Throws RecordError: "bin is't Document"
  // for another kind (or fewer bytes than a head), "Not support bin VERSION of Document"
  // for a version other than 0, "bin is truncated" for a record shorter than its fields
  // or its page count says, or a negative page count. Bytes after the page ids are
  // ignored.
  static Ptr<QuilloraDocument> read(const uint8_t* data, int32_t length);
  // The same; null where read throws.
  static Ptr<QuilloraDocument> fromBytes(const uint8_t* data, int32_t length);

  // A new version with id 0 and this one's page ids, position and extent.
  Ptr<QuilloraDocument> clone() const;

  // The record with this version's id and page ids and the given position and extent
  // (a store writes a version with the editor's current values). Empty when the page
  // list is too long for a record (traced).
  Bytes toBin(float pagePosition, float left, float top, float right, float bottom) const;
  // The record with the version's own position and extent.
  Bytes toBin() const;

  // The page shown: the position truncated towards zero, then held within the pages
  // (below 0 gives 0, at or beyond the count count - 1; so -1 without pages).
  int getPageIndex() const;
  // Stores index, held within the pages as getPageIndex holds it, as the position and
  // returns it, at least 0 (without pages the position becomes -1 and 0 is returned).
  int setPageIndex(int index);

  // Inserts before index when 0 <= index <= count; otherwise nothing.
  void insertPage(int64_t pageId, int index);
  // Removes the id at index when 0 <= index < count; otherwise nothing. The position is
  // left as it is; getPageIndex keeps it in range.
  void removePage(int index);
  // Puts pageId at index and returns the id that was there; 0, changing nothing, when
  // index is out of range.
  int64_t replacePage(int index, int64_t pageId);

  int64_t id() const { return id_; }
  // The archive hands out ids; a version is never changed once it has one.
  void setId(int64_t id) { id_ = id; }
  int pageCount() const { return pageIds_.GetSize(); }
  // The id at index; 0 when index is out of range.
  int64_t pageId(int index) const { return index >= 0 && index < pageCount() ? pageIds_[index] : 0; }
  const CArray<int64_t>& pageIds() const { return pageIds_; }
  // The page shown, as an index held in a float.
  float pagePosition() const { return pagePosition_; }
  const RectF& extent() const { return extent_; }

 private:
  QuilloraDocument() = default;
  QuilloraDocument(const QuilloraDocument& other);
  QuilloraDocument& operator=(const QuilloraDocument&) = delete;

  int64_t id_ = 0;
  CArray<int64_t> pageIds_;
  float pagePosition_ = 0.0f;
  RectF extent_{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace document
}  // namespace quillora
