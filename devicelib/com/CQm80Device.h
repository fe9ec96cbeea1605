/*
 * Declares one COM object that is device client, event source and embeddable control at once.
 * Calls from the container or client enter through the COM interfaces and reach the sensor through
 * handle_; reports from the sensor come back through the ITPDPNotify methods. Both directions
 * share the cached mask, the preview rows and the reusable data objects. Create is the way in: it
 * runs FinalConstruct after the constructor, and without that step there is neither a handle nor a
 * data object.
 */
#pragma once
// The creatable control Qm80Device: a COM client's handle on one touch sensor. It owns one
// per-client device, turns what the sensor reports into the data objects and fires the
// events on both event connection points. It is invisible at run time; a container in
// design mode gets a small captioned box.
#include <memory>
#include <vector>

#include "devicelib/client/CMultimonSupport.h"
#include "devicelib/client/CQm80Handle.h"
#include "devicelib/client/CVkBitmap.h"
#include "devicelib/client/rules/LineAssembler.h"
#include "devicelib/client/rules/PreviewRows.h"
#include "devicelib/client/rules/ScreenArea.h"
#include "devicelib/client/rules/TouchTracker.h"
#include "devicelib/com/CConnectionPoint.h"
#include "devicelib/com/CDualObject.h"
#include "devicelib/com/ComIds.h"

namespace qm8_hid_library {

// Nearly all the bases bring their own IUnknown, so the three IUnknown methods are overridden here
// once for all of them. ITPDPNotify is for the device handle: the handle gets the object as its
// listener in the OpenDevice calls, and FindInterface offers no id for it.
class CQm80Device : public CDualObject<IQm80Device>,
                    public IPersistStreamInit,
                    public IOleControl,
                    public IOleObject,
                    public IOleInPlaceActiveObject,
                    public IViewObjectEx,
                    public IOleInPlaceObjectWindowless,
                    public ISupportErrorInfo,
                    public IConnectionPointContainer,
                    public IPersistStorage,
                    public ISpecifyPropertyPages,
                    public IQuickActivate,
                    public IDataObject,
                    public IProvideClassInfo2,
                    public ITPDPNotify {
 public:
  // The class factory's creation: construct, FinalConstruct, then ask for riid.
  static HRESULT Create(IUnknown* outer, REFIID riid, void** object);

  // The constructor converts both sizes with the resolution of the screen, so the size in HIMETRIC
  // varies: at 120 dpi they become 2201 by 508.
  static constexpr int32_t kNaturalWidth = 104;  // pixels
  static constexpr int32_t kNaturalHeight = 24;
  static constexpr uint32_t kPersistVersion = 0x0900;
  static constexpr size_t kPersistBytes = 20;
  // GetVersion returns this constant without asking a device.
  static constexpr LONG kVersion = 0x2200;

  // IUnknown for every interface of the object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return Controlling()->QueryInterface(riid, object);
  }
  // Forwarded to the controlling unknown, so that a reference taken through one interface holds
  // the whole object, including an outer object that aggregates it.
  ULONG STDMETHODCALLTYPE AddRef() override { return Controlling()->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return Controlling()->Release(); }

