// The texts that record readers throw (RecordError). They are the system's own and stay
// exactly as they are: callers and traces compare them.
#pragma once

namespace quillora {

// What a kind-checked reader throws when the head names another kind, or a version
// other than 0. A null kindMismatch means the kind is checked by the caller's dispatch.
struct RecordTexts {
  const char* kindMismatch;
  const char* versionMismatch;
};

inline constexpr RecordTexts kBitmapObjectTexts{
    "bin is't QuilloraBitmapObject", "Not support bin VERSION of QuilloraBitmapObject"};
inline constexpr RecordTexts kPageTexts{"bin is't Page", "Not support bin VERSION of Page"};
inline constexpr RecordTexts kDocumentTexts{"bin is't Document",
                                            "Not support bin VERSION of Document"};
inline constexpr RecordTexts kMetaDocumentTexts{"bin is't MetaDocument",
                                                "Not support bin VERSION of MetaDocument"};
inline constexpr RecordTexts kBriefPageTexts{"bin is't Brief-Page",
                                             "Not support bin VERSION of Brief-Page"};

// Pen objects share the kind text and name their pen in the version text.
inline constexpr const char* kTextNotPenObject = "bin is't QuilloraObject";
inline constexpr RecordTexts kNormalPenTexts{kTextNotPenObject,
                                             "Not support bin VERSION of StrokeDrawNormal"};
inline constexpr RecordTexts kChalkTexts{kTextNotPenObject,
                                         "Not support bin VERSION of StrokeDrawChalk"};
inline constexpr RecordTexts kMarkerPenTexts{kTextNotPenObject,
                                             "Not support bin VERSION of StrokeDrawMarkerPen"};
inline constexpr RecordTexts kCrayonTexts{kTextNotPenObject,
                                          "Not support bin VERSION of StrokeDrawCrayon"};
inline constexpr RecordTexts kAirbrushTexts{kTextNotPenObject,
                                            "Not support bin VERSION of StrokeDrawAirbrush"};
inline constexpr RecordTexts kOutlinePenTexts{kTextNotPenObject,
                                              "Not support bin VERSION of StrokeDrawOutlinePen"};
inline constexpr RecordTexts kWatercolorBrushTexts{
    kTextNotPenObject, "Not support bin VERSION of StrokeDrawWatercolorBrush"};

inline constexpr RecordTexts kLastIdTexts{nullptr, "Not support bin VERSION of LastId"};
inline constexpr RecordTexts kHistoryTexts{nullptr, "Not support bin VERSION of History"};

inline constexpr const char* kTextUnknownObjectBroken = "unknown obj - broken";
inline constexpr const char* kTextCannotDecodePng = "can't decode PNG";
inline constexpr const char* kTextDummyBitmapResource =
    "QuilloraResource.QuilloraResourceBitmap is Dummy";

// A record that ends before its fields do (or names more than it holds).
inline constexpr const char* kTextRecordTruncated = "bin is truncated";

}  // namespace quillora
