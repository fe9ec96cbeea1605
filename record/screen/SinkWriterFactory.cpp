/*
 * Creates MP4 sink writers over one shared file system, converting each wide path to UTF-8 before
 * the writer or the file system gets it.
 */
#include "record/screen/SinkWriterFactory.h"

#include "platform_windows/mp4record/Mp4SinkWriter.h"
#include "platform_windows/mp4record/Win32FileSystem.h"

namespace quillora::record {

namespace {

class Mp4Factory : public SinkWriterFactory {
 public:
  explicit Mp4Factory(std::shared_ptr<mp4::FileSystem> files) : files_(std::move(files)) {}
  HRESULT create(const std::wstring& path, IMFSinkWriter** writer) override {
    if (writer == nullptr) return E_POINTER;
    *writer = Mp4SinkWriter::create(utf8Path(path), files_);
    // A null writer is reported as E_OUTOFMEMORY whatever the cause, so callers learn nothing
    // finer from this code.
    return *writer ? S_OK : E_OUTOFMEMORY;
  }
  bool remove(const std::wstring& path) override { return files_->remove(utf8Path(path)); }
  bool isFileFailure(HRESULT hr) const override { return hr == Mp4SinkWriter::kWriteFailed; }

 private:
  std::shared_ptr<mp4::FileSystem> files_;
};

}  // namespace

std::shared_ptr<SinkWriterFactory> mp4SinkWriterFactory(std::shared_ptr<mp4::FileSystem> files) {
  if (!files) files = std::make_shared<Win32FileSystem>();
  return std::make_shared<Mp4Factory>(std::move(files));
}

std::string utf8Path(const std::wstring& path) {
  if (path.empty()) return {};
  // The first call only measures. The length is passed explicitly, so size counts no terminator:
  // "é.mp4" is 5 wide characters and gives 6 bytes. A result of 0 means failure and leaves the
  // text empty.
  const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), text.data(), size, nullptr, nullptr);
  }
  return text;
}

}  // namespace quillora::record
