/*
 * Prepares notice texts for display and decides what a click on their link may do. takeLink strips
 * the anchor from a text and yields its target, splitLines cuts the text into lines, and
 * linkAction turns the target into an action. Folder links work only for folders given to
 * rememberExportFolder earlier in the same process; both functions share that list under one lock.
 */
#include "main/advice/NoticeText.h"

#include <algorithm>
#include <mutex>

namespace main {

namespace {

const std::u16string kExplorer = u"explorer:";

// Hold this lock for every use of exportFolders, reading included.
std::mutex& foldersLock() {
  static std::mutex lock;
  return lock;
}

// Every folder an export notice of this process linked to.
std::vector<std::u16string>& exportFolders() {
  static std::vector<std::u16string> folders;
  return folders;
}

// Only text is lowered, and only in A to Z, so prefix must be given in lower case.
bool startsWithIgnoringCase(const std::u16string& text, const std::u16string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t unit = text[i];
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    if (unit != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// Handles the first anchor only: See <a href="x">here</a> leaves "See here" and link "x". Without
// a closing bracket the tag reaches to the end of the text; without two quotes link stays empty.
void takeLink(std::u16string& text, std::u16string& link) {
  link.clear();
  const size_t open = text.find(u"<a");
  if (open == std::u16string::npos) return;
  const size_t close = text.find(u'>', open);
  const size_t end = close == std::u16string::npos ? text.size() : close + 1;
  const std::u16string tag = text.substr(open, end - open);
  const size_t firstQuote = tag.find(u'"');
  const size_t secondQuote = firstQuote == std::u16string::npos ? firstQuote : tag.find(u'"', firstQuote + 1);
  if (secondQuote != std::u16string::npos) link = tag.substr(firstQuote + 1, secondQuote - firstQuote - 1);
  text.erase(open, end - open);
  const size_t closing = text.find(u"</a>");
  if (closing != std::u16string::npos) text.erase(closing, 4);
}

std::vector<std::u16string> splitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t from = 0;
  for (;;) {
    const size_t feed = text.find(u'\n', from);
    // An empty line ends the splitting, and the rest stays in one piece with its feeds:
    // "a\nb\n\nc" gives "a", "b" and "\nc". Empty text gives one empty line.
    if (feed == std::u16string::npos || feed == from) {
      lines.push_back(text.substr(from));
      return lines;
    }
    lines.push_back(text.substr(from, feed - from));
    from = feed + 1;
  }
}

LinkAction linkAction(const std::u16string& link) {
  LinkAction action;
  if (startsWithIgnoringCase(link, u"http://") || startsWithIgnoringCase(link, u"https://")) {
    action.kind = LinkAction::kOpen;
    action.target = link;
  } else if (link.compare(0, kExplorer.size(), kExplorer) == 0) {
    const std::u16string folder = link.substr(kExplorer.size());
    std::lock_guard<std::mutex> guard(foldersLock());
    const auto& folders = exportFolders();
    // The folder must equal a remembered one exactly; otherwise the action is returned as
    // constructed.
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) != folders.end()) {
      action.kind = LinkAction::kOpenFolder;
      action.target = folder;
    }
  }
  return action;
}

void rememberExportFolder(const std::u16string& folder) {
  std::lock_guard<std::mutex> guard(foldersLock());
  auto& folders = exportFolders();
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
}

}  // namespace main
