// A disk store stopped at every write point of a sequence of edits: the store is made,
// a page opened, pen strokes committed, a page added, a picture placed, an undo, a
// commit after it, a brief page kept, versions dropped, the store closed; with its commit
// log checkpointed only at the close, and after every commit (its appends and flushes,
// the checkpoints' writes, the log emptied and removed are write points). After each stop, as by a crash
// (what was written stays) or by a power cut (what was not flushed is lost, and of the
// renames not flushed all or the later ones), a new store on the folder must hold the
// state from before the interrupted step or from after it, whole, and load it without
// the broken-history path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/dataspace/StorageFile.h"
#include "platform/dataspace/StorageFileTestSupport.h"
#include "platform/document/ZlibPngCodec.h"

namespace quillora {
namespace dataspace {
namespace {

using bitmap::testsupport::TraceRecorder;
using os::testsupport::MemoryFileSystem;
using namespace testsupport;

// Each step is one record as the editor's channel hands it over.
std::vector<ByteVector> steps() {
  return {
      commandWithInt(0xF22, 0),                         // the editor opens page 2
      penRecord(3, 3),                                  // a stroke on it
      pageRecord(4, {3}),
      documentRecord(5, {4}),
      penRecord(6, 6),                                  // a second stroke
      pageRecord(7, {3, 6}),
      documentRecord(8, {7}),
      pageRecord(9, {}),                                // a page added
      documentRecord(10, {7, 9}, 1),
      resourceRecord(0x301, 11, ByteVector(300, 0x5A)),  // a picture on it
      objectRecord(0x101, 12, {11}, ByteVector(36, 0)),
      pageRecord(13, {12}),
      documentRecord(14, {7, 13}, 1),
      askBriefPage(7, 200),                             // a thumbnail of the other page
      commandWithId(0xF20, 10),                         // undo
      commandWithInt(0xF22, 0),
      penRecord(15, 15),                                // a commit after the undo
      pageRecord(16, {3, 6, 15}),
      documentRecord(17, {16, 9}),
      command(0xF0B),                                   // only the current version is kept
      penRecord(18, 18),
      pageRecord(19, {3, 6, 15, 18}),
      documentRecord(20, {19, 9}),
  };
}

// What a new store finds on files, or why it is not acceptable.
Lines reopen(MemoryFileSystem& files) {
  TraceRecorder trace;
  DiskWorkspace workspace(files);
  Ptr<StorageFile> store = workspace.open();
  const Lines traces = trace.take();
  Lines out;
  for (const std::string& line : traces) {
    if (line.find("does not load") != std::string::npos || line.find("left out") != std::string::npos ||
        line.find("is missing while") != std::string::npos) {
      out.push_back("broken: " + line);
    }
  }
  if (files.has("D\\Quillora3")) out.push_back("an archive was written");
  const Lines state = workspace.describeAll(*store);
  out.insert(out.end(), state.begin(), state.end());
  // New ids must not meet held items.
  const int64_t lastId = std::stoll(workspace.lastId().at(0).substr(7));
  int64_t highest = 0;
  for (const std::string& line : state) {
    const size_t at = line.find("object ");
    if (at != std::string::npos) highest = std::max<int64_t>(highest, std::stoll(line.substr(at + 7)));
  }
  if (lastId < highest) out.push_back("last id " + std::to_string(lastId) + " below held object " + std::to_string(highest));
  return out;
}

// The names of the files of W\doc_edit that history.bin lists, down to the resources of
// each object, with history.bin itself.
std::set<std::string> listedFiles(const MemoryFileSystem& files) {
  const std::string edit = "W\\doc_edit\\";
  std::set<std::string> out{"history.bin"};
  const auto read = [&](int64_t id, const char* suffix) {
    const std::string name = std::to_string(id) + suffix;
    out.insert(name);
    return files.content(edit + name);
  };
  const ByteVector history = files.content(edit + "history.bin");
  const int versions = history.size() >= 6 ? static_cast<int16_t>(getUInt16BE(history.data(), 4)) : 0;
  for (int v = 0; v < versions && 6 + 8 * (v + 1) <= int(history.size()); ++v) {
    const ByteVector document = read(getInt64BE(history.data(), 6 + 8 * v), ".document.bin");
    const int pages = document.size() >= 40 ? getInt32BE(document.data(), 36) : 0;
    for (int p = 0; p < pages && 40 + 8 * (p + 1) <= int(document.size()); ++p) {
      const ByteVector page = read(getInt64BE(document.data(), 40 + 8 * p), ".page.bin");
      const int objects = page.size() >= 20 ? getInt32BE(page.data(), 16) : 0;
      for (int o = 0; o < objects && 20 + 8 * (o + 1) <= int(page.size()); ++o) {
        const ByteVector object = read(getInt64BE(page.data(), 20 + 8 * o), ".object.bin");
        const int resources = object.size() >= 14 ? object[13] : 0;
        for (int r = 0; r < resources && 14 + 8 * (r + 1) <= int(object.size()); ++r) {
          read(getInt64BE(object.data(), 14 + 8 * r), ".resource.bin");
        }
      }
    }
  }
  return out;
}

// The log's size at which a commit checkpoints it, and which of the write points are
// tried: every `parts`-th from the `part`-th (the whole table takes minutes under TSan and
// Wine, so each part is a test of its own).
struct CrashPart {
  int64_t checkpointBytes;
  int part;
  int parts;
};

class StorageFileCrash : public ::testing::TestWithParam<CrashPart> {};

TEST_P(StorageFileCrash, AStoreStoppedAtAnyWritePointLeavesTheStateBeforeOrAfterTheInterruptedStep) {
  document::ZlibPngCodec codec;
  document::ScopedPngCodec use(&codec);
  const std::vector<ByteVector> records = steps();
  const int64_t checkpointBytes = GetParam().checkpointBytes;

  // The state after each step of an uninterrupted run: states[0] after the store was
  // made, states[i + 1] after step i.
  std::vector<Lines> states;
  int64_t totalPoints = 0;
  {
    MemoryFileSystem files;
    files.putFolder("W");
    files.putFolder("D");
    DiskWorkspace workspace(files);
    workspace.setCheckpointBytes(checkpointBytes);
    Ptr<StorageFile> store = workspace.open();
    MemoryFileSystem copy = files.clone();
    states.push_back(reopen(copy));
    for (const ByteVector& record : records) {
      workspace.send(*store, record);
      copy = files.clone();
      states.push_back(reopen(copy));
    }
    // Closing changes nothing a new store finds; its write points count with the last step.
    store = nullptr;
    totalPoints = files.points();
    EXPECT_FALSE(files.has("W\\doc_edit\\commit.log")) << "closed, the folder holds no log";
    EXPECT_EQ(reopen(files), states.back());
  }
  ASSERT_EQ(states.back()[1], "History 1 of [17 20]");
  for (const Lines& state : states) {
    for (const std::string& line : state) ASSERT_EQ(line.find("broken"), std::string::npos) << line;
  }

  // A power cut keeps the first j of the renames whose folder was not flushed, for each j.
  // One run is stopped at each point; the ways back from that stop start from copies of it.
  int tried = 0, powerCuts = 0, points = 0;
  for (int64_t k = 1 + GetParam().part; k <= totalPoints; k += GetParam().parts) {
    ++points;
    MemoryFileSystem stopped;
    stopped.putFolder("W");
    stopped.putFolder("D");
    stopped.crashAt(k);
    size_t step = 0;  // 0: while the store was made; i + 1: during step i
    {
      DiskWorkspace workspace(stopped);
      workspace.setCheckpointBytes(checkpointBytes);
      Ptr<StorageFile> store = workspace.open();
      for (size_t i = 0; i < records.size() && !stopped.crashed(); ++i) {
        step = i + 1;
        workspace.send(*store, records[i]);
      }
    }
    ASSERT_TRUE(stopped.crashed()) << "point " << k << " of " << totalPoints;
    const size_t renames = stopped.unflushedRenames();  // those a power cut at k could take back
    const Lines& before = states[step == 0 ? 0 : step - 1];
    const Lines& after = states[step];
    for (int keep = -1; keep <= static_cast<int>(renames); ++keep) {
      const bool powerCut = keep >= 0;
      MemoryFileSystem files = stopped.stoppedCopy();
      ++tried;
      powerCuts += powerCut;
      files.recover(powerCut, powerCut ? static_cast<size_t>(keep) : 0);
      const std::string how = powerCut ? "power cut keeping " + std::to_string(keep) + " renames" : "crash";
      const Lines found = reopen(files);
      // What the stopped step left that no version lists is gone once a store opened, and
      // nothing a step removed was kept aside as someone's.
      EXPECT_EQ(files.filesIn("W\\doc_unlisted"), std::vector<std::string>{}) << how << " at point " << k;
      if (files.has("W\\doc_edit\\history.bin")) {
        const std::set<std::string> listed = listedFiles(files);
        for (const std::string& name : files.filesIn("W\\doc_edit")) {
          EXPECT_EQ(listed.count(name), 1u) << name << " is listed by no version after a " << how << " at point " << k;
        }
      }
      EXPECT_TRUE(found == before || found == after)
          << how << " at point " << k << " in step " << step << "\n"
          << ::testing::PrintToString(found) << "\nbefore: " << ::testing::PrintToString(before)
          << "\nafter: " << ::testing::PrintToString(after);
    }
  }
  // Each write point of the part, by a crash and by at least one power cut.
  EXPECT_GE(points, 1);
  EXPECT_GE(powerCuts, points);
  std::printf("interruptions tried: %d (%d of the run's %lld write points, each by a crash and by power cuts\n"
              "keeping 0 to all of the renames not yet flushed; %d power cuts)\n",
              tried, points, static_cast<long long>(totalPoints), powerCuts);
}

// The log's size at which a commit checkpoints it: as shipped (only the close does), and
// one byte (every commit does); each in six parts, named AtClose_1of6 ... EveryCommit_6of6
// (CMakeLists.txt names them too).
std::vector<CrashPart> crashParts() {
  constexpr int kParts = 6;
  std::vector<CrashPart> parts;
  for (const int64_t checkpointBytes : {WorkspaceFiles::kCheckpointBytes, int64_t{1}}) {
    for (int part = 0; part < kParts; ++part) parts.push_back(CrashPart{checkpointBytes, part, kParts});
  }
  return parts;
}

INSTANTIATE_TEST_SUITE_P(CheckpointAt, StorageFileCrash, ::testing::ValuesIn(crashParts()),
                         [](const ::testing::TestParamInfo<CrashPart>& info) {
                           const CrashPart& p = info.param;
                           return std::string(p.checkpointBytes == 1 ? "EveryCommit_" : "AtClose_") +
                                  std::to_string(p.part + 1) + "of" + std::to_string(p.parts);
                         });

}  // namespace
}  // namespace dataspace
}  // namespace quillora
