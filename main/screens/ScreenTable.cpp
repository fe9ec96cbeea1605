/*
 * Keeps a record per monitor name with its state, rectangle and view group, and turns mode
 * requests, display changes and ended groups into changes of those records. setScreenMode is the
 * centre: display changes and ended groups come back through it, and it opens, moves or closes
 * groups by way of the helpers below. Closing a group can call onGroupDestroyed before the close
 * returns, so the loops that end groups work on a snapshot or stop at once, and records are held
 * by counted pointers.
 */
#include "main/screens/ScreenTable.h"

#include <algorithm>

#include "platform/Log.h"

namespace main {
namespace screens {

namespace {

// Split has a type number of its own; the other states count from kAnnotation, which gives 0.
int32_t createTypeOf(int32_t state) { return state == kSplit ? 4 : state - kAnnotation; }

}  // namespace

// Hands out copies, so later changes of the table do not show in them.
std::vector<ScreenTable::Record> ScreenTable::records() const {
  std::vector<Record> copies;
  for (const auto& record : records_) copies.push_back(*record);
  return copies;
}

// Searches from the newest record back. The pointer is not counted, so it must not be kept across
// a call that can remove the record.
ScreenTable::Record* ScreenTable::recordOf(const ScreenGroup* group) {
  if (!group) return nullptr;
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if ((*it)->group == group) return it->get();
  }
  return nullptr;
}

ScreenTable::Record* ScreenTable::recordNamed(const std::wstring& name) {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if ((*it)->name == name) return it->get();
  }
  return nullptr;
}

bool ScreenTable::anyInState(int32_t state) const {
  return std::any_of(records_.begin(), records_.end(), [state](const auto& r) { return r->state == state; });
}

// What a request does depends on the monitor's record. Without one, a record is added, and a group
// opens only on a user action; with an empty or idle one, the mode is entered; with a group open,
// the group moves if the modes belong together. Asking for idle over an open group clears the idle
// state elsewhere and hides the launchers, but leaves that group open.
void ScreenTable::setScreenMode(int32_t type, const std::wstring& name, bool userAction) {
  MonitorInfo monitor;
  if (!monitors_.find(name, monitor)) {
    quillora::logError(QX_HERE, "Main", "invalide target monitor");
    return;
  }
  // Set before the store check below, so a request refused there still changes the current screen.
  if (userAction && name != current_) current_ = name;
  // The popup is moved only when a document is wanted and the store is busy. If that succeeds the
  // request ends here, before any record is added or changed.
  if ((type == kDocument || type == kDocumentWindow) && board_.storeBusy() && board_.movePopup(monitor.rect)) {
    board_.noticeStoreInUse();
    return;
  }

  // The groups this runs may end synchronously and re-enter the table: every record is
  // held by a counted pointer while it is used here.
  std::shared_ptr<Record> idle;
  std::shared_ptr<Record> record;
  // Looked up before a record is added, so this is the screen that was idle when the request came.
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (!idle && (*it)->state == kIdle) idle = *it;
  }
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if ((*it)->name == name) {
      record = *it;
      break;
    }
  }

  bool activate = userAction;
  if (!record) {
    record = std::make_shared<Record>();
    record->name = name;
    record->rect = monitor.rect;
    records_.push_back(record);
    if (userAction) {
      if (idle) idle->state = kNothing;
      switch (type) {
        case kIdle:
          enterIdle(*record, monitor);
          break;
        case kAnnotation:
        case kCrop:
        case kSplit:
          leaveIdle();
          openGroup(*record, type, monitor);
          break;
        case kDocument:
        case kDocumentWindow:
          closeDocumentViews();
          leaveIdle();
          openGroup(*record, type, monitor);
          break;
        default:
          break;
      }
    }
  } else {
    const int32_t state = record->state;
    if (state == kNothing || state == kIdle) {
      switch (type) {
        case kIdle:
          // While a document window is open on some screen, no screen becomes idle and the
          // launchers stay hidden.
          if (anyInState(kDocumentWindow)) {
            leaveIdle();
          } else {
            enterIdle(*record, monitor);
          }
          break;
        case kAnnotation:
        case kCrop:
        case kSplit:
          leaveIdle();
          openGroup(*record, type, monitor);
          break;
        case kDocument:
          closeDocumentViews();
          leaveIdle();
          openGroup(*record, type, monitor);
          break;
        case kDocumentWindow:
          // One document window at a time: a second request changes nothing here.
          if (!anyInState(kDocumentWindow)) {
            closeDocumentViews();
            leaveIdle();
            openGroup(*record, type, monitor);
          }
          break;
        default:
          break;
      }
    } else if (state == kAnnotation || state == kCrop || state == kSplit) {
      if (type == kIdle) {
        leaveIdle();
      } else if (type == kAnnotation || type == kCrop || type == kSplit) {
        // Annotation, crop and split share this branch: a request for another of the three moves
        // the group and leaves the state as it was.
        move(*record, monitor, false);
      } else if (type == kDocument) {
        move(*record, monitor, true);
      }
    } else if (state == kDocument) {
      if (type == kIdle) {
        leaveIdle();
      } else if (type == kDocument) {
        move(*record, monitor, true);
      }
    }
  }

  intptr_t activated = 0;
  // The group is read again from the record, because it may not have been created or may have
  // ended during the calls above; activated then stays 0.
  if (activate && record->group && record->group->hasWindow()) {
    ScreenGroup* group = record->group;
    group->installHotkeys();
    activated = group->window();
  }
  board_.tellAdvice(&monitor, activated);
}

