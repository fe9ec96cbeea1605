// The text of a notice: its link, its lines, and which links a click may open.
#pragma once

#include <string>
#include <vector>

namespace main {

// Takes the first <a ...> tag and the first </a> out of text; the link target is what the
// first two double quotes of the tag enclose (empty without them).
void takeLink(std::u16string& text, std::u16string& link);

// The lines of text, cut at line feeds; a line feed that opens what remains does not cut,
// and the whole remainder is then one line.
std::vector<std::u16string> splitLines(const std::u16string& text);

// What a click on a notice with that link opens.
struct LinkAction {
  enum Kind { kRefuse, kOpen, kOpenFolder } kind = kRefuse;
  std::u16string target;  // kOpen: the link; kOpenFolder: the folder
};

// The text of any process's record reaches this, so only web links and the folders the
// board's own export notices named may be opened.
LinkAction linkAction(const std::u16string& link);

// The folder an export notice links to as "explorer:<folder>"; any thread.
void rememberExportFolder(const std::u16string& folder);

}  // namespace main
