#pragma once
// The seam over COM: a Dispatch that forwards every call to an IDispatch by
// member name (live Visio, or any automation server). Windows only.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <string_view>

#include "platform/automation/automation.h"

namespace tw::com {

// The error kind of a failed COM call other than the server's own exception.
inline constexpr const char* kOleSysError = "EOleSysError";

// A reference to `object` as a seam object; takes one reference of its own
// (the caller keeps and releases its own). A null pointer gives an empty one.
DispatchPtr wrap(IDispatch* object);

// The IDispatch behind a seam object made by wrap(), or nullptr.
IDispatch* unwrap(const DispatchPtr& object);

// A collection's enumerator as a seam object: its member "Next" (kEnumNext)
// with a count gives an array of up to that many items. Takes a reference.
DispatchPtr wrapEnumerator(IEnumVARIANT* enumerator);

// Our variant as a VARIANT (the caller clears it) and back. A reference must
// be a COM object; an array becomes a SAFEARRAY (of VARIANT, or of VT_I2 for
// 16-bit integers); anything COM has that we have not is converted through
// VariantChangeType or refused with a clear error. A by-reference value is
// an argument only: see the dispatch's invoke.
void toVariant(const Variant& value, VARIANT& out);
Variant fromVariant(const VARIANT& value);

// An array of ours as a new one-dimensional SAFEARRAY (the caller destroys
// it), with the element type it has in COM; and a SAFEARRAY back (null gives
// an empty array).
SAFEARRAY* toSafeArray(const Variant& array, VARTYPE& elementType);
Variant fromSafeArray(const SAFEARRAY* array);

// UTF-8 to a new BSTR (the caller frees it) and back.
BSTR toBstr(std::string_view text);
std::string fromBstr(BSTR text);

// The system's text for an HRESULT, or its number when the system has none.
std::string systemMessage(HRESULT hr);

// Whether `hr` says that the server process has gone or stopped answering.
bool serverGone(HRESULT hr);

// Raises the error for a failed call of `what`.
[[noreturn]] void throwComError(HRESULT hr, const std::string& what);

// Frees what a VARIANT holds when it leaves scope.
struct VariantGuard {
  VARIANT v;
  VariantGuard() { VariantInit(&v); }
  ~VariantGuard() { VariantClear(&v); }
  VariantGuard(const VariantGuard&) = delete;
  VariantGuard& operator=(const VariantGuard&) = delete;
};

}  // namespace tw::com
