// The board's screens and their modes: one record per monitor with its state and view
// group, and the rules by which a mode switch, a display change or a group's end change
// them. Portable: the monitors, the groups and the rest of the board are seams, so the
// rules are tested natively; the main window drives it on the UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace main {
namespace screens {

struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ScreenRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
  bool operator!=(const ScreenRect& other) const { return !(*this == other); }
  bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct MonitorInfo {
  ScreenRect rect;
  int32_t dpiX = 96, dpiY = 96;
};

// The system's monitors by device name.
class MonitorList {
 public:
  virtual ~MonitorList() = default;
  virtual std::vector<std::wstring> names() = 0;
  // An empty name finds the primary monitor. False when no monitor has that name.
  virtual bool find(const std::wstring& name, MonitorInfo& out) = 0;
};

// The table's handle of one view group. A group ends itself: destroying or closing its
// window tells the table (ScreenTable::onGroupDestroyed) before the call returns, and
// the handle may be gone after it.
class ScreenGroup {
 public:
  virtual bool hasWindow() = 0;
  virtual intptr_t window() = 0;
  virtual void installHotkeys() = 0;
  virtual void moveTo(const ScreenRect& rect) = 0;
  // TRUE when it showed a page view; the window is closed when it returns.
  virtual bool closeGroup() = 0;
  virtual void destroyWindow() = 0;

 protected:
  ~ScreenGroup() = default;
};

// Screen states.
enum ScreenState : int32_t {
  kNothing = 0,
  kIdle = 1,
  kAnnotation = 2,
  kCrop = 3,
  kDocument = 4,
  kDocumentWindow = 5,
  kSplit = 6,
};

class ScreenTable {
 public:
  // What the table asks of the rest of the board.
  class Board {
   public:
    // A new group of that create type on the rectangle, created; null when it failed.
    virtual ScreenGroup* makeGroup(int32_t createType, const ScreenRect& rect, int32_t dpiX, int32_t dpiY) = 0;
    virtual void hideLaunchers() = 0;
    virtual void placeLaunchers(const std::wstring& name, const ScreenRect& rect, int32_t dpiX, int32_t dpiY) = 0;
    // The board's own hot keys and the sensor's idle state (entering idle).
    virtual void activateIdle() = 0;
    // Message 14507 to the advice window; target null: no screen for now.
    virtual void tellAdvice(const MonitorInfo* target, intptr_t groupWindow) = 0;
    // No store, or an editor holds it.
    virtual bool storeBusy() = 0;
    // Moves the open popup there; false when none is open.
    virtual bool movePopup(const ScreenRect& rect) = 0;
    virtual void noticeStoreInUse() = 0;
    // The main window accepts input (a group's end makes its screen idle again).
    virtual bool enabled() = 0;

   protected:
    ~Board() = default;
  };

  struct Record {
    std::wstring name;
    ScreenRect rect;
    int32_t state = kNothing;
    int32_t recorderId = 0;
    ScreenGroup* group = nullptr;  // not owned
  };

  ScreenTable(MonitorList& monitors, Board& board) : monitors_(monitors), board_(board) {}

  void setScreenMode(int32_t type, const std::wstring& name, bool userAction);
  // Display change (also once at the start): records follow their monitors, vanished
  // monitors lose their record and group, new ones get a record in state 0.
  void onDisplayChange();
  void onGroupDestroyed(ScreenGroup* group);
  // Closes the group of the last record in state 4.
  void closeDocumentViews();
  // The group's screen becomes the one document screen.
  void enterDocumentMode(ScreenGroup* group);
  // Every record from the last: detaches its group, then destroys its window.
  void destroyAll();

  const std::wstring& currentScreen() const { return current_; }
  int32_t count() const { return static_cast<int32_t>(records_.size()); }
  Record& at(int32_t index) { return *records_.at(static_cast<size_t>(index)); }
  // The records in list order (copies).
  std::vector<Record> records() const;
  // The record holding the group, last first; null when none.
  Record* recordOf(const ScreenGroup* group);
  Record* recordNamed(const std::wstring& name);
  // The record of the current screen, null when none.
  Record* currentRecord() { return recordNamed(current_); }
  bool anyInState(int32_t state) const;

 private:
  using Records = std::vector<std::shared_ptr<Record>>;

  void openGroup(Record& record, int32_t state, const MonitorInfo& monitor);
  void enterIdle(Record& record, const MonitorInfo& monitor);
  void leaveIdle();
  void move(Record& record, const MonitorInfo& monitor, bool document);

  MonitorList& monitors_;
  Board& board_;
  // Shared so that a walk over a snapshot keeps each record alive while a group's end
  // re-enters the table.
  Records records_;
  std::wstring current_;
};

}  // namespace screens
}  // namespace main
