/*
 * Walks the cameras and then the main part, asking for one stored item at a time and sending the
 * next request when the reply arrives. OnRSP matches replies by packet id, then either stores a
 * key and value or lets endReply decide how the list ended. Each unit is read in two passes, admin
 * first, and endOfList switches between them. A timeout, a missing camera or an unexpected end
 * reply skips whatever is left of the unit.
 */
#include "main/qm8_report/stages/CQm8ReportSensorDataObject.h"

#include <string>

#include "main/qm8_report/stages/SensorNames.h"

namespace main::qm8_report {

namespace {
constexpr int kItemWaitMs = 1000;

void replaceAll(std::string& text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
}

// Values are kept as they came (the data file escapes every text when it writes it).
_PairRSP pair(const std::string& key, const std::string& value) {
  return {CString::fromAnsi(key), CString::fromAnsi(value)};
}
}  // namespace

int CQm8ReportSensorDataObject::start() {
  if (started) return 0;
  started = 1;
  endWait();
  unit = kMainPart;
  for (const auto& u : data->units) {
    if (!u->absent) {
      unit = u->index;
      break;
    }
  }
  askAdmin(unit);
  return 1;
}

void CQm8ReportSensorDataObject::askAdmin(int u) {
  unit = u;
  adminPhase = 1;
  nvIndex = -1;
  items = 1;
  send(unitPrefix(u) + "get_nv=-1", kItemWaitMs);
}

void CQm8ReportSensorDataObject::askNext() {
  // The limit ends only the current pass: in the admin pass, endOfList still goes on to the
  // ordinary items.
  if (items >= kItemLimit) {
    data->notes.push_back(CString::fromUtf8(unitPrefix(unit) + "get_nv: item limit reached"));
    endWait();
    endOfList();
    return;
  }
  items += 1;
  // Admin requests run -1, -2, -3 and ordinary ones 0, 1, 2.
  nvIndex += adminPhase ? -1 : 1;
  send(unitPrefix(unit) + "get_nv=" + std::to_string(nvIndex), kItemWaitMs);
}

void CQm8ReportSensorDataObject::OnRSP(const qm8::Qm8DeviceInfo*, uint16_t, const char* name, int32_t id, int32_t,
                                       const char* text) {
  if (done || pendingId < 0 || id != pendingId || !text) return;
  const int i = unitIndexOfName(name);
  if (nameHolds(name, "RSE")) {
    endReply(name, i, text);
    return;
  }
  // These echoes contain "=" too and would otherwise be stored as items.
  for (const char* echo : {"instant_mode=", "mode=", "cam1/mode=", "cam2/mode=", "cam1/sub/mode=", "cam2/sub/mode="})
    if (startsWith(text, echo)) return;
  const std::string reply = text;
  const size_t equals = reply.find('=');
  // A reply without "=" is no item: the end reply or the wait's expiry follows.
  if (equals == std::string::npos) return;
  endWait();
  // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c".
  storePair(i, text, reply.substr(0, equals), reply.substr(equals + 1));
  askNext();
}

void CQm8ReportSensorDataObject::endReply(const char* name, int i, const char* text) {
  const std::string where = std::string(name) + ":" + text;
  if (startsWith(text, "no cam")) {
    // Only the unit being read can be marked absent; the main part has no camera index and so
    // never matches.
    if (i != unit) return;
    unitRecord(i).absent = 1;
    data->notes.push_back(CString::fromAnsi(where));
    endWait();
    nextUnit();
    return;
  }
  // The spelling is matched as it stands. Such a reply skips one item, while the last branch below
  // would give up the unit. pendingCommand must still be set here, because the note quotes it.
  if (startsWith(text, "systax error")) {
    data->notes.push_back(CString::fromAnsi(where + " - " + pendingCommand));
    askNext();
    return;
  }
  endWait();
  if (text[0] == '\0') {
    endOfList();
    return;
  }
  // Any other end reply closes this unit's list: the walk goes on with the next unit.
  if (std::string(text).find('=') != std::string::npos) data->notes.push_back(CString::fromAnsi(text));
  nextUnit();
}

void CQm8ReportSensorDataObject::endOfList() {
  if (adminPhase) {
    adminPhase = 0;
    nvIndex = 0;
    items = 1;
    send(unitPrefix(unit) + "get_nv=0", kItemWaitMs);
    return;
  }
  nextUnit();
}

void CQm8ReportSensorDataObject::nextUnit() {
  if (unit >= kMainPart) {
    done = true;
    notify->appendLog(CString(L"SensorData ... OK\r\n"));
    notify->nextStage(2);
    return;
  }
  const int count = static_cast<int>(data->units.size());
  // Cameras past index 3 are not visited: with six records the walk goes 0 to 3, then to the main
  // part.
  const int limit = count <= 2 ? 2 : 4;
  for (int next = unit + 1; next < count && next < limit; ++next) {
    if (!data->units[static_cast<size_t>(next)]->absent) {
      askAdmin(next);
      return;
    }
  }
  askAdmin(kMainPart);
}

// By now the wait is over and the re-sends are spent, so each later silent unit is asked once
// before it is skipped. A timeout in the admin pass also skips the unit's ordinary items.
void CQm8ReportSensorDataObject::onWaitOver() {
  if (done) return;
  const std::string part = unit >= kMainPart ? "main" : cameraStem(unit);
  notify->appendLog(CString::fromUtf8("SensorData " + part + " ... TIMEOUT\r\n"));
  nextUnit();
}

void CQm8ReportSensorDataObject::storePair(int i, const char* text, const std::string& key, const std::string& value) {
  if (i < 0) {
    // The prefixes include "=", so "f41=" does not match a key such as "f410". These keys go to
    // the factory list in either pass.
    for (const char* kept : {"f41=", "f42=", "f53=", "f54="})
      if (startsWith(text, kept)) {
        data->factory.push_back(pair(key, value));
        return;
      }
    if (startsWith(text, "f51=") || startsWith(text, "f52=")) {
      std::string v = value;
      // A backslash becomes the letter p: "1\2" is stored as "1p2".
      replaceAll(v, '\\', 'p');
      data->factory.push_back(pair(key, v));
      return;
    }
    if (adminPhase) {
      data->factory.push_back(pair(key, value));
      return;
    }
    std::string v = value;
    if (startsWith(text, "softkey=") || startsWith(text, "softlogic=")) replaceAll(v, '\\', 'p');
    data->settings.push_back(pair(key, v));
    return;
  }
  _CMSensorDataGroup& group = unitRecord(i);
  (adminPhase ? group.factory : group.settings).push_back(pair(key, value));
}

}  // namespace main::qm8_report
