// Reader of the system's ini-style UTF-8 texts (the language packs, the cast handshake):
// "[section]" headers, "key=value" lines and ";" comments, kept in file order. It only
// reads; nothing writes the structure back.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/CFile.h"
#include "classlib/CString.h"

namespace quillora {

struct KeyValueEntry {
  CString key;
  CString value;
  CString comment;  // the ";" lines just before the entry, each followed by "\r\n"
};

// One section of a KeyValueText. Sections form a ring linked both ways; a lone section
// points to itself. Deleting a section unlinks it from its ring.
class KeyValueSection {
 public:
  explicit KeyValueSection(const CString& name = CString());
  virtual ~KeyValueSection();
  KeyValueSection(const KeyValueSection&) = delete;
  KeyValueSection& operator=(const KeyValueSection&) = delete;

  CString getName() const { return name_; }
  // The ";" lines met before the section's first entry or blank line.
  const CString& getComment() const { return comment_; }
  int getCount() const { return static_cast<int>(entries_.size()); }

  // Index of the first entry whose key equals key exactly (case included), or -1. A null
  // key gives 0 when the section has entries.
  int findKey(const CString::XCHAR* key) const;
  int findKey(const CString& key) const;
  // Index of the first entry after index `after` (from the start when after < 0) whose key
  // equals key exactly, or -1. An empty key matches every entry.
  int findNextKey(const CString& key, int after) const;
  // Key, value and comment of entry index; empty for an index out of range.
  CString getKey(int index) const;
  CString getValue(int index) const;
  CString getEntryComment(int index) const;

  // Empties the name, the comments and the entries; the ring stays as it is.
  void clear();

  KeyValueSection* getNext() const { return next_; }
  KeyValueSection* getPrev() const { return prev_; }

 private:
  friend class KeyValueText;

  // One trimmed line of the section's body: a comment, a blank line or an entry.
  // started is the parse's flag: set by the first entry or blank line of a section.
  void addLine(CString line, bool& started);
  // Trailing CR and LF go; one "\r\n" ends a comment that is left.
  void closePendingComment();
  // Links this lone section in just before head, i.e. at the end of head's ring.
  void linkBefore(KeyValueSection* head);

  KeyValueSection* prev_;  // not owned
  KeyValueSection* next_;  // not owned
  CString name_;
  CString comment_;
  CString pendingComment_;  // comment lines since then, waiting for the next entry
  std::vector<KeyValueEntry> entries_;
};

// The whole text: this object is the ring's head section (empty name), holding every line
// before the first header; it owns the other sections.
class KeyValueText : public KeyValueSection {
 public:
  using Section = KeyValueSection;
  using Entry = KeyValueEntry;

  // Input limits. A longer text or line is refused as a whole: parse adds nothing and
  // returns 0. A language pack is a few hundred KB; handshake texts are tiny.
  static constexpr uint32_t kMaxTextBytes = 1u << 20;
  static constexpr uint32_t kMaxLineBytes = 8192;  // not counting the line feed

  KeyValueText();
  ~KeyValueText() override;

  // Deletes every section but this one and empties this one.
  void clear();

  // Reads the file from its current position to its end, adding to what the text already
  // holds. A leading UTF-8 byte-order mark is skipped; a line that is not valid UTF-8
  // counts as empty. Returns 1, or 0 (with a trace, nothing added) when the file cannot be
  // read or breaks a limit above.
  int parse(CFile* in);

  // The first section after the head whose name equals name exactly (case included), or
  // null. The head is never returned: its entries are reached through this object.
  Section* findSection(const CString& name) const;

 private:
  void parseLine(CString line, bool& started);
  Section* lastSection() { return getPrev(); }
};

}  // namespace quillora
