// Feeds arbitrary text to the check-reply reader: whatever it orders must name the
// configured host and plain names only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/update/CheckReply.h"
#include "platform/update/UpdateNames.h"

// Checks the promises a caller relies on when it acts on an order; replies of kind kNothing and
// kRefused pass unexamined.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quillora::update::CheckReply;
  const std::string host = "update.quillora.test";
  // With build 344 and patch 345 in place, a patch numbered 344 or 345 is passed over, and 346 can
  // become an order.
  const CheckReply reply =
      CheckReply::read(reinterpret_cast<const char*>(data), size, 344, "Quillora.345.zip", host);
  if (reply.kind == CheckReply::Kind::kPatch || reply.kind == CheckReply::Kind::kUpgrade) {
    if (!quillora::update::sameHostName(reply.server, host) || !quillora::update::isRequestText(reply.target) ||
        reply.signature.empty())
      std::abort();
    if (reply.kind == CheckReply::Kind::kPatch && !quillora::update::isPatchFileName(reply.fileName)) std::abort();
    // An installer may lack a name, but one that is named must carry a build above 344.
    if (reply.kind == CheckReply::Kind::kUpgrade && !reply.fileName.empty() &&
        (!quillora::update::isInstallerFileName(reply.fileName) ||
         quillora::update::buildNumberFromInstallerName(reply.fileName) <= 344))
      std::abort();
  }
  return 0;
}
