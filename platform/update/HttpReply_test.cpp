/*
 * Checks HttpReply::parse on handwritten responses: one table for status, length and body, one for
 * the name in a Content-Disposition line, and a single case for an oversized header. Each response
 * is copied into a fresh byte vector, because parse may rewrite its buffer.
 */
#include "platform/update/HttpReply.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::update {
namespace {

using Fault = HttpReply::Fault;

std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The status column also shows how far parsing got. Without an end of header no line is read, so
// the status stays 0, while the rows with a bad length show 200 because their status line comes
// first. In the row "chunked over length" the chunks give 3 + 2 = 5 bytes although Content-Length
// says 1.
TEST(HttpReply, ReadsStatusLengthAndBody) {
  struct Case {
    const char* what;
    std::string reply;
    Fault fault;
    int32_t status;
    std::string body;
  } const cases[] = {
      {"plain", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", Fault::kNone, 200, "hello"},
      {"any letter case, LF only", "http/1.0 200 OK\ncontent-length: 2\n\nhi", Fault::kNone, 200, "hi"},
      {"longer body cut", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", Fault::kNone, 200, "he"},
      {"header without body byte", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", Fault::kBrokenPacket, 0, ""},
      {"no end of header", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", Fault::kBrokenPacket, 0, ""},
      {"error status", "HTTP/1.1 404 Not Found\r\nContent-Length: 1\r\n\r\nx", Fault::kServerStatus, 404, ""},
      {"no status line", "Content-Length: 1\r\n\r\nx", Fault::kServerStatus, 0, ""},
      {"no length", "HTTP/1.1 200 OK\r\n\r\nx", Fault::kUnknownLength, 200, ""},
      {"short data", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", Fault::kShortData, 200, ""},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nhello", Fault::kTooLarge, 200, ""},
      {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999\r\n\r\nx", Fault::kTooLarge, 200, ""},
      {"chunked over length", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n"
                              "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
       Fault::kNone, 200, "abcde"},
      {"chunk without last", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
       Fault::kBrokenChunk, 200, ""},
      {"chunk past the data", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffff\r\nabc\r\n0\r\n",
       Fault::kBrokenChunk, 200, ""},
      {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n",
       Fault::kBrokenChunk, 200, ""},
  };
  for (const Case& c : cases) {
    // Must be a named vector that outlives the call, as the body is read from it afterwards.
    std::vector<uint8_t> received = bytes(c.reply);
    HttpReply reply;
    EXPECT_EQ(HttpReply::parse(received, reply), c.fault) << c.what;
    EXPECT_EQ(reply.status, c.status) << c.what;
    // Offset and length are filled in on success alone, so the body is not compared for the faulty
    // rows.
    if (c.fault == Fault::kNone) {
      EXPECT_EQ(std::string(received.begin() + reply.body, received.begin() + reply.body + reply.length), c.body)
          << c.what;
    }
  }
}

// Covers quotes, a blank after the equals sign, lower and upper case, and lines without a file
// name, which must leave the name empty rather than cause a fault.
TEST(HttpReply, ContentDispositionName) {
  struct Case {
    const char* line;
    const char* name;
  } const cases[] = {
      {"Content-Disposition: attachment; filename=\"Quillora3_3.1.2.9.exe\"", "Quillora3_3.1.2.9.exe"},
      {"content-disposition: attachment; FILENAME= Quillora.msi ", "Quillora.msi"},
      {"Content-Disposition: attachment", ""},
      {"Content-Disposition: inline", ""},
  };
  for (const Case& c : cases) {
    // The line under test sits between a valid status and a valid length, so that parse gets
    // through to kNone.
    std::vector<uint8_t> received = bytes(std::string("HTTP/1.1 200 OK\r\n") + c.line + "\r\nContent-Length: 1\r\n\r\nx");
    HttpReply reply;
    EXPECT_EQ(HttpReply::parse(received, reply), Fault::kNone) << c.line;
    EXPECT_EQ(reply.dispositionName, c.name) << c.line;
  }
}

// The response is well formed apart from its size, so the limit is the one reason to refuse it.
TEST(HttpReply, HeaderBeyondItsLimitIsRefused) {
  // The filler alone is kMaxHeader bytes long, which puts the blank line beyond the range that is
  // searched; the whole buffer is longer than the limit too, hence kTooLarge and not
  // kBrokenPacket.
  std::string reply = "HTTP/1.1 200 OK\r\nX: " + std::string(HttpReply::kMaxHeader, 'a') + "\r\nContent-Length: 1\r\n\r\nx";
  std::vector<uint8_t> received = bytes(reply);
  HttpReply out;
  EXPECT_EQ(HttpReply::parse(received, out), Fault::kTooLarge);
}

}  // namespace
}  // namespace quillora::update
