#include "platform/dataspace/InPlaceWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"

namespace quillora {
namespace dataspace {
namespace {

using os::testsupport::MemoryFileSystem;
using os::testsupport::u16;

InPlaceWriter::Content content(const std::string& text) {
  return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

// Jobs on one file are done in the order handed over, however many wait: the last one
// decides whether the file is there and what it holds.
TEST(InPlaceWriterTest, JobsAreDoneInTheOrderHandedOver) {
  MemoryFileSystem files;
  files.putFolder("W");
  {
    InPlaceWriter writer(files);
    for (int i = 0; i < 200; ++i) {
      writer.write(u16("W\\a.bin"), content("a" + std::to_string(i)));
      writer.remove(u16("W\\b.bin"));
      writer.write(u16("W\\b.bin"), content("b" + std::to_string(i)));
      if (i % 2) writer.remove(u16("W\\b.bin"));
    }
    writer.write(u16("W\\c.bin"), content("c"));
    writer.remove(u16("W\\missing.bin"));
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(files.content("W\\a.bin"), (std::vector<uint8_t>{'a', '1', '9', '9'}));
    EXPECT_FALSE(files.has("W\\b.bin"));
    // The destructor does what still waits.
    writer.write(u16("W\\d.bin"), content("d"));
  }
  EXPECT_EQ(files.content("W\\c.bin"), std::vector<uint8_t>{'c'});
  EXPECT_EQ(files.content("W\\d.bin"), std::vector<uint8_t>{'d'});
}

// A job that fails is reported by failed at once and by the next finish, once; the jobs
// after it are still done.
TEST(InPlaceWriterTest, AFailedJobIsReportedOnceAndTheRestDone) {
  MemoryFileSystem files;
  files.putFolder("W");
  std::atomic<bool> full{true};
  files.failWith = [&](MemoryFileSystem::Op op, const std::string& path) -> os::OsError {
    return full && op == MemoryFileSystem::Op::create && path.find("x.bin") != std::string::npos ? os::kErrorDiskFull
                                                                                                 : 0;
  };
  InPlaceWriter writer(files);
  writer.write(u16("W\\x.bin"), content("x"));
  writer.write(u16("W\\y.bin"), content("y"));
  writer.wait();
  EXPECT_TRUE(writer.failed());
  EXPECT_FALSE(writer.finish());
  EXPECT_TRUE(files.has("W\\y.bin"));
  EXPECT_FALSE(writer.failed());
  full = false;
  writer.write(u16("W\\x.bin"), content("x"));
  EXPECT_TRUE(writer.finish());
  EXPECT_TRUE(files.has("W\\x.bin"));
}

// A task runs on the writer's thread after the jobs handed over before it, and is done
// by number; one that fails is reported as a failed write is.
TEST(InPlaceWriterTest, ATaskRunsInItsTurnAndItsFailureIsReported) {
  MemoryFileSystem files;
  files.putFolder("W");
  InPlaceWriter writer(files);
  writer.write(u16("W\\a.bin"), content("a"));
  std::vector<uint8_t> seen;
  const uint64_t job = writer.run([&] {
    seen = files.content("W\\a.bin");
    return false;
  });
  writer.remove(u16("W\\a.bin"));
  writer.wait();
  EXPECT_TRUE(writer.isDone(job));
  EXPECT_EQ(seen, std::vector<uint8_t>{'a'});
  EXPECT_FALSE(files.has("W\\a.bin"));
  EXPECT_FALSE(writer.finish());
}

}  // namespace
}  // namespace dataspace
}  // namespace quillora
