// The library's COM server under Wine: its class objects, its lock count, its type
// library as a client walks it, and registration with its install variants and rollback.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "devicelib/com/ComIds.h"
#include "devicelib/com/ComRegistry.h"
#include "devicelib/exports/ComTestSupport.h"

namespace qm8_hid_library {
namespace {

// Loads the library once and calls its entry points directly through library_. Nothing is
// registered here: a test that needs the registry entries makes them itself, and the teardown
// removes what is still registered.
class ComServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitialize(nullptr);
    library_ = LoadComLibrary();
  }
  static void TearDownTestSuite() {
    if (library_.module) library_.unregisterServer();
    CoUninitialize();
  }
  void SetUp() override { ASSERT_NE(library_.module, nullptr) << "sim\\MvtdQm802_x86.dll beside the test"; }

  static ComLibraryEntries library_;
};

ComLibraryEntries ComServer::library_;

// Asks the entry point itself, so no registration is needed. Each of the nine classes must give a
// factory.
TEST_F(ComServer, GivesFactoriesForItsClassesAndTheProxyStubAndRefusesOthers) {
  const CLSID* classes[] = {&CLSID_Qm80Device,        &CLSID_TouchPoint,     &CLSID_TouchGesture,
                            &CLSID_VersionInfo,       &CLSID_Qm80DevEnumerator, &CLSID_Qm80DeviceData,
                            &CLSID_TouchRangeF,       &CLSID_TouchRangeI,    &CLSID_DevicePacket};
  for (const CLSID* clsid : classes) {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(library_.getClassObject(*clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK)
        << GuidText(*clsid).c_str();
    if (factory) factory->Release();
  }
  // DllGetClassObject asks the proxy/stub code before the module, which is how this class id gives
  // an IPSFactoryBuffer, not a class factory.
  IPSFactoryBuffer* proxyStub = nullptr;
  EXPECT_EQ(library_.getClassObject(kProxyStubClsid, IID_IPSFactoryBuffer, reinterpret_cast<void**>(&proxyStub)),
            S_OK);
  if (proxyStub) proxyStub->Release();
  // Starts non-null, so the check below shows that a refusal also clears the caller's pointer.
  void* other = reinterpret_cast<void*>(1);
  // An interface id serves as a class id that the library does not know.
  EXPECT_EQ(library_.getClassObject(IID_IDispatch, IID_IClassFactory, &other), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(other, nullptr);
}

// The control's factory makes the control, also aggregated (asked for IUnknown only).
TEST_F(ComServer, ControlFactoryMakesTheControl) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(library_.getClassObject(CLSID_Qm80Device, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IQm80Device* control = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IQm80Device, reinterpret_cast<void**>(&control)), S_OK);
  LONG version = 0;
  EXPECT_EQ(control->GetVersion(&version), S_OK);
  // The version is answered by a new control on which no device has been opened.
  EXPECT_EQ(version, 0x2200);
  control->Release();
  IUnknown* outer = reinterpret_cast<IUnknown*>(control);  // never called: the request is refused first
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(factory->CreateInstance(outer, IID_IQm80Device, reinterpret_cast<void**>(&object)), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  factory->Release();
  // The control and the factory are both released. An object left over by the refused request
  // would hold a lock and turn this into S_FALSE.
  EXPECT_EQ(library_.canUnloadNow(), S_OK);
}

TEST_F(ComServer, StaysLoadedWhileAnObjectOrAServerLockLives) {
  EXPECT_EQ(library_.canUnloadNow(), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(library_.getClassObject(CLSID_TouchPoint, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IUnknown* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  EXPECT_EQ(library_.canUnloadNow(), S_FALSE);
  object->Release();
  // The factory is still held, yet the answer is S_OK: objects and server locks keep the library
  // loaded, a class factory alone does not.
  EXPECT_EQ(library_.canUnloadNow(), S_OK);
  factory->LockServer(TRUE);
  EXPECT_EQ(library_.canUnloadNow(), S_FALSE);
  factory->LockServer(FALSE);
  EXPECT_EQ(library_.canUnloadNow(), S_OK);
  factory->Release();
}

// An aggregating client gets the inner unknown, and only that.
TEST_F(ComServer, ObjectsCanBeAggregated) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(library_.getClassObject(CLSID_TouchRangeI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  // A minimal controlling object. It answers IUnknown itself and passes other requests to the
  // inner object. It lives on the stack, so Release only counts down and does not delete.
  struct Outer : IUnknown {
    IUnknown* inner = nullptr;
    LONG references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
      if (IsEqualIID(riid, IID_IUnknown)) {
        *object = this;
        AddRef();
        return S_OK;
      }
      return inner->QueryInterface(riid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
  } outer;
  void* refused = nullptr;
  EXPECT_EQ(factory->CreateInstance(&outer, IID_ITouchRangeI, &refused), CLASS_E_NOAGGREGATION);
  // IUnknown is the one interface an aggregating client may ask for at creation. The pointer it
  // gets is the inner object's own unknown, which counts apart from the outer object and is
  // released separately below.
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
  ITouchRangeI* range = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_ITouchRangeI, reinterpret_cast<void**>(&range)), S_OK);
  // The count starts at 1 for the outer object itself, and the reference held by range makes it 2.
  EXPECT_EQ(outer.references, 2) << "the inner object's interfaces count on the outer one";
  IUnknown* controlling = nullptr;
  range->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&controlling));
  // COM identity: asking an inner interface for IUnknown must lead back to the outer object, not
  // to the inner one.
  EXPECT_EQ(controlling, static_cast<IUnknown*>(&outer));
  controlling->Release();
  // This release counts on the outer object. The inner object goes away only with the release of
  // its own unknown, so that one comes last.
  range->Release();
  outer.inner->Release();
  EXPECT_EQ(library_.canUnloadNow(), S_OK);
  factory->Release();
}

// The type library as a client sees it, written out and compared with the table in
// MvtdQm802.typelib.txt.
std::string TypeText(ITypeInfo* info, const TYPEDESC& type) {
  switch (type.vt) {
    case VT_I2: return "SHORT";
    case VT_I4: return "LONG";
    case VT_R4: return "FLOAT";
    case VT_BSTR: return "BSTR";
    case VT_BOOL: return "VARIANT_BOOL";
    case VT_VARIANT: return "VARIANT";
    case VT_HRESULT: return "HRESULT";
    case VT_VOID: return "void";
    case VT_INT: return "INT";
    // Writes the type pointed to, then one star for each level, so a pointer to a BSTR gives BSTR*
    // and a pointer to a pointer to an interface gives its name and two stars.
    case VT_PTR: return TypeText(info, *type.lptdesc) + "*";
    // An interface or enum is held only as a reference, so its name is fetched from the type
    // information it leads to. A reference that cannot be followed is written as a question mark.
    case VT_USERDEFINED: {
      ITypeInfo* referenced = nullptr;
      std::string name = "?";
      if (SUCCEEDED(info->GetRefTypeInfo(type.hreftype, &referenced))) {
        BSTR text = nullptr;
        referenced->GetDocumentation(MEMBERID_NIL, &text, nullptr, nullptr, nullptr);
        name.assign(text, text + SysStringLen(text));
        SysFreeString(text);
        referenced->Release();
      }
      return name;
    }
    // A type without a case is written by its number, such as vt19, so it still shows up in the
    // comparison.
    default: return "vt" + std::to_string(type.vt);
  }
}

// Converts each character on its own, so only ASCII text comes through unchanged.
std::string NarrowText(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string Narrow(BSTR text) { return text ? std::string(text, text + SysStringLen(text)) : std::string(); }

// Returns the member's name and, if help is not null, stores its help text there. Either BSTR may
// be null: Narrow turns null into an empty text and SysFreeString accepts it.
std::string Documentation(ITypeInfo* info, MEMBERID id, std::string* help) {
  BSTR name = nullptr;
  BSTR doc = nullptr;
  info->GetDocumentation(id, &name, &doc, nullptr, nullptr);
  std::string result = Narrow(name);
  if (help) *help = Narrow(doc);
  SysFreeString(name);
  SysFreeString(doc);
  return result;
}

// Puts a space before each word, so the result can follow a name directly and is empty when none
// of the flags is set. The words come in the order of the table, not of the bits: dual with
// oleautomation gives " dual oleautomation".
std::string FlagsText(WORD flags) {
  const std::pair<WORD, const char*> names[] = {
      {TYPEFLAG_FAPPOBJECT, "appobject"}, {TYPEFLAG_FCANCREATE, "cancreate"},   {TYPEFLAG_FHIDDEN, "hidden"},
      {TYPEFLAG_FCONTROL, "control"},     {TYPEFLAG_FDUAL, "dual"},             {TYPEFLAG_FNONEXTENSIBLE, "nonextensible"},
      {TYPEFLAG_FOLEAUTOMATION, "oleautomation"}, {TYPEFLAG_FDISPATCHABLE, "dispatchable"}};
  std::string text;
  for (const auto& name : names) {
    if (flags & name.first) text += std::string(" ") + name.second;
  }
  return text;
}

// Writes one line for each function: member id, vtable slot if it has one, kind, return type,
// name, parameters and help text. A function whose description cannot be read is left out, which
// the comparison shows as a missing line.
void WriteFunctions(ITypeInfo* info, const TYPEATTR& attributes, std::ostringstream& out) {
  for (UINT i = 0; i < attributes.cFuncs; ++i) {
    FUNCDESC* function = nullptr;
    if (FAILED(info->GetFuncDesc(i, &function))) continue;
    BSTR names[16] = {};
    UINT count = 0;
    // The first name is the function's own and the parameters' names follow, so parameter p is
    // found at p + 1. If fewer names come back than there are parameters, the rest are written as
    // question marks.
    info->GetNames(function->memid, names, 16, &count);
    std::string help;
    Documentation(info, function->memid, &help);
    const char* kind = function->invkind == INVOKE_PROPERTYGET   ? "propget "
                       : function->invkind == INVOKE_PROPERTYPUT ? "propput "
                                                                 : "";
    out << "  " << function->memid << " ";
    // oVft is an offset in bytes, so dividing by the pointer size gives the slot: with pointers of
    // 4 bytes, offset 28 is slot 7.
    if (function->funckind == FUNC_PUREVIRTUAL) out << "slot " << function->oVft / static_cast<SHORT>(sizeof(void*)) << " ";
    out << kind << TypeText(info, function->elemdescFunc.tdesc) << " "
        << Narrow(names[0]) << "(";
    for (SHORT p = 0; p < function->cParams; ++p) {
      const ELEMDESC& parameter = function->lprgelemdescParam[p];
      USHORT flags = parameter.paramdesc.wParamFlags;
      out << (p ? ", " : "") << ((flags & PARAMFLAG_FIN) ? "in " : "") << ((flags & PARAMFLAG_FOUT) ? "out " : "")
          << ((flags & PARAMFLAG_FRETVAL) ? "retval " : "") << TypeText(info, parameter.tdesc) << " "
          << (static_cast<UINT>(p + 1) < count ? Narrow(names[p + 1]) : std::string("?"));
    }
    out << ") \"" << help << "\"\n";
    // The caller owns the names GetNames filled in, so each is freed here.
    for (UINT n = 0; n < count; ++n) SysFreeString(names[n]);
    info->ReleaseFuncDesc(function);
  }
}

// Turns the whole library into one text: a line for the library, then each type in index order
// with a body that depends on its kind. Enums list their constants, classes their interfaces, and
// the remaining kinds their functions. One string comparison can then cover names, ids, flags,
// slots and signatures together.
std::string LibraryText(ITypeLib* library) {
  std::ostringstream out;
  TLIBATTR* libraryAttributes = nullptr;
  library->GetLibAttr(&libraryAttributes);
  BSTR name = nullptr;
  BSTR help = nullptr;
  // Index -1 asks for the name and help text of the library itself, not of one of its types.
  library->GetDocumentation(-1, &name, &help, nullptr, nullptr);
  out << "library " << Narrow(name) << " " << NarrowText(GuidText(libraryAttributes->guid)) << " "
      << libraryAttributes->wMajorVerNum << "." << libraryAttributes->wMinorVerNum << " lcid "
      << libraryAttributes->lcid << " \"" << Narrow(help) << "\"\n";
  SysFreeString(name);
  SysFreeString(help);
  library->ReleaseTLibAttr(libraryAttributes);
  for (UINT index = 0; index < library->GetTypeInfoCount(); ++index) {
    ITypeInfo* info = nullptr;
    if (FAILED(library->GetTypeInfo(index, &info))) continue;
    TYPEATTR* attributes = nullptr;
    info->GetTypeAttr(&attributes);
    std::string typeHelp;
    std::string typeName = Documentation(info, MEMBERID_NIL, &typeHelp);
    // Indexed by the TYPEKIND value, so the order must stay that of the enumeration, from
    // TKIND_ENUM at 0 to TKIND_UNION at 7.
    const char* kinds[] = {"enum", "record", "module", "interface", "dispinterface", "coclass", "alias", "union"};
    out << "\n" << kinds[attributes->typekind] << " " << typeName;
    if (attributes->typekind != TKIND_ENUM) out << " " << NarrowText(GuidText(attributes->guid));
    out << FlagsText(attributes->wTypeFlags) << " \"" << typeHelp << "\"\n";
    if (attributes->typekind == TKIND_ENUM) {
      for (UINT v = 0; v < attributes->cVars; ++v) {
        VARDESC* variable = nullptr;
        info->GetVarDesc(v, &variable);
        out << "  " << Documentation(info, variable->memid, nullptr) << " = " << V_I4(variable->lpvarValue) << "\n";
        info->ReleaseVarDesc(variable);
      }
    } else if (attributes->typekind == TKIND_COCLASS) {
      for (UINT t = 0; t < attributes->cImplTypes; ++t) {
        HREFTYPE reference = 0;
        INT flags = 0;
        ITypeInfo* implemented = nullptr;
        info->GetRefTypeOfImplType(t, &reference);
        // The flags tell the class's default interface from the others, and the interfaces it
        // calls as an event source from those it implements.
        info->GetImplTypeFlags(t, &flags);
        info->GetRefTypeInfo(reference, &implemented);
        out << "  " << Documentation(implemented, MEMBERID_NIL, nullptr)
            << ((flags & IMPLTYPEFLAG_FDEFAULT) ? " default" : "") << ((flags & IMPLTYPEFLAG_FSOURCE) ? " source" : "")
            << "\n";
        implemented->Release();
      }
    } else if (attributes->typekind == TKIND_DISPATCH && (attributes->wTypeFlags & TYPEFLAG_FDUAL)) {
      // The dual interface's own vtable part carries the members in their order.
      HREFTYPE reference = 0;
      ITypeInfo* vtable = nullptr;
      // Index -1 leads from a dual dispinterface to its partner vtable interface, whose functions
      // have slots.
      if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &reference)) &&
          SUCCEEDED(info->GetRefTypeInfo(reference, &vtable))) {
        TYPEATTR* vtableAttributes = nullptr;
        vtable->GetTypeAttr(&vtableAttributes);
        out << "  vtable" << FlagsText(vtableAttributes->wTypeFlags) << "\n";
        WriteFunctions(vtable, *vtableAttributes, out);
        vtable->ReleaseTypeAttr(vtableAttributes);
        vtable->Release();
      }
    } else {
      WriteFunctions(info, *attributes, out);
    }
    info->ReleaseTypeAttr(attributes);
    info->Release();
  }
  return out.str();
}

// Loads the type library by its id and version 1.0 from the registry, so the server has to be
// registered first. It stays registered afterwards; the rollback test starts by removing it.
TEST_F(ComServer, RegisteredTypeLibraryHoldsTheInterfacesClassesAndConstants) {
  ASSERT_EQ(library_.registerServer(), S_OK);
  ITypeLib* library = nullptr;
  ASSERT_EQ(LoadRegTypeLib(LIBID_MvtdQm802Lib, 1, 0, LOCALE_NEUTRAL, &library), S_OK);
  TLIBATTR* attributes = nullptr;
  library->GetLibAttr(&attributes);
  EXPECT_EQ(attributes->syskind, kTypeLibSysKind);
  library->ReleaseTLibAttr(attributes);
  std::string text = LibraryText(library);
  library->Release();
  // Written before the comparison, so after a mismatch the real walk can be compared with the
  // expected file. Binary mode keeps the line ends as they are, so the expected file needs bare
  // newlines too.
  std::ofstream("MvtdQm802.typelib.out.txt", std::ios::binary) << text;
  std::ifstream expectedFile("MvtdQm802.typelib.txt", std::ios::binary);
  ASSERT_TRUE(expectedFile) << "MvtdQm802.typelib.txt beside the test";
  std::stringstream expected;
  expected << expectedFile.rdbuf();
  EXPECT_EQ(text, expected.str()) << "the walk is in MvtdQm802.typelib.out.txt";
}

// A step of the registration fails: the install returns its error and leaves no key of
// the library behind. (Wine does not enforce registry access lists, so the failing step
// is a key under a volatile one the test made, which the registry refuses.)
TEST_F(ComServer, FailedInstallRollsBack) {
  // Removes what an earlier test left registered. Otherwise the key made below could already exist
  // as an ordinary one, and the install would not fail.
  ASSERT_EQ(library_.unregisterServer(), S_OK);
  HKEY key = nullptr;
  // Makes the versioned name of one class a volatile key. When the install tries to put an
  // ordinary key under it, the registry answers ERROR_CHILD_MUST_BE_VOLATILE.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"MvtdQm80.VersionInfo.1", 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Closing the handle does not delete the key, which is still there when the install runs.
  RegCloseKey(key);

  HRESULT result = library_.install(TRUE, nullptr);
  // DllInstall unregisters after a failure but returns the error of the registration, not the
  // result of the removal.
  EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE));
  const std::wstring ours[] = {L"MvtdQm80.Qm80Device.1",
                               L"MvtdQm80.TouchPoint",
                               L"MvtdQm80.VersionInfo.1",
                               L"CLSID\\" + GuidText(CLSID_Qm80Device),
                               L"CLSID\\" + GuidText(CLSID_TouchGesture),
                               L"CLSID\\" + GuidText(CLSID_DevicePacket),
                               L"AppID\\" + GuidText(kAppId),
                               L"AppID\\MvtdQm80.DLL",
                               L"TypeLib\\" + GuidText(LIBID_MvtdQm802Lib),
                               L"Interface\\" + GuidText(IID_ITouchPoint)};
  // The list includes the volatile key made above, so the rollback has to remove that one as well.
  for (const std::wstring& path : ours) EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, path)) << NarrowText(path);
}

