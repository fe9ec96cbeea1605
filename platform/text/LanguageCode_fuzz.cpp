// Loads the language packs for an arbitrary language code (the profile value "Language",
// the input's bytes in pairs, low byte first), as the board does at every start. The
// code resolves to one of the packs there are or to none; the texts then come from that
// pack, or from English when it has none or none was found.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "os/FuzzSupport.h"
#include "platform/text/LanguagePackSource.h"
#include "platform/text/LanguageTable.h"

namespace {

class Packs : public quillora::LanguagePackSource {
 public:
  bool find(const CString& name, const BYTE*& data, UINT& size) const override {
    for (const auto& [packName, bytes] : kPacks) {
      if (name == CString(packName)) {
        data = reinterpret_cast<const BYTE*>(bytes);
        size = static_cast<UINT>(std::char_traits<char>::length(bytes));
        return true;
      }
    }
    return false;
  }
  std::vector<CString> names() const override {
    std::vector<CString> out;
    for (const auto& pack : kPacks) out.push_back(CString(pack.first));
    return out;
  }

  static constexpr std::pair<const wchar_t*, const char*> kPacks[] = {
      {L"EN_US", "Language=English\n[S]\nK=English\nOnly=English only\n"},
      {L"KO_KR", "Language=Korean\n[S]\nK=Korean\n"},
      {L"DE_DE", "Language=German\n[S]\nK=German\n"},
      {L"KOK_IN", "Language=Konkani\n[S]\nK=Konkani\n"},
  };
};

// The text of key K in each pack.
constexpr std::pair<const wchar_t*, const wchar_t*> kLanguages[] = {
    {L"EN_US", L"English"}, {L"KO_KR", L"Korean"}, {L"DE_DE", L"German"}, {L"KOK_IN", L"Konkani"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  quillora::os::Utf16String units;
  for (size_t at = 0; at + 2 <= size; at += 2) {
    units.push_back(static_cast<quillora::os::Utf16Char>(data[at] | (data[at + 1] << 8)));
  }
  const CString code(units);
  const Packs packs;
  const CString name = quillora::LanguageTable::resolve(packs, code);
  const BYTE* bytes = nullptr;
  UINT length = 0;
  check(name.IsEmpty() || packs.find(name, bytes, length));

  quillora::LanguageTable table;
  const BOOL found = table.load(packs, code, CString(L"de"), CString(L"DE"));
  check(found == (code.IsEmpty() ? TRUE : (name.IsEmpty() ? FALSE : TRUE)));
  CString text;
  table.lookup(u"S", text, CString(L"K"));
  const CString chosen = code.IsEmpty() ? CString(L"DE_DE") : name;
  const wchar_t* expected = L"English";
  for (const auto& [packName, language] : kLanguages) {
    if (chosen == CString(packName)) expected = language;
  }
  check(text == CString(expected));
  table.lookup(u"S", text, CString(L"Only"));
  check(text == CString(L"English only"));
  return 0;
}
