// The encoder factory through a test catalogue of recording encoders, through the
// recorder's own catalogue, and registered in the process as the sink writer finds it.
#include "platform_windows/mp4record/RecordClassFactory.h"

#include <gtest/gtest.h>
#include <codecapi.h>
#include <mferror.h>

#include <memory>
#include <string>
#include <vector>

#include "platform_windows/mp4record/EncoderTransform.h"
#include "platform_windows/mp4record/LocalEncoderRegistration.h"
#include "platform_windows/mp4record/TransformActivate.h"

namespace quillora::record {
namespace {

const GUID kRateControlMode = {STATIC_CODECAPI_AVEncCommonRateControlMode};
const GUID kCommonQuality = {STATIC_CODECAPI_AVEncCommonQuality};
const MFT_REGISTER_TYPE_INFO kRgb32 = {MFMediaType_Video, MFVideoFormat_RGB32};
const MFT_REGISTER_TYPE_INFO kH264 = {MFMediaType_Video, MFVideoFormat_H264};
const MFT_REGISTER_TYPE_INFO kFloat = {MFMediaType_Audio, MFAudioFormat_Float};
const MFT_REGISTER_TYPE_INFO kAac = {MFMediaType_Audio, MFAudioFormat_AAC};

// What the fake encoders and the catalogue saw.
struct Log {
  // Catalogue and encoder calls in the order they happened, such as "list video h264", "a mode=3",
  // "a quality=50". Tests compare the whole list, so an extra, absent or reordered call fails.
  std::vector<std::string> calls;
  // Counts encoders and activation objects together. It must be back at 0 at the end of a test, or
  // a reference was leaked.
  int alive = 0;
};

// An encoder that records the ICodecAPI values it is given; with codecApi false it has no
// ICodecAPI at all.
class RecordingEncoder final : public EncoderTransform {
 public:
  RecordingEncoder(Log& log, std::string name, bool codecApi) : log_(log), name_(std::move(name)), codecApi_(codecApi) {
    ++log_.alive;
  }
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    // The refusal has to come before the base class is asked, because this class does implement
    // SetValue. It lets a test check that the factory still hands out an encoder it cannot tune.
    if (riid == IID_ICodecAPI && !codecApi_) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return EncoderTransform::QueryInterface(riid, object);
  }
  STDMETHODIMP SetValue(const GUID* api, VARIANT* value) override {
    // The value is logged before the base class handles it, so a call shows up whatever the base
    // returns. The text starts with the encoder's name, which tells the entries of a catalogue
    // apart.
    const char* what = *api == kRateControlMode ? "mode" : *api == kCommonQuality ? "quality" : "other";
    log_.calls.push_back(name_ + " " + what + "=" + std::to_string(value->ulVal));
    return EncoderTransform::SetValue(api, value);
  }

 protected:
  ~RecordingEncoder() override { --log_.alive; }
  // The overrides from here to encode are the least the base class needs: no media types are
  // offered and no data is produced, as the tests only create, tune and release this encoder.
  HRESULT inputType(DWORD, IMFMediaType**) override { return MF_E_NO_MORE_TYPES; }
  HRESULT outputType(DWORD, IMFMediaType**) override { return MF_E_NO_MORE_TYPES; }
  HRESULT checkInput(IMFMediaType*) override { return S_OK; }
  HRESULT checkOutput(IMFMediaType*) override { return S_OK; }
  bool start() override { return true; }
  void stop() override {}
  HRESULT encode(const uint8_t*, DWORD, LONGLONG, bool, LONGLONG) override { return S_OK; }
  // Names exactly the two properties the factory sets.
  bool knowsApi(const GUID& api) const override { return api == kRateControlMode || api == kCommonQuality; }

