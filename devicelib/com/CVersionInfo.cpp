/*
 * Backs four SHORT properties of a COM object, each with its own private field. Each accessor
 * hands its field to the GetProperty or PutProperty template, so the null check on the out pointer
 * sits in one place. A put does no range check, and a get before the first put gives 0 with S_OK.
 */
#include "devicelib/com/CVersionInfo.h"

#include "devicelib/com/ComProperty.h"

namespace qm8_hid_library {
CVersionInfo::CVersionInfo(IUnknown* outer) : CDualObject(outer) {}

CVersionInfo::~CVersionInfo() = default;


HRESULT STDMETHODCALLTYPE CVersionInfo::get_NV(SHORT* pVal) { return GetProperty(nV_, pVal); }

HRESULT STDMETHODCALLTYPE CVersionInfo::put_NV(SHORT newVal) { return PutProperty(nV_, newVal); }

HRESULT STDMETHODCALLTYPE CVersionInfo::get_Major(SHORT* pVal) { return GetProperty(major_, pVal); }

HRESULT STDMETHODCALLTYPE CVersionInfo::put_Major(SHORT newVal) { return PutProperty(major_, newVal); }

HRESULT STDMETHODCALLTYPE CVersionInfo::get_Minor(SHORT* pVal) { return GetProperty(minor_, pVal); }

HRESULT STDMETHODCALLTYPE CVersionInfo::put_Minor(SHORT newVal) { return PutProperty(minor_, newVal); }

HRESULT STDMETHODCALLTYPE CVersionInfo::get_ModelNumber(SHORT* pVal) { return GetProperty(modelNumber_, pVal); }

HRESULT STDMETHODCALLTYPE CVersionInfo::put_ModelNumber(SHORT newVal) { return PutProperty(modelNumber_, newVal); }

}  // namespace qm8_hid_library
