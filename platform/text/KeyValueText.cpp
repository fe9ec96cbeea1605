/*
 * Reads "key = value" lines grouped under "[name]" headers and keeps the comments found beside
 * them. Sections form a circular doubly linked list whose head is the KeyValueText object itself.
 * parse loads the rest of the file, checks the line lengths, then passes decoded lines one by one
 * to parseLine, which opens a section or hands the line to addLine. The started flag travels with
 * the lines and decides whether a comment belongs to the section or to an entry.
 */
#include "platform/text/KeyValueText.h"

#include <string>
#include <string_view>

#include "platform/Log.h"
#include "os/Utf16.h"

namespace quillora {

namespace {

const CString kLineEnd(L"\r\n");
const CString kLineEndChars(L"\r\n");

// Valid UTF-8 is exactly the text that survives a round trip: every invalid sequence
// decodes to U+FFFD, which encodes back to other bytes.
bool decodeLine(std::string_view bytes, CString& line) {
  quillora::os::Utf16String text = quillora::os::utf8ToUtf16(bytes);
  // line is written only on success. A U+FFFD really present in the text encodes back to the same
  // bytes and passes.
  if (quillora::os::utf16ToUtf8(text) != bytes) return false;
  line = CString(std::move(text));
  return true;
}

bool readAll(CFile& in, std::string& bytes) {
  const uint64_t length = in.GetLength();
  const uint64_t position = in.GetPosition();
  // A position past the end counts as nothing left; the unsigned subtraction would wrap to a huge
  // number.
  const uint64_t remaining = position < length ? length - position : 0;
  if (remaining > KeyValueText::kMaxTextBytes) {
    logError(QX_HERE, "KeyValueText", "text of %llu bytes refused (limit %u)", static_cast<unsigned long long>(remaining),
                 KeyValueText::kMaxTextBytes);
    return false;
  }
  bytes.resize(static_cast<size_t>(remaining));
  size_t done = 0;
  // Read may deliver less than asked, so ask again for the rest; 0 ends the loop and the check
  // below makes a short text a failure.
  while (done < bytes.size()) {
    const UINT n = in.Read(&bytes[done], static_cast<UINT>(bytes.size() - done));
    if (n == 0) break;
    done += n;
  }
  if (done != bytes.size()) {
    logError(QX_HERE, "KeyValueText", "read failed after %zu of %zu bytes", done, bytes.size());
    return false;
  }
  return true;
}

}  // namespace

KeyValueSection::KeyValueSection(const CString& name) : prev_(this), next_(this), name_(name) {}

KeyValueSection::~KeyValueSection() {
  // In a section linked only to itself these writes change nothing, so an unlinked one can be
  // destroyed too.
  prev_->next_ = next_;
  next_->prev_ = prev_;
}

void KeyValueSection::linkBefore(KeyValueSection* head) {
  // Going before the head means going last in the ring. The section must be linked only to itself
  // on entry, as old neighbours are not updated.
  prev_ = head->prev_;
  next_ = head;
  head->prev_->next_ = this;
  head->prev_ = this;
}

int KeyValueSection::findKey(const CString::XCHAR* key) const {
  if (!key) return entries_.empty() ? -1 : 0;
  return findKey(CString(key));
}

int KeyValueSection::findKey(const CString& key) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

int KeyValueSection::findNextKey(const CString& key, int after) const {
  // Passing each result back as after visits the matches in turn: 2 resumes at 3, and -1 starts at
  // 0. An empty key matches any entry here, unlike in findKey.
  const size_t first = after < 0 ? 0 : static_cast<size_t>(after) + 1;
  for (size_t i = first; i < entries_.size(); ++i) {
    if (key.IsEmpty() || entries_[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

CString KeyValueSection::getKey(int index) const {
  // The -1 of a failed lookup is accepted and gives an empty string.
  return index >= 0 && index < getCount() ? entries_[static_cast<size_t>(index)].key : CString();
}

CString KeyValueSection::getValue(int index) const {
  return index >= 0 && index < getCount() ? entries_[static_cast<size_t>(index)].value : CString();
}

CString KeyValueSection::getEntryComment(int index) const {
  return index >= 0 && index < getCount() ? entries_[static_cast<size_t>(index)].comment : CString();
}

void KeyValueSection::clear() {
  name_.Empty();
  comment_.Empty();
  pendingComment_.Empty();
  entries_.clear();
}

void KeyValueSection::closePendingComment() {
  // However many blank lines followed the comment, exactly one line end remains.
  pendingComment_.TrimRight(kLineEndChars);
  if (!pendingComment_.IsEmpty()) pendingComment_ += kLineEnd;
}

void KeyValueSection::addLine(CString line, bool& started) {
  line.Trim();
  // After a header, "; a", a blank line, "; b" and "k=1" put "; a" in the section's comment and ";
  // b" in the entry's, because the blank line sets started.
  if (line.GetAt(0) == ';') {
    (started ? pendingComment_ : comment_) += line + kLineEnd;
    return;
  }
  if (line.IsEmpty()) {
    // A blank line closes the comment block: before the first entry it joins the
    // section's comment, after that it stays with the comment of the next entry.
    if (!pendingComment_.IsEmpty()) {
      if (!entries_.empty()) {
        pendingComment_ += kLineEnd;
      } else {
        comment_ += kLineEnd + pendingComment_;
        pendingComment_.Empty();
      }
    }
    started = true;
    return;
  }
  started = true;
  KeyValueEntry entry;
  // Only the first '=' splits: "a = b=c" gives key "a" and value "b=c".
  const int equals = line.Find(CString::XCHAR('='));
  if (equals > 0) {
    entry.key = line.Left(equals);
    entry.key.TrimRight();
    entry.value = line.Mid(equals + 1);
    entry.value.TrimLeft();
  } else {
    entry.key = line;  // so a line starting with "=" is a key
  }
  entry.comment = pendingComment_;
  pendingComment_.Empty();
  entries_.push_back(std::move(entry));
}

KeyValueText::KeyValueText() = default;

KeyValueText::~KeyValueText() { clear(); }

// Deleting a section unlinks it, which moves getNext() on until only the head is left.
void KeyValueText::clear() {
  while (getNext() != this) delete getNext();
  Section::clear();
}

KeyValueText::Section* KeyValueText::findSection(const CString& name) const {
  // Starts after the head, whose own name is not compared. Repeated headers make separate
  // sections, and the first one is returned.
  for (Section* s = getNext(); s != this; s = s->getNext()) {
    if (s->name_ == name) return s;
  }
  return nullptr;
}

void KeyValueText::parseLine(CString line, bool& started) {
  line.Trim();
  const int length = line.GetLength();
  if (length >= 2 && line[0] == '[' && line[length - 1] == ']') {
    // Must run before the new section is linked, while the old one is still last. Resetting
    // started then lets comments right after the header go to the new section.
    lastSection()->closePendingComment();
    started = false;
    (new Section(line.Mid(1, length - 2)))->linkBefore(this);  // owned by this ring's head
    return;
  }
  lastSection()->addLine(line, started);
}

int KeyValueText::parse(CFile* in) {
  if (!in) return 0;
  std::string bytes;
  if (!readAll(*in, bytes)) return 0;
  std::string_view text(bytes);
  // Left in place, the byte order mark would become part of the first line and hide a header
  // there.
  if (text.size() > 2 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  // Lines end after a line feed; a last line may lack it.
  auto forEachLine = [text](auto&& take) {
    size_t number = 0;
    for (size_t start = 0; start < text.size(); ++number) {
      size_t end = text.find('\n', start);
      end = end == std::string_view::npos ? text.size() : end + 1;
      if (!take(text.substr(start, end - start), number)) return false;
      start = end;
    }
    return true;
  };
  // Every line is checked before the first one is taken, so a refused text adds nothing.
  const bool fits = forEachLine([](std::string_view line, size_t number) {
    // A line holds at least one byte here, so back() is valid. A carriage return counts: "ab\r\n"
    // has 3 bytes of content.
    const size_t content = line.size() - (line.back() == '\n' ? 1 : 0);
    if (content <= kMaxLineBytes) return true;
    logError(QX_HERE, "KeyValueText", "line %zu of %zu bytes refused (limit %u)", number + 1, content, kMaxLineBytes);
    return false;
  });
  if (!fits) return 0;

  bool started = false;
  forEachLine([this, &started](std::string_view bytesOfLine, size_t) {
    CString line;
    decodeLine(bytesOfLine, line);  // a line that is not UTF-8 counts as empty
    parseLine(line, started);
    return true;
  });
  // No header follows the last section to close its leftover comment.
  lastSection()->closePendingComment();
  return 1;
}

}  // namespace quillora