 private:
  Log& log_;
  std::string name_;
  bool codecApi_;
};

// One entry of the test catalogue: an encoder, or an activation that fails.
struct Entry {
  std::string name;
  HRESULT activation = S_OK;
  bool codecApi = true;
};

// Builds fresh activation objects on each call, one per entry, as the factory expects to own what
// it gets. The log is held by reference and must outlive the catalogue, its activation objects and
// its encoders.
class TestCatalog final : public EncoderCatalog {
 public:
  TestCatalog(Log& log, std::vector<Entry> entries, HRESULT listResult = S_OK)
      : log_(log), entries_(std::move(entries)), listResult_(listResult) {}
  HRESULT list(REFGUID category, const MFT_REGISTER_TYPE_INFO& output, IMFActivate*** activates,
               UINT32* count) override {
    // Logged before the failure check, so a listing that fails or is empty still leaves its line
    // in the calls.
    log_.calls.push_back(std::string("list ") + (category == MFT_CATEGORY_VIDEO_ENCODER ? "video" : "audio") +
                         (output.guidSubtype == MFVideoFormat_H264  ? " h264"
                          : output.guidSubtype == MFAudioFormat_AAC ? " aac"
                                                                    : " other"));
    *activates = nullptr;
    *count = 0;
    // With no entries and the default result this reports success with a null array and a count of
    // 0, the case the factory has to turn into its own error.
    if (FAILED(listResult_) || entries_.empty()) return listResult_;
    *activates = static_cast<IMFActivate**>(CoTaskMemAlloc(sizeof(IMFActivate*) * entries_.size()));
    for (const Entry& entry : entries_) {
      // A local name for the log lets the lambdas capture it without capturing the catalogue, so
      // an activation object may outlive the catalogue that listed it.
      Log& log = log_;
      ++log_.alive;  // the activation object, until its maker goes with it
      // The pointer is null, yet a shared_ptr with a deleter still runs it when its last copy
      // goes. Copies of the maker share the token, so alive drops once per entry however often the
      // maker is copied. For one entry the count goes to 1 here, to 2 when the encoder is made,
      // and back to 1 when the activation object is released.
      auto token = std::shared_ptr<void>(nullptr, [&log](void*) { --log.alive; });
      (*activates)[(*count)++] = TransformActivate::create([entry, token, &log](IMFTransform** transform) {
        if (FAILED(entry.activation)) return entry.activation;
        *transform = new RecordingEncoder(log, entry.name, entry.codecApi);
        return S_OK;
      });
    }
    return S_OK;
  }

 private:
  Log& log_;
  std::vector<Entry> entries_;
  HRESULT listResult_;
};

class FactoryTest : public ::testing::Test {
 protected:
  // Each test has its own Media Foundation startup, matched by the shutdown in TearDown. COM
  // objects have to be released inside the test body, before that shutdown.
  void SetUp() override { ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_FULL), S_OK); }
  void TearDown() override { MFShutdown(); }
  Log log_;
};

TEST_F(FactoryTest, AnswersItsInterfacesAndGoesWithItsLastReference) {
  auto catalog = std::make_shared<TestCatalog>(log_, std::vector<Entry>{});
  // After the move below, the factory is the catalogue's only owner, so this weak pointer expires
  // at the moment the factory is destroyed. That makes deletion visible without touching a deleted
  // object.
  std::weak_ptr<EncoderCatalog> held = catalog;
  auto* factory = new RecordClassFactory(kRgb32, kH264, std::move(catalog));
  EXPECT_TRUE(factory->isVideo());
  EXPECT_EQ(factory->QueryInterface(IID_IClassFactory, nullptr), E_POINTER);
  struct Case {
    const char* what;
    const IID& iid;
    HRESULT expected;
  };
  const Case cases[] = {{"IUnknown", IID_IUnknown, S_OK},
                        {"IClassFactory", IID_IClassFactory, S_OK},
                        {"IMFTransform", IID_IMFTransform, E_NOINTERFACE},
                        {"IMFActivate", IID_IMFActivate, E_NOINTERFACE}};
  // Follows the expected count: 1 from construction, then one more for each successful
  // QueryInterface, which makes 3 after the loop.
  ULONG references = 1;
  for (const Case& c : cases) {
    // Starting from a non-null value proves that a refusal writes null rather than leaving the
    // pointer as it was.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->QueryInterface(c.iid, &object), c.expected) << c.what;
    if (c.expected == S_OK) {
      EXPECT_EQ(object, static_cast<IClassFactory*>(factory)) << c.what;
      ++references;
    } else {
      EXPECT_EQ(object, nullptr) << c.what;
    }
  }
  EXPECT_EQ(factory->AddRef(), references + 1);
  // AddRef has just raised the count to 4, so these releases return 3, 2 and 1, with the factory
  // alive after each. The release after the loop returns 0 and deletes it.
  for (ULONG left = references; left > 0; --left) {
    EXPECT_EQ(factory->Release(), left);
    EXPECT_FALSE(held.expired()) << "alive with " << left << " references";
  }
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_TRUE(held.expired()) << "deleted at its last release";
}

