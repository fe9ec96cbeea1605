// Small real Windows programs for the update tests: a PE image with one resource section
// that holds a version resource, as a linker and a resource compiler lay it out.
#pragma once

#include <cstdint>
#include <string>

namespace quillora::update::testsupport {

namespace detail {

inline void put16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

}  // namespace detail

// A program whose fixed file version is a.b.c.d (64-bit, or 32-bit with pe32). Without a
// version (withVersion false) its resource section holds an icon group instead.
inline std::string versionedProgram(uint16_t a, uint16_t b, uint16_t c, uint16_t d, bool pe32 = false,
                                    bool withVersion = true) {
  using detail::put16;
  using detail::put32;
  constexpr size_t kHeaders = 0x200, kResourceRva = 0x1000, kResourceSize = 0x58 + 92;
  std::string image(kHeaders + 0x200, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  put32(image, 0x3C, 0x40);
  image.replace(0x40, 4, std::string("PE\0\0", 4));
  const size_t coff = 0x44, optional = coff + 20;
  const uint32_t optionalSize = pe32 ? 224 : 240;
  put16(image, coff, pe32 ? 0x14C : 0x8664);
  put16(image, coff + 2, 1);
  put16(image, coff + 16, optionalSize);
  put16(image, coff + 18, pe32 ? 0x0102 : 0x0022);
  put16(image, optional, pe32 ? 0x10B : 0x20B);
  put32(image, optional + 32, 0x1000);  // section alignment
  put32(image, optional + 36, 0x200);   // file alignment
  put16(image, optional + 40, 6);       // OS version
  put16(image, optional + 48, 6);       // subsystem version
  put32(image, optional + 56, 0x2000);  // image size
  put32(image, optional + 60, kHeaders);
  put16(image, optional + 68, 2);  // Windows GUI
  const size_t directories = optional + (pe32 ? 96 : 112);
  put32(image, directories - 4, 16);
  put32(image, directories + 16, kResourceRva);
  put32(image, directories + 20, kResourceSize);
  const size_t section = optional + optionalSize;
  image.replace(section, 5, ".rsrc");
  put32(image, section + 8, kResourceSize);
  put32(image, section + 12, kResourceRva);
  put32(image, section + 16, 0x200);
  put32(image, section + 20, kHeaders);
  put32(image, section + 36, 0x40000040);  // initialised data, readable

  // Type, name and language directories, one entry each, then the data entry.
  const size_t r = kHeaders;
  put16(image, r + 14, 1);
  put32(image, r + 16, withVersion ? 16 : 14);
  put32(image, r + 20, 0x80000018);
  put16(image, r + 0x18 + 14, 1);
  put32(image, r + 0x18 + 16, 1);
  put32(image, r + 0x18 + 20, 0x80000030);
  put16(image, r + 0x30 + 14, 1);
  put32(image, r + 0x30 + 16, 0x409);
  put32(image, r + 0x30 + 20, 0x48);
  put32(image, r + 0x48, kResourceRva + 0x58);
  put32(image, r + 0x48 + 4, 92);
  // VS_VERSIONINFO with its fixed file info and no children.
  const size_t v = r + 0x58;
  put16(image, v, 92);
  put16(image, v + 2, 52);
  const char key[] = "VS_VERSION_INFO";
  for (size_t i = 0; i < sizeof key; ++i) put16(image, v + 6 + 2 * i, static_cast<uint8_t>(key[i]));
  put32(image, v + 40, 0xFEEF04BD);
  put32(image, v + 44, 0x00010000);
  put32(image, v + 48, static_cast<uint32_t>(a) << 16 | b);
  put32(image, v + 52, static_cast<uint32_t>(c) << 16 | d);
  put32(image, v + 56, static_cast<uint32_t>(a) << 16 | b);
  put32(image, v + 60, static_cast<uint32_t>(c) << 16 | d);
  put32(image, v + 64, 0x3F);
  put32(image, v + 72, 0x00040004);  // VOS_NT_WINDOWS32
  put32(image, v + 76, 1);           // VFT_APP
  return image;
}

}  // namespace quillora::update::testsupport