void ScreenTable::openGroup(Record& record, int32_t state, const MonitorInfo& monitor) {
  if (state == kAnnotation || state == kCrop || state == kSplit) {
    board_.hideLaunchers();
    board_.tellAdvice(nullptr, 0);
  }
  // The group covers the monitor as it is now: a record in state 0 is not moved on a
  // display change, so its own rectangle may be stale.
  record.rect = monitor.rect;
  ScreenGroup* group = board_.makeGroup(createTypeOf(state), record.rect, monitor.dpiX, monitor.dpiY);
  // On failure the record keeps its group and state, though its rectangle is already the new one.
  if (!group) {
    quillora::logError(QX_HERE, "Main", "view group %d not created", static_cast<int>(state));
    return;
  }
  record.group = group;
  record.state = state;
}

void ScreenTable::enterIdle(Record& record, const MonitorInfo& monitor) {
  // At most one record stays idle, so the others lose the state before this one takes it.
  for (const auto& other : records_) {
    if (other.get() != &record && other->state == kIdle) other->state = kNothing;
  }
  // The launchers are placed again only for a newly idle screen or a changed rectangle;
  // activateIdle below runs in either case.
  if (record.state == kNothing || (record.state == kIdle && record.rect != monitor.rect)) {
    record.state = kIdle;
    record.rect = monitor.rect;
    board_.placeLaunchers(record.name, record.rect, monitor.dpiX, monitor.dpiY);
  }
  board_.activateIdle();
}

void ScreenTable::leaveIdle() {
  for (const auto& record : records_) {
    if (record->state == kIdle) record->state = kNothing;
  }
  board_.hideLaunchers();
}

void ScreenTable::move(Record& record, const MonitorInfo& monitor, bool document) {
  // An unchanged rectangle ends here, so repeated requests do not move the window again.
  if (monitor.rect == record.rect) return;
  quillora::logInfo(QX_HERE, "MAIN", document ? "MainDocument Position is changed" : "InstantView Position is changed");
  record.rect = monitor.rect;
  if (record.group) record.group->moveTo(record.rect);
}

void ScreenTable::onDisplayChange() {
  std::vector<std::wstring> names = monitors_.names();
  // setScreenMode and destroyWindow can change records_, which would break an iterator into it.
  // The snapshot also keeps the records alive, and with them the name passed by reference below.
  const Records snapshot = records_;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    const std::shared_ptr<Record>& record = *it;
    // An earlier round may have removed this record through a nested call.
    if (std::find(records_.begin(), records_.end(), record) == records_.end()) continue;
    const auto found = std::find(names.begin(), names.end(), record->name);
    if (found != names.end()) {
      // Names that have a record are struck off, so what is left at the end are the new monitors.
      names.erase(found);
      // Asking for the state the record already has makes an open annotation or document group
      // follow its monitor's new rectangle, and an idle screen place its launchers again.
      setScreenMode(record->state, record->name, true);
      continue;
    }
    // The record goes before its group's window: the group's end finds no record.
    records_.erase(std::find(records_.begin(), records_.end(), record));
    ScreenGroup* group = record->group;
    record->group = nullptr;
    if (group) group->destroyWindow();
  }
  // kNothing matches no mode, so a new monitor just gets a record.
  for (const std::wstring& name : names) setScreenMode(kNothing, name, false);
}

void ScreenTable::onGroupDestroyed(ScreenGroup* group) {
  std::shared_ptr<Record> record;
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if ((*it)->group == group) {
      record = *it;
      break;
    }
  }
  if (!record) return;
  // Cleared before the call below, so that setScreenMode sees an empty screen and can make it
  // idle. The call is no user action: the current screen stays as it is and no hotkeys are
  // installed.
  record->group = nullptr;
  record->state = kNothing;
  if (board_.enabled()) setScreenMode(kIdle, record->name, false);
}

void ScreenTable::closeDocumentViews() {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if ((*it)->state == kDocument && (*it)->group) {
      // Holds the record while its group closes. The return after it matters as well, since the
      // close may have changed records_ and left the iterator invalid.
      const std::shared_ptr<Record> keep = *it;
      keep->group->closeGroup();
      return;
    }
  }
}

void ScreenTable::enterDocumentMode(ScreenGroup* group) {
  const Records snapshot = records_;
  // Closes the document group of another screen before this group's record takes the state; the
  // group passed in is skipped.
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if ((*it)->state == kDocument && (*it)->group && (*it)->group != group) {
      (*it)->group->closeGroup();
      break;
    }
  }
  // Looked up after the close, which may have changed the table.
  if (Record* record = recordOf(group)) record->state = kDocument;
}

void ScreenTable::destroyAll() {
  const Records snapshot = records_;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    const std::shared_ptr<Record>& record = *it;
    ScreenGroup* group = record->group;
    // Record and group are parted before the window goes, so onGroupDestroyed finds no record and
    // does not turn the screen idle during the teardown.
    record->group = nullptr;
    const auto at = std::find(records_.begin(), records_.end(), record);
    // A nested call may already have taken the record out, hence the test before erasing.
    if (at != records_.end()) records_.erase(at);
    if (group) group->destroyWindow();
  }
}

}  // namespace screens
}  // namespace main
