// Byte vectors of record heads and item-id fields, shared by the record readers' and
// writers' tests. Test code only.
#pragma once

#include <cstdint>

#include "platform/RecordKind.h"

namespace quillora::testdata {

struct HeadVector {
  const char* what;
  uint16_t kind;
  uint8_t version;
  uint8_t bytes[2];
};

// Every kind of the note model as written (version 0), then heads that no writer writes.
inline constexpr HeadVector kHeadVectors[] = {
    {"LastId", recordkind::kLastId, 0, {0x00, 0x10}},
    {"History", recordkind::kHistory, 0, {0x00, 0x20}},
    {"ToolsInfo", recordkind::kToolsInfo, 0, {0x00, 0x30}},
    {"TouchMode", recordkind::kTouchMode, 0, {0x00, 0x40}},
    {"PalmSize", recordkind::kPalmSize, 0, {0x00, 0x50}},
    {"MetaDocument", recordkind::kMetaDocument, 0, {0x00, 0xA0}},
    {"Document", recordkind::kDocument, 0, {0x00, 0xB0}},
    {"Page", recordkind::kPage, 0, {0x00, 0xC0}},
    {"BriefPage", recordkind::kBriefPage, 0, {0x00, 0xD0}},
    {"bitmap object", recordkind::kBitmapObject, 0, {0x10, 0x10}},
    {"normal pen", recordkind::kNormalPen, 0, {0x20, 0x10}},
    {"chalk", recordkind::kChalk, 0, {0x20, 0x20}},
    {"marker pen", recordkind::kMarkerPen, 0, {0x20, 0x30}},
    {"crayon", recordkind::kCrayon, 0, {0x20, 0x50}},
    {"airbrush", recordkind::kAirbrush, 0, {0x20, 0x60}},
    {"outline pen", recordkind::kOutlinePen, 0, {0x20, 0x80}},
    {"watercolour brush", recordkind::kWatercolorBrush, 0, {0x20, 0x90}},
    {"null resource", recordkind::kNullResource, 0, {0x30, 0x00}},
    {"bitmap resource", recordkind::kBitmapResource, 0, {0x30, 0x10}},
    {"ask tools info", recordkind::kAskToolsInfo, 0, {0xF0, 0x30}},
    {"ask touch mode", recordkind::kAskTouchMode, 0, {0xF0, 0x40}},
    {"ask palm size", recordkind::kAskPalmSize, 0, {0xF0, 0x50}},
    {"keep current version only", recordkind::kKeepCurrentVersionOnly, 0, {0xF0, 0xB0}},
    {"open current version", recordkind::kOpenCurrentVersion, 0, {0xF1, 0xF0}},
    {"open version by id", recordkind::kOpenVersionById, 0, {0xF2, 0x00}},
    {"open page by index", recordkind::kOpenPageByIndex, 0, {0xF2, 0x20}},
    {"open page by id", recordkind::kOpenPageById, 0, {0xF2, 0x30}},
    {"ask brief page", recordkind::kAskBriefPage, 0, {0xF2, 0x40}},
    {"ask object", recordkind::kAskObject, 0, {0xF2, 0x50}},
    {"ask resource", recordkind::kAskResource, 0, {0xF2, 0x60}},
    {"page, version 1", recordkind::kPage, 1, {0x00, 0xC1}},
    {"unknown object, version 15", 0x1FF, 15, {0x1F, 0xFF}},
};

struct IdVector {
  const char* what;
  uint16_t kind;
  int64_t id;     // as read back: 48 bits (47 and the flag for pages)
  bool pageFlag;  // page and brief-page records only
  uint8_t bytes[8];
};

// Head and id fields as written and read; each reads back to kind, id and flag.
inline constexpr IdVector kIdVectors[] = {
    {"bitmap object 1", recordkind::kBitmapObject, 1, false,
     {0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
    {"normal pen, largest id", recordkind::kNormalPen, 0xFFFFFFFFFFFF, false,
     {0x20, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"document with id 0 (not yet assigned)", recordkind::kDocument, 0, false,
     {0x00, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"bytes in order", recordkind::kBitmapResource, 0x0102030405AB, false,
     {0x30, 0x10, 0x01, 0x02, 0x03, 0x04, 0x05, 0xAB}},
    {"page 5 with its flag", recordkind::kPage, 5, true,
     {0x00, 0xC0, 0x80, 0x00, 0x00, 0x00, 0x00, 0x05}},
    {"page 5 without flag", recordkind::kPage, 5, false,
     {0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}},
    {"brief page, largest id, flag", recordkind::kBriefPage, 0x7FFFFFFFFFFF, true,
     {0x00, 0xD0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
};

// An id of 48 bits or more is written with its lower 48 bits only.
inline constexpr IdVector kWideIdVector = {"id above 48 bits", recordkind::kNormalPen,
                                           0x7ABC000000000009, false,
                                           {0x20, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09}};

}  // namespace quillora::testdata
