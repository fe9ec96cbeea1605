// The 12-bit kinds that open every stored or exchanged note record (BinHead.h).
#pragma once

#include <cstdint>

namespace quillora::recordkind {

constexpr uint16_t kLastId = 0x001;
constexpr uint16_t kHistory = 0x002;
constexpr uint16_t kToolsInfo = 0x003;
constexpr uint16_t kTouchMode = 0x004;
constexpr uint16_t kPalmSize = 0x005;
constexpr uint16_t kMetaDocument = 0x00A;
constexpr uint16_t kDocument = 0x00B;
constexpr uint16_t kPage = 0x00C;
constexpr uint16_t kBriefPage = 0x00D;

// Page objects: 0x100-0x2FF. Pen strokes: 0x200-0x2FF (0x204 and 0x207 belong to no pen).
constexpr uint16_t kFirstObject = 0x100;
constexpr uint16_t kLastObject = 0x2FF;
constexpr uint16_t kBitmapObject = 0x101;
constexpr uint16_t kFirstPenObject = 0x200;
constexpr uint16_t kNormalPen = 0x201;
constexpr uint16_t kChalk = 0x202;
constexpr uint16_t kMarkerPen = 0x203;
constexpr uint16_t kCrayon = 0x205;
constexpr uint16_t kAirbrush = 0x206;
constexpr uint16_t kOutlinePen = 0x208;
constexpr uint16_t kWatercolorBrush = 0x209;

// Resources: 0x300-0x3FF; only these two are accepted.
constexpr uint16_t kFirstResource = 0x300;
constexpr uint16_t kLastResource = 0x3FF;
constexpr uint16_t kNullResource = 0x300;
constexpr uint16_t kBitmapResource = 0x301;

// Commands from an editor to its store.
constexpr uint16_t kAskToolsInfo = 0xF03;
constexpr uint16_t kAskTouchMode = 0xF04;
constexpr uint16_t kAskPalmSize = 0xF05;
constexpr uint16_t kKeepCurrentVersionOnly = 0xF0B;
constexpr uint16_t kOpenCurrentVersion = 0xF1F;
constexpr uint16_t kOpenVersionById = 0xF20;
constexpr uint16_t kOpenPageByIndex = 0xF22;
constexpr uint16_t kOpenPageById = 0xF23;
constexpr uint16_t kAskBriefPage = 0xF24;
constexpr uint16_t kAskObject = 0xF25;
constexpr uint16_t kAskResource = 0xF26;

constexpr bool isObject(uint16_t kind) { return kind >= kFirstObject && kind <= kLastObject; }
constexpr bool isPenObject(uint16_t kind) { return kind >= kFirstPenObject && kind <= kLastObject; }
constexpr bool isResource(uint16_t kind) { return kind >= kFirstResource && kind <= kLastResource; }

}  // namespace quillora::recordkind
