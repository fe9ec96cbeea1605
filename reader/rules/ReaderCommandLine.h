// The reader's command line: the first path it opens itself and the rest, which a new
// reader process gets as its own command line. Only a leading quoted path is split off,
// so a single path with blanks needs no quotes.
#pragma once

#include <string>

namespace reader {

struct ReaderCommandLine {
  enum class Kind {
    kEmpty,       // nothing to open, nothing to hand on
    kPath,        // path to open (it may be empty: "" opens nothing and fails), rest to hand on
    kUnbalanced,  // a leading quote without its closing one: the reader gives up
  };
  Kind kind = Kind::kEmpty;
  std::wstring path;
  std::wstring rest;  // without leading white space; empty when nothing is handed on
};

ReaderCommandLine parseReaderCommandLine(const std::wstring& commandLine);

// What the next reader process is started with: a blank, then the rest.
std::wstring childCommandLine(const std::wstring& rest);

}  // namespace reader