  // IQm80Device
  HRESULT STDMETHODCALLTYPE get_TargetMonitor(LONG* plMonitorIndex) override;
  HRESULT STDMETHODCALLTYPE put_TargetMonitor(LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_ExpirationTime(SHORT* pnExpireTime) override;
  HRESULT STDMETHODCALLTYPE put_ExpirationTime(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_FeasibleGestureMask(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_FeasibleGestureMask(LONG newVal) override;
  // The seven Report pairs differ only in the bit they pass to GetReport and PutReport. A new pair
  // needs a bit that no other pair uses.
  HRESULT STDMETHODCALLTYPE get_ReportMessage(VARIANT_BOOL* pVal) override {
    return GetReport(kReportMessageBit, pVal);
  }
  // Only VARIANT_TRUE switches a report on; other values switch it off.
  HRESULT STDMETHODCALLTYPE put_ReportMessage(VARIANT_BOOL v) override { return PutReport(kReportMessageBit, v); }
  HRESULT STDMETHODCALLTYPE get_ReportCommand(VARIANT_BOOL* pVal) override {
    return GetReport(kReportCommandBit, pVal);
  }
  HRESULT STDMETHODCALLTYPE put_ReportCommand(VARIANT_BOOL v) override { return PutReport(kReportCommandBit, v); }
  HRESULT STDMETHODCALLTYPE get_ReportView(VARIANT_BOOL* pVal) override { return GetReport(kReportViewBit, pVal); }
  HRESULT STDMETHODCALLTYPE put_ReportView(VARIANT_BOOL v) override { return PutReport(kReportViewBit, v); }
  HRESULT STDMETHODCALLTYPE get_ReportObject(VARIANT_BOOL* pVal) override { return GetReport(kReportObjectBit, pVal); }
  HRESULT STDMETHODCALLTYPE put_ReportObject(VARIANT_BOOL v) override { return PutReport(kReportObjectBit, v); }
  HRESULT STDMETHODCALLTYPE get_ReportTouchPoint(VARIANT_BOOL* pVal) override {
    return GetReport(kReportTouchPointBit, pVal);
  }
  HRESULT STDMETHODCALLTYPE put_ReportTouchPoint(VARIANT_BOOL v) override { return PutReport(kReportTouchPointBit, v); }
  HRESULT STDMETHODCALLTYPE get_ReportGesture(VARIANT_BOOL* pVal) override {
    return GetReport(kReportGestureBit, pVal);
  }
  HRESULT STDMETHODCALLTYPE put_ReportGesture(VARIANT_BOOL v) override { return PutReport(kReportGestureBit, v); }
  HRESULT STDMETHODCALLTYPE get_ReportDevice(VARIANT_BOOL* pVal) override { return GetReport(kReportDeviceBit, pVal); }
  HRESULT STDMETHODCALLTYPE put_ReportDevice(VARIANT_BOOL v) override { return PutReport(kReportDeviceBit, v); }
  HRESULT STDMETHODCALLTYPE GetVersion(LONG* lVersion) override;
  HRESULT STDMETHODCALLTYPE IsOpen(VARIANT_BOOL* pbOpen) override;
  // All three ways to open return S_OK even when no device opens, so the caller has to test pbOK.
  HRESULT STDMETHODCALLTYPE Open(VARIANT_BOOL* pbOK) override;
  HRESULT STDMETHODCALLTYPE OpenWithVIDPID(LONG nVID, LONG nPID, VARIANT_BOOL* pbOK) override;
  HRESULT STDMETHODCALLTYPE OpenWithDevPath(BSTR DevPath, VARIANT_BOOL* pbOK) override;
  // Shares its name with the Close of IOleObject; the parameter type alone tells them apart. A
  // plain int literal is ambiguous between VARIANT_BOOL and DWORD, so callers need a typed
  // argument such as VARIANT_TRUE.
  HRESULT STDMETHODCALLTYPE Close(VARIANT_BOOL bNotify) override;
  HRESULT STDMETHODCALLTYPE GetLastError(Qm80ErrorCode* plErrorCode) override;
  // plResult is set to -1 for an asynchronous call or 0 for a synchronous one before the handle is
  // asked, and keeps that value when the command cannot be passed on.
  HRESULT STDMETHODCALLTYPE SendCommand(BSTR sCmd, VARIANT_BOOL bASync, LONG lTimeout, LONG* plResult) override;
  HRESULT STDMETHODCALLTYPE EnableTouch(VARIANT_BOOL bEnable, VARIANT_BOOL bASync, LONG lTimeout,
                                        LONG* plResult) override;
  // lTimeout is part of the interface but has no effect here.
  HRESULT STDMETHODCALLTYPE EnableMouse(VARIANT_BOOL bEnable, VARIANT_BOOL bASync, LONG lTimeout,
                                        LONG* plResult) override;
  // Choosing a side-view mode also discards the preview rows gathered so far.
  HRESULT STDMETHODCALLTYPE SetCamMode(CameraMode Mode, VARIANT_BOOL bASync, LONG lTimeout, LONG* plResult) override;
  HRESULT STDMETHODCALLTYPE UseTopMostApplication(VARIANT_BOOL bUse) override;
  HRESULT STDMETHODCALLTYPE SetDeviceData(LONG dwId, LONG dwExtra) override;
  HRESULT STDMETHODCALLTYPE QueryFirmwareVersion(::Part part, VARIANT_BOOL* pbOK) override;
  // The pointer comes back with a reference that the caller must release.
  HRESULT STDMETHODCALLTYPE GetDevEnumerator(IQm80DevEnumerator** DevEnumerator) override;
  // Only stores the mode in the object; the call sends nothing to the sensor.
  HRESULT STDMETHODCALLTYPE SetTouchReportCoordinate(TouchCoordinate tc) override;

  // IPersist, IPersistStreamInit, IPersistStorage
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
  // One override serves both the stream and the storage interface. COM has it answer S_OK for
  // changed and S_FALSE for unchanged, so SUCCEEDED cannot tell the two apart.
  HRESULT STDMETHODCALLTYPE IsDirty() override;
  // InitNew, Load and Save exist once for a stream and once for a storage; the argument type
  // selects the overload.
  HRESULT STDMETHODCALLTYPE Load(LPSTREAM stream) override;
  HRESULT STDMETHODCALLTYPE Save(LPSTREAM stream, BOOL clearDirty) override;
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT STDMETHODCALLTYPE InitNew() override;
  HRESULT STDMETHODCALLTYPE InitNew(IStorage* storage) override;
  HRESULT STDMETHODCALLTYPE Load(IStorage* storage) override;
  HRESULT STDMETHODCALLTYPE Save(IStorage* storage, BOOL sameAsLoad) override;
  HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage* storage) override;
  HRESULT STDMETHODCALLTYPE HandsOffStorage() override;

  // IOleControl
  HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* info) override;
  HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* msg) override;
  HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID id) override;
  HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override;

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR app, LPCOLESTR object) override;
  HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD which, IMoniker* moniker) override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD reserved, IDataObject** data) override;
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent,
                                   LPCRECT rect) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override;
  HRESULT STDMETHODCALLTYPE Update() override;
  HRESULT STDMETHODCALLTYPE IsUpToDate() override;
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override;
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* type) override;
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
  // The IOleObject form; the longer overload further down belongs to IViewObject2. Both deal in
  // HIMETRIC, not in pixels.
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advise) override;
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* palette) override;

  // IOleWindow, IOleInPlaceActiveObject, IOleInPlaceObject(Windowless)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  // GetWindow and this method come from IOleWindow, which two of the bases inherit, so one
  // override answers for both.
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE UIDeactivate() override;
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;
  HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** target) override;

  // IViewObject, IViewObject2, IViewObjectEx
  HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDc,
                                 HDC drawDc, LPCRECTL bounds, LPCRECTL windowBounds,
                                 BOOL(STDMETHODCALLTYPE* cont)(ULONG_PTR), ULONG_PTR argument) override;
  HRESULT STDMETHODCALLTYPE GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device,
                                        HDC targetDc, LOGPALETTE** colors) override;
  HRESULT STDMETHODCALLTYPE Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
  HRESULT STDMETHODCALLTYPE Unfreeze(DWORD freeze) override;
  // A view object keeps a single sink, which is why viewSink_ is one pointer, while Advise hands
  // out connection numbers for many.
  HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;
  HRESULT STDMETHODCALLTYPE GetRect(DWORD aspect, LPRECTL rect) override;
  HRESULT STDMETHODCALLTYPE GetViewStatus(DWORD* status) override;
  HRESULT STDMETHODCALLTYPE QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG closeHint,
                                          DWORD* hit) override;
  HRESULT STDMETHODCALLTYPE QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG closeHint,
                                         DWORD* hit) override;
  HRESULT STDMETHODCALLTYPE GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, HDC targetDc,
                                             DVEXTENTINFO* info, LPSIZEL size) override;

  // ISupportErrorInfo, IConnectionPointContainer, ISpecifyPropertyPages
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;
  HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;

  // IQuickActivate
  HRESULT STDMETHODCALLTYPE QuickActivate(QACONTAINER* container, QACONTROL* control) override;
  HRESULT STDMETHODCALLTYPE SetContentExtent(LPSIZEL size) override;
  HRESULT STDMETHODCALLTYPE GetContentExtent(LPSIZEL size) override;

  // IDataObject
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** advise) override;

  // IProvideClassInfo, IProvideClassInfo2
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

  // ITPDPNotify (the opening thread, from the device's message window)
  void OnOpen(const Qm8DeviceInfo* info) override;
  // Also called directly by Close when the client asks for notification, before the handle closes
  // the device.
  void OnClose(const Qm8DeviceInfo* info) override;
  void OnFirmwareDownload(const Qm8DeviceInfo* info, int state) override;
  void OnMSG(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const char* text) override;
  // Has the same parameters as OnOBC, but each of the two has a scratch vector of its own. OnDTC
  // has the same shape with whole numbers.
  void OnOBJ(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int camera, const float* start,
             const float* end, int count) override;
  void OnOBC(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int camera, const float* start,
             const float* end, int count) override;
  void OnDTC(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int camera, const int32_t* start,
             const int32_t* end, int count) override;
  // Takes the same line arguments as OnITD, which is what lets both be served by OnLine.
  void OnIRD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t lineLength, int16_t offset,
             const uint8_t* data, int16_t dataLength) override;
  void OnITD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t lineLength, int16_t offset,
             const uint8_t* data, int16_t dataLength) override;
  void OnPRV(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t height, int16_t row,
             const uint8_t* pixels, int16_t width) override;
  void OnCMD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int packetId, const char* text) override;
  void OnRSP(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int packetId, uint8_t final,
             const char* text) override;
  void OnDVC(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const Qm80DevicePacket* packet) override;
  void OnTPT(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t count, int16_t guessObjCount,
             const uint8_t* points) override;
  void OnGST(const Qm8DeviceInfo* info, uint16_t tick, const char* name, uint8_t groupId, uint8_t type,
             uint16_t feasibleGestureMask, uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint32_t zoomBits,
             const char* message) override;
  void OnVER(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const uint8_t* version27) override;

  // For tests: the size of the design-time box in HIMETRIC.
  SIZEL Extent() const { return extent_; }

 protected:
  // Protected, so that outside code goes through Create. An object made without FinalConstruct
  // would have a null handle_ and null data objects.
  explicit CQm80Device(IUnknown* outer);
  // Not public, because the reference count decides when the object ends; outside code must call
  // Release instead of delete.
  ~CQm80Device() override;

  // Answers for the interfaces of this class by id; the pointer it returns carries no new
  // reference.
  IUnknown* FindInterface(REFIID riid) override;

 private:
  // Separate bits of the handle's instant mask, so they combine with OR: command and touch point
  // together are 0x22. The value 0x08 belongs to none of the properties.
  static constexpr int32_t kReportMessageBit = 0x01;
  static constexpr int32_t kReportCommandBit = 0x02;
  static constexpr int32_t kReportViewBit = 0x04;
  static constexpr int32_t kReportObjectBit = 0x10;
  static constexpr int32_t kReportTouchPointBit = 0x20;
  static constexpr int32_t kReportGestureBit = 0x40;
  static constexpr int32_t kReportDeviceBit = 0x80;

  // Which connection point an event goes to first.
  enum class FirstPoint { kDispatchEvents, kDualEvents };

  // Holds the steps that can fail, since a constructor cannot return an HRESULT. Create calls it
  // once, right after construction.
  HRESULT FinalConstruct();
  // Called by the destructor. A new owned interface pointer has to be added to its list of drops
  // or be released in the destructor itself, as picture_ is.
  void FinalRelease();

  // Answers VARIANT_FALSE with S_OK when there is no handle.
  HRESULT GetReport(int32_t bit, VARIANT_BOOL* value);
  // Without a handle the change is dropped and nothing is remembered for later.
  HRESULT PutReport(int32_t bit, VARIANT_BOOL value);

  void FillDeviceData(const Qm8DeviceInfo* info);
  // arguments in the order the event declares them, after the device data; they are cleared.
  void Fire(DISPID id, FirstPoint first, std::vector<VARIANT> arguments);
  // Gets the line vector and the event id as arguments, so one body can work for both irdLines_
  // and itdLines_.
  void OnLine(std::vector<LineAssembler>& lines, DISPID id, const Qm8DeviceInfo* info, uint16_t tick, const char* name,
              int16_t lineLength, int16_t offset, const uint8_t* data, int16_t dataLength);
  // The scratch vector is passed in by reference, so its memory can be reused from one report to
  // the next.
  void FillRangeF(const Qm8DeviceInfo* info, uint16_t tick, const char* name, DISPID id, std::vector<float>& scratch,
                  const float* start, const float* end, int count, int carried);
  // The target monitor's rectangle (empty when the target is out of range).
  ScreenArea TargetArea(bool refresh);
  // Completes the preview picture from the preview bitmap; false when it cannot be made.
  bool MakePicture();
  void DrawBox(HDC dc, const RECT& bounds);
  HRESULT WriteState(IStream* stream);
  HRESULT ReadState(IStream* stream);
  HRESULT CreateControlWindow(HWND parent, const RECT& rect);
  // Static because Windows calls it with a window handle and no object pointer; the object has to
  // be found from the window.
  static LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Null after a failed allocation and again from FinalRelease on, so test it before use.
  CQm80Handle* handle_ = nullptr;  // owned
  // FinalConstruct fills the list before it chooses the primary or first monitor as the target.
  CMultimonSupport monitors_;
  CVkBitmap preview_;
  // Dropped when SetCamMode selects a side view or SendCommand sends text containing "sideview",
  // so that one picture does not mix two cameras.
  PreviewRows previewRows_;
  std::vector<LineAssembler> irdLines_;  // one per camera slot
  // Kept apart from irdLines_, so that pieces of the two kinds of line can arrive interleaved
  // without mixing.
  std::vector<LineAssembler> itdLines_;
  std::vector<int32_t> dtcScratch_;  // start and end interleaved
  std::vector<float> objScratch_;
  std::vector<float> obcScratch_;
  TouchTracker touches_{TouchTracker::UpAt::kLastPositionAndSize};
  std::vector<TouchContact> contacts_;
  // The start value is the command bit alone. GetReport, PutReport and put_ExpirationTime replace
  // it with the handle's own mask before they use it.
  uint32_t maskCache_ = 2;
  // get_ExpirationTime answers from this value when there is no handle, so it then reads 5000 on a
  // new object.
  uint32_t expirationCache_ = 5000;
  // Holds the TouchCoordinate last given to SetTouchReportCoordinate as a plain number; the value
  // is not checked there.
  int32_t coordinateMode_ = 1;

  // FinalConstruct makes the data objects once and later reports reuse them, so a client that
  // keeps one after its event holds the same object that later events use.
  ITouchRangeI* rangeI_ = nullptr;  // owned references, created once
  ITouchRangeF* rangeF_ = nullptr;
  ITouchPoint* touchPoint_ = nullptr;
  ITouchGesture* gesture_ = nullptr;
  IVersionInfo* version_ = nullptr;
  IDevicePacket* packet_ = nullptr;
  // Handed out by GetDevEnumerator; a client's own reference keeps it alive after this object is
  // gone.
  IQm80DevEnumerator* enumerator_ = nullptr;
  IQm80DeviceData* deviceData_ = nullptr;
  // Not made in FinalConstruct, and released in the destructor after FinalRelease has run.
  IPicture* picture_ = nullptr;

  // The constructor gives each point the id of the interface its sinks must have. FinalRelease
  // disconnects all three before it drops the data objects.
  CConnectionPoint propertyNotify_;
  CConnectionPoint dualEvents_;      // IQm80DeviceEvents
  CConnectionPoint dispatchEvents_;  // _IQm80DeviceEvents

  // Current size in HIMETRIC; it starts out equal to naturalExtent_.
  SIZEL extent_{};
  // Keeps the size worked out from the screen resolution at construction.
  SIZEL naturalExtent_{};
  bool dirty_ = false;
  // The site and the two members after it start null and are dropped in FinalRelease. Whoever
  // replaces one must release the old reference first.
  IOleClientSite* site_ = nullptr;            // owned reference
  IAdviseSink* viewSink_ = nullptr;           // owned reference
  IOleAdviseHolder* adviseHolder_ = nullptr;  // owned
  // Destroyed first in FinalRelease, because its procedure still receives messages during
  // DestroyWindow.
  HWND window_ = nullptr;
  bool inPlaceActive_ = false;
  // A number rather than a flag, as a container may nest its freeze calls and must undo each one.
  LONG freezeEvents_ = 0;
};

}  // namespace qm8_hid_library
