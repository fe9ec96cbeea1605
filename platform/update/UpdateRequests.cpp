/*
 * Builds, as plain strings, the two HTTP/1.1 requests of an update cycle: a form POST that reports
 * the running program, and a GET for one file. Both ask for an unencoded answer and a closed
 * connection, because the receiver takes the server's close as the end of the answer.
 */
#include "platform/update/UpdateRequests.h"

#include <cstdio>

namespace quillora::update {

std::string checkRequest(const std::string& host, const CheckFacts& facts) {
  char field[300];
  std::string body;
  std::snprintf(field, sizeof field, "ver=%d", facts.build);
  body += field;
  if (facts.patchNumber != 0) {
    std::snprintf(field, sizeof field, "&verp=%d", facts.patchNumber);
    body += field;
  } else {
    body += "&verp=";
  }
  body += "&ch=0";
  std::snprintf(field, sizeof field, "&td=%.1f", facts.utcOffsetHours);
  body += field;
  // The precision caps the text at 200 bytes, so that with its key it fits the 300-byte field; a
  // longer text is cut here but goes whole into the User-Agent line.
  std::snprintf(field, sizeof field, "&os=%.200s", facts.osText.c_str());
  body += field;
  std::snprintf(field, sizeof field, "&lang=%.200s", facts.language.c_str());
  body += field;

  std::string request = "POST /quillora_app/ HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: Quillora/3 (Windows; os=" +
                        facts.osText + ")\r\n" +
                        "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
                        "Accept: */*\r\n"
                        "Accept-Encoding: identity\r\n"
                        "Connection: Close\r\n"
                        "Content-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body;
  return request;
}

std::string downloadRequest(const std::string& host, const std::string& target, const std::string& osText) {
  return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: Quillora/3 (Windows; os=" + osText +
         ")\r\n"
         "Accept: application/octet-stream\r\n"
         "Accept-Encoding: identity\r\n"
         "Connection: Close\r\n\r\n";
}

}  // namespace quillora::update