// Spells out the path below Software\Classes, so it can be looked up under the machine or the user
// root. HKEY_CLASSES_ROOT merges the two and would not show where a key was written.
std::wstring ClassKey(const CLSID& clsid) { return L"Software\\Classes\\CLSID\\" + GuidText(clsid); }

// Last in the file: the per-user flag stays on for the life of the process.
// Null and "user2" register machine-wide, "USER" for the current user only. Under Wine
// the user's classes are written but not used for activation, and the user's type
// library registration goes where the machine's goes, so neither can be checked here.
TEST_F(ComServer, InstallRegistersMachineWideOrForTheUser) {
  const std::wstring key = ClassKey(CLSID_TouchPoint) + L"\\InprocServer32";
  // DllInstall compares five characters, which takes in the end of "user". The fifth character of
  // "user2" is the 2, so it does not match. The cast gives both list elements the same type, which
  // the loop needs.
  for (const wchar_t* commandLine : {static_cast<const wchar_t*>(nullptr), L"user2"}) {
    ASSERT_EQ(library_.install(TRUE, commandLine), S_OK);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, key));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key));
    ASSERT_EQ(library_.install(FALSE, commandLine), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key));
  }
  // Upper case matches too, because the comparison ignores case.
  ASSERT_EQ(library_.install(TRUE, L"USER"), S_OK);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\MvtdQm80.Qm80Device\\CurVer"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\AppID\\" + GuidText(kAppId)));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER,
                        L"Software\\Classes\\Interface\\" + GuidText(IID_ITouchPoint) + L"\\ProxyStubClsid32"));
  // The loop ended with the machine's key removed, so a key found here could only come from the
  // install for the user.
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key));
  // The removal has to reach the class, program name, AppID and interface keys under the user's
  // root, which the checks below look up one by one.
  ASSERT_EQ(library_.install(FALSE, L"user"), S_OK);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\MvtdQm80.Qm80Device"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\AppID\\" + GuidText(kAppId)));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\Interface\\" + GuidText(IID_ITouchPoint)));
}

}  // namespace
}  // namespace qm8_hid_library
