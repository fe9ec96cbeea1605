// Where the MP4 writer gets its sink writer: the recorder's own fragmented MP4 writer on
// a file system (the system's in the product; one that fails writes in tests). remove
// deletes a file the start made, through the same file system.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <memory>
#include <string>

#include "platform/record/mp4/Mp4FileSystem.h"

namespace quillora::record {

class SinkWriterFactory {
 public:
  virtual ~SinkWriterFactory() = default;
  // *writer holds one reference on success.
  virtual HRESULT create(const std::wstring& path, IMFSinkWriter** writer) = 0;
  virtual bool remove(const std::wstring& path) = 0;
  // True when hr is the writer's failure of the file itself (a full disk, a lost share),
  // not a refused frame.
  virtual bool isFileFailure(HRESULT hr) const = 0;
};

// files null: the system's.
std::shared_ptr<SinkWriterFactory> mp4SinkWriterFactory(std::shared_ptr<mp4::FileSystem> files = nullptr);

std::string utf8Path(const std::wstring& path);

}  // namespace quillora::record
