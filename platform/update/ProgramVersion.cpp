/*
 * Finds the fixed file version in the raw bytes of a PE image without loading it.
 * readProgramVersion goes from the DOS header to the PE headers, keeps the section table, and uses
 * fileOffset to turn image addresses into file offsets. findEntry then takes it down three levels
 * of resource directories to the version block. All reads go through a Reader, first over the
 * whole file, then over the resources, then over the version block, so each stage is bounded by
 * its own slice.
 */
#include "platform/update/ProgramVersion.h"

namespace quillora::update {

namespace {

constexpr uint32_t kVersionType = 16;  // RT_VERSION
constexpr uint32_t kFixedSignature = 0xFEEF04BDu;
constexpr size_t kFixedInfoSize = 52;

// Little-endian reads that fail instead of reading past the end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool u16(size_t at, uint32_t& out) const {
    // Comparing size_ - at after at > size_ is ruled out avoids the sum at + 2, which could wrap
    // for a huge offset. With size 10, at 8 passes and at 9 fails.
    if (at > size_ || size_ - at < 2) return false;
    out = data_[at] | data_[at + 1] << 8;
    return true;
  }
  bool u32(size_t at, uint32_t& out) const {
    if (at > size_ || size_ - at < 4) return false;
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would not fit.
    out = static_cast<uint32_t>(data_[at]) | static_cast<uint32_t>(data_[at + 1]) << 8 |
          static_cast<uint32_t>(data_[at + 2]) << 16 | static_cast<uint32_t>(data_[at + 3]) << 24;
    return true;
  }
  bool has(size_t at, size_t length) const { return at <= size_ && size_ - at >= length; }
  // Unchecked: call it only for a range that has or fileOffset has confirmed.
  const uint8_t* at(size_t offset) const { return data_ + offset; }

 private:
  const uint8_t* data_;
  size_t size_;
};

struct Section {
  uint32_t address = 0, rawSize = 0, rawOffset = 0;
};

// The file offset of length bytes at rva, when a section holds them all in the file.
bool fileOffset(const Reader& file, const Section* sections, uint32_t count, uint32_t rva, uint32_t length,
                size_t& offset) {
  for (uint32_t i = 0; i < count; ++i) {
    const Section& s = sections[i];
    if (rva < s.address) continue;
    const uint64_t inside = static_cast<uint64_t>(rva) - s.address;
    // The sum is 64-bit, so a huge length cannot wrap past the test. For a section at address
    // 0x1000 with 0x200 raw bytes at file offset 0x200, rva 0x1058 and length 92 give inside 0x58,
    // an end of 180 within 512, and the offset 0x258.
    if (inside + length > s.rawSize) continue;
    const uint64_t at = static_cast<uint64_t>(s.rawOffset) + inside;
    if (at != static_cast<size_t>(at) || !file.has(static_cast<size_t>(at), length)) return false;
    offset = static_cast<size_t>(at);
    return true;
  }
  return false;
}

// In the resource directory at table (an offset inside the resources of size bytes):
// the entry with id, or the first entry when id is 0; its target offset and whether it
// is a directory.
bool findEntry(const Reader& resources, size_t table, uint32_t id, uint32_t& target, bool& directory) {
  uint32_t named = 0, ids = 0;
  if (!resources.u16(table + 12, named) || !resources.u16(table + 14, ids)) return false;
  const uint32_t count = named + ids;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = table + 16 + static_cast<size_t>(i) * 8;
    uint32_t name = 0, offset = 0;
    if (!resources.u32(entry, name) || !resources.u32(entry + 4, offset)) return false;
    // A set top bit marks an entry that has a name instead of a number, so it never matches an id.
    // With id 0 nothing is skipped and the first entry is taken, named or not.
    if (id != 0 && ((name & 0x80000000u) != 0 || name != id)) continue;
    target = offset & 0x7FFFFFFFu;
    directory = (offset & 0x80000000u) != 0;
    return true;
  }
  return false;
}

}  // namespace

