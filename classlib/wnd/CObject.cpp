/*
 * Answers run-time type questions by walking static class records from derived to base.
 */
#include "classlib/wnd/CObject.h"

#include <new>

const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
    // Records match by address, not name; a null base never matches.
    if (c == base) return true;
  }
  return false;
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
  // The virtual call starts the walk at the most derived override's record.
  return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}
