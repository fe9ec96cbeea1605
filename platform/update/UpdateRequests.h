// The request bytes of the update exchanges: the check POST and the download GET.
#pragma once

#include <cstdint>
#include <string>

namespace quillora::update {

struct CheckFacts {
  int32_t build = 0;        // the running build number
  int32_t patchNumber = 0;  // of the installed patch file; 0 sends "verp=" empty
  double utcOffsetHours = 0;
  std::string osText;       // "w.major.minor.suite.product.arch"
  std::string language;     // "EN_US"
};

std::string checkRequest(const std::string& host, const CheckFacts& facts);
std::string downloadRequest(const std::string& host, const std::string& target, const std::string& osText);

}  // namespace quillora::update