// version is assigned only after the last check, so a false return leaves the caller's value as it
// was.
bool readProgramVersion(const uint8_t* data, size_t size, ProgramVersion& version) {
  const Reader file(data, size);
  uint32_t mz = 0, peAt = 0, signature = 0;
  if (!file.u16(0, mz) || mz != 0x5A4D || !file.u32(0x3C, peAt) || !file.u32(peAt, signature) ||
      signature != 0x00004550) {
    return false;
  }
  const size_t coff = static_cast<size_t>(peAt) + 4;
  uint32_t sectionCount = 0, optionalSize = 0, magic = 0;
  if (!file.u16(coff + 2, sectionCount) || !file.u16(coff + 16, optionalSize)) return false;
  const size_t optional = coff + 20;
  if (!file.u16(optional, magic)) return false;
  // Both are offsets inside the optional header; directoryCount is where the number of directories
  // is stored, not that number.
  size_t directories = 0, directoryCount = 0;
  if (magic == 0x10B) {
    directories = 96;
    directoryCount = 92;
  } else if (magic == 0x20B) {
    directories = 112;
    directoryCount = 108;
  } else {
    return false;
  }
  uint32_t count = 0, resourceRva = 0, resourceSize = 0;
  // The resource directory is the third 8-byte entry, hence the count of at least 3 and the offset
  // 16. The declared header size must cover it: 112 + 24 = 136 fits the usual 240 bytes of a
  // 64-bit image.
  if (!file.u32(optional + directoryCount, count) || count < 3 || directories + 3 * 8 > optionalSize ||
      !file.u32(optional + directories + 16, resourceRva) || !file.u32(optional + directories + 20, resourceSize) ||
      resourceRva == 0 || resourceSize == 0) {
    return false;
  }

  // A program has a few sections; 96 is the PE format's own limit.
  if (sectionCount == 0 || sectionCount > 96) return false;
  Section sections[96];
  // The section table starts after the declared size of the optional header, not after a size
  // assumed from magic.
  const size_t table = optional + optionalSize;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const size_t at = table + static_cast<size_t>(i) * 40;
    if (!file.u32(at + 12, sections[i].address) || !file.u32(at + 16, sections[i].rawSize) ||
        !file.u32(at + 20, sections[i].rawOffset)) {
      return false;
    }
  }
  size_t resourcesAt = 0;
  if (!fileOffset(file, sections, sectionCount, resourceRva, resourceSize, resourcesAt)) return false;
  // Directory offsets count from the start of the resources, so this slice both rebases and bounds
  // them.
  const Reader resources(file.at(resourcesAt), resourceSize);

  // Type, name, language: the version type, then the first name and the first language.
  uint32_t target = 0;
  bool directory = false;
  if (!findEntry(resources, 0, kVersionType, target, directory) || !directory) return false;
  // table is passed by value, so target can be input and output of one call. The depth is fixed at
  // three, so an entry that points back to its own directory cannot cause an endless walk.
  if (!findEntry(resources, target, 0, target, directory) || !directory) return false;
  if (!findEntry(resources, target, 0, target, directory) || directory) return false;
  uint32_t dataRva = 0, dataSize = 0;
  if (!resources.u32(target, dataRva) || !resources.u32(target + 4, dataSize)) return false;
  size_t infoAt = 0;
  // The data entry holds an image address, unlike the directory offsets before it, so it has to go
  // through the sections again.
  if (!fileOffset(file, sections, sectionCount, dataRva, dataSize, infoAt)) return false;
  const Reader info(file.at(infoAt), dataSize);

  // VS_VERSIONINFO: length, value length, type, the key "VS_VERSION_INFO" in UTF-16 with
  // its zero, padding to 32 bits, then VS_FIXEDFILEINFO.
  static const char kKey[] = "VS_VERSION_INFO";
  uint32_t length = 0, valueLength = 0;
  if (!info.u16(0, length) || !info.u16(2, valueLength) || length > dataSize || valueLength < kFixedInfoSize) {
    return false;
  }
  // sizeof counts the closing zero too, so 16 units are compared and a longer key with the same
  // start is refused.
  for (size_t i = 0; i < sizeof kKey; ++i) {
    uint32_t unit = 0;
    if (!info.u16(6 + 2 * i, unit) || unit != static_cast<uint8_t>(kKey[i])) return false;
  }
  // Rounds up to a multiple of 4: 6 + 32 + 3 = 41 becomes 40. The fixed info then ends at 40 + 52
  // = 92, which length must reach.
  const size_t fixed = (6 + 2 * sizeof kKey + 3) & ~static_cast<size_t>(3);
  uint32_t fixedSignature = 0, high = 0, low = 0;
  if (fixed + kFixedInfoSize > length || !info.u32(fixed, fixedSignature) || fixedSignature != kFixedSignature ||
      !info.u32(fixed + 8, high) || !info.u32(fixed + 12, low)) {
    return false;
  }
  version.parts[0] = static_cast<uint16_t>(high >> 16);
  version.parts[1] = static_cast<uint16_t>(high);
  version.parts[2] = static_cast<uint16_t>(low >> 16);
  version.parts[3] = static_cast<uint16_t>(low);
  return true;
}

}  // namespace quillora::update