TEST_F(FactoryTest, LockServerChangesTheProcessWideCount) {
  // A null catalogue is enough here, as only CreateInstance uses it.
  auto* a = new RecordClassFactory(kRgb32, kH264, nullptr);
  auto* b = new RecordClassFactory(kFloat, kAac, nullptr);
  EXPECT_FALSE(b->isVideo());
  // Compared as a difference, since the count belongs to the process and need not start at 0.
  const LONG before = RecordClassFactory::lockCount();
  EXPECT_EQ(a->LockServer(TRUE), S_OK);
  // The second lock goes through another factory; a count kept per object would not reach before +
  // 2.
  EXPECT_EQ(b->LockServer(TRUE), S_OK);
  EXPECT_EQ(RecordClassFactory::lockCount(), before + 2);
  EXPECT_EQ(a->LockServer(FALSE), S_OK);
  EXPECT_EQ(RecordClassFactory::lockCount(), before + 1);
  b->LockServer(FALSE);
  EXPECT_EQ(RecordClassFactory::lockCount(), before);
  a->Release();
  b->Release();
}

// What CreateInstance gives and asks for, with catalogues of every shape.
TEST_F(FactoryTest, CreateInstanceHandsOutTheFirstEncoderOfTheCatalogue) {
  // A made-up address that must not be dereferenced. It works because CreateInstance only compares
  // outer with null.
  IUnknown* outer = reinterpret_cast<IUnknown*>(static_cast<uintptr_t>(0x1000));
  // Each case gives the catalogue's contents and result, the arguments of the call, and both the
  // HRESULT and the exact calls expected.
  struct Case {
    const char* what;
    bool video;
    std::vector<Entry> entries;
    HRESULT listResult;
    IUnknown* outer;
    const IID* iid;
    UINT32 quality;
    HRESULT expected;
    std::vector<std::string> calls;
  };
  // The expected calls show how far each request got. Refused aggregation leaves none, because the
  // catalogue is not asked. A failed first activation shows that "b" is not tried. The audio
  // encoder does offer ICodecAPI, yet gets no values. An unsupported interface is noticed only
  // after tuning, so mode and quality are still logged before E_NOINTERFACE.
  const Case cases[] = {
      {"aggregation asked", true, {{"a"}}, S_OK, outer, &IID_IMFTransform, 50, E_NOINTERFACE, {}},
      {"outer with IUnknown", true, {{"a"}}, S_OK, outer, &IID_IUnknown, 50, S_OK,
       {"list video h264", "a mode=3", "a quality=50"}},
      {"empty catalogue", true, {}, S_OK, nullptr, &IID_IMFTransform, 50, MF_E_TOPO_CODEC_NOT_FOUND, {"list video h264"}},
      {"catalogue fails", true, {}, E_ACCESSDENIED, nullptr, &IID_IMFTransform, 50, E_ACCESSDENIED, {"list video h264"}},
      {"first activation fails", true, {{"a", E_OUTOFMEMORY}, {"b"}}, S_OK, nullptr, &IID_IMFTransform, 50,
       E_OUTOFMEMORY, {"list video h264"}},
      {"first of two", true, {{"a"}, {"b"}}, S_OK, nullptr, &IID_IMFTransform, 50, S_OK,
       {"list video h264", "a mode=3", "a quality=50"}},
      {"quality 0 unchanged", true, {{"a"}}, S_OK, nullptr, &IID_IMFTransform, 0, S_OK,
       {"list video h264", "a mode=3", "a quality=0"}},
      {"quality 100 unchanged", true, {{"a"}}, S_OK, nullptr, &IID_IMFTransform, 100, S_OK,
       {"list video h264", "a mode=3", "a quality=100"}},
      {"no ICodecAPI", true, {{"a", S_OK, false}}, S_OK, nullptr, &IID_IMFTransform, 50, S_OK, {"list video h264"}},
      {"sound: no rate control", false, {{"a"}}, S_OK, nullptr, &IID_IMFTransform, 50, S_OK, {"list audio aac"}},
      {"interface the encoder lacks", true, {{"a"}}, S_OK, nullptr, &IID_IMFActivate, 50, E_NOINTERFACE,
       {"list video h264", "a mode=3", "a quality=50"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the calls and the count so that cases do not affect each other. The previous factory,
    // which refers to this log through its catalogue, has already been released.
    log_ = {};
    auto* factory = c.video ? new RecordClassFactory(kRgb32, kH264, std::make_shared<TestCatalog>(log_, c.entries, c.listResult), c.quality)
                            : new RecordClassFactory(kFloat, kAac, std::make_shared<TestCatalog>(log_, c.entries, c.listResult), c.quality);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(c.outer, *c.iid, &object), c.expected);
    EXPECT_EQ(log_.calls, c.calls);
    if (SUCCEEDED(c.expected)) {
      ASSERT_NE(object, nullptr);
      // With entries "a" and "b" the count reaches 3, two activation objects and one encoder, and
      // must be down to 1 when CreateInstance returns.
      EXPECT_EQ(log_.alive, 1) << "the encoder only; every catalogue entry released";
      static_cast<IUnknown*>(object)->Release();
    } else {
      EXPECT_EQ(object, nullptr);
    }
    // Checked while the factory still exists, which shows that it keeps no encoder or activation
    // object between calls.
    EXPECT_EQ(log_.alive, 0) << "nothing held";
    EXPECT_EQ(factory->Release(), 0u);
  }
}

// The recorder's own catalogue: openh264 behind H.264 with the quality set, vo-aacenc
// behind AAC, nothing for other outputs.
TEST_F(FactoryTest, TheOwnCatalogueGivesTheRecordersEncoders) {
  // 100 differs from the constructor's default of 50, so reading it back proves that the given
  // quality reached the encoder.
  auto* video = new RecordClassFactory(kRgb32, kH264, ownEncoderCatalog(), 100);
  IMFTransform* h264 = nullptr;
  ASSERT_EQ(video->CreateInstance(nullptr, IID_PPV_ARGS(&h264)), S_OK);
  ICodecAPI* codec = nullptr;
  ASSERT_EQ(h264->QueryInterface(IID_ICodecAPI, reinterpret_cast<void**>(&codec)), S_OK);
  VARIANT value;
  VariantInit(&value);
  EXPECT_EQ(codec->GetValue(&kCommonQuality, &value), S_OK);
  EXPECT_EQ(value.ulVal, 100u);
  EXPECT_EQ(codec->GetValue(&kRateControlMode, &value), S_OK);
  // 3 is the quality-based mode the factory sets before the quality.
  EXPECT_EQ(value.ulVal, 3u);
  codec->Release();
  IMFMediaType* type = nullptr;
  ASSERT_EQ(h264->GetOutputAvailableType(0, 0, &type), S_OK);
  GUID subtype = GUID_NULL;
  type->GetGUID(MF_MT_SUBTYPE, &subtype);
  EXPECT_TRUE(subtype == MFVideoFormat_H264);
  type->Release();
  h264->Release();
  video->Release();

  auto* audio = new RecordClassFactory(kFloat, kAac, ownEncoderCatalog());
  IMFTransform* aac = nullptr;
  ASSERT_EQ(audio->CreateInstance(nullptr, IID_PPV_ARGS(&aac)), S_OK);
  ASSERT_EQ(aac->GetOutputAvailableType(0, 0, &type), S_OK);
  type->GetGUID(MF_MT_SUBTYPE, &subtype);
  EXPECT_TRUE(subtype == MFAudioFormat_AAC);
  type->Release();
  aac->Release();
  audio->Release();

  // The major type is video, so the factory asks in the video category, and the subtype alone
  // leaves it without a match.
  auto* hevc = new RecordClassFactory(kRgb32, {MFMediaType_Video, MFVideoFormat_HEVC}, ownEncoderCatalog());
  IMFTransform* none = nullptr;
  EXPECT_EQ(hevc->CreateInstance(nullptr, IID_PPV_ARGS(&none)), MF_E_TOPO_CODEC_NOT_FOUND);
  EXPECT_EQ(none, nullptr);
  hevc->Release();
}

// Lists the transforms of a category by output type alone; the null input matches any input. The
// caller owns the array and a reference on each entry, and passes both to releaseAll. No match is
// still S_OK with a count of 0.
UINT32 enumerate(const GUID& category, UINT32 flags, const MFT_REGISTER_TYPE_INFO& output, IMFActivate*** found) {
  UINT32 count = 0;
  *found = nullptr;
  EXPECT_EQ(MFTEnumEx(category, flags, nullptr, &output, found, &count), S_OK);
  return count;
}

void releaseAll(IMFActivate** found, UINT32 count) {
  // The entries go first, as their pointers live in the array freed afterwards.
  for (UINT32 i = 0; i < count; ++i) found[i]->Release();
  CoTaskMemFree(found);
}

// Registered in the process: the sink writer's enumeration (SYNCMFT | LOCALMFT) finds
// both factories under their names and gets the encoders through them; after
// unregistering, nothing is left and the factories are gone.
TEST_F(FactoryTest, LocalRegistrationIsFoundAndLeavesNothingBehind) {
  Log log;
  auto catalog = std::make_shared<TestCatalog>(log, std::vector<Entry>{{"own"}});
  std::weak_ptr<EncoderCatalog> held = catalog;
  RecordClassFactory* video = nullptr;
  RecordClassFactory* audio = nullptr;
  ASSERT_EQ(registerVideoFactory(catalog, 75, &video), S_OK);
  // The test gives up its last strong reference here. From now on only the factories own the
  // catalogue, which is what the check on held at the end relies on.
  ASSERT_EQ(registerAudioFactory(std::move(catalog), &audio), S_OK);
  ASSERT_NE(video, nullptr);
  ASSERT_NE(audio, nullptr);

  struct Case {
    const char* what;
    const GUID& category;
    MFT_REGISTER_TYPE_INFO output;
    const wchar_t* name;
  };
  // Both factories share one catalogue, so the output type in each enumeration decides which of
  // them is found.
  const Case cases[] = {{"video", MFT_CATEGORY_VIDEO_ENCODER, kH264, kVideoFactoryName},
                        {"audio", MFT_CATEGORY_AUDIO_ENCODER, kAac, kAudioFactoryName}};
  const UINT32 local = MFT_ENUM_FLAG_SYNCMFT | MFT_ENUM_FLAG_LOCALMFT;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IMFActivate** found = nullptr;
    const UINT32 count = enumerate(c.category, local, c.output, &found);
    ASSERT_EQ(count, 1u);
    wchar_t name[64] = {};
    // Wine's activation object for a local registration carries no name (attribute not
    // found); where one is given it must be the registered name.
    if (SUCCEEDED(found[0]->GetString(MFT_FRIENDLY_NAME_Attribute, name, 64, nullptr))) {
      EXPECT_STREQ(name, c.name);
    }
    IMFTransform* transform = nullptr;
    // Activation is what leads to the factory's CreateInstance, and so to the logged calls.
    EXPECT_EQ(found[0]->ActivateObject(IID_PPV_ARGS(&transform)), S_OK);
    if (transform) transform->Release();
    // The activation object may keep the transform it made, so it is told to let go before its own
    // reference is released.
    found[0]->ShutdownObject();
    releaseAll(found, count);
    // Without LOCALMFT Wine lists no local registration.
    EXPECT_EQ(enumerate(c.category, MFT_ENUM_FLAG_SYNCMFT, c.output, &found), 0u);
    CoTaskMemFree(found);
  }
  // Four lines in all: enumerating adds none, and each activation lists the catalogue once. The 75
  // is the quality given at registration, and the audio encoder gets no values.
  const std::vector<std::string> expected = {"list video h264", "own mode=3", "own quality=75", "list audio aac"};
  EXPECT_EQ(log.calls, expected);

  EXPECT_EQ(unregisterFactory(video), S_OK);
  EXPECT_EQ(video, nullptr);
  EXPECT_EQ(unregisterFactory(audio), S_OK);
  // The first call has already let the audio factory go, so this one must succeed with nothing
  // left to unregister.
  EXPECT_EQ(unregisterFactory(audio), S_OK) << "a second stop leaves Wine's list alone";
  for (const Case& c : cases) {
    IMFActivate** found = nullptr;
    EXPECT_EQ(enumerate(c.category, local, c.output, &found), 0u) << c.what;
    CoTaskMemFree(found);
  }
  // held can expire only if the registration dropped its references too, since the factories were
  // the catalogue's last owners.
  EXPECT_TRUE(held.expired()) << "both factories deleted once the registration let them go";
  EXPECT_EQ(log.alive, 0);
}

}  // namespace
}  // namespace quillora::record
